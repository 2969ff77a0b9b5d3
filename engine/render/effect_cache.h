// DI20::CFxManager: the renderer's effect cache. Every effect loaded is kept under its file name
// (compared exactly, 16-bit unit by unit: another letter case is another entry), so that every
// material and font naming the same file shares one ID3DXEffect. Effects are read from the folder
// the caller made current (the shader folder), else under their shipped name.
//
// The cache holds one reference per entry. Effects that only the cache holds are dropped by
// FreeUnused (the renderer's FreeUnusedResources, which every release event runs); a kind-17 release
// tells every effect of the loss and empties the cache, and holders ask again on their create
// events. Main thread only.
#pragma once

#include "engine/core/cg_array.h"
#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>

namespace DI20 {

// One cached effect. Deleting the entry releases its reference and frees its name.
struct SFxEntry {
    SFxEntry(ID3DXEffect* effect, char16_t* name) : pEffect(effect), szName(name) {}
    ~SFxEntry();
    SFxEntry(const SFxEntry&) = delete;
    SFxEntry& operator=(const SFxEntry&) = delete;

    plat::TDevicePtr<ID3DXEffect> pEffect; // one reference
    char16_t* szName;                      // owned heap copy
};

class CFxManager {
public:
    CFxManager();
    // Releases every effect and frees every name.
    ~CFxManager() { Clear(); }
    CFxManager(const CFxManager&) = delete;
    CFxManager& operator=(const CFxManager&) = delete;

    // The effect of the file with a reference for the caller, or null (null name or device, a file
    // that cannot be read, an effect that cannot be made; each failure logged).
    ID3DXEffect* GetMaterialFx(const char16_t* szFileName, IDirect3DDevice9* pDevice);
    // Drops the effects that only the cache holds (from the last entry to the first).
    void FreeUnused();
    // Kind 17: OnResetDevice on every cached effect.
    void OnCreateResources(int32_t nResType);
    // Kind 17: OnLostDevice on every effect, then the cache's references are released and the
    // cache emptied. Other kinds leave the cache as it is.
    void OnReleaseResources(int32_t nResType);
    // Releases every effect and frees every name.
    void Clear();

    uint32_t GetCount() const { return m_arrEntries.GetCount(); }
    const SFxEntry* GetEntry(uint32_t i) const { return m_arrEntries.GetAt(i); }

private:
    // Index of the name, or (when absent) -(insertion place) - 1.
    int32_t Find(const char16_t* szName) const;
    TObjectArray<SFxEntry> m_arrEntries; // sorted by name, grow step 16
};

} // namespace DI20
