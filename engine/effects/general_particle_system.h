// Particle kind 0: textured squares born at random points of a rectangle or region, moving,
// spinning, growing and fading over their lives, dying at the end of their life, at size 0 or
// outside a clip rectangle, and born again up to a number of life cycles.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

class CGERMaterial;
struct CVertexCT1;

struct CGeneralPSEmitter {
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
    CGVec3 m_vInitVelocity{0.0f, 0.0f, 0.0f};
    CGVec3 m_vInitVelocityDisp{80.0f, 80.0f, 0.0f};
    CGVec3 m_vInitAccel{16.0f, 16.0f, 0.0f};
    CGVec3 m_vInitAccelDisp{8.0f, 8.0f, 0.0f};
    CGRect m_rcBornArea{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    int32_t m_nClipRectEnable = 0;
    CGRect m_rcClipRect{-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    CGVec3 m_vGlobalForce{0.0f, 100.0f, 0.0f};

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

class CGeneralParticleSystem : public CParticleSystem {
public:
    explicit CGeneralParticleSystem(CGERenderer* renderer);

    int32_t GetClassID() override { return 1; }
    const CGParamTable* GetParamTable() override { return &s_generalTable; }
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    void Clear() override;
    void Reset() override;
    bool Update(float dt, ParticleEventCallback callback, void* userData) override;
    bool Render() override;
    bool GetBoundingRect(CGRect& out) override;
    bool GetEmitterRect(CGRect& out) override;
    int32_t GetParticleCount() override { return static_cast<int32_t>(m_arrParticles.GetCount()); }
    bool SetParticleCount(int32_t n) override;
    CGeneralParticleSystem* Clone() override;
    void CreateResources() override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;

    // The six vertices of an alive particle's square.
    void BuildParticleQuad(const CGeneralParticle& particle, CVertexCT1* out) const;

    CGeneralPSEmitter& Emitter() { return m_Emitter; }
    const CGeneralParticle* GetParticle(int32_t index) const {
        return m_arrParticles.GetItemPtr(static_cast<uint32_t>(index));
    }
    CGERMaterial* PeekMaterial() const { return m_pMaterial; }
    // Holds the material (null drops it).
    void SetMaterial(CGERMaterial* material);
    void SetTiles(int32_t count, int32_t w, int32_t h);
    void SetTextureRect(float left, float right, float top, float bottom);

protected:
    ~CGeneralParticleSystem() override;

    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t materialFlag) override;
    bool SaveKindSplit(CGFile* main, CGFile* second) override;
    bool LoadKindSplit(CGFile* main, CGFile* second, int32_t materialFlag) override;

private:
    void BornParticle(CGeneralParticle& particle);
    bool SaveLook(CGFile& file, bool withVersion2);
    bool LoadLook(CGFile& file, bool tiles, int32_t materialFlag);
    // The texture's size for the texel rectangle: 1024 without a material or a size.
    void TextureSize(float& w, float& h) const;

    static const CGParamRow s_generalRows[];
    static const CGParamTable s_generalTable;

    TValueArray<CGeneralParticle> m_arrParticles;
    CGeneralPSEmitter m_Emitter;
    CGERMaterial* m_pMaterial = nullptr; // counted
    int32_t m_nTilesCount = 1;
    int32_t m_nTilesW = 1;
    int32_t m_nTilesH = 1;
    float m_fImgTURect[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // left u, right u, top v, bottom v
};

// Registers the particle kinds of this library.
void RegisterParticleSystemClasses();

} // namespace DI20
