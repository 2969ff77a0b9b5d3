// The button level object.
#include "engine/objects/button_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_array.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/scene_control_geometry.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Load reads older records: version 1 holds only the click events, version 2 adds the over events,
// version 3 the mouse-leave events, and version 4 the click-on-over flag.
constexpr int32_t kButtonVersion = 4;
// The state record has its own version, written both in the main record and at the head of the
// second stream.
constexpr int32_t kButtonStateVersion = 1;
// The same set serves as the starting flags and as the flags the object may take.
constexpr uint32_t kButtonFlags = EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | EGLevObjFlags_CatchUI |
                                  EGLevObjFlags_Enable | EGLevObjFlags_Visible;

} // namespace

CGButtonLevelObject::CGButtonLevelObject() {
    m_nCLSID = EGLevObjCLSID_Button;
    m_nFlags = kButtonFlags;
    m_nAvailableFlags = kButtonFlags;
    m_strID.Assign(u"btn_");
}

CGButtonLevelObject::~CGButtonLevelObject() {
    // The destructor and CleanUp share this release of the geometries and the three event lists.
    ReleaseMembers();
}

void CGButtonLevelObject::ReleaseMembers() {
    // Clearing a slot drops only this button's reference, because a clone shares the same geometry
    // objects.
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_pGeometries)
        geometry = nullptr;
    m_arrOnClickEvents.ReleaseAll();
    m_arrOnOverEvents.ReleaseAll();
    m_arrOnMouseLeaveEvents.ReleaseAll();
}

void CGButtonLevelObject::CleanUp() {
    ReleaseMembers();
    m_vPos = CGVec3{};
    // CleanUp also resets the position and the shown state, which the destructor does not need to
    // do.
    m_nState = StateNormal;
}

void CGButtonLevelObject::SetGeometry(int32_t state, CGExpSimpleGeometryR* geometry) {
    // A state outside 0..StateCount-1 is ignored without any error.
    if (state >= 0 && state < StateCount) m_pGeometries[state].Reset(geometry);
}

CGExpSimpleGeometryR* CGButtonLevelObject::PeekGeometry(int32_t state) const {
    // An out-of-range state gives null, so callers treat it like an empty slot.
    return state >= 0 && state < StateCount ? m_pGeometries[state] : nullptr;
}

bool CGButtonLevelObject::RunEventList(const TRefArray<CGEvent>& list) {
    return scene_control::SendEventList(this, list);
}

// ---- Input ----

bool CGButtonLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Bit 0 of flags marks the left button as held: flags 1 shows the Pressed look, and flags 0
    // shows Over.
    const bool held = (flags & 1u) != 0;
    m_nState = held ? StatePressed : StateOver;
    // The look updates on every call, but the over events run only once per hover, because
    // m_blOverDone is cleared only by OnMouseLeave.
    if (m_blOverDone) return false;
    m_blOverDone = true;
    // The button may be gone from its frame after its own events: keep it alive for the press.
    TRefPtr<CGButtonLevelObject> self(this);
    const bool ran = RunEventList(m_arrOnOverEvents);
    // With click-on-over enabled, entering the button with the left button held also presses it,
    // and the press reports true.
    if (m_blEnableClickOnMouseOver && held) return OnMouseLBtnDown(x, y, flags);
    return ran;
}

bool CGButtonLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    m_nState = StatePressed;
    // A repeated down without an up in between does not run the click events again, but the press
    // still counts as handled.
    if (m_blPressed) return true;
    m_blPressed = true;
    // The result of the click events is ignored: the press is always taken.
    RunEventList(m_arrOnClickEvents);
    return true;
}

bool CGButtonLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    // The pointer is still over the button on release, so the look returns to Over, and clearing
    // m_blPressed lets the next press run the click events.
    m_nState = StateOver;
    m_blPressed = false;
    return true;
}

bool CGButtonLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    m_nState = StateNormal;
    // Both latches are cleared, so the next hover runs the over events again and the next press
    // runs the click events.
    m_blOverDone = false;
    m_blPressed = false;
    RunEventList(m_arrOnMouseLeaveEvents);
    return true;
}

// ---- Placing ----

void CGButtonLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

void CGButtonLevelObject::GetPos(CGVec3& out) {
    // The reported position is taken at the origin of the current state's geometry, not the raw
    // m_vPos.
    out = scene_control::PosAtGeometryOrigin(m_vPos, PeekGeometry(m_nState));
}

void CGButtonLevelObject::SetPos(float x, float y, float z) {
    CGVec3 pos;
    GetPos(pos);
    // The offset between the reported and the stored position is kept: with m_vPos.x 10 and a
    // reported x of 12, SetPos(20, ...) stores 18.
    m_vPos = CGVec3{x - (pos.x - m_vPos.x), y - (pos.y - m_vPos.y), z - (pos.z - m_vPos.z)};
}

