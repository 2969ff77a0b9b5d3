// The search with a scanner.
#include "engine/minigames/pointer/game_scanner_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/objects/event_array_record.h"
#include "engine/objects/frame_variable.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <iterator>

namespace DI20 {

namespace {

// Record version this code writes; Load reads an older record only up to the fields its version
// has (events from 2, window size from 3, the later events, beep effect and distance animation
// from 4, the divider from 5, the target-point effect from 6).
constexpr int32_t kRecordVersion = 6;
// Set in both m_nFlags and m_nAvailableFlags by AfterRead, after every Load and LoadState.
constexpr uint32_t kHintInside = 0x8000;
// Start value of the nearest-distance search; it stays when no drawable unfound child is left, so
// UpdateBeepRate then aims at a rate of 1 unless the beep radius is larger still.
constexpr float kFar = 1e38f;
// Depth written into m_rcActiveRect.z just before the shade plane is drawn from that rect.
constexpr float kShadeDepth = 100.0f;
// Suffix for the per-object frame variable; GetOutputVarNames lists it and EndFlying sets it to
// true.
constexpr char16_t kTargetPointVar[] = u".OnEventTargetPointPS";
// Sample, effects volume group.
constexpr uint32_t kSoundOptionSample = 1;
// Group argument to CGSndManager::GetSound for the found sound.
constexpr int32_t kSoundGroupEffects = 2;

using Scanner = CGGameScannerLevelObject;

// The found mark lives on each child, in the kFoundBit of its m_nUserExecFlags; the game keeps no
// list of its own.
bool IsFound(CGLevelObject* child) {
    return (static_cast<uint32_t>(child->m_nUserExecFlags) & Scanner::kFoundBit) != 0;
}
// Only kFoundBit changes; the child's other exec-flag bits are kept as they were.
void SetFound(CGLevelObject* child, bool found) {
    uint32_t bits = static_cast<uint32_t>(child->m_nUserExecFlags);
    bits = found ? bits | Scanner::kFoundBit : bits & ~Scanner::kFoundBit;
    child->m_nUserExecFlags = static_cast<int32_t>(bits);
}
// Drops z, so every distance the game measures is planar, in the same local space as
// m_vScannerPos.
CGVec2 PosOf(CGLevelObject* child) {
    CGVec3 p;
    child->GetPos(p);
    return CGVec2{p.x, p.y};
}
// Euclidean distance; for (0,0) and (3,4) it is 5.
float Distance(const CGVec2& a, const CGVec2& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The current world matrix flattened in depth (z scale 1, z translation 0) made the world matrix.
void FlattenWorld(CGERenderer* renderer) {
    // Applied after MultiplyWorldMatrix, so the product's z row is replaced and a rect's own z
    // value is the depth it draws at.
    CGMatrix m = renderer->GetWorldMatrix();
    m.At(2, 2) = 1.0f;
    m.At(3, 2) = 0.0f;
    renderer->SetWorldMatrix(m);
}

} // namespace

// The three event arrays exist from construction, so the editor rows and the readers always have
// an array to show or fill.
CGGameScannerLevelObject::CGGameScannerLevelObject() {
    m_nCLSID = kClassID;
    m_strID.Assign(u"game_scanner_");
    m_vPos = CGVec3{512.0f, 512.0f, 512.0f};
    m_nFlags = kMiniGameTickedFlags | EGLevObjFlags_HintInsideLO;
    m_nAvailableFlags = kMiniGameTickedFlags | EGLevObjFlags_HintInsideLO | kMiniGameDoneFlags;
    m_pOnFoundEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
    m_pOnCompleteEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
    m_pOnEndEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
}

// Same release path as CleanUp, minus the sound name and state reset.
CGGameScannerLevelObject::~CGGameScannerLevelObject() {
    ReleaseOwn();
}

// Animations are passed to ClearSpriteAnimation before their reference goes, and the found sound
// is freed before it is dropped; the scanner window geometry is only dropped.
void CGGameScannerLevelObject::ReleaseOwn() {
    for (TRefPtr<CGSpriteAnimation>& animation : m_pAnims) {
        if (animation) ClearSpriteAnimation(animation);
        animation = nullptr;
    }
    m_pScannerRectGeom = nullptr;
    for (TRefPtr<CParticleSystem>& system : m_pEffects)
        system = nullptr;
    m_arrPSInstances.Clear();
    if (m_pFoundSnd) m_pFoundSnd->Free();
    m_pFoundSnd = nullptr;
    DropEventArray(m_pOnFoundEvents);
    DropEventArray(m_pOnCompleteEvents);
    DropEventArray(m_pOnEndEvents);
}

// Besides the held objects, the sound name is emptied and the state returns to kIdle before the
// container cleans its children.
void CGGameScannerLevelObject::CleanUp() {
    ReleaseOwn();
    m_strSndFilename.Empty();
    m_nState = kIdle;
    CGContainerLevelObject::CleanUp();
}

// The slot's previous system goes with the reset; a null system empties the slot.
void CGGameScannerLevelObject::SetEffect(EEffect which, CParticleSystem* system) {
    m_pEffects[which].Reset(system);
}

// The old animation is cleared before it is replaced, whether the new one comes from a record or
// an editor row.
void CGGameScannerLevelObject::SetAnimation(EAnimation which, CGSpriteAnimation* animation) {
    if (m_pAnims[which]) ClearSpriteAnimation(m_pAnims[which]);
    m_pAnims[which].Reset(animation);
}

// Read into a local first so SetAnimation still clears what the slot held before.
void CGGameScannerLevelObject::ReadAnimationInto(CGRecordReader& r, EAnimation which, CGERenderer* renderer,
                                                 CGSndManager* sound, bool build) {
    TRefPtr<CGSpriteAnimation> read;
    ReadGameAnimation(r, &read, renderer, sound, build, u"sprite animation");
    SetAnimation(which, read);
}

// Any earlier sound is freed first; with no manager or an empty file name the game ends with no
// found sound and clicks play nothing.
void CGGameScannerLevelObject::LoadFoundSound(CGSndManager* sound) {
    if (m_pFoundSnd) m_pFoundSnd->Free();
    m_pFoundSnd = nullptr;
    if (sound && m_strSndFilename.HasText())
        m_pFoundSnd = TRefPtr<CGBassSound>::Adopt(
            sound->GetSound(m_strSndFilename.GetText(), kSoundOptionSample, kSoundGroupEffects));
}

// 0 is the found events, 1 the complete events, and any other value the end events.
CGEventArray* CGGameScannerLevelObject::PeekEvents(int32_t which) const {
    return which == 0 ? m_pOnFoundEvents : which == 1 ? m_pOnCompleteEvents : m_pOnEndEvents;
}

// ---- Placement ----

void CGGameScannerLevelObject::GetWorldPos(CGVec3& out) {
    // The world position is the centre of the active rect, not its corner: a rect from (0,0) to
    // (200,100) at base world (512,512) gives (612,562).
    CGContainerLevelObject::GetWorldPos(out);
    out.x += (m_rcActiveRect.left + m_rcActiveRect.right) / 2.0f;
    out.y += (m_rcActiveRect.top + m_rcActiveRect.bottom) / 2.0f;
}

// m_vPos is shifted only for the base call and restored right after, so the object's stored
// position never includes the rect centre.
void CGGameScannerLevelObject::GetWorldTransform(CGMatrix& out) {
    // The centre moves the translation alone, as a shifted position would.
    const CGVec3 kept = m_vPos;
    m_vPos.x += (m_rcActiveRect.left + m_rcActiveRect.right) / 2.0f;
    m_vPos.y += (m_rcActiveRect.top + m_rcActiveRect.bottom) / 2.0f;
    CGContainerLevelObject::GetWorldTransform(out);
    m_vPos = kept;
}

// Unlike GetWorldPos, the hit rect sits at m_vPos without the centre shift; the depth reported is
// m_vPos.z.
bool CGGameScannerLevelObject::HitTest(float x, float y, float* depth) {
    if (depth) *depth = m_vPos.z;
    return HitTestRectAt(m_rcActiveRect, m_vPos, x, y, nullptr);
}

// With world set the rect is offset by GetWorldPos, which already adds the rect centre; without it
// the offset is m_vPos alone.
bool CGGameScannerLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    CGVec3 at = m_vPos;
    if (world) GetWorldPos(at);
    *out = m_rcActiveRect;
    out->left += at.x;
    out->right += at.x;
    out->top += at.y;
    out->bottom += at.y;
    out->z += at.z;
    return true;
}

// True while any drawable child lacks its found mark; EndingCheck uses it to tell when the search
// is over.
bool CGGameScannerLevelObject::HasInsideHint() {
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGLevelObject* child = m_arrChildren.GetAt(i);
        if (child && child->IsDrawable() && !IsFound(child)) return true;
    }
    return false;
}

