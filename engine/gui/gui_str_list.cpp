/*
 * Two list controls. The string list keeps each row as a string plus an int32 value, in two arrays
 * that AddString keeps at the same length. All rows share one height, built from the font's line
 * height, the border lines and the margin. RowAt maps a point to a row, and the mouse, the keys
 * and SetSelected move m_nSelected and m_nHighlighted, which DrawRow uses to pick colours. The
 * multi-string list wraps each entry into its own text block and stacks the blocks down the area
 * until the next line would not fit. In both lists, editor edits to the count or the test string
 * refill the rows with copies of the test string, and Load looks the font up by its alias after
 * reading.
 */
#include "engine/gui/gui_str_list.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_block.h"

#include <algorithm>
#include <cstdint>

namespace DI20 {

namespace {

// Version 4 adds the disabled colours. Load gates the fields added at versions 2, 3 and 4.
constexpr int32_t kStrListBlockVersion = 4;
constexpr int32_t kMultiStrListBlockVersion = 1;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;
// Floor for an entry's wrap width.
constexpr float kMinWrapWidth = 16.0f;

// Editor names paired index by index with the flag values.
constinit const char16_t* const kStrListFlagNames[3] = {u"Show Str Numbers", u"H Center", u"OnClick Cmd"};
constinit const uint32_t kStrListFlagValues[3] = {GUI_STRLIST_SHOW_NUMBERS, GUI_STRLIST_HCENTER,
                                                  GUI_STRLIST_ONCLICK_CMD};
constinit const char16_t* const kMultiFlagNames[1] = {u"Show Str Numbers"};
constinit const uint32_t kMultiFlagValues[1] = {GUI_STRLIST_SHOW_NUMBERS};

// Narrows a wide sum to int32. For example, a sum past INT32_MAX becomes INT32_MAX.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "1. ", "2. ", ... before the row of that index.
void RowNumber(CGString& out, int32_t index) {
    // Index 0 gives "1. " and index 9 gives "10. ".
    out.Assign(u"");
    out.AppendInt(index + 1);
    out.Append(u". ");
}

// The control's local matrix on the world stack for the scope of a drawing.
class CLocalDraw {
public:
    CLocalDraw(CGERenderer* renderer, const CGUIControl3* control) : m_pRenderer(renderer) {
        // The destructor pops only when this push succeeded. The local matrix is multiplied in
        // either way.
        m_blPushed = renderer->PushWorldMatrix() != nullptr;
        CGMatrix local;
        control->GetLocalMatrix(local);
        renderer->MultiplyWorldMatrix(local);
        // Applied here so the fixed-function draws inside the scope use it.
        renderer->ApplyFixedFunctionTransforms();
    }
    ~CLocalDraw() {
        if (m_blPushed) m_pRenderer->PopWorldMatrix();
    }
    CLocalDraw(const CLocalDraw&) = delete;
    CLocalDraw& operator=(const CLocalDraw&) = delete;

private:
    CGERenderer* m_pRenderer;
    bool m_blPushed = false;
};

// An editor row that writes the field and then refills the rows, so the preview matches the new
// count or text.
template <class T, auto Field>
constexpr CGParamRow RefillRow(const char16_t* name, int32_t type, const char16_t* caption) {
    return ParamRow(name, type, caption)
        .template Member<Field>()
        .Set([](CEditParams* self, const void* value) {
            auto* list = static_cast<T*>(self);
            // String fields, those with an Assign taking a CGString, take the string. Any other
            // field takes an int32.
            if constexpr (requires { (list->*Field).Assign(CGString{}); }) {
                (list->*Field).Assign(*static_cast<const CGString*>(value));
            } else {
                list->*Field = *static_cast<const int32_t*>(value);
            }
            list->Refill();
            return true;
        });
}

template <class T>
constexpr CGParamRow FontNameRow() {
    return ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&T::m_strFontName>()
        .Set([](CEditParams* self, const void* value) {
            auto* list = static_cast<T*>(self);
            list->m_strFontName.Assign(*static_cast<const CGString*>(value));
            // Setting the font name looks the font up again at once.
            list->UpdateFont();
            return true;
        });
}

} // namespace

// ---- String list ----

constinit const CGParamRow CGUIStrList3::s_paramRows[] = {
    ParamSection(u"StrList properties"),
    ParamRow(u"m_rcListArea", EPT_RECT, u"List Area").Member<&CGUIStrList3::m_rcListArea>(),
    FontNameRow<CGUIStrList3>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGUIStrList3::m_dwFontColor>(),
    ParamRow(u"m_dwFontShadowColor", EPT_COLOR, u"Font stroke color")
        .Member<&CGUIStrList3::m_dwFontShadowColor>(),
    ParamRow(u"m_dwMouseOverStringColor", EPT_COLOR, u"MouseOver string color")
        .Member<&CGUIStrList3::m_dwMouseOverStringColor>(),
    ParamRow(u"m_dwSelStringColor", EPT_COLOR, u"Selected string color")
        .Member<&CGUIStrList3::m_dwSelStringColor>(),
    ParamRow(u"m_dwSelStringShadowColor", EPT_COLOR, u"Selected string stroke color")
        .Member<&CGUIStrList3::m_dwSelStringShadowColor>(),
    ParamRow(u"m_dwDisableStringColor", EPT_COLOR, u"Disabled string color")
        .Member<&CGUIStrList3::m_dwDisableStringColor>(),
    ParamRow(u"m_dwDisableStringShadowColor", EPT_COLOR, u"Disabled string stroke color")
        .Member<&CGUIStrList3::m_dwDisableStringShadowColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Anchors")
        .Member<&CGUIStrList3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    RefillRow<CGUIStrList3, &CGUIStrList3::m_nMaxStrCount>(u"m_nMaxStrCount", EPT_INT, u"Max string count"),
    ParamRow(u"m_nStringMarginV", EPT_INT, u"String Margin V").Member<&CGUIStrList3::m_nStringMarginV>(),
    ParamRow(u"m_nBorderLinesCount", EPT_INT, u"Border Lines count")
        .Member<&CGUIStrList3::m_nBorderLinesCount>(),
    ParamRow(u"m_dwSelBorderColors_0", EPT_COLOR, u"SelBorderColor 1")
        .Member<&CGUIStrList3::m_dwSelBorderColors_0>(),
    ParamRow(u"m_dwSelBorderColors_1", EPT_COLOR, u"SelBorderColor 2")
        .Member<&CGUIStrList3::m_dwSelBorderColors_1>(),
    ParamRow(u"m_dwSelBorderColors_2", EPT_COLOR, u"SelBorderColor 3")
        .Member<&CGUIStrList3::m_dwSelBorderColors_2>(),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Options")
        .Member<&CGUIStrList3::m_nFlags>()
        .Flags(kStrListFlagNames, kStrListFlagValues),
    RefillRow<CGUIStrList3, &CGUIStrList3::m_strTestString>(u"m_strTestString", EPT_STRING, u"Test String"),
    ParamSectionEnd(u"__StrList properties"),
};
constinit const CGParamTable CGUIStrList3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIStrList3::CGUIStrList3() {
    // CopyFrom checks for this class number.
    m_nCLSID = 13;
    m_strID.Assign(u"strlist_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
}

CGUIStrList3::~CGUIStrList3() {
    CGUIStrList3::Clear();
}

void CGUIStrList3::UpdateFont(CGUIControl3* owner, const CGString& alias, TRefPtr<CGImgFontR>& slot) {
    // Without an owner there is no one to ask for the font. A failed lookup leaves the slot as it
    // is.
    if (!owner) return;
    TRefPtr<CGImgFontR> font = TRefPtr<CGImgFontR>::Adopt(owner->GetFont(alias.GetText()));
    if (font) slot = std::move(font);
}

void CGUIStrList3::SetFont(CGImgFontR* font) {
    m_pFont.Reset(font);
}

void CGUIStrList3::Clear() {
    m_strTestString.Assign(u"");
    // Deletes the row strings and frees the buffer of the values.
    m_arrStrings.DeleteAll();
    m_arrValues.FreeBuffer();
    m_pFont = nullptr;
    CGUIControl3::Clear();
}

void CGUIStrList3::ClearStrings() {
    m_arrStrings.Clear();
    m_arrValues.ResetValues();
    // The selection goes back to the first row, and the highlight to -1, meaning no row.
    m_nSelected = 0;
    m_nHighlighted = -1;
}

bool CGUIStrList3::AddString(const char16_t* text, int32_t value) {
    if (!text || !CanAddString()) return false;
    auto* copy = new CGString;
    // A string that cannot be copied or held is deleted here.
    if (!copy->Assign(text) || !m_arrStrings.AddPointer(copy)) {
        delete copy;
        return false;
    }
    if (!m_arrValues.Add(value)) {
        // When the value cannot be added, the string just added is removed, so both arrays keep
        // the same count.
        m_arrStrings.DeleteAt(m_arrStrings.GetCount() - 1);
        return false;
    }
    return true;
}

void CGUIStrList3::Refill() {
    ClearStrings();
    // With no test string the list stays empty. Otherwise m_nMaxStrCount copies with value 0 are
    // added, so 5 gives five rows, stopping at the first refusal.
    if (!m_strTestString.HasText()) return;
    for (int32_t i = 0; i < m_nMaxStrCount; ++i)
        if (!AddString(m_strTestString.GetText(), 0)) break;
}

void CGUIStrList3::SetSelected(int32_t index) {
    const int32_t count = GetCount();
    // Clamped to 0 through count-1. For example, 7 with 3 rows gives 2. With an empty list count-1
    // is -1, and the second test raises that to 0.
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    m_nSelected = m_nHighlighted = index;
}

const char16_t* CGUIStrList3::GetString(int32_t index) const {
    // Any index out of range, including a negative one, gives null.
    if (index < 0 || index >= GetCount()) return nullptr;
    const CGString* s = m_arrStrings.GetAt(static_cast<uint32_t>(index));
    return s ? s->GetText() : nullptr;
}

const char16_t* CGUIStrList3::GetSelectedString() const {
    return GetString(m_nSelected);
}

bool CGUIStrList3::SelectString(const char16_t* text) {
    if (!text) return false;
    // The first exact match wins, and both the selection and the highlight move to it. With no
    // match both stay as they were.
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CGString* s = m_arrStrings.GetAt(static_cast<uint32_t>(i));
        if (s && s->Compare(text) == 0) {
            m_nSelected = m_nHighlighted = i;
            return true;
        }
    }
    return false;
}

int32_t CGUIStrList3::GetRowHeight() const {
    // The counts come from window files: summed wide and clamped, never wrapped.
    const int64_t h = m_pFont ? m_pFont->GetLineHeight() : 0;
    // No font counts as a line height of 0. The height adds the line height, one border line above
    // and one below for each border line counted, 2 more, and the margin. For example, line height
    // 20, two border lines and margin 3 give 20+4+2+3 = 29.
    return ClampToInt32(h + 2 * int64_t{m_nBorderLinesCount} + 2 + m_nStringMarginV);
}

int32_t CGUIStrList3::RowAt(float x, float y) const {
    const int32_t rowHeight = GetRowHeight();
    // -1 means no row, returned when there is no font, the rows have no height, or there are no
    // rows.
    if (!m_pFont || rowHeight <= 0 || GetCount() == 0) return -1;
    const CGVec2 p = ParentToLocal(this, x, y);
    // Rows count down from the area's top in local space. With top -100, a local y of -40 and row
    // height 29, 60/29 truncates to row 2.
    const int32_t row = TruncToInt32((p.y - m_rcListArea.top) / static_cast<float>(rowHeight));
    return row >= 0 && row < GetCount() ? row : -1;
}

int32_t CGUIStrList3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    // Holds a reference so the control stays alive through the base handler and the posted
    // message.
    TRefPtr<CGUIStrList3> keep(this);
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    // Only a hit the base took selects a row.
    if (!(code & GUI_HIT_TAKEN)) return code;
    const int32_t row = RowAt(x, y);
    // A point past the rows keeps the current selection.
    if (row < 0) return code;
    m_nSelected = m_nHighlighted = row;
    if (m_nFlags & GUI_STRLIST_ONCLICK_CMD) {
        TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
        CGString id;
        CGString text;
        id.Assign(m_strID);
        text.Assign(GetString(row));
        // Posts the control's ID and the row's text, with the row index as the last argument. Both
        // are copied into local strings, whose buffers are passed.
        PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, GUISC_UserCommand, text.GetBuffer(), row);
    }
    return code;
}

