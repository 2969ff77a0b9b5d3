// The swarm of flies to swat.
#include "engine/minigames/pointer/game_fly_fighters_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/events/scene_api.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_command_words.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/objects/event_array_record.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DI20 {

namespace {

// Records written below version 2 have no appear burst after the event arrays; ReadGame reads that
// burst only from version 2 on.
constexpr int32_t kRecordVersion = 2;
// Fly records below version 2 end after the looks; CGFly::Load reads the start-attack event array
// only from version 2 on.
constexpr int32_t kFlyVersion = 2;
constexpr float kPi = 3.14159265f;

using CGFly = CGGameFlyFightersLevelObject::CGFly;

// Maps a unit draw u onto the range as fMin + u * (fMax - fMin). For example, u of 0.5 on the
// range 1..3 gives 2. A range with fMin equal to fMax always yields that value.
float Draw(const CGFloatRange& range) {
    return range.fMin + RandomUnit() * (range.fMax - range.fMin);
}

// Sends only when both the frame and the events exist and the frame hands out a logic VM.
// Otherwise the call does nothing. The VM reference is adopted, so it is released when the call
// ends.
void SendThrough(IGLevelFrame* frame, CGEventArray* events) {
    if (!frame || !events) return;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(frame->GetLogicVM());
    if (vm) events->SendEvents(vm.Get(), frame);
}

// Writes vMin then vMax; ReadBox reads them back in the same order.
void WriteBox(CGRecordWriter& w, const SGFlyBox& box) {
    w.WriteVec3(box.vMin);
    w.WriteVec3(box.vMax);
}
SGFlyBox ReadBox(CGRecordReader& r) {
    SGFlyBox box;
    box.vMin = r.ReadVec3();
    box.vMax = r.ReadVec3();
    return box;
}

// A fly's look is drawn filtered.
void ReadFlyAnimation(CGRecordReader& r, TRefPtr<CGSpriteAnimation>* slot, CGERenderer* renderer,
                      CGSndManager* sound, bool build) {
    // The filtering is applied only when the read left an animation in the slot.
    ReadGameAnimation(r, slot, renderer, sound, build, u"fly animation");
    if (*slot) SetSpriteAnimationFiltered(*slot, true);
}

} // namespace

// ---- The fly ----

CGFly::CGFly() : m_pOnStartAttackEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray())) {}

// Clear drops the looks, the renderer and the events. Destroying a fly leaves nothing behind from
// them.
CGFly::~CGFly() {
    Clear();
}

// Keeps every plain field, so a cleared fly still holds its positions and speeds. Only its trail,
// both animations, its renderer and its start-attack events are let go.
void CGFly::Clear() {
    m_pTrailPS = nullptr;
    // Each animation slot is cleared through ClearSpriteAnimation before its reference is dropped.
    for (TRefPtr<CGSpriteAnimation>* slot : {&m_pAnimNorm, &m_pAnimAttack}) {
        if (*slot) ClearSpriteAnimation(*slot);
        *slot = nullptr;
    }
    m_pRenderer = nullptr;
    DropEventArray(m_pOnStartAttackEvents);
}

// Copies every plain field except m_fAttackTimer. Restart arms each copy at once, and Arm draws
// that timer afresh.
CGFly* CGFly::CloneFly() {
    auto* copy = new CGFly();
    copy->m_vInitPos = m_vInitPos;
    copy->m_vInitScale = m_vInitScale;
    copy->m_fInitAngleZ = m_fInitAngleZ;
    copy->m_rcCollis = m_rcCollis;
    copy->m_vPos = m_vPos;
    copy->m_vWaitingSinFactors = m_vWaitingSinFactors;
    copy->m_blActive = m_blActive;
    copy->m_blStateAttack = m_blStateAttack;
    copy->m_vTarget = m_vTarget;
    copy->m_fPhase = m_fPhase;
    copy->m_fAttackSpeed = m_fAttackSpeed;
    copy->m_fWaitingSpeed = m_fWaitingSpeed;
    copy->m_fDrawnWaitingSpeed = m_fDrawnWaitingSpeed;
    copy->m_nFadeState = m_nFadeState;
    copy->m_fAlphaSpeedIn = m_fAlphaSpeedIn;
    copy->m_fAlphaSpeedOut = m_fAlphaSpeedOut;
    copy->m_fAlpha = m_fAlpha;
    copy->m_blVisible = m_blVisible;
    copy->m_blTrailPS_MoveEmitterPos = m_blTrailPS_MoveEmitterPos;
    copy->m_blDrawCollisRect = m_blDrawCollisRect;
    // The looks go through CloneSpriteAnimation and Clone rather than sharing the template's
    // pointers, so each fly's animation and trail can be updated on their own.
    if (m_pAnimNorm) copy->m_pAnimNorm = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pAnimNorm));
    if (m_pAnimAttack)
        copy->m_pAnimAttack = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pAnimAttack));
    if (m_pTrailPS) copy->m_pTrailPS = TRefPtr<CParticleSystem>::Adopt(m_pTrailPS->Clone());
    // The renderer reference is shared with the source. The copy can therefore create a trail kind
    // in the editor without its own SetServices call.
    copy->m_pRenderer.Reset(m_pRenderer);
    // The start-attack events are copied only when both arrays exist. A copy whose array is
    // missing keeps no events.
    if (copy->m_pOnStartAttackEvents && m_pOnStartAttackEvents)
        copy->m_pOnStartAttackEvents->CopyFrom(m_pOnStartAttackEvents);
    return copy;
}

// CreateObjectOfKind refuses to make a trail until this has given the fly a renderer.
void CGFly::SetServices(CGERenderer* renderer) {
    m_pRenderer.Reset(renderer);
}