// Position of the first drawable unfound child in child order, or the zero vector when none is
// left.
void CGGameScannerLevelObject::GetInsideHintPos(CGVec3& out) {
    out = CGVec3{};
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGLevelObject* child = m_arrChildren.GetAt(i);
        if (child && child->IsDrawable() && !IsFound(child)) {
            child->GetPos(out);
            return;
        }
    }
}

// The target-point variable comes after the container's names; the result is false only when the
// list stays empty.
bool CGGameScannerLevelObject::GetOutputVarNames(CGStringArray& names) {
    CGContainerLevelObject::GetOutputVarNames(names);
    CGString name;
    BuildObjectVarName(this, kTargetPointVar, name);
    AppendVarName(names, name);
    return names.GetCount() > 0;
}

// ---- Play ----

void CGGameScannerLevelObject::SetScannerPoint(float x, float y) {
    // The point is kept relative to the rect centre: world (612,562) and a pointer at (650,600)
    // give (38,38). Each pointer update shows the scanner again.
    m_blScannerShown = true;
    CGVec3 world;
    GetWorldPos(world);
    m_vScannerPos = CGVec2{x - world.x, y - world.y};
}

// Only drawable, unfound children count, so the nearest distance grows as children are found.
void CGGameScannerLevelObject::MeasureNearest() {
    m_fNearestDist = kFar;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGLevelObject* child = m_arrChildren.GetAt(i);
        if (!child || !child->IsDrawable() || IsFound(child)) continue;
        const float d = Distance(m_vScannerPos, PosOf(child));
        if (d < m_fNearestDist) m_fNearestDist = d;
    }
}

// Every child is made visible and loses its found mark, so Start also restarts a finished or saved
// game; a timer of -1 means no countdown is running.
void CGGameScannerLevelObject::Start() {
    CGContainerLevelObject::Start();
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGLevelObject* child = m_arrChildren.GetAt(i);
        if (!child) continue;
        child->ChangeFlags(EGLevObjFlags_Visible, 0);
        SetFound(child, false);
    }
    m_nState = kScanning;
    m_fTimer = -1.0f;
    m_blScannerShown = true;
}

// Marks every child found, drawable or not, without the found animation, sound, effect or events,
// then lets EndingCheck start the pre-complete wait.
void CGGameScannerLevelObject::Skip() {
    if (m_nState != kScanning) return;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (CGLevelObject* child = m_arrChildren.GetAt(i)) SetFound(child, true);
    EndingCheck();
}

// Runs only while scanning; m_fPreCompleteDelay becomes the countdown that OnTimeUpdate runs down
// in kWaiting.
void CGGameScannerLevelObject::EndingCheck() {
    if (m_nState != kScanning || HasInsideHint()) return;
    m_fTimer = m_fPreCompleteDelay;
    m_nState = kWaiting;
}

