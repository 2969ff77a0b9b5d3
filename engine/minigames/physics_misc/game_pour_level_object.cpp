// The pour puzzle.
#include "engine/minigames/physics_misc/game_pour_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_names_head.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// Smallest amount a pour may move; also the tolerance of the solve check in OnTimeUpdate and the
// point where Skip stops spreading the surplus.
constexpr float kPourEpsilon = 0.00001f;

// Capacities must be above 0 (NaN is refused too).
bool ValidCapacity(float v) {
    return v > 0.0f;
}

} // namespace

// ---- CBottle ----

CGGamePourLevelObject::CBottle::~CBottle() = default;

void CGGamePourLevelObject::CBottle::SetGeometry(int32_t i, CGExpSimpleGeometryR* geometry) {
    if (i < 0 || i > 2 || !geometry) return;
    m_pGeom[i].Reset(geometry);
}

bool CGGamePourLevelObject::CBottle::HitTest(float x, float y) {
    for (CGExpSimpleGeometryR* g : m_pGeom) {
        if (!g) continue;
        // The same translation that Render applies, so the hit area lines up with the drawn
        // bottle; the depth result is not used.
        CGMatrix place;
        place.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
        float depth = 0.0f;
        return g->HitTestUnder(x, y, &depth, place);
    }
    return false;
}

bool CGGamePourLevelObject::CBottle::Render(CGERenderer* renderer, float alpha) {
    if (!renderer || !m_blVisible) return false;
    CGMatrix place;
    place.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    renderer->ApplyFixedFunctionTransforms();
    const CGRect& f = m_rcFillRect;
    // The liquid rises from the bottom edge in proportion to the volume. For example, with the
    // default fill rect (top -64, bottom 64), volume 2 and capacity 5, top = 64 - 128 * 0.4 =
    // 12.8. The capacity is kept above 0 by Read and by the property set.
    const float top = f.bottom - (f.bottom - f.top) * m_fCurVolume / m_fMaxVolume;
    // A null texture draws a plain coloured rect, with the colour's alpha scaled by the puzzle
    // alpha. It is drawn before the geometry, so the bottle's geometry lies over the liquid.
    renderer->DrawTexturedRect(nullptr, CGRect{f.left, top, f.right, f.bottom, f.z},
                               MultiplyColorAlpha(m_nColor, alpha), 0.0f, 0.0f, 0.0f, 0.0f);
    // m_nLook picks the slot: 0 normal, 1 over, 2 select, as the property rows name them. An empty
    // slot draws no outline.
    if (CGExpSimpleGeometryR* g = GetGeometry(m_nLook)) {
        g->SetAlpha(alpha);
        g->Render(renderer);
    }
    renderer->PopWorldMatrix();
    return true;
}

// The field order must match Read word for word; the geometries follow only in the level record.
void CGGamePourLevelObject::CBottle::Write(CGRecordWriter& w, bool withGeometries) {
    w.WriteVec2(m_vPos);
    w.WriteVec2(m_vCheckAnimPos);
    w.WriteBool8(m_blVisible);
    w.WriteFloat(m_fMaxVolume);
    w.WriteFloat(m_fCurVolume);
    w.WriteFloat(m_fPourTarget);
    w.WriteUInt32(m_nColor);
    w.WriteInt32(m_nLook);
    w.WriteInt32(m_nRole);
    w.WriteInt32(m_nPourState);
    w.WriteRect(m_rcFillRect);
    if (!withGeometries) return;
    for (CGExpSimpleGeometryR* g : m_pGeom)
        WriteGameGeometry(w, g, u"bottle geometry");
}

void CGGamePourLevelObject::CBottle::Read(CGRecordReader& r, bool withGeometries, CGERenderer* renderer,
                                          bool build) {
    m_vPos = r.ReadVec2();
    m_vCheckAnimPos = r.ReadVec2();
    m_blVisible = r.ReadBool8();
    m_fMaxVolume = r.ReadFloat();
    m_fCurVolume = r.ReadFloat();
    m_fPourTarget = r.ReadFloat();
    m_nColor = r.ReadUInt32();
    m_nLook = r.ReadInt32();
    r.ReadInt32(); // a chosen source is chosen again after a load
    m_nPourState = r.ReadInt32();
    // A running pour keeps the roles its change gave, so its animations go on showing.
    m_nRole = m_nPourState == Pour_Draining  ? Role_Source
              : m_nPourState == Pour_Filling ? Role_Target
                                             : Role_None;
    m_rcFillRect = r.ReadRect();
    // A capacity of 0 or below, or NaN, fails the load, because Render divides by it.
    if (r.Ok() && !ValidCapacity(m_fMaxVolume)) r.Fail(u"bottle capacity");
    if (!withGeometries) return;
    for (TRefPtr<CGExpSimpleGeometryR>& g : m_pGeom)
        ReadGameGeometry(r, &g, renderer, build, u"bottle geometry");
}

