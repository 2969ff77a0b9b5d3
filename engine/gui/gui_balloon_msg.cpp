/*
 * Implements a balloon control that shows text word-wrapped into a text block, with at most one
 * child control placed at its left and a tiled frame drawn around both. Text comes either from
 * SetText/ApplyText as given, or from RefreshText, which looks up m_strLocID. Either path clears
 * the text block and reruns Layout, which sizes m_rcFrame and m_rcText around the origin and moves
 * the child into place. Property rows for the loc string, width and icon margin, child add/remove,
 * loc-table changes and Load all end in RefreshText. UpdateFont must run before text can be
 * measured or added. Save and Load share a versioned record with the child embedded in its middle.
 */
#include "engine/gui/gui_balloon_msg.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/img_font_r.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

// Written by Save. Load reads the appendix and centres only from version 2 on, and m_blFixedWidth
// only from version 3 on.
constexpr int32_t kBalloonVersion = 3;
// Floor for the wrap width in Layout; the negated test there also raises a NaN or zero width to
// it.
constexpr float kMinWrapWidth = 16.0f;
// Depth that HitTest reports when the frame covers the whole screen.
constexpr float kFullScreenDepth = -10000.0f;

// Param-row callbacks receive the base pointer; the rows below belong only to this class, so the
// downcast holds there.
CGUIBalonMsg3* Balloon(CEditParams* self) {
    return static_cast<CGUIBalonMsg3*>(self);
}

// Builds a row bound to member M whose setter stores the edited value and then reruns RefreshText,
// so the balloon is laid out again at once. Strings are copied with Assign; any other type is
// assigned from the pointed value, which must already be of the member's type.
template <auto M>
constexpr CGParamRow OwnRefreshingRow(const char16_t* name, int32_t type, const char16_t* caption) {
    return ParamRow(name, type, caption).Member<M>().Set([](CEditParams* self, const void* value) {
        using T = typename param_rows_detail::TMemberOf<decltype(M)>::Type;
        if constexpr (std::is_same_v<T, CGString>) {
            (Balloon(self)->*M).Assign(*static_cast<const CGString*>(value));
        } else {
            Balloon(self)->*M = *static_cast<const T*>(value);
        }
        Balloon(self)->RefreshText();
        return true;
    });
}

} // namespace

using Rows = TBalloonFrameRows<CGUIBalonMsg3>;

