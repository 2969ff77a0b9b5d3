// The balloon message: a localised text word-wrapped to a width, with an optional child control
// (an icon) at its left, framed by the tiled balloon frame. Window files hold it, and every control
// may own one as its tooltip, shown near the mouse after a delay and kept on the screen. A click
// on it posts a Command with its ID.
#pragma once

#include "engine/gui/gui_balloon_frame.h"
#include "engine/gui/gui_control.h"
#include "engine/render/text_block.h"

namespace DI20 {

class CGImgFontR;

class CGUIBalonMsg3 : public CGUIControl3, public IGUITooltipBalloon {
public:
    CGUIBalonMsg3();

    int32_t GetClassID() override { return 0x710; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // A frame margin was set: the layout runs again.
    void OnFrameMarginChanged() { RefreshText(); }
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    // Shows the text as given and lays the balloon out.
    void ApplyText(const char16_t* text);
    // Shows the localised text of m_strLocID.
    void RefreshText();
    // The font, the text and the frame texture through the manager's renderer.
    void LoadResources();
    // The font of m_strFontName through the manager (none when missing).
    void UpdateFont();
    // Moves the balloon back onto the screen (its rectangle grown by the tile size).
    void KeepOnScreen(const CGRect& screen) override;
    // The same with the manager's screen rectangle; nothing without a manager.
    void KeepInsideScreen();

    const CGRect& GetFrameRect() const { return m_rcFrame; }
    const CGRect& GetTextRect() const { return m_rcText; }
    const CGTextBlock& GetTextBlock() const { return m_textBlock; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    CGUIControl3* PeekChild() const { return m_pChild; }

    DI20_GUI_CONTROL_OVERRIDES;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override { return m_strText.GetText(); }
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    void OnLocTableChanged() override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;
    bool IsContainer() const override { return true; }
    int32_t GetChildCount() const override { return m_pChild ? 1 : 0; }
    CGUIControl3* GetChild(int32_t index) const override;
    bool AddChild(CGUIControl3* control) override;
    bool InsertChild(int32_t index, CGUIControl3* control) override;
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGUIControl3* control) override;
    int32_t IndexOfChild(const CGUIControl3* control) const override;
    CGUIControl3* FindChild(const char16_t* name) override;

    CGUIBalloonFrame m_frame;
    float m_fBalonAlpha = 1.0f; // the property "m_fAlpha" of the balloon's own section
    CGString m_strFontName;
    CGString m_strLocID;
    float m_fTextWidth = 100.0f;
    bool m_blFixedWidth = true;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    int32_t m_dwFontTextParams = 0;
    float m_fIconMargin = 0.0f;

protected:
    ~CGUIBalonMsg3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void Layout(const char16_t* text);
    void DropChild();

    TRefPtr<CGImgFontR> m_pFont;
    CGTextBlock m_textBlock;
    CGString m_strText;
    TRefPtr<CGUIControl3> m_pChild; // parent is the balloon
    CGRect m_rcFrame{};
    CGRect m_rcText{};
};

} // namespace DI20
