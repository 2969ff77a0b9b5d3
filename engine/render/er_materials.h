// The renderer material kinds: each wraps one effect file from the renderer's effect cache, the
// textures its description names and the effect's parameter handles.
//
//   CGERSimpleMaterial     "one_tex_common.fxo"     one texture x vertex colour x tint
//   CGERParticleMaterial   "one_tex_adv.fxo"        one texture with filter, depth, blend and stage-0
//                                                   choices from the description
//   CGERWaveMaterial       "one_tex_adv_waves.fxo"  a particle material that ripples over time
//   CGERMaskMaterial       "two_tex_mask_blend.fxo" a top picture over a bottom one through an A8 mask
//   CGERElectricMaterial   "noise_lighting.fxo"     an animated glow from a noise picture
//   CGERSpotLightMaterial  "spot_light.fxo"         a light that follows the mouse
//
// Resource kinds: file textures follow the material's pool (pool 0 belongs to kind 17, pools 1 and
// 2 to kind 16); the effect and its handles belong to kind 17 (dropped on a 17 release, fetched
// again on any create). Every create event on a material that has an effect looks its handles up
// again and reselects the technique.
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "engine/render/render_callback.h"
#include "engine/render/texture.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>
#include <initializer_list>

namespace DI20 {

struct CGParamRow;
struct CGParamTable;
class CGString;
class CGExpMaterial;
class CGSimpleExpMaterial;
class CGParticleExpMaterial;
class CGWaveExpMaterial;
class CGMaskExpMaterial;
class CGElectricExpMaterial;
class CGSpotLightExpMaterial;

// What each material kind overrides, declared in one line of its class body; the kind defines each
// of them: its own part of ReleaseAll, Begin (the effect's parameters set, then the effect begun:
// the pass count, 0 without an effect) and the two resource events.
#define DI20_ER_MATERIAL_OVERRIDES                                                                           \
    void ReleaseAll() override;                                                                              \
    uint32_t Begin() override;                                                                               \
    void OnCreateResources(int32_t nResType) override;                                                       \
    void OnReleaseResources(int32_t nResType) override

// The resource kind of a pool: 17 for pool 0 (default), 16 for pools 1 and 2.
int32_t GetPoolResourceKind(int32_t nPool);

// The effect wrapper: Begin's partners forward to the effect when one is loaded.
class CGERFXMaterial : public CGERMaterial {
public:
    // Releases the effect, then the renderer.
    void ReleaseAll() override;
    void End() override;
    void BeginPass(uint32_t nPass) override;
    void EndPass() override;
    // The size of the texture PeekSizeTexture names; 0 without one or before it loads.
    int32_t GetTextureWidth() override;
    int32_t GetTextureHeight() override;

    virtual const char16_t* GetEffectFileName() = 0;
    // The first valid technique, else technique 0; false without an effect or when that fails.
    virtual bool SelectTechnique();

    // The effect (no reference added), or null.
    ID3DXEffect* GetEffect() const { return m_pEffect; }

    // File-name properties also take a plain string value, enumerations an integer (type 3);
    // enumerations read as integers.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

protected:
    CGERFXMaterial() { m_nKind = EGEM_GERFXMaterial; }
    ~CGERFXMaterial() override;

    // Common initialisation steps: bind the renderer (false without one), fetch the effect.
    bool BindAndFetch(CGERenderer* pRenderer);
    // The effect from the renderer's cache when there is none yet.
    void FetchEffect();
    void ReleaseEffect();
    // The handle, or null without an effect.
    D3DXHANDLE Handle(const char* szName) const;
    // Begin with flags 0: the pass count (0 when the effect refuses).
    uint32_t BeginEffect();
    // The creation events of initialisation (17 and/or 16, per kind).
    virtual void CreateOnInit();
    // The file texture of the names, in the material's pool and the renderer's default format,
    // into the slot when it is empty and there is a renderer.
    void LoadPoolTexture(TRefPtr<CGERTexture>& slot, const char16_t* szFile, const char16_t* szMask);
    // The texture whose size the material reports (none by default).
    virtual CGERTexture* PeekSizeTexture() const { return nullptr; }
    // Drops the pool textures on a release of the pool's kind; on a 17 release also the effect,
    // answering true (the caller then forgets its handles).
    bool ReleaseKind(int32_t nResType, std::initializer_list<TRefPtr<CGERTexture>*> poolTextures);
    // An open stream to save the description into.
    static bool IsWritable(CGFile* pFile);

