// The animation level object.
#include "engine/objects/anim_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/frame_variable.h"
#include "engine/objects/held_part_record.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Level-record version. ReadFields accepts older records and reads only the fields each version
// has.
constexpr int32_t kAnimVersion = 5;
// State-record version. LoadState reads this word but parses the fields in the full version-5
// layout, since WriteFields always writes all of them.
constexpr int32_t kAnimStateVersion = 1;

} // namespace

CGAnimLevelObject::CGAnimLevelObject() {
    m_nCLSID = EGLevObjCLSID_Animation;
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
    m_nAvailableFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
    // With no animation yet, SetID only records a name change; the ID lives in the animation.
    SetID(u"anim_");
}

CGAnimLevelObject::~CGAnimLevelObject() = default;

void CGAnimLevelObject::SetAnimation(CGSpriteAnimation* animation) {
    m_pAnim.Reset(animation);
    // The ID comes from the animation, so swapping animations changes the name even though SetID
    // was never called.
    NoteNameChange(); // the ID is the animation's
}

const char16_t* CGAnimLevelObject::GetID() {
    // Null while no animation is held.
    return m_pAnim ? GetSpriteAnimationID(m_pAnim) : nullptr;
}

void CGAnimLevelObject::SetID(const char16_t* id) {
    if (m_pAnim) SetSpriteAnimationID(m_pAnim, id);
    NoteNameChange();
}

void CGAnimLevelObject::BuildLocalMatrix(CGMatrix& out) {
    BuildPosScaleAngleMatrix(out, m_vPos, m_vScale, m_fAngleZ);
}

void CGAnimLevelObject::BuildWorldMatrix(CGMatrix& out) {
    const float p = m_fPulseScale;
    // Pulse scale multiplies x and y only. Example: scale (2, 2, 1) with pulse 1.5 draws at (3, 3,
    // 1). Hit tests and bounds use the local matrix without the pulse.
    BuildPosScaleAngleMatrix(out, m_vPos, CGVec3{m_vScale.x * p, m_vScale.y * p, m_vScale.z}, m_fAngleZ);
}

void CGAnimLevelObject::CleanUp() {
    // The animation is cleared before the reference is dropped.
    if (m_pAnim) ClearSpriteAnimation(m_pAnim);
    m_pAnim = nullptr;
    ResetPlacement();
    // -1 means no limit for IsAlive, no forced start frame (only values above 0 count), and no
    // saved frame for AfterRead.
    m_nMaxLifeCycles = -1;
    m_nOnResetForcedAnimFrame = -1;
    m_nSavedFrame = -1;
    m_fTimeFactor = 1.0f;
    m_nLifeCycles = 0;
    CGLevelObject::CleanUp();
}

void CGAnimLevelObject::SetPos(float x, float y, float z) {
    // Positions pass through PlaceWithDragDelta rather than being stored as given.
    m_vPos = PlaceWithDragDelta(x, y, z);
}

void CGAnimLevelObject::GetWorldTransform(CGMatrix& out) {
    CGMatrix local;
    BuildLocalMatrix(local);
    // Built from the local matrix, so the world transform carries no pulse scale or vibration.
    ComposeWorldTransform(local, out);
}

void CGAnimLevelObject::RewindToStart() {
    // The caller must make sure an animation is held. A forced frame of 0 or below leaves the
    // animation on its rewound frame.
    m_pAnim->Rewind();
    if (m_nOnResetForcedAnimFrame > 0) m_pAnim->m_nCurFrame = m_nOnResetForcedAnimFrame;
}

void CGAnimLevelObject::Start() {
    if (!m_pAnim) return;
    // A paused animation is not rewound; only the forced start frame, if any, is applied.
    if (m_pAnim->m_nAnimFlags & SAF_Paused) {
        if (m_nOnResetForcedAnimFrame > 0) m_pAnim->m_nCurFrame = m_nOnResetForcedAnimFrame;
        return;
    }
    RewindToStart();
}

void CGAnimLevelObject::Pause() {
    if (m_pAnim) PauseSpriteAnimationSounds(m_pAnim);
}

void CGAnimLevelObject::Resume() {
    if (m_pAnim) ResumeSpriteAnimationSounds(m_pAnim);
}

