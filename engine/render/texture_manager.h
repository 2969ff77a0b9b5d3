// DI20::CTextureManager: keeps every texture the renderer made in one list ordered by description
// (kind, shared, usage, format, pool; plain size for plain textures, else the file and mask names
// compared case-insensitively, an empty name first) and then by serial. Textures asked for as
// shared are found again by their description; the manager counts the bytes of every listed
// texture, unloads the least recently used ones when the loaded total exceeds a budget, and
// releases or reloads them on the renderer's device events.
//
// The renderer owns one manager. Main thread only.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/render/texture.h"
#include "platform/gfx/d3d9.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGImg32;

// The budget at construction (64 MB) and after CGERenderer::TrimTextureMemory (256 MB).
constexpr int32_t kTextureBudgetInitial = 0x4000000;
constexpr int32_t kTextureBudgetTrimmed = 0x10000000;

class CTextureManager {
public:
    CTextureManager();
    // Runs CleanUp.
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // A kind-0 texture found by its description (file, mask, format, pool), or made and listed.
    // The texture comes with a reference for the caller; null (and a log line) when it cannot be
    // made, without a renderer or without a file name.
    CGERTexture* CreateSharedTexture(CGERenderer* pRenderer, const char16_t* szFile, const char16_t* szMask,
                                     D3DFORMAT format, DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool);
    // The same, never looked up: every call makes a new texture.
    CGERTexture* CreateTexture(CGERenderer* pRenderer, const char16_t* szFile, const char16_t* szMask,
                               D3DFORMAT format, DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool);
    // A shared kind-1 texture of the image, found by the image's name and the format.
    CGERTexture* CreateSharedTextureFromImg32(CGERenderer* pRenderer, CGImg32* pImage, D3DFORMAT format);
    // A kind-2 dynamic texture of at least width x height: a listed one that nobody else holds is
    // reused (the smallest loaded one that fits, cleared to 0x00000000), else a new one is made.
    CGERTexture* CreateDynamicTexture(CGERenderer* pRenderer, int32_t nWidth, int32_t nHeight,
                                      D3DFORMAT format, D3DPOOL pool);

    // Gives the texture the next serial, counts its bytes, lists it (with a reference) and keeps
    // the budget.
    void Register(CGERTexture* pTexture);
    // Takes a listed texture off the list and out of both totals; it keeps a link to this manager
    // when bKeepHome is set (device events), so it registers again when it reloads.
    void Unregister(CGERTexture* pTexture, bool blKeepHome);
    // Unloads the least recently used kind-0 and kind-2 textures while the loaded total exceeds
    // the budget.
    void TrimToBudget();
    // Drops every texture that only the list holds.
    void FreeUnusedManagedResources();
    // Device event: kind 17 drops default-pool textures from the list, kind 16 managed and
    // system-memory ones; they register again when next used.
    void ReleaseResources(int32_t nResType);
    // Reloads every listed localised texture (after a language change); answers how many.
    int32_t ReloadTextures(CGERenderer* pRenderer);
    // Drops every texture (logging those still held elsewhere); totals and serials back to 0.
    void CleanUp();

    int32_t GetTotalBytes() const { return m_nTotalBytes; }
    int32_t GetInMemoryBytes() const { return m_nInMemoryBytes; }
    int32_t GetBudget() const { return m_nBudget; }
    void SetBudget(int32_t nBytes) { m_nBudget = nBytes; }
    uint32_t GetTextureCount() const { return m_arrTextures.GetCount(); }
    // Listed texture i (no reference added), or null.
    CGERTexture* GetTextureAt(uint32_t i) const { return m_arrTextures.GetAt(i); }

private:
    friend class CGERTexture;

    // The first listed texture whose description equals the probe's, with a reference, or null.
    CGERTexture* FindByDescription();
    // The probe's description of a shared texture of that kind, format, pool and file (no mask).
    void DescribeSharedProbe(int32_t nKind, D3DFORMAT format, D3DPOOL pool, const char16_t* szFile);
    // Where the texture belongs in the list: after every lower or equal description and serial.
    uint32_t SortedPosition(const CGERTexture* pTexture) const;
    // Index of the texture in the list, or -1.
    int32_t IndexOf(const CGERTexture* pTexture) const;
    // Takes the texture off the list and the totals, unloads it and drops the list's reference.
    void DropAt(uint32_t i, bool blKeepHome);
    // A texture is being destroyed: forget it in the list of dropped textures.
    void ForgetDropped(CGERTexture* pTexture);
    CGERTexture* CreateFileTexture(CGERenderer* pRenderer, const char16_t* szFile, const char16_t* szMask,
                                   D3DFORMAT format, DWORD dwFilter, DWORD dwMipFilter, D3DPOOL pool,
                                   bool blShared, const char16_t* szMethod);

    int32_t m_nSerialCounter = 0;
    int32_t m_nTotalBytes = 0;
    int32_t m_nInMemoryBytes = 0;
    int32_t m_nBudget = kTextureBudgetInitial;
    // The description filled for every lookup.
    TRefPtr<CGERTexture> m_pProbe;
    // Ordered by description, then by serial; each holds a reference.
    TRefArray<CGERTexture> m_arrTextures;
    // Textures a device event took off the list (no reference held); they point back here.
    TValueArray<CGERTexture*> m_arrDropped;
};

} // namespace DI20