    plat::TDevicePtr<ID3DXEffect> m_pEffect;
};

// What every kind does alike over its description type: the held description, Init's common
// steps, Clone (a new material of the kind initialised like this one), GetExpMaterial (a new
// reference), Recreate (release, then create, the resource kinds the material uses: nEDXRT_Pure,
// and nEDXRT_Managed unless blPureOnly), Save (the description, after taking the material's colour
// when it has one), the kind's property table and the description's part of ReleaseAll.
template <class TSelf, class TDesc, bool blPureOnly = false>
class TGERDescMaterial : public CGERFXMaterial {
public:
    CGERMaterial* Clone() override {
        TSelf* pClone = new TSelf();
        pClone->Init(m_pRenderer, m_pDesc, m_nPool, true);
        return pClone;
    }
    void ReleaseAll() override {
        m_pDesc = nullptr;
        CGERFXMaterial::ReleaseAll();
    }
    bool Recreate() override {
        OnReleaseResources(nEDXRT_Pure);
        if (!blPureOnly) OnReleaseResources(nEDXRT_Managed);
        OnCreateResources(nEDXRT_Pure);
        if (!blPureOnly) OnCreateResources(nEDXRT_Managed);
        return true;
    }
    CGExpMaterial* GetExpMaterial() override { return m_pDesc.NewRef(); }
    TDesc* GetDesc() const { return m_pDesc; }
    bool Save(CGFile* pFile) override {
        if (!IsWritable(pFile) || m_pDesc == nullptr) return false;
        if constexpr (requires(TDesc & desc) { desc.m_vColor; }) m_pDesc->m_vColor = m_Color;
        return m_pDesc->Save(pFile);
    }
    const CGParamTable* GetParamTable() override { return &TSelf::s_paramTable; }

protected:
    // Binds the renderer and fetches the effect (false without a renderer), holds the description
    // (a null one refused, or replaced by a default one when blDefaultDesc), takes its colour (when
    // the description has one) and the pool, and runs the creation events of initialisation when
    // blCreate.
    bool InitDesc(CGERenderer* pRenderer, TDesc* pDesc, int32_t nPool, bool blCreate, bool blDefaultDesc) {
        if (pDesc == nullptr && !blDefaultDesc) return false;
        if (!BindAndFetch(pRenderer)) return false;
        if (pDesc != nullptr) {
            m_pDesc.Reset(pDesc);
        } else {
            m_pDesc = TRefPtr<TDesc>::Adopt(new TDesc());
        }
        if constexpr (requires(TDesc & desc) { desc.m_vColor; }) m_Color = m_pDesc->m_vColor;
        m_nPool = nPool;
        if (blCreate) CreateOnInit();
        return true;
    }
    // For the kinds whose description names a diffuse texture: at the pool's resource kind, loads
    // it with its mask into slot.
    void LoadDiffuseTexture(int32_t nResType, TRefPtr<CGERTexture>& slot) {
        if (nResType == GetPoolResourceKind(m_nPool) && m_pDesc != nullptr)
            LoadPoolTexture(slot, m_pDesc->m_strTexDiffuse.GetText(), m_pDesc->m_strTexDiffuseMask.GetText());
    }

