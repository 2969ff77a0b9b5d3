/*
 * Holds one particle system in m_pPS and passes resource, reset, clear and clone calls on to it.
 * Each visual update places the emitter at the effect's world translation or at the origin and
 * steps the system. A callback turns particle births and deaths into the OnBornParticle and
 * OnDeadParticle handlers. When the system dies, the effect pauses outside edit mode and runs
 * OnDeadPS. Drawing pushes the renderer's world matrix, sets the root's host matrix or multiplies
 * in the local matrix, renders and pops. The record appends a version, the emitter flag and the
 * system after the base effect's record.
 */
#include "engine/effects/particle_effect.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/held_object_row.h"
#include "engine/effects/particle_system.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Only the property named for m_pPS gets the particle-system kinds; every other name falls through
// to CGEffect.
bool IsSystem(const char16_t* name) {
    return ParamNamesEqual(name, u"m_pPS");
}

} // namespace

// Rows of the editor's "PS Effect" section. The held-object row reads m_pPS and passes a chosen
// object to SetSystem, so an object that is not a CParticleSystem arrives as null and drops the
// system.
constinit const CGParamRow CGParticleEffect::s_psRows[] = {
    ParamSection(u"PS Effect"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit Mode").Member<&CGParticleEffect::m_blEditMode>(),
    ParamRow(u"m_blMoveEmitterPos", EPT_BOOL, u"Move Emitter Position")
        .Member<&CGParticleEffect::m_blMoveEmitterPos>(),
    HeldObjectRow<CGParticleEffect, CParticleSystem, &CGParticleEffect::m_pPS, &CGParticleEffect::SetSystem>(
        u"m_pPS", u"Emitter params", 0),
    ParamSectionEnd(u"__PS Effect"),
};
// Chains to CGEffect's table, so the editor lists the base effect's rows after these.
constinit const CGParamTable CGParticleEffect::s_psTable = ParamTable(s_psRows, &CGEffect::s_paramTable);

// EFFECT_PARTICLE is the type word CopyFrom checks before it copies the particle fields from
// another effect.
CGParticleEffect::CGParticleEffect() : CGEffect(EFFECT_PARTICLE, u"ps_") {}

CGParticleEffect::~CGParticleEffect() = default;

// Three kinds for the system property; MapParticleSystemTypeIndex turns kind indices 0 to 2 into
// the registry's type numbers.
int32_t CGParticleEffect::GetObjectKindCount(const char16_t* name) {
    return IsSystem(name) ? 3 : CGEffect::GetObjectKindCount(name);
}

int32_t CGParticleEffect::GetObjectKindID(const char16_t* name, int32_t index) {
    return IsSystem(name) ? MapParticleSystemTypeIndex(index) : CGEffect::GetObjectKindID(name, index);
}

const char16_t* CGParticleEffect::GetObjectKindName(const char16_t* name, int32_t index) {
    return IsSystem(name) ? GetParticleSystemTypeName(index) : CGEffect::GetObjectKindName(name, index);
}

// Without a renderer nothing is created, false returns and the current system stays. With a
// renderer, an unregistered class id yields null, which drops the current system and returns
// false.
bool CGParticleEffect::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!IsSystem(name)) return CGEffect::CreateObjectOfKind(name, classId);
    if (!m_pRenderer) return false;
    TRefPtr<CParticleSystem> system =
        TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(classId, m_pRenderer));
    SetSystem(system.Get());
    return system.Get() != nullptr;
}

void CGParticleEffect::SetSystem(CParticleSystem* system) {
    m_pPS.Reset(system);
}

// The system is cleared, which drops its born region, before the effect lets it go; the base
// effect is cleared last.
void CGParticleEffect::Clear() {
    if (m_pPS) m_pPS->Clear();
    m_pPS = nullptr;
    CGEffect::Clear();
}

void CGParticleEffect::OnRecreateResources(int32_t kind) {
    if (m_pPS) m_pPS->OnRecreateResources(kind);
}

void CGParticleEffect::OnFreeResources(int32_t kind) {
    if (m_pPS) m_pPS->OnFreeResources(kind);
}

// Always reports success; the result of the system's own CreateResources is not looked at.
bool CGParticleEffect::CreateResources() {
    if (m_pPS) m_pPS->CreateResources();
    return true;
}

