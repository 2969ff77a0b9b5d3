// The lever and its states.
#include "engine/minigames/logic/lever_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/index_list_text.h"
#include "engine/minigames/common/minigame_angle_row.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/scene_control_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cstdint>

namespace DI20 {

namespace {

// Level record version written by WriteGame. ReadGame reads scale and angle only from version 2,
// the true state from 3, the current state from 4 and the always-send flag from 5. Older records
// keep whatever those members already hold.
constexpr int32_t kLeverVersion = 5;
// Version word that leads each state record. Load reads the transform only from version 2, so a
// version 1 state keeps the transform it already had.
constexpr int32_t kLeverStateRecordVersion = 2;

// Shown by the editor's btnHelp row. The command words listed here are the ones RunCommand matches
// exactly, plus a bare state number.
constexpr char16_t kLeverHelp[] =
    u"CmdString Event Cmd 1:\n\n next_state_with_events\n prev_state_with_events\n "
    u"next_state\n prev_state\n set_true_state\nset_true_state_without_events\n "
    u"next_state_with_check\n prev_state_with_check\n <number> - номер стейта";

// Reads a state list: its count (every state holds at least its presence word), then per state the
// presence word and, when set, a new state handed to readState. The list is emptied first.
template <class ReadState>
void ReadStateList(CGRecordReader& r, TRefArray<CGLeverState>& states, ReadState readState) {
    const int32_t count = r.ReadListCount(4);
    states.ReleaseAll();
    // The loop stops as soon as the reader fails. A zero presence word adds nothing, so the list
    // can end up shorter than the count.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (!r.ReadBool32() || !r.Ok()) continue;
        // The local pointer holds the new state's only reference. If readState does not keep the
        // state through AddState, the state is released at the end of the iteration.
        const auto leverState = TRefPtr<CGLeverState>::Adopt(new CGLeverState());
        readState(leverState.Get());
    }
}

} // namespace

// ---- CGLeverState ----

void CGLeverState::Clear() {
    // Drops every geometry reference and every event; the transform is left as it is.
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_pGeometries)
        geometry = nullptr;
    m_arrEvents.ReleaseAll();
}

void CGLeverState::SetGeometry(int32_t which, CGExpSimpleGeometryR* geometry) {
    // The slot index is not range-checked; callers pass Geometry_Norm, Geometry_Over or an index
    // below Geometry_Count.
    m_pGeometries[which].Reset(geometry);
}

// Forwards to each geometry slot that is set; empty slots are skipped, here and in the two methods
// below.
void CGLeverState::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->OnCreateResources(renderer, kind);
}

void CGLeverState::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->OnReleaseResources(renderer, kind);
}

void CGLeverState::CreateResources(CGERenderer* renderer) {
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->Rebuild(renderer);
}

void CGLeverState::BuildMatrix(CGMatrix& out) const {
    // The state's own transform. Render and HitTest apply it inside the lever's matrix, so a state
    // is placed relative to the lever.
    BuildPosScaleAngleMatrix(out, m_vPos, m_vScale, m_fAngleZ);
}

// Written as position, scale, angle; ReadTransform must read the same order.
void CGLeverState::WriteTransform(CGRecordWriter& w) const {
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
}

void CGLeverState::ReadTransform(CGRecordReader& r) {
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
}

// Field order is version, geometries, events, transform, which is the order Load reads back.
bool CGLeverState::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGLeverState::Save");
    w.WriteInt32(kLeverStateRecordVersion);
    scene_control::WriteGeometries(w, file, m_pGeometries, Geometry_Count);
    object_event_lists::Write(w, file, m_arrEvents);
    WriteTransform(w);
    return w.Ok();
}

