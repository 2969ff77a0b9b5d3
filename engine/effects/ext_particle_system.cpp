/*
 * Implements the extended particle kind: its emitter record, its editor rows and its particle
 * life. Birth draws motion, spin, mass, viscosity and three size keys with a mid point from the
 * emitter's ranges. Each update sets a particle's size through those keys and its colour from the
 * colour line at the particle's life fraction. Drawing gives every particle the system's one
 * texture rectangle. The editor setters clamp mass and viscosity to non-negative values and keep
 * the mid-size point inside (0, 1).
 */
#include "engine/effects/ext_particle_system.h"

#include "engine/core/record_io.h"
#include "engine/effects/particle_parts.h"
#include "engine/render/material.h"

#include <initializer_list>

namespace DI20 {

using namespace ps_parts;

namespace {

// Keeps the mid-size point strictly inside 0..1: 0 or below becomes 0.001, 1 or above becomes
// 0.999. For example 1.5 gives 0.999, while 0.5 passes unchanged.
float InsideUnit(float v) {
    if (v <= 0.0f) v = 0.001f;
    if (v >= 1.0f) v = 0.999f;
    return v;
}

// Clamps each end on its own and never reorders them, so {-2, 3} gives {0, 3} and {5, -1} gives
// {5, 0}.
CGFloatRange NotNegative(CGFloatRange range) {
    if (range.fMin < 0.0f) range.fMin = 0.0f;
    if (range.fMax < 0.0f) range.fMax = 0.0f;
    return range;
}

} // namespace

// ---- emitter block ----

bool CExtPSEmitter::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CExtPSEmitter::Save");
    // Version word, then count, life and waiting ranges, max cycles, start and end sizes, colour
    // line, spin and motion. The mid sizes, mid point, mass and viscosity come last. Load must
    // mirror this order field for field.
    w.WriteInt32(1);
    w.WriteInt32(m_nParticlesCount);
    for (float f : {m_vLifeTime.fMin, m_vLifeTime.fMax, m_vBornWaiting.fMin, m_vBornWaiting.fMax})
        w.WriteFloat(f);
    w.WriteInt32(m_nMaxLifeCycles);
    for (float f : {m_fStartSizeMin, m_fStartSizeMax, m_fEndSizeMin, m_fEndSizeMax})
        w.WriteFloat(f);
    // The colour line writes its own record straight to the file, so w's state is checked first.
    // This keeps the line from being written after a failed field.
    if (!w.Ok() || !m_vColorLine.Save(file)) return false;
    w.WriteFloat(m_fInitAngelVelocity);
    WriteMotion(w);
    for (float f : {m_fMidSizeMin, m_fMidSizeMax, m_fSizeMidPercentMin, m_fSizeMidPercentMax, m_vMass.fMin,
                    m_vMass.fMax, m_vViscosity.fMin, m_vViscosity.fMax})
        w.WriteFloat(f);
    return w.Ok();
}

bool CExtPSEmitter::Load(CGFile& file) {
    CGRecordReader r(file, u"CExtPSEmitter::Load");
    // The version is read but not checked, so every record is read with the one layout.
    r.ReadInt32(); // version
    m_nParticlesCount = r.ReadInt32();
    for (float* f : {&m_vLifeTime.fMin, &m_vLifeTime.fMax, &m_vBornWaiting.fMin, &m_vBornWaiting.fMax})
        *f = r.ReadFloat();
    m_nMaxLifeCycles = r.ReadInt32();
    for (float* f : {&m_fStartSizeMin, &m_fStartSizeMax, &m_fEndSizeMin, &m_fEndSizeMax})
        *f = r.ReadFloat();
    if (!r.Ok() || !m_vColorLine.Load(file)) return false;
    m_fInitAngelVelocity = r.ReadFloat();
    ReadMotion(r);
    for (float* f : {&m_fMidSizeMin, &m_fMidSizeMax, &m_fSizeMidPercentMin, &m_fSizeMidPercentMax,
                     &m_vMass.fMin, &m_vMass.fMax, &m_vViscosity.fMin, &m_vViscosity.fMax})
        *f = r.ReadFloat();
    return r.Ok();
}

// ---- properties ----

#define EMITTER_ROW(member, type, caption) PS_EMITTER_ROW(CExtParticleSystem, member, type, caption)
// Like EMITTER_ROW, but the setter passes the value through clamp before storing it. The setter
// always returns true, so an out-of-range value is corrected, never refused; the getter returns
// the stored value as it is.
#define EMITTER_CLAMPED_ROW(member, type, caption, clamp)                                                    \
    ParamRow(u## #member, type, caption)                                                                     \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<decltype(CExtPSEmitter::member)*>(out) =                                            \
                static_cast<CExtParticleSystem*>(self)->Emitter().member;                                    \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            static_cast<CExtParticleSystem*>(self)->Emitter().member =                                       \
                clamp(*static_cast<const decltype(CExtPSEmitter::member)*>(value));                          \
            return true;                                                                                     \
        })

