/*
 * Tests the core array containers through their public calls: binary search against a hand-made
 * table and against std::lower_bound, growth and reservation of value arrays, the reference counts
 * kept by reference arrays, deletion by owning object arrays, duplicate handling in the sorted
 * variants, and the holder references of the hint candidate array. The tests that make counted or
 * owned objects reset the shared g_nLiving counter first and expect it back at zero once their
 * arrays are gone, so a leaked or doubly freed item shows up there.
 */
#include "engine/core/cg_array.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace DI20;
using core_test::CCounted;
using core_test::COwned;
using core_test::g_nLiving;

// Three-way comparison of key against item, giving -1, 0 or 1; comparing instead of subtracting
// cannot overflow for extreme ints.
int32_t CompareInt(const void* pKey, const void* pItem) {
    const int a = *static_cast<const int*>(pKey);
    const int b = *static_cast<const int*>(pItem);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The expected index is where the key sits when found, or where it would be inserted when not: key
// 15 in {10, 20} gives BS_NOT_FOUND with index 1.
TEST(BinarySearch, KnownCases) {
    // C++ allows no zero-length array, so one element is declared and the count of 0 keeps it
    // unread.
    const int none[1] = {};
    const int one[] = {10};
    const int two[] = {10, 20};
    const struct {
        const int* items;
        uint32_t count;
        int key;
        int32_t result, index;
    } cases[] = {
        {none, 0, 5, BS_NOT_FOUND, 0}, {one, 1, 20, BS_NOT_FOUND, 1}, {one, 1, 5, BS_NOT_FOUND, 0},
        {one, 1, 10, BS_FOUND, 0},     {two, 2, 30, BS_NOT_FOUND, 2}, {two, 2, 15, BS_NOT_FOUND, 1},
        {two, 2, 20, BS_FOUND, 1},     {two, 2, 5, BS_NOT_FOUND, 0},  {two, 2, 10, BS_FOUND, 0},
    };
    for (const auto& c : cases) {
        // Primed with -7, so a search that never wrote the index fails the check.
        int32_t index = -7;
        EXPECT_EQ(BinarySearch(&c.key, c.items, c.count, sizeof(int), CompareInt, index), c.result) << c.key;
        EXPECT_EQ(index, c.index) << c.count << " items, key " << c.key;
    }
    // Bad arguments write -1 to the index as well as answering BS_BAD_ARGS.
    int32_t index = 0;
    EXPECT_EQ(BinarySearch(nullptr, two, 2, sizeof(int), CompareInt, index), BS_BAD_ARGS);
    EXPECT_EQ(index, -1);
    const int key = 1;
    EXPECT_EQ(BinarySearch(&key, nullptr, 2, sizeof(int), CompareInt, index), BS_BAD_ARGS);
    EXPECT_EQ(BinarySearch(&key, two, 2, sizeof(int), nullptr, index), BS_BAD_ARGS);
    // A null item pointer with a count of 0 is an empty search, not bad arguments: not found at
    // index 0.
    EXPECT_EQ(BinarySearch(&key, nullptr, 0, sizeof(int), CompareInt, index), BS_NOT_FOUND);
    EXPECT_EQ(index, 0);
}

// Values are even numbers from 0 to 22, so odd keys always miss and keys -1 and 24 fall before and
// after every item; the fixed seed keeps rounds reproducible.
TEST(BinarySearch, AgreesWithLowerBoundOnRandomSortedArrays) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> items(rng() % 40);
        for (int& v : items)
            v = static_cast<int>(rng() % 12) * 2; // even values, with duplicates
        std::sort(items.begin(), items.end());
        for (int key = -1; key <= 24; ++key) {
            int32_t index = -7;
            const int32_t result = BinarySearch(&key, items.data(), static_cast<uint32_t>(items.size()),
                                                sizeof(int), CompareInt, index);
            const auto lb = std::lower_bound(items.begin(), items.end(), key);
            if (lb != items.end() && *lb == key) {
                ASSERT_EQ(result, BS_FOUND);
                // With duplicates, any index of an equal item is accepted, not only the first.
                ASSERT_EQ(items[static_cast<size_t>(index)], key);
            } else {
                ASSERT_EQ(result, BS_NOT_FOUND);
                ASSERT_EQ(index, lb - items.begin());
            }
        }
    }
}