// The logic VM pointer is adopted, so the reference GetLogicVM returns is released here; nothing
// is sent without events, a VM and a frame.
void CGGameScannerLevelObject::SendEvents(CGEventArray* events) {
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
    if (events && vm && m_pFrame) events->SendEvents(vm.Get(), m_pFrame.Get());
}

// The prototype held in the slot is cloned, so the slot stays a template and each call adds an
// independent running instance; a name of "fly" marks instances OnTimeUpdate moves.
void CGGameScannerLevelObject::AddEffect(CParticleSystem* system, const CGVec3& pos, const char16_t* name) {
    if (!system) return;
    const auto copy = TRefPtr<CParticleSystem>::Adopt(system->Clone());
    if (!copy) return;
    m_arrPSInstances.Add(copy, pos, name, false);
}

// Moving the pointer always reports the input as handled; the nearest distance is only measured
// during the search.
bool CGGameScannerLevelObject::OnMouseOver(float x, float y, uint32_t) {
    SetScannerPoint(x, y);
    if (m_nState == kScanning) MeasureNearest();
    return true;
}

// Every drawable unfound child under the point is found on one click, each with its own animation
// restart, sound, effect and found events. m_fNearestDist is left at kFar until the next
// mouse-over measures again.
bool CGGameScannerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    SetScannerPoint(x, y);
    if (m_nState != kScanning) return true;
    m_fNearestDist = kFar;
    TRefArray<CGLevelObject> children;
    // The loop walks the copy SnapshotChildren fills, not m_arrChildren itself.
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        if (!child->IsDrawable() || IsFound(child) ||
            !child->HitTest(m_vScannerPos.x, m_vScannerPos.y, nullptr))
            continue;
        SetFound(child, true);
        if (CGSpriteAnimation* found = m_pAnims[kAnimFound]) {
            m_blFoundAnim = true;
            found->Rewind();
        }
        // Played at the click point's effect as well, once per child found.
        if (m_pFoundSnd) m_pFoundSnd->Play(false);
        AddEffect(m_pEffects[kFoundPS], CGVec3{m_vScannerPos.x, m_vScannerPos.y, 0.0f}, nullptr);
        SendEvents(m_pOnFoundEvents);
    }
    // Run even when nothing was hit; it only moves on once no drawable child is unfound.
    EndingCheck();
    return true;
}

// Leaving the game area or moving under the GUI hides the scanner window and its animations.
bool CGGameScannerLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_blScannerShown = false;
    return true;
}
bool CGGameScannerLevelObject::OnMouseMoveUnderGUI(float, float, uint32_t) {
    m_blScannerShown = false;
    return true;
}
bool CGGameScannerLevelObject::OnMouseLBtnDownUnderGUI(float, float, uint32_t) {
    m_blScannerShown = false;
    return true;
}

// Both the numeric skip command and the "skip_btn" string command run Skip and are marked
// processed; every other event goes to the container.
bool CGGameScannerLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    if (event->GetEventID() == EGLEID_CmdEvent) {
        if (static_cast<CGCmdEvent*>(event)->m_nCmdID == kMiniGameCmdDoSkip) Skip();
    } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
        if (static_cast<CGCmdStringEvent*>(event)->m_strCmdID.Compare(u"skip_btn") == 0) Skip();
    } else {
        return CGContainerLevelObject::HandleEvent(event);
    }
    event->SetProcessed(true);
    return true;
}

// When the nearest child is inside the beep radius the target rate is radius over distance plus
// divider: radius 200, distance 30, divider 10 give 5; elsewhere the target is 1.
void CGGameScannerLevelObject::UpdateBeepRate() {
    const float target =
        m_fMinBeepRadius > m_fNearestDist ? m_fMinBeepRadius / (m_fNearestDist + m_fDistanceDivider) : 1.0f;
    // The rate jumps up at once but falls by 2.5% of the gap per tick: from 5 toward 1 it drops to
    // 4.9 on the next tick, so the fall depends on tick count, not time.
    if (target > m_fBeepRate) {
        m_fBeepRate = target;
    } else {
        m_fBeepRate -= (m_fBeepRate - target) * 0.025f;
    }
    // Floor of 1, so the beep animations never run slower than real time.
    if (m_fBeepRate < 1.0f) m_fBeepRate = 1.0f;
}

// Each found drawable child is hidden and replaced by a "fly" copy of the complete effect and an
// unnamed copy of the pre-complete effect at its position; the complete events follow once all are
// placed.
void CGGameScannerLevelObject::BeginFlying() {
    m_fTimer = -1.0f;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        if (!child->IsDrawable() || !IsFound(child)) continue;
        child->ChangeFlags(0, EGLevObjFlags_Visible);
        CGVec3 at;
        child->GetPos(at);
        AddEffect(m_pEffects[kCompletePS], at, u"fly");
        AddEffect(m_pEffects[kPreCompletePS], at, nullptr);
    }
    m_fTimer = 0.0f;
    m_nState = kFlying;
    SendEvents(m_pOnCompleteEvents);
}

// Every running instance stops spawning and dies once it has no live particles; the target-point
// effect is added after that loop, so it is the one left running, and kEnding waits for all of
// them.
void CGGameScannerLevelObject::EndFlying() {
    for (int32_t i = 0; i < m_arrPSInstances.GetCount(); ++i) {
        TRefPtr<CParticleSystem> system = TRefPtr<CParticleSystem>::Adopt(m_arrPSInstances.GetSystem(i));
        if (!system) continue;
        system->SetBornEnabled(false);
        system->SetDeadIfNoAlive(true);
    }
    AddEffect(m_pEffects[kTargetPointPS], CGVec3{m_vCompletePos.x, m_vCompletePos.y, 0.0f}, nullptr);
    CGString name;
    BuildObjectVarName(this, kTargetPointVar, name);
    SetOwnFrameVariable(this, name, true);
    m_nState = kEnding;
}

