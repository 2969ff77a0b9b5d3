// The edit field: a one-line text that typed characters the font can draw are appended to and
// Backspace removes from; Enter is posted as a message. Drawn with an optional four- or eight-way
// outline and a caret after the text while the field has the keyboard focus.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGImgFontR;

class CGUIEditString3 : public CGUIControl3 {
public:
    CGUIEditString3();

    int32_t GetClassID() override { return 0x70C; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The font of m_strFontName through the manager; the old one stays when none is found.
    void UpdateFont();
    CGImgFontR* PeekFont() const { return m_pFont; }
    bool HasFocus() const { return m_blFocus; }
    // The caret's distance right of the anchor point for the text and flags.
    int32_t GetCaretOffset() const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override { return m_strText.GetText(); }
    bool Render(CGERenderer* renderer) override;
    void OnLocTableChanged() override;
    bool OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool WantsKeyboardFocus() override { return true; }
    void SetKeyboardFocus() override { m_blFocus = true; }
    void KillKeyboardFocus() override { m_blFocus = false; }

    CGString m_strFontName;
    int32_t m_nMaxChars = 32;
    CGRect m_rcTextArea{-128, -128, 128, 128, 0};
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    int32_t m_dwFontTextParams = 0x40;

protected:
    ~CGUIEditString3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefPtr<CGImgFontR> m_pFont;
    CGString m_strText;
    bool m_blFocus = true;
};

} // namespace DI20