constinit const CGParamRow CGUIBalonMsg3::s_paramRows[] = {
    ParamSection(u"Balon Msg"),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGUIBalonMsg3::m_fBalonAlpha>(),
    Rows::DelayComplete(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGUIBalonMsg3::m_strFontName>()
        .Set([](CEditParams* self, const void* value) {
            // A new font name fetches the font again through UpdateFont.
            Balloon(self)->m_strFontName.Assign(*static_cast<const CGString*>(value));
            Balloon(self)->UpdateFont();
            return true;
        }),
    OwnRefreshingRow<&CGUIBalonMsg3::m_strLocID>(u"m_strLocID", EPT_STRING, u"Loc string"),
    OwnRefreshingRow<&CGUIBalonMsg3::m_fTextWidth>(u"m_fTextWidth", EPT_FLOAT, u"Text width"),
    ParamRow(u"m_blFixedWidth", EPT_BOOL, u"Fixed Width").Member<&CGUIBalonMsg3::m_blFixedWidth>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGUIBalonMsg3::m_dwFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<&CGUIBalonMsg3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    DI20_BALLOON_FRAME_COLOR_ROWS(CGUIBalonMsg3),
    OwnRefreshingRow<&CGUIBalonMsg3::m_fIconMargin>(u"m_fIconMargin", EPT_FLOAT, u"Icon margin"),
    DI20_BALLOON_FRAME_TILE_ROWS(CGUIBalonMsg3),
    ParamSectionEnd(u"__Balon Msg"),
};
constinit const CGParamTable CGUIBalonMsg3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// Texture-name properties are consumed by the balloon frame helper; every other name falls through
// to the base control.
bool CGUIBalonMsg3::SetParam(const char16_t* name, const CEditParamValue& value) {
    return SetBalloonTexNameFromString(this, name, value) || CGUIControl3::SetParam(name, value);
}

// ---- Life ----

CGUIBalonMsg3::CGUIBalonMsg3() {
    // Class ID 16 is the same value CopyFrom demands of its source.
    m_nCLSID = 16;
    m_strID.Append(u"balon_");
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
}

CGUIBalonMsg3::~CGUIBalonMsg3() {
    // Releases the child, font and text before the base state goes.
    CGUIBalonMsg3::Clear();
}

// The pointer is moved out first, so m_pChild is already null while the child clears itself. The
// local reference keeps the child alive until the function ends.
void CGUIBalonMsg3::DropChild() {
    if (!m_pChild) return;
    TRefPtr<CGUIControl3> child = std::move(m_pChild);
    child->Clear();
}

// Restores alpha 1 and fixed width, and drops the child and font.
void CGUIBalonMsg3::Clear() {
    m_frame.ResetSettings();
    m_pFont = nullptr;
    DropChild();
    m_vPos = CGVec3{};
    m_fBalonAlpha = 1.0f;
    m_textBlock.Clear();
    m_blFixedWidth = true;
    CGUIControl3::Clear();
}

CGUIControl3* CGUIBalonMsg3::Clone() {
    return CloneGUIControl(this);
}

void CGUIBalonMsg3::CopyFrom(const CGUIControl3* other) {
    // A null result means the source is not copyable into this class, and nothing of the balloon
    // is copied.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 16);
    if (!b) return;
    m_fBalonAlpha = b->m_fBalonAlpha;
    // The font object is shared with the source, not fetched again.
    m_pFont.Reset(b->m_pFont);
    if (b->m_pChild) {
        // The child is deep-cloned. AddChild detaches any current child and lays out once with the
        // old text.
        TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(b->m_pChild->Clone());
        if (child) AddChild(child.Get());
    }
    m_frame.CopyFrameFrom(b->m_frame);
    m_strFontName.Assign(b->m_strFontName);
    m_strLocID.Assign(b->m_strLocID);
    m_strText.Assign(b->m_strText);
    m_fTextWidth = b->m_fTextWidth;
    m_dwFontColor = b->m_dwFontColor;
    m_dwFontTextParams = b->m_dwFontTextParams;
    m_fIconMargin = b->m_fIconMargin;
    m_blFixedWidth = b->m_blFixedWidth;
    // After every field is copied, the text is laid out again with the copied font, width and
    // margins.
    CGString text;
    text.Assign(m_strText);
    ApplyText(text.GetText());
}

// ---- Text and layout ----

bool CGUIBalonMsg3::SetText(const char16_t* text) {
    ApplyText(text);
    return true;
}

// Copying before assigning lets the argument point into m_strText itself. ClearLines makes AddText
// in Layout start from an empty block.
void CGUIBalonMsg3::ApplyText(const char16_t* text) {
    CGString copy;
    copy.Assign(text);
    m_strText.Assign(copy);
    m_textBlock.ClearLines();
    Layout(m_strText.GetText());
}

// Replaces any text given through SetText with the localised string of m_strLocID.
void CGUIBalonMsg3::RefreshText() {
    CGString text;
    text.Assign(GetLocString(m_strLocID.GetText()));
    ApplyText(text.GetText());
}

// Adopt takes over the reference GetFont returns. The old font is released before the new one is
// stored.
void CGUIBalonMsg3::UpdateFont() {
    auto font = TRefPtr<CGImgFontR>::Adopt(GetFont(m_strFontName.GetText()));
    m_pFont = nullptr;
    m_pFont = std::move(font);
}

// Worked example: m_fTextWidth 100, margin H 4, a 20x20 child, icon margin 6, text 60 wide on one
// line, not fixed width. Wrap is 60 and the widest line is 60, so width = 60 + 8 + 6 + 20 = 94 and
// the frame spans -47..47. The text rectangle is -17..43, and the child's centre goes to -33,
// spanning -43..-23.
void CGUIBalonMsg3::Layout(const char16_t* text) {
    float cw = 0.0f, ch = 0.0f;
    CGRect childRect;
    if (m_pChild && m_pChild->GetRect(childRect)) {
        cw = childRect.right - childRect.left;
        ch = childRect.bottom - childRect.top;
    }
    const float marginH = m_frame.m_fBorderMarginH;
    float hx = 2.0f * marginH;
    float gap = 0.0f;
    // The icon margin is added only when the child has a width.
    if (cw > 0.0f) {
        gap = m_fIconMargin;
        hx += gap;
    }
    float wrap = m_fTextWidth;
    // A text narrower than m_fTextWidth wraps at its own single-line width, so it stays on one
    // line.
    if (m_pFont && text) {
        const float one = static_cast<float>(m_pFont->GetTextWidth(text, WideLength(text)));
        if (one < m_fTextWidth) wrap = one;
    }
    if (!(wrap >= kMinWrapWidth)) wrap = kMinWrapWidth;
    m_textBlock.m_fWrapWidth = wrap;
    // Null or empty text, or no font, leaves the block empty. With no child as well, Render then
    // draws nothing.
    if (m_pFont && text && *text) {
        m_textBlock.AddText(text, m_pFont);
        m_textBlock.UpdateWidestLine(m_pFont);
    }
    const float th = static_cast<float>(m_textBlock.GetTextHeight(m_pFont));
    const float content = ch < th ? th : ch;
    const float height = content + 2.0f * m_frame.m_fBorderMarginV;
    // Fixed width keeps the text area at m_fTextWidth even for shorter text; otherwise the widest
    // laid-out line sets it.
    const float textWidth = m_blFixedWidth ? m_fTextWidth : static_cast<float>(m_textBlock.m_nWidestLine);
    const float width = textWidth + hx + cw;
    // The frame is centred on the control's origin at depth 0; the text rectangle below shares its
    // top and bottom.
    m_rcFrame = CGRect{-width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f, 0.0f};
    m_rcText = m_rcFrame;
    m_rcText.left = -width / 2.0f + cw + gap + marginH;
    m_rcText.right = width / 2.0f - marginH;
    if (m_pChild && m_pChild->GetRect(childRect)) {
        // The centre of the child's rectangle about its own position: a layout run again leaves
        // the child where it is.
        const CGVec3& at = m_pChild->GetPos();
        const float cx = (childRect.left + childRect.right) / 2.0f - at.x;
        const float cy = (childRect.top + childRect.bottom) / 2.0f - at.y;
        // The target places the child's rectangle centre at the left edge plus margin H plus half
        // the child width, vertically centred.
        m_pChild->SetPos(CGVec3{cw / 2.0f - cx - width / 2.0f + marginH, -cy, 0.0f});
    }
}

// Needs a manager with a renderer; otherwise nothing is loaded. The font comes first so
// RefreshText can measure the text.
void CGUIBalonMsg3::LoadResources() {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager || !manager->PeekRenderer()) return;
    UpdateFont();
    RefreshText();
    m_frame.ReloadTexture(manager->PeekRenderer());
}