// ---- Cloning ----

CGButtonLevelObject* CGButtonLevelObject::Clone() {
    auto* clone = new CGButtonLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_vPos = m_vPos;
    clone->m_blEnableClickOnMouseOver = m_blEnableClickOnMouseOver;
    for (int32_t i = 0; i < StateCount; ++i)
        clone->m_pGeometries[i] = m_pGeometries[i];
    clone->m_arrOnClickEvents.AppendClones(m_arrOnClickEvents);
    clone->m_arrOnOverEvents.AppendClones(m_arrOnOverEvents);
    clone->m_arrOnMouseLeaveEvents.AppendClones(m_arrOnMouseLeaveEvents);
    // The base-class fields are copied after the button's own members.
    clone->CopyFrom(this);
    return clone;
}

// ---- Drawing, update and resources ----

bool CGButtonLevelObject::Render(CGERenderer* renderer) {
    CGExpSimpleGeometryR* geometry = PeekGeometry(m_nState);
    // When the current state has no geometry, for example an empty Disable slot, nothing is drawn
    // and false is returned.
    if (!renderer || !geometry) return false;
    // The pulse is not applied to a button; a vibrating one shakes.
    const CGMatrix translation = BuildTextMatrix(m_vPos, 1.0f, m_fVibroTime);
    // The push and pop bracket the button's translation, so it does not carry over to what is
    // drawn next.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(translation);
    geometry->SetAlpha(GetAlpha());
    const bool drawn = geometry->Render(renderer);
    renderer->PopWorldMatrix();
    return drawn;
}

int32_t CGButtonLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // The base update runs first, and its nonzero result is returned without touching the
    // geometries.
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0) return done;
    // All four geometries take the fade alpha, not just the shown one, so switching state during a
    // fade keeps the same alpha.
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->SetAlpha(m_fFadeAlpha);
    return 0;
}

void CGButtonLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->OnCreateResources(renderer, kind);
}

void CGButtonLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->OnReleaseResources(renderer, kind);
}

void CGButtonLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)sound;
    for (CGExpSimpleGeometryR* geometry : m_pGeometries)
        if (geometry) geometry->Rebuild(renderer);
}

// ---- Hits and bounds ----

bool CGButtonLevelObject::HitTest(float x, float y, float* depth) {
    CGMatrix translation;
    // The hit test uses a plain translation without the vibration offset, so the clickable area
    // does not shake.
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    // Every state's geometry is tested, not only the shown one; the first hit wins and reports
    // m_vPos.z as the depth.
    for (CGExpSimpleGeometryR* geometry : m_pGeometries) {
        if (!geometry || !geometry->HitTestUnder(x, y, nullptr, translation)) continue;
        if (depth) *depth = m_vPos.z;
        return true;
    }
    return false;
}

bool CGButtonLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGVec3 at = m_vPos;
    // With world set, the world position replaces the local one before the rectangles are joined.
    if (world) GetWorldPos(at);
    CGMatrix translation;
    translation.SetTranslation(at.x, at.y, at.z);
    // The bounds are the union over all state geometries, so they do not change with the state.
    return scene_control::UnionOfGeometryRects(m_pGeometries, StateCount, translation, *out);
}

// ---- Records ----

bool CGButtonLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGButtonLevelObject::Save");
    // Load reads these fields in this exact order, with the later fields gated by the version.
    w.WriteInt32(kButtonVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    scene_control::WriteGeometries(w, file, m_pGeometries, StateCount);
    object_event_lists::Write(w, file, m_arrOnClickEvents);
    object_event_lists::Write(w, file, m_arrOnOverEvents);
    object_event_lists::Write(w, file, m_arrOnMouseLeaveEvents);
    w.WriteBool8(m_blEnableClickOnMouseOver);
    return w.Ok();
}

bool CGButtonLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGButtonLevelObject::Load");
    const int32_t version = r.ReadVersion(kButtonVersion);
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    scene_control::ReadGeometries(r, m_pGeometries, StateCount, renderer, flag);
    object_event_lists::Read(r, file, m_arrOnClickEvents);
    // Older records lack these fields, and the lists then keep their current contents.
    if (version >= 2) object_event_lists::Read(r, file, m_arrOnOverEvents);
    if (version >= 3) object_event_lists::Read(r, file, m_arrOnMouseLeaveEvents);
    if (version >= 4) m_blEnableClickOnMouseOver = r.ReadBool8();
    return r.Ok();
}