namespace {

// The editor offers this many particle system kinds for the trail row. Each index goes through
// MapParticleSystemTypeIndex to become a class id.
constexpr int32_t kTrailKindCount = 3;

bool IsTrailRow(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pTrailPS");
}

} // namespace

// Every other row falls back to the base CEditParams answers.
int32_t CGFly::GetObjectKindCount(const char16_t* name) {
    return IsTrailRow(name) ? kTrailKindCount : CEditParams::GetObjectKindCount(name);
}

int32_t CGFly::GetObjectKindID(const char16_t* name, int32_t index) {
    return IsTrailRow(name) ? MapParticleSystemTypeIndex(index) : CEditParams::GetObjectKindID(name, index);
}

const char16_t* CGFly::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!IsTrailRow(name)) return CEditParams::GetObjectKindName(name, index);
    return GetParticleSystemTypeName(MapParticleSystemTypeIndex(index));
}

// Fails without a renderer or when CreateParticleSystem returns null. In either case the old trail
// is kept.
bool CGFly::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsTrailRow(name)) return CEditParams::CreateObjectOfKind(name, classId);
    if (!m_pRenderer) return false;
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(classId, m_pRenderer));
    if (!system) return false;
    // The old trail is released before the new one is moved in, so the two systems are never both
    // held by the fly.
    m_pTrailPS = nullptr;
    m_pTrailPS = std::move(system);
    return true;
}

// From alpha 0, Update adds m_fAlphaSpeedIn per second until alpha reaches 1, and then stops
// fading.
void CGFly::StartFadeIn() {
    m_fAlpha = 0.0f;
    m_nFadeState = 1;
    m_blVisible = true;
}

// The fly stays visible while fading. Update keeps moving and drawing it until alpha reaches 0,
// and only then hides it.
void CGFly::StartFadeOut() {
    m_fAlpha = 1.0f;
    m_nFadeState = -1;
    m_blVisible = true;
}

// Places the offset on a Lissajous path inside the box, using each axis's factor times the phase.
// For example, take a box from (0,0,0) to (10,20,30) at phase 0: x = sin 0 * 5 + 5 = 5, y = cos 0
// * 10 + 10 = 20, z = sin 0 * 15 + 15 = 15. Y uses a cosine, so it starts at the box's top.
void CGFly::SetWaitingPos(const SGFlyBox& box) {
    const CGVec3 half{(box.vMax.x - box.vMin.x) / 2.0f, (box.vMax.y - box.vMin.y) / 2.0f,
                      (box.vMax.z - box.vMin.z) / 2.0f};
    const CGVec3 mid{(box.vMin.x + box.vMax.x) / 2.0f, (box.vMin.y + box.vMax.y) / 2.0f,
                     (box.vMin.z + box.vMax.z) / 2.0f};
    m_vPos.x = std::sin(m_vWaitingSinFactors.x * m_fPhase) * half.x + mid.x;
    m_vPos.y = std::cos(m_vWaitingSinFactors.y * m_fPhase) * half.y + mid.y;
    m_vPos.z = std::sin(m_vWaitingSinFactors.z * m_fPhase) * half.z + mid.z;
}

// m_vPos is an offset from m_vInitPos. Both the boxes and the clamp in Update work on the offset,
// not on this sum.
CGVec3 CGFly::GetWorldPos() const {
    return CGVec3{m_vInitPos.x + m_vPos.x, m_vInitPos.y + m_vPos.y, m_vInitPos.z + m_vPos.z};
}

// Builds scale-then-rotate-about-z with the translation in the fourth row, a row-vector layout. At
// angle 0 and scale (2,2,1), the result is a plain scale of 2 moved to the world position.
CGMatrix CGFly::GetTransform() const {
    const float c = std::cos(m_fInitAngleZ), s = std::sin(m_fInitAngleZ);
    const CGVec3 t = GetWorldPos();
    CGMatrix m;
    m.SetIdentity();
    m.At(0, 0) = m_vInitScale.x * c;
    m.At(0, 1) = m_vInitScale.x * s;
    m.At(1, 0) = -m_vInitScale.y * s;
    m.At(1, 1) = m_vInitScale.y * c;
    m.At(2, 2) = m_vInitScale.z;
    m.At(3, 0) = t.x;
    m.At(3, 1) = t.y;
    m.At(3, 2) = t.z;
    return m;
}