// Nine adds pass the first block of 8, so capacity grows by the default step of 8 to 16.
TEST(Array, GrowsByTheStepAndReserves) {
    TValueArray<int32_t> values;
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(values.Add(i));
    EXPECT_EQ(values.GetCapacity(), 16u);

    TValueArray<int32_t> stepped;
    stepped.SetGrowStep(0); // counts as 8
    stepped.Add(1);
    EXPECT_EQ(stepped.GetCapacity(), 8u);
    stepped.SetGrowStep(3);
    for (int i = 0; i < 8; ++i)
        stepped.Add(i);
    // One item then eight more make 9, which outgrows the block of 8 by the step of 3: 8 + 3 = 11.
    EXPECT_EQ(stepped.GetCapacity(), 11u);

    TValueArray<int32_t> reserved;
    ASSERT_TRUE(reserved.Reserve(100));
    EXPECT_EQ(reserved.GetCapacity(), 100u);
    for (int i = 0; i < 101; ++i)
        reserved.Add(i);
    // The 101st add outgrows the reserved 100 and adds one default step: 108.
    EXPECT_EQ(reserved.GetCapacity(), 108u);
    EXPECT_EQ(reserved.GetAt(100), 100);
    EXPECT_TRUE(reserved.Reserve(50)); // room already there
    EXPECT_EQ(reserved.GetCapacity(), 108u);
}

// AppendRef and InsertAt add a reference per stored slot, GetRefAt adds one for the caller, and
// RemoveRefAt and ReleaseItems release theirs.
TEST(RefArray, StoringAddsAndRemovingReleases) {
    g_nLiving = 0;
    {
        TRefArray<CCounted> arr;
        CCounted* objs[3];
        for (int i = 0; i < 3; ++i) {
            objs[i] = new CCounted(i);
            ASSERT_TRUE(arr.AppendRef(objs[i]));
            objs[i]->Release(); // the array holds the only reference
        }
        EXPECT_FALSE(arr.AppendRef(nullptr));
        EXPECT_EQ(arr.GetAt(3), nullptr);
        CCounted* got = arr.GetRefAt(1);
        EXPECT_EQ(got->GetRefCount(), 2);
        got->Release();

        ASSERT_TRUE(arr.RemoveRefAt(2)); // the last index: only it goes
        EXPECT_EQ(g_nLiving, 2);
        EXPECT_EQ(arr.GetCount(), 2u);
        EXPECT_EQ(arr.GetAt(0)->m_nKey, 0);
        EXPECT_EQ(arr.GetAt(1)->m_nKey, 1);
        EXPECT_FALSE(arr.RemoveRefAt(2));

        auto* front = new CCounted(9);
        // With 3 items, index 4 is refused; index 3 appends.
        EXPECT_FALSE(arr.InsertAt(arr.GetCount() + 1, front)); // past the end
        EXPECT_TRUE(arr.InsertAt(arr.GetCount(), front));      // at the end
        EXPECT_TRUE(arr.InsertAt(0, front));
        // The creator's reference plus one for each of the two slots.
        EXPECT_EQ(front->GetRefCount(), 3);
        front->Release();
        EXPECT_EQ(arr.GetAt(0)->m_nKey, 9);
        EXPECT_EQ(arr.GetAt(3)->m_nKey, 9);
        EXPECT_TRUE(arr.Swap(0, 1));
        // Index 4 is past the last of the 4 items.
        EXPECT_FALSE(arr.Swap(0, 4));
        EXPECT_EQ(arr.GetAt(0)->m_nKey, 0);

        arr.ReleaseItems();
        EXPECT_EQ(g_nLiving, 0);
        EXPECT_EQ(arr.GetCount(), 0u);
        // ReleaseItems empties the array but keeps the block.
        EXPECT_EQ(arr.GetCapacity(), 8u);
        auto* last = new CCounted;
        arr.AppendRef(last);
        last->Release();
    } // the destructor releases what is left
    EXPECT_EQ(g_nLiving, 0);
}