bool CGLeverState::Load(CGFile& file, CGERenderer* renderer, int32_t flag) {
    CGRecordReader r(file, u"CGLeverState::Load");
    // The stored version decides below whether a transform follows the event list.
    const int32_t version = r.ReadVersion(kLeverStateRecordVersion);
    // More than two stored geometries: the extras are read and dropped.
    scene_control::ReadGeometries(r, m_pGeometries, Geometry_Count, renderer, flag);
    object_event_lists::Read(r, file, m_arrEvents);
    if (version >= 2) ReadTransform(r);
    return r.Ok();
}

// Splits the state across two streams: events and transform go to the main stream, geometries to
// the second. Without a second writer and file the geometries are not written at all.
void CGLeverState::SaveState(CGRecordWriter& main, CGFile& mainFile, CGRecordWriter* second,
                             CGFile* secondFile) {
    main.WriteInt32(kLeverStateRecordVersion);
    object_event_lists::Write(main, mainFile, m_arrEvents);
    WriteTransform(main);
    if (second && secondFile) {
        second->WriteInt32(kLeverStateRecordVersion);
        scene_control::WriteGeometries(*second, *secondFile, m_pGeometries, Geometry_Count);
    }
}

// Each half is read only when its stream is given. This lets the lever read all events and
// transforms first and then fill in the geometries in a separate pass over the second stream.
void CGLeverState::LoadState(CGRecordReader* main, CGFile* mainFile, CGRecordReader* second,
                             CGERenderer* renderer, int32_t flag) {
    if (main && mainFile) {
        main->ReadVersion(kLeverStateRecordVersion);
        object_event_lists::Read(*main, *mainFile, m_arrEvents);
        ReadTransform(*main);
    }
    if (second) {
        second->ReadVersion(kLeverStateRecordVersion);
        scene_control::ReadGeometries(*second, m_pGeometries, Geometry_Count, renderer, flag);
    }
}

// Only "m_arrEvents" is an editable array; any other name gets an empty SEditArray.
SEditArray CGLeverState::FindEditArray(const char16_t* name) {
    return edit_arrays::SameName(name, u"m_arrEvents") ? edit_arrays::Events(m_arrEvents) : SEditArray{};
}

// The copy shares the same geometry objects, because SetGeometry takes a new reference to each.
// The events are cloned. The caller owns the one reference of the returned object, which Clone
// adopts.
CGLeverState* CGLeverState::Copy() const {
    auto* copy = new CGLeverState();
    for (int32_t i = 0; i < Geometry_Count; ++i)
        copy->SetGeometry(i, m_pGeometries[i]);
    copy->m_arrEvents.AppendClones(m_arrEvents);
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    return copy;
}

// One instantiation per slot, so each param row can bind a plain function pointer.
template <int32_t which>
void GetStateGeometry(CEditParams* self, void* out) {
    // The slot receives the borrowed pointer.
    *static_cast<CEditParams**>(out) = static_cast<CGLeverState*>(self)->PeekGeometry(which);
}

template <int32_t which>
bool SetStateGeometry(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    // Null, or an object of any other class, clears the slot. The setter reports success either
    // way.
    auto* geometry = object && object->GetClassID() == CGExpSimpleGeometryR::kClassID
                         ? static_cast<CGExpSimpleGeometryR*>(object)
                         : nullptr;
    static_cast<CGLeverState*>(self)->SetGeometry(which, geometry);
    return true;
}

