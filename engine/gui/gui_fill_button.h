// The fill button: a button that recharges after each click. While it fills it is Disabled and
// shows its picture's empty quadrant with the normal quadrant growing over it; when the fill
// reaches its end it becomes usable and posts a fill-complete message. One texture holds the four
// quadrants: normal, mouse over, pressed and empty.
#pragma once

#include "engine/gui/gui_button_base.h"

namespace DI20 {

class CGERTexture;
class CGUIMessageArray;

// Data block kind 1: the button's block with version 2 and a reserved byte.
class CGUIFillButtonDataBlock : public CGUIButtonDataBlock {
public:
    CGUIFillButtonDataBlock() : CGUIButtonDataBlock(GUI_BLOCK_FILL_BUTTON) {}
};

enum : int32_t {
    GUI_FILL_LEFT_TO_RIGHT = 0,
    GUI_FILL_RIGHT_TO_LEFT = 1,
    GUI_FILL_TOP_TO_BOTTOM = 2,
    GUI_FILL_BOTTOM_TO_TOP = 3,
};

// The filled part of a rectangle at fraction p: its rectangle and texture coordinates inside the
// normal quadrant of a picture of extent (u, v). The moving edge is truncated toward zero.
struct SGUIFillPart {
    CGRect rect{};
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
SGUIFillPart ComputeGUIFillPart(int32_t mode, const CGRect& rect, float p, float u, float v);

class CGUIFillButton3 : public CGUIButtonBase3 {
public:
    CGUIFillButton3();

    int32_t GetClassID() override { return 1807; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Sets the progress and the enabled state; true only when the button became ready by this call.
    bool SetFillTime(float elapsed, float fillTime);
    void SetFillPercent(float fraction) { SetFillTime(fraction * m_fDelayTime, m_fDelayTime); }
    // The command message, the command array, then the packet to the level; stops when a step
    // cleared the button.
    virtual void DoCommand(uint32_t keys);
    // The fill-complete message, then the fill-complete array.
    virtual void OnFillComplete();
    void ReloadTexture();
    CGERTexture* PeekTexture() const { return m_pTexture; }
    CGUIMessageArray* PeekOnFillCompleteArray() const { return m_pOnFillCompleteMsgArray; }
    float GetElapsed() const { return m_fElapsed; }
    bool IsUsed() const { return m_blUsed; }
    // Clears the used latch and starts the fill again.
    void ResetFill();
    void SetFreezed(bool freezed);
    // The quadrant drawn whole for the state (0 normal, 1 over, 2 pressed, 3 empty).
    int32_t GetStateQuadrant() const;
    // The texture coordinates of a quadrant: u0, v0, u1, v1.
    void GetQuadrant(int32_t quadrant, float uv[4]) const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    bool OnChannelData(CGChanelData* packet) override;

    bool m_blOneTime = false;
    bool m_blFreezed = false;
    CGString m_strTexFilename;
    float m_fDelayTime = 10.0f;
    int32_t m_nFillMode = GUI_FILL_BOTTOM_TO_TOP;
    float m_fFillAlpha = 0.8f;
    CGRect m_rcButtonRect{};
    float m_fMinFillPercent = 0.0f;
    float m_fMaxFillPercent = 1.0f;

protected:
    ~CGUIFillButton3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void LoadTextureFile(CGERenderer* renderer);

    bool m_blUsed = false;
    TRefPtr<CGERTexture> m_pTexture;
    float m_fTexU = 1.0f;
    float m_fTexV = 1.0f;
    float m_fElapsed = 0.0f;
    TRefPtr<CGUIMessageArray> m_pOnFillCompleteMsgArray;
};

} // namespace DI20