    TRefPtr<TDesc> m_pDesc;
};

class CGERSimpleMaterial : public TGERDescMaterial<CGERSimpleMaterial, CGSimpleExpMaterial> {
public:
    CGERSimpleMaterial() { m_nKind = EGEM_GERSimpleMaterial; }
    // Renderer, description (null refused), pool, create flag.
    bool Init(CGERenderer* pRenderer, CGSimpleExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1280; }
    DI20_ER_MATERIAL_OVERRIDES;
    void SetFiltered(bool blFiltered) override;
    const char16_t* GetEffectFileName() override { return u"one_tex_common.fxo"; }

    CGERTexture* GetDiffuseTexture() const { return m_pTexDiffuse; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    CGERTexture* PeekSizeTexture() const override { return m_pTexDiffuse; }
    // A texture name replaced (a default description made when there is none), its texture
    // released and loaded again. 0 diffuse, 1 diffuse alpha.
    bool SetTextureName(int32_t nWhich, const CGString& name);
    ~CGERSimpleMaterial() override;

    D3DXHANDLE m_hWVP = nullptr;
    D3DXHANDLE m_hForcedRGBA = nullptr;
    D3DXHANDLE m_hTexDiffuse = nullptr;
    D3DXHANDLE m_hTexFilter = nullptr;
    TRefPtr<CGERTexture> m_pTexDiffuse;
};

class CGERParticleMaterial : public TGERDescMaterial<CGERParticleMaterial, CGParticleExpMaterial> {
public:
    CGERParticleMaterial() { m_nKind = EGEM_GERParticleMaterial; }
    // Renderer, description (null refused), pool, create flag.
    bool Init(CGERenderer* pRenderer, CGParticleExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1281; }
    DI20_ER_MATERIAL_OVERRIDES;
    const char16_t* GetEffectFileName() override { return u"one_tex_adv.fxo"; }
    // The description as it stands: the particle kinds keep its own colour.
    bool Save(CGFile* pFile) override;

    CGERTexture* GetDiffuseTexture() const { return m_pTexDiffuse; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    CGERTexture* PeekSizeTexture() const override { return m_pTexDiffuse; }
    // The description, made with its defaults when there is none.
    CGParticleExpMaterial* EnsureDesc();
    bool SetTextureName(int32_t nWhich, const CGString& name);
    ~CGERParticleMaterial() override;
    virtual CGParticleExpMaterial* MakeDefaultDesc();

    D3DXHANDLE m_hWVP = nullptr;
    D3DXHANDLE m_hTexDiffuse = nullptr;
    D3DXHANDLE m_hStates[12] = {};
    D3DXHANDLE m_hForcedRGBA = nullptr;
    TRefPtr<CGERTexture> m_pTexDiffuse;
};

class CGERWaveMaterial : public CGERParticleMaterial {
public:
    CGERWaveMaterial() { m_nKind = EGEM_GERWaveMaterial; }
    // Renderer, description (null refused), pool, create flag.
    bool Init(CGERenderer* pRenderer, CGWaveExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1285; }
    CGERMaterial* Clone() override;
    uint32_t Begin() override;
    void OnCreateResources(int32_t nResType) override;
    void OnReleaseResources(int32_t nResType) override;
    const char16_t* GetEffectFileName() override { return u"one_tex_adv_waves.fxo"; }

    CGWaveExpMaterial* GetWaveDesc() const;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGERWaveMaterial() override = default;
    CGParticleExpMaterial* MakeDefaultDesc() override;

    D3DXHANDLE m_hTime = nullptr;
    D3DXHANDLE m_hWaveSizeSpeed = nullptr;
    D3DXHANDLE m_hAlphaWave = nullptr;
};

class CGERMaskMaterial : public TGERDescMaterial<CGERMaskMaterial, CGMaskExpMaterial> {
public:
    CGERMaskMaterial() { m_nKind = EGEM_GERMaskMaterial; }
    // Renderer, description (null refused), pool, create flag (17 then 16).
    bool Init(CGERenderer* pRenderer, CGMaskExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1282; }
    DI20_ER_MATERIAL_OVERRIDES;
    const char16_t* GetEffectFileName() override { return u"two_tex_mask_blend.fxo"; }