// The font is fetched before the text so the relayout measures with it.
void CGUIBalonMsg3::OnLocTableChanged() {
    UpdateFont();
    RefreshText();
    CGUIControl3::OnLocTableChanged();
}

// Example: screen right 800, balloon right 790, tile 16. The grown edge is 806, so dx = -6. When
// both opposite edges overflow, the two corrections add up.
void CGUIBalonMsg3::KeepOnScreen(const CGRect& screen) {
    CGRect r;
    if (!GetRect(r)) return;
    const float t = static_cast<float>(m_frame.m_nTileSize);
    r.left -= t;
    r.top -= t;
    r.right += t;
    r.bottom += t;
    float dx = 0.0f, dy = 0.0f;
    if (r.right > screen.right) dx = screen.right - r.right;
    if (r.left < screen.left) dx += screen.left - r.left;
    if (r.bottom > screen.bottom) dy = screen.bottom - r.bottom;
    if (r.top < screen.top) dy += screen.top - r.top;
    // Only x and y move; depth is kept.
    m_vPos = CGVec3{m_vPos.x + dx, m_vPos.y + dy, m_vPos.z};
}

void CGUIBalonMsg3::KeepInsideScreen() {
    CGRect screen;
    if (GetScreenRect(screen)) KeepOnScreen(screen);
}

// ---- Child ----