// A nonzero result from the container ends the tick before any game work; running particle
// instances advance on every tick, idle included.
int32_t CGGameScannerLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGContainerLevelObject::OnTimeUpdate(tickId, dt);
    if (done) return done;
    m_arrPSInstances.Update(dt);
    if (m_nState == kIdle) return 0;
    // Ending lasts until the instance array is empty, then the done flags are set, the state goes
    // idle and the end events are sent once.
    if (m_nState == kEnding) {
        if (m_arrPSInstances.GetCount() > 0) return 0;
        ChangeFlags(kMiniGameDoneFlags, 0);
        m_nState = kIdle;
        SendEvents(m_pOnEndEvents);
        return 0;
    }
    // Runs in kFlying too, though only scanning and waiting use the rate.
    UpdateBeepRate();
    if (m_nState == kScanning || m_nState == kWaiting) {
        for (EAnimation a : {kAnimScanner, kAnimBeep, kAnimDistance})
            if (m_pAnims[a]) UpdateSpriteAnimation(m_pAnims[a], dt * m_fBeepRate, nullptr, nullptr);
        if (m_pEffects[kBeepPS]) m_pEffects[kBeepPS]->Update(dt * m_fBeepRate, nullptr, nullptr);
        if (m_blFoundAnim && m_pAnims[kAnimFound]) {
            UpdateSpriteAnimation(m_pAnims[kAnimFound], dt, nullptr, nullptr);
            if (m_pAnims[kAnimFound]->m_nAnimFlags & SAF_CycleDone) m_blFoundAnim = false;
        }
    }
    if (m_nState == kWaiting) {
        m_fTimer -= dt;
        // The countdown goes on while positive; the first tick at or below zero starts the flight.
        if (m_fTimer > 0.0f) return 0;
        BeginFlying();
        return 0;
    }
    if (m_nState == kFlying) {
        // The timer grows while it is not past the flying time, so EndFlying runs on the first
        // tick after it exceeds that time. A zero flying time uses a fraction of 1 to avoid
        // dividing by zero.
        if (m_fTimer <= m_fCompleteFlyingTime) {
            m_fTimer += dt;
            float f = m_fCompleteFlyingTime > 0.0f ? m_fTimer / m_fCompleteFlyingTime : 1.0f;
            // Also catches a NaN fraction, which fails every comparison.
            if (!(f < 1.0f)) f = 1.0f;
            for (int32_t i = 0; i < m_arrPSInstances.GetCount(); ++i) {
                const char16_t* name = m_arrPSInstances.GetName(i);
                if (!name || !name[0]) continue;
                TRefPtr<CParticleSystem> system =
                    TRefPtr<CParticleSystem>::Adopt(m_arrPSInstances.GetSystem(i));
                const CGVec3 entry = m_arrPSInstances.GetPosition(i);
                if (system)
                    system->m_vPosition =
                        CGVec3{(m_vCompletePos.x - entry.x) * f, (m_vCompletePos.y - entry.y) * f, 0.0f};
            }
        } else {
            EndFlying();
        }
    }
    return 0;
}

// Only the animations' sounds are paused and resumed; the particle effects and timers are not
// touched.
void CGGameScannerLevelObject::Pause() {
    for (CGSpriteAnimation* animation : m_pAnims)
        if (animation) PauseSpriteAnimationSounds(animation);
}

void CGGameScannerLevelObject::Resume() {
    for (CGSpriteAnimation* animation : m_pAnims)
        if (animation) ResumeSpriteAnimationSounds(animation);
}

// ---- Drawing ----

void CGGameScannerLevelObject::BuildObjectMatrix(CGMatrix& out, bool withPulse, bool shake) {
    // The pulse scales x and y only; the matrix is placed at the centre of the active rect, the
    // same point GetWorldPos uses.
    const float s = withPulse ? m_fPulseScale : 1.0f;
    const CGVec3 at{m_vPos.x + (m_rcActiveRect.left + m_rcActiveRect.right) / 2.0f,
                    m_vPos.y + (m_rcActiveRect.top + m_rcActiveRect.bottom) / 2.0f, m_vPos.z};
    BuildPosScaleAngleMatrix(out, at, CGVec3{m_vScale.x * s, m_vScale.y * s, m_vScale.z}, m_fAngleZ);
    if (shake && m_fVibroTime > 0.0f) {
        // While m_fVibroTime is positive each render adds RandomValue()/32768*2-1 to the x and y
        // translation.
        out.At(3, 0) += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
        out.At(3, 1) += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
    }
}

void CGGameScannerLevelObject::DrawShadePlane(CGERenderer* renderer, const CGMatrix& scanner) {
    // Without a device the depth states are neither read nor set, and the drawing still runs.
    IDirect3DDevice9* device = renderer->PeekDevice();
    // The depth states are given back as they were found.
    DWORD zEnable = TRUE, zWrite = TRUE;
    if (device) {
        device->GetRenderState(D3DRS_ZENABLE, &zEnable);
        device->GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    }
    renderer->PushWorldMatrix();
    // The window is drawn at the scanner point with depth test and depth writes on, in a colour
    // whose alpha byte is zero; depth writes are turned off again before the shade plane is drawn.
    if (m_blScannerShown) {
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(scanner);
        FlattenWorld(renderer);
        if (device) {
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        }
        // A window geometry replaces the default rect, which spans twice m_vScannerRectSize around
        // the scanner point.
        if (m_pScannerRectGeom) {
            m_pScannerRectGeom->Render(renderer);
        } else {
            renderer->ApplyFixedFunctionTransforms();
            const CGRect window{-m_vScannerRectSize.x, -m_vScannerRectSize.y, m_vScannerRectSize.x,
                                m_vScannerRectSize.y, 0.0f};
            renderer->DrawTexturedRect(nullptr, window, 0x00FFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f);
        }
        if (device) device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        renderer->PopWorldMatrix();
    }
    FlattenWorld(renderer);
    renderer->ApplyFixedFunctionTransforms();
    // The plane lies behind the window's depth; the member keeps that depth.
    m_rcActiveRect.z = kShadeDepth;
    renderer->DrawTexturedRect(nullptr, m_rcActiveRect, m_vShadePlaneColor, 0.0f, 0.0f, 1.0f, 1.0f);
    if (device) {
        // Restores the depth states read on entry.
        device->SetRenderState(D3DRS_ZENABLE, zEnable);
        device->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    }
    renderer->PopWorldMatrix();
}

