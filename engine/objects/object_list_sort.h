// Sorting a counted list of level objects with the engine's quicksort (its order of equal keys
// decides draw and click order), in O(n log n): the pointers are sorted in a copy and the list is
// refilled in that order, every object held meanwhile.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/quick_sort.h"

namespace DI20 {

class CGLevelObject;

void SortObjectList(TRefArray<CGLevelObject>& list, QuickSortCompare compare);

} // namespace DI20