void CGGamePourLevelObject::CBottle::AppendSlots(GameGeometrySlots& slots) {
    // The slots point at the bottle's own reference holders, so the shared build, recreate and
    // free helpers act on them in place.
    for (TRefPtr<CGExpSimpleGeometryR>& g : m_pGeom)
        slots.push_back(&g);
}

void CGGamePourLevelObject::CBottle::StartChange(float delta) {
    // Written with a negation so that a NaN delta is refused along with any size below
    // kPourEpsilon. A bottle that is already pouring ignores a new change.
    if (IsBusy() || !(std::fabs(delta) >= kPourEpsilon)) return;
    // For example, volume 3 with delta -2 gives target 1 and starts draining.
    m_fPourTarget = m_fCurVolume + delta;
    if (delta < 0.0f) {
        m_nPourState = Pour_Draining;
        m_nRole = Role_Source;
    } else {
        m_nPourState = Pour_Filling;
        m_nRole = Role_Target;
    }
}

void CGGamePourLevelObject::CBottle::Update(float dt, float speed) {
    // Volume moved this update; for example, speed 2 and dt 0.5 move 1 unit.
    const float step = dt * speed;
    bool reached = false;
    if (m_nPourState == Pour_Draining) {
        m_fCurVolume -= step;
        // Reached once the volume is at or past the target. For example, volume 1.2, target 1 and
        // step 1 give 0.2, which counts as reached.
        reached = !(m_fCurVolume > m_fPourTarget);
    } else if (m_nPourState == Pour_Filling) {
        m_fCurVolume += step;
        reached = !(m_fCurVolume < m_fPourTarget);
    } else {
        return;
    }
    // A pour that cannot move (NaN volumes) ends at once rather than holding the input forever.
    if (reached || std::isnan(m_fCurVolume)) {
        // Snaps to the target, so the overshoot of the last step is dropped (0.2 becomes 1 in the
        // example above).
        m_fCurVolume = m_fPourTarget;
        m_nPourState = Pour_Idle;
        m_nRole = Role_None;
    }
}

namespace {

// The index is a template argument so that the lambdas need no capture. Get hands out the slot's
// pointer. Set refuses an object of another class; a null passes this check, but SetGeometry then
// ignores it.
template <int32_t I>
constexpr CGParamRow BottleGeometryRow(const char16_t* name, const char16_t* caption) {
    using CBottle = CGGamePourLevelObject::CBottle;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CBottle*>(self)->m_pGeom[I];
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != CGExpSimpleGeometryR::kClassID) return false;
            static_cast<CBottle*>(self)->SetGeometry(I, static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        });
}

} // namespace

constinit const CGParamRow CGGamePourLevelObject::CBottle::s_paramRows[] = {
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&CBottle::m_blVisible>(),
    ParamRow(u"m_fMaxVolume", EPT_FLOAT, u"Max Capacity")
        .Member<&CBottle::m_fMaxVolume>()
        .Set([](CEditParams* self, const void* value) -> bool {
            const float v = *static_cast<const float*>(value);
            if (!ValidCapacity(v)) return false;
            static_cast<CBottle*>(self)->m_fMaxVolume = v;
            return true;
        }),
    ParamRow(u"m_fCurVolume", EPT_FLOAT, u"Cur volume").Member<&CBottle::m_fCurVolume>(),
    ParamRow(u"m_rcFillRect", EPT_RECT, u"Fill Rect").Member<&CBottle::m_rcFillRect>(),
    ParamRow(u"m_nColor", EPT_COLOR, u"Fill Color").Member<&CBottle::m_nColor>(),
    ParamRow(u"m_vPos", EPT_VEC2, u"Bottle Pos").Member<&CBottle::m_vPos>(),
    ParamRow(u"m_vCheckAnimPos", EPT_VEC2, u"Check Anim Pos").Member<&CBottle::m_vCheckAnimPos>(),
    BottleGeometryRow<0>(u"m_pGeom[0]", u"Geometry Normal"),
    BottleGeometryRow<1>(u"m_pGeom[1]", u"Geometry Over"),
    BottleGeometryRow<2>(u"m_pGeom[2]", u"Geometry Select"),
};
constinit const CGParamTable CGGamePourLevelObject::CBottle::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGamePourLevelObject::CGGamePourLevelObject() : TEditArrayHost<CGMiniGameLevelObject>(u"game_pour_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags);
    // A 480 by 480 play area centred on the puzzle position.
    m_rcGame = CGRect{-240.0f, -240.0f, 240.0f, 240.0f, 0.0f};
}

