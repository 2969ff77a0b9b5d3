// CSoundCache: the sound manager's shared sounds. One loaded DI20::CGBassSound per (option bits,
// file name) pair for the whole run: later requests add a reference and take a channel again
// instead of reading and decoding the file once more. Entries are kept sorted by option bits
// (unsigned) and then by file name (ordinal, case-sensitive, by UTF-16 units). Main thread only.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;
class CGSndManager;

// One cached sound: the file name it was loaded under (after alias resolution), its option bits and
// the sound with one reference of the cache.
struct SSoundCacheEntry {
    CGString strFileName;
    uint32_t dwOptions = 0;
    TRefPtr<CGBassSound> pSound;
};

class CSoundCache {
public:
    CSoundCache();
    // Runs CleanUp.
    ~CSoundCache();
    CSoundCache(const CSoundCache&) = delete;
    CSoundCache& operator=(const CSoundCache&) = delete;

    // The sound of (fileName, options) with a new reference for the caller; null for a null name.
    // A cached sound is handed out again: it takes a channel again unless its channel plays or is
    // paused (one that a holder freed is bound to the manager, group and options again and loaded
    // anew). Otherwise the manager creates it (CGSndManager::CreateSound) and the cache keeps it,
    // also when its file could not be loaded.
    CGBassSound* GetSound(const char16_t* fileName, uint32_t options, int32_t group, CGSndManager* manager);

    // Hands the group's effective volume to every sound of that group (last entry first). True.
    bool ApplyGroupVolume(int32_t group, float volume);

    // Loads again every sound that came from a search (language) folder, logging
    // "CSoundCache::ReloadSound() =>> <file>" for each; answers how many. The caller makes the sound
    // folder current first.
    int32_t ReloadSound();

    // Stops every sound at once and drops the cache's references (last entry first), logging
    // "CSoundCache::CleanUp() FREE sound = <file>, n_refs = <count>" for a sound that others still
    // hold. The cache is empty afterwards.
    void CleanUp();

    uint32_t GetCount() const { return m_arrEntries.GetCount(); }
    // Entry i (no reference added); null out of range.
    const SSoundCacheEntry* GetEntry(uint32_t i) const { return m_arrEntries.GetAt(i); }

private:
    TSortedObjectArray<SSoundCacheEntry> m_arrEntries;
};

// The cache's order: option bits compared as unsigned values, then the file names ordinally by
// UTF-16 units (a name without text orders as ""). Both arguments are addresses of entry pointers.
int32_t CompareSoundCacheEntry(const void* pKey, const void* pItem);

} // namespace DI20