bool CGButtonLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGButtonLevelObject::SaveState");
    w.WriteInt32(kButtonStateVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    // The state record stores the lists through event_list_params, and after the first failure no
    // further list is written.
    for (const TRefArray<CGEvent>* list : {&m_arrOnClickEvents, &m_arrOnOverEvents, &m_arrOnMouseLeaveEvents})
        if (w.Ok() && !event_list_params::SaveEvents(*list, *main, u"CGButtonLevelObject::SaveState"))
            w.Fail(u"event list");
    w.WriteBool8(m_blEnableClickOnMouseOver);
    // The geometries go to the second stream behind their own version word.
    WriteSecondStream(w, second, u"CGButtonLevelObject::SaveState", [&](CGRecordWriter& s, CGFile& data) {
        s.WriteInt32(kButtonStateVersion);
        scene_control::WriteGeometries(s, data, m_pGeometries, StateCount);
    });
    return w.Ok();
}

bool CGButtonLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                    int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGButtonLevelObject::LoadState");
    r.ReadVersion(kButtonStateVersion);
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    for (TRefArray<CGEvent>* list : {&m_arrOnClickEvents, &m_arrOnOverEvents, &m_arrOnMouseLeaveEvents}) {
        // Each list is emptied first, so the loaded state replaces the events instead of adding to
        // them.
        list->ReleaseAll();
        if (r.Ok() && !event_list_params::LoadEvents(*list, *main, 1, u"CGButtonLevelObject::LoadState"))
            r.Fail(u"event list");
    }
    m_blEnableClickOnMouseOver = r.ReadBool8();
    // The geometries are read back from the second stream with the caller's renderer and flag.
    ReadSecondStream(r, second, u"CGButtonLevelObject::LoadState", [&](CGRecordReader& s) {
        s.ReadVersion(kButtonStateVersion);
        scene_control::ReadGeometries(s, m_pGeometries, StateCount, renderer, flag);
    });
    return r.Ok();
}

// ---- Properties ----

namespace {

// Index i names the geometry of state i; SetParam and the getter rows use the same indices.
constexpr const char16_t* kGeometryParams[CGButtonLevelObject::StateCount] = {
    u"m_GeometryNormal", u"m_GeometryOver", u"m_GeometryClick", u"m_GeometryDisable"};

template <int32_t State>
void GetGeometryParam(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<CGButtonLevelObject*>(self)->PeekGeometry(State);
}

} // namespace

bool CGButtonLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    for (int32_t state = 0; state < StateCount; ++state) {
        // Only an object value under a geometry name is handled here; any other name or type goes
        // to the base.
        if (!ParamNamesEqual(name, kGeometryParams[state]) || value.m_nType != EPT_OBJECT) continue;
        TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
        // An object that is not a CGExpSimpleGeometryR gives null from the cast, and that null is
        // passed to SetGeometry while true is still returned.
        SetGeometry(state, dynamic_cast<CGExpSimpleGeometryR*>(object.Get()));
        return true;
    }
    return CGLevelObject::SetParam(name, value);
}

TRefArray<CGEvent>* CGButtonLevelObject::FindEventList(const char16_t* name) {
    // Maps the editor's array rows to the event lists; any other name gives null.
    if (ParamNamesEqual(name, u"m_arrOnClickEvents")) return &m_arrOnClickEvents;
    if (ParamNamesEqual(name, u"m_arrOnOverEvents")) return &m_arrOnOverEvents;
    if (ParamNamesEqual(name, u"m_arrOnMouseLeaveEvents")) return &m_arrOnMouseLeaveEvents;
    return nullptr;
}

using CGButton = CGButtonLevelObject;

const CGParamTable* CGButtonLevelObject::GetParamTable() {
    return &s_paramTable;
}

// The geometry rows have getters only, and writes to them go through SetParam.
constinit const CGParamRow CGButtonLevelObject::s_paramRows[] = {
    ParamSection(u"Button Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGButton::m_vPos>(),
    ParamRow(u"m_blEnableClickOnMouseOver", EPT_BOOL, u"Enable Click OnMouseOver")
        .Member<&CGButton::m_blEnableClickOnMouseOver>(),
    ParamRow(u"m_GeometryNormal", EPT_OBJECT, u"Normal geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<0>),
    ParamRow(u"m_GeometryOver", EPT_OBJECT, u"Over geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<1>),
    ParamRow(u"m_GeometryClick", EPT_OBJECT, u"Click geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<2>),
    ParamRow(u"m_GeometryDisable", EPT_OBJECT, u"Disable geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get(&GetGeometryParam<3>),
    ParamRow(u"m_arrOnClickEvents", EPT_ARRAY, u"Events on click"),
    ParamRow(u"m_arrOnOverEvents", EPT_ARRAY, u"Events on over"),
    ParamRow(u"m_arrOnMouseLeaveEvents", EPT_ARRAY, u"Events on mouse leave"),
    ParamSectionEnd(u"__Button Level Object"),
};
constinit const CGParamTable CGButtonLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
