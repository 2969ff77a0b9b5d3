/*
 * Implements the general particle kind and registers all three particle kinds with their creators.
 * Birth gives each particle a texture tile, motion, spin, a size velocity and acceleration, a
 * start size and a ceiling. Each update moves the size by its velocity times a sign that flips at
 * the ceiling. When small-size death is off, the size also bounces at its start size; when it is
 * on, a shrinking particle dies at size 0. The colour blends linearly from the start colour to the
 * end colour over the life fraction.
 */
#include "engine/effects/general_particle_system.h"

#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/vertex_ct1.h"
#include "engine/effects/ext_particle_system.h"
#include "engine/effects/particle_parts.h"
#include "engine/effects/ps_born_region.h"
#include "engine/effects/three_state_particle_system.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"

#include <climits>
#include <cmath>

namespace DI20 {

using namespace ps_parts;

namespace {

CParticleSystem* NewGeneral(CGERenderer* renderer) {
    return new CGeneralParticleSystem(renderer);
}

} // namespace

// Each creator builds its system on the renderer it is given. RegisterEffectClasses calls this, so
// particle kinds exist once effect classes are registered.
void RegisterParticleSystemClasses() {
    RegisterParticleSystemType(EPST_GENERAL, &NewGeneral);
    RegisterParticleSystemType(EPST_3STATE, [](CGERenderer* renderer) -> CParticleSystem* {
        return new C3StateParticleSystem(renderer);
    });
    RegisterParticleSystemType(EPST_EXTENDED, [](CGERenderer* renderer) -> CParticleSystem* {
        return new CExtParticleSystem(renderer);
    });
}

// ---- emitter block ----

bool CGeneralPSEmitter::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CGeneralPSEmitter::Save");
    // The fields are not in member order: the waiting maximum goes in the life head, while the
    // waiting minimum and the small-size flag follow the motion block. Load mirrors this exactly.
    w.WriteInt32(1);
    WriteLifeHead(w, m_nParticlesCount, m_fLifeTime, m_fBornWaiting.fMax, m_nMaxLifeCycles);
    w.WriteFloat(m_fStartSize.fMin);
    w.WriteFloat(m_fStartSize.fMax);
    w.WriteFloat(m_fMaxSize.fMin);
    w.WriteFloat(m_fMaxSize.fMax);
    w.WriteColor(m_vColorStart);
    w.WriteColor(m_vColorEnd);
    w.WriteFloat(m_fInitAngelVelocity);
    w.WriteFloat(m_fInitSizeVelocity);
    w.WriteFloat(m_fInitSizeVelocityDisp);
    w.WriteFloat(m_fInitSizeAccel);
    w.WriteFloat(m_fInitSizeAccelDisp);
    WriteMotion(w);
    w.WriteFloat(m_fBornWaiting.fMin);
    w.WriteInt32(m_nEnableSmallSizeDead);
    return w.Ok();
}

bool CGeneralPSEmitter::Load(CGFile& file) {
    CGRecordReader r(file, u"CGeneralPSEmitter::Load");
    // The version is read but not checked, so all records share this layout.
    r.ReadInt32(); // version
    ReadLifeHead(r, m_nParticlesCount, m_fLifeTime, m_fBornWaiting.fMax, m_nMaxLifeCycles);
    m_fStartSize.fMin = r.ReadFloat();
    m_fStartSize.fMax = r.ReadFloat();
    m_fMaxSize.fMin = r.ReadFloat();
    m_fMaxSize.fMax = r.ReadFloat();
    m_vColorStart = r.ReadColor();
    m_vColorEnd = r.ReadColor();
    m_fInitAngelVelocity = r.ReadFloat();
    m_fInitSizeVelocity = r.ReadFloat();
    m_fInitSizeVelocityDisp = r.ReadFloat();
    m_fInitSizeAccel = r.ReadFloat();
    m_fInitSizeAccelDisp = r.ReadFloat();
    ReadMotion(r);
    m_fBornWaiting.fMin = r.ReadFloat();
    m_nEnableSmallSizeDead = r.ReadInt32();
    return r.Ok();
}

// ---- properties ----

#define EMITTER_ROW(member, type, caption) PS_EMITTER_ROW(CGeneralParticleSystem, member, type, caption)
#define EMITTER_BOOL_ROW(member, caption) PS_EMITTER_BOOL_ROW(CGeneralParticleSystem, member, caption)

