// The particle-system level object.
#include "engine/objects/ps_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/frame_variable.h"
#include "engine/objects/held_part_record.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

// ReadFields gates fields by this version: 2 adds the move-emitter flag, 3 scale and angle, 4 the
// immortal flag, 5 the on-dead pause flag.
constexpr int32_t kPSVersion = 5;
// Written by SaveState into the main record and the second header; LoadState reads it and ignores
// it.
constexpr int32_t kPSStateVersion = 1;
// The number of particle-system kinds the m_pPS property offers; each index is turned into a type
// by MapParticleSystemTypeIndex.
constexpr int32_t kPSKindCount = 3;

} // namespace

// A new object is visible and receives time updates; only the time-update, enable and visible
// flags are offered for editing, and the ID starts with "ps_".
CGPSLevelObject::CGPSLevelObject() {
    m_nCLSID = EGLevObjCLSID_ParticleSystem;
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
    m_nAvailableFlags = EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
    m_strID.Assign(u"ps_");
}

CGPSLevelObject::~CGPSLevelObject() {
    m_pPS = nullptr;
    m_pRenderer = nullptr;
}

// Null for a null system; otherwise a new object holding the system, which is reset before the
// object is returned.
CGPSLevelObject* CGPSLevelObject::CreateFromParticleSystem(CParticleSystem* system) {
    if (!system) return nullptr;
    auto* object = new CGPSLevelObject;
    object->SetSystem(system);
    system->Reset();
    return object;
}

// Unlike CreateFromParticleSystem, the held system is replaced without being reset.
void CGPSLevelObject::SetSystem(CParticleSystem* system) {
    m_pPS.Reset(system);
}

// The pulse scale multiplies every axis of the stored scale: scale (2, 1, 1) with pulse 0.5 gives
// (1, 0.5, 0.5); position and angle are used as stored.
void CGPSLevelObject::BuildWorldMatrix(CGMatrix& out) {
    const float p = m_fPulseScale;
    BuildPosScaleAngleMatrix(out, m_vPos, CGVec3{m_vScale.x * p, m_vScale.y * p, m_vScale.z * p}, m_fAngleZ);
}

// Unlike the constructor, the ID is left empty rather than "ps_"; the on-dead pause flag goes back
// to true, and the base cleanup runs last.
void CGPSLevelObject::CleanUp() {
    m_pPS = nullptr;
    m_pRenderer = nullptr;
    ResetPlacement();
    m_blPaused = false;
    m_blOnDeadSetPaused = true;
    m_strID.Empty();
    CGLevelObject::CleanUp();
}

// The renderer is kept because CreateObjectOfKind refuses to build a system without one, and Clone
// hands it on.
void CGPSLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::SetServices(renderer, sound);
    m_pRenderer.Reset(renderer);
}

// The stored position comes from PlaceWithDragDelta, not straight from x, y, z; SetStoredPos is
// the way to store a position as given.
void CGPSLevelObject::SetPos(float x, float y, float z) {
    m_vPos = PlaceWithDragDelta(x, y, z);
}

// The local position, pulsed scale and angle matrix is composed with the world transform by
// ComposeWorldTransform.
void CGPSLevelObject::GetWorldTransform(CGMatrix& out) {
    CGMatrix local;
    BuildWorldMatrix(local);
    ComposeWorldTransform(local, out);
}

// Needs a held system, as m_pPS is used without a test; HandleEvent only calls it after its own
// null check.
void CGPSLevelObject::ResetAndPlay() {
    m_pPS->Reset();
    m_blPaused = false;
}