// Array rows carry no accessor; the editor reaches those arrays through FindEditArray by the row
// name.
constinit const CGParamRow CGLeverState::s_paramRows[] = {
    ParamSection(u"Lever State Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGLeverState::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGLeverState::m_vScale>(),
    MiniGameDegreesRow<&CGLeverState::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    ParamRow(u"m_GeometryNorm", EPT_OBJECT, u"Norm geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetStateGeometry<CGLeverState::Geometry_Norm>)
        .Set(&SetStateGeometry<CGLeverState::Geometry_Norm>),
    ParamRow(u"m_GeometryOver", EPT_OBJECT, u"Over geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetStateGeometry<CGLeverState::Geometry_Over>)
        .Set(&SetStateGeometry<CGLeverState::Geometry_Over>),
    ParamRow(u"m_arrEvents", EPT_ARRAY, u"Events"),
    ParamSectionEnd(u"__Lever State Object"),
};
// No parent table, so a state shows only its own rows.
constinit const CGParamTable CGLeverState::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- CGLeverLevelObject ----

CGLeverLevelObject::CGLeverLevelObject() : TEditArrayHost(u"lever_") {
    // Stores the factory class id on the object.
    m_nCLSID = kClassID;
    // Both flag words get the ticked mini-game flags plus EGLevObjFlags_CatchUI.
    SetGameFlagWords(*this, kMiniGameTickedFlags | EGLevObjFlags_CatchUI,
                     kMiniGameTickedFlags | EGLevObjFlags_CatchUI);
}

CGLeverLevelObject::~CGLeverLevelObject() {
    m_arrLeverStates.ReleaseAll();
    m_arrDefaultEvents.ReleaseAll();
}

// Resets the position, the current state and the hover. Scale, angle, true state and the
// always-send flag stay as they are, and the base clean-up runs last.
void CGLeverLevelObject::CleanUp() {
    m_arrLeverStates.ReleaseAll();
    m_arrDefaultEvents.ReleaseAll();
    m_vPos = CGVec3{};
    m_nCurStateID = 0;
    m_blMouseOver = 0;
    CGMiniGameLevelObject::CleanUp();
}

SEditArray CGLeverLevelObject::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrLeverStates")) return edit_arrays::Objects(m_arrLeverStates);
    if (edit_arrays::SameName(name, u"m_arrDefaultEvents")) return edit_arrays::Events(m_arrDefaultEvents);
    return SEditArray{};
}

CGLeverState* CGLeverLevelObject::PeekState(int32_t index) const {
    // Out-of-range indices give null, including a current index restored from a record with any
    // value. Every caller checks for null.
    if (index < 0 || index >= GetStateCount()) return nullptr;
    return m_arrLeverStates.GetAt(static_cast<uint32_t>(index));
}

void CGLeverLevelObject::BuildMatrix(CGMatrix& out) const {
    BuildPosScaleAngleMatrix(out, m_vPos, m_vScale, m_fAngleZ);
}

// The local matrix composed with the parent's, used when GetBoundingRect asks for world space.
void CGLeverLevelObject::GetWorldTransform(CGMatrix& out) {
    CGMatrix local;
    BuildMatrix(local);
    ComposeWorldTransform(local, out);
}

// ---- Play ----

void CGLeverLevelObject::Next() {
    // Wide arithmetic: a stored index may be any int32.
    const int64_t next = static_cast<int64_t>(m_nCurStateID) + 1;
    // Wraps past the last state. With 3 states, index 2 gives 3, which is ≥ 3, so it becomes 0.
    // With no states it is always 0.
    m_nCurStateID = next >= GetStateCount() ? 0 : static_cast<int32_t>(next);
}

void CGLeverLevelObject::Previous() {
    const int64_t previous = static_cast<int64_t>(m_nCurStateID) - 1;
    // Zero wraps to the last index: with 3 states, 0 goes to 2, and with none it goes to -1. The
    // INT32_MIN test sends that one value to the last index as well.
    m_nCurStateID =
        m_nCurStateID == 0 || previous < INT32_MIN ? GetStateCount() - 1 : static_cast<int32_t>(previous);
}

void CGLeverLevelObject::UpdateTruth() {
    // A true state of -1 turns truth tracking off and leaves the flags untouched.
    if (m_nTrueStateID == -1) return;
    if (m_nCurStateID == m_nTrueStateID) {
        // The done flags are passed as the first argument on a match and as the second otherwise,
        // so moving away from the true state undoes what reaching it did.
        ChangeFlags(kMiniGameDoneFlags, 0);
    } else {
        ChangeFlags(0, kMiniGameDoneFlags);
    }
}

void CGLeverLevelObject::RunEvents() {
    CGLeverState* state = PeekState(m_nCurStateID);
    // Checked before sending. The defaults go out when the flag is set, when the state has no
    // events, or when there is no current state. Example: a state with 2 events and the flag off
    // sends just those 2.
    const bool stateHasEvents = state && state->m_arrEvents.GetCount() > 0;
    if (state) scene_control::SendEventList(this, state->m_arrEvents);
    if (m_blAlwaysSendDefaultEvents || !stateHasEvents)
        scene_control::SendEventList(this, m_arrDefaultEvents);
}

// Advance first, so the truth check and the events both see the new state.
void CGLeverLevelObject::Click() {
    Next();
    UpdateTruth();
    RunEvents();
}

// Each table row names an action, whether the truth is updated and whether events are sent. For
// example, "next_state_with_check" advances and updates the flags but sends nothing.
bool CGLeverLevelObject::RunCommand(const CGString& command) {
    enum EAct {
        Act_Next,
        Act_Prev,
        Act_True
    };
    struct SCommand {
        const char16_t* szName;
        EAct eAct;
        bool blTruth;
        bool blEvents;
    };
    static constexpr SCommand kCommands[] = {
        {u"next_state_with_events", Act_Next, true, true},
        {u"prev_state_with_events", Act_Prev, true, true},
        {u"next_state", Act_Next, false, false},
        {u"prev_state", Act_Prev, false, false},
        {u"set_true_state", Act_True, true, true},
        {u"set_true_state_without_events", Act_True, true, false},
        {u"next_state_with_check", Act_Next, true, false},
        {u"prev_state_with_check", Act_Prev, true, false},
    };
    for (const SCommand& c : kCommands) {
        // Exact comparison against each word; the first match handles the command and returns
        // true.
        if (command.Compare(c.szName) != 0) continue;
        if (c.eAct == Act_Next) Next();
        if (c.eAct == Act_Prev) Previous();
        // With no true state (-1) the current index becomes -1. PeekState then finds no state, so
        // nothing is drawn and RunEvents sends only the default events.
        if (c.eAct == Act_True) m_nCurStateID = m_nTrueStateID;
        if (c.blTruth) UpdateTruth();
        if (c.blEvents) RunEvents();
        return true;
    }
    // A state index.
    const int32_t n = ReadCommandNumber(command);
    // A number outside 0 to count-1 is rejected. A valid one selects that state and updates the
    // flags but sends no events.
    if (n < 0 || n >= GetStateCount()) return false;
    m_nCurStateID = n;
    UpdateTruth();
    return true;
}

bool CGLeverLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    // The event is marked processed only when RunCommand recognises the string. The base handler
    // runs after it in every case.
    if (event->GetEventID() == EGLEID_CmdStringEvent &&
        RunCommand(static_cast<CGCmdStringEvent*>(event)->m_strCmdID))
        event->SetProcessed(true);
    return CGLevelObject::HandleEvent(event);
}

bool CGLeverLevelObject::ExecEvents(CGEventArray* events) {
    return ExecEventsAsStored(this, events);
}

bool CGLeverLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Cleared hover makes DrawnGeometry choose the Norm geometry again.
    m_blMouseOver = 0;
    return true;
}

