// The particle and wave kinds.
#include "engine/core/cg_file.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material_services.h"
#include "engine/render/renderer.h"

namespace DI20 {

// ---- Particle ------------------------------------------------------------------------------------

CGERParticleMaterial::~CGERParticleMaterial() {
    // Qualified so this class's version runs, dropping the diffuse texture and every parameter
    // handle before the base release.
    CGERParticleMaterial::ReleaseAll();
}

bool CGERParticleMaterial::Init(CGERenderer* pRenderer, CGParticleExpMaterial* pDesc, int32_t nPool,
                                bool blCreate) {
    return InitDesc(pRenderer, pDesc, nPool, blCreate, false);
}

CGParticleExpMaterial* CGERParticleMaterial::MakeDefaultDesc() {
    return new CGParticleExpMaterial();
}

void CGERParticleMaterial::ReleaseAll() {
    m_pTexDiffuse = nullptr;
    m_hWVP = m_hTexDiffuse = m_hForcedRGBA = nullptr;
    for (D3DXHANDLE& h : m_hStates)
        h = nullptr;
    TGERDescMaterial::ReleaseAll();
}

uint32_t CGERParticleMaterial::Begin() {
    if (m_pEffect == nullptr || m_pRenderer == nullptr) return 0;
    // A null device texture from UseMaterialTexture is bound as null, which leaves the sampler
    // without a texture.
    m_pEffect->SetTexture(m_hTexDiffuse, UseMaterialTexture(m_pTexDiffuse, m_pRenderer));
    SetMaterialMatrix(m_pEffect, m_hWVP, m_pRenderer);
    if (m_pDesc != nullptr) {
        // Handed over as stored: the effect draws values outside its lists with the defaults.
        for (int i = 0; i < EGPS_Count; ++i)
            m_pEffect->SetInt(m_hStates[i], m_pDesc->m_nStates[i]);
        // The forced colour, like the states, is set only when a description exists.
        SetMaterialColor(m_pEffect, m_hForcedRGBA, m_Color);
    }
    // All parameters must be set before BeginEffect, whose result Begin passes back.
    return BeginEffect();
}

bool CGERParticleMaterial::Save(CGFile* pFile) {
    if (!IsWritable(pFile) || m_pDesc == nullptr) return false;
    return m_pDesc->Save(pFile);
}

void CGERParticleMaterial::OnCreateResources(int32_t nResType) {
    // The texture loads even when fetching the effect fails; handles are looked up only when an
    // effect exists.
    LoadDiffuseTexture(nResType, m_pTexDiffuse);
    FetchEffect();
    if (m_pEffect != nullptr) {
        m_hWVP = Handle("g_mtrxWVP");
        m_hTexDiffuse = Handle("g_texDiffuse");
        for (int i = 0; i < EGPS_Count; ++i)
            m_hStates[i] = Handle(kParticleStateNames[i]);
        m_hForcedRGBA = Handle("g_vForcedRGBA");
        SelectTechnique();
    }
}

void CGERParticleMaterial::OnReleaseResources(int32_t nResType) {
    // The handles are cleared only when ReleaseKind returns true; otherwise they stay as they
    // were.
    if (!ReleaseKind(nResType, {&m_pTexDiffuse})) return;
    m_hWVP = m_hTexDiffuse = m_hForcedRGBA = nullptr;
    for (D3DXHANDLE& h : m_hStates)
        h = nullptr;
}

// ---- Wave ----------------------------------------------------------------------------------------

bool CGERWaveMaterial::Init(CGERenderer* pRenderer, CGWaveExpMaterial* pDesc, int32_t nPool, bool blCreate) {
    // Forwards to the particle Init, passing the wave description as its particle base.
    return CGERParticleMaterial::Init(pRenderer, pDesc, nPool, blCreate);
}

CGParticleExpMaterial* CGERWaveMaterial::MakeDefaultDesc() {
    return new CGWaveExpMaterial();
}

CGWaveExpMaterial* CGERWaveMaterial::GetWaveDesc() const {
    return static_cast<CGWaveExpMaterial*>(m_pDesc.Get());
}

CGERMaterial* CGERWaveMaterial::Clone() {
    CGERWaveMaterial* pClone = new CGERWaveMaterial();
    // Passes the same description pointer, renderer and pool, with create true so resources are
    // built at once.
    pClone->Init(m_pRenderer, GetWaveDesc(), m_nPool, true);
    return pClone;
}

uint32_t CGERWaveMaterial::Begin() {
    CGWaveExpMaterial* pDesc = GetWaveDesc();
    if (m_pEffect == nullptr || m_pRenderer == nullptr || pDesc == nullptr) return 0;
    // Packs size xy and speed xy into one vector: size (2, 3) and speed (0.5, 1) go in as (2, 3,
    // 0.5, 1).
    const D3DXVECTOR4 sizeSpeed = {pDesc->m_vWaveSize.x, pDesc->m_vWaveSize.y, pDesc->m_vWaveSpeed.x,
                                   pDesc->m_vWaveSpeed.y};
    m_pEffect->SetVector(m_hWaveSizeSpeed, &sizeSpeed);
    const D3DXVECTOR4 alphaWave = {pDesc->m_fAlphaBase, pDesc->m_fSinAlphaFactor, pDesc->m_fSinAlphaArg1,
                                   pDesc->m_fSinAlphaTimeSpeed};
    m_pEffect->SetVector(m_hAlphaWave, &alphaWave);
    // Time is scaled by the common speed: speed 2 at 10 s of total time gives g_fTime 20.
    m_pEffect->SetFloat(m_hTime, pDesc->m_fCommonSpeed * m_pRenderer->GetTotalTime());
    // The wave values are set first; the particle Begin then binds texture, matrix, states and
    // colour and begins the effect.
    return CGERParticleMaterial::Begin();
}

void CGERWaveMaterial::OnCreateResources(int32_t nResType) {
    CGERParticleMaterial::OnCreateResources(nResType);
    if (m_pEffect != nullptr) {
        m_hTime = Handle("g_fTime");
        m_hWaveSizeSpeed = Handle("g_vWaveSizeSpeed");
        m_hAlphaWave = Handle("g_vAlphaWave");
    }
}

void CGERWaveMaterial::OnReleaseResources(int32_t nResType) {
    CGERParticleMaterial::OnReleaseResources(nResType);
    // The wave handles clear only for nEDXRT_Pure, while the base clears its own handles whenever
    // ReleaseKind returns true.
    if (nResType == nEDXRT_Pure) m_hTime = m_hWaveSizeSpeed = m_hAlphaWave = nullptr;
}

} // namespace DI20