int32_t CGUIStrList3::OnMouseMove(float x, float y, uint32_t keys) {
    // Cleared first, so a move that the base does not take, or that falls outside the rows, leaves
    // no row highlighted.
    m_nHighlighted = -1;
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (code & GUI_HIT_TAKEN) {
        const int32_t row = RowAt(x, y);
        if (row >= 0) m_nHighlighted = row;
    }
    return code;
}

void CGUIStrList3::OnMouseLeave(uint32_t keys) {
    // The base runs first, and the highlight is dropped after it.
    CGUIControl3::OnMouseLeave(keys);
    m_nHighlighted = -1;
}

bool CGUIStrList3::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    (void)repeat;
    (void)flags;
    // The selection may hold any value a window file gave it.
    if (key == kKeyUp) {
        // Up stops at 0 and also raises any negative selection to 0. The keys move only the
        // selection, not the highlight, and returning true marks the key as used.
        m_nSelected = m_nSelected <= 0 ? 0 : m_nSelected - 1;
        return true;
    }
    if (key == kKeyDown) {
        const int32_t last = GetCount() - 1;
        // Down stops at the last row. With no rows, last is -1, so the selection becomes -1.
        m_nSelected = m_nSelected >= last ? last : m_nSelected + 1;
        return true;
    }
    // Any other key is left for other handlers.
    return false;
}