// Returns true only on the frame an attack ends, whether the fly reached z 0 or the game is
// finished. The caller treats that as the fly having kicked.
bool CGFly::Update(float dt, const SGFlyBox& wait, const SGFlyBox& clamp, bool finished,
                   IGLevelFrame* frame) {
    // Fade example: with m_fAlphaSpeedIn of 2 and dt of 0.1, alpha climbs 0.2 per frame and
    // settles at 1 after five frames.
    if (m_nFadeState == 1) {
        m_fAlpha += m_fAlphaSpeedIn * dt;
        if (m_fAlpha >= 1.0f) {
            m_fAlpha = 1.0f;
            m_nFadeState = 0;
        }
    } else if (m_nFadeState == -1) {
        m_fAlpha -= m_fAlphaSpeedOut * dt;
        if (m_fAlpha <= 0.0f) {
            m_fAlpha = 0.0f;
            m_nFadeState = 0;
            m_blVisible = false;
        }
    }
    // With m_blTrailPS_MoveEmitterPos set, the emitter follows the fly's world position. Otherwise
    // it sits at the origin, and Render draws it inside the fly's matrix instead.
    if (m_pTrailPS) {
        m_pTrailPS->m_vPosition = m_blTrailPS_MoveEmitterPos ? GetWorldPos() : CGVec3{};
        m_pTrailPS->Update(dt, nullptr, nullptr);
    }
    bool ended = false;
    // An attacking fly runs its attack animation and heads straight for its zero offset, which is
    // its m_vInitPos in world terms.
    if (m_blStateAttack) {
        if (m_pAnimAttack) UpdateSpriteAnimation(m_pAnimAttack, dt, nullptr, nullptr);
        // The target is reset to zero on every frame. Any target value loaded or edited is
        // therefore replaced here.
        m_vTarget = CGVec3{};
        CGVec3 direction{m_vTarget.x - m_vPos.x, m_vTarget.y - m_vPos.y, m_vTarget.z - m_vPos.z};
        direction.Normalize();
        // The step is speed times dt. For example, a speed of 50 with dt of 0.02 moves the fly 1
        // unit toward the target.
        const float step = m_fAttackSpeed * dt;
        m_vPos = CGVec3{m_vPos.x + direction.x * step, m_vPos.y + direction.y * step,
                        m_vPos.z + direction.z * step};
        // Reaching offset z of 0, or the game being finished, ends the attack. The fly becomes
        // inactive and starts to fade out.
        if (m_vPos.z <= 0.0f || finished) {
            m_blStateAttack = false;
            m_blActive = false;
            StartFadeOut();
            ended = true;
        }
    } else {
        if (m_pAnimNorm) UpdateSpriteAnimation(m_pAnimNorm, dt, nullptr, nullptr);
        // Only an active fly moves along its waiting path and counts down to an attack. A swatted
        // fly keeps animating in place while it fades.
        if (m_blActive) {
            m_fPhase += dt * m_fWaitingSpeed;
            SetWaitingPos(wait);
            m_fAttackTimer -= dt;
            // The timer is parked at -1 once it fires. When the game is already finished, the fly
            // keeps waiting, and the check simply repeats each frame.
            if (m_fAttackTimer <= 0.0f) {
                m_fAttackTimer = -1.0f;
                if (!finished) {
                    m_blStateAttack = true;
                    SendThrough(frame, m_pOnStartAttackEvents);
                }
            }
        }
    }
    // The offset is clamped to the clamp box after every move, on each axis independently, in both
    // states.
    float* axes[3] = {&m_vPos.x, &m_vPos.y, &m_vPos.z};
    const float mins[3] = {clamp.vMin.x, clamp.vMin.y, clamp.vMin.z};
    const float maxs[3] = {clamp.vMax.x, clamp.vMax.y, clamp.vMax.z};
    for (int32_t i = 0; i < 3; ++i) {
        if (*axes[i] < mins[i]) *axes[i] = mins[i];
        if (*axes[i] > maxs[i]) *axes[i] = maxs[i];
    }
    return ended;
}

// The point is in game-local coordinates. The collision rect is pushed through size times
// transform, and its bounding box is tested with inclusive edges.
bool CGFly::HitTest(float x, float y, const CGMatrix& size) {
    CGMatrix m;
    size.MultiplyTo(m, GetTransform());
    CGRect rc = m_rcCollis;
    RectTransformBounds(rc, m);
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

// Applies the same size and transform matrix as HitTest, so what is drawn matches what can be
// clicked.
bool CGFly::Render(CGERenderer* renderer, const CGMatrix& size, float alpha) {
    if (!renderer) return false;
    CGMatrix m;
    size.MultiplyTo(m, GetTransform());
    const float a = m_fAlpha * alpha;
    // The trail is drawn before the body, so the body appears over it. Its alpha is the fly's fade
    // times the game alpha.
    if (m_pTrailPS) {
        renderer->PushWorldMatrix();
        if (!m_blTrailPS_MoveEmitterPos) renderer->MultiplyWorldMatrix(m);
        m_pTrailPS->SetAlpha(a);
        m_pTrailPS->Render();
        renderer->PopWorldMatrix();
    }
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(m);
    // The body shows the attack animation while attacking and the normal one otherwise. A missing
    // animation simply draws no body.
    if (CGSpriteAnimation* body = m_blStateAttack ? m_pAnimAttack : m_pAnimNorm) {
        SetSpriteAnimationAlpha(body, a);
        DrawSpriteAnimation(body, renderer);
    }
    // The collision rect is drawn in the fly's own matrix, untransformed, so it lines up with the
    // rect HitTest uses.
    if (m_blDrawCollisRect) {
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawRectFrame2(m_rcCollis, 0xFFFFFFFFu, 0xFF000000u);
    }
    renderer->PopWorldMatrix();
    return true;
}

// The trail sits in the middle group of PassGameResources, the same place the game puts its appear
// burst.
void CGFly::PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) {
    PassSpriteAnimResources({m_pAnimNorm, m_pAnimAttack}, renderer, kind, step);
    PassGameResources({{}, {m_pTrailPS}, {}}, renderer, kind, step);
}

// The field order here is the record layout; ReadFields must read in exactly this order. The first
// fly version already carries m_fAttackTimer.
void CGFly::WriteFields(CGRecordWriter& w) {
    w.WriteVec3(m_vInitPos);
    w.WriteVec3(m_vInitScale);
    w.WriteFloat(m_fInitAngleZ);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcCollis);
    w.WriteBool8(m_blTrailPS_MoveEmitterPos);
    w.WriteBool8(m_blStateAttack);
    w.WriteFloat(m_fWaitingSpeed);
    w.WriteFloat(m_fAttackSpeed);
    w.WriteVec3(m_vWaitingSinFactors);
    w.WriteBool8(m_blActive);
    w.WriteVec3(m_vTarget);
    w.WriteFloat(m_fPhase);
    w.WriteFloat(m_fDrawnWaitingSpeed);
    w.WriteInt32(m_nFadeState);
    w.WriteFloat(m_fAlphaSpeedIn);
    w.WriteFloat(m_fAlphaSpeedOut);
    w.WriteFloat(m_fAlpha);
    w.WriteBool8(m_blVisible);
    w.WriteFloat(m_fAttackTimer);
}