CGGamePourLevelObject::~CGGamePourLevelObject() {
    CGGamePourLevelObject::CleanUp();
}

void CGGamePourLevelObject::CleanUp() {
    CleanUpGameWithFlags(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    // Both animations are cleared before their pointers are dropped; an empty slot is only set to
    // null.
    for (TRefPtr<CGSpriteAnimation>* slot : {&m_pAnimIntake, &m_pAnimOuttake}) {
        if (*slot) ClearSpriteAnimation(*slot);
        *slot = nullptr;
    }
    ReleaseGameSound(m_pPourSnd);
    ReleaseGameSound(m_pCantPourSnd);
    // The bottles and their geometries are released last.
    m_arrBottles.ReleaseAll();
}

bool CGGamePourLevelObject::LoadSounds() {
    // Both sounds are tried even if the first fails; the result is true only when both loaded.
    const bool pour = LoadGameSound(m_pPourSnd, m_strSndPourFilename);
    return LoadGameSound(m_pCantPourSnd, m_strCantPourSndEffectFilename) && pour;
}

CGGamePourLevelObject::CBottle* CGGamePourLevelObject::AddBottle() {
    // PeekBottle turns a failed append (an index out of range) into null.
    return PeekBottle(AppendNewElement(m_arrBottles));
}

bool CGGamePourLevelObject::IsBusy() const {
    // The puzzle counts as busy while any bottle is pouring; the input handlers and the solve
    // check wait on this.
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        if (m_arrBottles.GetAt(i)->IsBusy()) return true;
    return false;
}

SEditArray CGGamePourLevelObject::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrBottles")) return edit_arrays::Objects(m_arrBottles);
    return SEditArray{};
}

bool CGGamePourLevelObject::OnCommandString(const CGString& command) {
    // Skip is accepted as "skip_btn" or "btn_skip" in any case. Only the three known commands
    // return true.
    if (command.Compare(u"skip_btn") == 0 || command.CompareNoCase(u"btn_skip") == 0 ||
        command.CompareNoCase(u"skip_btn") == 0) {
        Skip();
    } else if (command.CompareNoCase(u"show_target_bottle") == 0) {
        // The first array element is the target bottle; with no bottles nothing changes.
        if (CBottle* first = PeekBottle(0)) first->m_blVisible = true;
    } else if (command.CompareNoCase(u"hide_target_bottle") == 0) {
        if (CBottle* first = PeekBottle(0)) first->m_blVisible = false;
    } else {
        return false;
    }
    return true;
}

// ---- Input ----

void CGGamePourLevelObject::SetLooks(float x, float y, int32_t hitLook) {
    // Converts the point into puzzle coordinates. Each bottle under the point takes hitLook, and
    // every other bottle goes back to look 0.
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        b->m_nLook = b->HitTest(px, py) ? hitLook : 0;
    }
}

bool CGGamePourLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Flags equal to 1 show look 2 (select); any other flags show look 1 (over).
    if (!m_blSolved && !IsBusy()) SetLooks(x, y, flags == 1 ? 2 : 1);
    return true;
}

bool CGGamePourLevelObject::OnMouseLBtnUp(float x, float y, uint32_t) {
    // After a release, the select look of a bottle under the cursor drops back to the over look.
    if (!m_blSolved && !IsBusy()) SetLooks(x, y, 1);
    return true;
}

