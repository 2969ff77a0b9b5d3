/*
 * Implements the lever control: a list of reference-held states, each with a normal and a
 * mouse-over geometry and a message list, and an index of the current state. A handled left press
 * moves the index on, wrapping to zero, and posts the new state's messages. Rendering, hit testing
 * and bounds read the current state's geometries, while resource events and bounds walk every
 * state. The editor reaches the state list through the "m_arrStates" array property. Records save
 * the base control first and then the lever, and Load must read them back in that same order.
 */
#include "engine/gui/gui_lever.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_value_data_block.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr int32_t kLeverVersion = 1;
constexpr int32_t kStateVersion = 1;
// A state record is at least its version and three presence words.
constexpr uint32_t kMinStateBytes = 16;
constexpr const char16_t* kStatesName = u"m_arrStates";

using CGUILeverState = CGUILever3::CGUILeverState;

// A geometry property: an object that is a simple geometry, or none.
template <void (CGUILeverState::*SetFn)(CGExpSimpleGeometryR*),
          CGExpSimpleGeometryR* (CGUILeverState::*PeekFn)() const>
constexpr CGParamRow GeometryRow(const char16_t* name, const char16_t* caption) {
    // The template takes the setter first while GUIGeometryRow takes the peek function first, so
    // the two are passed in swapped order.
    return GUIGeometryRow<PeekFn, SetFn>(name, caption);
}

} // namespace

// ---- State ----

constinit const CGParamRow CGUILeverState::s_paramRows[] = {
    GeometryRow<&CGUILeverState::SetNormGeometry, &CGUILeverState::PeekNormGeometry>(u"m_pNormGeometry",
                                                                                     u"Norm Geometry"),
    GeometryRow<&CGUILeverState::SetOverGeometry, &CGUILeverState::PeekOverGeometry>(u"m_pOverGeometry",
                                                                                     u"Over Geometry"),
    GUIMessageArrayRow<&CGUILeverState::PeekMessages>(u"m_pOnCmdMsgArray", u"OnCmdMsgArray"),
};
// Null parent table: the state's property rows stand alone with no base table.
constinit const CGParamTable CGUILeverState::s_paramTable = ParamTable(s_paramRows, nullptr);

CGUILeverState::CGUILeverState() {
    // Every new state starts with an empty message array, so PeekMessages is non-null until Clear.
    m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUILeverState::~CGUILeverState() {
    // Qualified so this class's Clear runs as the last step of destruction.
    CGUILeverState::Clear();
}

void CGUILeverState::Clear() {
    m_pNormGeometry = nullptr;
    m_pOverGeometry = nullptr;
    // The array is emptied before the reference goes, so any other holder of it also sees no
    // messages; after Clear, PeekMessages returns null.
    if (m_pOnCmdMsgArray) m_pOnCmdMsgArray->Clear();
    m_pOnCmdMsgArray = nullptr;
}

void CGUILeverState::SetNormGeometry(CGExpSimpleGeometryR* geometry) {
    m_pNormGeometry.Reset(geometry);
}

void CGUILeverState::SetOverGeometry(CGExpSimpleGeometryR* geometry) {
    m_pOverGeometry.Reset(geometry);
}

void CGUILeverState::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The two geometries are copied into held references so that both stay alive while the helper
    // runs; null entries are passed on as they are.
    const TRefPtr<CGExpSimpleGeometryR> geometries[2] = {m_pNormGeometry, m_pOverGeometry};
    RecreateGUIParts(nullptr, geometries, 2, renderer, kind);
}

void CGUILeverState::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const TRefPtr<CGExpSimpleGeometryR> geometries[2] = {m_pNormGeometry, m_pOverGeometry};
    FreeGUIParts(nullptr, geometries, 2, renderer, kind);
}

bool CGUILeverState::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGUILeverState::Save");
    // Layout: version, normal geometry, mouse-over geometry, message array. Load reads the same
    // order.
    w.WriteInt32(kStateVersion);
    WriteGUIGeometry(w, file, m_pNormGeometry);
    WriteGUIGeometry(w, file, m_pOverGeometry);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    return w.Ok();
}