bool CGLeverLevelObject::OnMouseOver(float, float, uint32_t) {
    // Set hover makes DrawnGeometry choose the Over geometry.
    m_blMouseOver = 1;
    return true;
}

bool CGLeverLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    // The press, not the release, advances the lever.
    Click();
    return true;
}

// ---- Placing and drawing ----

CGExpSimpleGeometryR* CGLeverLevelObject::DrawnGeometry() const {
    // The current state's Over or Norm geometry, picked by the hover flag. It is null when there
    // is no current state or that slot is empty.
    CGLeverState* state = PeekState(m_nCurStateID);
    return state ? state->PeekGeometry(m_blMouseOver ? CGLeverState::Geometry_Over
                                                     : CGLeverState::Geometry_Norm)
                 : nullptr;
}

void CGLeverLevelObject::GetPos(CGVec3& out) {
    out = m_vPos;
    // Adds the translation row of the drawn geometry's world matrix to the lever position.
    if (CGExpSimpleGeometryR* geometry = DrawnGeometry()) {
        out.x += geometry->m_mtrxWorld.At(3, 0);
        out.y += geometry->m_mtrxWorld.At(3, 1);
        out.z += geometry->m_mtrxWorld.At(3, 2);
    }
}

void CGLeverLevelObject::SetPos(float x, float y, float z) {
    // Moves the lever by the difference, so that GetPos afterwards returns (x, y, z) as long as
    // the geometry offset stays the same. Example: m_vPos.x 10 with offset 5 gives now.x 15;
    // SetPos(20) adds 5, and GetPos then gives 20.
    CGVec3 now;
    GetPos(now);
    m_vPos.x += x - now.x;
    m_vPos.y += y - now.y;
    m_vPos.z += z - now.z;
}

