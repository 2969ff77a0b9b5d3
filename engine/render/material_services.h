// Inside the renderer: what the materials ask of the renderer (effects from the cache, file
// textures from the texture manager, blank dynamic textures, the mouse), in one place.
#pragma once

#include "engine/core/cg_math.h"
#include "platform/gfx/d3dx9.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGERTexture;

// The shader folder made current, then the effect from the renderer's cache (with a reference for
// the caller); null without a device or when the file cannot be loaded.
ID3DXEffect* MaterialFetchEffect(CGERenderer* pRenderer, const char16_t* szFileName);
// The data folder made current, then a shared file texture (with a reference for the caller):
// filter and mip filter are the renderer's default texture pool value; null when it cannot be
// made (no name, a missing picture).
CGERTexture* MaterialLoadTexture(CGERenderer* pRenderer, const char16_t* szFile, const char16_t* szMask,
                                 D3DFORMAT format, D3DPOOL pool);
// A dynamic A8 texture of the size in the default pool, filled with 0; null when it cannot be made.
CGERTexture* MaterialCreateBlankMask(CGERenderer* pRenderer, int32_t nWidth, int32_t nHeight);
// The mouse position divided by the viewport size.
CGVec2 MaterialGetMouseRel(CGERenderer* pRenderer);

// Shared by the material kinds (fx_material.cpp):
// Stamps the texture as used this frame (reloading it when unloaded) and answers its device
// texture, or null.
IDirect3DBaseTexture9* UseMaterialTexture(CGERTexture* pTexture, CGERenderer* pRenderer);
// Level-0 width or height of a loaded texture; 0 otherwise.
int32_t MaterialTextureSize(CGERTexture* pTexture, bool blWidth);
// The renderer's world x view x projection matrix into the parameter.
void SetMaterialMatrix(ID3DXEffect* pEffect, D3DXHANDLE hParam, CGERenderer* pRenderer);
void SetMaterialColor(ID3DXEffect* pEffect, D3DXHANDLE hParam, const CGColor& c);

} // namespace DI20