CGUIControl3* CGUIBalonMsg3::GetChild(int32_t index) const {
    // Only index 0 exists. NewRef hands the caller its own reference.
    if (index != 0 || !m_pChild) return nullptr;
    return m_pChild.NewRef();
}

// Any current child is detached first, before the new control is checked.
bool CGUIBalonMsg3::AddChild(CGUIControl3* control) {
    if (m_pChild) {
        TRefPtr<CGUIControl3> old = std::move(m_pChild);
        old->SetParent(nullptr);
    }
    // Null, or the balloon itself, is refused.
    if (!control || control == this) return false;
    m_pChild.Reset(control);
    control->SetParent(this);
    // Lays out again so the width and text rectangle include the new child.
    RefreshText();
    return true;
}

// The index is ignored because the balloon holds at most one child.
bool CGUIBalonMsg3::InsertChild(int32_t index, CGUIControl3* control) {
    (void)index;
    return AddChild(control);
}

bool CGUIBalonMsg3::RemoveChildAt(int32_t index) {
    if (index != 0 || !m_pChild) return false;
    TRefPtr<CGUIControl3> old = std::move(m_pChild);
    old->SetParent(nullptr);
    // Lays out again without the child's width and gap.
    RefreshText();
    return true;
}

bool CGUIBalonMsg3::RemoveChild(CGUIControl3* control) {
    // Only the current child can be removed, through index 0.
    return control && control == m_pChild && RemoveChildAt(0);
}

int32_t CGUIBalonMsg3::IndexOfChild(const CGUIControl3* control) const {
    return control && control == m_pChild ? 0 : -1;
}

CGUIControl3* CGUIBalonMsg3::FindChild(const char16_t* name) {
    // Only the single child's ID is compared; the search does not go deeper.
    if (!m_pChild || !name || m_pChild->GetID().Compare(name) != 0) return nullptr;
    return m_pChild.NewRef();
}

// ---- Drawing, hits and input ----

bool CGUIBalonMsg3::Render(CGERenderer* renderer) {
    // A null renderer fails. A balloon with no child and no laid-out text succeeds without
    // drawing.
    if (!renderer) return false;
    if (!m_pChild && m_textBlock.IsEmpty()) return true;
    // Holds a reference so the balloon outlives anything drawing triggers.
    TRefPtr<CGUIBalonMsg3> keep(this);
    const float a = GetWorldAlpha();
    // Frame first, then the child over it, then the text over both, all faded by the world alpha.
    m_frame.Draw(renderer, *this, m_rcFrame, a);
    if (m_pChild && (m_pChild->GetGUIFlags() & GUI_FLAG_VISIBLE)) {
        TRefPtr<CGUIControl3> child(m_pChild);
        child->Render(renderer);
    }
    m_textBlock.Draw(renderer, m_pFont, m_rcText, 3, m_dwFontTextParams, MultiplyColorAlpha(m_dwFontColor, a),
                     0xFF000000u);
    // Ends with PopWorldMatrix after all three draws.
    renderer->PopWorldMatrix();
    return true;
}

void CGUIBalonMsg3::Update(float seconds) {
    TRefPtr<CGUIBalonMsg3> keep(this);
    // If the base Update cleared the balloon, the clear count changes, and the child is left
    // untouched.
    const uint32_t clears = GetClearCount();
    CGUIControl3::Update(seconds);
    if (clears != GetClearCount() || !m_pChild) return;
    TRefPtr<CGUIControl3> child(m_pChild);
    // The child is updated only if it asks for updates.
    if (child->GetGUIFlags() & GUI_FLAG_WANT_TU) child->Update(seconds);
}

int32_t CGUIBalonMsg3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    // Only a click the default handling took posts the Command, and the default code is returned
    // either way.
    const int32_t code = OnMouseBtnDefault(x, y, keys);
    if (code & GUI_HIT_TAKEN) {
        // The balloon and its manager are held across posting; the ID is copied so the message
        // does not point into the balloon's own string.
        TRefPtr<CGUIBalonMsg3> keep(this);
        TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
        CGString id;
        id.Assign(m_strID);
        PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, GUISC_None, nullptr, 0);
    }
    return code;
}

