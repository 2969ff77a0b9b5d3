#include "engine/media/video_clip_registry.h"

#include <functional>

namespace DI20 {
namespace {

// Orders clip addresses by their full value (both arguments point at clip pointers). The
// difference of two addresses would not fit the answer on a 64-bit system.
int32_t CompareClipAddresses(const void* pKey, const void* pItem) {
    const TheoraVideoClip* key = *static_cast<const TheoraVideoClip* const*>(pKey);
    const TheoraVideoClip* item = *static_cast<const TheoraVideoClip* const*>(pItem);
    const std::less<const TheoraVideoClip*> less;
    if (less(key, item)) return -1;
    if (less(item, key)) return 1;
    return 0;
}

} // namespace

int32_t CGVideoClipRegistry::Search(const TheoraVideoClip* clip, int32_t& index) const {
    return BinarySearch(&clip, m_arrClips.GetData(), m_arrClips.GetCount(), sizeof(TheoraVideoClip*),
                        CompareClipAddresses, index);
}

int32_t CGVideoClipRegistry::Insert(TheoraVideoClip* clip) {
    if (!clip) return -1;
    int32_t index = -1;
    const int32_t result = Search(clip, index);
    if (result == BS_FOUND) return index;
    if (result != BS_NOT_FOUND || index < 0) return -1;
    return m_arrClips.InsertAt(static_cast<uint32_t>(index), clip) ? index : -1;
}

int32_t CGVideoClipRegistry::Find(const TheoraVideoClip* clip) const {
    if (!clip) return -1;
    int32_t index = -1;
    return Search(clip, index) == BS_FOUND ? index : -1;
}

bool CGVideoClipRegistry::RemoveAt(int32_t index) {
    if (index < 0) return false;
    return m_arrClips.EraseAt(static_cast<uint32_t>(index));
}

} // namespace DI20