void CGUIStrList3::OnLocTableChanged() {
    // The alias may name another font under the new table, so it is looked up again.
    UpdateFont();
    CGUIControl3::OnLocTableChanged();
}

bool CGUIStrList3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRect(m_rcListArea, x, y, depth, visibleOnly);
}

bool CGUIStrList3::GetRect(CGRect& out) {
    // The list area's box in the parent's space, and the result is always true.
    out = LocalRectBounds(this, m_rcListArea);
    return true;
}

void CGUIStrList3::DrawRow(CGERenderer* renderer, int32_t row, float alpha) {
    const CGRect& a = m_rcListArea;
    // Render, the caller here, returns before drawing when there is no font.
    const int32_t h = m_pFont->GetLineHeight();
    const int32_t b = m_nBorderLinesCount;
    const int32_t rowHeightInt = GetRowHeight();
    const float rowHeight = static_cast<float>(rowHeightInt);
    const float top = a.top + static_cast<float>(row) * rowHeight;
    uint32_t colour = m_dwFontColor;
    // Value bit 0x1 marks a disabled row. It wins over selection, so a disabled row that is
    // selected gets no border frame.
    if (m_arrValues.GetAt(static_cast<uint32_t>(row)) & 0x1) {
        colour = m_dwDisableStringColor;
    } else if (row == m_nSelected) {
        colour = m_dwSelStringColor;
        // The selection frame spans the area's width and the full row height.
        const CGRect frame{a.left, top, a.right, top + rowHeight, a.z};
        const uint32_t c0 = MultiplyColorAlpha(m_dwSelBorderColors_0, alpha);
        const uint32_t c1 = MultiplyColorAlpha(m_dwSelBorderColors_1, alpha);
        const uint32_t c2 = MultiplyColorAlpha(m_dwSelBorderColors_2, alpha);
        // One, two or three border lines pick the frame call, and any other count draws no frame.
        // With three, the third colour is passed first.
        if (b == 1) renderer->DrawRectFrame(frame, c0);
        if (b == 2) renderer->DrawRectFrame2(frame, c0, c1);
        if (b == 3) renderer->DrawRectFrame3(frame, c2, c0, c1);
    } else if (row == m_nHighlighted) {
        colour = m_dwMouseOverStringColor;
    }
    // Whichever colour was picked is faded by the world alpha.
    colour = MultiplyColorAlpha(colour, alpha);
    const char16_t* text = GetString(row);
    // A row without text draws nothing more, but any frame above it is already drawn.
    if (!text) return;
    CGString prefix;
    if (m_nFlags & GUI_STRLIST_SHOW_NUMBERS) RowNumber(prefix, row);
    const int32_t prefixWidth =
        prefix.HasText() ? m_pFont->GetTextWidth(prefix.GetText(), prefix.GetLength()) : 0;
    // The left inset grows with the border lines: 2 lines give 4*2+4 = 12.
    float x = a.left + static_cast<float>(4 * int64_t{b} + 4);
    if (m_nFlags & GUI_STRLIST_HCENTER) {
        // Centred: half the text width and half the number's width are taken off the middle, so
        // the number and the text are centred together. For example, with middle 0, text 100 and
        // number 20, x = -60 and the text starts at -40.
        x = (a.left + a.right) * 0.5f - static_cast<float>(m_pFont->GetTextWidth(text, 0) >> 1);
        x -= static_cast<float>(prefixWidth >> 1);
    }
    // Centres the line in the row: a row of 29 and a line of 20 put the text 4.5 below the row's
    // top.
    const float y = top + static_cast<float>(int64_t{rowHeightInt} - h) * 0.5f;
    if (prefix.HasText())
        m_pFont->DrawText(renderer, prefix.GetText(), prefix.GetLength(), x, y, a.z, colour,
                          m_dwFontTextParams);
    // The text follows the number, if there is one, at x plus the number's width.
    m_pFont->DrawText(renderer, text, 0, x + static_cast<float>(prefixWidth), y, a.z, colour,
                      m_dwFontTextParams);
}