bool CGUIBalonMsg3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    // A full-screen frame catches every point, behind everything else.
    if (m_frame.m_blFullScreenRect) {
        if (depth) *depth = kFullScreenDepth;
        return true;
    }
    CGRect r;
    GetRect(r);
    if (!r.Contains(x, y)) return false;
    if (depth) *depth = r.z;
    return true;
}

bool CGUIBalonMsg3::GetRect(CGRect& out) {
    // Always succeeds, giving the frame rectangle mapped through the control's own placement.
    out = LocalRectBounds(this, m_rcFrame);
    return true;
}

// ---- Device events ----

void CGUIBalonMsg3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The child first, then the frame texture (only for the managed kind), then the base.
    if (m_pChild) {
        TRefPtr<CGUIControl3> child(m_pChild);
        child->OnRecreateResources(renderer, kind);
    }
    if (kind == nEDXRT_Managed) m_frame.ReloadTexture(renderer);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIBalonMsg3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // The reverse order of recreation: base first, then the child, then the frame texture.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    if (m_pChild) {
        TRefPtr<CGUIControl3> child(m_pChild);
        child->OnFreeResources(renderer, kind);
    }
    if (kind == nEDXRT_Managed) m_frame.ReleaseTexture();
    return answer;
}

// ---- Records ----

bool CGUIBalonMsg3::Save(CGFile& file) {
    // The field order here must match Load exactly. The child is written inline right after its
    // presence flag, and a failed child save fails the whole save.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIBalonMsg3::Save");
    w.WriteInt32(kBalloonVersion);
    w.WriteFloat(m_fBalonAlpha);
    w.WriteString(m_strFontName);
    w.WriteString(m_strLocID);
    w.WriteFloat(m_fTextWidth);
    w.WriteUInt32(m_dwFontColor);
    w.WriteInt32(m_dwFontTextParams);
    w.WriteUInt32(m_frame.m_dwBackColor);
    w.WriteUInt32(m_frame.m_dwBorderColor);
    w.WriteFloat(m_frame.m_fBorderMarginH);
    w.WriteFloat(m_frame.m_fBorderMarginV);
    w.WriteFloat(m_fIconMargin);
    w.WriteBool8(m_frame.m_blFullScreenRect);
    w.WriteBool32(m_pChild != nullptr);
    if (m_pChild && w.Ok() && !m_pChild->Save(file)) return false;
    m_frame.WriteTiles(w);
    m_frame.WriteAppendix(w);
    m_frame.WriteCenters(w);
    w.WriteBool8(m_blFixedWidth);
    return w.Ok();
}

bool CGUIBalonMsg3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIBalonMsg3::Load");
    // The version is not checked here; older versions skip only the later fields.
    const int32_t version = r.ReadInt32();
    m_fBalonAlpha = r.ReadFloat();
    r.ReadString(m_strFontName);
    r.ReadString(m_strLocID);
    m_fTextWidth = r.ReadFloat();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_frame.m_dwBackColor = r.ReadUInt32();
    m_frame.m_dwBorderColor = r.ReadUInt32();
    m_frame.m_fBorderMarginH = r.ReadFloat();
    m_frame.m_fBorderMarginV = r.ReadFloat();
    m_fIconMargin = r.ReadFloat();
    m_frame.m_blFullScreenRect = r.ReadBool8();
    if (r.ReadBool32() && r.Ok()) {
        // The child is read from the same file with the balloon as parent; a failed read marks the
        // reader failed and aborts the load.
        const auto child = TRefPtr<CGUIControl3>::Adopt(ReadGUIControl(file, renderer, sound, this));
        if (!child) {
            r.Fail(u"child control");
            return false;
        }
        AddChild(child);
    }
    m_frame.ReadTiles(r);
    if (version >= 2) {
        m_frame.ReadAppendix(r);
        m_frame.ReadCenters(r);
    }
    // Before version 3, m_blFixedWidth keeps its current value.
    if (version >= 3) m_blFixedWidth = r.ReadBool8();
    if (!r.Ok()) return false;
    // Laid out with every field read (the child came in before the later ones).
    RefreshText();
    // Fetches the font and lays out again with it; this does nothing without a manager and
    // renderer.
    LoadResources();
    return true;
}

} // namespace DI20