    // Owners read and fill these directly.
    CGERTexture* GetTopTexture() const { return m_pTexTop; }
    CGERTexture* GetMaskTexture() const { return m_pTexMask; }
    CGERTexture* GetBottomTexture() const { return m_pTexBtm; }
    // 0 while the mask-blending technique "RenderScene_norm" is in use, 1 otherwise.
    uint8_t GetFallback() const { return m_blFallback; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    CGERTexture* PeekSizeTexture() const override { return m_pTexBtm; }
    // 0 top, 1 top alpha, 2 mask, 3 bottom, 4 bottom alpha.
    bool SetTextureName(int32_t nWhich, const CGString& name);
    ~CGERMaskMaterial() override;
    void CreateOnInit() override;

    D3DXHANDLE m_hWVP = nullptr;
    D3DXHANDLE m_hForcedRGBA = nullptr;
    D3DXHANDLE m_hTexTop = nullptr;
    D3DXHANDLE m_hTexMask = nullptr;
    D3DXHANDLE m_hTexBtm = nullptr;
    TRefPtr<CGERTexture> m_pTexTop;
    TRefPtr<CGERTexture> m_pTexMask; // D3DFMT_A8, pool 0
    TRefPtr<CGERTexture> m_pTexBtm;
    uint8_t m_blFallback = 0;
};

class CGERElectricMaterial : public TGERDescMaterial<CGERElectricMaterial, CGElectricExpMaterial> {
public:
    CGERElectricMaterial() { m_nKind = EGEM_GERElectricMaterial; }
    // Renderer, description (null: a default one), pool, create flag (17 then 16).
    bool Init(CGERenderer* pRenderer, CGElectricExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1283; }
    DI20_ER_MATERIAL_OVERRIDES;
    const char16_t* GetEffectFileName() override { return u"noise_lighting.fxo"; }

    CGERTexture* GetNoiseTexture() const { return m_pTexNoise; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    bool SetNoiseName(const CGString& name);
    ~CGERElectricMaterial() override;
    void CreateOnInit() override;

    D3DXHANDLE m_hHandles[12] = {};
    TRefPtr<CGERTexture> m_pTexNoise;
};

class CGERSpotLightMaterial : public TGERDescMaterial<CGERSpotLightMaterial, CGSpotLightExpMaterial, true> {
public:
    CGERSpotLightMaterial() { m_nKind = EGEM_GERSpotLightMaterial; }
    // Renderer, description (null: a default one), pool, create flag (17 only). The colour starts
    // as (1, 1, 1, 1).
    bool Init(CGERenderer* pRenderer, CGSpotLightExpMaterial* pDesc, int32_t nPool, bool blCreate);

    int32_t GetClassID() override { return 1284; }
    DI20_ER_MATERIAL_OVERRIDES;
    const char16_t* GetEffectFileName() override { return u"spot_light.fxo"; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGERSpotLightMaterial() override;

    D3DXHANDLE m_hColorDark = nullptr;
    D3DXHANDLE m_hColorLight = nullptr;
    D3DXHANDLE m_hRadiusParams = nullptr;
    D3DXHANDLE m_hMouse = nullptr;
};

// A new material of the description's kind (1 simple, 2 particle, 3 mask, 4 electric, 5 spot
// light, 6 wave) in pool 1, with one reference; null for a null description or renderer or
// another class id.
CGERMaterial* CreateERMaterial(CGExpMaterial* pDesc, CGERenderer* pRenderer, bool blCreate);

// Reads one material record and builds its material (resources created); null (logged) without a
// renderer, for a stream that is not open, or when the record is refused.
CGERMaterial* ReadERMaterial(CGFile* pFile, CGERenderer* pRenderer);

} // namespace DI20