bool CGLeverLevelObject::Render(CGERenderer* renderer) {
    CGExpSimpleGeometryR* geometry = DrawnGeometry();
    // A non-null geometry implies that PeekState found the current state, so the state dereference
    // below has a valid object.
    if (!renderer || !geometry) return false;
    CGMatrix lever, state;
    BuildMatrix(lever);
    PeekState(m_nCurStateID)->BuildMatrix(state);
    // The lever matrix is applied first and the state's matrix inside it. The pop restores the
    // world matrix for whatever is drawn next.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(lever);
    renderer->MultiplyWorldMatrix(state);
    // Alpha is taken from the object on every frame, so fades reach whichever geometry is shown.
    geometry->SetAlpha(GetAlpha());
    const bool drawn = geometry->Render(renderer);
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGLeverLevelObject::HitTest(float x, float y, float* depth) {
    CGLeverState* state = PeekState(m_nCurStateID);
    if (!state) return false;
    CGMatrix lever, own, m;
    BuildMatrix(lever);
    state->BuildMatrix(own);
    own.MultiplyTo(m, lever);
    // Both the Norm and the Over geometry of the current state are tried under the same combined
    // matrix. The first hit wins, and depth is written only on a hit.
    for (CGExpSimpleGeometryR* geometry : state->m_pGeometries) {
        if (!geometry || !geometry->HitTestUnder(x, y, nullptr, m)) continue;
        if (depth) *depth = GetRealZ();
        return true;
    }
    return false;
}

bool CGLeverLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGMatrix base;
    if (world) {
        GetWorldTransform(base);
    } else {
        BuildMatrix(base);
    }
    bool any = false;
    CGRect all{};
    // Bounds cover every state, not just the current one, so the rect does not change as the lever
    // turns. States without geometry rects are skipped.
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount(); ++i) {
        CGLeverState* state = m_arrLeverStates.GetAt(i);
        if (!state) continue;
        CGMatrix own, m;
        state->BuildMatrix(own);
        own.MultiplyTo(m, base);
        CGRect rc{};
        if (!scene_control::UnionOfGeometryRects(state->m_pGeometries, CGLeverState::Geometry_Count, m, rc))
            continue;
        if (!any) {
            all = rc;
            any = true;
            continue;
        }
        all.Extend(rc);
    }
    // The result is true even when no state gave a rect; in that case *out is left untouched.
    if (any) *out = all;
    return true;
}

void CGLeverLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount(); ++i)
        if (CGLeverState* state = m_arrLeverStates.GetAt(i)) state->OnRecreateResources(renderer, kind);
}

void CGLeverLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount(); ++i)
        if (CGLeverState* state = m_arrLeverStates.GetAt(i)) state->OnFreeResources(renderer, kind);
}

void CGLeverLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // The base precache runs first, then each state's geometries are rebuilt.
    CGLevelObject::PrecacheResources(renderer, sound);
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount(); ++i)
        if (CGLeverState* state = m_arrLeverStates.GetAt(i)) state->CreateResources(renderer);
}