// The object matrix, with pulse and shake, holds for the shade plane, the children, the particle
// instances and the target frame; the scanner parts then add the scanner translation on top.
bool CGGameScannerLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    CGMatrix object;
    BuildObjectMatrix(object, true, true);
    CGMatrix scanner;
    scanner.SetTranslation(m_vScannerPos.x, m_vScannerPos.y, 0.0f);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(object);
    const bool scanning = m_nState == kScanning || m_nState == kWaiting;
    if (m_blShadePlaneEnable && scanning) DrawShadePlane(renderer, scanner);

    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        if (!child->IsDrawable()) continue;
        // A found child draws at full alpha; an unfound one draws only inside the scan radius,
        // fading with distance: radius 100 at distance 25 gives alpha 0.75.
        if (IsFound(child)) {
            child->m_fAlphaFactor = 1.0f;
        } else {
            const float d = Distance(m_vScannerPos, PosOf(child));
            // A child at or beyond the radius, or at a NaN distance, is not drawn this frame.
            if (!(d < m_fScanRadius)) continue;
            child->m_fAlphaFactor = (m_fScanRadius - d) / m_fScanRadius;
        }
        child->Render(renderer);
    }
    m_arrPSInstances.Draw(renderer, 1.0f);
    // A 16-unit white square frame with a dark edge around the complete target, in the game's
    // local space.
    if (m_blShowCompletePos) {
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawRectFrame2(CGRect{m_vCompletePos.x - 8.0f, m_vCompletePos.y - 8.0f,
                                        m_vCompletePos.x + 8.0f, m_vCompletePos.y + 8.0f, 0.0f},
                                 0xFFFFFFFFu, 0xFF202020u);
    }
    // Scanner parts show only in the search and wait states while the pointer is over the game, in
    // the order scanner, beep, beep effect, distance, found, all with the object's alpha.
    if (scanning && m_blScannerShown) {
        const float alpha = GetAlpha();
        renderer->MultiplyWorldMatrix(scanner);
        for (EAnimation a : {kAnimScanner, kAnimBeep}) {
            if (!m_pAnims[a]) continue;
            SetSpriteAnimationAlpha(m_pAnims[a], alpha);
            DrawSpriteAnimation(m_pAnims[a], renderer);
        }
        if (m_pEffects[kBeepPS]) {
            m_pEffects[kBeepPS]->SetAlpha(alpha);
            m_pEffects[kBeepPS]->Render();
        }
        if (m_pAnims[kAnimDistance]) {
            SetSpriteAnimationAlpha(m_pAnims[kAnimDistance], alpha);
            DrawSpriteAnimation(m_pAnims[kAnimDistance], renderer);
        }
        if (m_blFoundAnim && m_pAnims[kAnimFound]) {
            SetSpriteAnimationAlpha(m_pAnims[kAnimFound], alpha);
            DrawSpriteAnimation(m_pAnims[kAnimFound], renderer);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Resources ----

namespace {

// The precache or a device event passed to the animations, then to the scanner's rectangle, the
// effect prototypes and their running copies.
void PassScannerResources(CGGameScannerLevelObject& game, CGERenderer* renderer, int32_t kind,
                          EGameResourceStep step) {
    // Precache, recreate and free all pass through here: the sprite animations first, then the
    // window geometry, the effect prototypes and their running copies.
    PassSpriteAnimResources({std::begin(game.m_pAnims), std::end(game.m_pAnims)}, renderer, kind, step);
    SGameResources resources{{&game.m_pScannerRectGeom},
                             {std::begin(game.m_pEffects), std::end(game.m_pEffects)},
                             {&game.GetRunningEffects()}};
    PassGameResources(resources, renderer, kind, step);
}

} // namespace

// The game's own resources are handled before the container's children in each of the three steps.
void CGGameScannerLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    PassScannerResources(*this, renderer, 0, EGameResourceStep::Precache);
    CGContainerLevelObject::PrecacheResources(renderer, sound);
}

void CGGameScannerLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    PassScannerResources(*this, renderer, kind, EGameResourceStep::Recreate);
    CGContainerLevelObject::OnRecreateResources(renderer, kind);
}

void CGGameScannerLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    PassScannerResources(*this, renderer, kind, EGameResourceStep::Free);
    CGContainerLevelObject::OnFreeResources(renderer, kind);
}