// EraseAt takes the item out without releasing it, so the object lives until the caller releases.
TEST(RefArray, EraseHandsTheReferenceToTheCaller) {
    g_nLiving = 0;
    TRefArray<CCounted> arr;
    auto* p = new CCounted;
    arr.AppendRef(p);
    p->Release();
    CCounted* taken = arr.GetAt(0);
    ASSERT_TRUE(arr.EraseAt(0));
    EXPECT_EQ(g_nLiving, 1);
    taken->Release();
    arr.ReleaseAll();
    // ReleaseAll also frees the block.
    EXPECT_EQ(arr.GetCapacity(), 0u);
    EXPECT_EQ(g_nLiving, 0);
}

TEST(SortedRefArray, InsertKeepsOrderAndIgnoresEqualObjects) {
    g_nLiving = 0;
    {
        TSortedRefArray<CCounted> arr(core_test::CompareByKey<CCounted>);
        for (int key : {5, 1, 9, 3}) {
            auto* p = new CCounted(key);
            ASSERT_TRUE(arr.Insert(p));
            p->Release();
        }
        auto* twin = new CCounted(9);
        // An object equal to a stored one is accepted as success but neither stored nor
        // referenced, so twin keeps only its creator's reference.
        EXPECT_TRUE(arr.Insert(twin));
        EXPECT_EQ(arr.GetCount(), 4u);
        EXPECT_EQ(twin->GetRefCount(), 1);
        EXPECT_EQ(arr.InsertPointer(twin), 3); // index of the equal item; twin not stored
        twin->Release();
        EXPECT_FALSE(arr.Insert(nullptr));

        std::vector<int> keys;
        for (uint32_t i = 0; i < arr.GetCount(); ++i)
            keys.push_back(arr.GetAt(i)->m_nKey);
        EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 9}));
        CCounted probe(3);
        const CCounted* key = &probe;
        EXPECT_EQ(arr.Find(key), arr.GetAt(1));
        CCounted missing(4);
        key = &missing;
        EXPECT_EQ(arr.Find(key), nullptr);
        // Key 4 goes between 3 and 5 at index 2; no Release follows because the array keeps the
        // new object's only reference, and its destructor drops it.
        EXPECT_EQ(arr.InsertPointer(new CCounted(4)), 2); // the array takes the creator's reference
    }
    EXPECT_EQ(g_nLiving, 0);
}

TEST(ObjectArray, OwnedItemsAreDeleted) {
    g_nLiving = 0;
    {
        TObjectArray<core_test::COwnedBase> arr;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(arr.AddPointer(new COwned(i)));
        EXPECT_FALSE(arr.AddPointer(nullptr));
        // Each COwned counts once as base and once as derived, so 5 items give 10.
        EXPECT_EQ(g_nLiving, 10); // base and derived counters
        ASSERT_TRUE(arr.DeleteAt(0));
        EXPECT_EQ(g_nLiving, 8); // deleted through the virtual destructor
        // After one deletion 4 items remain, so index 4 is out of range.
        EXPECT_FALSE(arr.DeleteAt(4));
        arr.Clear();
        EXPECT_EQ(g_nLiving, 0);
        EXPECT_EQ(arr.GetCapacity(), 8u);
        arr.AddPointer(new COwned);
    }
    EXPECT_EQ(g_nLiving, 0);

    {
        TSortedObjectArray<COwned> sorted(core_test::CompareByKey<COwned>);
        for (int key : {4, 2, 8})
            ASSERT_GE(sorted.InsertPointer(new COwned(key)), 0);
        auto* dup = new COwned(2);
        // A duplicate answers the index of the equal item and is not taken, so the caller still
        // owns it.
        EXPECT_EQ(sorted.InsertPointer(dup), 0);
        delete dup; // not stored: still the caller's
        EXPECT_EQ(sorted.GetAt(2)->m_nKey, 8);
        ASSERT_TRUE(sorted.DeleteAt(1));
    }
    EXPECT_EQ(g_nLiving, 0);
}