void CGFly::ReadFields(CGRecordReader& r) {
    m_vInitPos = r.ReadVec3();
    m_vInitScale = r.ReadVec3();
    m_fInitAngleZ = r.ReadFloat();
    m_vPos = r.ReadVec3();
    m_rcCollis = r.ReadRect();
    m_blTrailPS_MoveEmitterPos = r.ReadBool8();
    m_blStateAttack = r.ReadBool8();
    m_fWaitingSpeed = r.ReadFloat();
    m_fAttackSpeed = r.ReadFloat();
    m_vWaitingSinFactors = r.ReadVec3();
    m_blActive = r.ReadBool8();
    m_vTarget = r.ReadVec3();
    m_fPhase = r.ReadFloat();
    m_fDrawnWaitingSpeed = r.ReadFloat();
    m_nFadeState = r.ReadInt32();
    m_fAlphaSpeedIn = r.ReadFloat();
    m_fAlphaSpeedOut = r.ReadFloat();
    m_fAlpha = r.ReadFloat();
    m_blVisible = r.ReadBool8();
    m_fAttackTimer = r.ReadFloat();
}

void CGFly::WriteLooks(CGRecordWriter& w) {
    WriteGameAnimation(w, m_pAnimNorm, u"fly animation");
    WriteGameAnimation(w, m_pAnimAttack, u"fly animation");
    WriteGameEffect(w, m_pTrailPS);
}

// Each later look is read only while the reader is still good, so a broken record stops at the
// first failure.
void CGFly::ReadLooks(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build) {
    ReadFlyAnimation(r, &m_pAnimNorm, renderer, sound, build);
    if (r.Ok()) ReadFlyAnimation(r, &m_pAnimAttack, renderer, sound, build);
    if (r.Ok()) m_pTrailPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, build, true));
}

// Layout: version, fields, looks, then the start-attack events when the writer is backed by a
// file.
void CGFly::Save(CGRecordWriter& w) {
    w.WriteInt32(kFlyVersion);
    WriteFields(w);
    WriteLooks(w);
    if (w.GetFile()) WriteEventArrayRecord(w, *w.GetFile(), m_pOnStartAttackEvents);
}

void CGFly::Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build) {
    const int32_t version = r.ReadInt32();
    ReadFields(r);
    if (r.Ok()) ReadLooks(r, renderer, sound, build);
    if (version >= 2 && r.Ok() && r.GetFile()) ReadEventArrayRecord(r, *r.GetFile(), m_pOnStartAttackEvents);
    // The fly always ends up with an event array, even if the record had none or the read dropped
    // it.
    if (!m_pOnStartAttackEvents) m_pOnStartAttackEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
}

// State splits the fly in two. The main stream gets the fields and events, and the second gets the
// looks; each starts with a version word of 1, which is read and ignored.
void CGFly::SaveState(CGRecordWriter& main, CGRecordWriter& second) {
    main.WriteInt32(1);
    WriteFields(main);
    if (main.GetFile()) WriteEventArrayRecord(main, *main.GetFile(), m_pOnStartAttackEvents);
    second.WriteInt32(1);
    WriteLooks(second);
}

void CGFly::LoadState(CGRecordReader& main, CGRecordReader& second, CGERenderer* renderer,
                      CGSndManager* sound, bool build) {
    main.ReadInt32();
    ReadFields(main);
    if (main.Ok() && main.GetFile()) ReadEventArrayRecord(main, *main.GetFile(), m_pOnStartAttackEvents);
    if (!m_pOnStartAttackEvents) m_pOnStartAttackEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
    second.ReadInt32();
    if (second.Ok()) ReadLooks(second, renderer, sound, build);
}

// ---- The game ----

CGGameFlyFightersLevelObject::CGGameFlyFightersLevelObject() : TGameResourceHost(u"mg_fly_fighters_") {
    // Starts centred at 512,384 with a 600 by 600 game rect around that position. The template and
    // both event arrays are made up front.
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameInputFlags;
    m_nAvailableFlags = kMiniGameInputFlags | kMiniGameAlphaFadeFlags | EGLevObjFlags_AutoLogic;
    m_vPos = CGVec3{512.0f, 384.0f, 0.0f};
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
    m_pFlyTemplate = TRefPtr<CGFly>::Adopt(new CGFly());
    m_pOnFlyClickEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
    m_pOnFlyKickEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
}

CGGameFlyFightersLevelObject::~CGGameFlyFightersLevelObject() {
    ReleaseAll();
}

// Drops everything the game holds: bursts, appear system, move sound, events, the template
// (cleared first) and every live fly.
void CGGameFlyFightersLevelObject::ReleaseAll() {
    m_arrAppear.Clear();
    m_pAppearFlyPS = nullptr;
    ReleaseGameSound(m_pMoveSnd);
    DropEventArray(m_pOnFlyClickEvents);
    DropEventArray(m_pOnFlyKickEvents);
    if (m_pFlyTemplate) m_pFlyTemplate->Clear();
    m_pFlyTemplate = nullptr;
    m_arrFlies.ReleaseItems();
}

// After the base CleanUp, the flags are set back to the same input and available flags the
// constructor gives.
void CGGameFlyFightersLevelObject::CleanUp() {
    ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
    m_nFlags = kMiniGameInputFlags;
    m_nAvailableFlags = kMiniGameInputFlags | kMiniGameAlphaFadeFlags | EGLevObjFlags_AutoLogic;
}

