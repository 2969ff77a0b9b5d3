// The progress bar: a bar rectangle filled to a fraction in one of six directions, in a fill
// colour that may modulate a rectangle cut out of a picture, with an optional one-pixel border.
#pragma once

#include "engine/core/edit_params.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CGERTexture;

enum : int32_t {
    GUI_PROGRESS_LEFT_TO_RIGHT = 0,
    GUI_PROGRESS_RIGHT_TO_LEFT = 1,
    GUI_PROGRESS_TOP_TO_BOTTOM = 2,
    GUI_PROGRESS_BOTTOM_TO_TOP = 3,
    GUI_PROGRESS_CENTER_TO_LR = 4,
    GUI_PROGRESS_CENTER_TO_TB = 5,
};

// The drawn part of a bar filled to f: its rectangle (corners whole) and texture coordinates
// (u left, v top, u right, v bottom) cut from the full ones. False for an unknown mode.
bool ComputeGUIProgressFill(int32_t mode, const CGRect& bar, float f, const float fullUV[4], CGRect& rect,
                            float uv[4]);

class CGUIProgressBar3 : public CGUIControl3 {
public:
    CGUIProgressBar3();

    int32_t GetClassID() override { return 0x71D; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The value kept within the range (max wins when the range is reversed).
    void SetCurFillPercent(float value);
    float GetCurFillPercent() const { return m_fCurFillPercent; }
    void ReloadTexture();
    void UpdateTexCoords();
    CGERTexture* PeekTexture() const { return m_pTexture; }
    const float* GetTexCoords() const { return m_arrTexCoords; }

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;

    CGString m_strTexFilename;
    CGRect m_rcBarRect{-128, -4, 128, 4, 0};
    CGIntRect m_rcTexCoordInPixels{}; // x, y, width, height
    int32_t m_nFillMode = GUI_PROGRESS_LEFT_TO_RIGHT;
    CGFloatRange m_vFillPercentRange{0.0f, 1.0f};
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    bool m_blShowBorder = true;

protected:
    ~CGUIProgressBar3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void LoadTextureFile(CGERenderer* renderer);

    TRefPtr<CGERTexture> m_pTexture;
    float m_arrTexCoords[4] = {}; // u left, v top, u right, v bottom
    float m_fCurFillPercent = 0.0f;
};

} // namespace DI20
