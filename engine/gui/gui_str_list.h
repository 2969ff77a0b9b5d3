// The string lists: a selectable list of one-line strings (the player profiles) and a display list
// of word-wrapped entries (notes, objectives). Both are filled by the game at run time and keep
// only their look (and the selection) in window files; both draw with a font named by alias.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/gui/gui_control.h"

namespace DI20 {

class CGImgFontR;
class CGTextBlock;

enum : int32_t {
    GUI_STRLIST_SHOW_NUMBERS = 0x1,
    GUI_STRLIST_HCENTER = 0x2,
    GUI_STRLIST_ONCLICK_CMD = 0x8,
};

class CGUIStrList3 : public CGUIControl3 {
public:
    CGUIStrList3();

    int32_t GetClassID() override { return 0x70D; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The font of the alias through the owner's manager replaces the slot's; the old one stays when
    // none is found. Shared by the lists and the edit field.
    static void UpdateFont(CGUIControl3* owner, const CGString& alias, TRefPtr<CGImgFontR>& slot);
    void UpdateFont() { UpdateFont(this, m_strFontName, m_pFont); }
    // Holds the font (the old one released).
    void SetFont(CGImgFontR* font);
    CGImgFontR* PeekFont() const { return m_pFont; }

    // Every string and value removed; selected 0, highlighted -1.
    void ClearStrings();
    // False for null or a full list.
    bool AddString(const char16_t* text, int32_t value);
    bool CanAddString() const { return GetCount() < m_nMaxStrCount; }
    void SetSelected(int32_t index);
    void ClearSelection() { m_nSelected = m_nHighlighted = -1; }
    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetHighlighted() const { return m_nHighlighted; }
    const char16_t* GetSelectedString() const;
    const char16_t* GetSelectedText() const { return GetSelectedString(); }
    bool SelectString(const char16_t* text);
    bool SelectText(const char16_t* text) { return SelectString(text); }
    int32_t GetCount() const { return static_cast<int32_t>(m_arrStrings.GetCount()); }
    const char16_t* GetString(int32_t index) const;
    // Pixels of one row: the font's height, the frame lines and the margin, clamped to the int32
    // range; 0 or less means the list has no rows to hit or draw.
    int32_t GetRowHeight() const;
    // The row under the parent-space point, or -1.
    int32_t RowAt(float x, float y) const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    void OnLocTableChanged() override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    bool WantsKeyboardFocus() override { return true; }

    // Clears the list, then adds the test string (value 0) up to the maximum count.
    void Refill();

    CGString m_strFontName;
    int32_t m_nMaxStrCount = 5;
    int32_t m_nFlags = GUI_STRLIST_SHOW_NUMBERS;
    int32_t m_nStringMarginV = 0;
    int32_t m_nBorderLinesCount = 3;
    uint32_t m_dwSelBorderColors_0 = 0xFFFFFFFFu;
    uint32_t m_dwSelBorderColors_1 = 0xFF808080u;
    uint32_t m_dwSelBorderColors_2 = 0xFF404040u;
    CGString m_strTestString;
    CGRect m_rcListArea{-128, -128, 128, 128, 0};
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    uint32_t m_dwSelStringColor = 0xFFFFFFFFu;
    uint32_t m_dwSelStringShadowColor = 0xFF000000u;
    uint32_t m_dwDisableStringColor = 0xFFFFFFFFu;
    uint32_t m_dwDisableStringShadowColor = 0xFF000000u;
    uint32_t m_dwMouseOverStringColor = 0xFFFFFFFFu;
    int32_t m_dwFontTextParams = 0x40;

protected:
    ~CGUIStrList3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void DrawRow(CGERenderer* renderer, int32_t row, float alpha);

    TRefPtr<CGImgFontR> m_pFont;
    CGStringArray m_arrStrings;
    TValueArray<int32_t> m_arrValues;
    int32_t m_nSelected = 0;
    int32_t m_nHighlighted = -1;
};

class CGUIMultiStrList3 : public CGUIControl3 {
public:
    CGUIMultiStrList3();

    int32_t GetClassID() override { return 0x720; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void UpdateFont() { CGUIStrList3::UpdateFont(this, m_strFontName, m_pFont); }
    void SetFont(CGImgFontR* font);
    CGImgFontR* PeekFont() const { return m_pFont; }

    void ClearStrings();
    // False for null or a full list; else the text wrapped at the list's width (at least 16).
    bool AddString(const char16_t* text);
    int32_t GetCount() const { return static_cast<int32_t>(m_arrEntries.GetCount()); }
    const CGTextBlock* GetEntry(int32_t index) const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    void OnLocTableChanged() override;

    // Clears the entries, then adds the test string up to the maximum count.
    void Refill();

    CGString m_strFontName;
    int32_t m_nMaxStrCount = 16;
    int32_t m_nFlags = GUI_STRLIST_SHOW_NUMBERS;
    int32_t m_nStringMarginV = 0;
    CGString m_strTestString;
    CGRect m_rcListArea{-128, -128, 128, 128, 0};
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    int32_t m_dwFontTextParams = 0x40;

protected:
    ~CGUIMultiStrList3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefPtr<CGImgFontR> m_pFont;
    TObjectArray<CGTextBlock> m_arrEntries;
};

} // namespace DI20
