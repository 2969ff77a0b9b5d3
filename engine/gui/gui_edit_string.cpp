/*
 * Implements the one-line edit field. Typed characters are appended while the font has a glyph and
 * the length stays under m_nMaxChars, Backspace removes from the end, and Enter posts a key-return
 * message under the control's ID. Render draws the optional outline passes, the text and, while
 * the field is focused, a caret placed by GetCaretOffset from the same anchor flags. The font is
 * looked up by name through UpdateFont after loading, after a font-name edit and when the
 * localisation table changes. Without a font the field neither takes characters nor renders.
 */
#include "engine/gui/gui_edit_string.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_str_list.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kEditBlockVersion = 1;
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyEnter = 13;

CGUIEditString3* Self(CEditParams* self) {
    return static_cast<CGUIEditString3*>(self);
}

} // namespace

constinit const CGParamRow CGUIEditString3::s_paramRows[] = {
    ParamSection(u"Edit string properties"),
    ParamRow(u"m_rcTextArea", EPT_RECT, u"Text Area").Member<&CGUIEditString3::m_rcTextArea>(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGUIEditString3::m_strFontName>()
        .Set([](CEditParams* self, const void* value) {
            // Setting the name alone would leave the old font in use, so the font is looked up
            // again at once.
            Self(self)->m_strFontName.Assign(*static_cast<const CGString*>(value));
            Self(self)->UpdateFont();
            return true;
        }),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGUIEditString3::m_dwFontColor>(),
    ParamRow(u"m_dwFontShadowColor", EPT_COLOR, u"Font stroke color")
        .Member<&CGUIEditString3::m_dwFontShadowColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Anchors")
        .Member<&CGUIEditString3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    ParamRow(u"m_nMaxChars", EPT_INT, u"Max Chars").Member<&CGUIEditString3::m_nMaxChars>(),
    ParamSectionEnd(u"__Edit string properties"),
};
constinit const CGParamTable CGUIEditString3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

CGUIEditString3::CGUIEditString3() {
    // 12 is this class's id in the factory table, the same id CopyFrom checks against.
    m_nCLSID = 12;
    m_strID.Assign(u"edit_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
}

CGUIEditString3::~CGUIEditString3() {
    // Qualified so the call is this class's Clear during destruction, releasing the font before
    // the base clears.
    CGUIEditString3::Clear();
}

void CGUIEditString3::Clear() {
    m_pFont = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIEditString3::Clone() {
    return CloneGUIControl(this);
}

void CGUIEditString3::CopyFrom(const CGUIControl3* other) {
    // When the base copy yields no source, nothing of this class is copied.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 12);
    if (!b) return;
    m_strFontName.Assign(b->m_strFontName);
    // The font is shared by reference with the source rather than looked up again by name.
    m_pFont.Reset(b->m_pFont);
    m_strText.Assign(b->m_strText);
    m_nMaxChars = b->m_nMaxChars;
    m_blFocus = b->m_blFocus;
    m_rcTextArea = b->m_rcTextArea;
    m_dwFontColor = b->m_dwFontColor;
    m_dwFontShadowColor = b->m_dwFontShadowColor;
    m_dwFontTextParams = b->m_dwFontTextParams;
}

void CGUIEditString3::UpdateFont() {
    CGUIStrList3::UpdateFont(this, m_strFontName, m_pFont);
}

void CGUIEditString3::OnLocTableChanged() {
    UpdateFont();
    CGUIControl3::OnLocTableChanged();
}

bool CGUIEditString3::SetText(const char16_t* text) {
    if (!m_strText.Assign(GetLocString(text))) return false;
    // Localised text longer than the limit is cut, so a limit of 32 keeps the first 32 units.
    m_strText.Truncate(m_nMaxChars);
    return true;
}

bool CGUIEditString3::OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
    (void)flags;
    if (!m_pFont) return true;
    const char16_t unit[2] = {static_cast<char16_t>(ch), 0};
    // Each repeat appends one more copy of the character until the limit is reached. A code point
    // above 0xFFFF, which does not fit in one UTF-16 unit, or one the font cannot draw ends the
    // loop, and the key still counts as handled.
    for (uint32_t i = 0; i < repeat && m_strText.GetLength() < m_nMaxChars; ++i) {
        if (ch > 0xFFFFu || !m_pFont->HasGlyph(ch)) break;
        m_strText.Append(unit);
    }
    return true;
}

bool CGUIEditString3::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (key == kKeyBackspace) {
        // Removes up to repeat characters, stopping early once the text is empty.
        for (uint32_t i = 0; i < repeat && m_strText.RemoveLast(); ++i) {}
        return true;
    }
    if (key == kKeyEnter) {
        // The control and its manager are held and the ID is copied, because a handler of the
        // posted message may close the window and free this control. Enter, like every key other
        // than Backspace, returns false.
        TRefPtr<CGUIEditString3> keep(this);
        TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
        CGString id;
        id.Assign(m_strID);
        PostMessage(id.GetBuffer(), c_nGUIMsg3_KeyReturn, 0, nullptr, static_cast<int32_t>(flags));
    }
    return false;
}

int32_t CGUIEditString3::GetCaretOffset() const {
    int32_t c = 1;
    if (m_pFont && m_strText.HasText())
        c += m_pFont->GetTextWidth(m_strText.GetText(), m_strText.GetLength());
    // Starts one pixel past the text width. With the 0x4 anchor, where Render starts at the right
    // edge, the caret stays one pixel from it; with 0x1 centring the offset is halved. For text 40
    // wide this gives 41, or 20 when centred.
    if (m_dwFontTextParams & 0x4) c = 1;
    if (m_dwFontTextParams & 0x1) c >>= 1;
    return c;
}

bool CGUIEditString3::Render(CGERenderer* renderer) {
    if (!renderer || !m_pFont) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, alpha);
    const uint32_t stroke = MultiplyColorAlpha(m_dwFontShadowColor, alpha);
    const int32_t f = m_dwFontTextParams;
    const CGRect& a = m_rcTextArea;
    float x = (f & 0x4) ? a.right : a.left;
    if (f & 0x1) x = (a.left + a.right) * 0.5f;
    float y = (f & 0x2) ? (a.top + a.bottom) * 0.5f : a.top;
    if (m_strText.HasText()) {
        const char16_t* text = m_strText.GetText();
        const int32_t n = m_strText.GetLength();
        static constexpr float kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        static constexpr float kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        // Either bit of 0xC00 draws the four diagonal outline passes, and bit 0x800 adds the four
        // straight ones. So 0x400 gives a four-way outline and 0x800 an eight-way one, both in the
        // stroke colour beneath the main text.
        if (f & 0xC00)
            for (const auto& d : kDiagonal)
                m_pFont->DrawText(renderer, text, n, x + d[0], y + d[1], a.z, stroke, f);
        if (f & 0x800)
            for (const auto& d : kStraight)
                m_pFont->DrawText(renderer, text, n, x + d[0], y + d[1], a.z, stroke, f);
        m_pFont->DrawText(renderer, text, n, x, y, a.z, colour, f);
    }
    if (m_blFocus) {
        const int32_t h = m_pFont->GetLineHeight();
        // With vertical centring y is the middle of the line, so it moves up half the line height
        // to make the caret span the line.
        if (f & 0x2) y -= static_cast<float>(h >> 1);
        const float cx = x + static_cast<float>(GetCaretOffset());
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawLine(CGVec3{cx, y, a.z}, CGVec3{cx, y + static_cast<float>(h), a.z}, colour);
    }
    return true;
}

bool CGUIEditString3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRect(m_rcTextArea, x, y, depth, visibleOnly);
}

bool CGUIEditString3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcTextArea);
    return true;
}

bool CGUIEditString3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIEditString3::Save");
    w.WriteInt32(kEditBlockVersion);
    w.WriteRect(m_rcTextArea);
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontShadowColor);
    w.WriteInt32(m_dwFontTextParams);
    w.WriteInt32(m_nMaxChars);
    return w.Ok();
}

bool CGUIEditString3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIEditString3::Load");
    r.ReadInt32(); // version
    m_rcTextArea = r.ReadRect();
    r.ReadString(m_strFontName);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontShadowColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_nMaxChars = r.ReadInt32();
    // A cut record returns before any lookup; the font is updated only after every field has been
    // read, in the same order Save writes them.
    if (!r.Ok()) return false;
    UpdateFont();
    return true;
}

} // namespace DI20
