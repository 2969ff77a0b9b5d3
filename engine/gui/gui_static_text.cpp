/*
 * A text label control and its data block. The label turns a text ID into the shown text through
 * the localisation lookup. A CGTextBlock lays that text out with the current font, wrapped to the
 * text area's width. The font, m_strText and the layout must stay in step, so each setter for the
 * font, the text ID or the area lays the text out again. Render draws an optional background box,
 * then the text, then an optional frame, all under the control's local matrix. The data block
 * carries only the shown text.
 */
#include "engine/gui/gui_static_text.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Version 2 added the box anchors as the last field. Load gives version 1 records the text anchors
// instead.
constexpr int32_t kTextBlockVersion = 2;
constexpr int32_t kTextDataVersion = 1;
// Floor for the wrap width: an area 3 wide, or one whose right edge lies left of its left edge,
// wraps at 8.
constexpr float kMinWrapWidth = 8.0f;

// Editor names for the box anchors, paired index by index with the values below. Left and top
// stand for value 0, because no bit is set for them.
constexpr const char16_t* kBoxFlagNames[] = {u"<left>",    u"<top>",   u"<hcenter>",
                                             u"<vcenter>", u"<right>", u"<bottom>"};
constexpr uint32_t kBoxFlagValues[] = {0, 0, 0x1, 0x2, 0x4, 0x8};

} // namespace

// ---- Data block ----