// The template receives the renderer here so that the editor can create its trail kinds.
void CGGameFlyFightersLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
    if (m_pFlyTemplate) m_pFlyTemplate->SetServices(renderer);
}

void CGGameFlyFightersLevelObject::SetAppearPS(CParticleSystem* system) {
    m_pAppearFlyPS.Reset(system);
}

// Game events go through the frame this object is attached to. Without a frame, nothing is sent.
void CGGameFlyFightersLevelObject::SendEvents(CGEventArray* events) {
    SendThrough(m_pFrame.Get(), events);
}

// Scales x and y by m_fNearZ over the fly's world z. For example, m_fNearZ of 100 and z of 200
// gives 0.5, so farther flies draw and hit smaller. A z of exactly 0 is treated as m_fNearZ,
// giving a scale of 1.
CGMatrix CGGameFlyFightersLevelObject::GetSizeMatrix(const CGFly& fly) const {
    float z = fly.m_vInitPos.z + fly.m_vPos.z;
    if (z == 0.0f) z = m_fNearZ;
    const float k = m_fNearZ / z;
    CGMatrix m;
    m.SetScaling(k, k, 1.0f);
    return m;
}

// ---- Play ----

void CGGameFlyFightersLevelObject::DrawSinFactors(CGFly& fly) {
    // Drawn z first, then y and x.
    fly.m_vWaitingSinFactors.z = 10.0f * RandomUnit();
    // Each factor is 10 times a unit draw.
    fly.m_vWaitingSinFactors.y = 10.0f * RandomUnit();
    fly.m_vWaitingSinFactors.x = 10.0f * RandomUnit();
}

// Arm does not draw sin factors, so a fly re-armed by the edit-mode loop keeps its path shape. Its
// phase, waiting speed and attack delay are drawn fresh.
void CGGameFlyFightersLevelObject::Arm(CGFly& fly) {
    fly.m_blVisible = true;
    fly.m_blActive = true;
    fly.m_blStateAttack = false;
    // The phase starts at a unit draw times pi, so flies spread along their paths.
    fly.m_fPhase = RandomUnit() * kPi;
    fly.m_fAttackSpeed = m_fAttackSpeed;
    fly.m_fWaitingSpeed = fly.m_fDrawnWaitingSpeed = Draw(m_vWaitingSpeedMinMax);
    fly.m_fAttackTimer = Draw(m_vAttackWaitingMinMax);
    fly.StartFadeIn();
}

// Clears completion first. In edit mode only the template is re-armed, on its own path and in
// place. Play mode rebuilds the live flies from the template.
void CGGameFlyFightersLevelObject::Restart() {
    ClearCompletion();
    m_blFinished = false;
    if (m_blEditMode) {
        if (!m_pFlyTemplate) return;
        CGFly& fly = *m_pFlyTemplate;
        fly.m_blVisible = true;
        fly.m_blActive = true;
        fly.m_blStateAttack = false;
        fly.m_fPhase = RandomUnit() * kPi;
        fly.m_fAttackSpeed = m_fAttackSpeed;
        DrawSinFactors(fly);
        fly.m_fWaitingSpeed = fly.m_fDrawnWaitingSpeed = Draw(m_vWaitingSpeedMinMax);
        fly.m_fAttackTimer = Draw(m_vAttackWaitingMinMax);
        fly.StartFadeIn();
        return;
    }
    m_arrAppear.Clear();
    m_arrFlies.ReleaseItems();
    if (!m_pFlyTemplate) return;
    // A count of 0 or less makes no flies, and the count never exceeds kMaxFlies.
    const int32_t count = std::min(m_nInitFlyCount, kMaxFlies);
    for (int32_t i = 0; i < count; ++i) {
        auto fly = TRefPtr<CGFly>::Adopt(m_pFlyTemplate->CloneFly());
        DrawSinFactors(*fly);
        Arm(*fly);
        // Each fly starts at its waiting-path position for the drawn phase. Its appear burst is
        // placed at that offset.
        fly->SetWaitingPos(m_boxWaitArea);
        if (m_pAppearFlyPS) {
            if (const auto copy = TRefPtr<CParticleSystem>::Adopt(m_pAppearFlyPS->Clone()))
                m_arrAppear.Add(copy, fly->m_vPos, nullptr, false);
        }
        // Flies with no appear system still join the board; only their burst is skipped.
        m_arrFlies.AppendRef(fly.Get());
    }
}

// CompleteGame runs before m_blFinished is set.
void CGGameFlyFightersLevelObject::RaiseWin() {
    CompleteGame();
    m_blFinished = true;
}

// The game is won once no live fly is active; with no flies at all, the first check wins. A game
// already finished, by a win or a kick, is never won again.
void CGGameFlyFightersLevelObject::CheckWin() {
    if (m_blFinished) return;
    for (uint32_t i = 0; i < m_arrFlies.GetCount(); ++i)
        if (m_arrFlies.GetAt(i)->m_blActive) return;
    RaiseWin();
}

// Releasing the flies leaves nothing to draw or update before the win is raised.
void CGGameFlyFightersLevelObject::Skip() {
    if (m_blFinished) return;
    m_arrFlies.ReleaseItems();
    RaiseWin();
}

// Returns true for every command, even one that is neither skip nor reset.
bool CGGameFlyFightersLevelObject::OnCommandString(const CGString& command) {
    const EGameCommandWord word = MatchSkipOrReset(command);
    if (word == EGameCommandWord::Skip) Skip();
    if (word == EGameCommandWord::Reset) Restart();
    return true;
}

