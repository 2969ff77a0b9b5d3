// Particle kind 2: sizes through three keys drawn from ranges, colours from a colour line over the
// particle's life, the whole texture rectangle on every particle, no bursts, and particles without
// a waiting time born again in the update in which they die.
#pragma once

#include "engine/core/color_line.h"
#include "engine/effects/particle_parts.h"
#include "engine/effects/textured_particle_system.h"
#include "engine/effects/three_state_particle_system.h"

namespace DI20 {

struct CVertexCT1;

struct CExtPSEmitter : CPSEmitterMotion {
    int32_t m_nParticlesCount = 32;
    CGFloatRange m_vLifeTime{7.0f, 16.0f};
    CGFloatRange m_vBornWaiting{0.0f, 0.0f};
    int32_t m_nMaxLifeCycles = 100000;
    CGFloatRange m_vMass{1.0f, 1.0f};
    CGFloatRange m_vViscosity{0.0f, 0.0f};
    float m_fStartSizeMin = 10.0f, m_fStartSizeMax = 12.0f;
    float m_fMidSizeMin = 24.0f, m_fMidSizeMax = 24.0f;
    float m_fEndSizeMin = 32.0f, m_fEndSizeMax = 32.0f;
    float m_fSizeMidPercentMin = 0.5f, m_fSizeMidPercentMax = 0.5f;
    CGColorLine m_vColorLine;
    float m_fInitAngelVelocity = 12.0f;

    bool Save(CGFile& file) const;
    // The colour keys are inserted into those already held.
    bool Load(CGFile& file);
};

struct CExtParticle : CKeyedParticle {};

class CExtParticleSystem : public TParticleKind<CExtParticle, CExtPSEmitter> {
public:
    explicit CExtParticleSystem(CGERenderer* renderer);

    int32_t GetClassID() override { return 3; }
    const CGParamTable* GetParamTable() override { return &s_extTable; }

    bool Update(float dt, ParticleEventCallback callback, void* userData) override;
    CExtParticleSystem* Clone() override;

protected:
    ~CExtParticleSystem() override = default;

private:
    void BornParticle(CExtParticle& particle) override;
    ps_parts::CQuadSource QuadOf(const CExtParticle& particle) const override;

    static const CGParamRow s_extRows[];
    static const CGParamTable s_extTable;
};

} // namespace DI20