// Animations and effect prototypes are deep-cloned per slot; the window geometry and the found
// sound are shared with the source by reference.
CGGameScannerLevelObject* CGGameScannerLevelObject::Clone() {
    auto* clone = new CGGameScannerLevelObject();
    clone->CopyFromTemplate(this);
    clone->m_strID.Append(u"_clone");
    clone->m_rcActiveRect = m_rcActiveRect;
    clone->m_fScanRadius = m_fScanRadius;
    clone->m_fMinBeepRadius = m_fMinBeepRadius;
    clone->m_vScannerRectSize = m_vScannerRectSize;
    clone->m_blShadePlaneEnable = m_blShadePlaneEnable;
    clone->m_vShadePlaneColor = m_vShadePlaneColor;
    clone->m_strSndFilename.Assign(m_strSndFilename);
    clone->m_fDistanceDivider = m_fDistanceDivider;
    clone->m_vCompletePos = m_vCompletePos;
    clone->m_fPreCompleteDelay = m_fPreCompleteDelay;
    clone->m_fCompleteFlyingTime = m_fCompleteFlyingTime;
    for (int32_t a = 0; a < kAnimationCount; ++a)
        if (m_pAnims[a])
            clone->m_pAnims[a] = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pAnims[a]));
    for (int32_t e = 0; e < kEffectCount; ++e)
        if (m_pEffects[e]) clone->m_pEffects[e] = TRefPtr<CParticleSystem>::Adopt(m_pEffects[e]->Clone());
    // The clone's empty constructor arrays are dropped and replaced by copies of the source's
    // events.
    DropEventArray(clone->m_pOnFoundEvents);
    DropEventArray(clone->m_pOnCompleteEvents);
    DropEventArray(clone->m_pOnEndEvents);
    clone->m_pOnFoundEvents = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(m_pOnFoundEvents));
    clone->m_pOnCompleteEvents = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(m_pOnCompleteEvents));
    clone->m_pOnEndEvents = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(m_pOnEndEvents));
    clone->m_pScannerRectGeom.Reset(m_pScannerRectGeom);
    clone->m_pFoundSnd.Reset(m_pFoundSnd);
    return clone;
}

// ---- Records ----

void CGGameScannerLevelObject::AfterRead() {
    // The timers are not in the record, so they are rebuilt from the state: a wait or ending timer
    // of 0 lets the next tick start the flight at once.
    m_nFlags |= kHintInside;
    m_nAvailableFlags |= kHintInside;
    if (m_nState == kWaiting || m_nState == kEnding) m_fTimer = 0.0f;
    // A flight resumes at its end: the next tick moves the "fly" systems fully to the target, and
    // the tick after runs EndFlying.
    if (m_nState == kFlying) m_fTimer = m_fCompleteFlyingTime;
}

// Shared by Save and SaveState; ReadSettings must read these in the same order, and the state is
// written here too.
void CGGameScannerLevelObject::WriteSettings(CGRecordWriter& w) {
    w.WriteRect(m_rcActiveRect);
    w.WriteFloat(m_fScanRadius);
    w.WriteFloat(m_fMinBeepRadius);
    w.WriteFloat(m_fPreCompleteDelay);
    w.WriteFloat(m_fCompleteFlyingTime);
    w.WriteInt32(m_nState);
    w.WriteUInt32(m_vShadePlaneColor);
    w.WriteBool8(m_blShadePlaneEnable);
    w.WriteVec2(m_vCompletePos);
    w.WriteString(m_strSndFilename);
}

// A stored state outside kIdle to kEnding is rejected by the callers once the whole record is
// read.
void CGGameScannerLevelObject::ReadSettings(CGRecordReader& r) {
    m_rcActiveRect = r.ReadRect();
    m_fScanRadius = r.ReadFloat();
    m_fMinBeepRadius = r.ReadFloat();
    m_fPreCompleteDelay = r.ReadFloat();
    m_fCompleteFlyingTime = r.ReadFloat();
    m_nState = r.ReadInt32();
    m_vShadePlaneColor = r.ReadUInt32();
    m_blShadePlaneEnable = r.ReadBool8();
    m_vCompletePos = r.ReadVec2();
    r.ReadString(m_strSndFilename);
}

// The read effect goes through SetEffect, so a failed or empty read leaves the slot empty.
void CGGameScannerLevelObject::ReadEffectInto(CGRecordReader& r, EEffect which, CGERenderer* renderer,
                                              bool build) {
    SetEffect(which, TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, build, true)).Get());
}

// Fields follow version order, not kind: settings, three animations, window geometry, three
// effects, found events, window size, complete and end events, beep effect, distance animation,
// divider, target-point effect.
bool CGGameScannerLevelObject::Save(CGFile& file) {
    if (!CGContainerLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGGameScannerLevelObject::Save");
    w.WriteInt32(kRecordVersion);
    WriteSettings(w);
    for (EAnimation a : {kAnimScanner, kAnimBeep, kAnimFound})
        WriteGameAnimation(w, m_pAnims[a], u"sprite animation");
    WriteGameGeometry(w, m_pScannerRectGeom, u"window geometry");
    for (EEffect e : {kFoundPS, kCompletePS, kPreCompletePS})
        WriteGameEffect(w, m_pEffects[e]);
    WriteEventArrayRecord(w, file, m_pOnFoundEvents);
    w.WriteVec2(m_vScannerRectSize);
    WriteEventArrayRecord(w, file, m_pOnCompleteEvents);
    WriteEventArrayRecord(w, file, m_pOnEndEvents);
    WriteGameEffect(w, m_pEffects[kBeepPS]);
    WriteGameAnimation(w, m_pAnims[kAnimDistance], u"sprite animation");
    w.WriteFloat(m_fDistanceDivider);
    WriteGameEffect(w, m_pEffects[kTargetPointPS]);
    return w.Ok();
}

bool CGGameScannerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGContainerLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGGameScannerLevelObject::Load");
    const bool build = flag != 0;
    // A newer record reads as the newest this reader knows.
    int32_t version = r.ReadInt32();
    if (version > kRecordVersion) version = kRecordVersion;
    ReadSettings(r);
    for (EAnimation a : {kAnimScanner, kAnimBeep, kAnimFound})
        if (r.Ok()) ReadAnimationInto(r, a, renderer, sound, build);
    if (r.Ok()) ReadGameGeometry(r, &m_pScannerRectGeom, renderer, build, u"window geometry");
    for (EEffect e : {kFoundPS, kCompletePS, kPreCompletePS})
        if (r.Ok()) ReadEffectInto(r, e, renderer, build);
    if (version >= 2 && r.Ok()) ReadEventArrayRecord(r, file, m_pOnFoundEvents);
    // The window size and the divider are read without an Ok check, unlike the object fields
    // around them.
    if (version >= 3) m_vScannerRectSize = r.ReadVec2();
    if (version >= 4 && r.Ok()) {
        ReadEventArrayRecord(r, file, m_pOnCompleteEvents);
        if (r.Ok()) ReadEventArrayRecord(r, file, m_pOnEndEvents);
        if (r.Ok()) ReadEffectInto(r, kBeepPS, renderer, build);
        if (r.Ok()) ReadAnimationInto(r, kAnimDistance, renderer, sound, build);
    }
    if (version >= 5) m_fDistanceDivider = r.ReadFloat();
    if (version >= 6 && r.Ok()) ReadEffectInto(r, kTargetPointPS, renderer, build);
    // The state check runs only on a clean read; any failure returns false before the sound is
    // loaded or AfterRead runs.
    if (r.Ok() && (m_nState < kIdle || m_nState > kEnding)) r.Fail(u"state");
    if (!r.Ok()) return false;
    LoadFoundSound(sound);
    AfterRead();
    return true;
}