// Alive with no system at all, while the system lives, for immortal effects or in edit mode, so an
// effect without a system never ends on its own.
bool CGParticleEffect::IsAlive() {
    return !m_pPS || m_pPS->IsAlive() || (m_nFlags & EFF_IMMORTAL) || m_blEditMode;
}

void CGParticleEffect::Reset() {
    // Keeps this object referenced for the whole call, even if a reference held elsewhere is
    // released during the reset.
    TRefPtr<CGEffect> hold(this);
    if (m_pPS) m_pPS->Reset();
    CGEffect::Reset();
}

// Static callback whose `user` is the effect UpdateVisual passes. Kind 0 is a birth and kind 1 is
// a death; other kinds raise nothing. The particle's position travels in the context.
void CGParticleEffect::OnParticleEvent(CParticleEventInfo* info, void* user) {
    auto* effect = static_cast<CGParticleEffect*>(user);
    if (!info || !effect) return;
    CGEffectEventContext context;
    context.vPos.Set(info->x, info->y, info->z);
    if (info->nKind == 0) {
        context.nKind = ECK_PARTICLE_BORN;
        effect->ExecHandler(u"OnBornParticle", &context);
    } else if (info->nKind == 1) {
        context.nKind = ECK_PARTICLE_DEAD;
        effect->ExecHandler(u"OnDeadParticle", &context);
    }
}

void CGParticleEffect::UpdateVisual(float dt) {
    // Nothing happens, not even the base update, while updating is barred or there is no system.
    if (!CanUpdateVisual() || !m_pPS) return;
    TRefPtr<CGEffect> hold(this);
    CGEffect::UpdateVisual(dt);
    // A local reference keeps the system alive through the step, even if a handler replaces m_pPS.
    TRefPtr<CParticleSystem> system(m_pPS);
    if (!system || !system->IsAlive()) return;
    // With the flag, new particles start at the world translation (row 3 of the world matrix; a
    // translation of 10, 20, 0 puts them there) and old ones stay where they were born. Without it
    // the system works at the origin and drawing applies the local matrix.
    if (m_blMoveEmitterPos) {
        CGMatrix world;
        GetWorldMatrix(world);
        system->m_vPosition.Set(world.At(3, 0), world.At(3, 1), world.At(3, 2));
    } else {
        system->m_vPosition.Set(0.0f, 0.0f, 0.0f);
    }
    // The event callback is passed only when m_blRaiseEvents is set; otherwise births and deaths
    // raise no handlers.
    system->Update(dt, m_blRaiseEvents ? &OnParticleEvent : nullptr, this);
    // OnDeadPS fires only on the update where the system turns dead; later updates stop at the
    // alive check above.
    if (system->IsAlive()) return;
    // In edit mode the effect keeps running so the editor can still see it.
    if (!m_blEditMode) Pause();
    CGEffectEventContext context{ECK_PS_DEAD, m_vPos};
    ExecHandler(u"OnDeadPS", &context);
}

bool CGParticleEffect::IsDrawable() {
    if (!CGEffect::IsDrawable() || !m_pPS) return false;
    TRefPtr<CGEffect> hold(this);
    m_pRenderer->PushWorldMatrix();
    if (m_blMoveEmitterPos) {
        // GetRoot's result is adopted, so its reference is released at scope end. Particles
        // already sit at world positions here, so only the root's host matrix applies.
        TRefPtr<CGEffect> root = TRefPtr<CGEffect>::Adopt(GetRoot());
        m_pRenderer->SetWorldMatrix(root->GetHostMatrix());
    } else {
        CGMatrix local;
        BuildLocalMatrix(local, this);
        // The system was stepped at the origin, so the effect's local matrix is multiplied onto
        // the current world matrix.
        m_pRenderer->MultiplyWorldMatrix(local);
    }
    m_pPS->SetAlpha(GetAlpha());
    const bool drawn = m_pPS->Render();
    // The pop runs whatever Render returns, keeping the push and pop balanced.
    m_pRenderer->PopWorldMatrix();
    return drawn;
}