CGLevelObject* CGLeverLevelObject::Clone() {
    auto* clone = new CGLeverLevelObject();
    clone->m_strID.Assign(m_strID);
    // The clone's id is the source id followed by "_clone".
    clone->m_strID.Append(u"_clone");
    clone->m_vPos = m_vPos;
    clone->m_vScale = m_vScale;
    clone->m_fAngleZ = m_fAngleZ;
    clone->m_nCurStateID = m_nCurStateID;
    clone->m_blMouseOver = m_blMouseOver;
    clone->m_nTrueStateID = m_nTrueStateID;
    clone->m_blAlwaysSendDefaultEvents = m_blAlwaysSendDefaultEvents;
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount(); ++i) {
        if (!m_arrLeverStates.GetAt(i)) continue;
        // Copy shares geometries and clones events. Adopt takes Copy's reference, and AddState
        // keeps its own.
        const auto copy = TRefPtr<CGLeverState>::Adopt(m_arrLeverStates.GetAt(i)->Copy());
        clone->AddState(copy);
    }
    clone->m_arrDefaultEvents.AppendClones(m_arrDefaultEvents);
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGLeverLevelObject)

void CGLeverLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Only the level record comes here: SaveState writes the two-stream state record itself.
    (void)state;
    // The state records and event lists write straight to the file, so the record cannot be
    // written without one.
    CGFile* file = w.GetFile();
    if (!file) {
        w.Fail(u"stream");
        return;
    }
    w.WriteInt32(kLeverVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteInt32(GetStateCount());
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount() && w.Ok(); ++i) {
        CGLeverState* leverState = m_arrLeverStates.GetAt(i);
        w.WriteBool32(leverState != nullptr);
        // Each state writes its own nested record to the file. A failure marks the outer writer,
        // which also ends the loop.
        if (leverState && w.Ok() && !leverState->Save(*file)) w.Fail(u"state record");
    }
    // The tail order matches the version gates in ReadGame.
    object_event_lists::Write(w, *file, m_arrDefaultEvents);
    w.WriteInt32(m_nTrueStateID);
    w.WriteInt32(m_nCurStateID);
    w.WriteBool32(m_blAlwaysSendDefaultEvents);
}

void CGLeverLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                                  bool createResources) {
    (void)state;
    CGFile* file = r.GetFile();
    if (!file) {
        r.Fail(u"stream");
        return;
    }
    SetServices(renderer, sound);
    // The stored version is checked against kLeverVersion; the branches below use it.
    const int32_t version = r.ReadVersion(kLeverVersion);
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    if (version >= 2) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    // The createResources setting reaches each state's geometry loading as flag 1 or 0.
    ReadStateList(r, m_arrLeverStates, [&](CGLeverState* leverState) {
        // Records carry no lengths: a state that does not read ends the record.
        if (leverState->Load(*file, renderer, createResources ? 1 : 0)) {
            AddState(leverState);
        } else {
            r.Fail(u"state record");
        }
    });
    // Cleared first, so reading replaces the default events rather than adding to them.
    m_arrDefaultEvents.ReleaseAll();
    object_event_lists::Read(r, *file, m_arrDefaultEvents);
    if (version >= 3) m_nTrueStateID = r.ReadInt32();
    if (version >= 4) m_nCurStateID = r.ReadInt32();
    if (version >= 5) m_blAlwaysSendDefaultEvents = r.ReadBool32();
}

