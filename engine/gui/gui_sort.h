// Sorting a list of held objects in place with the engine's quicksort (its order of equal keys is
// the one drawing and hit tests rely on).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/quick_sort.h"

#include <vector>

namespace DI20 {

// compare answers a negative, zero or positive value as a orders before, with or after b.
template <class T>
void QuickSortRefs(TRefArray<T>& arr, int32_t (*compare)(T* a, T* b)) {
    std::vector<T*> order;
    order.reserve(arr.GetCount());
    for (uint32_t i = 0; i < arr.GetCount(); ++i)
        order.push_back(arr.GetAt(i));
    QuickSortItems(order.data(), order.size(), compare);
    // The references stay in the list: the items are brought into that order by swaps.
    for (uint32_t i = 0; i < order.size(); ++i) {
        for (uint32_t j = i; j < arr.GetCount(); ++j) {
            if (arr.GetAt(j) != order[i]) continue;
            if (j != i) arr.Swap(i, j);
            break;
        }
    }
}

} // namespace DI20
