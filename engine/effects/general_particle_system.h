// Particle kind 0: textured squares born at random points of a rectangle or region, moving,
// spinning, growing and fading over their lives, dying at the end of their life, at size 0 or
// outside a clip rectangle, and born again up to a number of life cycles.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/particle_parts.h"
#include "engine/effects/textured_particle_system.h"

namespace DI20 {

class CGERMaterial;
struct CVertexCT1;

struct CGeneralPSEmitter : CPSEmitterMotion {
    int32_t m_nParticlesCount = 32;
    CGFloatRange m_fLifeTime{7.0f, 16.0f};
    CGFloatRange m_fBornWaiting{0.0f, 0.0f};
    int32_t m_nMaxLifeCycles = 100000;
    CGFloatRange m_fStartSize{10.0f, 12.0f};
    CGFloatRange m_fMaxSize{32.0f, 32.0f};
    CGColor m_vColorStart{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fInitAngelVelocity = 12.0f;
    float m_fInitSizeVelocity = 48.0f;
    float m_fInitSizeVelocityDisp = 16.0f;
    float m_fInitSizeAccel = 8.0f;
    float m_fInitSizeAccelDisp = 4.0f;
    int32_t m_nEnableSmallSizeDead = 1;

    bool Save(CGFile& file) const;
    bool Load(CGFile& file);
};

struct CGeneralParticle {
    CGVec3 vPos;
    CGVec3 vVelocity;
    CGVec3 vAccel;
    float fAngle;
    float fAngleVelocity;
    float fSizeVelocity;
    float fSizeAccel;
    float fSizeSign;
    float fSize;
    float fMaxSize;
    float fMinSize;
    float fAge;
    float fDuration;
    int32_t nLifeCycles;
    int32_t nState;
    uint32_t dwColor;
    float fU0, fU1, fV0, fV1;
};

class CGeneralParticleSystem : public TParticleKind<CGeneralParticle, CGeneralPSEmitter> {
public:
    explicit CGeneralParticleSystem(CGERenderer* renderer);

    int32_t GetClassID() override { return 1; }
    const CGParamTable* GetParamTable() override { return &s_generalTable; }

    bool Update(float dt, ParticleEventCallback callback, void* userData) override;
    CGeneralParticleSystem* Clone() override;

protected:
    ~CGeneralParticleSystem() override = default;

private:
    void BornParticle(CGeneralParticle& particle) override;
    ps_parts::CQuadSource QuadOf(const CGeneralParticle& particle) const override;

    static const CGParamRow s_generalRows[];
    static const CGParamTable s_generalTable;
};

// Registers the particle kinds of this library.
void RegisterParticleSystemClasses();

} // namespace DI20
