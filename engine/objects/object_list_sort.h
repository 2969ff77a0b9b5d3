// Sorting a counted list of level objects with the engine's quicksort (its order of equal keys
// decides draw and click order), in O(n log n): the pointers are sorted in a copy and the list is
// refilled in that order, every object held meanwhile.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

class CGLevelObject;

// Answers a negative, zero or positive value as a orders before, with or after b.
using LevelObjectOrder = int32_t (*)(CGLevelObject* a, CGLevelObject* b);

void SortObjectList(TRefArray<CGLevelObject>& list, LevelObjectOrder compare);

} // namespace DI20