// Only animation events are handled here, other events go to the base; with no system every
// animation command returns false and is left unprocessed.
bool CGPSLevelObject::HandleEvent(CGEvent* event) {
    auto* command = dynamic_cast<CGAnimationEvent*>(event);
    if (!command) return CGLevelObject::HandleEvent(event);
    if (!m_pPS) return false;
    // Each known command marks the event processed and returns true; Stop resets and pauses, Pause
    // keeps the particles, and Reset leaves the paused state alone.
    switch (command->m_nCmdID) {
        case GAnim_Cmd_Play:
            m_blPaused = false;
            break;
        case GAnim_Cmd_Stop:
            m_pPS->Reset();
            m_blPaused = true;
            break;
        case GAnim_Cmd_Pause:
            m_blPaused = true;
            break;
        case GAnim_Cmd_Reset:
            m_pPS->Reset();
            break;
        case GAnim_Cmd_DisableParticleBorn:
            m_pPS->SetBornEnabled(false);
            break;
        case GAnim_Cmd_EnableParticleBorn:
            m_pPS->SetBornEnabled(true);
            break;
        case GAnim_Cmd_ResetAndPlay:
            ResetAndPlay();
            break;
        case GAnim_Cmd_PlayAndSetVisible:
            m_blPaused = false;
            ChangeFlags(EGLevObjFlags_Visible, 0);
            break;
        case GAnim_Cmd_StopAndSetInvisible:
            m_pPS->Reset();
            m_blPaused = true;
            ChangeFlags(0, EGLevObjFlags_Visible);
            break;
        // An unknown command returns false without marking the event processed.
        default:
            return false;
    }
    command->SetProcessed(true);
    return true;
}

// "<ID>.OnDead" is the frame-variable name OnTimeUpdate sets when the system dies; if AddPointer
// refuses the string it is deleted here, otherwise the array holds it.
bool CGPSLevelObject::GetOutputVarNames(CGStringArray& names) {
    CGLevelObject::GetOutputVarNames(names);
    if (m_pPS) {
        CGString* name = new CGString;
        name->Assign(m_strID);
        name->Append(u".OnDead");
        if (!names.AddPointer(name)) delete name;
    }
    // True when any name is listed, including the base ones.
    return names.GetCount() > 0;
}

// A non-zero base result ends the update; nothing runs without a system, when not drawable, when
// paused, or when the system is already dead.
int32_t CGPSLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0) return done;
    if (!m_pPS || !IsDrawable() || m_blPaused || !m_pPS->IsAlive()) return 0;
    m_pPS->SetAlpha(m_fFadeAlpha);
    // With move-emitter the particles are emitted at m_vPos, otherwise at the origin, and Render
    // applies the full world matrix instead.
    m_pPS->m_vPosition = m_blMoveEmitterPos ? m_vPos : CGVec3{};
    m_pPS->Update(dt, nullptr, nullptr);
    // Past here the system died during this update; since dead systems skip the update, this runs
    // once per death until the system is reset.
    if (m_pPS->IsAlive()) return 0;
    if (m_blOnDeadSetPaused) m_blPaused = true;
    if (m_pFrame) {
        CGString name;
        name.Assign(m_strID);
        name.Append(u".OnDead");
        SetOwnFrameVariable(this, name, true);
    }
    return 0;
}

// An object without a system still counts as alive, as does an immortal one whose system died.
bool CGPSLevelObject::IsAlive() {
    return !m_pPS || m_pPS->IsAlive() || m_blImmortal;
}

// With move-emitter, particles already sit at m_vPos, so the matrix holds only the pulse scale on
// x and y; otherwise it is the full position, scale and angle matrix.
bool CGPSLevelObject::Render(CGERenderer* renderer) {
    if (!renderer || !m_pPS) return false;
    CGMatrix m;
    if (m_blMoveEmitterPos)
        m.SetScaling(m_fPulseScale, m_fPulseScale, 1.0f);
    else
        BuildWorldMatrix(m);
    AddVibration(m, m_fVibroTime);
    // The scope object stays alive while the system renders.
    const CGWorldMatrixScope world(renderer, m);
    m_pPS->SetAlpha(GetAlpha());
    return m_pPS->Render();
}

void CGPSLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    if (m_pPS) m_pPS->OnRecreateResources(kind);
}

void CGPSLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    if (m_pPS) m_pPS->OnFreeResources(kind);
}

// The system's resources are created; a running system is also reset, while a paused one keeps its
// state.
void CGPSLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    if (!m_pPS) return;
    m_pPS->CreateResources();
    if (!m_blPaused) m_pPS->Reset();
}

// Shared by HitTest and GetBoundingRect: the system's rect shifted by pos on x and y, or a default
// CGRect shifted the same way when the system gives none; false only with no system, and z is not
// shifted.
bool CGPSLevelObject::BirthRectAt(const CGVec3& pos, CGRect& out) {
    if (!m_pPS) return false;
    CGRect rc;
    if (!m_pPS->GetBoundingRect(rc)) rc = CGRect{};
    out = rc;
    out.left += pos.x;
    out.right += pos.x;
    out.top += pos.y;
    out.bottom += pos.y;
    return true;
}