bool CGGamePourLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Leaving the puzzle clears every look, even during a pour or after solving.
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        m_arrBottles.GetAt(i)->m_nLook = 0;
    return true;
}

bool CGGamePourLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Clicks do nothing once solved or while a pour runs.
    if (m_blSolved || IsBusy()) return true;
    CBottle* source = nullptr;
    CBottle* target = nullptr;
    // Roles stay set from earlier clicks; this finds the first bottle holding each one.
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        if (b->m_nRole == CBottle::Role_Source && !source) source = b;
        if (b->m_nRole == CBottle::Role_Target && !target) target = b;
    }
    bool pourDue = false;
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    // Every bottle under the point is handled, so overlapping bottles may each react to one click.
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        if (!b->HitTest(px, py)) {
            b->m_nLook = 0;
            continue;
        }
        b->m_nLook = 2;
        // With no source yet, a bottle holding liquid becomes the source; an empty one plays the
        // can't-pour sound.
        if (!source) {
            if (b->m_fCurVolume > 0.0f) {
                b->m_nRole = CBottle::Role_Source;
                source = b;
            } else {
                PlayGameSound(m_pCantPourSnd);
            }
        } else if (b == source) {
            // A click on the source toggles its role. Once turned off, the role check below stops
            // any pour in this click, even though source still points at the bottle.
            b->m_nRole = b->m_nRole == CBottle::Role_Source ? CBottle::Role_None : CBottle::Role_Source;
        } else if (!target) {
            // A target needs free space; a full bottle plays the can't-pour sound and keeps its
            // role.
            if (b->m_fMaxVolume - b->m_fCurVolume > 0.0f) {
                b->m_nRole = CBottle::Role_Target;
                target = b;
                pourDue = true;
            } else {
                PlayGameSound(m_pCantPourSnd);
            }
        }
    }
    // A pour starts only when a target was chosen in this very click and the source still holds
    // its role.
    if (!pourDue || !source || !target || source->m_nRole != CBottle::Role_Source) return true;
    const float free = target->m_fMaxVolume - target->m_fCurVolume;
    // The amount is the smaller of the source volume and the target's free space. For example, a
    // source holding 3 and a target of capacity 4 holding 2 give amount 2, leaving the source at 1
    // and the target at 4.
    const float amount = source->m_fCurVolume < free ? source->m_fCurVolume : free;
    if (!(amount >= kPourEpsilon)) {
        // Too little to pour: refused like a full target, and both roles cleared.
        source->m_nRole = CBottle::Role_None;
        target->m_nRole = CBottle::Role_None;
        PlayGameSound(m_pCantPourSnd);
        return true;
    }
    // Both bottles change at the same speed by the same amount, and StartChange keeps their roles
    // until Update ends each pour.
    source->StartChange(-amount);
    target->StartChange(amount);
    PlayGameSound(m_pPourSnd);
    return true;
}

// ---- Play ----

void CGGamePourLevelObject::Start() {
    ClearCompletion();
    // Start clears the solve flag, looks, roles and running pours but leaves every volume as it
    // is.
    m_blSolved = false;
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        b->m_nLook = 0;
        b->m_nRole = CBottle::Role_None;
        b->m_nPourState = CBottle::Pour_Idle;
    }
}

void CGGamePourLevelObject::Skip() {
    if (CBottle* first = PeekBottle(0)) {
        // d is the first bottle's surplus over the target volume. The first bottle is set to the
        // target, and the surplus is then spread in array order into bottles with free space, or a
        // deficit is taken from bottles holding liquid. For example, first at 5 with target 4
        // gives d = 1: a bottle with 0.5 free takes 0.5, and the next takes the other 0.5. Any
        // remainder that no bottle can take is dropped.
        float d = first->m_fCurVolume - m_fTargetFirstBottleVolume;
        first->m_fCurVolume = m_fTargetFirstBottleVolume;
        for (uint32_t i = 1; i < m_arrBottles.GetCount() && std::fabs(d) >= kPourEpsilon; ++i) {
            CBottle* b = m_arrBottles.GetAt(i);
            if (d > 0.0f) {
                const float free = b->m_fMaxVolume - b->m_fCurVolume;
                if (free <= 0.0f) continue;
                const float take = free < d ? free : d;
                b->m_fCurVolume += take;
                d -= take;
            } else if (b->m_fCurVolume > 0.0f) {
                const float give = b->m_fCurVolume < -d ? b->m_fCurVolume : -d;
                b->m_fCurVolume -= give;
                d += give;
            }
        }
    }
    // The puzzle counts as solved whether or not the volumes could be matched.
    CompleteGame();
    m_blSolved = true;
}

