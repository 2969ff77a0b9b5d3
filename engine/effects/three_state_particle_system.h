// Particle kind 1: particles pass through a start, middle and end size and colour over their
// lives, the middle points drawn per particle; births, tiles, drawing and records as kind 0.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/particle_parts.h"
#include "engine/effects/textured_particle_system.h"

namespace DI20 {

class CGERMaterial;
struct CVertexCT1;

struct C3StatePSEmitter : CPSEmitterMotion {
    int32_t m_nParticlesCount = 32;
    CGFloatRange m_fLifeTime{7.0f, 16.0f};
    CGFloatRange m_fBornWaiting{0.0f, 0.0f};
    int32_t m_nMaxLifeCycles = 100000;
    CGFloatRange m_fMass{1.0f, 1.0f};
    CGFloatRange m_fViscosity{0.0f, 0.0f};
    CGFloatRange m_fStartSize{10.0f, 12.0f};
    CGFloatRange m_fMidSize{24.0f, 24.0f};
    CGFloatRange m_fEndSize{32.0f, 32.0f};
    CGFloatRange m_fSizeMidPercent{0.5f, 0.5f};
    CGColor m_vColorStart{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorMid{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    CGFloatRange m_fColorMidPercent{0.5f, 0.5f};
    float m_fInitAngelVelocity = 12.0f;
    bool m_blAngelVelocityOneDirection = false;

    bool Save(CGFile& file) const;
    bool Load(CGFile& file);
};

// A particle sized through three keys (start, middle, end).
struct CKeyedParticle {
    CGVec3 vPos;
    CGVec3 vVelocity;
    CGVec3 vAccel;
    float fMass;
    float fViscosity;
    float fAngle;
    float fAngleVelocity;
    float fSizeMidPercent;
    float fSize;
    float fEndSize;
    float fMidSize;
    float fStartSize;
    float fAge;
    float fDuration;
    int32_t nLifeCycles;
    int32_t nState;
    uint32_t dwColor;
};

// The draws of a keyed particle after its spin: mass, viscosity, the start size (its size), the
// middle and end sizes and the size's middle point.
void BornKeys(CKeyedParticle& p, const CGFloatRange& mass, const CGFloatRange& viscosity,
              const CGFloatRange& start, const CGFloatRange& middle, const CGFloatRange& end,
              const CGFloatRange& midPoint);

struct C3StateParticle : CKeyedParticle {
    float fColorMidPercent;
    float fU0, fU1, fV0, fV1;
};

class C3StateParticleSystem : public TParticleKind<C3StateParticle, C3StatePSEmitter> {
public:
    explicit C3StateParticleSystem(CGERenderer* renderer);

    int32_t GetClassID() override { return 2; }
    const CGParamTable* GetParamTable() override { return &s_3StateTable; }

    bool Update(float dt, ParticleEventCallback callback, void* userData) override;
    C3StateParticleSystem* Clone() override;

protected:
    ~C3StateParticleSystem() override = default;

private:
    void BornParticle(C3StateParticle& particle) override;
    ps_parts::CQuadSource QuadOf(const C3StateParticle& particle) const override;

    static const CGParamRow s_3StateRows[];
    static const CGParamTable s_3StateTable;
};

} // namespace DI20
