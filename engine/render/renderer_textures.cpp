// The renderer's texture operations: loading pictures (with the shipped-name retry), masked and
// image textures, plain and dynamic textures, and the updates that write into textures.
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/render/img32.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_manager.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_ptr.h"
#include "platform/gfx/dx_texts.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace DI20 {

using plat::TDevicePtr;

namespace {

// Reads a picture whole: the name through the search folders, else its shipped name. The found
// flag tells whether it came from a search folder.
bool ReadPictureFile(const char16_t* szFile, CGByteBuffer& data, bool& blFound) {
    // The found flag is cleared first, so every early failure, including a null or empty name,
    // reports it as false.
    blFound = false;
    if (!szFile || !szFile[0]) return false;
    CGDiskFile file(0);
    if (!OpenDataFile(file, szFile)) return false;
    // The flag is set as soon as the file opens, so it can read true even when ReadAll then fails.
    blFound = file.IsFoundInSearchFolder();
    return file.ReadAll(data);
}

// Turns x, y, width and height into edges with no clamping; for example {2, 3, 10, 5} becomes left
// 2, top 3, right 12, bottom 8.
RECT ToRect(const CGImgRect& rc) {
    return RECT{rc.x, rc.y, rc.x + rc.width, rc.y + rc.height};
}

// A rect's left and top raised to 0, its right and bottom kept within 0 ... limit.
RECT ClampRect(const CGImgRect& rc, int32_t nLimitWidth, int32_t nLimitHeight) {
    // The far edges are summed in 64 bits so x + width cannot wrap, and are raised to 0 first; for
    // rc {-4, 2, 10, 100} with limits 8 x 50 the result is left 0, top 2, right 6, bottom 50.
    const int64_t right = std::max<int64_t>(static_cast<int64_t>(rc.x) + rc.width, 0);
    const int64_t bottom = std::max<int64_t>(static_cast<int64_t>(rc.y) + rc.height, 0);
    RECT out;
    // Left and top are not held below the limit, so a rect starting past the limit comes out with
    // right <= left; callers must treat that as empty.
    out.left = std::max(rc.x, 0);
    out.top = std::max(rc.y, 0);
    out.right = static_cast<LONG>(std::min<int64_t>(right, nLimitWidth));
    out.bottom = static_cast<LONG>(std::min<int64_t>(bottom, nLimitHeight));
    return out;
}

// D3DXFillTexture callback: the texel position and size are ignored, and every texel gets the
// packed ARGB colour as 0..1 floats with red in x and alpha in w; 0x80FF0000 gives (1, 0, 0, about
// 0.502).
void FillWithColour(D3DXVECTOR4* pOut, const D3DXVECTOR2*, const D3DXVECTOR2*, void* pData) {
    const D3DCOLOR c = *static_cast<const D3DCOLOR*>(pData);
    pOut->x = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    pOut->y = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    pOut->z = static_cast<float>(c & 0xFF) / 255.0f;
    pOut->w = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------------

CGERTexture* CGERenderer::LoadTexture(D3DFORMAT format, const char16_t* szFile, const char16_t* szMask,
                                      bool blShared, DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool) {
    // Both the device and the manager must exist; D3DFMT_UNKNOWN falls back to the renderer's
    // default format, and blShared only picks which manager call receives the same arguments.
    if (!m_pD3DDevice || !m_pTextureManager) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    if (blShared) {
        return m_pTextureManager->CreateSharedTexture(this, szFile, szMask, format, dwFilter, dwMipFilter,
                                                      pool);
    }
    return m_pTextureManager->CreateTexture(this, szFile, szMask, format, dwFilter, dwMipFilter, pool);
}

CGERTexture* CGERenderer::CreateSharedTextureFromImg32(CGImg32* pImage) {
    if (!m_pD3DDevice || !m_pTextureManager) return nullptr;
    // The format is always A8R8G8B8 here, whatever the renderer's default.
    return m_pTextureManager->CreateSharedTextureFromImg32(this, pImage, D3DFMT_A8R8G8B8);
}

CGERTexture* CGERenderer::CreateDynamicTexture(int32_t nWidth, int32_t nHeight, D3DFORMAT format,
                                               D3DPOOL pool) {
    if (!m_pD3DDevice || !m_pTextureManager) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    return m_pTextureManager->CreateDynamicTexture(this, nWidth, nHeight, format, pool);
}

IDirect3DTexture9* CGERenderer::CreateTextureDirect(int32_t nWidth, int32_t nHeight, UINT nMipLevels,
                                                    DWORD dwUsage, D3DFORMAT format, D3DPOOL pool) {
    if (!m_pD3DDevice) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    TDevicePtr<IDirect3DTexture9> pTexture;
    HRESULT hr = D3DERR_INVALIDCALL;
    // Non-positive sizes never reach D3DX; hr then stays D3DERR_INVALIDCALL, and that is the error
    // the log shows.
    if (nWidth > 0 && nHeight > 0) {
        hr = D3DXCreateTexture(m_pD3DDevice, static_cast<UINT>(nWidth), static_cast<UINT>(nHeight),
                               nMipLevels, dwUsage, format, pool, pTexture.Out());
    }
    if (FAILED(hr) || !pTexture) {
        WriteLog(u"CGERenderer::CreateTextureDirect() error: Can't create texture: %d x %d, %s", nWidth,
                 nHeight, GetD3DFormatName(format));
        WriteLog(u"%s", DXGetErrorString(hr));
        return nullptr;
    }
    // Detach hands the texture's reference to the caller, who must release it.
    return pTexture.Detach();
}

// The file is read whole and decoded at its own size; pblFound is written on success and failure
// alike, and on a read failure hr stays E_FAIL for the log.
IDirect3DTexture9* CGERenderer::CreateTexture(const char16_t* szFile, D3DCOLOR clrColorKey, UINT nMipLevels,
                                              D3DFORMAT format, DWORD dwFilter, DWORD dwMipFilter,
                                              D3DPOOL pool, SIZE* pPictureSize, bool* pblFound) {
    if (!m_pD3DDevice) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    CGByteBuffer data;
    bool blFound = false;
    TDevicePtr<IDirect3DTexture9> pTexture;
    D3DXIMAGE_INFO info = {};
    HRESULT hr = E_FAIL;
    if (ReadPictureFile(szFile, data, blFound)) {
        hr = D3DXCreateTextureFromFileInMemoryEx(m_pD3DDevice, data.GetData(), data.GetSize(), D3DX_DEFAULT,
                                                 D3DX_DEFAULT, nMipLevels, 0, format, pool, dwFilter,
                                                 dwMipFilter, clrColorKey, &info, nullptr, pTexture.Out());
    }
    if (pblFound) *pblFound = blFound;
    if (FAILED(hr) || !pTexture) {
        WriteLog(u"CGERenderer::CreateTexture() error: Can't create texture: \"%s\", %s, %s", szFile,
                 GetD3DFormatName(format), DXGetErrorString(FAILED(hr) ? hr : E_FAIL));
        return nullptr;
    }
    // The size written is the file's picture size from the decode info, which can be smaller than
    // the texture's own level 0.
    if (pPictureSize) *pPictureSize = SIZE{static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
    return pTexture.Detach();
}

// Both pictures are decoded into lockable system-memory A8R8G8B8 textures, the mask's red is
// written into the picture's alpha, and the result is copied into a new texture of the requested
// format and pool.
IDirect3DTexture9* CGERenderer::CreateMaskedTexture(const char16_t* szFile, const char16_t* szMask,
                                                    D3DCOLOR clrColorKey, UINT nMipLevels, D3DFORMAT format,
                                                    DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool,
                                                    SIZE* pPictureSize, bool* pblFound) {
    if (!m_pD3DDevice) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    // Both pictures in system memory as A8R8G8B8.
    TDevicePtr<IDirect3DTexture9> apLoaded[2];
    HRESULT ahr[2] = {E_FAIL, E_FAIL};
    D3DXIMAGE_INFO info = {};
    bool blFound = false;
    const char16_t* aszNames[2] = {szFile, szMask};
    for (int i = 0; i < 2; ++i) {
        CGByteBuffer data;
        bool blHere = false;
        // An unreadable name leaves its slot null and its HRESULT at E_FAIL, which the check after
        // the loop reports.
        if (!ReadPictureFile(aszNames[i], data, blHere)) continue;
        // The found flag is true if either picture came from a search folder.
        blFound = blFound || blHere;
        D3DXIMAGE_INFO infoHere = {};
        ahr[i] = D3DXCreateTextureFromFileInMemoryEx(
            m_pD3DDevice, data.GetData(), data.GetSize(), D3DX_DEFAULT, D3DX_DEFAULT, nMipLevels, 0,
            D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, dwFilter, dwMipFilter, clrColorKey, &infoHere, nullptr,
            apLoaded[i].Out());
        // Only the picture's decode info is kept, so the reported size is the picture's, never the
        // mask's.
        if (i == 0) info = infoHere;
    }
    if (pblFound) *pblFound = blFound;
    if (!apLoaded[0] || !apLoaded[1]) {
        WriteLog(u"CGERenderer::CreateTexture() error: Can't create texture: [\"%s\", \"%s\"] %s", szFile,
                 szMask, GetD3DFormatName(format));
        WriteLog(u"%s", DXGetErrorString(ahr[0]));
        WriteLog(u"%s", DXGetErrorString(ahr[1]));
        return nullptr;
    }
    TDevicePtr<IDirect3DTexture9> pPicture = std::move(apLoaded[0]);
    TDevicePtr<IDirect3DTexture9> pMask = std::move(apLoaded[1]);
    // The mask's red becomes the picture's alpha on every level of the same size.
    const DWORD nLevels = pPicture->GetLevelCount();
    // Levels are paired by index up to the smaller count, and a pair of unequal sizes keeps the
    // picture's own alpha; a 256 x 256 picture with a 128 x 128 mask differs at every level, so no
    // alpha is replaced.
    for (DWORD L = 0; L < nLevels && L < pMask->GetLevelCount(); ++L) {
        D3DSURFACE_DESC dp = {}, dm = {};
        if (FAILED(pPicture->GetLevelDesc(L, &dp)) || FAILED(pMask->GetLevelDesc(L, &dm))) continue;
        if (dp.Width != dm.Width || dp.Height != dm.Height) continue;
        D3DLOCKED_RECT lp = {}, lm = {};
        // A level whose picture cannot be locked is skipped; if only the mask fails to lock, the
        // picture level is unlocked unchanged.
        if (FAILED(pPicture->LockRect(L, &lp, nullptr, 0))) continue;
        if (SUCCEEDED(pMask->LockRect(L, &lm, nullptr, D3DLOCK_READONLY))) {
            for (UINT y = 0; y < dp.Height; ++y) {
                uint32_t* pRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lp.pBits) + y * lp.Pitch);
                const uint32_t* pMaskRow =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lm.pBits) + y * lm.Pitch);
                for (UINT x = 0; x < dp.Width; ++x) {
                    // The mask's red byte moves into the top byte; mask 0xFF7F0000 on picture
                    // 0xFF123456 gives 0x7F123456.
                    const uint32_t red = (pMaskRow[x] >> 16) & 0xFF;
                    pRow[x] = (pRow[x] & 0x00FFFFFF) | (red << 24);
                }
            }
            pMask->UnlockRect(L);
        }
        pPicture->UnlockRect(L);
    }
    // The mask is released here, as only the picture is read from now on.
    pMask = nullptr;
    D3DSURFACE_DESC d0 = {};
    // The result takes level 0's size and the picture's level count.
    pPicture->GetLevelDesc(0, &d0);
    TDevicePtr<IDirect3DTexture9> pResult;
    HRESULT hr =
        D3DXCreateTexture(m_pD3DDevice, d0.Width, d0.Height, nLevels, 0, format, pool, pResult.Out());
    // The loop stops at the first failing call, and hr carries that failure to the check below.
    for (DWORD L = 0; SUCCEEDED(hr) && L < nLevels; ++L) {
        TDevicePtr<IDirect3DSurface9> pSrc;
        TDevicePtr<IDirect3DSurface9> pDst;
        hr = pPicture->GetSurfaceLevel(L, pSrc.Out());
        if (SUCCEEDED(hr)) hr = pResult->GetSurfaceLevel(L, pDst.Out());
        if (SUCCEEDED(hr)) {
            // Each level halves the size, never below 1; a 256 x 64 picture gives 2 x 1 at level
            // 7.
            const UINT w = std::max<UINT>(d0.Width >> L, 1);
            const UINT h = std::max<UINT>(d0.Height >> L, 1);
            const RECT rc = {0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
            // D3DX converts from A8R8G8B8 to the requested format during this unfiltered copy.
            hr = D3DXLoadSurfaceFromSurface(pDst, nullptr, &rc, pSrc, nullptr, &rc, D3DX_FILTER_NONE, 0);
        }
    }
    // The picture is released before the check so that both exits free it; on failure pResult's
    // holder frees the half-made texture.
    pPicture = nullptr;
    if (FAILED(hr)) {
        WriteLog(u"CGERenderer::CreateTexture() error: Can't create texture: [\"%s\", \"%s\"] %s", szFile,
                 szMask, GetD3DFormatName(format));
        WriteLog(u"%s", DXGetErrorString(hr));
        return nullptr;
    }
    if (pPictureSize) *pPictureSize = SIZE{static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
    return pResult.Detach();
}

IDirect3DTexture9* CGERenderer::CreateTextureFromImg32(CGImg32* pImage, D3DFORMAT format) {
    if (!pImage || !m_pD3DDevice) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = m_fmtDefaultTexture;
    TDevicePtr<IDirect3DTexture9> pTexture;
    HRESULT hr = E_FAIL;
    // Without pixels hr stays E_FAIL and the failure is logged like any other.
    if (pImage->GetPixels()) {
        // One level: text is drawn 1:1, and smaller levels would hold the picture cut, not scaled.
        hr = D3DXCreateTexture(m_pD3DDevice, static_cast<UINT>(pImage->GetWidth()),
                               static_cast<UINT>(pImage->GetHeight()), 1, 0, format, D3DPOOL_MANAGED,
                               pTexture.Out());
    }
    if (SUCCEEDED(hr)) {
        TDevicePtr<IDirect3DSurface9> pSurface;
        hr = pTexture->GetSurfaceLevel(0, pSurface.Out());
        if (SUCCEEDED(hr)) {
            const RECT rc = {0, 0, pImage->GetWidth(), pImage->GetHeight()};
            // The pixels are read as tightly packed A8R8G8B8 rows, width x 4 bytes apart.
            hr = D3DXLoadSurfaceFromMemory(pSurface, nullptr, nullptr, pImage->GetPixels(), D3DFMT_A8R8G8B8,
                                           static_cast<UINT>(pImage->GetWidth()) * 4, nullptr, &rc,
                                           D3DX_FILTER_NONE, 0);
        }
    }
    if (FAILED(hr)) {
        WriteLog(u"CGERenderer::CreateTexture() error: Can't create texture: %s, %s", pImage->GetName(),
                 GetD3DFormatName(format));
        return nullptr;
    }
    return pTexture.Detach();
}

// ---- Updates ------------------------------------------------------------------------------------

bool CGERenderer::FillTexture(CGERTexture* pTexture, D3DCOLOR colour) {
    if (!pTexture || !m_pD3DDevice) return false;
    // The texture is marked used before its D3D texture is checked, so it counts as used even when
    // the call then returns false.
    pTexture->MarkUsed(this);
    if (!pTexture->GetD3DTexture()) return false;
    return SUCCEEDED(D3DXFillTexture(pTexture->GetD3DTexture(), FillWithColour, &colour));
}

bool CGERenderer::UpdateTexture(CGERTexture* pDestination, CGERTexture* pSource) {
    if (!pDestination || !pSource || !m_pD3DDevice) return false;
    pDestination->MarkUsed(this);
    pSource->MarkUsed(this);
    if (!pDestination->GetD3DTexture() || !pSource->GetD3DTexture()) return false;
    // D3D9's UpdateTexture copies a system-memory source into a default-pool destination; other
    // pool pairs make it fail and this returns false.
    return SUCCEEDED(m_pD3DDevice->UpdateTexture(pSource->GetD3DTexture(), pDestination->GetD3DTexture()));
}

bool CGERenderer::UpdateTextureFromImg8(CGImg8* pImage, const CGImgRect* pSrcRect, CGERTexture* pTexture,
                                        const CGImgRect* pDestRect) {
    if (!pImage || !pTexture || !m_pD3DDevice) return false;
    pTexture->MarkUsed(this);
    if (!pTexture->GetD3DTexture()) return false;
    TDevicePtr<IDirect3DSurface9> pSurface;
    // Only level 0 is written; smaller levels keep what they held.
    if (FAILED(pTexture->GetD3DTexture()->GetSurfaceLevel(0, pSurface.Out())) || !pSurface) return false;
    D3DSURFACE_DESC desc = {};
    pSurface->GetDesc(&desc);
    const int32_t nImgW = pImage->GetWidth(), nImgH = pImage->GetHeight();
    const CGImgRect rcWhole = {0, 0, nImgW, nImgH};
    // The source is kept within the image, the destination within the surface; the copy is
    // cut to the smaller of the two.
    const RECT rcSrc = ClampRect(pSrcRect ? *pSrcRect : rcWhole, nImgW, nImgH);
    // With no rects and a 300 x 200 image on a 256 x 256 surface, rcSrc stays {0, 0, 300, 200} and
    // rcDst becomes {0, 0, 256, 200}.
    const RECT rcDst = ClampRect(pDestRect ? *pDestRect : rcWhole, static_cast<int32_t>(desc.Width),
                                 static_cast<int32_t>(desc.Height));
    if (pImage->GetPixels() && rcSrc.right > rcSrc.left && rcSrc.bottom > rcSrc.top &&
        rcDst.right > rcDst.left && rcDst.bottom > rcDst.top) {
        // The image is read as D3DFMT_A8 with a pitch of its width, so its rows must be tightly
        // packed one byte per pixel; the load's result is not checked.
        D3DXLoadSurfaceFromMemory(pSurface, nullptr, &rcDst, pImage->GetPixels(), D3DFMT_A8,
                                  static_cast<UINT>(nImgW), nullptr, &rcSrc, D3DX_FILTER_NONE, 0);
    }
    // True means only that level 0 was reached; an empty rect, a missing pixel buffer or a failed
    // load still returns true.
    return true;
}

bool CGERenderer::LoadTextureFromMemory(CGERTexture* pTexture, const void* pPixels, D3DFORMAT format,
                                        UINT nPitch, const CGImgRect* pSrcRect, const CGImgRect* pDestRect) {
    // A source rect is required, while a null destination rect means the whole surface of each
    // level.
    if (!pTexture || !pPixels || !pSrcRect) return false;
    pTexture->MarkUsed(this);
    IDirect3DTexture9* pD3DTexture = pTexture->GetD3DTexture();
    if (!pD3DTexture) return false;
    const RECT rcSrc = ToRect(*pSrcRect);
    RECT rcDst = {};
    if (pDestRect) rcDst = ToRect(*pDestRect);
    // The same source pixels are loaded into every level with the same destination rect; levels
    // whose surface cannot be fetched are skipped, load results are ignored, and true is returned
    // whenever the D3D texture exists.
    for (DWORD L = 0; L < pD3DTexture->GetLevelCount(); ++L) {
        TDevicePtr<IDirect3DSurface9> pSurface;
        if (FAILED(pD3DTexture->GetSurfaceLevel(L, pSurface.Out())) || !pSurface) continue;
        D3DXLoadSurfaceFromMemory(pSurface, nullptr, pDestRect ? &rcDst : nullptr, pPixels, format, nPitch,
                                  nullptr, &rcSrc, D3DX_FILTER_NONE, 0);
    }
    return true;
}

bool CGERenderer::LoadTextureFromFrameWithAlpha(const SGERFrameWithAlpha& frame, CGERTexture* pTexture) {
    if (!pTexture || !frame.pPixels) return false;
    // The last-use stamp is set directly from the frame counter instead of through MarkUsed.
    pTexture->m_nLastUse = m_nFrameCounter;
    IDirect3DTexture9* pD3DTexture = pTexture->GetD3DTexture();
    if (!pD3DTexture) return false;
    const int64_t bpp = frame.nBytesPerPixel;
    if (bpp != 3 && bpp != 4) return false;
    if (frame.x < 0 || frame.y < 0 || frame.nWidth <= 0 || frame.nHeight <= 0) return false;
    // Both the colour region and the alpha region beside or below it lie inside the frame, and
    // the stride covers a row.
    const int64_t x = frame.x, y = frame.y, w = frame.nWidth, h = frame.nHeight;
    // The alpha region has the colour region's size, w columns to its right or h rows below it.
    const int64_t nAlphaDx = frame.blAlphaBelow ? 0 : w;
    const int64_t nAlphaDy = frame.blAlphaBelow ? h : 0;
    if (frame.nFrameWidth <= 0 || frame.nFrameHeight <= 0) return false;
    // For x 0, y 0, w 100, h 50 with alpha beside, the frame must be at least 200 wide and 50
    // high; the sums are in 64 bits so large values cannot wrap.
    if (x + w + nAlphaDx > frame.nFrameWidth || y + h + nAlphaDy > frame.nFrameHeight) return false;
    if (frame.nStride < static_cast<int64_t>(frame.nFrameWidth) * bpp) return false;
    D3DSURFACE_DESC desc = {};
    if (FAILED(pD3DTexture->GetLevelDesc(0, &desc))) return false;
    // The colour rectangle is written at the same x and y in level 0, so it must fit the texture
    // there as well.
    if (x + w > static_cast<int64_t>(desc.Width) || y + h > static_cast<int64_t>(desc.Height)) return false;
    D3DLOCKED_RECT locked = {};
    // The whole level is locked, but only pixels inside the rectangle are written; the rest keep
    // their contents.
    if (FAILED(pD3DTexture->LockRect(0, &locked, nullptr, 0))) return false;
    const uint8_t* pFrame = static_cast<const uint8_t*>(frame.pPixels);
    for (int64_t i = 0; i < h; ++i) {
        uint32_t* pRow =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (y + i) * locked.Pitch);
        const uint8_t* pColour = pFrame + (y + i) * frame.nStride + x * bpp;
        const uint8_t* pAlpha = pFrame + (y + i + nAlphaDy) * frame.nStride + (x + nAlphaDx) * bpp;
        for (int64_t j = 0; j < w; ++j) {
            // Blue, green, red: the low three bytes of the pixel.
            const uint8_t* c = pColour + j * bpp;
            const uint32_t rgb = static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
                                 (static_cast<uint32_t>(c[2]) << 16);
            // The alpha is the first byte of the matching alpha-region pixel, placed in the top
            // byte above the colour's low three bytes.
            pRow[x + j] = (static_cast<uint32_t>(pAlpha[j * bpp]) << 24) | rgb;
        }
    }
    pD3DTexture->UnlockRect(0);
    return true;
}

