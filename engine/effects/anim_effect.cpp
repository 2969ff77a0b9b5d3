/*
 * Plays a sprite animation as one node of an effect tree. UpdateVisual advances the animation by
 * the scaled time step, counts finished cycles and pauses the effect once the limit is reached.
 * OnMarker turns each frame marker the animation reports into a handler call named after that
 * marker. IsDrawable draws under the effect's local matrix and combined alpha, and Save and Load
 * write this class's fields after the base record, with the animation record nested inside.
 */
#include "engine/effects/anim_effect.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/held_object_row.h"
#include "engine/render/renderer.h"
#include "engine/render/world_matrix_scope.h"

namespace DI20 {

namespace {

constexpr const char16_t* kMarkerPrefix = u"OnFrameMarker.";

// The trigger name is the prefix followed by the marker id, so marker "hit" becomes
// "OnFrameMarker.hit".
void MarkerTrigger(CGString& out, const char16_t* id) {
    out.Assign(kMarkerPrefix);
    out.Append(id);
}

} // namespace

// These editor rows chain to CGEffect's table, so the base rows appear as well; the animation row
// assigns through SetAnimation.
constinit const CGParamRow CGAnimEffect::s_animRows[] = {
    ParamSection(u"Anim Effect"),
    ParamRow(u"m_fTimeFactor", EPT_FLOAT, u"Time Factor").Member<&CGAnimEffect::m_fTimeFactor>(),
    ParamRow(u"m_nMaxLifeCycles", EPT_INT, u"Max Life Cycles").Member<&CGAnimEffect::m_nMaxLifeCycles>(),
    ParamRow(u"m_blDrawFiltered", EPT_BOOL, u"Draw Filtered").Member<&CGAnimEffect::m_blDrawFiltered>(),
    HeldObjectRow<CGAnimEffect, CGSpriteAnimation, &CGAnimEffect::m_pAnim, &CGAnimEffect::SetAnimation>(
        u"m_pAnim", u"Animation", CGSpriteAnimation::kClassID),
    ParamSectionEnd(u"__Anim Effect"),
};
constinit const CGParamTable CGAnimEffect::s_animTable = ParamTable(s_animRows, &CGEffect::s_paramTable);

CGAnimEffect::CGAnimEffect() : CGEffect(EFFECT_ANIMATION, u"anim_") {}

// Restores the time factor and cycle limit, drops the animation and zeroes the cycle count, then
// runs the base Clear.
void CGAnimEffect::Clear() {
    m_fTimeFactor = 1.0f;
    m_pAnim.Reset();
    m_nMaxLifeCycles = -1;
    m_nCycles = 0;
    CGEffect::Clear();
}

void CGAnimEffect::OnRecreateResources(int32_t kind) {
    if (m_pAnim) SpriteAnimationOnRecreateResources(m_pAnim.Get(), m_pRenderer, kind);
}

void CGAnimEffect::OnFreeResources(int32_t kind) {
    if (m_pAnim) SpriteAnimationOnFreeResources(m_pAnim.Get(), m_pRenderer, kind);
}

bool CGAnimEffect::CreateResources() {
    if (m_pAnim) SpriteAnimationCreateResources(m_pAnim.Get(), m_pRenderer);
    return true;
}

CGAnimEffect* CGAnimEffect::Clone() {
    return CloneByCopyFrom(this);
}

// A limit of zero or less means unlimited cycles. With a limit of 3, the effect is alive while 0,
// 1 or 2 cycles have finished.
bool CGAnimEffect::IsAlive() {
    return (m_nFlags & EFF_IMMORTAL) || m_nMaxLifeCycles <= 0 || m_nCycles < m_nMaxLifeCycles;
}

void CGAnimEffect::Reset() {
    // The hold keeps this effect referenced through the base Reset, which runs handlers.
    TRefPtr<CGEffect> hold(this);
    if (m_pAnim) m_pAnim->Rewind();
    m_nCycles = 0;
    CGEffect::Reset();
}

void CGAnimEffect::OnMarker(void* owner) {
    // owner is the effect passed as the callback context from UpdateVisual.
    auto* effect = static_cast<CGAnimEffect*>(owner);
    CGEffectEventContext context{ECK_FRAME_MARKER, {}};
    // A null id means no marker is pending; otherwise the marker's position goes into the context
    // passed to the handler.
    const char16_t* id = TakeSpriteAnimationMarker(effect->m_pAnim.Get(), &context.vPos);
    if (!id) return;
    CGString trigger;
    MarkerTrigger(trigger, id);
    effect->ExecHandler(trigger.GetText(), &context);
}

void CGAnimEffect::UpdateVisual(float dt) {
    if (!CanUpdateVisual() || !m_pAnim) return;
    TRefPtr<CGEffect> hold(this);
    CGEffect::UpdateVisual(dt);
    // The local reference keeps the animation alive even if a marker handler replaces m_pAnim
    // during the update.
    TRefPtr<CGSpriteAnimation> animation = m_pAnim;
    if (!animation) return;
    // Time is scaled by the factor, so dt 0.02 at factor 0.5 advances the animation by 0.01.
    // Markers reach handlers only while m_blRaiseEvents is set.
    UpdateSpriteAnimation(animation.Get(), dt * m_fTimeFactor, m_blRaiseEvents ? &OnMarker : nullptr, this);
    if (!(animation->m_nAnimFlags & SAF_CycleDone)) return;
    ++m_nCycles;
    // With a limit of 2, the second finished cycle pauses the effect, and IsAlive then answers
    // false unless the effect is immortal.
    if (m_nMaxLifeCycles > 0 && m_nCycles >= m_nMaxLifeCycles) Pause();
}

bool CGAnimEffect::IsDrawable() {
    if (!CGEffect::IsDrawable() || !m_pAnim) return false;
    TRefPtr<CGEffect> hold(this);
    TRefPtr<CGSpriteAnimation> animation = m_pAnim;
    // The scope applies the local matrix only while drawing. GetAlpha folds in the fade, the
    // forced alpha and every parent's alpha.
    const CGWorldMatrixScope world(m_pRenderer, LocalMatrix());
    SetSpriteAnimationAlpha(animation.Get(), GetAlpha());
    return DrawSpriteAnimation(animation.Get(), m_pRenderer);
}

bool CGAnimEffect::GetTriggerNames(CGStringArray& names) {
    CGEffect::GetTriggerNames(names);
    for (int32_t i = 0; m_pAnim && i < m_pAnim->GetFrameCount(); ++i) {
        const char16_t* id = GetSpriteAnimFrameMarkerID(m_pAnim.Get(), i);
        if (!id) continue;
        auto* name = new CGString;
        MarkerTrigger(*name, id);
        // A name is deleted here when it already has a handler or the array cannot take it.
        if (HasHandler(name->GetText()) || !names.AddPointer(name)) delete name;
    }
    return names.GetCount() > 0;
}

bool CGAnimEffect::HitTest(float x, float y, float& depth) {
    if (!m_pAnim) return false;
    CGMatrix local;
    BuildLocalMatrix(local, this);
    return HitTestSpriteAnimation(m_pAnim.Get(), x, y, depth, local);
}

bool CGAnimEffect::GetBoundingRect(CGRect& out, bool world) {
    if (!m_pAnim) return false;
    // The animation's rectangle is read once and cached; later calls only transform the cached
    // copy.
    if (!m_blRectValid) {
        GetSpriteAnimationRect(m_rcCached, m_pAnim.Get());
        m_blRectValid = true;
    }
    FinishBounds(out, m_rcCached, world);
    return true;
}

void CGAnimEffect::CopyFrom(CGEffect* source) {
    if (!source || source == this) return;
    CGEffect::CopyFrom(source);
    // Base fields are copied from any effect type, but the animation fields only when the source
    // is also an animation effect.
    if (source->GetTypeWord() != EFFECT_ANIMATION) return;
    auto* other = static_cast<CGAnimEffect*>(source);
    // The animation is cloned, so the two effects play independently.
    m_pAnim = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(other->m_pAnim.Get()));
    m_blDrawFiltered = other->m_blDrawFiltered;
    m_fTimeFactor = other->m_fTimeFactor;
    m_nMaxLifeCycles = other->m_nMaxLifeCycles;
}