bool CGAnimLevelObject::HandleEvent(CGEvent* event) {
    auto* command = dynamic_cast<CGAnimationEvent*>(event);
    // Events that are not animation commands go to the base. Animation commands with no animation
    // held return false unprocessed.
    if (!command) return CGLevelObject::HandleEvent(event);
    if (!m_pAnim) return false;
    int32_t& flags = m_pAnim->m_nAnimFlags;
    switch (command->m_nCmdID) {
        case GAnim_Cmd_Play:
            flags &= ~SAF_Paused;
            break;
        case GAnim_Cmd_Stop:
            m_pAnim->Rewind();
            flags |= SAF_Paused;
            break;
        case GAnim_Cmd_Pause:
            flags |= SAF_Paused;
            break;
        case GAnim_Cmd_Reverse:
            flags |= SAF_PlayReversed;
            break;
        case GAnim_Cmd_Forward:
            flags &= ~SAF_PlayReversed;
            break;
        case GAnim_Cmd_Reset: {
            // Rewinding unpauses; a reset keeps the pause state.
            const int32_t paused = flags & SAF_Paused;
            m_nLifeCycles = 0;
            m_pAnim->Rewind();
            flags |= paused;
            break;
        }
        case GAnim_Cmd_ResetAndPlay:
            m_nLifeCycles = 0;
            m_pAnim->Rewind();
            flags &= ~SAF_Paused;
            break;
        // Only the visibility flag changes here; the other object flags are left as they are.
        case GAnim_Cmd_PlayAndSetVisible:
            flags &= ~SAF_Paused;
            ChangeFlags(EGLevObjFlags_Visible, 0);
            break;
        case GAnim_Cmd_StopAndSetInvisible:
            m_pAnim->Rewind();
            flags |= SAF_Paused;
            ChangeFlags(0, EGLevObjFlags_Visible);
            break;
        // Unknown commands are left unprocessed.
        default:
            return false;
    }
    // Only commands that were handled are marked processed.
    command->SetProcessed(true);
    return true;
}

void CGAnimLevelObject::MarkerVarName(const char16_t* marker, CGString& out) {
    // Example: ID "anim_1" and marker "hit" give "anim_1.OnFrameMarker.hit". GetOutputVarNames
    // lists names of this form, and OnMarker sets them.
    out.Assign(GetID());
    out.Append(u".OnFrameMarker.");
    out.Append(marker);
}

void CGAnimLevelObject::OnMarker(void* owner) {
    // Static callback handed to UpdateSpriteAnimation with the object as owner. It takes the
    // pending marker and sets the matching frame variable to true.
    auto* self = static_cast<CGAnimLevelObject*>(owner);
    const char16_t* marker = TakeSpriteAnimationMarker(self->m_pAnim, nullptr);
    // With no marker pending, or no frame to hold variables, nothing is set.
    if (!marker || !self->m_pFrame) return;
    CGString name;
    self->MarkerVarName(marker, name);
    SetOwnFrameVariable(self, name, true);
}

bool CGAnimLevelObject::GetOutputVarNames(CGStringArray& names) {
    CGLevelObject::GetOutputVarNames(names);
    // One name for each frame that carries a marker, added after the base names.
    for (int32_t i = 0; m_pAnim && i < m_pAnim->GetFrameCount(); ++i) {
        const char16_t* marker = GetSpriteAnimFrameMarkerID(m_pAnim, i);
        if (!marker) continue;
        CGString* name = new CGString;
        MarkerVarName(marker, *name);
        // If the array does not take the string, it is freed here instead.
        if (!names.AddPointer(name)) delete name;
    }
    // True when any name was listed, including those from the base.
    return names.GetCount() > 0;
}

int32_t CGAnimLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero result from the base is passed on, and the animation does not advance this tick.
    if (done != 0) return done;
    if (!m_pAnim || !IsDrawable()) return 0;
    SetSpriteAnimationAlpha(m_pAnim, m_fFadeAlpha);
    // Time is scaled before advancing. Example: dt 0.02 with time factor 0.5 advances 0.01.
    // Markers reached on the way call OnMarker.
    UpdateSpriteAnimation(m_pAnim, dt * m_fTimeFactor, &CGAnimLevelObject::OnMarker, this);
    // Each tick that reports a finished cycle counts one life cycle toward m_nMaxLifeCycles.
    if (m_pAnim->m_nAnimFlags & SAF_CycleDone) ++m_nLifeCycles;
    return 0;
}

bool CGAnimLevelObject::IsAlive() {
    // A limit below 1 never expires. Example: with a limit of 3 the object is alive for cycle
    // counts 0, 1 and 2.
    return m_nMaxLifeCycles < 1 || m_nLifeCycles < m_nMaxLifeCycles;
}

bool CGAnimLevelObject::Render(CGERenderer* renderer) {
    if (!renderer || !m_pAnim) return false;
    CGMatrix m;
    BuildWorldMatrix(m);
    // Vibration is added after the pulse-scaled matrix is built, so it shakes only the drawn
    // image.
    AddVibration(m, m_fVibroTime);
    const CGWorldMatrixScope world(renderer, m);
    // Render overrides the alpha that OnTimeUpdate set from m_fFadeAlpha with GetAlpha.
    SetSpriteAnimationAlpha(m_pAnim, GetAlpha());
    return DrawSpriteAnimation(m_pAnim, renderer);
}

void CGAnimLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    // Resource events reach the animation after the base has handled them.
    if (m_pAnim) SpriteAnimationOnRecreateResources(m_pAnim, renderer, kind);
}

void CGAnimLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    if (m_pAnim) SpriteAnimationOnFreeResources(m_pAnim, renderer, kind);
}

void CGAnimLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    if (m_pAnim) SpriteAnimationCreateResources(m_pAnim, renderer);
}

float CGAnimLevelObject::GetRealZ() {
    // Without an animation the object reports kLevObjNoDepth.
    return m_pAnim ? m_vPos.z : kLevObjNoDepth;
}

bool CGAnimLevelObject::HitTest(float x, float y, float* depth) {
    if (!m_pAnim) return false;
    CGMatrix m;
    BuildLocalMatrix(m);
    float hitDepth = 0.0f;
    if (!HitTestSpriteAnimation(m_pAnim, x, y, hitDepth, m)) return false;
    // Depth is written only on a hit and only when a pointer is given.
    if (depth) *depth = hitDepth;
    return true;
}

bool CGAnimLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out || !m_pAnim) return false;
    CGMatrix m;
    // The world flag picks the full world transform; otherwise the local matrix is used.
    if (world)
        GetWorldTransform(m);
    else
        BuildLocalMatrix(m);
    return GetSpriteAnimationRectTransformed(*out, m_pAnim, m);
}

CGAnimLevelObject* CGAnimLevelObject::Clone() {
    auto* clone = new CGAnimLevelObject;
    CopyPlacementTo(*clone);
    clone->m_nMaxLifeCycles = m_nMaxLifeCycles;
    clone->m_fTimeFactor = m_fTimeFactor;
    clone->m_nOnResetForcedAnimFrame = m_nOnResetForcedAnimFrame;
    if (m_pAnim) {
        clone->m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pAnim));
        // The copied animation starts from its first frame, not from the original's current frame.
        if (clone->m_pAnim) clone->m_pAnim->Rewind();
    }
    CGString id;
    id.Assign(GetID());
    id.Append(u"_clone");
    // Set after the animation exists so the ID lands inside it; with no animation, the "_clone" ID
    // is not kept.
    clone->SetID(id.GetText());
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGAnimLevelObject::WriteFields(CGRecordWriter& w) {
    // Stores the current frame before writing, so the record resumes from the frame the animation
    // was showing.
    m_nSavedFrame = m_pAnim ? m_pAnim->m_nCurFrame : 0;
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteInt32(m_nMaxLifeCycles);
    w.WriteBool8(m_blDrawFiltered);
    w.WriteInt32(m_nSavedFrame);
    w.WriteFloat(m_fTimeFactor);
    w.WriteInt32(m_nOnResetForcedAnimFrame);
    // The presence word comes last; Load and LoadState read it right after ReadFields.
    w.WriteBool32(m_pAnim != nullptr);
}

void CGAnimLevelObject::ReadFields(CGRecordReader& r, int32_t version) {
    m_vPos = r.ReadVec3();
    // Fields missing from an older version keep their current values. Version 1 carries only the
    // position.
    if (version >= 2) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    if (version >= 3) m_nMaxLifeCycles = r.ReadInt32();
    if (version >= 4) m_blDrawFiltered = r.ReadBool8();
    if (version >= 5) {
        m_nSavedFrame = r.ReadInt32();
        m_fTimeFactor = r.ReadFloat();
        m_nOnResetForcedAnimFrame = r.ReadInt32();
    }
}

void CGAnimLevelObject::AfterRead() {
    // Callers run this only once an animation is held.
    SetSpriteAnimationFiltered(m_pAnim, m_blDrawFiltered);
    // A saved frame the animation does not have is left alone.
    if (m_nSavedFrame > 0 && m_nSavedFrame < m_pAnim->GetFrameCount()) m_pAnim->m_nCurFrame = m_nSavedFrame;
}

bool CGAnimLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGAnimLevelObject::Save");
    w.WriteInt32(kAnimVersion);
    WriteFields(w);
    return WriteHeldPart(w, m_pAnim != nullptr, u"animation",
                         [&] { return SaveSpriteAnimation(file, m_pAnim); });
}

bool CGAnimLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGAnimLevelObject::Load");
    const int32_t version = r.ReadVersion(kAnimVersion);
    ReadFields(r, version);
    const bool present = r.ReadInt32() != 0;
    const bool read = ReadHeldPart(r, present, m_pAnim, u"animation", [&] {
        // Each load builds a fresh animation and does not reuse the one held before.
        m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        return LoadSpriteAnimation(m_pAnim, file, renderer, sound, flag != 0);
    });
    // Filtering and the saved frame are applied only after a successful read that produced an
    // animation.
    if (read && m_pAnim) AfterRead();
    return read;
}

