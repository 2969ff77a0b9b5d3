/*
 * Chooses an access policy by item size and hands the whole array to SortRange from the header.
 * Items of 4 or 8 bytes are swapped as one word of that size. Any other size is swapped through
 * ExchangeBytes. Comparisons go through the same function pointer on every path, and the policy
 * decides only how items are located and moved. The sequence of Cmp and Swap calls therefore
 * depends only on the comparator's answers.
 */
#include "engine/core/quick_sort.h"

#include "engine/core/exchange_bytes.h"

#include <cstring>

namespace DI20 {

namespace {

// Items of a size known only at run time, compared through a function pointer.
class CByteAccess {
public:
    CByteAccess(unsigned char* base, size_t size, QuickSortCompare compare)
        : m_pBase(base), m_nSize(size), m_pCompare(compare) {}

    int32_t Cmp(size_t a, size_t b) const { return m_pCompare(At(a), At(b)); }

    void Swap(size_t a, size_t b) {
        if (a == b) return;
        ExchangeBytes(At(a), At(b), m_nSize);
    }

private:
    // Item i starts i x size bytes from base. With a size of 12, item 3 starts at byte 36.
    unsigned char* At(size_t i) const { return m_pBase + i * m_nSize; }

    unsigned char* m_pBase;
    size_t m_nSize;
    QuickSortCompare m_pCompare;
};

// Items of a fixed word size, compared through a function pointer.
template <class TWord>
class CWordAccess {
public:
    CWordAccess(unsigned char* base, QuickSortCompare compare) : m_pBase(base), m_pCompare(compare) {}

    int32_t Cmp(size_t a, size_t b) const { return m_pCompare(At(a), At(b)); }

    void Swap(size_t a, size_t b) {
        if (a == b) return;
        TWord x, y;
        // The bytes are copied through memcpy, so items need no word alignment in the array.
        std::memcpy(&x, At(a), sizeof(TWord));
        std::memcpy(&y, At(b), sizeof(TWord));
        std::memcpy(At(a), &y, sizeof(TWord));
        std::memcpy(At(b), &x, sizeof(TWord));
    }

private:
    unsigned char* At(size_t i) const { return m_pBase + i * sizeof(TWord); }

    unsigned char* m_pBase;
    QuickSortCompare m_pCompare;
};

template <class TAccess>
void SortAll(TAccess access, size_t count) {
    // count - 1 cannot wrap here, because QuickSort calls this only with two items or more.
    quick_sort_detail::SortRange(access, 0, count - 1);
}

} // namespace

void QuickSort(void* base, size_t count, size_t itemSize, QuickSortCompare compare) {
    if (!base || !compare || itemSize == 0 || count < 2) return;
    auto* bytes = static_cast<unsigned char*>(base);
    // A size of 4 or 8 takes the word path. Because the order of steps is the same, equal keys end
    // in the same order as they would on the byte path.
    if (itemSize == 4) return SortAll(CWordAccess<uint32_t>(bytes, compare), count);
    if (itemSize == 8) return SortAll(CWordAccess<uint64_t>(bytes, compare), count);
    SortAll(CByteAccess(bytes, itemSize, compare), count);
}

} // namespace DI20
