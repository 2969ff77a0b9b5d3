#include "engine/objects/object_list_sort.h"

#include "engine/core/quick_sort.h"
#include "engine/objects/level_object.h"

#include <vector>

namespace DI20 {

void SortObjectList(TRefArray<CGLevelObject>& list, LevelObjectOrder compare) {
    const uint32_t n = list.GetCount();
    if (n < 2) return;
    // Plain pointers, each holding a reference while the list refills.
    std::vector<CGLevelObject*> sorted(n);
    for (uint32_t i = 0; i < n; ++i) {
        sorted[i] = list.GetAt(i);
        if (sorted[i]) sorted[i]->AddRef();
    }
    QuickSortItems(sorted.data(), n, compare);
    list.ReleaseItems(); // the block stays: the refill needs no growth
    for (CGLevelObject* object : sorted) {
        list.AppendRef(object);
        if (object) object->Release();
    }
}

} // namespace DI20
