// The black message bar: a text stretched across a screen area, anchored at its top or bottom edge
// over a band of colour as wide as the area. A new text fades in, stays for its show time (the
// bar's own, or one given with the text) and fades out, after which the bar hides itself. Levels
// send it texts as command-string packets; "blackbarcmd_clear" clears it.
#pragma once

#include "engine/gui/gui_static_text.h"

namespace DI20 {

// Bar states.
enum : int32_t {
    GUI_BLACKBAR_HIDDEN = 0,
    GUI_BLACKBAR_APPEARING = 1,
    GUI_BLACKBAR_DISAPPEARING = 2,
    GUI_BLACKBAR_SHOWING = 3,
};

// Anchors of the text: "Top" 0, "Bottom" 1.
enum : int32_t {
    GUI_BLACKBAR_ANCHOR_TOP = 0,
    GUI_BLACKBAR_ANCHOR_BOTTOM = 1,
};

class CGUIBlackBar3 : public CGUIStaticText3 {
public:
    CGUIBlackBar3();

    int32_t GetClassID() override { return 0x719; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t GetBarState() const { return m_nBarState; }
    float GetShowTimeOverride() const { return m_fShowTimeOverride; }
    float GetShownTime() const { return m_fShownTime; }
    float GetFadeTime() const { return m_fFadeTime; }

    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    bool ApplyAlignment() override;
    void RecalcLayout() override;
    bool SetText(const char16_t* key) override;
    CGRect GetBackBox() const override;
    void Update(float seconds) override;
    bool OnChannelData(CGChanelData* packet) override;
    float GetWorldAlpha() const override;
    void CopyFrom(const CGUIControl3* other) override;

    CGRect m_rcViewport{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    int32_t m_nAnchor = GUI_BLACKBAR_ANCHOR_TOP;
    int32_t m_nMarginLeft = 5;
    int32_t m_nMarginRight = 5;
    int32_t m_nMarginTop = 5;
    int32_t m_nMarginBottom = 5;
    float m_fShowTime = 4.0f;
    float m_fAppearTime = 0.75f;
    float m_fDisappearTime = 0.5f;

protected:
    ~CGUIBlackBar3() override = default;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    float m_fShowTimeOverride = -1.0f;
    int32_t m_nBarState = GUI_BLACKBAR_HIDDEN;
    float m_fShownTime = 0.0f;
    float m_fFadeTime = 0.0f;
};

} // namespace DI20