bool CGUIStrList3::Render(CGERenderer* renderer) {
    if (!renderer || !m_pFont) return false;
    // Returns before the matrix scope, so nothing is pushed.
    if (GetRowHeight() <= 0) return true; // rows of no height: there are none to draw
    const CLocalDraw scope(renderer, this);
    const float alpha = GetWorldAlpha();
    for (int32_t i = 0; i < GetCount(); ++i)
        DrawRow(renderer, i, alpha);
    return true;
}

CGUIControl3* CGUIStrList3::Clone() {
    return CloneGUIControl(this);
}

void CGUIStrList3::CopyFrom(const CGUIControl3* other) {
    const auto* l = CopyGUIBaseFrom<CGUIControl3>(this, other, 13);
    if (!l) return;
    m_strFontName.Assign(l->m_strFontName);
    // The font is shared with the source. The rows, the values and the selection are not copied.
    m_pFont.Reset(l->m_pFont);
    m_nMaxStrCount = l->m_nMaxStrCount;
    m_nBorderLinesCount = l->m_nBorderLinesCount;
    m_dwSelBorderColors_0 = l->m_dwSelBorderColors_0;
    m_dwSelBorderColors_1 = l->m_dwSelBorderColors_1;
    m_dwSelBorderColors_2 = l->m_dwSelBorderColors_2;
    m_rcListArea = l->m_rcListArea;
    m_dwFontColor = l->m_dwFontColor;
    m_dwFontShadowColor = l->m_dwFontShadowColor;
    m_dwSelStringColor = l->m_dwSelStringColor;
    m_dwSelStringShadowColor = l->m_dwSelStringShadowColor;
    m_dwDisableStringColor = l->m_dwDisableStringColor;
    m_dwDisableStringShadowColor = l->m_dwDisableStringShadowColor;
    m_dwMouseOverStringColor = l->m_dwMouseOverStringColor;
    m_dwFontTextParams = l->m_dwFontTextParams;
    m_nStringMarginV = l->m_nStringMarginV;
    m_nFlags = l->m_nFlags;
    m_strTestString.Assign(l->m_strTestString);
}

