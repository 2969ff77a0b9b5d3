/*
 * Implements a container that frames its children with a tiled balloon frame and acts as one
 * clickable area. The container rect is the children's union grown to the minimum size about its
 * centre. The frame is drawn around that rect plus the frame margins, before the children. A click
 * posts a Command with the container's ID and then every message of its list. Layout, texture
 * reload and records all run through the shared CGUIBalloonFrame held in m_frame.
 */
#include "engine/gui/gui_balloon_container.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kContainerVersion = 5;

CGUIBalonContainer3* Box(CEditParams* self) {
    return static_cast<CGUIBalonContainer3*>(self);
}

} // namespace

using Rows = TBalloonFrameRows<CGUIBalonContainer3>;

constinit const CGParamRow CGUIBalonContainer3::s_paramRows[] = {
    ParamSection(u"Balon Container"),
    ParamRow(u"m_fMinWidth", EPT_FLOAT, u"Min Width").Member<&CGUIBalonContainer3::m_fMinWidth>(),
    ParamRow(u"m_fMinHeight", EPT_FLOAT, u"Min Height").Member<&CGUIBalonContainer3::m_fMinHeight>(),
    Rows::DelayComplete(),
    DI20_BALLOON_FRAME_COLOR_ROWS(CGUIBalonContainer3),
    DI20_BALLOON_FRAME_TILE_ROWS(CGUIBalonContainer3),
    GUIMessageArrayRow<&CGUIBalonContainer3::PeekOnCmdArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array"),
    ParamRow(u"cmd_recalc_layout", EPT_COMMAND, u"Recalc Rect").Set([](CEditParams* self, const void*) {
        // The editor command only reruns the layout.
        Box(self)->RecalcLayout();
        return false;
    }),
    ParamSectionEnd(u"__Balon Container"),
};
constinit const CGParamTable CGUIBalonContainer3::s_paramTable =
    ParamTable(s_paramRows, &CGUIContainer3::s_paramTable);

bool CGUIBalonContainer3::SetParam(const char16_t* name, const CEditParamValue& value) {
    // A texture name given as a plain string is handled first; every other property goes to the
    // container.
    return SetBalloonTexNameFromString(this, name, value) || CGUIContainer3::SetParam(name, value);
}

// ---- Life ----

CGUIBalonContainer3::CGUIBalonContainer3() {
    m_nCLSID = 23;
    m_strID.Assign(u"blcont_");
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    // The message list is created up front, so PeekOnCmdArray has a list to show before any record
    // is loaded.
    m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    // Gives the container a rect at construction, with no children yet.
    RecalcContainerRect();
}

CGUIBalonContainer3::~CGUIBalonContainer3() {
    CGUIBalonContainer3::Clear();
}

void CGUIBalonContainer3::Clear() {
    m_frame.ResetSettings();
    m_vPos = CGVec3{};
    // The list is emptied before the reference is dropped.
    if (m_pOnCmdMsgArray) m_pOnCmdMsgArray->Clear();
    m_pOnCmdMsgArray = nullptr;
    CGUIContainer3::Clear();
}

CGUIControl3* CGUIBalonContainer3::Clone() {
    return CloneGUIControl(this);
}

void CGUIBalonContainer3::CopyFrom(const CGUIControl3* other) {
    const auto* b = CopyGUIBaseFrom<CGUIContainer3>(this, other, 23);
    if (!b) return;
    m_fAlpha = b->m_fAlpha;
    // The frame copy shares the texture, so the copy needs no reload.
    m_frame.CopyFrameFrom(b->m_frame);
    m_fMinWidth = b->m_fMinWidth;
    m_fMinHeight = b->m_fMinHeight;
    CopyGUIMessageArray(m_pOnCmdMsgArray, b->m_pOnCmdMsgArray);
}

void CGUIBalonContainer3::LoadResources() {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // The texture is reloaded only when the manager has a renderer; the layout runs regardless.
    if (manager && manager->PeekRenderer()) m_frame.ReloadTexture(manager->PeekRenderer());
    RecalcLayout();
}

// ---- Layout and hits ----

void CGUIBalonContainer3::RecalcContainerRect() {
    const CGRect merged = ChildRectUnion();
    float w = merged.right - merged.left;
    float h = merged.bottom - merged.top;
    // The size grows about the union's centre. Example: children spanning x 10..50, y 20..30 with
    // a minimum of 60 x 20 give x 0..60, y 15..35.
    if (w < m_fMinWidth) w = m_fMinWidth;
    if (h < m_fMinHeight) h = m_fMinHeight;
    const float cx = (merged.left + merged.right) / 2.0f;
    const float cy = (merged.top + merged.bottom) / 2.0f;
    m_rcContainerRect = CGRect{cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f, 0.0f};
}

CGRect CGUIBalonContainer3::GetFrameRect() const {
    const CGRect& r = m_rcContainerRect;
    // Example: margins H 5 and V 3 turn 0..60 x 15..35 into -5..65 x 12..38.
    return CGRect{r.left - m_frame.m_fBorderMarginH, r.top - m_frame.m_fBorderMarginV,
                  r.right + m_frame.m_fBorderMarginH, r.bottom + m_frame.m_fBorderMarginV, r.z};
}