bool CGUIStaticTextDataBlock::Save(CGFile& file) {
    // The base block comes first, then the version and the text, and Load reads them in that
    // order.
    if (!CGUIControlDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIStaticTextDataBlock::Save");
    w.WriteInt32(kTextDataVersion);
    w.WriteString(m_strText);
    return w.Ok();
}

bool CGUIStaticTextDataBlock::Load(CGFile& file) {
    if (!CGUIControlDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIStaticTextDataBlock::Load");
    r.ReadInt32(); // version, any value
    r.ReadString(m_strText);
    return r.Ok();
}

// ---- Properties ----

constinit const CGParamRow CGUIStaticText3::s_paramRows[] = {
    ParamSection(u"Static Text properties"),
    ParamRow(u"m_rcTextArea", EPT_RECT, u"Text Area")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGRect*>(out) = static_cast<CGUIStaticText3*>(self)->m_rcTextArea;
        })
        .Set([](CEditParams* self, const void* value) {
            // Goes through SetTextArea, so the wrap width and the layout follow the new area.
            static_cast<CGUIStaticText3*>(self)->SetTextArea(*static_cast<const CGRect*>(value));
            return true;
        }),
    ParamRow(u"m_blShowRect", EPT_BOOL, u"Show Rect").Member<&CGUIStaticText3::m_blShowRect>(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGUIStaticText3::m_strFontName>()
        .Set([](CEditParams* self, const void* value) {
            auto* text = static_cast<CGUIStaticText3*>(self);
            text->m_strFontName.Assign(*static_cast<const CGString*>(value));
            // A new font name looks the font up, then resolves the text ID again so the layout
            // uses the new font. A text that was set directly is replaced by the ID's text.
            text->UpdateFont();
            text->SetLocText(text->m_strTextID.GetText());
            return true;
        }),
    ParamRow(u"m_strTextID", EPT_STRING, u"TextID")
        .Member<&CGUIStaticText3::m_strTextID>()
        .Set([](CEditParams* self, const void* value) {
            auto* text = static_cast<CGUIStaticText3*>(self);
            text->m_strTextID.Assign(*static_cast<const CGString*>(value));
            // Resolves the new ID and lays it out at once.
            text->SetLocText(text->m_strTextID.GetText());
            return true;
        }),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGUIStaticText3::m_dwFontColor>(),
    ParamRow(u"m_dwFontShadowColor", EPT_COLOR, u"Font stroke color")
        .Member<&CGUIStaticText3::m_dwFontShadowColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Anchors")
        .Member<&CGUIStaticText3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    ParamRow(u"m_dwTextBoxAlignParams", EPT_FLAGS, u"Box Anchors")
        .Member<&CGUIStaticText3::m_dwTextBoxAlignParams>()
        .Flags(kBoxFlagNames, kBoxFlagValues),
    ParamRow(u"m_dwBackColor", EPT_COLOR, u"Back color").Member<&CGUIStaticText3::m_dwBackColor>(),
    ParamRow(u"m_blDrawBack", EPT_BOOL, u"Draw back").Member<&CGUIStaticText3::m_blDrawBack>(),
    ParamRow(u"m_nBackMarginH", EPT_INT, u"Back margin H").Member<&CGUIStaticText3::m_nBackMarginH>(),
    ParamRow(u"m_nBackMarginV", EPT_INT, u"Back margin V").Member<&CGUIStaticText3::m_nBackMarginV>(),
    ParamSectionEnd(u"__Static Text properties"),
};
constinit const CGParamTable CGUIStaticText3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIStaticText3::CGUIStaticText3() {
    m_nCLSID = 4;
    m_strID.Append(u"stext_");
    // Matches the width of the default text area, which runs from -128 to 128.
    m_textBlock.m_fWrapWidth = 256.0f;
}

CGUIStaticText3::~CGUIStaticText3() {
    // Clears through this class's own Clear, which drops the lines and the font before the base
    // part.
    CGUIStaticText3::Clear();
}

void CGUIStaticText3::Clear() {
    m_textBlock.ClearLines();
    m_pFont = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIStaticText3::Clone() {
    return CloneGUIControl(this);
}

void CGUIStaticText3::CopyFrom(const CGUIControl3* other) {
    // With a null source or with itself as the source, there is nothing to copy.
    if (!other || other == this) return;
    // The base part is copied from any source. The text fields below are copied only for class
    // numbers 4 and 24 that also cast to this type.
    CGUIControl3::CopyFrom(other);
    if (other->GetCLSID() != 4 && other->GetCLSID() != 24) return;
    const auto* text = dynamic_cast<const CGUIStaticText3*>(other);
    if (!text) return;
    // The copy holds the same font object as the source.
    SetFont(text->m_pFont);
    m_strFontName.Assign(text->m_strFontName);
    m_strTextID.Assign(text->m_strTextID);
    m_strText.Assign(text->m_strText);
    m_dwFontColor = text->m_dwFontColor;
    m_dwFontShadowColor = text->m_dwFontShadowColor;
    m_dwFontTextParams = text->m_dwFontTextParams;
    m_dwTextBoxAlignParams = text->m_dwTextBoxAlignParams;
    m_dwBackColor = text->m_dwBackColor;
    m_blDrawBack = text->m_blDrawBack;
    m_nBackMarginH = text->m_nBackMarginH;
    m_nBackMarginV = text->m_nBackMarginV;
    m_blShowRect = text->m_blShowRect;
    // Runs last, so the layout uses the copied text and font. Because copied text is present, it
    // is laid out as it is and not looked up again from the ID.
    SetTextArea(text->m_rcTextArea);
}

// ---- Text ----

bool CGUIStaticText3::SetLocText(const char16_t* textOrId) {
    // The lookup result is stored as the shown text, and the result of the layout is returned.
    m_strText.Assign(GetLocString(textOrId));
    return m_textBlock.SetText(m_strText.GetText(), m_pFont);
}

bool CGUIStaticText3::SetFont(CGImgFontR* font) {
    m_pFont.Reset(font);
    // The old font is released before the check, so null leaves the label without a font.
    return font != nullptr;
}

void CGUIStaticText3::UpdateFont() {
    TRefPtr<CGImgFontR> font = TRefPtr<CGImgFontR>::Adopt(GetFont(m_strFontName.GetText()));
    // A failed lookup keeps the current font.
    if (font) SetFont(font.Get());
}

void CGUIStaticText3::SetTextArea(const CGRect& rect) {
    m_rcTextArea = rect;
    const float width = rect.right - rect.left;
    // For example, an area from -128 to 128 wraps at 256, and an area 5 wide wraps at 8.
    m_textBlock.m_fWrapWidth = width >= kMinWrapWidth ? width : kMinWrapWidth;
    // Shown text is laid out again at the new width. When there is none yet, it is first looked up
    // from the text ID.
    if (m_strText.HasText()) {
        m_textBlock.SetText(m_strText.GetText(), m_pFont);
    } else {
        SetLocText(m_strTextID.GetText());
    }
}

int32_t CGUIStaticText3::GetTextHeight() const {
    return m_textBlock.GetTextHeight(m_pFont);
}

void CGUIStaticText3::OnLocTableChanged() {
    // Looks up the font first and lays out at the current area. If there is an ID, it is then
    // looked up in the new table and laid out again with that font.
    UpdateFont();
    SetTextArea(m_rcTextArea);
    if (m_strTextID.HasText()) SetLocText(m_strTextID.GetText());
    CGUIControl3::OnLocTableChanged();
}

bool CGUIStaticText3::OnChannelData(CGChanelData* packet) {
    // Only command-string packets change the text. Any other kind, or null, is refused.
    if (!packet || packet->GetKind() != EGCDK_CmdString) return false;
    SetLocText(static_cast<CGCmdStringChanelData*>(packet)->m_strCmd.GetText());
    return true;
}

// ---- Geometry and drawing ----

bool CGUIStaticText3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // Hits count on the text area itself, not on the back box with its margins.
    return HitLocalRect(m_rcTextArea, x, y, depth, visibleOnly);
}

bool CGUIStaticText3::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    // The area is mapped by the local matrix, and the result is always true.
    out = m_rcTextArea;
    out.Transform(local);
    return true;
}

