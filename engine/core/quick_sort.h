// The engine's one sort: a quicksort with a three-way comparator. Median-of-three pivot, selection
// sort for eight items or fewer, recursion on the smaller part only (the larger part loops), so the
// stack stays O(log n). It is not stable: the order of equal keys (which decides draw and click
// order) is this algorithm's, and every entry point below takes exactly the same steps. Whatever the
// comparator answers, even inconsistently, every access stays inside the array and the items stay a
// permutation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace DI20 {

// Answers a negative, zero or positive value as *a orders before, with or after *b.
using QuickSortCompare = int32_t (*)(const void* a, const void* b);

// Sorts count items of itemSize bytes at base in place. Does nothing for a null base or
// comparator, a zero item size or fewer than two items.
void QuickSort(void* base, size_t count, size_t itemSize, QuickSortCompare compare);

namespace quick_sort_detail {

constexpr size_t kSelectionSortLimit = 8;

// The algorithm over an access policy with Cmp(i, j) (three-way, on items i and j) and Swap(i, j).
template <class TAccess>
void SortRange(TAccess& a, size_t lo, size_t hi) {
    while (hi > lo) {
        const size_t n = hi - lo + 1;
        if (n <= kSelectionSortLimit) {
            // Repeatedly moves the first largest remaining item to the end.
            while (hi > lo) {
                size_t max = lo;
                for (size_t k = lo + 1; k <= hi; ++k) {
                    if (a.Cmp(k, max) > 0) max = k;
                }
                a.Swap(max, hi);
                --hi;
            }
            return;
        }
        const size_t mid = lo + n / 2;
        // Median of three: the middle value goes to mid, then to lo as the pivot.
        if (a.Cmp(lo, mid) > 0) a.Swap(lo, mid);
        if (a.Cmp(lo, hi) > 0) a.Swap(lo, hi);
        if (a.Cmp(mid, hi) > 0) a.Swap(mid, hi);
        a.Swap(lo, mid);

        // Both scans stop on items equal to the pivot, so runs of equal keys split evenly.
        // Every scan is bounded by lo..hi whatever the comparator answers.
        size_t i = lo, j = hi + 1;
        for (;;) {
            do {
                ++i;
            } while (i <= hi && a.Cmp(i, lo) < 0);
            do {
                --j;
            } while (j > lo && a.Cmp(lo, j) < 0);
            if (i >= j) break;
            a.Swap(i, j);
        }
        a.Swap(lo, j);

        // lo..j-1 and j+1..hi remain; recurse into the smaller one, loop on the other.
        const size_t left = j - lo, right = hi - j;
        if (left < right) {
            if (left > 1) SortRange(a, lo, j - 1);
            lo = j + 1;
        } else {
            if (right > 1) SortRange(a, j + 1, hi);
            if (j == lo) return;
            hi = j - 1;
        }
    }
}

template <class T, class TCompare>
struct CTypedAccess {
    T* pItems;
    TCompare& compare;
    int32_t Cmp(size_t i, size_t j) const { return static_cast<int32_t>(compare(pItems[i], pItems[j])); }
    void Swap(size_t i, size_t j) {
        if (i == j) return;
        using std::swap;
        swap(pItems[i], pItems[j]);
    }
};

} // namespace quick_sort_detail

// Sorts count items in place with compare(const T&, const T&) answering negative, zero or positive,
// taking exactly the steps QuickSort takes, with the comparator inlined.
template <class T, class TCompare>
void QuickSortItems(T* items, size_t count, TCompare compare) {
    if (!items || count < 2) return;
    quick_sort_detail::CTypedAccess<T, TCompare> access{items, compare};
    quick_sort_detail::SortRange(access, 0, count - 1);
}

} // namespace DI20