// Section markers bracket the system rows and the emitter rows. The material row has only a getter
// because it is read-only.
constinit const CGParamRow CExtParticleSystem::s_extRows[] = {
    ParamSection(u"ExtParticleSystem"),
    ParamRow(u"m_fImgTURect", EPT_INT_RECT, u"Tex coords").Get(&GetTexelsRow).Set(&SetTexelsRow),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material").ReadOnly().Get(&GetMaterialRow),
    ParamSection(u"ExtParticleSystem_emitter"),
    PS_LIFE_ROWS(CExtParticleSystem, m_vLifeTime, m_vBornWaiting),
    EMITTER_CLAMPED_ROW(m_vMass, EPT_FLOAT_RANGE, u"Particle Mass", NotNegative),
    EMITTER_CLAMPED_ROW(m_vViscosity, EPT_FLOAT_RANGE, u"Viscosity", NotNegative),
    EMITTER_ROW(m_fStartSizeMin, EPT_FLOAT, u"Start Size Min"),
    EMITTER_ROW(m_fStartSizeMax, EPT_FLOAT, u"Start Size Max"),
    EMITTER_ROW(m_fMidSizeMin, EPT_FLOAT, u"Mid Size Min"),
    EMITTER_ROW(m_fMidSizeMax, EPT_FLOAT, u"Mid Size Max"),
    EMITTER_ROW(m_fEndSizeMin, EPT_FLOAT, u"End Size Min"),
    EMITTER_ROW(m_fEndSizeMax, EPT_FLOAT, u"End Size Max"),
    EMITTER_CLAMPED_ROW(m_fSizeMidPercentMin, EPT_FLOAT, u"MidSize point Min", InsideUnit),
    EMITTER_CLAMPED_ROW(m_fSizeMidPercentMax, EPT_FLOAT, u"MidSize point Max", InsideUnit),
    ParamRow(u"m_vColorLine", EPT_COLOR_LINE, u"Color")
        .Get([](CEditParams* self, void* out) {
            // Both directions go through CGColorLine::Assign: the getter fills the caller's line,
            // and the setter copies the caller's line into the emitter.
            static_cast<CGColorLine*>(out)->Assign(
                static_cast<CExtParticleSystem*>(self)->Emitter().m_vColorLine);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CExtParticleSystem*>(self)->Emitter().m_vColorLine.Assign(
                *static_cast<const CGColorLine*>(value));
            return true;
        }),
    EMITTER_ROW(m_fInitAngelVelocity, EPT_FLOAT, u"Init Angel Velocity"),
    PS_MOTION_ROWS(CExtParticleSystem),
    ParamSectionEnd(u"__ExtParticleSystem_emitter"),
    ParamSectionEnd(u"__ExtParticleSystem"),
};
// Chained to CParticleSystem::s_paramTable, so an editor sees these rows together with the base
// system's rows.
constinit const CGParamTable CExtParticleSystem::s_extTable =
    ParamTable(s_extRows, &CParticleSystem::s_paramTable);

#undef EMITTER_ROW
#undef EMITTER_CLAMPED_ROW

CExtParticleSystem::CExtParticleSystem(CGERenderer* renderer)
    : TParticleKind(EPST_EXTENDED, renderer, 1, false) {}

// ---- life ----

void CExtParticleSystem::BornParticle(CExtParticle& p) {
    // BornLife starts the colour at the colour line's value at 0, so a new particle shows the
    // line's first colour before any update.
    const CExtPSEmitter& e = m_Emitter;
    BornMotion(*this, e, p.vPos, p.vVelocity, p.vAccel);
    BornSpin(e.m_fInitAngelVelocity, false, p.fAngle, p.fAngleVelocity);
    BornKeys(p, e.m_vMass, e.m_vViscosity, {e.m_fStartSizeMin, e.m_fStartSizeMax},
             {e.m_fMidSizeMin, e.m_fMidSizeMax}, {e.m_fEndSizeMin, e.m_fEndSizeMax},
             {e.m_fSizeMidPercentMin, e.m_fSizeMidPercentMax});
    BornLife(p, e.m_vColorLine.GetValue(0.0f), e.m_vBornWaiting, e.m_vLifeTime);
}

bool CExtParticleSystem::Update(float dt, ParticleEventCallback callback, void* userData) {
    const auto& e = m_Emitter;
    // Dead particles are born again through BornParticle. The step lambda returns false, so in
    // this kind only UpdateParticles' own rules end a particle; size and colour just follow the
    // life fraction t.
    return UpdateParticles(
        m_arrParticles, e, dt, false, [this](auto& p) { BornParticle(p); },
        [&e](auto& p, float t) {
            p.fSize = ThreeKeys(t, p.fSizeMidPercent, p.fStartSize, p.fMidSize, p.fEndSize);
            p.dwColor = Color4fToARGB(e.m_vColorLine.GetValue(t));
            return false;
        },
        callback, userData);
}

// ---- drawing ----

ps_parts::CQuadSource CExtParticleSystem::QuadOf(const CExtParticle& p) const {
    // The texture rectangle comes from the system, not the particle, so all particles show the
    // same part of the texture.
    return {p.vPos,          p.fAngle,        p.fSize,         p.dwColor,
            m_fImgTURect[0], m_fImgTURect[1], m_fImgTURect[2], m_fImgTURect[3]};
}

CExtParticleSystem* CExtParticleSystem::Clone() {
    // A new system on the same renderer, which CloneInto fills from this one.
    return CloneInto(new CExtParticleSystem(m_pRenderer));
}

} // namespace DI20