bool CGUIStaticText3::ApplyAlignment() {
    CGRect a;
    // When alignment yields no rectangle, the area stays as it is and false is returned.
    if (!AlignOwnRect(m_rcTextArea, a)) return false;
    // The aligned rectangle keeps the area's z.
    a.z = m_rcTextArea.z;
    SetTextArea(a);
    return true;
}

CGRect CGUIStaticText3::GetBackBox() const {
    CGRect box = m_rcTextArea;
    // Once lines are laid out, the box is as wide as the widest line, measured from the area's
    // left edge. For example, an area from -128 to 128 with a widest line of 100 and margins of 4:
    // right becomes -28, and the box then spans -132 to -24.
    if (m_textBlock.m_nWidestLine > 0) box.right = box.left + static_cast<float>(m_textBlock.m_nWidestLine);
    box.left -= static_cast<float>(m_nBackMarginH);
    box.right += static_cast<float>(m_nBackMarginH);
    box.top -= static_cast<float>(m_nBackMarginV);
    box.bottom += static_cast<float>(m_nBackMarginV);
    return box;
}

bool CGUIStaticText3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    const uint32_t color = MultiplyColorAlpha(m_dwFontColor, alpha);
    const uint32_t outline = MultiplyColorAlpha(m_dwFontShadowColor, alpha);
    // The back box is drawn before the text, so the text is drawn over it.
    if (m_blDrawBack) {
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawTexturedRect(nullptr, GetBackBox(), MultiplyColorAlpha(m_dwBackColor, alpha), 0.0f,
                                   0.0f, 1.0f, 1.0f);
    }
    // The layout draws itself in the text area with both anchor sets and the faded text and stroke
    // colours.
    m_textBlock.Draw(renderer, m_pFont, m_rcTextArea, m_dwTextBoxAlignParams, m_dwFontTextParams, color,
                     outline);
    if (m_blShowRect) {
        renderer->ApplyFixedFunctionTransforms();
        // The frame marks the text area and uses the back colour.
        renderer->DrawRectFrame(m_rcTextArea, MultiplyColorAlpha(m_dwBackColor, alpha));
    }
    return true;
}

// ---- Records ----

bool CGUIStaticText3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIStaticText3::Save");
    // Fields are written in the order Load reads them, with the box anchors last.
    w.WriteInt32(kTextBlockVersion);
    w.WriteRect(m_rcTextArea);
    w.WriteString(m_strFontName);
    w.WriteString(m_strTextID);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontShadowColor);
    w.WriteInt32(m_dwFontTextParams);
    w.WriteUInt32(m_dwBackColor);
    w.WriteBool8(m_blDrawBack);
    w.WriteInt32(m_nBackMarginH);
    w.WriteInt32(m_nBackMarginV);
    w.WriteInt32(m_dwTextBoxAlignParams);
    return w.Ok();
}

bool CGUIStaticText3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIStaticText3::Load");
    const int32_t version = r.ReadInt32();
    m_rcTextArea = r.ReadRect();
    r.ReadString(m_strFontName);
    r.ReadString(m_strTextID);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontShadowColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_dwBackColor = r.ReadUInt32();
    m_blDrawBack = r.ReadBool8();
    m_nBackMarginH = r.ReadInt32();
    m_nBackMarginV = r.ReadInt32();
    // Version 1 records end before the box anchors, which then copy the text anchors.
    m_dwTextBoxAlignParams = version >= 2 ? r.ReadInt32() : m_dwFontTextParams;
    // A short or failed read stops before the font lookup and the layout.
    if (!r.Ok()) return false;
    UpdateFont();
    // Lays the text out with the font just looked up. When no text is shown yet, it is first
    // resolved from the loaded text ID.
    SetTextArea(m_rcTextArea);
    return true;
}

// ---- Data blocks ----

CGUIControlDataBlock* CGUIStaticText3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_STATIC_TEXT);
}

bool CGUIStaticText3::StoreDataBlock(CGUIControlDataBlock* block) {
    // The base block is filled first, and a block of another kind is refused.
    if (!CGUIControl3::StoreDataBlock(block) || block->GetKind() != GUI_BLOCK_STATIC_TEXT) return false;
    static_cast<CGUIStaticTextDataBlock*>(block)->m_strText.Assign(m_strText);
    return true;
}

bool CGUIStaticText3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIControl3::ApplyDataBlock(block) || block->GetKind() != GUI_BLOCK_STATIC_TEXT) return false;
    // The stored text goes through the lookup again, so a stored ID is localised afresh.
    SetLocText(static_cast<CGUIStaticTextDataBlock*>(block)->m_strText.GetText());
    return true;
}

} // namespace DI20
