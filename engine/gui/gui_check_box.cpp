/*
 * Implements a check box whose Checked state is a bit in the control's state flags. Mouse presses,
 * Command On/Off messages and SetChecked all change that bit and then call NotifyCheck.
 * NotifyCheck posts the command message, then the check or uncheck message array, unless posting
 * cleared the box. Render draws the optional label first, then the box geometry chosen from the
 * pointer-over and normal bits, then the check mark on top while checked. Save and Load write and
 * read a versioned block after the base control's record, in one fixed field order.
 */
#include "engine/gui/gui_check_box.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/ui_message.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_state_value.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Version written by Save. Load also accepts older blocks: 1 lacks the message arrays, 2 lacks the
// uncheck flag and 3 lacks the four text colours.
constexpr int32_t kCheckBlockVersion = 4;

// Binds one geometry slot to PeekGeometry and SetGeometry, so each editor row below edits only the
// slot named by its template argument.
template <int Slot>
constexpr CGParamRow GeometryRow(const char16_t* name, const char16_t* caption) {
    return GUIGeometryRow<&CGUICheckBox3::PeekGeometry, &CGUICheckBox3::SetGeometry, Slot>(name, caption);
}

} // namespace

constinit const CGParamRow CGUICheckBox3::s_paramRows[] = {
    ParamSection(u"Checkbox properties"),
    ParamRow(u"m_blEnableUncheckByUI", EPT_BOOL, u"Enable uncheck by UI")
        .Member<&CGUICheckBox3::m_blEnableUncheckByUI>(),
    ParamRow(u"m_rcActiveArea", EPT_RECT, u"Active Area").Member<&CGUICheckBox3::m_rcActiveArea>(),
    DI20_GUI_COMMAND_ID_ROWS(CGUICheckBox3),
    GUIMessageArrayRow<&CGUICheckBox3::PeekOnCheckArray>(u"m_pOnCheckMsgArray", u"OnCheck GUIMsg Array"),
    GUIMessageArrayRow<&CGUICheckBox3::PeekOnUncheckArray>(u"m_pOnUncheckMsgArray",
                                                           u"OnUncheck GUIMsg Array"),
    DI20_GUI_STATE_TEXT_COLOR_ROWS(CGUICheckBox3),
    GUITextEnableRow<CGUICheckBox3>(),
    GUITextRow<CGUICheckBox3>(),
    GeometryRow<GUI_CHECK_NORMAL_GEOMETRY>(u"m_pNormalGeometry", u"Normal Geometry"),
    GeometryRow<GUI_CHECK_OVER_GEOMETRY>(u"m_pOverGeometry", u"Over Geometry"),
    GeometryRow<GUI_CHECK_GEOMETRY>(u"m_pCheckGeometry", u"Check Geometry"),
    ParamSectionEnd(u"__Checkbox properties"),
};
// The row table takes the base control's table as its parent.
constinit const CGParamTable CGUICheckBox3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUICheckBox3::CGUICheckBox3() {
    m_nCLSID = 9;
    m_strID.Append(u"chkbox_");
    // CGUIContainer3 routes presses and moves only to children carrying this flag.
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags = GUI_STATE_NORMAL;
    // Both arrays exist from construction, so copy and load calls find a list to fill; Clear is
    // what releases them.
    m_pOnCheckMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnUncheckMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUICheckBox3::~CGUICheckBox3() {
    CGUICheckBox3::Clear();
}

void CGUICheckBox3::Clear() {
    m_pOnCheckMsgArray = nullptr;
    m_pOnUncheckMsgArray = nullptr;
    m_strUserCmdID.Empty();
    // EnableText(false) is how the label is dropped; the base control is cleared last, after every
    // box-specific part.
    EnableText(false);
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        geometry = nullptr;
    CGUIControl3::Clear();
}

CGUIControl3* CGUICheckBox3::Clone() {
    return CloneGUIControl(this);
}

void CGUICheckBox3::CopyFrom(const CGUIControl3* other) {
    // On a null result none of the box-specific fields below are touched.
    const auto* c = CopyGUIBaseFrom<CGUIControl3>(this, other, 9);
    if (!c) return;
    m_blEnableUncheckByUI = c->m_blEnableUncheckByUI;
    m_rcActiveArea = c->m_rcActiveArea;
    m_dwTextColorN = c->m_dwTextColorN;
    m_dwTextColorMO = c->m_dwTextColorMO;
    m_dwTextColorMC = c->m_dwTextColorMC;
    m_dwTextColorDis = c->m_dwTextColorDis;
    m_nSysCmdID = c->m_nSysCmdID;
    m_strUserCmdID.Assign(c->m_strUserCmdID);
    // The label is cloned with this box as its parent.
    CloneGUILabel(m_pStaticText, this, c->m_pStaticText);
    for (int i = 0; i < 3; ++i)
        m_arrGeometry[i].Reset(c->m_arrGeometry[i]);
    CopyGUIMessageArray(m_pOnCheckMsgArray, c->m_pOnCheckMsgArray);
    CopyGUIMessageArray(m_pOnUncheckMsgArray, c->m_pOnUncheckMsgArray);
}

void CGUICheckBox3::SetGeometry(int32_t slot, CGExpSimpleGeometryR* geometry) {
    // Slots outside 0..2 are ignored; a null geometry empties the slot.
    if (slot >= 0 && slot < 3) m_arrGeometry[slot].Reset(geometry);
}

void CGUICheckBox3::EnableText(bool enable) {
    EnableGUILabel(m_pStaticText, this, enable);
}

bool CGUICheckBox3::SetText(const char16_t* text) {
    // False when there is no label object.
    return m_pStaticText && m_pStaticText->SetLocText(text);
}

const char16_t* CGUICheckBox3::GetText() {
    return m_pStaticText ? m_pStaticText->GetText() : nullptr;
}

// ---- Checking ----

void CGUICheckBox3::SetChecked(bool checked) {
    // Setting the state it already has neither changes flags nor notifies, unlike the Command path
    // in HandleMessage.
    if (checked == IsChecked()) return;
    // The first argument lists bits to clear and the second bits to set, so checked=true sets
    // GUI_STATE_CHECKED and false clears it.
    ModifyStateFlags(checked ? 0 : GUI_STATE_CHECKED, checked ? GUI_STATE_CHECKED : 0);
    NotifyCheck();
}

void CGUICheckBox3::NotifyCheck() {
    // Held so the box stays alive while handlers of the posted message run.
    TRefPtr<CGUICheckBox3> keep(this);
    // The clear count shows whether posting cleared the box; if it did, both arrays are already
    // null and nothing more is posted.
    const uint32_t clears = GetClearCount();
    const bool checked = IsChecked();
    CGString id;
    // The ID and user command go out from local copies rather than the members' buffers, so a
    // handler that changes those members during the call does not alter the strings being posted.
    id.Assign(m_strID);
    CGString user;
    user.Assign(m_strUserCmdID);
    // The flags argument carries the new state: GUI_STATE_CHECKED when checked, 0 when not.
    PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, m_nSysCmdID, user.GetBuffer(),
                checked ? GUI_STATE_CHECKED : 0);
    if (GetClearCount() != clears) return;
    // The chosen array is held, so replacing the member during PostAll cannot free the list being
    // posted.
    TRefPtr<CGUIMessageArray> messages(checked ? m_pOnCheckMsgArray : m_pOnUncheckMsgArray);
    PostAll(messages.Get(), this);
}

