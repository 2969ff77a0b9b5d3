// The effect wrapper, the simple kind, the factory and the reader.
#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material_services.h"
#include "engine/render/renderer.h"

#include <cstring>

namespace DI20 {

// Pool 0 (D3DPOOL_DEFAULT) maps to nEDXRT_Pure, and any other pool to nEDXRT_Managed. The factory
// passes 1, so its materials count as managed.
int32_t GetPoolResourceKind(int32_t nPool) {
    return nPool == 0 ? nEDXRT_Pure : nEDXRT_Managed;
}

// ---- Effect wrapper ------------------------------------------------------------------------------

CGERFXMaterial::~CGERFXMaterial() {
    // Only the effect is dropped here; ReleaseAll also detaches the renderer.
    ReleaseEffect();
}

void CGERFXMaterial::ReleaseAll() {
    ReleaseEffect();
    // With no renderer, FetchEffect and LoadPoolTexture do nothing until BindAndFetch sets one
    // again.
    SetRenderer(nullptr);
}

int32_t CGERFXMaterial::GetTextureWidth() {
    return MaterialTextureSize(PeekSizeTexture(), true);
}

int32_t CGERFXMaterial::GetTextureHeight() {
    return MaterialTextureSize(PeekSizeTexture(), false);
}

bool CGERFXMaterial::IsWritable(CGFile* pFile) {
    return pFile != nullptr && pFile->IsOpen();
}

void CGERFXMaterial::End() {
    if (m_pEffect != nullptr) m_pEffect->End();
}

void CGERFXMaterial::BeginPass(uint32_t nPass) {
    if (m_pEffect != nullptr) m_pEffect->BeginPass(nPass);
}

void CGERFXMaterial::EndPass() {
    if (m_pEffect != nullptr) m_pEffect->EndPass();
}

// Uses the first valid technique and falls back to technique 0 when the search succeeds but
// returns null; a failed search returns false and leaves the current technique in place.
bool CGERFXMaterial::SelectTechnique() {
    if (m_pEffect == nullptr) return false;
    D3DXHANDLE hTechnique = nullptr;
    if (FAILED(m_pEffect->FindNextValidTechnique(nullptr, &hTechnique))) return false;
    if (hTechnique == nullptr) hTechnique = m_pEffect->GetTechnique(0);
    return SUCCEEDED(m_pEffect->SetTechnique(hTechnique));
}

bool CGERFXMaterial::BindAndFetch(CGERenderer* pRenderer) {
    // The renderer is stored even when it is null, so BindAndFetch(nullptr) also unbinds.
    SetRenderer(pRenderer);
    if (pRenderer == nullptr) return false;
    FetchEffect();
    return true;
}

void CGERFXMaterial::FetchEffect() {
    // An effect that is already held is kept, so changing the effect file name takes a
    // ReleaseEffect first.
    if (m_pEffect != nullptr || m_pRenderer == nullptr) return;
    m_pEffect.Reset(MaterialFetchEffect(m_pRenderer, GetEffectFileName()));
}

void CGERFXMaterial::ReleaseEffect() {
    m_pEffect = nullptr;
}

D3DXHANDLE CGERFXMaterial::Handle(const char* szName) const {
    return m_pEffect != nullptr ? m_pEffect->GetParameterByName(nullptr, szName) : nullptr;
}

// m_pEffect is not checked here; callers such as CGERSimpleMaterial::Begin test it first. A failed
// Begin gives 0 passes.
uint32_t CGERFXMaterial::BeginEffect() {
    UINT passes = 0;
    if (FAILED(m_pEffect->Begin(&passes, 0))) return 0;
    return passes;
}

void CGERFXMaterial::CreateOnInit() {
    OnCreateResources(GetPoolResourceKind(m_nPool));
}

// Texture slots are cleared only when nResType matches this pool's kind, and the effect only for
// nEDXRT_Pure. With pool 1, Pure keeps the textures, releases the effect and returns true; Managed
// clears the textures and returns false.
bool CGERFXMaterial::ReleaseKind(int32_t nResType,
                                 std::initializer_list<TRefPtr<CGERTexture>*> poolTextures) {
    if (nResType == GetPoolResourceKind(m_nPool)) {
        for (TRefPtr<CGERTexture>* pSlot : poolTextures)
            *pSlot = nullptr;
    }
    // The true result tells callers to clear their parameter handles, since those belong to the
    // released effect.
    if (nResType != nEDXRT_Pure) return false;
    ReleaseEffect();
    return true;
}

void CGERFXMaterial::LoadPoolTexture(TRefPtr<CGERTexture>& slot, const char16_t* szFile,
                                     const char16_t* szMask) {
    // Loads only into an empty slot, so a loaded texture is kept until ReleaseKind clears it.
    if (slot != nullptr || m_pRenderer == nullptr) return;
    slot = TRefPtr<CGERTexture>::Adopt(MaterialLoadTexture(
        m_pRenderer, szFile, szMask, m_pRenderer->GetDefaultTextureFormat(), static_cast<D3DPOOL>(m_nPool)));
}

// ---- Helpers shared by the kinds -----------------------------------------------------------------

namespace {

D3DXVECTOR4 AsVector(const CGColor& c) {
    return D3DXVECTOR4{c.r, c.g, c.b, c.a};
}

D3DMATRIX AsD3DMatrix(const CGMatrix& m) {
    D3DMATRIX out;
    // Copies the 64 bytes of a D3DMATRIX straight from m.m, so CGMatrix must store its sixteen
    // floats in the same order.
    std::memcpy(&out, m.m, sizeof(out));
    return out;
}

} // namespace

void SetMaterialMatrix(ID3DXEffect* pEffect, D3DXHANDLE hParam, CGERenderer* pRenderer) {
    // pRenderer is not checked, so callers must pass a live renderer.
    const D3DMATRIX m = AsD3DMatrix(pRenderer->GetWorldViewProjMatrix());
    pEffect->SetMatrix(hParam, &m);
}

void SetMaterialColor(ID3DXEffect* pEffect, D3DXHANDLE hParam, const CGColor& c) {
    const D3DXVECTOR4 v = AsVector(c);
    pEffect->SetVector(hParam, &v);
}

// ---- Simple kind ---------------------------------------------------------------------------------

CGERSimpleMaterial::~CGERSimpleMaterial() {
    // The qualified call clears this class's texture and handles, then runs the base ReleaseAll.
    CGERSimpleMaterial::ReleaseAll();
}

bool CGERSimpleMaterial::Init(CGERenderer* pRenderer, CGSimpleExpMaterial* pDesc, int32_t nPool,
                              bool blCreate) {
    return InitDesc(pRenderer, pDesc, nPool, blCreate, false);
}

void CGERSimpleMaterial::ReleaseAll() {
    m_pTexDiffuse = nullptr;
    // The handles come from the effect, so they are cleared together with it.
    m_hWVP = m_hForcedRGBA = m_hTexDiffuse = m_hTexFilter = nullptr;
    TGERDescMaterial::ReleaseAll();
}

void CGERSimpleMaterial::SetFiltered(bool blFiltered) {
    // This writes to the description itself, so the next Save of that description records the
    // change.
    if (m_pDesc != nullptr) m_pDesc->m_blDrawFiltered = blFiltered ? 1 : 0;
}

uint32_t CGERSimpleMaterial::Begin() {
    // Returning 0 passes means callers draw nothing when the effect, renderer or description is
    // missing.
    if (m_pEffect == nullptr || m_pRenderer == nullptr || m_pDesc == nullptr) return 0;
    m_pEffect->SetTexture(m_hTexDiffuse, UseMaterialTexture(m_pTexDiffuse, m_pRenderer));
    SetMaterialMatrix(m_pEffect, m_hWVP, m_pRenderer);
    SetMaterialColor(m_pEffect, m_hForcedRGBA, m_Color);
    // A nonzero flag sets 2 in g_dwTexFilter, and zero sets 1.
    m_pEffect->SetInt(m_hTexFilter, m_pDesc->m_blDrawFiltered != 0 ? 2 : 1);
    return BeginEffect();
}

// The texture loads before the effect; the handles are looked up only once an effect exists, and a
// failed technique selection is not reported.
void CGERSimpleMaterial::OnCreateResources(int32_t nResType) {
    LoadDiffuseTexture(nResType, m_pTexDiffuse);
    FetchEffect();
    if (m_pEffect != nullptr) {
        m_hWVP = Handle("g_mtrxWVP");
        m_hForcedRGBA = Handle("g_vForcedRGBA");
        m_hTexDiffuse = Handle("g_texDiffuse");
        m_hTexFilter = Handle("g_dwTexFilter");
        SelectTechnique();
    }
}

void CGERSimpleMaterial::OnReleaseResources(int32_t nResType) {
    // The handles are cleared only when ReleaseKind released the effect they came from.
    if (ReleaseKind(nResType, {&m_pTexDiffuse}))
        m_hWVP = m_hForcedRGBA = m_hTexDiffuse = m_hTexFilter = nullptr;
}

// ---- Factory and reader --------------------------------------------------------------------------

CGERMaterial* CreateERMaterial(CGExpMaterial* pDesc, CGERenderer* pRenderer, bool blCreate) {
    if (pDesc == nullptr || pRenderer == nullptr) return nullptr;
    switch (pDesc->GetClassID()) {
        case EGEMC_Simple: {
            CGERSimpleMaterial* p = new CGERSimpleMaterial();
            // Every kind is built with pool 1; Init's result is not checked, so a material is
            // returned either way.
            p->Init(pRenderer, static_cast<CGSimpleExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        case EGEMC_Particle: {
            CGERParticleMaterial* p = new CGERParticleMaterial();
            p->Init(pRenderer, static_cast<CGParticleExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        case EGEMC_Mask: {
            CGERMaskMaterial* p = new CGERMaskMaterial();
            p->Init(pRenderer, static_cast<CGMaskExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        case EGEMC_Electric: {
            CGERElectricMaterial* p = new CGERElectricMaterial();
            p->Init(pRenderer, static_cast<CGElectricExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        case EGEMC_SpotLight: {
            CGERSpotLightMaterial* p = new CGERSpotLightMaterial();
            p->Init(pRenderer, static_cast<CGSpotLightExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        case EGEMC_Wave: {
            CGERWaveMaterial* p = new CGERWaveMaterial();
            p->Init(pRenderer, static_cast<CGWaveExpMaterial*>(pDesc), 1, blCreate);
            return p;
        }
        default:
            return nullptr;
    }
}

CGERMaterial* ReadERMaterial(CGFile* pFile, CGERenderer* pRenderer) {
    if (pRenderer == nullptr || pFile == nullptr || !pFile->IsOpen()) return nullptr;
    // This local reference is released on return, so the description outlives the call only if the
    // new material keeps a reference of its own.
    const auto pDesc = TRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(pFile));
    if (pDesc == nullptr) {
        WriteLog(u"ReadERMaterial() ->> no material could be read");
        return nullptr;
    }
    return CreateERMaterial(pDesc, pRenderer, true);
}

} // namespace DI20