bool CGAnimEffect::Save(CGFile& file) {
    if (!CGEffect::Save(file)) return false;
    CGRecordWriter w(file, u"CGAnimEffect::Save");
    // This is record version 3; Load reads the cycle limit only from version 3 on.
    w.WriteUInt32(3);
    w.WriteBool8(m_blDrawFiltered);
    w.WriteFloat(m_fTimeFactor);
    w.WriteBool32(static_cast<bool>(m_pAnim));
    // The animation's own record sits in the middle of this one, so Load must read it at the same
    // point.
    if (!w.Ok() || (m_pAnim && !SaveSpriteAnimation(file, m_pAnim.Get()))) return false;
    w.WriteInt32(m_nMaxLifeCycles);
    return w.Ok();
}

bool CGAnimEffect::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) {
    if (!CGEffect::Load(file, renderer, sndManager, createResources)) return false;
    CGRecordReader r(file, u"CGAnimEffect::Load");
    const uint32_t version = r.ReadUInt32();
    m_blDrawFiltered = r.ReadBool8();
    m_fTimeFactor = r.ReadFloat();
    const bool present = r.ReadBool32();
    if (!r.Ok()) return false;
    if (present) {
        TRefPtr<CGSpriteAnimation> animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        if (!LoadSpriteAnimation(animation.Get(), file, renderer, sndManager, createResources)) {
            WriteLog(u"CGAnimEffect::Load: the animation of \"%s\" does not read", m_strID.GetText());
            return false;
        }
        m_pAnim = animation;
    }
    if (m_pAnim) SetSpriteAnimationFiltered(m_pAnim.Get(), m_blDrawFiltered);
    // Older records leave the cycle limit the effect already has.
    if (version >= 3) m_nMaxLifeCycles = r.ReadInt32();
    return r.Ok();
}

} // namespace DI20