CGImg8* CGERenderer::LoadImg8FromFile(const char16_t* szFile) {
    if (!m_pD3DDevice) return nullptr;
    CGByteBuffer data;
    bool blFound = false;
    if (!ReadPictureFile(szFile, data, blFound)) return nullptr;
    D3DXIMAGE_INFO info = {};
    // The file's header gives the expected size before the full decode.
    if (FAILED(D3DXGetImageInfoFromFileInMemory(data.GetData(), data.GetSize(), &info))) return nullptr;
    // The buffer is freed before CreateTexture reads the same file again, so the two copies are
    // not held at once.
    data.Free();
    // The picture is decoded first, under the texture path's limits; only a picture that decoded
    // sizes the 8-bit copy, never a header on its own.
    SIZE picture = {};
    TDevicePtr<IDirect3DTexture9> pTexture(CreateTexture(szFile, 0, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE,
                                                         D3DX_FILTER_NONE, D3DPOOL_SYSTEMMEM, &picture,
                                                         nullptr));
    if (!pTexture) return nullptr;
    D3DLOCKED_RECT locked = {};
    D3DSURFACE_DESC desc = {};
    // The image is held by a reference until Detach, so each failure return below releases it.
    auto pImage = TRefPtr<CGImg8>::Adopt(new CGImg8());
    // The decoded size must match the header, the texture may be larger but not smaller, and the
    // 8-bit image must be created before the lock.
    if (FAILED(pTexture->GetLevelDesc(0, &desc)) || picture.cx <= 0 || picture.cy <= 0 ||
        static_cast<UINT>(picture.cx) != info.Width || static_cast<UINT>(picture.cy) != info.Height ||
        desc.Width < info.Width || desc.Height < info.Height || !pImage->Create(picture.cx, picture.cy) ||
        FAILED(pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return nullptr;
    }
    // Rows and columns follow the picture's size, so any extra texture area past it is never read.
    for (int32_t y = 0; y < pImage->GetHeight(); ++y) {
        const uint32_t* pRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                 static_cast<size_t>(y) * locked.Pitch);
        uint8_t* pOut = pImage->GetPixelPtr(0, y);
        for (int32_t x = 0; x < pImage->GetWidth(); ++x) {
            const uint32_t c = pRow[x];
            const float r = static_cast<float>((c >> 16) & 0xFF);
            const float g = static_cast<float>((c >> 8) & 0xFF);
            const float b = static_cast<float>(c & 0xFF);
            // Each pixel becomes a weighted sum of red, green and blue, truncated; pure red 255
            // gives 54.1875, stored as 54.
            pOut[x] = static_cast<uint8_t>(TruncToInt32(0.2125f * r + 0.7154f * g + 0.0721f * b));
        }
    }
    pTexture->UnlockRect(0);
    // Detach hands the image's reference to the caller.
    return pImage.Detach();
}

// ---- Counters and the manager's passes ----------------------------------------------------------

int32_t CGERenderer::GetTotalTextureBytes() const {
    // Without a texture manager both byte counters read 0.
    return m_pTextureManager ? m_pTextureManager->GetTotalBytes() : 0;
}

int32_t CGERenderer::GetInMemoryTextureBytes() const {
    return m_pTextureManager ? m_pTextureManager->GetInMemoryBytes() : 0;
}

int32_t CGERenderer::ReloadTextures() {
    // Without a texture manager nothing is reloaded and 0 is returned.
    return m_pTextureManager ? m_pTextureManager->ReloadTextures(this) : 0;
}

} // namespace DI20