bool CGUILeverState::Load(CGFile& file, CGERenderer* renderer) {
    CGRecordReader r(file, u"CGUILeverState::Load");
    // The version value is read to keep the record position and is not checked; each later step
    // runs only while the reader is still good.
    r.ReadInt32(); // version 1
    if (r.Ok()) ReadGUIGeometry(r, file, renderer, m_pNormGeometry);
    if (r.Ok()) ReadGUIGeometry(r, file, renderer, m_pOverGeometry);
    if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdMsgArray);
    return r.Ok();
}

// ---- Lever: properties ----

constinit const CGParamRow CGUILever3::s_paramRows[] = {
    ParamSection(u"Lever properties"),
    ParamRow(u"m_blActiveAreaEnable", EPT_BOOL, u"Active Area Enable")
        .Member<&CGUILever3::m_blActiveAreaEnable>(),
    ParamRow(u"m_rcActiveArea", EPT_RECT, u"Active Area").Member<&CGUILever3::m_rcActiveArea>(),
    ParamRow(kStatesName, EPT_ARRAY, u"Lever States").ObjectClass(EPT_OBJECT),
    ParamSectionEnd(u"__Lever properties"),
};
constinit const CGParamTable CGUILever3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

int32_t CGUILever3::GetArrayElementType(const char16_t* name) {
    // Each array call compares the name with "m_arrStates" and hands every other name to the base
    // control.
    return ParamNamesEqual(name, kStatesName) ? EPT_OBJECT : CGUIControl3::GetArrayElementType(name);
}

int32_t CGUILever3::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kStatesName) ? GetStateCount() : CGUIControl3::GetArraySize(name);
}

bool CGUILever3::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kStatesName)) return CGUIControl3::GetArrayElement(name, index, value);
    CGUILeverState* state = PeekState(index);
    if (!state) return false;
    value.SetObject(state);
    return true;
}

int32_t CGUILever3::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kStatesName)) return CGUIControl3::AddArrayElement(name);
    // Returns the new state's index, which is the last one, or -1 when no state could be made.
    return AddState() ? GetStateCount() - 1 : -1;
}

bool CGUILever3::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kStatesName)) return CGUIControl3::RemoveArrayElement(name, index);
    // A negative index is rejected before the unsigned cast, which would otherwise turn -1 into a
    // huge index.
    return index >= 0 && m_arrStates.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGUILever3::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kStatesName)) return CGUIControl3::ClearArray(name);
    m_arrStates.ReleaseItems();
    return true;
}

bool CGUILever3::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kStatesName)) return CGUIControl3::SwapArrayElements(name, i, j);
    // Both indices are bounds-checked against the state count before swapping.
    if (i < 0 || j < 0 || i >= GetStateCount() || j >= GetStateCount()) return false;
    return m_arrStates.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Life ----

CGUILever3::CGUILever3() {
    m_nCLSID = 26;
    // The ID gets "lever_" appended to whatever the base constructor left in it.
    m_strID.Append(u"lever_");
    // GUI_FLAG_WANT_UI is what OnMouseLeave checks before it resets the look to normal.
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    m_arrStates.SetGrowStep(8);
}

CGUILever3::~CGUILever3() {
    CGUILever3::Clear();
}

void CGUILever3::Clear() {
    // The states are released before the base Clear tears down the rest.
    m_arrStates.ReleaseAll();
    // The tree is torn down by Clear: the parent link goes with it.
    CGUIControl3::Clear();
}

CGUIControl3* CGUILever3::Clone() {
    return CloneGUIControl(this);
}

void CGUILever3::CopyFrom(const CGUIControl3* other) {
    // Null means the base copy refused the source; nothing of the lever is copied then.
    const auto* lever = CopyGUIBaseFrom<CGUIControl3>(this, other, kAnyGUIClassID);
    if (!lever) return;
    m_nCurState = lever->m_nCurState;
    m_blActiveAreaEnable = lever->m_blActiveAreaEnable;
    m_rcActiveArea = lever->m_rcActiveArea;
    // Copied states are appended after any states this lever already holds. Geometries are shared
    // by reference, while the messages go through CopyGUIMessageArray.
    for (int32_t i = 0; i < lever->GetStateCount(); ++i) {
        const CGUILeverState* from = lever->PeekState(i);
        CGUILeverState* state = AddState();
        // When either side is missing, the slot is skipped, so a failed AddState leaves fewer
        // states than the source has.
        if (!from || !state) continue;
        state->SetNormGeometry(from->m_pNormGeometry);
        state->SetOverGeometry(from->m_pOverGeometry);
        CopyGUIMessageArray(state->m_pOnCmdMsgArray, from->m_pOnCmdMsgArray);
    }
}

