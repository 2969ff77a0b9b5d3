/*
 * Null-guarded helpers through which materials reach the renderer: fetching effects and textures
 * after entering the matching folder, making a zeroed A8 mask, reading the relative mouse
 * position, marking a texture used before handing out its device texture, and reading a loaded
 * texture's size. Each returns null, zero or a zero vector when its renderer or texture is
 * missing.
 */
#include "engine/render/material_services.h"

#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

ID3DXEffect* MaterialFetchEffect(CGERenderer* pRenderer, const char16_t* szFileName) {
    if (pRenderer == nullptr) return nullptr;
    // The folder switch comes before the lookup by name.
    pRenderer->EnterShaderFolder();
    return pRenderer->GetEffect(szFileName);
}

CGERTexture* MaterialLoadTexture(CGERenderer* pRenderer, const char16_t* szFile, const char16_t* szMask,
                                 D3DFORMAT format, D3DPOOL pool) {
    // No picture named: no texture (and no failure line for a name that was never given).
    if (pRenderer == nullptr || szFile == nullptr || szFile[0] == 0) return nullptr;
    pRenderer->EnterDataFolder();
    const DWORD dwFilter = static_cast<DWORD>(pRenderer->GetDefaultTexturePool());
    return pRenderer->LoadTexture(format, szFile, szMask, true, dwFilter, dwFilter, pool);
}

CGERTexture* MaterialCreateBlankMask(CGERenderer* pRenderer, int32_t nWidth, int32_t nHeight) {
    if (pRenderer == nullptr || nWidth <= 0 || nHeight <= 0) return nullptr;
    CGERTexture* pTexture = pRenderer->CreateDynamicTexture(nWidth, nHeight, D3DFMT_A8, D3DPOOL_DEFAULT);
    // A new mask is cleared to 0 before use; a failed creation returns null without filling.
    if (pTexture != nullptr) pRenderer->FillTexture(pTexture, 0);
    return pTexture;
}

CGVec2 MaterialGetMouseRel(CGERenderer* pRenderer) {
    if (pRenderer == nullptr) return CGVec2{0.0f, 0.0f};
    return CGVec2{pRenderer->GetMouseRelX(), pRenderer->GetMouseRelY()};
}

IDirect3DBaseTexture9* UseMaterialTexture(CGERTexture* pTexture, CGERenderer* pRenderer) {
    if (pTexture == nullptr) return nullptr;
    pTexture->MarkUsed(pRenderer);
    return pTexture->GetD3DTexture();
}

int32_t MaterialTextureSize(CGERTexture* pTexture, bool blWidth) {
    // An unloaded texture counts as size 0, as does a level description that cannot be read.
    if (pTexture == nullptr || !pTexture->IsLoaded()) return 0;
    D3DSURFACE_DESC desc{};
    if (!pTexture->GetLevelDesc(&desc)) return 0;
    return static_cast<int32_t>(blWidth ? desc.Width : desc.Height);
}

} // namespace DI20