// Prefers the frame's own mouse position over the passed coordinates whenever the frame supplies
// one.
bool CGGameFlyFightersLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    CGVec2 point{x, y};
    if (m_pFrame) {
        CGVec2 mouse;
        if (m_pFrame->GetMousePos(mouse)) point = mouse;
    }
    // Converts to game-local coordinates by subtracting the game position, the same space flies
    // are placed and tested in.
    const float lx = point.x - m_vPos.x, ly = point.y - m_vPos.y;
    if (m_blFinished) return true;
    if (m_blEditMode) {
        if (m_pFlyTemplate && m_pFlyTemplate->HitTest(lx, ly, GetSizeMatrix(*m_pFlyTemplate)))
            SendEvents(m_pOnFlyClickEvents);
        return true;
    }
    bool swatted = false;
    // One click swats every visible, active fly under the point, so overlapping flies fall
    // together. Fading flies are skipped.
    for (uint32_t i = 0; i < m_arrFlies.GetCount(); ++i) {
        CGFly* fly = m_arrFlies.GetAt(i);
        if (!fly->m_blVisible || !fly->m_blActive || !fly->HitTest(lx, ly, GetSizeMatrix(*fly))) continue;
        fly->m_blActive = false;
        fly->StartFadeOut();
        swatted = true;
    }
    // The win is checked before the click events go out, and the events are sent only when
    // something was hit.
    CheckWin();
    if (swatted) SendEvents(m_pOnFlyClickEvents);
    return true;
}

// Does nothing further when the base handled the tick or the object is hidden.
int32_t CGGameFlyFightersLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t handled = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    if (handled || !(m_nFlags & EGLevObjFlags_Visible)) return handled;
    m_arrAppear.Update(dt);
    // In edit mode only the template runs. It plays against the wait box and never finishes, and
    // it is re-armed each time its attack ends, so it loops for preview.
    if (m_blEditMode) {
        if (m_pFlyTemplate && m_pFlyTemplate->Update(dt, m_boxWaitArea, m_boxArea, false, m_pFrame.Get()))
            Arm(*m_pFlyTemplate);
        return 0;
    }
    bool kicked = false;
    // Iterates a snapshot of the list, so the loop is unaffected if events sent from a fly's
    // Update change m_arrFlies.
    TRefArray<CGFly> flies;
    flies.Append(m_arrFlies);
    for (uint32_t i = 0; i < flies.GetCount(); ++i) {
        CGFly* fly = flies.GetAt(i);
        if (fly->m_blVisible && fly->Update(dt, m_boxWaitArea, m_boxArea, m_blFinished, m_pFrame.Get()))
            kicked = true;
    }
    // The first fly to reach z 0 finishes the game without CompleteGame, and the kick events are
    // sent once. Without a kick event array, a kick does not finish the game.
    if (kicked && m_pOnFlyKickEvents && !m_blFinished) {
        m_blFinished = true;
        SendEvents(m_pOnFlyKickEvents);
    }
    return 0;
}

// ---- Drawing and resources ----

