/*
 * Tests the engine's number helpers: the seeded random generator, CRC-32, the generic QuickSort
 * with its typed QuickSortItems entry, and UTF-8/UTF-16 conversion. The sort tests hold QuickSort
 * to CReferenceSort, a reference kept in this file. The reference fixes the sorted result and also
 * the exact order in which equal keys end. Key patterns from MakeKeyPattern, in several item
 * shapes, go through both sorts, and the results are compared item for item. The comparators share
 * the globals g_nComparisons, g_rng and g_nTouched. The random tests reseed before checking,
 * except the fresh-process case.
 */
#include "engine/core/crc32.h"
#include "engine/core/quick_sort.h"
#include "engine/core/random.h"
#include "engine/core/utf_convert.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DI20;

// Before anything seeds it, the generator is in the state a seed of 1 gives. Only a fresh process
// can show it: CTest runs this case alone with ZARVO_FRESH_PROCESS set.
TEST(RandomFreshProcess, StartsAsIfSeededWithOne) {
    // Without the variable the case is skipped, because an earlier test in the same process may
    // already have seeded the generator.
    if (!std::getenv("ZARVO_FRESH_PROCESS")) GTEST_SKIP() << "runs alone in its own process";
    EXPECT_EQ(RandomValue(), 41);
    EXPECT_EQ(RandomValue(), 18467);
}

TEST(Random, SeededSequence) {
    // Seeding with 1 repeats the fresh-process values 41 and 18467, then continues with 6334 and
    // 26500.
    SeedRandom(1);
    EXPECT_EQ(RandomValue(), 41);
    EXPECT_EQ(RandomValue(), 18467);
    EXPECT_EQ(RandomValue(), 6334);
    EXPECT_EQ(RandomValue(), 26500);
}

TEST(Random, UnitStaysBelowOne) {
    SeedRandom(12345);
    float highest = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float u = RandomUnit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        highest = std::max(highest, u);
    }
    // The highest value seen in 200000 draws is 32767/32768, so the unit draw stays strictly below
    // one.
    EXPECT_EQ(highest, 32767.0f / 32768.0f);
}

TEST(Random, IndexFollowsTheUnitDrawAndStaysBelowItsCount) {
    // A count of 0 gives index 0 instead of failing.
    EXPECT_EQ(RandomIndex(0), 0u);
    for (const uint32_t count : {1u, 3u, 7u, 1000u}) {
        // Each index must equal the unit draw times the count, truncated, from the same seed. For
        // example, a unit of 0.5 with count 7 gives 3.5 and so index 3.
        SeedRandom(99);
        std::vector<uint32_t> expected;
        for (int i = 0; i < 2000; ++i)
            expected.push_back(static_cast<uint32_t>(RandomUnit() * static_cast<float>(count)));
        SeedRandom(99);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t index = RandomIndex(count);
            ASSERT_LT(index, count);
            ASSERT_EQ(index, expected[static_cast<size_t>(i)]);
        }
    }
}

TEST(Crc32, CheckValueAndEdges) {
    // 0xCBF43926 is the standard CRC-32 check value for "123456789". A null buffer, a zero length
    // and a negative length each give 0.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    EXPECT_EQ(Crc32("abc", 0), 0u);
    EXPECT_EQ(Crc32("abc", -1), 0u);
}

TEST(Crc32, MatchesZlibOnRandomBuffers) {
    std::mt19937 rng(3);
    std::vector<unsigned char> data(1008);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    // Lengths step by 1 + len/7: every length up to 7, then wider gaps such as 8, 10, 12, 14, 17.
    // The 1008-byte buffer keeps length 1000 at offset 7 inside it.
    for (int len = 0; len <= 1000; len += 1 + len / 7) {
        for (int offset : {0, 1, 3, 7}) { // unaligned starts too
            const unsigned char* p = data.data() + offset;
            const auto expected = static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(len)));
            ASSERT_EQ(Crc32(p, len), expected) << len << "@" << offset;
        }
    }
}