CGUILever3::CGUILeverState* CGUILever3::PeekState(int32_t index) const {
    // A negative index gives null; higher indices are left to GetAt.
    return index >= 0 ? m_arrStates.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

CGUILever3::CGUILeverState* CGUILever3::AddState() {
    // Adopt takes the new object's initial reference; the array keeps its own, so the returned
    // pointer stays valid after the local reference goes.
    const auto state = TRefPtr<CGUILeverState>::Adopt(new CGUILeverState);
    if (!m_arrStates.AppendRef(state)) return nullptr;
    return state;
}

// ---- Clicks ----

void CGUILever3::PostStateMessages() {
    CGUILeverState* state = PeekCurrentState();
    // Nothing is posted when the current index finds no state or the state holds no message array.
    if (!state || !state->m_pOnCmdMsgArray) return;
    // The lever, its manager, the state and the messages are all held while posting, so a message
    // that removes any of them cannot free it under PostAll. The manager is adopted, so the
    // reference GetManager gives out is released on return.
    TRefPtr<CGUILever3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUILeverState> heldState(state);
    TRefPtr<CGUIMessageArray> messages(state->m_pOnCmdMsgArray);
    PostAll(messages.Get(), this);
}

void CGUILever3::ShowNormal() {
    ModifyStateFlags(GUI_STATE_MOUSE_OVER, GUI_STATE_NORMAL);
}

int32_t CGUILever3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUILever3> keep(this);
    // If the base handler clears this control, for example by closing its window, the clear count
    // changes and the lever stops before touching its states.
    const uint32_t clears = GetClearCount();
    const int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    if (clears != GetClearCount()) return code;
    // A press the base handler did not take only resets the look to normal.
    if (!(code & GUI_HIT_TAKEN)) {
        ShowNormal();
        return code;
    }
    // The index wraps: with 3 states, index 2 goes to 3 and back to 0. With no states it also
    // becomes 0, and PostStateMessages then finds nothing to post.
    ++m_nCurState;
    if (m_nCurState >= GetStateCount()) m_nCurState = 0;
    ModifyStateFlags(0, GUI_STATE_MOUSE_OVER);
    PostStateMessages();
    // GUI_HIT_CAUGHT is added on top of the base result only for a taken press.
    return code | GUI_HIT_CAUGHT;
}

int32_t CGUILever3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    // The common release: the Command of "Convert LBtnDown to Post Cmd " went out at the press.
    return OnMouseBtnDefault(x, y, keys);
}

int32_t CGUILever3::OnMouseMove(float x, float y, uint32_t keys) {
    // Hover mirrors the press: a taken move shows the mouse-over geometry, and any other move
    // shows the normal one.
    const int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) {
        ShowNormal();
        return code;
    }
    ModifyStateFlags(0, GUI_STATE_MOUSE_OVER);
    return code | GUI_HIT_CAUGHT;
}

void CGUILever3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    if (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) ShowNormal();
}

// ---- Drawing and geometry ----

bool CGUILever3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The scope applies this control's local matrix for the drawing below.
    const CGUILocalMatrixScope scope(renderer, this);
    if (CGUILeverState* state = PeekCurrentState()) {
        CGExpSimpleGeometryR* geometry =
            (m_nCtrlStateFlags & GUI_STATE_MOUSE_OVER) ? state->m_pOverGeometry : state->m_pNormGeometry;
        if (geometry) geometry->Render(renderer);
    }
    return true;
}