bool CGLeverLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    // Main record layout: version 1, id, transform, default events, true state, current state,
    // flag, count, then a presence word and the events and transform of each state.
    CGRecordWriter w(*main, RecordNames().szSaveState);
    w.WriteInt32(1);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    object_event_lists::Write(w, *main, m_arrDefaultEvents);
    w.WriteInt32(m_nTrueStateID);
    w.WriteInt32(m_nCurStateID);
    w.WriteBool32(m_blAlwaysSendDefaultEvents);
    w.WriteInt32(GetStateCount());
    const bool haveSecond = second && second->IsOpen();
    // Without an open second stream, s is handed the main file but nothing is written through it,
    // and no geometries are saved.
    CGRecordWriter s(haveSecond ? *second : *main, RecordNames().szSaveState);
    if (haveSecond) s.WriteInt32(1);
    for (uint32_t i = 0; i < m_arrLeverStates.GetCount() && w.Ok(); ++i) {
        CGLeverState* leverState = m_arrLeverStates.GetAt(i);
        w.WriteBool32(leverState != nullptr);
        if (leverState) leverState->SaveState(w, *main, haveSecond ? &s : nullptr, second);
    }
    // A failure in the second stream fails the whole save.
    if (haveSecond && !s.Ok()) w.Fail(u"second stream");
    return w.Ok();
}

bool CGLeverLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                   int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    SetServices(renderer, sound);
    const bool haveMain = main && main->IsOpen();
    const bool haveSecond = second && second->IsOpen();
    bool ok = true;
    if (haveMain) {
        CGRecordReader r(*main, RecordNames().szLoadState);
        // The version word is read and not used; the field layout is fixed.
        r.ReadInt32();
        r.ReadString(m_strID);
        m_vPos = r.ReadVec3();
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
        m_arrDefaultEvents.ReleaseAll();
        object_event_lists::Read(r, *main, m_arrDefaultEvents);
        m_nTrueStateID = r.ReadInt32();
        m_nCurStateID = r.ReadInt32();
        m_blAlwaysSendDefaultEvents = r.ReadBool32();
        ReadStateList(r, m_arrLeverStates, [&](CGLeverState* leverState) {
            leverState->LoadState(&r, main, nullptr, renderer, flag);
            // A state is kept only if the reader is still fine after its LoadState; otherwise it
            // is dropped.
            if (r.Ok()) AddState(leverState);
        });
        ok = r.Ok();
    }
    // The second stream is read only if the main pass succeeded or there was no main stream.
    if (haveSecond && ok) {
        // The geometries of the states that exist.
        CGRecordReader s(*second, RecordNames().szLoadState);
        s.ReadInt32();
        // SaveState writes a second-stream record only for present states, and the main pass adds
        // only present states. So the i-th record belongs to the i-th state.
        for (uint32_t i = 0; i < m_arrLeverStates.GetCount() && s.Ok(); ++i)
            m_arrLeverStates.GetAt(i)->LoadState(nullptr, nullptr, &s, renderer, flag);
        ok = s.Ok();
    }
    return ok;
}

// Chains to the CGLevelObject table. The state-count row has only a getter and the help row only
// returns kLeverHelp, so neither can be edited.
constinit const CGParamRow CGLeverLevelObject::s_paramRows[] = {
    ParamSection(u"Lever Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGLeverLevelObject::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGLeverLevelObject::m_vScale>(),
    MiniGameDegreesRow<&CGLeverLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    ParamRow(u"m_arrLeverStates", EPT_ARRAY, u"States"),
    ParamRow(u"m_blAlwaysSendDefaultEvents", EPT_BOOL, u"Always Send Default Events")
        .Member<&CGLeverLevelObject::m_blAlwaysSendDefaultEvents>(),
    ParamRow(u"m_arrDefaultEvents", EPT_ARRAY, u"Default Events"),
    ParamRow(u"m_nTrueStateID", EPT_INT, u"True State ID").Member<&CGLeverLevelObject::m_nTrueStateID>(),
    ParamRow(u"m_nNumStates[ReadOnly]", EPT_INT, u"Num States[ReadOnly]")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<CGLeverLevelObject*>(self)->GetStateCount();
        }),
    ParamRow(u"btnHelp", EPT_HELP_TEXT, u"Help info").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(kLeverHelp);
    }),
    ParamSectionEnd(u"__Lever Level Object"),
};
constinit const CGParamTable CGLeverLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
