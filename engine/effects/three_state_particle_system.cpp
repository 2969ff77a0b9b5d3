/*
 * Implements the particle kind whose size and colour pass through start, middle and end keys. The
 * emitter block is saved at version 5 and can be loaded from any version, reading only the fields
 * that version holds. The property table lists the look rows and the emitter rows, some with
 * setters that clamp ranges, and chains to CParticleSystem's table. Each birth draws a tile,
 * motion, spin, the size keys and the colour's middle point. Each Update moves particles through
 * UpdateParticles with bursts on, resizing and recolouring them through ThreeKeys.
 */
#include "engine/effects/three_state_particle_system.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_parts.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"

#include <initializer_list>

namespace DI20 {

using namespace ps_parts;

namespace {

// Each end of a middle point strictly inside (0, 1).
CGFloatRange InsideUnit(CGFloatRange range) {
    // Both ends are visited through pointers into the local copy. For example, {0, 1} comes back
    // as {0.001, 0.999}, while {0.3, 0.7} is unchanged.
    for (float* end : {&range.fMin, &range.fMax}) {
        if (*end <= 0.0f) *end = 0.001f;
        if (*end >= 1.0f) *end = 0.999f;
    }
    return range;
}

// Raises each end to floor separately, without reordering them. For example, {-1, 2} with floor
// 0.00001 gives {0.00001, 2}.
CGFloatRange AtLeast(CGFloatRange range, float floor) {
    if (range.fMin < floor) range.fMin = floor;
    if (range.fMax < floor) range.fMax = floor;
    return range;
}

} // namespace

// ---- emitter block ----

bool C3StatePSEmitter::Save(CGFile& file) const {
    CGRecordWriter w(file, u"C3StatePSEmitter::Save");
    w.WriteInt32(5);
    // The waiting range is split: its maximum goes in the life head and its minimum later, after
    // the motion block. Load reads both from the same places.
    WriteLifeHead(w, m_nParticlesCount, m_fLifeTime, m_fBornWaiting.fMax, m_nMaxLifeCycles);
    for (const CGFloatRange* range : {&m_fStartSize, &m_fEndSize}) {
        w.WriteFloat(range->fMin);
        w.WriteFloat(range->fMax);
    }
    w.WriteColor(m_vColorStart);
    w.WriteColor(m_vColorEnd);
    w.WriteFloat(m_fInitAngelVelocity);
    WriteMotion(w);
    w.WriteFloat(m_fBornWaiting.fMin);
    w.WriteColor(m_vColorMid);
    for (const CGFloatRange* range :
         {&m_fColorMidPercent, &m_fMidSize, &m_fSizeMidPercent, &m_fMass, &m_fViscosity}) {
        w.WriteFloat(range->fMin);
        w.WriteFloat(range->fMax);
    }
    w.WriteBool8(m_blAngelVelocityOneDirection);
    return w.Ok();
}

bool C3StatePSEmitter::Load(CGFile& file) {
    CGRecordReader r(file, u"C3StatePSEmitter::Load");
    // Fields newer than the stored version are not read and keep their current values. Members are
    // assigned as they are read, so a false result can leave the emitter partly changed.
    const int32_t version = r.ReadInt32();
    auto range = [&r](CGFloatRange& out) {
        out.fMin = r.ReadFloat();
        out.fMax = r.ReadFloat();
    };
    ReadLifeHead(r, m_nParticlesCount, m_fLifeTime, m_fBornWaiting.fMax, m_nMaxLifeCycles);
    range(m_fStartSize);
    range(m_fEndSize);
    m_vColorStart = r.ReadColor();
    m_vColorEnd = r.ReadColor();
    m_fInitAngelVelocity = r.ReadFloat();
    ReadMotion(r);
    m_fBornWaiting.fMin = r.ReadFloat();
    // Versions 4 and above hold a full colour.
    if (version > 3) {
        m_vColorMid = r.ReadColor();
    } else {
        // Older blocks hold red, green and blue; the alpha keeps its value.
        m_vColorMid.r = r.ReadFloat();
        m_vColorMid.g = r.ReadFloat();
        m_vColorMid.b = r.ReadFloat();
    }
    range(m_fColorMidPercent);
    range(m_fMidSize);
    range(m_fSizeMidPercent);
    // Mass is present from version 2, viscosity from 3, and the single-direction flag from 5.
    if (version > 1) range(m_fMass);
    if (version > 2) range(m_fViscosity);
    if (version >= 5) m_blAngelVelocityOneDirection = r.ReadBool8();
    return r.Ok();
}

// ---- properties ----

#define EMITTER_ROW(member, type, caption) PS_EMITTER_ROW(C3StateParticleSystem, member, type, caption)
// The setter stores the clamp expression, in which `range` is the incoming value, and always
// succeeds. The getter returns the emitter's member unchanged.
#define EMITTER_CLAMPED_ROW(member, caption, clamp)                                                          \
    ParamRow(u## #member, EPT_FLOAT_RANGE, caption)                                                          \
        .Get([](CEditParams* self, void* out) {                                                              \
            *static_cast<CGFloatRange*>(out) = static_cast<C3StateParticleSystem*>(self)->Emitter().member;  \
        })                                                                                                   \
        .Set([](CEditParams* self, const void* value) -> bool {                                              \
            const CGFloatRange& range = *static_cast<const CGFloatRange*>(value);                            \
            static_cast<C3StateParticleSystem*>(self)->Emitter().member = clamp;                             \
            return true;                                                                                     \
        })

// The look section comes first (texture rectangle, tile counts, read-only material), then the
// emitter section. s_3StateTable chains these rows to CParticleSystem's table.
constinit const CGParamRow C3StateParticleSystem::s_3StateRows[] = {
    ParamSection(u"3StateParticleSystem"),
    ParamRow(u"m_fImgTURect", EPT_INT_RECT, u"Tex coords").Get(&GetTexelsRow).Set(&SetTexelsRow),
    PS_TILE_ROWS(C3StateParticleSystem),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material").ReadOnly().Get(&GetMaterialRow),
    ParamSection(u"3StateParticleSystem_emitter"),
    PS_LIFE_ROWS(C3StateParticleSystem, m_fLifeTime, m_fBornWaiting),
    EMITTER_CLAMPED_ROW(m_fMass, u"Particle mass", AtLeast(range, 0.00001f)),
    EMITTER_CLAMPED_ROW(m_fViscosity, u"Viscosity", AtLeast(range, 0.0f)),
    EMITTER_ROW(m_fStartSize, EPT_FLOAT_RANGE, u"Start Size"),
    EMITTER_ROW(m_fMidSize, EPT_FLOAT_RANGE, u"Mid Size"),
    EMITTER_ROW(m_fEndSize, EPT_FLOAT_RANGE, u"End Size"),
    EMITTER_CLAMPED_ROW(m_fSizeMidPercent, u"MidSize point", InsideUnit(range)),
    EMITTER_ROW(m_vColorStart, EPT_COLOR, u"Start Color"),
    EMITTER_ROW(m_vColorMid, EPT_COLOR, u"Mid Color"),
    EMITTER_ROW(m_vColorEnd, EPT_COLOR, u"End Color"),
    EMITTER_CLAMPED_ROW(m_fColorMidPercent, u"MidColor point", InsideUnit(range)),
    EMITTER_ROW(m_fInitAngelVelocity, EPT_FLOAT, u"Init Angel Velocity"),
    EMITTER_ROW(m_blAngelVelocityOneDirection, EPT_BOOL, u"Angel Velocity Single Direction"),
    PS_MOTION_ROWS(C3StateParticleSystem),
    ParamSectionEnd(u"__3StateParticleSystem_emitter"),
    ParamSectionEnd(u"__3StateParticleSystem"),
};
constinit const CGParamTable C3StateParticleSystem::s_3StateTable =
    ParamTable(s_3StateRows, &CParticleSystem::s_paramTable);

#undef EMITTER_ROW
#undef EMITTER_CLAMPED_ROW

// Full records use look version 2, and this kind uses tiles.
C3StateParticleSystem::C3StateParticleSystem(CGERenderer* renderer)
    : TParticleKind(EPST_3STATE, renderer, 2, true) {}

// ---- life ----

void C3StateParticleSystem::BornParticle(C3StateParticle& p) {
    // BornLife comes last. It reads nState, which the caller sets before each birth, to choose
    // between the waiting and life ranges.
    const C3StatePSEmitter& e = m_Emitter;
    DrawTile(p.fU0, p.fU1, p.fV0, p.fV1);
    BornMotion(*this, e, p.vPos, p.vVelocity, p.vAccel);
    BornSpin(e.m_fInitAngelVelocity, e.m_blAngelVelocityOneDirection, p.fAngle, p.fAngleVelocity);
    BornKeys(p, e.m_fMass, e.m_fViscosity, e.m_fStartSize, e.m_fMidSize, e.m_fEndSize, e.m_fSizeMidPercent);
    p.fColorMidPercent = Draw(e.m_fColorMidPercent);
    BornLife(p, e.m_vColorStart, e.m_fBornWaiting, e.m_fLifeTime);
}

void BornKeys(CKeyedParticle& p, const CGFloatRange& mass, const CGFloatRange& viscosity,
              const CGFloatRange& start, const CGFloatRange& middle, const CGFloatRange& end,
              const CGFloatRange& midPoint) {
    p.fMass = Draw(mass);
    p.fViscosity = Draw(viscosity);
    p.fStartSize = Draw(start);
    // The current size starts at the start size, so a particle has a size before its first update.
    p.fSize = p.fStartSize;
    p.fMidSize = Draw(middle);
    p.fEndSize = Draw(end);
    p.fSizeMidPercent = Draw(midPoint);
}

bool C3StateParticleSystem::Update(float dt, ParticleEventCallback callback, void* userData) {
    const auto& e = m_Emitter;
    // Bursts are on, so births follow BeginBirths, MayBear and AfterBirth. The look step returns
    // false, so it never ends a particle early; life and the clip rectangle decide that. Key
    // colours are read from the emitter at every step, while both middle points come from the
    // particle's own draws.
    return UpdateParticles(
        m_arrParticles, e, dt, true, [this](auto& p) { BornParticle(p); },
        [&e](auto& p, float t) {
            p.fSize = ThreeKeys(t, p.fSizeMidPercent, p.fStartSize, p.fMidSize, p.fEndSize);
            p.dwColor = Color4fToARGB(
                ThreeKeys(t, p.fColorMidPercent, e.m_vColorStart, e.m_vColorMid, e.m_vColorEnd));
            return false;
        },
        callback, userData);
}

// ---- drawing ----

ps_parts::CQuadSource C3StateParticleSystem::QuadOf(const C3StateParticle& p) const {
    // Field order follows CQuadSource: position, angle, size, colour, then the texture
    // coordinates.
    return {p.vPos, p.fAngle, p.fSize, p.dwColor, p.fU0, p.fU1, p.fV0, p.fV1};
}

C3StateParticleSystem* C3StateParticleSystem::Clone() {
    // The copy receives the look, a clone of the material and the emitter block, then a reset that
    // rebuilds its particles.
    return CloneInto(new C3StateParticleSystem(m_pRenderer));
}

} // namespace DI20