int32_t CGGamePourLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from the base update ends this update before any animation or pour moves.
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    // Both animations advance every update, whether or not any bottle holds a role.
    for (CGSpriteAnimation* animation : {m_pAnimIntake, m_pAnimOuttake})
        if (animation) UpdateSpriteAnimation(animation, dt, nullptr, nullptr);
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        m_arrBottles.GetAt(i)->Update(dt, m_fPourSpeed);
    CBottle* first = PeekBottle(0);
    // The check runs after the bottles advance, so the update that ends the last pour can already
    // solve the puzzle.
    if (!m_blSolved && first && !IsBusy() &&
        std::fabs(first->m_fCurVolume - m_fTargetFirstBottleVolume) <= kPourEpsilon) {
        CompleteGame();
        m_blSolved = true;
    }
    return 0;
}

bool CGGamePourLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Pushes the puzzle placement; the matching pop comes after the loop.
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        b->Render(renderer, alpha);
        // A source shows the outtake animation and a target the intake animation. This includes a
        // source only chosen and not yet pouring. m_vCheckAnimPos is in puzzle coordinates,
        // because the bottle's own translation has already been popped.
        for (int32_t role : {CBottle::Role_Source, CBottle::Role_Target}) {
            CGSpriteAnimation* animation = role == CBottle::Role_Source ? m_pAnimOuttake : m_pAnimIntake;
            if (!animation || b->m_nRole != role) continue;
            CGMatrix at;
            at.SetTranslation(b->m_vCheckAnimPos.x, b->m_vCheckAnimPos.y, 0.0f);
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(at);
            SetSpriteAnimationAlpha(animation, alpha);
            DrawSpriteAnimation(animation, renderer);
            renderer->PopWorldMatrix();
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Device resources ----

GameGeometrySlots CGGamePourLevelObject::BottleSlots() {
    // The slots are gathered anew on each call, so they always match the current bottle array.
    GameGeometrySlots slots;
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        m_arrBottles.GetAt(i)->AppendSlots(slots);
    return slots;
}

void CGGamePourLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager*) {
    BuildGeometries(BottleSlots(), renderer);
    for (CGSpriteAnimation* animation : {m_pAnimIntake, m_pAnimOuttake})
        if (animation) SpriteAnimationCreateResources(animation, renderer);
}

void CGGamePourLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The base resources are recreated before the bottle geometries and animations.
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries(BottleSlots(), renderer, kind);
    for (CGSpriteAnimation* animation : {m_pAnimIntake, m_pAnimOuttake})
        if (animation) SpriteAnimationOnRecreateResources(animation, renderer, kind);
}

void CGGamePourLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries(BottleSlots(), renderer, kind);
    for (CGSpriteAnimation* animation : {m_pAnimIntake, m_pAnimOuttake})
        if (animation) SpriteAnimationOnFreeResources(animation, renderer, kind);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGamePourLevelObject)

void CGGamePourLevelObject::WriteMedia(CGRecordWriter& w) {
    WriteGameAnimation(w, m_pAnimIntake, u"intake animation");
    WriteGameAnimation(w, m_pAnimOuttake, u"outtake animation");
}

void CGGamePourLevelObject::ReadMedia(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                      bool build) {
    ReadGameAnimation(r, &m_pAnimIntake, renderer, sound, build, u"intake animation");
    ReadGameAnimation(r, &m_pAnimOuttake, renderer, sound, build, u"outtake animation");
}

void CGGamePourLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Version word; ReadGame reads any value.
    w.WriteInt32(1);
    WriteGameNamesHead(w, *this, {&m_strSndPourFilename, &m_strCantPourSndEffectFilename});
    w.WriteBool8(m_blSolved);
    w.WriteFloat(m_fPourSpeed);
    w.WriteFloat(m_fTargetFirstBottleVolume);
    // The state record keeps the animations and the geometries in its second stream.
    if (!state) WriteMedia(w);
    // The count, then for each bottle a presence word of 1 and its fields.
    w.WriteInt32(GetBottleCount());
    for (uint32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        w.WriteInt32(1);
        m_arrBottles.GetAt(i)->Write(w, !state);
    }
}

void CGGamePourLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                     CGSndManager* sound, bool createResources) {
    r.ReadInt32(); // any version reads
    ReadGameNamesHead(r, *this, {&m_strSndPourFilename, &m_strCantPourSndEffectFilename});
    m_blSolved = r.ReadBool8();
    m_fPourSpeed = r.ReadFloat();
    m_fTargetFirstBottleVolume = r.ReadFloat();
    if (!state) ReadMedia(r, renderer, sound, createResources);
    // The old bottles are dropped before the list is read.
    m_arrBottles.ReleaseAll();
    // A bottle's state part takes 69 bytes; the level record adds three presence words.
    const int32_t count = r.ReadListCount(state ? 69 : 81);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CBottle* bottle = AddBottle();
        // A failed append fails the whole read.
        if (!bottle) {
            r.Fail(u"bottles");
            return;
        }
        // The presence word is read and discarded.
        r.ReadInt32();
        bottle->Read(r, !state, renderer, createResources);
    }
    // Services and sounds are set up only after a complete read; SetServices comes first so
    // LoadSounds can use them.
    if (!r.Ok()) return;
    SetServices(renderer, sound);
    LoadSounds();
}

bool CGGamePourLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The second stream holds the animations, then each bottle's presence word and three
    // geometries, in the order LoadState reads them. The main part, written by WriteGame with
    // state set, carries none of these.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) {
        WriteMedia(w);
        for (uint32_t i = 0; i < m_arrBottles.GetCount() && w.Ok(); ++i) {
            w.WriteInt32(1);
            for (CGExpSimpleGeometryR* g : m_arrBottles.GetAt(i)->m_pGeom)
                WriteGameGeometry(w, g, u"bottle geometry");
        }
    });
}

bool CGGamePourLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                      CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& r) {
        ReadMedia(r, renderer, sound, flag != 0);
        // Walks the bottles already made by the main part, so that part's bottle count governs how
        // many geometry sets are read.
        for (uint32_t i = 0; i < m_arrBottles.GetCount() && r.Ok(); ++i) {
            r.ReadInt32();
            for (TRefPtr<CGExpSimpleGeometryR>& g : m_arrBottles.GetAt(i)->m_pGeom)
                ReadGameGeometry(r, &g, renderer, flag != 0, u"bottle geometry");
        }
    });
}

// ---- Properties ----

constinit const CGParamRow CGGamePourLevelObject::s_paramRows[] = {
    ParamSection(u"GamePour Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGamePourLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGamePourLevelObject::m_rcGame>(),
    ParamRow(u"m_fTargetFirstBottleVolume", EPT_FLOAT, u"Target 1-Bottle Volume")
        .Member<&CGGamePourLevelObject::m_fTargetFirstBottleVolume>(),
    ParamRow(u"m_fPourSpeed", EPT_FLOAT, u"Pour Speed").Member<&CGGamePourLevelObject::m_fPourSpeed>(),
    MiniGameSoundRow<&CGGamePourLevelObject::m_strCantPourSndEffectFilename>(
        u"m_strCantPourSndEffectFilename", u"CantMove Snd Filename"),
    MiniGameSoundRow<&CGGamePourLevelObject::m_strSndPourFilename>(u"m_strSndPourFilename", u"Snd Filename"),
    GameAnimationRow<&CGGamePourLevelObject::m_pAnimIntake>(u"m_pAnimIntake", u"Anim Intake"),
    GameAnimationRow<&CGGamePourLevelObject::m_pAnimOuttake>(u"m_pAnimOuttake", u"Anim Outtake"),
    ParamRow(u"m_arrBottles", EPT_ARRAY, u"Bottles"),
    MiniGameCommandRow<&CGGamePourLevelObject::Start>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGamePourLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamRow(u"m_btnHelp", EPT_HELP_TEXT, u"Info").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(
            u"Target Bottle is 1-st array element.\nshow_target_bottle\nhide_target_bottle");
    }),
    ParamSectionEnd(u"__GamePour Level Object"),
};
constinit const CGParamTable CGGamePourLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
