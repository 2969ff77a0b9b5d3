// The mask, electric and spot-light kinds.
#include "engine/core/cg_file.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material_services.h"
#include "engine/render/renderer.h"

#include <cstring>

namespace DI20 {

// ---- Mask ----------------------------------------------------------------------------------------

CGERMaskMaterial::~CGERMaskMaterial() {
    // Calls this class's own ReleaseAll by qualified name, so the mask's textures and handles are
    // cleared before the base class's release runs.
    CGERMaskMaterial::ReleaseAll();
}

bool CGERMaskMaterial::Init(CGERenderer* pRenderer, CGMaskExpMaterial* pDesc, int32_t nPool, bool blCreate) {
    return InitDesc(pRenderer, pDesc, nPool, blCreate, false);
}

void CGERMaskMaterial::CreateOnInit() {
    // Pure runs first, then managed, so each pool texture loads on the pass matching its pool, and
    // a mask that could not be made on the first pass is tried again on the second.
    OnCreateResources(nEDXRT_Pure);
    OnCreateResources(nEDXRT_Managed);
}

void CGERMaskMaterial::ReleaseAll() {
    // The three texture references and all five effect handles are cleared before the base
    // releases the effect they came from.
    m_pTexTop = nullptr;
    m_pTexMask = nullptr;
    m_pTexBtm = nullptr;
    m_hWVP = m_hForcedRGBA = m_hTexTop = m_hTexMask = m_hTexBtm = nullptr;
    TGERDescMaterial::ReleaseAll();
}

uint32_t CGERMaskMaterial::Begin() {
    // Answers 0 without an effect, renderer or description; otherwise it sets the parameters and
    // returns BeginEffect's answer.
    if (m_pEffect == nullptr || m_pRenderer == nullptr || m_pDesc == nullptr) return 0;
    m_pEffect->SetTexture(m_hTexTop, UseMaterialTexture(m_pTexTop, m_pRenderer));
    m_pEffect->SetTexture(m_hTexMask, UseMaterialTexture(m_pTexMask, m_pRenderer));
    m_pEffect->SetTexture(m_hTexBtm, UseMaterialTexture(m_pTexBtm, m_pRenderer));
    SetMaterialMatrix(m_pEffect, m_hWVP, m_pRenderer);
    SetMaterialColor(m_pEffect, m_hForcedRGBA, m_Color);
    return BeginEffect();
}

void CGERMaskMaterial::OnCreateResources(int32_t nResType) {
    // Top and bottom, each with its own mask file, load only on the pass whose kind matches the
    // one the pool maps to.
    if (nResType == GetPoolResourceKind(m_nPool) && m_pDesc != nullptr) {
        LoadPoolTexture(m_pTexTop, m_pDesc->m_strTexTop.GetText(), m_pDesc->m_strTexTopMask.GetText());
        LoadPoolTexture(m_pTexBtm, m_pDesc->m_strTexBtm.GetText(), m_pDesc->m_strTexBtmMask.GetText());
    }
    // The mask is checked on every pass: an A8 texture in D3DPOOL_DEFAULT, loaded from the
    // description's mask file with no mask of its own.
    if (m_pTexMask == nullptr && m_pDesc != nullptr && m_pRenderer != nullptr) {
        m_pTexMask = TRefPtr<CGERTexture>::Adopt(MaterialLoadTexture(
            m_pRenderer, m_pDesc->m_strTexMask.GetText(), u"", D3DFMT_A8, D3DPOOL_DEFAULT));
        // When that file gives no texture, a blank mask is made at the bottom texture's size;
        // without a positive width and height nothing is made, and a later pass tries again.
        const int32_t nWidth = MaterialTextureSize(m_pTexBtm, true);
        const int32_t nHeight = MaterialTextureSize(m_pTexBtm, false);
        if (m_pTexMask == nullptr && nWidth > 0 && nHeight > 0) {
            m_pTexMask = TRefPtr<CGERTexture>::Adopt(MaterialCreateBlankMask(m_pRenderer, nWidth, nHeight));
        }
    }
    FetchEffect();
    if (m_pEffect != nullptr) {
        m_hWVP = Handle("g_mtrxWVP");
        m_hForcedRGBA = Handle("g_vForcedRGBA");
        m_hTexTop = Handle("g_texTop");
        m_hTexMask = Handle("g_texMask");
        m_hTexBtm = Handle("g_texBtm");
        SelectTechnique();
        // m_blFallback stays 1 unless the chosen technique is named RenderScene_norm and also
        // validates; a failed validation sets it back to 1 even for that name.
        m_blFallback = 1;
        const D3DXHANDLE hTechnique = m_pEffect->GetCurrentTechnique();
        D3DXTECHNIQUE_DESC desc{};
        if (hTechnique != nullptr && SUCCEEDED(m_pEffect->GetTechniqueDesc(hTechnique, &desc)) &&
            desc.Name != nullptr && std::strcmp(desc.Name, "RenderScene_norm") == 0) {
            m_blFallback = 0;
        }
        if (FAILED(m_pEffect->ValidateTechnique(hTechnique))) m_blFallback = 1;
    }
}

void CGERMaskMaterial::OnReleaseResources(int32_t nResType) {
    // Top and bottom are dropped only on their pool's kind, as OnCreateResources loads them.
    if (nResType == GetPoolResourceKind(m_nPool)) {
        m_pTexTop = nullptr;
        m_pTexBtm = nullptr;
    }
    // The default-pool mask, the effect and its handles go with the pure kind.
    if (nResType == nEDXRT_Pure) {
        m_pTexMask = nullptr;
        ReleaseEffect();
        m_hWVP = m_hForcedRGBA = m_hTexTop = m_hTexMask = m_hTexBtm = nullptr;
    }
}

// ---- Electric ------------------------------------------------------------------------------------

namespace {

// The twelve handles in order.
const char* const kElectricNames[12] = {
    "g_mtrxWVP",   "g_vForcedRGBA", "fGlowStrength",           "fHeight",    "fGlowFallOff", "fSpeed",
    "fSampleDist", "fAmbientGlow",  "fAmbientGlowHeightScale", "fVertNoise", "g_texNoise",   "fTime_0_X",
};

} // namespace

CGERElectricMaterial::~CGERElectricMaterial() {
    CGERElectricMaterial::ReleaseAll();
}

bool CGERElectricMaterial::Init(CGERenderer* pRenderer, CGElectricExpMaterial* pDesc, int32_t nPool,
                                bool blCreate) {
    return InitDesc(pRenderer, pDesc, nPool, blCreate, true);
}

void CGERElectricMaterial::CreateOnInit() {
    OnCreateResources(nEDXRT_Pure);
    OnCreateResources(nEDXRT_Managed);
}

void CGERElectricMaterial::ReleaseAll() {
    m_pTexNoise = nullptr;
    for (D3DXHANDLE& h : m_hHandles)
        h = nullptr;
    TGERDescMaterial::ReleaseAll();
}

uint32_t CGERElectricMaterial::Begin() {
    if (m_pEffect == nullptr || m_pRenderer == nullptr || m_pDesc == nullptr) return 0;
    // Handle indices follow kElectricNames: 0 matrix, 1 colour, 2 to 9 the eight floats in the
    // order of values, 10 the noise texture, 11 the time.
    SetMaterialMatrix(m_pEffect, m_hHandles[0], m_pRenderer);
    SetMaterialColor(m_pEffect, m_hHandles[1], m_Color);
    const float values[8] = {m_pDesc->m_fGlowStrength,
                             m_pDesc->m_fHeight,
                             m_pDesc->m_fGlowFallOff,
                             m_pDesc->m_fSpeed,
                             m_pDesc->m_fSampleDist,
                             m_pDesc->m_fAmbientGlow,
                             m_pDesc->m_fAmbientGlowHeightScale,
                             m_pDesc->m_fVertNoise};
    // values[i] goes to handle 2 + i, so reordering this array or names 2 to 9 of kElectricNames
    // alone sends a value to the wrong parameter.
    for (int i = 0; i < 8; ++i)
        m_pEffect->SetFloat(m_hHandles[2 + i], values[i]);
    m_pEffect->SetTexture(m_hHandles[10], UseMaterialTexture(m_pTexNoise, m_pRenderer));
    // The renderer's total time is set on every Begin.
    m_pEffect->SetFloat(m_hHandles[11], m_pRenderer->GetTotalTime());
    return BeginEffect();
}

void CGERElectricMaterial::OnCreateResources(int32_t nResType) {
    // The noise texture loads only on the pool's kind and has no mask file.
    if (nResType == GetPoolResourceKind(m_nPool) && m_pDesc != nullptr)
        LoadPoolTexture(m_pTexNoise, m_pDesc->m_strTexNoise.GetText(), u"");
    FetchEffect();
    if (m_pEffect != nullptr) {
        // All twelve handles are looked up on every pass that finds an effect.
        for (int i = 0; i < 12; ++i)
            m_hHandles[i] = Handle(kElectricNames[i]);
        SelectTechnique();
    }
}

void CGERElectricMaterial::OnReleaseResources(int32_t nResType) {
    // ReleaseKind is handed the noise texture; the handles are nulled only when it answers true.
    if (!ReleaseKind(nResType, {&m_pTexNoise})) return;
    for (D3DXHANDLE& h : m_hHandles)
        h = nullptr;
}

// ---- Spot light ----------------------------------------------------------------------------------

CGERSpotLightMaterial::~CGERSpotLightMaterial() {
    CGERSpotLightMaterial::ReleaseAll();
}

bool CGERSpotLightMaterial::Init(CGERenderer* pRenderer, CGSpotLightExpMaterial* pDesc, int32_t nPool,
                                 bool blCreate) {
    // InitDesc is told not to create, so the white colour is set before any creation; then only
    // the pure pass runs, as the spot light has no textures.
    if (!InitDesc(pRenderer, pDesc, nPool, false, true)) return false;
    m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
    if (blCreate) OnCreateResources(nEDXRT_Pure);
    return true;
}

void CGERSpotLightMaterial::ReleaseAll() {
    m_hColorDark = m_hColorLight = m_hRadiusParams = m_hMouse = nullptr;
    TGERDescMaterial::ReleaseAll();
}

uint32_t CGERSpotLightMaterial::Begin() {
    if (m_pEffect == nullptr || m_pRenderer == nullptr || m_pDesc == nullptr) return 0;
    // Both colours are tinted component-wise by m_Color: dark {0.2, 0.2, 0.2, 0.8} with m_Color
    // {1, 0.5, 1, 1} gives {0.2, 0.1, 0.2, 0.8}.
    const CGColor& dark = m_pDesc->m_vColorDark;
    const CGColor& light = m_pDesc->m_vColorLight;
    SetMaterialColor(m_pEffect, m_hColorDark,
                     CGColor{dark.r * m_Color.r, dark.g * m_Color.g, dark.b * m_Color.b, dark.a * m_Color.a});
    SetMaterialColor(
        m_pEffect, m_hColorLight,
        CGColor{light.r * m_Color.r, light.g * m_Color.g, light.b * m_Color.b, light.a * m_Color.a});
    // The radius is a fraction of each client dimension: a radius of 100 on an 800 x 600 client
    // gives {0.125, 0.1667}.
    const float width = static_cast<float>(m_pRenderer->GetClientSize().cx);
    const float height = static_cast<float>(m_pRenderer->GetClientSize().cy);
    // A client area without a size gives no radius rather than a division by zero.
    const D3DXVECTOR4 radius = {width > 0.0f ? m_pDesc->m_fRadius / width : 0.0f,
                                height > 0.0f ? m_pDesc->m_fRadius / height : 0.0f, 0.0f, 0.0f};
    m_pEffect->SetVector(m_hRadiusParams, &radius);
    const CGVec2 mouse = MaterialGetMouseRel(m_pRenderer);
    // The mouse position goes out with z 0 and w 1.
    const D3DXVECTOR4 mouseVector = {mouse.x, mouse.y, 0.0f, 1.0f};
    m_pEffect->SetVector(m_hMouse, &mouseVector);
    return BeginEffect();
}

void CGERSpotLightMaterial::OnCreateResources(int32_t nResType) {
    (void)nResType;
    // The resource kind is ignored: every call fetches the effect and looks up the four handles.
    FetchEffect();
    if (m_pEffect != nullptr) {
        m_hColorDark = Handle("g_vColorDark");
        m_hColorLight = Handle("g_vColorLight");
        m_hRadiusParams = Handle("g_vRadiusParams");
        m_hMouse = Handle("g_vMouseCoordsXY_NDC");
        SelectTechnique();
    }
}

void CGERSpotLightMaterial::OnReleaseResources(int32_t nResType) {
    // With no textures ReleaseKind gets an empty list; the handles are cleared only when it
    // answers true.
    if (ReleaseKind(nResType, {})) m_hColorDark = m_hColorLight = m_hRadiusParams = m_hMouse = nullptr;
}

} // namespace DI20