bool CGUIStrList3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIStrList3::Save");
    w.WriteInt32(kStrListBlockVersion);
    w.WriteString(m_strFontName);
    w.WriteRect(m_rcListArea);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontShadowColor);
    w.WriteInt32(m_dwFontTextParams);
    // The selection is stored as it is and read back unchecked, so it may lie outside the rows.
    w.WriteInt32(m_nSelected);
    w.WriteInt32(m_nMaxStrCount);
    w.WriteInt32(m_nBorderLinesCount);
    w.WriteUInt32(m_dwSelBorderColors_0);
    w.WriteUInt32(m_dwSelBorderColors_1);
    w.WriteUInt32(m_dwSelBorderColors_2);
    w.WriteUInt32(m_dwSelStringColor);
    w.WriteUInt32(m_dwSelStringShadowColor);
    w.WriteInt32(m_nFlags);
    w.WriteUInt32(m_dwMouseOverStringColor);
    w.WriteInt32(m_nStringMarginV);
    w.WriteUInt32(m_dwDisableStringColor);
    w.WriteUInt32(m_dwDisableStringShadowColor);
    return w.Ok();
}

bool CGUIStrList3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIStrList3::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strFontName);
    m_rcListArea = r.ReadRect();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontShadowColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_nSelected = r.ReadInt32();
    m_nMaxStrCount = r.ReadInt32();
    m_nBorderLinesCount = r.ReadInt32();
    m_dwSelBorderColors_0 = r.ReadUInt32();
    m_dwSelBorderColors_1 = r.ReadUInt32();
    m_dwSelBorderColors_2 = r.ReadUInt32();
    // Records older than version 2 end here, and the remaining fields keep their current values.
    if (version >= 2) {
        m_dwSelStringColor = r.ReadUInt32();
        m_dwSelStringShadowColor = r.ReadUInt32();
        m_nFlags = r.ReadInt32();
    }
    // Version 3 added the mouse-over colour and the margin, and version 4 added the disabled
    // colours.
    if (version >= 3) {
        m_dwMouseOverStringColor = r.ReadUInt32();
        m_nStringMarginV = r.ReadInt32();
    }
    if (version >= 4) {
        m_dwDisableStringColor = r.ReadUInt32();
        m_dwDisableStringShadowColor = r.ReadUInt32();
    }
    // A failed read stops before the font lookup.
    if (!r.Ok()) return false;
    UpdateFont();
    return true;
}