// The main stream holds the settings, divider, events and window size behind its own version 1;
// the second stream, when open, holds the animations, window geometry and effects.
bool CGGameScannerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGContainerLevelObject::SaveState(main, second)) return false;
    if (!main) return true;
    CGRecordWriter w(*main, u"CGGameScannerLevelObject::SaveState");
    w.WriteInt32(1);
    WriteSettings(w);
    w.WriteFloat(m_fDistanceDivider);
    WriteEventArrayRecord(w, *main, m_pOnFoundEvents);
    w.WriteVec2(m_vScannerRectSize);
    WriteEventArrayRecord(w, *main, m_pOnCompleteEvents);
    WriteEventArrayRecord(w, *main, m_pOnEndEvents);
    // With no open second stream only the main record is written and its result returned.
    if (!second || !second->IsOpen()) return w.Ok();
    CGRecordWriter s(*second, u"CGGameScannerLevelObject::SaveState");
    s.WriteInt32(1);
    for (EAnimation a : {kAnimScanner, kAnimBeep, kAnimFound})
        WriteGameAnimation(s, m_pAnims[a], u"sprite animation");
    WriteGameGeometry(s, m_pScannerRectGeom, u"window geometry");
    for (EEffect e : {kFoundPS, kCompletePS, kPreCompletePS, kBeepPS})
        WriteGameEffect(s, m_pEffects[e]);
    WriteGameAnimation(s, m_pAnims[kAnimDistance], u"sprite animation");
    WriteGameEffect(s, m_pEffects[kTargetPointPS]);
    return w.Ok() && s.Ok();
}

bool CGGameScannerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                         CGSndManager* sound, int32_t flag) {
    // A failed container read returns true here with this object's fields left unread.
    if (!CGContainerLevelObject::LoadState(main, second, renderer, sound, flag)) return true;
    if (!main) return true;
    CGRecordReader r(*main, u"CGGameScannerLevelObject::LoadState");
    const bool build = flag != 0;
    // The state version is read and not checked.
    r.ReadInt32();
    ReadSettings(r);
    m_fDistanceDivider = r.ReadFloat();
    if (r.Ok()) ReadEventArrayRecord(r, *main, m_pOnFoundEvents);
    m_vScannerRectSize = r.ReadVec2();
    if (r.Ok()) ReadEventArrayRecord(r, *main, m_pOnCompleteEvents);
    if (r.Ok()) ReadEventArrayRecord(r, *main, m_pOnEndEvents);
    if (r.Ok() && (m_nState < kIdle || m_nState > kEnding)) r.Fail(u"state");
    if (!r.Ok()) return false;
    // With no open second stream the objects already held are kept; only the main fields are
    // replaced.
    if (second && second->IsOpen()) {
        CGRecordReader s(*second, u"CGGameScannerLevelObject::LoadState");
        s.ReadInt32();
        for (EAnimation a : {kAnimScanner, kAnimBeep, kAnimFound})
            if (s.Ok()) ReadAnimationInto(s, a, renderer, sound, build);
        if (s.Ok()) ReadGameGeometry(s, &m_pScannerRectGeom, renderer, build, u"window geometry");
        for (EEffect e : {kFoundPS, kCompletePS, kPreCompletePS, kBeepPS})
            if (s.Ok()) ReadEffectInto(s, e, renderer, build);
        if (s.Ok()) ReadAnimationInto(s, kAnimDistance, renderer, sound, build);
        if (s.Ok()) ReadEffectInto(s, kTargetPointPS, renderer, build);
        if (!s.Ok()) return false;
    }
    LoadFoundSound(sound);
    AfterRead();
    return true;
}

// ---- Properties ----