bool CGUIBalonContainer3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, GetFrameRect());
    return true;
}

bool CGUIBalonContainer3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if ((visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) || !m_frame.m_blFullScreenRect)
        return CGUIContainer3::HitTest(x, y, depth, visibleOnly);
    // In full-screen mode any point hits, at the container's depth.
    if (depth) *depth = m_vPos.z;
    return true;
}

// ---- Input and messages ----

void CGUIBalonContainer3::PostCommand() {
    // Holds this container and its manager alive while handlers of the Command run.
    TRefPtr<CGUIBalonContainer3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    const uint32_t clears = GetClearCount();
    CGString id;
    id.Assign(m_strID);
    PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, GUISC_None, nullptr, 0);
    // A Clear during the Command posting stops here, so the list is not posted.
    if (clears != GetClearCount()) return;
    // The list is held by a local reference, so it outlives a replacement of m_pOnCmdMsgArray
    // during posting.
    TRefPtr<CGUIMessageArray> messages(m_pOnCmdMsgArray);
    PostAll(messages.Get(), this);
}

int32_t CGUIBalonContainer3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    // The press runs the release routing and catches the click; the release alone posts, so one
    // click posts the Command and the list once.
    const int32_t code = CGUIContainer3::OnMouseLBtnUp(x, y, keys);
    return (code & GUI_HIT_TAKEN) ? code | GUI_HIT_CAUGHT : code;
}

int32_t CGUIBalonContainer3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIBalonContainer3> keep(this);
    const int32_t code = CGUIContainer3::OnMouseLBtnUp(x, y, keys);
    // Only a release that the container took posts the Command and the list.
    if (code & GUI_HIT_TAKEN) PostCommand();
    return code;
}

bool CGUIBalonContainer3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                        const char16_t* userCmd, int32_t flags) {
    if (msgId == c_nGUIMsg3_Command) {
        // A null control ID matches any container; another ID is refused without reaching the base
        // handler.
        if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
        if (sysCmd == GUISC_SetFullScreenRect || sysCmd == GUISC_SetNormalRect) {
            m_frame.m_blFullScreenRect = sysCmd == GUISC_SetFullScreenRect;
            return true;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

// ---- Drawing and device events ----

bool CGUIBalonContainer3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    m_frame.Draw(renderer, *this, GetFrameRect(), GetWorldAlpha());
    // Draw leaves the world matrix pushed; it is popped before the children render under the
    // container's own transform.
    renderer->PopWorldMatrix();
    return CGUIContainer3::Render(renderer);
}

void CGUIBalonContainer3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Only managed resources involve the frame texture, which ReloadTexture loads into the managed
    // pool.
    if (kind == nEDXRT_Managed) m_frame.ReloadTexture(renderer);
    CGUIContainer3::OnRecreateResources(renderer, kind);
}

int32_t CGUIBalonContainer3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // Children are freed first, then the frame texture, and the base answer is returned.
    const int32_t answer = CGUIContainer3::OnFreeResources(renderer, kind);
    if (kind == nEDXRT_Managed) m_frame.ReleaseTexture();
    return answer;
}

// ---- Records ----

bool CGUIBalonContainer3::Save(CGFile& file) {
    if (!CGUIContainer3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIBalonContainer3::Save");
    // The field order here is the order Load reads. Fields added after version 1 are at the end,
    // each behind its version check.
    w.WriteInt32(kContainerVersion);
    w.WriteFloat(m_fAlpha);
    w.WriteUInt32(m_frame.m_dwBackColor);
    w.WriteUInt32(m_frame.m_dwBorderColor);
    w.WriteFloat(m_frame.m_fBorderMarginH);
    w.WriteFloat(m_frame.m_fBorderMarginV);
    w.WriteBool8(m_frame.m_blFullScreenRect);
    m_frame.WriteTiles(w);
    m_frame.WriteAppendix(w);
    m_frame.WriteCenters(w);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    w.WriteFloat(m_fMinWidth);
    w.WriteFloat(m_fMinHeight);
    return w.Ok();
}

bool CGUIBalonContainer3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIContainer3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIBalonContainer3::Load");
    const int32_t version = r.ReadInt32();
    m_fAlpha = r.ReadFloat();
    m_frame.m_dwBackColor = r.ReadUInt32();
    m_frame.m_dwBorderColor = r.ReadUInt32();
    m_frame.m_fBorderMarginH = r.ReadFloat();
    m_frame.m_fBorderMarginV = r.ReadFloat();
    m_frame.m_blFullScreenRect = r.ReadBool8();
    m_frame.ReadTiles(r);
    if (version >= 2) m_frame.ReadAppendix(r);
    if (version >= 3) m_frame.ReadCenters(r);
    // The message list is read only while the reader is still good.
    if (version >= 4 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdMsgArray);
    if (version >= 5) {
        m_fMinWidth = r.ReadFloat();
        m_fMinHeight = r.ReadFloat();
    }
    if (!r.Ok()) return false;
    // A loaded record reloads the frame texture and reruns the layout.
    LoadResources();
    return true;
}

} // namespace DI20