// Depth is the rect's z plus the position z, the position z alone when the system gives no rect,
// and kLevObjNoDepth without a system.
float CGPSLevelObject::GetRealZ() {
    CGRect rc;
    if (!m_pPS || !m_pPS->GetBoundingRect(rc)) return m_pPS ? m_vPos.z : kLevObjNoDepth;
    return rc.z + m_vPos.z;
}

// Uses the stored position, not the world one, with inclusive edges: a rect from -10 to 10 at x 5
// hits any x from -5 to 15.
bool CGPSLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    if (!BirthRectAt(m_vPos, rc)) return false;
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom) return false;
    if (depth) *depth = m_vPos.z + rc.z;
    return true;
}

// world selects the world position over the stored one for the shift.
bool CGPSLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGVec3 pos = m_vPos;
    if (world) GetWorldPos(pos);
    return BirthRectAt(pos, *out);
}

// Always at the world position; false when the system gives no emitter rect.
bool CGPSLevelObject::GetEmitterWorldRect(CGRect* out) {
    if (!out || !m_pPS) return false;
    CGRect rc;
    if (!m_pPS->GetEmitterRect(rc)) return false;
    CGVec3 pos;
    GetWorldPos(pos);
    rc.left += pos.x;
    rc.right += pos.x;
    rc.top += pos.y;
    rc.bottom += pos.y;
    *out = rc;
    return true;
}

// The clone gets "<ID>_clone", shares the renderer and adopts its own clone of the system;
// CopyFrom runs last, after these fields are set.
CGPSLevelObject* CGPSLevelObject::Clone() {
    auto* clone = new CGPSLevelObject;
    clone->m_strID.Assign(GetID());
    clone->m_strID.Append(u"_clone");
    clone->m_pRenderer = m_pRenderer;
    if (m_pPS) clone->m_pPS = TRefPtr<CParticleSystem>::Adopt(m_pPS->Clone());
    CopyPlacementTo(*clone);
    clone->m_blPaused = m_blPaused;
    clone->m_blMoveEmitterPos = m_blMoveEmitterPos;
    clone->m_blImmortal = m_blImmortal;
    clone->m_blOnDeadSetPaused = m_blOnDeadSetPaused;
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGPSLevelObject::WriteFields(CGRecordWriter& w) {
    // The order must match ReadFields; the presence flag written last is read by Load and
    // LoadState with ReadInt32 after ReadFields.
    w.WriteBool32(m_blPaused);
    w.WriteBool32(m_blMoveEmitterPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteBool32(m_blImmortal);
    w.WriteBool8(m_blOnDeadSetPaused);
    w.WriteVec3(m_vPos);
    w.WriteString(m_strID);
    w.WriteBool32(m_pPS != nullptr);
}

// Fields newer than version keep their current values, so a version 3 record leaves the immortal
// and on-dead pause flags unchanged.
void CGPSLevelObject::ReadFields(CGRecordReader& r, int32_t version) {
    m_blPaused = r.ReadBool32();
    if (version >= 2) m_blMoveEmitterPos = r.ReadBool32();
    if (version >= 3) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    if (version >= 4) m_blImmortal = r.ReadBool32();
    if (version >= 5) m_blOnDeadSetPaused = r.ReadBool8();
    m_vPos = r.ReadVec3();
    r.ReadString(m_strID);
}

// The base record comes first, then the version, the fields and the held system.
bool CGPSLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGPSLevelObject::Save");
    w.WriteInt32(kPSVersion);
    WriteFields(w);
    return WriteHeldPart(w, m_pPS != nullptr, u"particle system",
                         [&] { return WriteParticleSystem(m_pPS, file); });
}

// Mirrors Save; the loader replaces m_pPS with the system read and reports success only when one
// was read.
bool CGPSLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGPSLevelObject::Load");
    const int32_t version = r.ReadVersion(kPSVersion);
    ReadFields(r, version);
    const bool present = r.ReadInt32() != 0;
    return ReadHeldPart(r, present, m_pPS, u"particle system", [&] {
        m_pPS = TRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(file, renderer, flag));
        return m_pPS != nullptr;
    });
}