// Compares instead of subtracting, so values far apart cannot overflow the result.
int32_t CompareInts(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// nId records the starting position, so after a sort the ids show where each item came from. The
// three 4-byte fields make an item that is neither 4 nor 8 bytes.
struct CRecord {
    int32_t nKey;
    int32_t nId;
    float fPad;
};

int32_t CompareRecords(const void* a, const void* b) {
    return CompareInts(&static_cast<const CRecord*>(a)->nKey, &static_cast<const CRecord*>(b)->nKey);
}

// Reset before each sort in the large-input test, and counts every call of CountingCompare.
long g_nComparisons = 0;
int32_t CountingCompare(const void* a, const void* b) {
    ++g_nComparisons;
    return CompareInts(a, b);
}

// A fixed seed makes the random comparator's answers repeat from run to run.
std::mt19937 g_rng(11);
// The inconsistent comparators read both items, so a step outside the array is caught at once.
long g_nTouched = 0;
void Touch(const void* a, const void* b) {
    g_nTouched += *static_cast<const int*>(a) + *static_cast<const int*>(b);
}
int32_t AlwaysLess(const void* a, const void* b) {
    Touch(a, b);
    return -1;
}
int32_t AlwaysGreater(const void* a, const void* b) {
    Touch(a, b);
    return 1;
}

// g_rng() % 3 - 1 answers -1, 0 or 1 at random, ignoring the items.
int32_t RandomSignCompare(const void* a, const void* b) {
    Touch(a, b);
    return static_cast<int32_t>(g_rng() % 3) - 1;
}

// Entries are pointers; a null entry compares equal to everything.
int32_t ComparePointees(const void* a, const void* b) {
    // The array items are pointers, so each argument points to a pointer.
    const int* x = *static_cast<const int* const*>(a);
    const int* y = *static_cast<const int* const*>(b);
    if (!x || !y) return 0;
    return CompareInts(x, y);
}

TEST(QuickSort, SortsEverySmallSizeAndKeepsAPermutation) {
    std::mt19937 rng(5);
    // Keys 0 to 9 over up to 100 items force many duplicates. The sorted ids must still be exactly
    // 0 to n-1, so no item is lost or copied twice.
    for (size_t n = 0; n <= 100; ++n) {
        std::vector<CRecord> items(n);
        for (size_t i = 0; i < n; ++i)
            items[i] = {static_cast<int32_t>(rng() % 10), static_cast<int32_t>(i), 0};
        QuickSort(items.data(), n, sizeof(CRecord), CompareRecords);
        ASSERT_TRUE(std::is_sorted(items.begin(), items.end(),
                                   [](const CRecord& a, const CRecord& b) { return a.nKey < b.nKey; }));
        std::vector<int32_t> ids;
        for (const auto& r : items)
            ids.push_back(r.nId);
        std::sort(ids.begin(), ids.end());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(ids[i], static_cast<int32_t>(i));
    }
}

TEST(QuickSort, LargeSortedPermutedEqualInputsStayNLogN) {
    const struct {
        const char* name;
        size_t n;
        int kind; // 0 sorted, 1 permutation, 2 equal, 3 reversed
    } cases[] = {{"sorted 10k", 10000, 0},
                 {"permutation 10k", 10000, 1},
                 {"sorted 100k", 100000, 0},
                 {"equal 100k", 100000, 2},
                 {"reversed 100k", 100000, 3}};
    std::mt19937 rng(9);
    for (const auto& c : cases) {
        std::vector<int> v(c.n);
        std::iota(v.begin(), v.end(), 0);
        if (c.kind == 1) std::shuffle(v.begin(), v.end(), rng);
        if (c.kind == 2) std::fill(v.begin(), v.end(), 42);
        if (c.kind == 3) std::reverse(v.begin(), v.end());
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        g_nComparisons = 0;
        QuickSort(v.data(), v.size(), sizeof(int), CountingCompare);
        EXPECT_EQ(v, expected) << c.name;
        // A quadratic sort would need around n^2 / 4 comparisons.
        EXPECT_LT(g_nComparisons, static_cast<long>(c.n) * 40) << c.name;
    }
}

TEST(QuickSort, InconsistentComparatorsStayInsideTheArray) {
    for (size_t n : {2u, 9u, 50u, 1000u}) {
        std::vector<int> v(n);
        std::iota(v.begin(), v.end(), 0);
        // Round 0 uses AlwaysLess, round 1 uses AlwaysGreater and the other 20 rounds use random
        // signs. Each round sorts the previous round's result, and afterwards the array must still
        // hold 0 to n-1 once each.
        for (int round = 0; round < 22; ++round) {
            const QuickSortCompare compare =
                round == 0 ? AlwaysLess : (round == 1 ? AlwaysGreater : RandomSignCompare);
            QuickSort(v.data(), v.size(), sizeof(int), compare);
            std::vector<int> check = v;
            std::sort(check.begin(), check.end());
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(check[i], static_cast<int>(i));
        }
    }
    std::vector<int> values = {5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 10};
    std::vector<const int*> ptrs;
    for (const int& x : values)
        ptrs.push_back(&x);
    // Both null entries compare equal to everything. They must still be present after the sort,
    // which shows entries are only moved.
    ptrs[2] = nullptr;
    ptrs[7] = nullptr;
    QuickSort(ptrs.data(), ptrs.size(), sizeof(const int*), ComparePointees);
    EXPECT_EQ(std::count(ptrs.begin(), ptrs.end(), nullptr), 2);
    QuickSort(nullptr, 5, 4, CompareInts);   // does nothing
    QuickSort(values.data(), 5, 4, nullptr); // does nothing
}

// The engine's sort as it stood before the typed entry point: items of any size swapped byte by
// byte, compared through the function pointer. Kept here as the reference of the order of equal keys.
class CReferenceSort {
public:
    CReferenceSort(void* base, size_t size, QuickSortCompare compare)
        : m_pBase(static_cast<unsigned char*>(base)), m_nSize(size), m_pCompare(compare) {}

    // Sorts the inclusive range lo to hi. It partitions around a median-of-three pivot, recurses
    // into the smaller side and loops on the larger side.
    void Sort(size_t lo, size_t hi) {
        while (hi > lo) {
            const size_t n = hi - lo + 1;
            // Ranges of up to 8 items use selection sort, moving the largest to hi each pass. The
            // strict > keeps the first of equal maxima, so the earlier of two equal largest items
            // goes to hi.
            if (n <= 8) {
                for (; hi > lo; --hi) {
                    size_t max = lo;
                    for (size_t k = lo + 1; k <= hi; ++k)
                        if (Cmp(k, max) > 0) max = k;
                    Swap(max, hi);
                }
                return;
            }
            // After the three compare-swaps, lo <= mid <= hi, and the median is then moved to lo
            // as the pivot. For lo 0 and hi 8, n is 9 and mid is 4.
            const size_t mid = lo + n / 2;
            if (Cmp(lo, mid) > 0) Swap(lo, mid);
            if (Cmp(lo, hi) > 0) Swap(lo, hi);
            if (Cmp(mid, hi) > 0) Swap(mid, hi);
            Swap(lo, mid);
            size_t i = lo, j = hi + 1;
            for (;;) {
                // i moves up past items below the pivot, and j moves down past items above it. The
                // i <= hi and j > lo bounds stop both scans at the range ends even when a
                // comparator answers inconsistently.
                do
                    ++i;
                while (i <= hi && Cmp(i, lo) < 0);
                do
                    --j;
                while (j > lo && Cmp(lo, j) < 0);
                if (i >= j) break;
                Swap(i, j);
            }
            // The pivot moves to j, its final place: items before it are not greater and items
            // after it are not smaller.
            Swap(lo, j);
            // Recursing only into the smaller side keeps recursion depth logarithmic. A side with
            // one item (j - lo == 1) needs no call.
            if (j - lo < hi - j) {
                if (j - lo > 1) Sort(lo, j - 1);
                lo = j + 1;
            } else {
                if (hi - j > 1) Sort(j + 1, hi);
                // When j is lo, j - 1 would wrap below zero in size_t, so the loop ends instead.
                if (j == lo) return;
                hi = j - 1;
            }
        }
    }

private:
    unsigned char* At(size_t i) const { return m_pBase + i * m_nSize; }
    int32_t Cmp(size_t a, size_t b) const { return m_pCompare(At(a), At(b)); }
    // Swaps byte by byte, so any item size works. Swapping an item with itself does nothing.
    void Swap(size_t a, size_t b) {
        for (size_t k = 0; a != b && k < m_nSize; ++k)
            std::swap(At(a)[k], At(b)[k]);
    }

    unsigned char* m_pBase;
    size_t m_nSize;
    QuickSortCompare m_pCompare;
};

template <class T>
std::vector<T> ReferenceSorted(std::vector<T> v, QuickSortCompare compare) {
    // Sort takes hi as size - 1, which would wrap for an empty vector, so vectors of fewer than 2
    // items come back unchanged.
    if (v.size() >= 2) CReferenceSort(v.data(), sizeof(T), compare).Sort(0, v.size() - 1);
    return v;
}

// Keys in one of the patterns below; every key repeats, so the order of equal keys shows.
enum EKeyPattern {
    KEYS_FEW_DISTINCT,
    KEYS_SORTED,
    KEYS_REVERSED,
    KEYS_ORGAN_PIPE,
    KEYS_ALL_EQUAL,
    KEYS_RANDOM
};

// Each item gets id i and a key chosen by kind. The lcg advances for every item, even for kinds
// that ignore it. For 7 items: sorted gives 0,0,0,1,1,1,2; reversed, (7-i)/3, gives 2,2,1,1,1,0,0;
// organ pipe gives 0,1,2,3,2,1,0; all-equal keeps 5 everywhere.
std::vector<CRecord> MakeKeyPattern(int kind, size_t n) {
    std::vector<CRecord> v(n);
    uint32_t lcg = 12345;
    const int32_t nn = static_cast<int32_t>(n);
    for (int32_t i = 0; i < nn; ++i) {
        lcg = lcg * 1103515245u + 12345u;
        int32_t key = 5;
        if (kind == KEYS_FEW_DISTINCT) key = static_cast<int32_t>((lcg >> 16) % 3);
        if (kind == KEYS_SORTED) key = i / 3;
        if (kind == KEYS_REVERSED) key = (nn - i) / 3;
        if (kind == KEYS_ORGAN_PIPE) key = i < nn - 1 - i ? i : nn - 1 - i;
        // Keys fall in 0 to n/2, so each key appears about twice on average.
        if (kind == KEYS_RANDOM) key = static_cast<int32_t>((lcg >> 16) % (n / 2 + 1));
        v[static_cast<size_t>(i)] = {key, i, 0};
    }
    return v;
}

int32_t CompareRecordKeys(const void* a, const void* b) {
    const int32_t x = static_cast<const CRecord*>(a)->nKey, y = static_cast<const CRecord*>(b)->nKey;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A 4-byte item: the key in the high half, the id in the low half, compared by key only.
int32_t CompareHighHalves(const void* a, const void* b) {
    // Shifting out the low 16 bits leaves only the key, so ids never affect the comparison.
    const uint32_t x = *static_cast<const uint32_t*>(a) >> 16, y = *static_cast<const uint32_t*>(b) >> 16;
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<int32_t> Ids(const std::vector<CRecord>& v) {
    std::vector<int32_t> ids;
    for (const CRecord& r : v)
        ids.push_back(r.nId);
    return ids;
}

// The order of equal keys decides draw and click order, so every entry point must leave the items
// exactly where the earlier sort left them: records through the byte path and the typed template,
// pointers through the 8-byte path, packed words through the 4-byte path.
TEST(QuickSort, EqualKeysEndInTheEngineOrderThroughEveryEntryPoint) {
    for (int kind = KEYS_FEW_DISTINCT; kind <= KEYS_RANDOM; ++kind) {
        for (size_t n = 0; n <= 21; ++n) {
            // Sizes 0 to 20 cover both sides of the 8-item small-range cutoff, and the last pass
            // uses 1000 items.
            const size_t count = n == 21 ? 1000 : n;
            SCOPED_TRACE("pattern " + std::to_string(kind) + " n " + std::to_string(count));
            const std::vector<CRecord> keys = MakeKeyPattern(kind, count);
            // The reference's order of ids is what every entry point below must reproduce.
            const std::vector<int32_t> expected = Ids(ReferenceSorted(keys, CompareRecordKeys));

            std::vector<CRecord> v = keys;
            QuickSort(v.data(), v.size(), sizeof(CRecord), CompareRecordKeys);
            ASSERT_EQ(Ids(v), expected);
            v = keys;
            QuickSortItems(v.data(), v.size(),
                           [](const CRecord& a, const CRecord& b) { return CompareRecordKeys(&a, &b); });
            ASSERT_EQ(Ids(v), expected);

            std::vector<const CRecord*> ptrs;
            for (const CRecord& r : keys)
                ptrs.push_back(&r);
            // Sorting pointers compares their pointees. The records are then copied back out in
            // pointer order to read their ids.
            QuickSort(ptrs.data(), ptrs.size(), sizeof(const CRecord*), [](const void* a, const void* b) {
                return CompareRecordKeys(*static_cast<const CRecord* const*>(a),
                                         *static_cast<const CRecord* const*>(b));
            });
            v.clear();
            for (const CRecord* r : ptrs)
                v.push_back(*r);
            ASSERT_EQ(Ids(v), expected);

            std::vector<uint32_t> words;
            for (const CRecord& r : keys)
                words.push_back(static_cast<uint32_t>(r.nKey) << 16 | static_cast<uint32_t>(r.nId));
            // The reference sorts the words themselves, so comparing whole words checks where each
            // id ended.
            const std::vector<uint32_t> wordsExpected = ReferenceSorted(words, CompareHighHalves);
            QuickSort(words.data(), words.size(), sizeof(uint32_t), CompareHighHalves);
            ASSERT_EQ(words, wordsExpected);
        }
    }
}

// The shapes the engine's callers sort through the typed entry: floats compared with a tolerance
// (movie time markers), pointers to what carries the key (objects, effects, textures, fish) and
// a record holding a pointer (map location names). Equal keys must end where the engine's sort
// leaves them, or draw and click order change.
struct SNamedKey {
    int32_t nIndex;
    int32_t nKey;
    const CRecord* pRecord;
};

// The conversion truncates toward zero, so 3.1 and 3.9 compare equal. Only the fraction, which
// carries the id, shows their final order.
int32_t CompareWholeParts(const float& a, const float& b) {
    const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t CompareRecordPointers(const CRecord* const& a, const CRecord* const& b) {
    return CompareRecordKeys(a, b);
}

// Larger keys come first, so equal keys are also checked under a reversed order.
int32_t CompareNamedKeysDescending(const SNamedKey& a, const SNamedKey& b) {
    return a.nKey > b.nKey ? -1 : (a.nKey < b.nKey ? 1 : 0);
}

// Adapts a typed comparator to the void-pointer form that the reference sort takes.
template <class T, int32_t (*Compare)(const T&, const T&)>
int32_t CompareThroughPointers(const void* a, const void* b) {
    return Compare(*static_cast<const T*>(a), *static_cast<const T*>(b));
}

// Sorts items through the typed entry and expects the reference's order, item for item.
template <class T, int32_t (*Compare)(const T&, const T&)>
void ExpectReferenceOrder(const std::vector<T>& items) {
    // memcmp compares whole items byte for byte, so equal-key items that swapped places are
    // caught.
    const std::vector<T> expected = ReferenceSorted(items, &CompareThroughPointers<T, Compare>);
    std::vector<T> typed = items;
    QuickSortItems(typed.data(), typed.size(), Compare);
    ASSERT_EQ(typed.size(), expected.size());
    for (size_t i = 0; i < typed.size(); ++i)
        ASSERT_EQ(std::memcmp(&typed[i], &expected[i], sizeof(T)), 0) << "item " << i;
}

TEST(QuickSort, TypedCallersItemShapesKeepTheEngineOrderOfEqualKeys) {
    for (int kind = KEYS_FEW_DISTINCT; kind <= KEYS_RANDOM; ++kind) {
        // Counts 8 and 9 sit on either side of the small-range cutoff, and 1000 forces deep
        // partitioning.
        for (const size_t count : {2u, 8u, 9u, 17u, 64u, 1000u}) {
            SCOPED_TRACE("pattern " + std::to_string(kind) + " n " + std::to_string(count));
            const std::vector<CRecord> keys = MakeKeyPattern(kind, count);
            std::vector<float> times;
            std::vector<const CRecord*> pointers;
            std::vector<SNamedKey> names;
            for (const CRecord& r : keys) {
                // The fraction tells equal whole parts apart (ids stay below 1024).
                times.push_back(static_cast<float>(r.nKey) + static_cast<float>(r.nId) / 1024.0f);
                pointers.push_back(&r);
                names.push_back({r.nId, r.nKey, &r});
            }
            ExpectReferenceOrder<float, &CompareWholeParts>(times);
            ExpectReferenceOrder<const CRecord*, &CompareRecordPointers>(pointers);
            ExpectReferenceOrder<SNamedKey, &CompareNamedKeysDescending>(names);
        }
    }
}

// Comparators that always answer the same sign: only the exact sequence of comparisons and swaps
// gives the reference's permutation.
TEST(QuickSort, TakesTheReferenceStepsWhateverTheComparatorAnswers) {
    // A constant answer orders nothing, so matching the reference permutation shows that both
    // entry points make the same comparisons and swaps in the same order. Size 9 is the smallest
    // size that partitions.
    for (const QuickSortCompare compare : {AlwaysLess, AlwaysGreater}) {
        for (size_t n : {9u, 20u, 1000u}) {
            std::vector<int> v(n);
            std::iota(v.begin(), v.end(), 0);
            const std::vector<int> expected = ReferenceSorted(v, compare);
            std::vector<int> typed = v;
            QuickSort(v.data(), v.size(), sizeof(int), compare);
            EXPECT_EQ(v, expected) << n;
            QuickSortItems(typed.data(), typed.size(),
                           [compare](const int& a, const int& b) { return compare(&a, &b); });
            EXPECT_EQ(typed, expected) << n;
        }
    }
}

// Each invalid or out-of-range byte gives its own U+FFFD, so the overlong C0 80 gives two, the
// encoded surrogate three and the above-range sequence four. A sequence cut short gives one, and
// the character that cut it is decoded normally.
TEST(Utf, DecodesValidAndReplacesMalformedInput) {
    const struct {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0x00E9, 0x20AC, 0xD83D, 0xDE00}},
        {"a\xFF"
         "b",
         {u'a', 0xFFFD, u'b'}},
        {"\xC0\x80", {0xFFFD, 0xFFFD}},                         // overlong NUL
        {"\xE2\x82", {0xFFFD}},                                 // truncated
        {"\xE2\x82z", {0xFFFD, u'z'}},                          // cut short by the next character
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},                 // U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Utf, EncodesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(Utf16ToUtf8(u"\x00E9\x20AC\xD83D\xDE00"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A lone high surrogate becomes the three-byte U+FFFD encoding, and the next character is
    // kept.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD"
                                                               "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
    // 0xD800 followed by 0xDC00 forms a valid pair, so the round trip encodes U+10000 and decodes
    // it back. 0x7FF, 0x800 and 0xFFFF sit on the edges of the two- and three-byte forms.
    const std::u16string all = {0x41, 0x7FF, 0x800, 0xFFFF, 0xD800, 0xDC00};
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
    char16_t small[2];
    EXPECT_EQ(Utf8ToUtf16("abcd", 4, small, 2), 4u); // counts the whole text, writes what fits
    // Only the first two units are written, so small[1] holds 'b' even though the count is 4.
    EXPECT_EQ(small[1], u'b');
}

} // namespace