bool CGGameFlyFightersLevelObject::Render(CGERenderer* renderer) {
    // The game position matrix is pushed for the whole draw and popped at the end, so the bursts
    // and flies draw in game-local space.
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    m_arrAppear.Draw(renderer, alpha);
    if (m_blEditMode) {
        if (m_pFlyTemplate) m_pFlyTemplate->Render(renderer, GetSizeMatrix(*m_pFlyTemplate), alpha);
    } else {
        for (uint32_t i = 0; i < m_arrFlies.GetCount(); ++i) {
            CGFly* fly = m_arrFlies.GetAt(i);
            if (fly->m_blVisible) fly->Render(renderer, GetSizeMatrix(*fly), alpha);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// Passes the template, every live fly, then the appear system and its bursts, so no look misses a
// resource step.
void CGGameFlyFightersLevelObject::PassResources(CGERenderer* renderer, int32_t kind,
                                                 EGameResourceStep step) {
    if (m_pFlyTemplate) m_pFlyTemplate->PassResources(renderer, kind, step);
    for (uint32_t i = 0; i < m_arrFlies.GetCount(); ++i)
        m_arrFlies.GetAt(i)->PassResources(renderer, kind, step);
    PassGameResources({{}, {m_pAppearFlyPS}, {&m_arrAppear}}, renderer, kind, step);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameFlyFightersLevelObject)

void CGGameFlyFightersLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // A state record is tagged version 1 and carries neither the template nor the appear system. A
    // full record carries kRecordVersion and both.
    w.WriteInt32(state ? 1 : kRecordVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strSndMoveFilename);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcGame);
    w.WriteBool8(m_blFinished);
    w.WriteFloat(m_fNearZ);
    w.WriteFloat(m_fFarZ);
    WriteBox(w, m_boxArea);
    WriteBox(w, m_boxWaitArea);
    w.WriteRect(m_rcFlyEmitter);
    w.WriteInt32(m_nInitFlyCount);
    w.WriteFloat(m_fAttackSpeed);
    w.WriteFloat(m_vAttackWaitingMinMax.fMin);
    w.WriteFloat(m_vAttackWaitingMinMax.fMax);
    w.WriteFloat(m_vWaitingSpeedMinMax.fMin);
    w.WriteFloat(m_vWaitingSpeedMinMax.fMax);
    // The presence flag is always written, but the template's body only in full records; ReadGame
    // reads the flag in both.
    w.WriteBool32(m_pFlyTemplate != nullptr);
    if (m_pFlyTemplate && !state) m_pFlyTemplate->Save(w);
    // Without a backing file, the record stops before the event arrays.
    if (!w.GetFile()) return;
    WriteEventArrayRecord(w, *w.GetFile(), m_pOnFlyClickEvents);
    WriteEventArrayRecord(w, *w.GetFile(), m_pOnFlyKickEvents);
    if (!state) WriteGameEffect(w, m_pAppearFlyPS);
}

void CGGameFlyFightersLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                            CGSndManager* sound, bool createResources) {
    // A state record's version word is read and ignored, and it is then handled as the current
    // version.
    const int32_t version = state ? kRecordVersion : r.ReadInt32();
    if (state) r.ReadInt32();
    r.ReadString(m_strID);
    r.ReadString(m_strSndMoveFilename);
    m_vPos = r.ReadVec3();
    m_rcGame = r.ReadRect();
    m_blFinished = r.ReadBool8();
    m_fNearZ = r.ReadFloat();
    m_fFarZ = r.ReadFloat();
    m_boxArea = ReadBox(r);
    m_boxWaitArea = ReadBox(r);
    m_rcFlyEmitter = r.ReadRect();
    // A count of 0 or below makes no flies; a larger count than a board starts with is cut.
    m_nInitFlyCount = r.ReadInt32();
    if (m_nInitFlyCount > kMaxFlies) {
        WriteLog(u"CGGameFlyFightersLevelObject::Load: fly count %d cut to %d", m_nInitFlyCount, kMaxFlies);
        m_nInitFlyCount = kMaxFlies;
    }
    m_fAttackSpeed = r.ReadFloat();
    m_vAttackWaitingMinMax.fMin = r.ReadFloat();
    m_vAttackWaitingMinMax.fMax = r.ReadFloat();
    m_vWaitingSpeedMinMax.fMin = r.ReadFloat();
    m_vWaitingSpeedMinMax.fMax = r.ReadFloat();
    // The template is cleared in both kinds of record, but it is reloaded only from a full one. In
    // a state record, its data come from CGFly::LoadState.
    if (r.ReadBool32() && r.Ok()) {
        if (!m_pFlyTemplate) m_pFlyTemplate = TRefPtr<CGFly>::Adopt(new CGFly());
        m_pFlyTemplate->Clear();
        if (!state) m_pFlyTemplate->Load(r, renderer, sound, createResources);
    }
    if (r.Ok() && r.GetFile()) ReadEventArrayRecord(r, *r.GetFile(), m_pOnFlyClickEvents);
    if (r.Ok() && r.GetFile()) ReadEventArrayRecord(r, *r.GetFile(), m_pOnFlyKickEvents);
    // The appear system exists only in full records of version 2 or later. Older records keep
    // whatever system the object already had.
    if (!state && version >= 2 && r.Ok()) {
        m_pAppearFlyPS = nullptr;
        m_pAppearFlyPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, createResources, true));
    }
    // Services and sounds are set up only after a fully good read. The services are renewed only
    // when a sound manager is given.
    if (!r.Ok()) return;
    if (sound) SetServices(renderer, sound);
    LoadSounds();
}

// Extra state is written only when the second stream is open. The appear system goes first into
// the second stream, then the template is split across both streams.
bool CGGameFlyFightersLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    CGRecordWriter s(*second, RecordNames().szSaveState);
    WriteGameEffect(s, m_pAppearFlyPS);
    if (m_pFlyTemplate) m_pFlyTemplate->SaveState(w, s);
    return w.Ok() && s.Ok();
}

// Reads in the same order SaveState wrote: the appear system from the second stream, then the
// template's two halves. Either reader failing makes the load fail.
bool CGGameFlyFightersLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                             CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordReader r(*main, RecordNames().szLoadState);
    CGRecordReader s(*second, RecordNames().szLoadState);
    m_pAppearFlyPS = nullptr;
    m_pAppearFlyPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(s, renderer, flag != 0, true));
    // The template is read only if the second stream is still good and a template exists, so its
    // halves stay in step.
    if (s.Ok() && m_pFlyTemplate) m_pFlyTemplate->LoadState(r, s, renderer, sound, flag != 0);
    if (!r.Ok() || !s.Ok()) return false;
    LoadSounds();
    return true;
}

// ---- Properties ----

namespace {

using Game = CGGameFlyFightersLevelObject;

// The setter takes null, which clears the slot, or an object of the sprite animation class. Any
// other class is rejected and leaves the slot untouched.
template <TRefPtr<CGSpriteAnimation> CGFly::*M>
constexpr CGParamRow FlyAnimationRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGFly*>(self)->*M;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != CGSpriteAnimation::kClassID) return false;
            (static_cast<CGFly*>(self)->*M).Reset(static_cast<CGSpriteAnimation*>(object));
            return true;
        });
}

// A corner of one of the game's boxes.
template <SGFlyBox Game::*B, CGVec3 SGFlyBox::*C>
constexpr CGParamRow BoxRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_VEC3, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGVec3*>(out) = (static_cast<Game*>(self)->*B).*C;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            (static_cast<Game*>(self)->*B).*C = *static_cast<const CGVec3*>(value);
            return true;
        });
}

} // namespace