// The second header carries the state version and 1 or 0 for presence; the system is written split
// between the main file and the file WriteSecondHeader returns.
bool CGPSLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGPSLevelObject::SaveState");
    w.WriteInt32(kPSStateVersion);
    WriteFields(w);
    CGFile* data = WriteSecondHeader(w, second, u"CGPSLevelObject::SaveState",
                                     {kPSStateVersion, m_pPS != nullptr ? 1 : 0});
    return WriteHeldPart(w, m_pPS != nullptr, u"particle system",
                         [&] { return m_pPS->SaveSplit(main, data); });
}

bool CGPSLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGPSLevelObject::LoadState");
    r.ReadInt32();
    // The fields always use the kPSVersion layout, since SaveState writes them with the same
    // WriteFields.
    ReadFields(r, kPSVersion);
    const bool present = r.ReadInt32() != 0;
    CGFile* data = SkipSecondHeader(r, second, u"CGPSLevelObject::LoadState", 2);
    return ReadHeldPart(r, present, m_pPS, u"particle system", [&] {
        m_pPS = TRefPtr<CParticleSystem>::Adopt(ReadParticleSystemSplit(main, data, renderer, flag));
        return m_pPS != nullptr;
    });
}

// ---- Properties ----

namespace {

// Only valid for callbacks of this class's rows, which receive a CGPSLevelObject.
CGPSLevelObject* Self(CEditParams* self) {
    return static_cast<CGPSLevelObject*>(self);
}

} // namespace

// The m_pPS property offers kPSKindCount kinds; any other name goes to the base.
int32_t CGPSLevelObject::GetObjectKindCount(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pPS") ? kPSKindCount : CGLevelObject::GetObjectKindCount(name);
}

int32_t CGPSLevelObject::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, u"m_pPS")) return CGLevelObject::GetObjectKindID(name, index);
    return MapParticleSystemTypeIndex(index);
}

const char16_t* CGPSLevelObject::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, u"m_pPS")) return CGLevelObject::GetObjectKindName(name, index);
    return GetParticleSystemTypeName(MapParticleSystemTypeIndex(index));
}

// Needs the renderer from SetServices; when creation fails the current system stays, otherwise it
// is replaced.
bool CGPSLevelObject::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, u"m_pPS")) return CGLevelObject::CreateObjectOfKind(name, classId);
    if (!m_pRenderer) return false;
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(classId, m_pRenderer));
    if (!system) return false;
    m_pPS = std::move(system);
    return true;
}

using CGPS = CGPSLevelObject;

const CGParamTable* CGPSLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGPSLevelObject::s_paramRows[] = {
    ParamSection(u"PS Level Object"),
    ParamRow(u"m_strID", EPT_STRING, u"ID").Member<&CGPS::m_strID>(),
    ParamRow(u"m_blOnDeadSetPaused", EPT_BOOL, u"OnDead -> SetPaused").Member<&CGPS::m_blOnDeadSetPaused>(),
    ParamRow(u"m_blPaused", EPT_BOOL, u"Paused").Member<&CGPS::m_blPaused>(),
    ParamRow(u"m_blMoveEmitterPos", EPT_BOOL, u"Move Emitter Position").Member<&CGPS::m_blMoveEmitterPos>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGPS::m_vPos>().Controllable(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGPS::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get(&GetDegreesParam<&CGPSLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGPSLevelObject::m_fAngleZ>),
    ParamRow(u"m_blImmortal", EPT_BOOL, u"Immortal").Member<&CGPS::m_blImmortal>(),
    ParamRow(u"cmd_reset_and_play", EPT_COMMAND, u"ResetAndPlay")
        .Get([](CEditParams*, void* out) { *static_cast<bool*>(out) = true; })
        .Set([](CEditParams* self, const void*) -> bool {
            // Unpauses and resets only when a system is held, but reports success either way.
            CGPS* object = Self(self);
            if (object->PeekSystem()) {
                object->m_blPaused = false;
                object->PeekSystem()->Reset();
            }
            return true;
        }),
    ParamRow(u"m_pPS", EPT_OBJECT, u"Emitter params").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = Self(self)->PeekSystem();
    }),
    ParamSectionEnd(u"__PS Level Object"),
};
// Chaining to the base table lets lookups fall back to CGLevelObject's rows.
constinit const CGParamTable CGPSLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
