/*
 * Keeps a texture's device object in step with its stored description and with its manager's byte
 * counts. MarkUsed stamps the frame and calls ReloadTexture when the device texture is gone;
 * ReloadTexture rebuilds it by kind, measures it with ComputeBytes, adds the loaded bytes to the
 * manager's in-memory total and asks the manager to trim. Unload takes only that in-memory share
 * back off.
 */
#include "engine/render/texture.h"

#include "engine/core/engine_log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_manager.h"
#include "platform/gfx/dx_texts.h"

namespace DI20 {

CGERTexture::~CGERTexture() {
    // Leaves the manager's list and any home manager's dropped record before the device texture
    // and its bytes go.
    if (m_pManager) m_pManager->Unregister(this, false);
    if (m_pHomeManager) m_pHomeManager->ForgetDropped(this);
    Unload();
    m_nPictureWidth = 0;
    m_nPictureHeight = 0;
    m_blLocalised = false;
}

void CGERTexture::MarkUsed(CGERenderer* pRenderer) {
    if (!pRenderer) return;
    m_nLastUse = pRenderer->GetFrameCounter();
    if (!m_pD3DTexture) ReloadTexture(pRenderer);
}

bool CGERTexture::ReloadTexture(CGERenderer* pRenderer) {
    if (!pRenderer) return false;
    // Stamped one frame past the counter before TrimToBudget runs below.
    m_nLastUse = pRenderer->GetFrameCounter() + 1;
    if (m_nKind == EGTK_Img32) return IsLoaded();
    // The old object is released first, so its loaded bytes leave the manager's count before the
    // new ones are added.
    Unload();
    if (m_nKind == EGTK_Plain) {
        m_pD3DTexture.Reset(pRenderer->CreateTextureDirect(static_cast<int32_t>(m_nPlainWidth),
                                                           static_cast<int32_t>(m_nPlainHeight), m_nMipLevels,
                                                           m_dwUsage, m_fmtFormat, m_Pool));
    } else {
        pRenderer->EnterDataFolder();
        SIZE size = {0, 0};
        bool blFound = false;
        if (m_strMaskFileName.HasText()) {
            m_pD3DTexture.Reset(pRenderer->CreateMaskedTexture(
                m_strFileName.GetText(), m_strMaskFileName.GetText(), m_clrColorKey, m_nMipLevels,
                m_fmtFormat, m_dwFilter, m_dwMipFilter, m_Pool, &size, &blFound));
        } else {
            m_pD3DTexture.Reset(pRenderer->CreateTexture(m_strFileName.GetText(), m_clrColorKey, m_nMipLevels,
                                                         m_fmtFormat, m_dwFilter, m_dwMipFilter, m_Pool,
                                                         &size, &blFound));
        }
        // Picture size and localised flag change only on success; a failed load keeps the old
        // values.
        if (m_pD3DTexture) {
            m_nPictureWidth = size.cx;
            m_nPictureHeight = size.cy;
            m_blLocalised = blFound;
        }
    }
    const int32_t nBytes = ComputeBytes();
    if (m_pManager) {
        // A picture that came back at another size keeps the total equal to the sum.
        if (m_pD3DTexture) {
            // A reload at a new size moves the manager total by the difference: 1048576 bytes
            // before and 4194304 now add 3145728.
            m_pManager->m_nTotalBytes += nBytes - m_nTotalBytes;
            m_nTotalBytes = nBytes;
        }
        m_nLoadedBytes = nBytes;
        m_pManager->m_nInMemoryBytes += m_nLoadedBytes;
        m_pManager->TrimToBudget();
    } else {
        m_nTotalBytes = nBytes;
        m_nLoadedBytes = nBytes;
    }
    // Only an unregistered, loaded texture with a home manager is registered again, and its
    // dropped record is cleared first.
    if (!m_pManager && m_pHomeManager && m_pD3DTexture) {
        // Taken off the list by a device event: listed and counted again.
        CTextureManager* pHome = m_pHomeManager;
        pHome->ForgetDropped(this);
        pHome->Register(this);
    }
    LogDescription(m_pD3DTexture ? u"CGERTexture::ReloadTexture()) texture [OK] = "
                                 : u"CGERTexture::ReloadTexture()) texture [FAILED] = ");
    return IsLoaded();
}

void CGERTexture::Unload() {
    m_pD3DTexture = nullptr;
    // Bytes are subtracted only while registered; a second Unload subtracts 0.
    if (m_pManager) m_pManager->m_nInMemoryBytes -= m_nLoadedBytes;
    m_nLoadedBytes = 0;
}

bool CGERTexture::GetLevelDesc(D3DSURFACE_DESC* pDesc) const {
    if (!pDesc || !m_pD3DTexture) return false;
    return SUCCEEDED(m_pD3DTexture->GetLevelDesc(0, pDesc));
}

CGVec2 CGERTexture::GetUVScale() const {
    D3DSURFACE_DESC desc = {};
    // A 300 x 200 picture in a 512 x 256 texture gives about {0.586, 0.781}.
    if (!GetLevelDesc(&desc) || desc.Width == 0 || desc.Height == 0) return CGVec2{0.0f, 0.0f};
    return CGVec2{static_cast<float>(m_nPictureWidth) / static_cast<float>(desc.Width),
                  static_cast<float>(m_nPictureHeight) / static_cast<float>(desc.Height)};
}

int32_t CGERTexture::ComputeBytes() const {
    D3DSURFACE_DESC desc = {};
    if (!GetLevelDesc(&desc)) return 0;
    const int64_t nBytesPerPixel = GetD3DFormatBits(desc.Format) / 8;
    int64_t nPixels = static_cast<int64_t>(desc.Width) * desc.Height;
    // Any mip chain counts as 4/3 of level 0: 256 x 256 at 32 bits gives 4 x 87381 = 349524 bytes.
    if (m_pD3DTexture->GetLevelCount() >= 2) nPixels = 4 * nPixels / 3;
    return static_cast<int32_t>(nBytesPerPixel * nPixels);
}

void CGERTexture::LogDescription(const char16_t* szPrefix) const {
    if (m_nKind == EGTK_Plain) {
        WriteLog(u"%s { %d x %d, %s }, refs = %d", szPrefix, m_nPlainWidth, m_nPlainHeight,
                 GetD3DFormatName(m_fmtFormat), GetRefCount());
    } else if (m_strMaskFileName.HasText()) {
        WriteLog(u"%s [%s, %s], refs = %d", szPrefix, m_strFileName, m_strMaskFileName, GetRefCount());
    } else {
        WriteLog(u"%s %s, refs = %d", szPrefix, m_strFileName, GetRefCount());
    }
}

} // namespace DI20
