// DI20::CGVideoClipRegistry: the clips the engine opened and has not closed yet, kept in address
// order (grow step 8) and searched by halving. Only addresses are compared: a clip is never
// touched through the registry, so a closed clip's stale address is safe to look up.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

class TheoraVideoClip;

namespace DI20 {

class CGVideoClipRegistry {
public:
    CGVideoClipRegistry() = default;
    CGVideoClipRegistry(const CGVideoClipRegistry&) = delete;
    CGVideoClipRegistry& operator=(const CGVideoClipRegistry&) = delete;

    // Inserts the clip at its place; a clip already present is not inserted again. Answers the
    // index of the new or present entry, -1 for a null clip or when there is no room.
    int32_t Insert(TheoraVideoClip* clip);
    // The clip's index, -1 when it is absent (or null).
    int32_t Find(const TheoraVideoClip* clip) const;
    bool IsRegistered(const TheoraVideoClip* clip) const { return Find(clip) >= 0; }
    // Removes entry index (the later entries move down); false for a negative index or one at or
    // beyond the count.
    bool RemoveAt(int32_t index);
    // Empties the registry and frees its block (capacity and count 0).
    void Free() { m_arrClips.FreeBuffer(); }

    uint32_t GetCount() const { return m_arrClips.GetCount(); }
    uint32_t GetCapacity() const { return m_arrClips.GetCapacity(); }
    // Entry i, null when out of range.
    TheoraVideoClip* GetAt(uint32_t i) const { return m_arrClips.GetAt(i); }

private:
    // BS_FOUND with the entry's index, or BS_NOT_FOUND with the insertion index.
    int32_t Search(const TheoraVideoClip* clip, int32_t& index) const;

    TValueArray<TheoraVideoClip*> m_arrClips;
};

} // namespace DI20