bool CGUILever3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    // The depth is set to the control's z before any test, whether or not the test hits.
    if (depth) *depth = m_vPos.z;
    CGMatrix local;
    GetLocalMatrix(local);
    if (m_blActiveAreaEnable) {
        CGRect area = m_rcActiveArea;
        // The active area is tested by its transformed bounding rectangle and wins before any
        // geometry is tried.
        if (RectTransformBounds(area, local).Contains(x, y)) return true;
    }
    CGUILeverState* state = PeekCurrentState();
    // Only the current state's normal geometry is hit-tested; the mouse-over geometry never is.
    return state && state->m_pNormGeometry && state->m_pNormGeometry->HitTestUnder(x, y, depth, local);
}

bool CGUILever3::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect all;
    bool any = false;
    // Bounds cover the active area and both geometries of every state, not only the current one.
    if (m_blActiveAreaEnable) {
        CGRect area = m_rcActiveArea;
        UniteRect(all, any, RectTransformBounds(area, local));
    }
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        const CGUILeverState* state = PeekState(i);
        if (!state) continue;
        for (CGExpSimpleGeometryR* geometry : {state->m_pNormGeometry, state->m_pOverGeometry}) {
            if (!geometry) continue;
            CGRect part;
            // A geometry without faces counts as the zero rectangle.
            if (!geometry->GetBoundingRectUnder(part, local)) part = CGRect{};
            UniteRect(all, any, part);
        }
    }
    // When nothing contributed, out is left unchanged and false is returned.
    if (any) out = all;
    return any;
}

// ---- Device events ----

void CGUILever3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The states get the event before the base control in both resource events.
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        if (CGUILeverState* state = PeekState(i)) state->OnRecreateResources(renderer, kind);
    }
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUILever3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        if (CGUILeverState* state = PeekState(i)) state->OnFreeResources(renderer, kind);
    }
    return CGUIControl3::OnFreeResources(renderer, kind);
}

// ---- Records ----

bool CGUILever3::Save(CGFile& file) {
    // The base control's record comes first; Load reads it first in the same way.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUILever3::Save");
    w.WriteInt32(kLeverVersion);
    // The current index is saved as is, then the active-area flag, the rectangle, the state count
    // and each state's own record.
    w.WriteInt32(m_nCurState);
    w.WriteBool8(m_blActiveAreaEnable);
    w.WriteRect(m_rcActiveArea);
    w.WriteInt32(GetStateCount());
    for (int32_t i = 0; i < GetStateCount() && w.Ok(); ++i) {
        if (!PeekState(i)->Save(file)) return false;
    }
    return w.Ok();
}

bool CGUILever3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUILever3::Load");
    // The version is read but not checked.
    r.ReadInt32(); // version 1
    m_nCurState = r.ReadInt32();
    m_blActiveAreaEnable = r.ReadBool8();
    m_rcActiveArea = r.ReadRect();
    // The count is read together with the smallest size a state record can take, kMinStateBytes.
    const int32_t count = r.ReadCount(kMinStateBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Loaded states are appended after any the lever already holds; the first failure marks
        // the reader and ends the loop.
        CGUILeverState* state = AddState();
        if (!state) {
            r.Fail(u"out of memory");
        } else if (!state->Load(file, renderer)) {
            r.Fail(u"lever state");
        }
    }
    return r.Ok();
}

// ---- Data blocks ----

CGUIControlDataBlock* CGUILever3::CreateDataBlock() {
    // The block carries the GUI_BLOCK_LEVER kind that ApplyDataBlock looks for.
    return MakeStoredDataBlock(this, GUI_BLOCK_LEVER);
}

bool CGUILever3::StoreDataBlock(CGUIControlDataBlock* block) {
    // Only the current state index is stored in the block.
    return StoreValueDataBlock(this, block, GUI_BLOCK_LEVER, m_nCurState);
}

bool CGUILever3::ApplyDataBlock(CGUIControlDataBlock* block) {
    // The base control applies its part first; a failure there stops the lever from reading the
    // block.
    if (!CGUIControl3::ApplyDataBlock(block)) return false;
    if (block->GetKind() == GUI_BLOCK_LEVER)
        m_nCurState = static_cast<CGUIValueDataBlock*>(block)->m_nStoredValue;
    return true;
}

} // namespace DI20