// The fly has no parent table. Its rows are its whole editable surface, and the start-attack
// events are exposed read-only.
constinit const CGParamRow CGFly::s_paramRows[] = {
    ParamRow(u"m_vInitPos", EPT_VEC3, u"Init Pos").Member<&CGFly::m_vInitPos>(),
    ParamRow(u"m_vInitScale", EPT_VEC3, u"Init Scale").Member<&CGFly::m_vInitScale>(),
    ParamRow(u"m_fInitAngleZ", EPT_FLOAT, u"Init AngleZ").Member<&CGFly::m_fInitAngleZ>(),
    ParamRow(u"m_rcCollis", EPT_RECT, u"Collision Rect").Member<&CGFly::m_rcCollis>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Current Pos").Member<&CGFly::m_vPos>(),
    FlyAnimationRow<&CGFly::m_pAnimNorm>(u"m_pAnimNorm", u"Anim Norm"),
    FlyAnimationRow<&CGFly::m_pAnimAttack>(u"m_pAnimAttack", u"Anim Attack"),
    ParamRow(u"m_blTrailPS_MoveEmitterPos", EPT_BOOL, u"Trail PS Move Emitter Pos")
        .Member<&CGFly::m_blTrailPS_MoveEmitterPos>(),
    MiniGameParticlesRow<&CGFly::m_pTrailPS>(u"m_pTrailPS", u"Trail PS"),
    ParamRow(u"m_blStateAttack", EPT_BOOL, u"State Attack").Member<&CGFly::m_blStateAttack>(),
    ParamRow(u"m_fAttackSpeed", EPT_FLOAT, u"Attack Speed").Member<&CGFly::m_fAttackSpeed>(),
    ParamRow(u"m_fWaitingSpeed", EPT_FLOAT, u"Waiting Speed").Member<&CGFly::m_fWaitingSpeed>(),
    ParamRow(u"m_vWaitingSinFactors", EPT_VEC3, u"Waiting Sin Factors")
        .Member<&CGFly::m_vWaitingSinFactors>(),
    ParamRow(u"m_fAlphaSpeedIn", EPT_FLOAT, u"Alpha Speed In").Member<&CGFly::m_fAlphaSpeedIn>(),
    ParamRow(u"m_fAlphaSpeedOut", EPT_FLOAT, u"Alpha Speed Out").Member<&CGFly::m_fAlphaSpeedOut>(),
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&CGFly::m_blVisible>(),
    ParamRow(u"m_blActive", EPT_BOOL, u"Active").Member<&CGFly::m_blActive>(),
    ParamRow(u"m_blDrawCollisRect", EPT_BOOL, u"Draw Collision Rect").Member<&CGFly::m_blDrawCollisRect>(),
    ParamRow(u"m_pOnStartAttackEvents", EPT_OBJECT, u"OnStartAttack Events")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGFly*>(self)->m_pOnStartAttackEvents;
        }),
};
constinit const CGParamTable CGFly::s_paramTable = ParamTable(s_paramRows, nullptr);

constinit const CGParamRow CGGameFlyFightersLevelObject::s_paramRows[] = {
    ParamSection(u"Game Fly Fighters"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_strSndMoveFilename", EPT_FILE_NAME, u"Snd Filename")
        .Member<&Game::m_strSndMoveFilename>()
        .Filter(kMiniGameSoundFilter)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Setting the sound name reloads the sounds at once, so the new file takes effect
            // without a reload of the game.
            auto* game = static_cast<Game*>(self);
            game->m_strSndMoveFilename.Assign(*static_cast<const CGString*>(value));
            game->LoadSounds();
            return true;
        }),
    ParamRow(u"m_rcFlyEmitter", EPT_RECT, u"Emitter Rect").Member<&Game::m_rcFlyEmitter>(),
    ParamRow(u"m_pFlyTemplate", EPT_OBJECT, u"Fly template").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->PeekTemplate();
    }),
    ParamRow(u"m_fNearZ", EPT_FLOAT, u"Near Z").Member<&Game::m_fNearZ>(),
    ParamRow(u"m_fFarZ", EPT_FLOAT, u"Far Z").Member<&Game::m_fFarZ>(),
    BoxRow<&Game::m_boxArea, &SGFlyBox::vMin>(u"m_boxArea.vMin", u"BoxArea.vMin"),
    BoxRow<&Game::m_boxArea, &SGFlyBox::vMax>(u"m_boxArea.vMax", u"BoxArea.vMax"),
    BoxRow<&Game::m_boxWaitArea, &SGFlyBox::vMin>(u"m_boxWaitArea.vMin", u"WaitArea.vMin"),
    BoxRow<&Game::m_boxWaitArea, &SGFlyBox::vMax>(u"m_boxWaitArea.vMax", u"WaitArea.vMax"),
    ParamRow(u"m_pOnFlyClickEvents", EPT_OBJECT, u"OnFlyClick Events").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->PeekClickEvents();
    }),
    ParamRow(u"m_pOnFlyKickEvents", EPT_OBJECT, u"OnFlyKick Events").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->PeekKickEvents();
    }),
    ParamRow(u"m_nInitFlyCount", EPT_INT, u"Fly Count")
        .Member<&Game::m_nInitFlyCount>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Edited counts are capped at kMaxFlies just as loaded ones are; zero or negative
            // values pass through and make no flies.
            static_cast<Game*>(self)->m_nInitFlyCount =
                std::min(*static_cast<const int32_t*>(value), kMaxFlies);
            return true;
        }),
    ParamRow(u"m_vAttackWaitingMinMax", EPT_FLOAT_RANGE, u"Attack Waiting")
        .Member<&Game::m_vAttackWaitingMinMax>(),
    ParamRow(u"m_vWaitingSpeedMinMax", EPT_FLOAT_RANGE, u"Waiting Speed")
        .Member<&Game::m_vWaitingSpeedMinMax>(),
    ParamRow(u"m_fAttackSpeed", EPT_FLOAT, u"Attack Speed").Member<&Game::m_fAttackSpeed>(),
    MiniGameParticlesRow<&Game::m_pAppearFlyPS>(u"m_pAppearFlyPS", u"Appear Fly PS"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit Mode").Member<&Game::m_blEditMode>(),
    MiniGameCommandRow<&Game::Restart>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&Game::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Fly Fighters"),
};
// The game's rows are followed by those of CGLevelObject's table, so the base object's properties
// appear as well.
constinit const CGParamTable CGGameFlyFightersLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