// ---- Multi-string list ----

constinit const CGParamRow CGUIMultiStrList3::s_paramRows[] = {
    ParamSection(u"StrList properties"),
    ParamRow(u"m_rcListArea", EPT_RECT, u"List Area").Member<&CGUIMultiStrList3::m_rcListArea>(),
    FontNameRow<CGUIMultiStrList3>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGUIMultiStrList3::m_dwFontColor>(),
    ParamRow(u"m_dwFontShadowColor", EPT_COLOR, u"Font stroke color")
        .Member<&CGUIMultiStrList3::m_dwFontShadowColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Anchors")
        .Member<&CGUIMultiStrList3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    RefillRow<CGUIMultiStrList3, &CGUIMultiStrList3::m_nMaxStrCount>(u"m_nMaxStrCount", EPT_INT,
                                                                     u"Max string count"),
    ParamRow(u"m_nStringMarginV", EPT_INT, u"String Margin V").Member<&CGUIMultiStrList3::m_nStringMarginV>(),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Options")
        .Member<&CGUIMultiStrList3::m_nFlags>()
        .Flags(kMultiFlagNames, kMultiFlagValues),
    RefillRow<CGUIMultiStrList3, &CGUIMultiStrList3::m_strTestString>(u"m_strTestString", EPT_STRING,
                                                                      u"Test String"),
    ParamSectionEnd(u"__StrList properties"),
};
constinit const CGParamTable CGUIMultiStrList3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIMultiStrList3::CGUIMultiStrList3() {
    // CopyFrom checks for this class number.
    m_nCLSID = 30;
    m_strID.Assign(u"multistrlist_");
}

CGUIMultiStrList3::~CGUIMultiStrList3() {
    CGUIMultiStrList3::Clear();
}

void CGUIMultiStrList3::SetFont(CGImgFontR* font) {
    m_pFont.Reset(font);
}

void CGUIMultiStrList3::Clear() {
    m_strTestString.Assign(u"");
    // Deletes the entries' text blocks.
    m_arrEntries.DeleteAll();
    m_pFont = nullptr;
    CGUIControl3::Clear();
}

void CGUIMultiStrList3::ClearStrings() {
    m_arrEntries.Clear();
}

