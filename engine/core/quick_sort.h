// The engine's one sort: a quicksort over items of any size with a comparator on item pointers.
// Median-of-three pivot, selection sort for eight items or fewer, recursion on the smaller part
// only (the larger part loops), so the stack stays O(log n). It is not stable: the order of equal
// keys (which decides draw and click order) is this algorithm's. Whatever the comparator answers,
// even inconsistently, every access stays inside the array and the items stay a permutation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DI20 {

// Answers a negative, zero or positive value as *a orders before, with or after *b.
using QuickSortCompare = int32_t (*)(const void* a, const void* b);

// Sorts count items of itemSize bytes at base in place. Does nothing for a null base or
// comparator, a zero item size or fewer than two items.
void QuickSort(void* base, size_t count, size_t itemSize, QuickSortCompare compare);

} // namespace DI20