namespace {

// The animation and particle-system slots: the object held in a slot, and a new one put in through
// the game's setter.
CEditParams* PeekSlot(Scanner* game, Scanner::EAnimation which) {
    // The enum type of the slot picks the overload, so one SlotRow template serves both animation
    // and effect slots.
    return game->m_pAnims[which];
}
CEditParams* PeekSlot(Scanner* game, Scanner::EEffect which) {
    return game->m_pEffects[which];
}
// Setting goes through the game's setters, so an animation put in from the editor clears the old
// one first.
void HoldInSlot(Scanner* game, Scanner::EAnimation which, CEditParams* object) {
    game->SetAnimation(which, static_cast<CGSpriteAnimation*>(object));
}
void HoldInSlot(Scanner* game, Scanner::EEffect which, CEditParams* object) {
    game->SetEffect(which, static_cast<CParticleSystem*>(object));
}

// The auto parameter carries the slot value and its enum type; the class id limits which objects
// the row accepts.
template <auto Which, int32_t ClassId>
constexpr CGParamRow SlotRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(ClassId)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = PeekSlot(static_cast<Scanner*>(self), Which);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            HoldInSlot(static_cast<Scanner*>(self), Which, *static_cast<CEditParams* const*>(value));
            return true;
        });
}
template <Scanner::EAnimation A>
constexpr CGParamRow AnimationRow(const char16_t* name, const char16_t* caption) {
    return SlotRow<A, CGSpriteAnimation::kClassID>(name, caption);
}
template <Scanner::EEffect E>
constexpr CGParamRow EffectRow(const char16_t* name, const char16_t* caption) {
    return SlotRow<E, kParticleSystemObjectClass>(name, caption);
}

template <TRefPtr<CGEventArray> Scanner::*M>
constexpr CGParamRow EventsRow(const char16_t* name, const char16_t* caption) {
    // No setter is given, so the row only hands out the held event array, never replaces it.
    return ParamRow(name, EPT_OBJECT, caption).ObjectClass(1075).Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<Scanner*>(self)->*M;
    });
}

// Command rows ignore their value and always report success.
template <void (Scanner::*F)()>
bool RunScannerCommand(CEditParams* self, const void*) {
    (static_cast<Scanner*>(self)->*F)();
    return true;
}

} // namespace

// Row order is the editor's order and is not tied to the record layout.
constinit const CGParamRow CGGameScannerLevelObject::s_paramRows[] = {
    ParamSection(u"GameScanner Level Object"),
    ParamRow(u"m_rcActiveRect", EPT_RECT, u"Active Rect").Member<&Scanner::m_rcActiveRect>(),
    ParamRow(u"m_fScanRadius", EPT_FLOAT, u"Scanner Radius").Member<&Scanner::m_fScanRadius>(),
    ParamRow(u"m_fMinBeepRadius", EPT_FLOAT, u"Scanner Beep Radius").Member<&Scanner::m_fMinBeepRadius>(),
    ParamRow(u"m_fDistanceDivider", EPT_FLOAT, u"Scanner Beep Distance Divider")
        .Member<&Scanner::m_fDistanceDivider>(),
    AnimationRow<Scanner::kAnimScanner>(u"m_pAnimScanner", u"Anim Scanner"),
    AnimationRow<Scanner::kAnimBeep>(u"m_pAnimScannerBeep", u"Anim Beep"),
    EffectRow<Scanner::kBeepPS>(u"m_pScannerBeepPS", u"PS Beep"),
    AnimationRow<Scanner::kAnimDistance>(u"m_pAnimScannerDistance", u"Anim Distance ID"),
    AnimationRow<Scanner::kAnimFound>(u"m_pAnimScannerFound", u"Anim Found"),
    EventsRow<&Scanner::m_pOnFoundEvents>(u"m_pOnFoundEvents", u"OnFound Events"),
    EffectRow<Scanner::kFoundPS>(u"m_pFoundPS", u"PS Found"),
    ParamRow(u"m_strSndFilename", EPT_STRING, u"Sound Found").Member<&Scanner::m_strSndFilename>(),
    GameGeometryRow<&Scanner::m_pScannerRectGeom>(u"m_pScannerRectGeom", u"Scanner RC geometry"),
    ParamRow(u"m_vScannerRectSize", EPT_VEC2, u"Scanner Window Size").Member<&Scanner::m_vScannerRectSize>(),
    ParamRow(u"m_blShadePlaneEnable", EPT_BOOL, u"ShadePlane Enable")
        .Member<&Scanner::m_blShadePlaneEnable>(),
    ParamRow(u"m_vShadePlaneColor", EPT_COLOR, u"ShadePlane Color").Member<&Scanner::m_vShadePlaneColor>(),
    EffectRow<Scanner::kPreCompletePS>(u"m_pPreCompleteActivatePS", u"PS Activate"),
    EffectRow<Scanner::kTargetPointPS>(u"m_pTargetPointPS", u"PS Target point"),
    EffectRow<Scanner::kCompletePS>(u"m_pCompletePS", u"PS Complete"),
    ParamRow(u"m_vCompletePos", EPT_VEC2, u"Complete target").Member<&Scanner::m_vCompletePos>(),
    ParamRow(u"m_blShowCompletePos", EPT_BOOL, u"Show complete target")
        .Member<&Scanner::m_blShowCompletePos>(),
    ParamRow(u"m_fPreCompleteDelay", EPT_FLOAT, u"PreComplete Delay").Member<&Scanner::m_fPreCompleteDelay>(),
    ParamRow(u"m_fCompleteFlyingTime", EPT_FLOAT, u"Complete Flying Time")
        .Member<&Scanner::m_fCompleteFlyingTime>(),
    EventsRow<&Scanner::m_pOnCompleteEvents>(u"m_pOnCompleteEvents", u"OnComplete Events"),
    EventsRow<&Scanner::m_pOnEndEvents>(u"m_pOnEndEvents", u"OnEnd Events"),
    ParamRow(u"Init", EPT_COMMAND).Set(&RunScannerCommand<&Scanner::Start>),
    ParamRow(u"Skip", EPT_COMMAND).Set(&RunScannerCommand<&Scanner::Skip>),
    ParamSectionEnd(u"__GameScanner Level Object"),
};
// Chains to the container's table, so the container's rows are reached after these.
constinit const CGParamTable CGGameScannerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGContainerLevelObject::s_paramTable);

} // namespace DI20