TEST(ValueArray, ValuesAndPairs) {
    TValueArray<uint32_t> arr;
    for (uint32_t i = 1; i <= 10; ++i)
        arr.Add(i * 10);
    EXPECT_EQ(arr.GetAt(9), 100u);
    // An index past the end reads as a zero value and gives a null item pointer.
    EXPECT_EQ(arr.GetAt(10), 0u);
    EXPECT_EQ(arr.GetItemPtr(10), nullptr);
    *arr.GetItemPtr(0) = 7;
    // Removes 20 from 7, 20, 30, …, and the insert then puts 5 first: 5, 7, 30.
    EXPECT_TRUE(arr.EraseAt(1));
    EXPECT_TRUE(arr.InsertAt(0, 5u));
    EXPECT_EQ(arr.GetAt(0), 5u);
    EXPECT_EQ(arr.GetAt(1), 7u);
    EXPECT_EQ(arr.GetAt(2), 30u);
    const uint32_t capacity = arr.GetCapacity();
    arr.ResetValues();
    EXPECT_EQ(arr.GetCount(), 0u);
    EXPECT_EQ(arr.GetCapacity(), capacity);
    EXPECT_EQ(arr.GetData()[3], 0u); // the old values are zeroed
    arr.FreeBuffer();
    EXPECT_EQ(arr.GetCapacity(), 0u);
    EXPECT_EQ(arr.GetData(), nullptr);

    for (uint32_t i = 0; i < 8; ++i)
        arr.Add(i + 1);
    ASSERT_EQ(arr.GetCount(), arr.GetCapacity());
    // The array is full, so this add grows it while its argument refers into the old block; the
    // stored value must still be 3, the item at index 2.
    ASSERT_TRUE(arr.Add(*arr.GetItemPtr(2))); // an item of the block that the growth replaces
    EXPECT_EQ(arr.GetAt(8), 3u);

    struct CPair {
        int32_t nId;
        void* pObject;
    };
    TValueArray<CPair> pairs;
    int dummy = 0;
    pairs.Add({3, &dummy});
    pairs.Add({4, nullptr});
    EXPECT_TRUE(pairs.Swap(0, 1));
    EXPECT_EQ(pairs.GetAt(1).pObject, &dummy);
}

// Each record with a holder adds a reference to it; a null holder is allowed and adds none.
TEST(HintCandidateArray, RecordsHoldTheirHolder) {
    g_nLiving = 0;
    int rule = 0;
    auto* frame = new CCounted;
    {
        CGHintCandidateArray arr;
        ASSERT_TRUE(arr.Add(&rule, frame));
        ASSERT_TRUE(arr.Add(&rule, frame));
        ASSERT_TRUE(arr.Add(nullptr, nullptr));
        EXPECT_EQ(frame->GetRefCount(), 3);
        EXPECT_EQ(arr.GetAt(0)->pRule, &rule);
        ASSERT_TRUE(arr.RemoveAt(0, true));
        EXPECT_EQ(frame->GetRefCount(), 2);
        EXPECT_FALSE(arr.RemoveAt(5, true));
        arr.Clear();
        EXPECT_EQ(frame->GetRefCount(), 1);
        // Left for the array's destructor, which must release it to bring the count back to the
        // creator's 1.
        arr.Add(&rule, frame);
    }
    EXPECT_EQ(frame->GetRefCount(), 1);
    frame->Release();
    EXPECT_EQ(g_nLiving, 0);
}

} // namespace