// Unlike the extended kind, this kind has tile rows, because each particle draws its own tile.
constinit const CGParamRow CGeneralParticleSystem::s_generalRows[] = {
    ParamSection(u"GeneralParticleSystem"),
    ParamRow(u"m_fImgTURect", EPT_INT_RECT, u"Tex coords").Get(&GetTexelsRow).Set(&SetTexelsRow),
    PS_TILE_ROWS(CGeneralParticleSystem),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material").ReadOnly().Get(&GetMaterialRow),
    ParamSection(u"GeneralParticleSystem_emitter"),
    PS_LIFE_ROWS(CGeneralParticleSystem, m_fLifeTime, m_fBornWaiting),
    EMITTER_ROW(m_fStartSize, EPT_FLOAT_RANGE, u"Start Size"),
    EMITTER_ROW(m_fMaxSize, EPT_FLOAT_RANGE, u"Max Size"),
    EMITTER_ROW(m_vColorStart, EPT_COLOR, u"Start Color"),
    EMITTER_ROW(m_vColorEnd, EPT_COLOR, u"End Color"),
    EMITTER_ROW(m_fInitAngelVelocity, EPT_FLOAT, u"Init Angel Velocity"),
    EMITTER_ROW(m_fInitSizeVelocity, EPT_FLOAT, u"Init Size Velocity"),
    EMITTER_ROW(m_fInitSizeVelocityDisp, EPT_FLOAT, u"Init Size Velocity Dispersion"),
    EMITTER_ROW(m_fInitSizeAccel, EPT_FLOAT, u"Init Size Accel"),
    EMITTER_ROW(m_fInitSizeAccelDisp, EPT_FLOAT, u"Init Size Accel Dispersion"),
    EMITTER_BOOL_ROW(m_nEnableSmallSizeDead, u"Enable Zero-Size Dead"),
    PS_MOTION_ROWS(CGeneralParticleSystem),
    ParamSectionEnd(u"__GeneralParticleSystem_emitter"),
    ParamSectionEnd(u"__GeneralParticleSystem"),
};
// Chained to the base particle table, so the base rows follow these in an editor.
constinit const CGParamTable CGeneralParticleSystem::s_generalTable =
    ParamTable(s_generalRows, &CParticleSystem::s_paramTable);

#undef EMITTER_ROW
#undef EMITTER_BOOL_ROW

CGeneralParticleSystem::CGeneralParticleSystem(CGERenderer* renderer)
    : TParticleKind(EPST_GENERAL, renderer, 2, true) {}

// ---- life ----

void CGeneralParticleSystem::BornParticle(CGeneralParticle& p) {
    const CGeneralPSEmitter& e = m_Emitter;
    // Fills the particle's four texture coordinates, which QuadOf later hands to drawing.
    DrawTile(p.fU0, p.fU1, p.fV0, p.fV1);
    BornMotion(*this, e, p.vPos, p.vVelocity, p.vAccel);
    BornSpin(e.m_fInitAngelVelocity, false, p.fAngle, p.fAngleVelocity);
    // If Symmetric() gives s, the size velocity is 48 + 16s with the defaults, so s = 0.5 gives
    // 56.
    p.fSizeVelocity = e.m_fInitSizeVelocity + e.m_fInitSizeVelocityDisp * Symmetric();
    const float accelSpread = Symmetric();
    // Spread then scale: with s = -1 and RandomUnit() = 0.5, the defaults give (8 - 4) * 0.5 = 2.
    p.fSizeAccel = (e.m_fInitSizeAccel + e.m_fInitSizeAccelDisp * accelSpread) * RandomUnit();
    // The sign starts positive so the size grows first. The minimum records the start size as the
    // floor used when small-size death is off.
    p.fSizeSign = 1.0f;
    p.fSize = Draw(e.m_fStartSize);
    p.fMinSize = p.fSize;
    p.fMaxSize = Draw(e.m_fMaxSize);
    BornLife(p, e.m_vColorStart, e.m_fBornWaiting, e.m_fLifeTime);
}

bool CGeneralParticleSystem::Update(float dt, ParticleEventCallback callback, void* userData) {
    const auto& e = m_Emitter;
    return UpdateParticles(
        m_arrParticles, e, dt, true, [this](auto& p) { BornParticle(p); },
        [&e, dt](auto& p, float t) {
            // Size 10, velocity 48 and dt 0.1 give size 14.8, after which the velocity grows by
            // fSizeAccel * 0.1. The velocity only changes through acceleration; fSizeSign alone
            // turns growth into shrinking.
            p.fSize += p.fSizeSign * p.fSizeVelocity * dt;
            p.fSizeVelocity += p.fSizeAccel * dt;
            // Past the ceiling the size is pinned and the sign turns negative, so later steps
            // shrink it.
            if (p.fSize > p.fMaxSize) {
                p.fSize = p.fMaxSize;
                p.fSizeSign = -1.0f;
            }
            // With small-size death off, the particle bounces back up at its start size instead of
            // shrinking below it.
            if (!e.m_nEnableSmallSizeDead && p.fSize < p.fMinSize) {
                p.fSize = p.fMinSize;
                p.fSizeSign = 1.0f;
            }
            // Linear blend on each channel: with t = 0.25, start red 1 and end red 0, red is 0.75.
            const CGColor colour{e.m_vColorStart.r * (1.0f - t) + e.m_vColorEnd.r * t,
                                 e.m_vColorStart.g * (1.0f - t) + e.m_vColorEnd.g * t,
                                 e.m_vColorStart.b * (1.0f - t) + e.m_vColorEnd.b * t,
                                 e.m_vColorStart.a * (1.0f - t) + e.m_vColorEnd.a * t};
            p.dwColor = Color4fToARGB(colour);
            // Shrunk to nothing.
            return e.m_nEnableSmallSizeDead && p.fSize <= 0.0f && p.fSizeSign < 0.0f;
        },
        callback, userData);
}

// ---- drawing ----

ps_parts::CQuadSource CGeneralParticleSystem::QuadOf(const CGeneralParticle& p) const {
    // Unlike the extended kind, the texture coordinates come from the particle's own tile.
    return {p.vPos, p.fAngle, p.fSize, p.dwColor, p.fU0, p.fU1, p.fV0, p.fV1};
}

CGeneralParticleSystem* CGeneralParticleSystem::Clone() {
    // A new system on the same renderer, filled by CloneInto from this one.
    return CloneInto(new CGeneralParticleSystem(m_pRenderer));
}

} // namespace DI20
