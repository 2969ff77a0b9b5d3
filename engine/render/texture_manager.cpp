/*
 * Keeps every texture in one list ordered by CompareDescription and then by serial, and counts the
 * total and loaded bytes of the listed textures. Shared requests fill the probe texture through
 * DescribeSharedProbe, and FindByDescription binary-searches for an equal entry before anything
 * new is made. New textures go through Register, which places them with SortedPosition and then
 * calls TrimToBudget. That unloads file and plain textures in order of oldest last use. DropAt is
 * the single path off the list: device events keep a back-link through m_arrDropped, while CleanUp
 * and FreeUnusedManagedResources do not.
 */
#include "engine/render/texture_manager.h"

#include "engine/core/ascii_case.h"
#include "engine/core/engine_log.h"
#include "engine/core/quick_sort.h"
#include "engine/render/img32.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "platform/gfx/d3dx9.h"

namespace DI20 {

namespace {

// Case-insensitive (A-Z folded) order of two names; an empty name comes before any other.
int32_t CompareNamesNoCase(const CGString& a, const CGString& b) {
    // Folds the three-way result of CompareAsciiNoCase to exactly -1, 0 or 1, so callers can chain
    // it with CompareValues.
    const int32_t n = CompareAsciiNoCase(a.GetText(), b.GetText());
    return (n > 0) - (n < 0);
}

template <class T>
int32_t CompareValues(T a, T b) {
    // Uses only operator<, so any type that can be ordered works. Equal values give 0, which lets
    // the next key in a chain decide.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int32_t CompareLastUse(const CGERTexture* a, const CGERTexture* b) {
    return CompareValues(a->GetLastUse(), b->GetLastUse());
}

// The description order: kind, shared, usage, format, pool; plain textures then by size and
// serial, the others by file and mask name.
int32_t CompareDescription(const CGERTexture& a, const CGERTexture& b) {
    // Filters and mip filters are not compared, so two shared file requests that differ only in
    // those get the same texture.
    int32_t n = CompareValues(a.GetKind(), b.GetKind());
    if (n == 0) n = CompareValues(a.IsShared() ? 1 : 0, b.IsShared() ? 1 : 0);
    if (n == 0) n = CompareValues(a.GetUsage(), b.GetUsage());
    if (n == 0) n = CompareValues(static_cast<uint32_t>(a.GetFormat()), static_cast<uint32_t>(b.GetFormat()));
    if (n == 0) n = CompareValues(static_cast<uint32_t>(a.GetPool()), static_cast<uint32_t>(b.GetPool()));
    if (n != 0) return n;
    // Kinds are already equal at this point, so testing a alone decides the branch for both
    // textures.
    if (a.GetKind() == EGTK_Plain) {
        n = CompareValues(a.GetPlainWidth(), b.GetPlainWidth());
        if (n == 0) n = CompareValues(a.GetPlainHeight(), b.GetPlainHeight());
        if (n == 0) n = CompareValues(a.GetSerial(), b.GetSerial());
        return n;
    }
    // File and img32 textures are ordered by their names. Serial does not take part here, so equal
    // names compare equal for FindByDescription.
    n = CompareNamesNoCase(a.GetFileName(), b.GetFileName());
    if (n == 0) n = CompareNamesNoCase(a.GetMaskFileName(), b.GetMaskFileName());
    return n;
}

} // namespace

CTextureManager::CTextureManager() {
    // The probe is never registered. It only carries the description that FindByDescription
    // compares against.
    m_pProbe = TRefPtr<CGERTexture>::Adopt(new CGERTexture());
    m_arrTextures.SetGrowStep(16);
}

CTextureManager::~CTextureManager() {
    // CleanUp has to run while the list still exists, because it walks m_arrTextures and
    // m_arrDropped.
    CleanUp();
    if (m_pProbe) {
        m_pProbe->Unload();
        m_pProbe = nullptr;
    }
    m_arrTextures.ReleaseAll();
    m_arrDropped.FreeBuffer();
}

// ---- The list -----------------------------------------------------------------------------------

void CTextureManager::DescribeSharedProbe(int32_t nKind, D3DFORMAT format, D3DPOOL pool,
                                          const char16_t* szFile) {
    // The probe always gets shared set and usage 0, so unshared textures and dynamic (usage
    // D3DUSAGE_DYNAMIC) textures can never match it.
    m_pProbe->m_nKind = nKind;
    m_pProbe->m_blShared = true;
    m_pProbe->m_dwUsage = 0;
    m_pProbe->m_fmtFormat = format;
    m_pProbe->m_Pool = pool;
    m_pProbe->m_strFileName.Assign(szFile);
    m_pProbe->m_strMaskFileName.Empty();
}

CGERTexture* CTextureManager::FindByDescription() {
    // The first texture of an equal description: the list is ordered by description, then serial.
    uint32_t lo = 0, hi = m_arrTextures.GetCount();
    // This is a lower bound on description alone: it ends at the first entry not below the probe.
    // Equal entries are sorted by serial, so the result is the oldest equal texture.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (CompareDescription(*m_arrTextures.GetAt(mid), *m_pProbe) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // When lo equals the count, GetAt gives null and the lookup reports no match.
    CGERTexture* p = m_arrTextures.GetAt(lo);
    if (!p || CompareDescription(*p, *m_pProbe) != 0) return nullptr;
    return m_arrTextures.GetRefAt(lo);
}

uint32_t CTextureManager::SortedPosition(const CGERTexture* pTexture) const {
    // After every texture of a lower or equal description and serial.
    uint32_t lo = 0, hi = m_arrTextures.GetCount();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const CGERTexture* pItem = m_arrTextures.GetAt(mid);
        int32_t n = CompareDescription(*pItem, *pTexture);
        if (n == 0) n = CompareValues(pItem->GetSerial(), pTexture->GetSerial());
        // An equal entry still moves lo right, so this is an upper bound. Example: equal entries
        // with serials 3 and 5 and a new texture with serial 7 give position 2, after both of
        // them.
        if (n <= 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

int32_t CTextureManager::IndexOf(const CGERTexture* pTexture) const {
    // The search is linear because only the pointer is known here. A binary search would need the
    // texture's current description, and CreateDynamicTexture changes that before it looks again.
    for (uint32_t i = 0; i < m_arrTextures.GetCount(); ++i) {
        if (m_arrTextures.GetAt(i) == pTexture) return static_cast<int32_t>(i);
    }
    return -1;
}

void CTextureManager::Register(CGERTexture* pTexture) {
    // A texture that is already managed, by this manager or another one, is left as it is, so
    // registering it twice does nothing.
    if (!pTexture || pTexture->m_pManager) return;
    // A texture that a device event dropped comes back here. It first leaves its home manager's
    // dropped list, so that manager's CleanUp no longer touches it.
    if (pTexture->m_pHomeManager) pTexture->m_pHomeManager->ForgetDropped(pTexture);
    // Each registration gets a higher serial, so the new texture sorts after every equal
    // description already listed.
    pTexture->m_nSerial = ++m_nSerialCounter;
    pTexture->m_pManager = this;
    const int32_t nBytes = pTexture->ComputeBytes();
    pTexture->m_nTotalBytes = nBytes;
    pTexture->m_nLoadedBytes = nBytes;
    m_nTotalBytes += nBytes;
    m_nInMemoryBytes += nBytes;
    if (!m_arrTextures.InsertAt(SortedPosition(pTexture), pTexture)) {
        // No room in the list: the texture stays unregistered rather than counted and unlisted.
        m_nTotalBytes -= nBytes;
        m_nInMemoryBytes -= nBytes;
        pTexture->m_pManager = nullptr;
        return;
    }
    // The budget is checked only after the insert, so the new texture itself can be unloaded if it
    // has the oldest last use.
    TrimToBudget();
}

void CTextureManager::Unregister(CGERTexture* pTexture, bool blKeepHome) {
    if (!pTexture || pTexture->m_pManager != this) return;
    const int32_t i = IndexOf(pTexture);
    if (i >= 0) {
        DropAt(static_cast<uint32_t>(i), blKeepHome);
        return;
    }
    // Counted but not listed (only while being destroyed).
    m_nTotalBytes -= pTexture->m_nTotalBytes;
    m_nInMemoryBytes -= pTexture->m_nLoadedBytes;
    pTexture->m_pManager = nullptr;
}

void CTextureManager::DropAt(uint32_t i, bool blKeepHome) {
    CGERTexture* p = m_arrTextures.GetAt(i);
    if (!p) return;
    // The totals drop and the manager link is cleared before Unload runs. The bytes subtracted are
    // those recorded while the texture was still loaded.
    m_nTotalBytes -= p->m_nTotalBytes;
    m_nInMemoryBytes -= p->m_nLoadedBytes;
    p->m_pManager = nullptr;
    p->Unload();
    // Only a drop caused by a device event (blKeepHome) puts the texture on the dropped list. The
    // back-link is set only if Add succeeds and the texture has no home yet.
    if (blKeepHome && !p->m_pHomeManager && m_arrDropped.Add(p)) p->m_pHomeManager = this;
    // The list's reference goes last: it may destroy the texture.
    m_arrTextures.RemoveRefAt(i);
}

void CTextureManager::ForgetDropped(CGERTexture* pTexture) {
    for (uint32_t i = 0; i < m_arrDropped.GetCount(); ++i) {
        if (m_arrDropped.GetAt(i) == pTexture) {
            m_arrDropped.EraseAt(i);
            break;
        }
    }
    // Clears the link only when it points here. A texture whose home is another manager keeps it.
    if (pTexture->m_pHomeManager == this) pTexture->m_pHomeManager = nullptr;
}

// ---- Creation -----------------------------------------------------------------------------------

CGERTexture* CTextureManager::CreateFileTexture(CGERenderer* pRenderer, const char16_t* szFile,
                                                const char16_t* szMask, D3DFORMAT format, DWORD dwFilter,
                                                DWORD dwMipFilter, D3DPOOL pool, bool blShared,
                                                const char16_t* szMethod) {
    // A null or empty mask means no mask: the unmasked creation is used and the mask name stays
    // empty.
    const bool blMask = szMask && szMask[0];
    SIZE size = {0, 0};
    bool blFound = false;
    IDirect3DTexture9* pD3DTexture =
        blMask ? pRenderer->CreateMaskedTexture(szFile, szMask, 0, 1, format, dwFilter, dwMipFilter, pool,
                                                &size, &blFound)
               : pRenderer->CreateTexture(szFile, 0, 1, format, dwFilter, dwMipFilter, pool, &size, &blFound);
    if (!pD3DTexture) {
        if (blMask) {
            WriteLog(u"%s CAN NOT CREATE texture = [%s, %s]", szMethod, szFile, szMask);
        } else {
            WriteLog(u"%s CAN NOT CREATE texture = [%s]", szMethod, szFile);
        }
        return nullptr;
    }
    CGERTexture* p = new CGERTexture();
    // Marks the texture as used in the next frame, so TrimToBudget sorts it after textures last
    // used before it.
    p->m_nLastUse = pRenderer->GetFrameCounter() + 1;
    p->m_pD3DTexture.Reset(pD3DTexture);
    p->m_nPictureWidth = size.cx;
    p->m_nPictureHeight = size.cy;
    // blFound is stored as m_blLocalised. ReloadTextures reloads only textures with this flag set.
    p->m_blLocalised = blFound;
    p->m_nKind = EGTK_File;
    p->m_fmtFormat = format;
    p->m_Pool = pool;
    p->m_strFileName.Assign(szFile);
    if (blMask) p->m_strMaskFileName.Assign(szMask);
    p->m_clrColorKey = 0;
    p->m_nMipLevels = 1;
    p->m_dwFilter = dwFilter;
    p->m_dwMipFilter = dwMipFilter;
    p->m_blShared = blShared;
    p->m_dwUsage = 0;
    // Register takes the list's reference. The caller keeps the reference from construction.
    Register(p);
    return p;
}

CGERTexture* CTextureManager::CreateSharedTexture(CGERenderer* pRenderer, const char16_t* szFile,
                                                  const char16_t* szMask, D3DFORMAT format, DWORD dwFilter,
                                                  DWORD dwMipFilter, D3DPOOL pool) {
    if (!pRenderer || !szFile) return nullptr;
    // Only a non-null mask is copied into the probe. DescribeSharedProbe has already emptied the
    // mask name, which matches the unmasked description that CreateFileTexture gives a null or
    // empty mask.
    DescribeSharedProbe(EGTK_File, format, pool, szFile);
    if (szMask) m_pProbe->m_strMaskFileName.Assign(szMask);
    m_pProbe->m_clrColorKey = 0;
    m_pProbe->m_nMipLevels = 1;
    m_pProbe->m_dwFilter = dwFilter;
    m_pProbe->m_dwMipFilter = dwMipFilter;
    m_pProbe->m_nPlainWidth = 0;
    m_pProbe->m_nPlainHeight = 0;
    // A found texture may have been unloaded by TrimToBudget. It is reloaded before it is handed
    // out.
    if (CGERTexture* pFound = FindByDescription()) {
        pFound->m_nLastUse = pRenderer->GetFrameCounter() + 1;
        if (!pFound->IsLoaded()) pFound->ReloadTexture(pRenderer);
        return pFound;
    }
    return CreateFileTexture(pRenderer, szFile, szMask, format, dwFilter, dwMipFilter, pool, true,
                             u"CTextureManager::CreateSharedTexture()");
}

CGERTexture* CTextureManager::CreateTexture(CGERenderer* pRenderer, const char16_t* szFile,
                                            const char16_t* szMask, D3DFORMAT format, DWORD dwFilter,
                                            DWORD dwMipFilter, D3DPOOL pool) {
    if (!pRenderer || !szFile) return nullptr;
    // blShared false keeps this texture out of every FindByDescription match, so each call makes a
    // separate texture.
    return CreateFileTexture(pRenderer, szFile, szMask, format, dwFilter, dwMipFilter, pool, false,
                             u"CTextureManager::CreateTexture()");
}

CGERTexture* CTextureManager::CreateSharedTextureFromImg32(CGERenderer* pRenderer, CGImg32* pImage,
                                                           D3DFORMAT format) {
    if (!pRenderer || !pImage) return nullptr;
    DescribeSharedProbe(EGTK_Img32, format, D3DPOOL_MANAGED, pImage->GetName().GetText());
    // TrimToBudget never unloads img32 textures, so a listed one is returned without a reload
    // check.
    if (CGERTexture* pFound = FindByDescription()) {
        pFound->m_nLastUse = pRenderer->GetFrameCounter() + 1;
        return pFound;
    }
    IDirect3DTexture9* pD3DTexture = pRenderer->CreateTextureFromImg32(pImage, format);
    if (!pD3DTexture) return nullptr;
    CGERTexture* p = new CGERTexture();
    p->m_nLastUse = pRenderer->GetFrameCounter() + 1;
    p->m_pD3DTexture.Reset(pD3DTexture);
    p->m_nPictureWidth = pImage->GetWidth();
    p->m_nPictureHeight = pImage->GetHeight();
    p->m_nKind = EGTK_Img32;
    p->m_fmtFormat = format;
    p->m_Pool = D3DPOOL_MANAGED;
    p->m_strFileName.Assign(pImage->GetName().GetText());
    // One level: the picture is drawn 1:1.
    p->m_nMipLevels = 1;
    p->m_dwFilter = D3DX_FILTER_NONE;
    p->m_dwMipFilter = D3DX_FILTER_NONE;
    p->m_blShared = true;
    Register(p);
    return p;
}

CGERTexture* CTextureManager::CreateDynamicTexture(CGERenderer* pRenderer, int32_t nWidth, int32_t nHeight,
                                                   D3DFORMAT format, D3DPOOL pool) {
    if (!pRenderer) return nullptr;
    CGERTexture* pBest = nullptr;
    // The scan runs from the back. On equal loaded bytes, the strict < keeps the candidate found
    // first, which is the one with the higher index.
    for (uint32_t i = m_arrTextures.GetCount(); i-- > 0;) {
        CGERTexture* p = m_arrTextures.GetAt(i);
        // A reference count of 1 means only the list holds the texture, so no one else is using it
        // and it can be handed out again.
        if (p->GetRefCount() != 1 || p->m_nKind != EGTK_Plain || p->m_fmtFormat != format ||
            p->m_Pool != pool || p->m_nMipLevels != 1 || p->m_dwUsage != D3DUSAGE_DYNAMIC) {
            continue;
        }
        // The surface it has, or the one it will be made with when it was unloaded.
        D3DSURFACE_DESC desc = {};
        if (!p->GetLevelDesc(&desc)) {
            desc.Width = p->m_nPlainWidth;
            desc.Height = p->m_nPlainHeight;
        }
        // Both sides are widened to signed 64 bits, so a negative requested size compares as
        // negative and does not wrap as an unsigned value.
        if (static_cast<int64_t>(desc.Width) < nWidth || static_cast<int64_t>(desc.Height) < nHeight)
            continue;
        // Picks the fitting candidate with the fewest loaded bytes. Example: candidates with 4096
        // and 16384 loaded bytes give the 4096 one.
        if (!pBest || p->m_nLoadedBytes < pBest->m_nLoadedBytes) pBest = p;
    }
    if (pBest) {
        // The plain size is part of the order: the texture moves to its new place. The erased
        // slot's reference goes to the caller; the list takes a new one when the texture goes back.
        auto pTaken = TRefPtr<CGERTexture>::Adopt(pBest);
        const int32_t nIndex = IndexOf(pBest);
        m_arrTextures.EraseAt(static_cast<uint32_t>(nIndex));
        pBest->m_nPlainWidth = static_cast<UINT>(nWidth);
        pBest->m_nPlainHeight = static_cast<UINT>(nHeight);
        // If the list has no room, the texture leaves both totals and the manager. The caller
        // still gets it, through pTaken's reference.
        if (!m_arrTextures.InsertAt(SortedPosition(pBest), pBest)) {
            m_nTotalBytes -= pBest->m_nTotalBytes;
            m_nInMemoryBytes -= pBest->m_nLoadedBytes;
            pBest->m_pManager = nullptr;
        }
        pBest->m_nPictureWidth = nWidth;
        pBest->m_nPictureHeight = nHeight;
        pBest->m_blShared = false;
        pBest->m_nLastUse = pRenderer->GetFrameCounter() + 1;
        if (!pBest->IsLoaded()) pBest->ReloadTexture(pRenderer);
        // A reused texture still holds an earlier owner's pixels, so it is cleared before being
        // returned.
        pRenderer->FillTexture(pBest, 0x00000000);
        // Detach hands over the reference that the erased list slot held.
        return pTaken.Detach();
    }
    IDirect3DTexture9* pD3DTexture =
        pRenderer->CreateTextureDirect(nWidth, nHeight, 1, D3DUSAGE_DYNAMIC, format, pool);
    if (!pD3DTexture) return nullptr;
    CGERTexture* p = new CGERTexture();
    p->m_nLastUse = pRenderer->GetFrameCounter() + 1;
    p->m_pD3DTexture.Reset(pD3DTexture);
    p->m_nKind = EGTK_Plain;
    p->m_dwUsage = D3DUSAGE_DYNAMIC;
    p->m_fmtFormat = format;
    p->m_Pool = pool;
    p->m_nMipLevels = 1;
    p->m_nPlainWidth = static_cast<UINT>(nWidth);
    p->m_nPlainHeight = static_cast<UINT>(nHeight);
    p->m_nPictureWidth = nWidth;
    p->m_nPictureHeight = nHeight;
    Register(p);
    return p;
}

// ---- Budget and events --------------------------------------------------------------------------

void CTextureManager::TrimToBudget() {
    // Nothing is done while the loaded total is within budget. This also happens when the budget
    // equals the total.
    if (m_nBudget >= m_nInMemoryBytes) return;
    const uint32_t n = m_arrTextures.GetCount();
    TValueArray<CGERTexture*> arrByUse;
    // If the scratch array cannot be reserved, this pass is skipped and the budget is left
    // exceeded.
    if (!arrByUse.Reserve(n)) return;
    for (uint32_t i = 0; i < n; ++i)
        arrByUse.Add(m_arrTextures.GetAt(i));
    // Oldest use first; the list itself keeps its description order.
    QuickSortItems(arrByUse.GetData(), n, &CompareLastUse);
    // The loop stops as soon as the loaded total no longer exceeds the budget, or when every
    // texture has been visited.
    for (uint32_t i = 0; i < n && m_nInMemoryBytes > m_nBudget; ++i) {
        CGERTexture* p = arrByUse.GetAt(i);
        // A copy of an image exists nowhere else: it is never unloaded.
        if (p->m_nKind == EGTK_File || p->m_nKind == EGTK_Plain) p->Unload();
    }
}

void CTextureManager::FreeUnusedManagedResources() {
    WriteLog(u"CTextureManager::FreeUnusedManagedResources() STARTED:  TotalBytes = %d, InMemoryBytes = %d",
             m_nTotalBytes, m_nInMemoryBytes);
    LogIndent();
    // The loop counts down, so DropAt's removal never shifts an index not yet visited. A count of
    // 1 means only the list holds the texture.
    for (uint32_t i = m_arrTextures.GetCount(); i-- > 0;) {
        if (m_arrTextures.GetAt(i)->GetRefCount() == 1) DropAt(i, false);
    }
    for (uint32_t i = 0; i < m_arrTextures.GetCount(); ++i) {
        m_arrTextures.GetAt(i)->LogDescription(
            u" CTextureManager::FreeUnusedManagedResources() loaded texture = ");
    }
    LogUnindent();
    WriteLog(u"CTextureManager::FreeUnusedManagedResources() ENDED:  TotalBytes = %d, InMemoryBytes = %d",
             m_nTotalBytes, m_nInMemoryBytes);
}

void CTextureManager::ReleaseResources(int32_t nResType) {
    for (uint32_t i = m_arrTextures.GetCount(); i-- > 0;) {
        const D3DPOOL pool = m_arrTextures.GetAt(i)->m_Pool;
        // Any other nResType value drops nothing.
        const bool blDrop =
            (nResType == nEDXRT_Pure && pool == D3DPOOL_DEFAULT) ||
            (nResType == nEDXRT_Managed && (pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM));
        // blKeepHome is true, so each dropped texture keeps a link here and can register again
        // later.
        if (blDrop) DropAt(i, true);
    }
}

int32_t CTextureManager::ReloadTextures(CGERenderer* pRenderer) {
    WriteLog(u"CTextureManager::ReloadTextures() started");
    LogIndent();
    int32_t nTotal = 0, nFailed = 0;
    for (uint32_t i = m_arrTextures.GetCount(); i-- > 0;) {
        CGERTexture* p = m_arrTextures.GetAt(i);
        // Only localised textures are counted. The return value is that count, including reloads
        // that failed.
        if (!p || !p->m_blLocalised) continue;
        ++nTotal;
        if (!p->ReloadTexture(pRenderer)) ++nFailed;
    }
    LogUnindent();
    WriteLog(u"CTextureManager::ReloadTextures() ended; total_count=%d, failed_count=%d\n", nTotal, nFailed);
    return nTotal;
}

void CTextureManager::CleanUp() {
    WriteLog(u"CTextureManager::CleanUp() STARTED:  TotalBytes = %d, InMemoryBytes = %d", m_nTotalBytes,
             m_nInMemoryBytes);
    LogIndent();
    for (uint32_t i = m_arrTextures.GetCount(); i-- > 0;) {
        CGERTexture* p = m_arrTextures.GetAt(i);
        // Textures still held elsewhere are logged, then dropped like all the others. Their
        // holders keep textures that no manager lists or counts.
        if (p->GetRefCount() > 1) p->LogDescription(u"CTextureManager::CleanUp() WARNING texture = ");
        DropAt(i, false);
    }
    // Textures a device event took off the list forget this manager.
    for (uint32_t i = 0; i < m_arrDropped.GetCount(); ++i)
        m_arrDropped.GetAt(i)->m_pHomeManager = nullptr;
    m_arrDropped.ResetValues();
    LogUnindent();
    WriteLog(u"CTextureManager::CleanUp() ENDED:  TotalBytes = %d, InMemoryBytes = %d", m_nTotalBytes,
             m_nInMemoryBytes);
    // The totals are zeroed only after the closing log line, so that line shows what the drops
    // left behind.
    m_nTotalBytes = 0;
    m_nInMemoryBytes = 0;
    m_nSerialCounter = 0;
}

} // namespace DI20
