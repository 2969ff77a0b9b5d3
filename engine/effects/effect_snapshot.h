// Walks over children, handlers and events run on snapshots that hold a reference to each element:
// whatever a step changes in the array (a host clearing the tree, a trigger cloning into the same
// container), every element visited stays alive until the walk ends.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/ref_counter.h"

#include <vector>

namespace DI20 {

template <class T>
std::vector<TRefPtr<T>> SnapshotRefs(const TRefArray<T>& array) {
    std::vector<TRefPtr<T>> items;
    items.reserve(array.GetCount());
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        items.emplace_back(array.GetAt(i));
    return items;
}

} // namespace DI20
