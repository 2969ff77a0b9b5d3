#include "engine/core/quick_sort.h"

#include <cstring>

namespace DI20 {

namespace {

constexpr size_t kSelectionSortLimit = 8;

class CQuickSorter {
public:
    CQuickSorter(unsigned char* base, size_t size, QuickSortCompare compare)
        : m_pBase(base), m_nSize(size), m_pCompare(compare) {}

    // Sorts the items lo..hi (inclusive).
    void Sort(size_t lo, size_t hi) {
        while (hi > lo) {
            const size_t n = hi - lo + 1;
            if (n <= kSelectionSortLimit) {
                SelectionSort(lo, hi);
                return;
            }
            const size_t mid = lo + n / 2;
            // Median of three: the middle value goes to mid, then to lo as the pivot.
            if (Cmp(lo, mid) > 0) Swap(lo, mid);
            if (Cmp(lo, hi) > 0) Swap(lo, hi);
            if (Cmp(mid, hi) > 0) Swap(mid, hi);
            Swap(lo, mid);

            // Both scans stop on items equal to the pivot, so runs of equal keys split evenly.
            // Every scan is bounded by lo..hi whatever the comparator answers.
            size_t i = lo, j = hi + 1;
            for (;;) {
                do {
                    ++i;
                } while (i <= hi && Cmp(i, lo) < 0);
                do {
                    --j;
                } while (j > lo && Cmp(lo, j) < 0);
                if (i >= j) break;
                Swap(i, j);
            }
            Swap(lo, j);

            // lo..j-1 and j+1..hi remain; recurse into the smaller one, loop on the other.
            const size_t left = j - lo, right = hi - j;
            if (left < right) {
                if (left > 1) Sort(lo, j - 1);
                lo = j + 1;
            } else {
                if (right > 1) Sort(j + 1, hi);
                if (j == lo) return;
                hi = j - 1;
            }
        }
    }

private:
    template <class TWord>
    static void SwapWord(unsigned char* pa, unsigned char* pb) {
        TWord x, y;
        std::memcpy(&x, pa, sizeof(TWord));
        std::memcpy(&y, pb, sizeof(TWord));
        std::memcpy(pa, &y, sizeof(TWord));
        std::memcpy(pb, &x, sizeof(TWord));
    }

    unsigned char* At(size_t i) const { return m_pBase + i * m_nSize; }
    int32_t Cmp(size_t a, size_t b) const { return m_pCompare(At(a), At(b)); }

    void Swap(size_t a, size_t b) {
        if (a == b) return;
        unsigned char* pa = At(a);
        unsigned char* pb = At(b);
        if (m_nSize == 4) {
            SwapWord<uint32_t>(pa, pb);
            return;
        }
        if (m_nSize == 8) {
            SwapWord<uint64_t>(pa, pb);
            return;
        }
        size_t n = m_nSize;
        unsigned char tmp[64];
        while (n > 0) {
            const size_t chunk = n < sizeof(tmp) ? n : sizeof(tmp);
            std::memcpy(tmp, pa, chunk);
            std::memcpy(pa, pb, chunk);
            std::memcpy(pb, tmp, chunk);
            pa += chunk;
            pb += chunk;
            n -= chunk;
        }
    }

    // Repeatedly moves the largest remaining item to the end.
    void SelectionSort(size_t lo, size_t hi) {
        while (hi > lo) {
            size_t max = lo;
            for (size_t k = lo + 1; k <= hi; ++k) {
                if (Cmp(k, max) > 0) max = k;
            }
            Swap(max, hi);
            --hi;
        }
    }

    unsigned char* m_pBase;
    size_t m_nSize;
    QuickSortCompare m_pCompare;
};

} // namespace

void QuickSort(void* base, size_t count, size_t itemSize, QuickSortCompare compare) {
    if (!base || !compare || itemSize == 0 || count < 2) return;
    CQuickSorter sorter(static_cast<unsigned char*>(base), itemSize, compare);
    sorter.Sort(0, count - 1);
}

} // namespace DI20