bool CGUICheckBox3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                  const char16_t* userCmd, int32_t flags) {
    // A null ID addresses this box; any other ID must equal its own, or the message is declined.
    if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
    // Command On checks and Command Off unchecks, and both are consumed. Both notify even when the
    // box was already in that state. Other messages fall through to the base control.
    if (msgId == c_nGUIMsg3_Command && (sysCmd == GUISC_CommandOn || sysCmd == GUISC_CommandOff)) {
        const bool on = sysCmd == GUISC_CommandOn;
        ModifyStateFlags(on ? 0 : GUI_STATE_CHECKED, on ? GUI_STATE_CHECKED : 0);
        NotifyCheck();
        return true;
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

// ---- Mouse ----

int32_t CGUICheckBox3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUICheckBox3> keep(this);
    // The base answer decides, through GUI_HIT_TAKEN, whether the press hit the box.
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        // A miss drops the pointer-over look and shows the normal box.
        ModifyStateFlags(GUI_STATE_MOUSE_OVER, GUI_STATE_NORMAL);
        return code;
    }
    ModifyStateFlags(0, GUI_STATE_MOUSE_OVER);
    // With uncheck enabled, a press toggles the state. Without it, a press only checks: pressing a
    // checked box changes nothing and sends nothing, but the press is still reported as caught.
    if (m_blEnableUncheckByUI) {
        m_nCtrlStateFlags ^= GUI_STATE_CHECKED;
        NotifyCheck();
    } else if (!IsChecked()) {
        ModifyStateFlags(0, GUI_STATE_CHECKED);
        NotifyCheck();
    }
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUICheckBox3::OnMouseMove(float x, float y, uint32_t keys) {
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    // Over the active area the box shows its over look and claims the move; elsewhere it reverts
    // to normal and returns the base answer unchanged.
    if (code & GUI_HIT_TAKEN) {
        ModifyStateFlags(0, GUI_STATE_MOUSE_OVER);
        return code | GUI_HIT_CAUGHT;
    }
    ModifyStateFlags(GUI_STATE_MOUSE_OVER, GUI_STATE_NORMAL);
    return code;
}

void CGUICheckBox3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    if (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) ModifyStateFlags(GUI_STATE_MOUSE_OVER, GUI_STATE_NORMAL);
}