const CGTextBlock* CGUIMultiStrList3::GetEntry(int32_t index) const {
    // Null for any index out of range.
    return index >= 0 && index < GetCount() ? m_arrEntries.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGUIMultiStrList3::AddString(const char16_t* text) {
    // Capped by m_nMaxStrCount alone, and a null text is refused.
    if (!text || GetCount() >= m_nMaxStrCount) return false;
    auto* entry = new CGTextBlock;
    const float width = m_rcListArea.right - m_rcListArea.left;
    // The entry wraps at the area's current width, but at least 16. For example, an area 10 wide
    // wraps at 16.
    entry->m_fWrapWidth = width >= kMinWrapWidth ? width : kMinWrapWidth;
    entry->AddText(text, m_pFont);
    // An entry the array cannot hold is deleted here.
    if (!m_arrEntries.AddPointer(entry)) {
        delete entry;
        return false;
    }
    return true;
}

void CGUIMultiStrList3::Refill() {
    ClearStrings();
    if (!m_strTestString.HasText()) return;
    // The same refill as the single-line list, but with wrapped entries in place of rows.
    for (int32_t i = 0; i < m_nMaxStrCount; ++i)
        if (!AddString(m_strTestString.GetText())) break;
}

bool CGUIMultiStrList3::Render(CGERenderer* renderer) {
    // Without a font nothing is drawn and false is returned.
    if (!renderer || !m_pFont) return false;
    const CLocalDraw scope(renderer, this);
    const float alpha = GetWorldAlpha();
    const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, alpha);
    const uint32_t stroke = MultiplyColorAlpha(m_dwFontShadowColor, alpha);
    const CGRect& a = m_rcListArea;
    const int32_t h = m_pFont->GetLineHeight();
    // Entries stack down from the area's top. Each entry moves y down by its line count times the
    // line height, plus the margin.
    float y = a.top;
    CGString prefix;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (m_nFlags & GUI_STRLIST_SHOW_NUMBERS) {
            RowNumber(prefix, i);
            const int32_t width = m_pFont->GetTextWidth(prefix.GetText(), prefix.GetLength());
            // Numbers sit to the left of the area and end at its left edge.
            m_pFont->DrawText(renderer, prefix.GetText(), prefix.GetLength(),
                              a.left - static_cast<float>(width), y, a.z, colour, m_dwFontTextParams);
        }
        CGTextBlock* entry = m_arrEntries.GetAt(static_cast<uint32_t>(i));
        // Each entry is drawn in the part of the area from y to the bottom, with z 0 and box
        // anchors 0.
        entry->Draw(renderer, m_pFont, CGRect{a.left, y, a.right, a.bottom, 0.0f}, 0, m_dwFontTextParams,
                    colour, stroke);
        y += static_cast<float>(int64_t{entry->GetLineCount()} * h + m_nStringMarginV);
        // Stops when another line would not fit. For example, with top 0, bottom 100, line height
        // 20, margin 5 and two-line entries, y goes to 45 and then to 90, where 100 <= 110 ends
        // the loop.
        if (a.bottom <= static_cast<float>(h) + y) break;
    }
    return true;
}

void CGUIMultiStrList3::OnLocTableChanged() {
    // Looked up again, because the alias may map to another font under the new table.
    UpdateFont();
    CGUIControl3::OnLocTableChanged();
}

bool CGUIMultiStrList3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRect(m_rcListArea, x, y, depth, visibleOnly);
}

bool CGUIMultiStrList3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcListArea);
    return true;
}

CGUIControl3* CGUIMultiStrList3::Clone() {
    return CloneGUIControl(this);
}

void CGUIMultiStrList3::CopyFrom(const CGUIControl3* other) {
    const auto* l = CopyGUIBaseFrom<CGUIControl3>(this, other, 30);
    if (!l) return;
    m_strFontName.Assign(l->m_strFontName);
    // The font is shared with the source, and the entries are not copied.
    m_pFont.Reset(l->m_pFont);
    m_nMaxStrCount = l->m_nMaxStrCount;
    m_rcListArea = l->m_rcListArea;
    m_dwFontColor = l->m_dwFontColor;
    m_dwFontShadowColor = l->m_dwFontShadowColor;
    m_dwFontTextParams = l->m_dwFontTextParams;
    m_nStringMarginV = l->m_nStringMarginV;
    m_nFlags = l->m_nFlags;
    m_strTestString.Assign(l->m_strTestString);
}

bool CGUIMultiStrList3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIMultiStrList3::Save");
    // Fields are written in the order Load reads them.
    w.WriteInt32(kMultiStrListBlockVersion);
    w.WriteString(m_strFontName);
    w.WriteRect(m_rcListArea);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontShadowColor);
    w.WriteInt32(m_dwFontTextParams);
    w.WriteInt32(m_nMaxStrCount);
    w.WriteInt32(m_nFlags);
    w.WriteInt32(m_nStringMarginV);
    return w.Ok();
}

bool CGUIMultiStrList3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIMultiStrList3::Load");
    r.ReadInt32(); // version, not gating
    r.ReadString(m_strFontName);
    m_rcListArea = r.ReadRect();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontShadowColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_nMaxStrCount = r.ReadInt32();
    m_nFlags = r.ReadInt32();
    m_nStringMarginV = r.ReadInt32();
    if (!r.Ok()) return false;
    // The font is looked up by the loaded alias.
    UpdateFont();
    return true;
}

} // namespace DI20
