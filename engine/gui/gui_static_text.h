// The text label: a localised text (looked up by its text ID in the manager's string table) in a
// font named by an alias, word-wrapped into a rectangle and anchored in it, with an optional
// background box and frame. Buttons and other controls embed one as their label.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_data_block.h"
#include "engine/render/text_block.h"

namespace DI20 {

class CGImgFontR;

// Data block kind 10: the base block, then int32 version 1 and the shown text.
class CGUIStaticTextDataBlock : public CGUIControlDataBlock {
public:
    CGUIStaticTextDataBlock() : CGUIControlDataBlock(GUI_BLOCK_STATIC_TEXT) {}
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    CGString m_strText;
};

class CGUIStaticText3 : public CGUIControl3 {
public:
    CGUIStaticText3();

    int32_t GetClassID() override { return 1795; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Shows the localised text of the ID (the argument itself when the table has none), wrapped.
    bool SetLocText(const char16_t* textOrId);
    // Holds the font (counted); false for null (the old one is released either way).
    bool SetFont(CGImgFontR* font);
    // The font of m_strFontName through the manager; the old one stays when none is found.
    void UpdateFont();
    // The text rectangle; wrap width its width but at least 8; the text laid out again.
    void SetTextArea(const CGRect& rect);
    int32_t GetTextHeight() const;
    const CGRect& GetTextArea() const { return m_rcTextArea; }
    const CGTextBlock& GetTextBlock() const { return m_textBlock; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    // The rectangle of the background box as Render draws it.
    virtual CGRect GetBackBox() const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool ApplyAlignment() override;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    bool SetText(const char16_t* text) override { return SetLocText(text); }
    const char16_t* GetText() override { return m_strText.GetText(); }
    bool Render(CGERenderer* renderer) override;
    void OnLocTableChanged() override;
    bool OnChannelData(CGChanelData* packet) override;

    CGString m_strFontName;
    CGString m_strTextID;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    int32_t m_dwFontTextParams = 0;
    int32_t m_dwTextBoxAlignParams = 0;
    uint32_t m_dwBackColor = 0xFF808080u;
    bool m_blDrawBack = false;
    int32_t m_nBackMarginH = 4;
    int32_t m_nBackMarginV = 4;
    bool m_blShowRect = false;

protected:
    ~CGUIStaticText3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGImgFontR> m_pFont;
    CGTextBlock m_textBlock;
    CGRect m_rcTextArea{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    CGString m_strText; // the shown text
};

} // namespace DI20