// ---- Drawing and geometry ----

bool CGUICheckBox3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    if (m_pStaticText) {
        // PickGUIStateValue chooses one of the four text colours from the current state flags, and
        // the label's colour is overwritten with it on every render.
        m_pStaticText->m_dwFontColor = PickGUIStateValue(m_nCtrlStateFlags, m_dwTextColorN, m_dwTextColorMO,
                                                         m_dwTextColorMC, m_dwTextColorDis);
        m_pStaticText->Render(renderer);
    }
    const float alpha = GetWorldAlpha();
    // Pointer-over wins over normal. A pressed box gains the over bit without losing normal, so it
    // shows the over geometry. With neither bit set, no box is drawn.
    CGExpSimpleGeometryR* box =
        (m_nCtrlStateFlags & GUI_STATE_MOUSE_OVER) ? m_arrGeometry[GUI_CHECK_OVER_GEOMETRY]
        : (m_nCtrlStateFlags & GUI_STATE_NORMAL)   ? m_arrGeometry[GUI_CHECK_NORMAL_GEOMETRY]
                                                   : nullptr;
    if (box) {
        box->SetAlpha(alpha);
        box->Render(renderer);
    }
    CGExpSimpleGeometryR* mark = m_arrGeometry[GUI_CHECK_GEOMETRY];
    // The mark is drawn after the box, so it lies on top; the box and the mark both take the
    // control's world alpha.
    if (IsChecked() && mark) {
        mark->SetAlpha(alpha);
        mark->Render(renderer);
    }
    return true;
}

bool CGUICheckBox3::GetRect(CGRect& out) {
    // The active area, not the geometry, gives the control's rectangle and the region where it can
    // be hit.
    out = LocalRectBounds(this, m_rcActiveArea);
    return true;
}

bool CGUICheckBox3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcActiveArea, x, y, depth, visibleOnly);
}

// ---- Resources and language ----

void CGUICheckBox3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // Parts are recreated before the base control and freed after it, so the two calls run in
    // mirrored order.
    RecreateGUIParts(m_pStaticText, m_arrGeometry, 3, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUICheckBox3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    FreeGUIParts(m_pStaticText, m_arrGeometry, 3, renderer, kind);
    return answer;
}

void CGUICheckBox3::OnLocTableChanged() {
    if (m_pStaticText) m_pStaticText->OnLocTableChanged();
    CGUIControl3::OnLocTableChanged();
}

// ---- Records ----

bool CGUICheckBox3::Save(CGFile& file) {
    // The box block follows the base control's record, and the field order here must match Load's
    // exactly.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUICheckBox3::Save");
    w.WriteInt32(kCheckBlockVersion);
    w.WriteRect(m_rcActiveArea);
    w.WriteInt32(m_nSysCmdID);
    w.WriteString(m_strUserCmdID);
    // Slots are written in index order: check mark, normal box, over box.
    for (CGExpSimpleGeometryR* geometry : m_arrGeometry)
        WriteGUIGeometry(w, file, geometry);
    WriteGUILabel(w, file, m_pStaticText);
    WriteGUIMessageArray(w, file, m_pOnCheckMsgArray);
    WriteGUIMessageArray(w, file, m_pOnUncheckMsgArray);
    w.WriteBool8(m_blEnableUncheckByUI);
    w.WriteUInt32(m_dwTextColorN);
    w.WriteUInt32(m_dwTextColorMO);
    w.WriteUInt32(m_dwTextColorMC);
    w.WriteUInt32(m_dwTextColorDis);
    return w.Ok();
}

bool CGUICheckBox3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUICheckBox3::Load");
    // The version is read first and decides which later fields exist.
    const int32_t version = r.ReadInt32();
    m_rcActiveArea = r.ReadRect();
    m_nSysCmdID = r.ReadInt32();
    r.ReadString(m_strUserCmdID);
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        if (r.Ok()) ReadGUIGeometry(r, file, renderer, geometry);
    if (r.Ok()) ReadGUILabel(r, file, renderer, sound, m_pStaticText, this);
    if (version >= 2 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnCheckMsgArray);
    if (version >= 2 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnUncheckMsgArray);
    // Fields absent from an older version keep their current values, which are the member defaults
    // on a fresh box. For example, a version-3 block leaves all four text colours as they were.
    if (version >= 3) m_blEnableUncheckByUI = r.ReadBool8();
    if (version >= 4) {
        m_dwTextColorN = r.ReadUInt32();
        m_dwTextColorMO = r.ReadUInt32();
        m_dwTextColorMC = r.ReadUInt32();
        m_dwTextColorDis = r.ReadUInt32();
    }
    return r.Ok();
}

} // namespace DI20