bool CGAnimLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGAnimLevelObject::SaveState");
    w.WriteInt32(kAnimStateVersion);
    WriteFields(w);
    // The returned file is where SaveSpriteAnimationSplit puts the animation's second-stream part;
    // the rest goes to the main file.
    CGFile* data = WriteSecondHeader(w, second, u"CGAnimLevelObject::SaveState", {kAnimStateVersion});
    return WriteHeldPart(w, m_pAnim != nullptr, u"animation",
                         [&] { return SaveSpriteAnimationSplit(m_pAnim, main, data); });
}

bool CGAnimLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                  int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGAnimLevelObject::LoadState");
    r.ReadInt32();
    ReadFields(r, kAnimVersion);
    const bool present = r.ReadInt32() != 0;
    // Skipping the header yields the second-stream file that LoadSpriteAnimationSplit reads from.
    CGFile* data = SkipSecondHeader(r, second, u"CGAnimLevelObject::LoadState", 1);
    const bool read = ReadHeldPart(r, present, m_pAnim, u"animation", [&] {
        m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        return LoadSpriteAnimationSplit(main, m_pAnim, data, renderer, sound, flag != 0);
    });
    if (read && m_pAnim) AfterRead();
    return read;
}

// ---- Properties ----

namespace {

CGAnimLevelObject* Self(CEditParams* self) {
    return static_cast<CGAnimLevelObject*>(self);
}

// Parallel to kAnimFlagValues: each name labels the flag at the same index.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr uint32_t kAnimFlagValues[] = {SAF_Paused, SAF_PlayReversed, SAF_PlayLooping};

} // namespace

using CGAnim = CGAnimLevelObject;

const CGParamTable* CGAnimLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGAnimLevelObject::s_paramRows[] = {
    ParamSection(u"Anim Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGAnim::m_vPos>().Controllable(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGAnim::m_vScale>().Controllable(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get(&GetDegreesParam<&CGAnimLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGAnimLevelObject::m_fAngleZ>)
        .Controllable(),
    ParamRow(u"m_nAnimFlags", EPT_FLAGS, u"Animation flags")
        .Flags(kAnimFlagNames, kAnimFlagValues)
        .Get([](CEditParams* self, void* out) {
            CGSpriteAnimation* animation = Self(self)->PeekAnimation();
            *static_cast<int32_t*>(out) = animation ? animation->m_nAnimFlags : 0;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CGSpriteAnimation* animation = Self(self)->PeekAnimation();
            // With no animation the flags cannot be set, and the edit is refused.
            if (!animation) return false;
            animation->m_nAnimFlags = *static_cast<const int32_t*>(value);
            return true;
        }),
    ParamRow(u"m_nMaxLifeCycles", EPT_INT, u"Max Life Cycles").Member<&CGAnim::m_nMaxLifeCycles>(),
    ParamRow(u"m_blDrawFiltered", EPT_BOOL, u"Draw filtered")
        .Member<&CGAnim::m_blDrawFiltered>()
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->m_blDrawFiltered = *static_cast<const bool*>(value);
            // Pushes the new setting to the animation at once, not only at the next load.
            if (Self(self)->PeekAnimation())
                SetSpriteAnimationFiltered(Self(self)->PeekAnimation(), Self(self)->m_blDrawFiltered);
            return true;
        }),
    ParamRow(u"m_fTimeFactor", EPT_FLOAT, u"Time Factor").Member<&CGAnim::m_fTimeFactor>(),
    ParamRow(u"m_nOnResetForcedAnimFrame", EPT_INT, u"Start Animation Frame")
        .Member<&CGAnim::m_nOnResetForcedAnimFrame>(),
    ParamRow(u"btnReset", EPT_COMMAND, u"Reset")
        .Get([](CEditParams*, void* out) { *static_cast<bool*>(out) = true; })
        .Set([](CEditParams* self, const void*) -> bool {
            // The reset button rewinds and applies any forced start frame, the same as Start on an
            // unpaused animation.
            if (Self(self)->PeekAnimation()) Self(self)->RewindToStart();
            return true;
        }),
    ParamRow(u"m_pAnim", EPT_OBJECT, u"Animation")
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = Self(self)->PeekAnimation();
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // An object that is not a sprite animation casts to null, and the current animation is
            // then released.
            Self(self)->SetAnimation(
                dynamic_cast<CGSpriteAnimation*>(*static_cast<CEditParams* const*>(value)));
            return true;
        }),
    ParamSectionEnd(u"__Anim Level Object"),
};
// Chained to the CGLevelObject table, so the base rows follow the animation's own.
constinit const CGParamTable CGAnimLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