// The three particle triggers are added only when there is a system, and each is skipped if a
// handler already exists. A name the array refuses is deleted here. Returns true when the base
// effect or this code added any name.
bool CGParticleEffect::GetTriggerNames(CGStringArray& names) {
    CGEffect::GetTriggerNames(names);
    if (m_pPS) {
        for (const char16_t* trigger : {u"OnDeadPS", u"OnDeadParticle", u"OnBornParticle"}) {
            if (HasHandler(trigger)) continue;
            CGString* name = new CGString;
            name->Assign(trigger);
            if (!names.AddPointer(name)) delete name;
        }
    }
    return names.GetCount() > 0;
}

void CGParticleEffect::ExecEvent(CGEffectEvent* event, CGEffectEventContext* context) {
    // Events other than commands are dropped here and never reach CGEffect.
    if (!event || event->GetEventID() != EEV_CMD) return;
    const int32_t cmd = static_cast<CGCmdEffectEvent*>(event)->GetCmdID();
    // Born enable and disable commands are marked processed even when there is no system to
    // switch.
    if (cmd == ECMD_ENABLE_BORN || cmd == ECMD_DISABLE_BORN) {
        if (m_pPS) m_pPS->SetBornEnabled(cmd == ECMD_ENABLE_BORN);
        event->SetProcessed(true);
        return;
    }
    CGEffect::ExecEvent(event, context);
}

// Returns false without a system and leaves `out` untouched. FinishBounds turns the system's
// rectangle into `out`, in world terms when `world` is set.
bool CGParticleEffect::GetBoundingRect(CGRect& out, bool world) {
    if (!m_pPS) return false;
    CGRect rect;
    m_pPS->GetBoundingRect(rect);
    FinishBounds(out, rect, world);
    return true;
}

// Tests against the local rectangle with edges inclusive; a hit reports the effect's z as depth.
bool CGParticleEffect::HitTest(float x, float y, float& depth) {
    CGRect rect;
    if (!GetBoundingRect(rect, false)) return false;
    if (!(rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom)) return false;
    depth = m_vPos.z;
    return true;
}

CGParticleEffect* CGParticleEffect::Clone() {
    return CloneByCopyFrom(this);
}

// Base fields copy from any effect, particle fields only from one whose type word is
// EFFECT_PARTICLE. The system is cloned, so the two effects never share one. m_blEditMode is not
// copied.
void CGParticleEffect::CopyFrom(CGEffect* source) {
    if (!source || source == this) return;
    CGEffect::CopyFrom(source);
    if (source->GetTypeWord() != EFFECT_PARTICLE) return;
    auto* other = static_cast<CGParticleEffect*>(source);
    TRefPtr<CParticleSystem> clone;
    if (other->m_pPS) clone = TRefPtr<CParticleSystem>::Adopt(other->m_pPS->Clone());
    SetSystem(clone.Get());
    m_blMoveEmitterPos = other->m_blMoveEmitterPos;
}

// After the base record come version 1, the emitter flag, a presence flag and the system record,
// whose type word comes first.
bool CGParticleEffect::Save(CGFile& file) {
    if (!CGEffect::Save(file)) return false;
    CGRecordWriter w(file, u"CGParticleEffect::Save");
    w.WriteUInt32(1);
    w.WriteBool32(m_blMoveEmitterPos);
    w.WriteBool32(m_pPS != nullptr);
    if (!w.Ok()) return false;
    return !m_pPS || WriteParticleSystem(m_pPS, file);
}

bool CGParticleEffect::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager,
                            bool createResources) {
    if (!CGEffect::Load(file, renderer, sndManager, createResources)) return false;
    CGRecordReader r(file, u"CGParticleEffect::Load");
    // The version is read but not checked; every version is read the same way.
    r.ReadInt32(); // version
    m_blMoveEmitterPos = r.ReadBool32();
    const bool present = r.ReadBool32();
    if (!r.Ok()) return false;
    if (!present) return true;
    TRefPtr<CParticleSystem> system =
        TRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(file, renderer, createResources ? 1 : 0));
    if (!system) {
        WriteLog(u"CGParticleEffect::Load: the particle system of \"%s\" does not read", m_strID.GetText());
        return false;
    }
    SetSystem(system.Get());
    // The reset rolls the first emission and runs any stored pre-run time, so a loaded effect
    // starts at once.
    system->Reset();
    return true;
}

} // namespace DI20
