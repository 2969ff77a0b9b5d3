// DI20::CGERTexture: every picture the game shows. A reference-counted handle that remembers how
// its device texture was made; the device texture can be dropped at any time (device reset, memory
// budget, language change) and is made again on its next use (MarkUsed).
//
// Kinds: 0 a picture file with an optional mask file, 1 a copy of a CGImg32 (cannot be made again
// once dropped), 2 a plain texture of a given size (dynamic textures).
//
// A texture is loaded (device texture present) or not, and registered (listed and counted by a
// texture manager) or not. A texture that a device event took off the list keeps a link to its
// manager and is listed again when it reloads.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "platform/gfx/d3d9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CTextureManager;

enum EGERTextureKind : int32_t {
    EGTK_File = 0,  // picture file, optional mask
    EGTK_Img32 = 1, // copy of a CGImg32
    EGTK_Plain = 2, // plain texture of a given size
};

// A video frame for CGERenderer::LoadTextureFromFrameWithAlpha: the colour region {x, y, width,
// height} and, beside it to the right or below it, a grey region of the same size whose first byte
// per pixel is the alpha. The frame's own size bounds both regions.
struct SGERFrameWithAlpha {
    const void* pPixels = nullptr;
    int32_t nStride = 0;        // bytes per row
    int32_t nBytesPerPixel = 4; // 3 or 4: blue, green, red (, x)
    int32_t x = 0;
    int32_t y = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    bool blAlphaBelow = false; // else the alpha region is to the right
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
};

class CGERTexture : public CRefCounter {
public:
    CGERTexture() = default;

    // Last use = the renderer's frame counter; reloads the texture when it is not loaded. Every
    // draw that binds the texture calls it first.
    void MarkUsed(CGERenderer* pRenderer);
    // Makes the device texture again from the stored description; answers whether it is loaded.
    // False for a null renderer. A kind-1 texture is not made again.
    bool ReloadTexture(CGERenderer* pRenderer);
    // Releases the device texture and takes its bytes off the manager's loaded total.
    void Unload();
    // Level-0 description; false when not loaded or without an out record.
    bool GetLevelDesc(D3DSURFACE_DESC* pDesc) const;
    // The part of the (padded) texture the picture covers: picture size / level-0 size; {0, 0}
    // when not loaded.
    CGVec2 GetUVScale() const;
    // Bytes of the loaded texture: bytes per pixel x w x h with one level, x (4 w h) / 3 with more;
    // 0 when not loaded or for compressed formats.
    int32_t ComputeBytes() const;
    // One log line: "<prefix> { w x h, format }, refs = n" for plain textures, "<prefix> [file,
    // mask], refs = n" with a mask, else "<prefix> file, refs = n".
    void LogDescription(const char16_t* szPrefix) const;

    bool IsLoaded() const { return m_pD3DTexture != nullptr; }
    bool IsRegistered() const { return m_pManager != nullptr; }
    // The device texture (no reference added), or null while unloaded.
    IDirect3DTexture9* GetD3DTexture() const { return m_pD3DTexture; }

    int32_t GetSerial() const { return m_nSerial; }
    int32_t GetTotalBytes() const { return m_nTotalBytes; }
    int32_t GetLoadedBytes() const { return m_nLoadedBytes; }
    CTextureManager* GetManager() const { return m_pManager; }
    int32_t GetLastUse() const { return m_nLastUse; }
    int32_t GetPictureWidth() const { return m_nPictureWidth; }
    int32_t GetPictureHeight() const { return m_nPictureHeight; }
    bool IsShared() const { return m_blShared; }
    int32_t GetKind() const { return m_nKind; }
    const CGString& GetFileName() const { return m_strFileName; }
    const CGString& GetMaskFileName() const { return m_strMaskFileName; }
    DWORD GetUsage() const { return m_dwUsage; }
    D3DFORMAT GetFormat() const { return m_fmtFormat; }
    D3DPOOL GetPool() const { return m_Pool; }
    UINT GetMipLevels() const { return m_nMipLevels; }
    DWORD GetFilter() const { return m_dwFilter; }
    DWORD GetMipFilter() const { return m_dwMipFilter; }
    UINT GetPlainWidth() const { return m_nPlainWidth; }
    UINT GetPlainHeight() const { return m_nPlainHeight; }
    bool IsLocalised() const { return m_blLocalised; }

protected:
    // Unregisters, unloads, and forgets the link to the manager.
    ~CGERTexture() override;

private:
    friend class CTextureManager;
    friend class CGERenderer;

    int32_t m_nSerial = 0;
    int32_t m_nTotalBytes = 0;
    int32_t m_nLoadedBytes = 0;
    CTextureManager* m_pManager = nullptr; // registered in it
    int32_t m_nLastUse = 0;
    plat::TDevicePtr<IDirect3DTexture9> m_pD3DTexture;
    int32_t m_nPictureWidth = 0;
    int32_t m_nPictureHeight = 0;
    bool m_blShared = false;
    int32_t m_nKind = EGTK_File;
    CGString m_strFileName;
    CGString m_strMaskFileName;
    DWORD m_dwUsage = 0;
    D3DFORMAT m_fmtFormat = D3DFMT_UNKNOWN;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    D3DCOLOR m_clrColorKey = 0;
    UINT m_nMipLevels = 0;
    DWORD m_dwFilter = 0;
    DWORD m_dwMipFilter = 0;
    UINT m_nPlainWidth = 0;
    UINT m_nPlainHeight = 0;
    bool m_blLocalised = false;
    // The manager a device event took the texture off; it registers there again when it reloads.
    CTextureManager* m_pHomeManager = nullptr;
};

} // namespace DI20
