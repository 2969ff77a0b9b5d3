// The registry of open clips: ordered by full addresses, searched by halving.
#include "engine/media/video_clip_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using DI20::CGVideoClipRegistry;

namespace {

// Addresses only: the registry never looks at a clip.
TheoraVideoClip* At(uint64_t address) {
    // The address goes through uintptr_t unchanged, so on a 64-bit build two clips that differ
    // only above bit 31 stay distinct pointers.
    return reinterpret_cast<TheoraVideoClip*>(static_cast<uintptr_t>(address));
}

// Reads the entries back in index order as integers, so a whole registry can be compared with one
// EXPECT_EQ against the expected sorted list.
std::vector<uint64_t> Contents(const CGVideoClipRegistry& registry) {
    std::vector<uint64_t> out;
    for (uint32_t i = 0; i < registry.GetCount(); ++i)
        out.push_back(reinterpret_cast<uintptr_t>(registry.GetAt(i)));
    return out;
}

} // namespace

// Each case inserts out of order and expects ascending order by the whole 64-bit address. For
// example, 0x100001000 and 0x000001000 have the same low 32 bits (0x00001000) but must sort as two
// separate entries.
TEST(VideoClipRegistryTest, KeepsFullAddressesInOrder) {
    static_assert(sizeof(void*) == 8, "the cases below need 64-bit addresses");
    struct Case {
        const char* name;
        std::vector<uint64_t> inserted;
        std::vector<uint64_t> sorted;
    };
    const Case cases[] = {
        {"low addresses", {0x3000, 0x1000, 0x2000}, {0x1000, 0x2000, 0x3000}},
        {"same low half, different high halves",
         {0x200001000, 0x100001000, 0x300001000, 0x000001000},
         {0x000001000, 0x100001000, 0x200001000, 0x300001000}},
        {"differences beyond 32 bits",
         {0x7fff00000000, 0x10, 0x80000010, 0x7ffe80000000},
         {0x10, 0x80000010, 0x7ffe80000000, 0x7fff00000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGVideoClipRegistry registry;
        for (const uint64_t a : c.inserted)
            EXPECT_GE(registry.Insert(At(a)), 0);
        EXPECT_EQ(Contents(registry), c.sorted);
        for (size_t i = 0; i < c.sorted.size(); ++i) {
            EXPECT_TRUE(registry.IsRegistered(At(c.sorted[i])));
            // Find returns the position in sorted order, so the i-th expected address is at index
            // i.
            EXPECT_EQ(registry.Find(At(c.sorted[i])), static_cast<int32_t>(i));
            // An address sharing the low half of a registered one is a different clip.
            EXPECT_EQ(registry.Find(At(c.sorted[i] + (uint64_t{1} << 40))), -1);
        }
    }
}

TEST(VideoClipRegistryTest, InsertFindAndRemove) {
    CGVideoClipRegistry registry;
    EXPECT_EQ(registry.Find(At(0x1000)), -1);
    EXPECT_EQ(registry.Find(nullptr), -1);
    EXPECT_EQ(registry.Insert(nullptr), -1);
    EXPECT_FALSE(registry.RemoveAt(0));

    // Inserting 0x900 down to 0x100 makes each new address the smallest so far, so every insert
    // lands at index 0 and shifts the others up.
    for (uint64_t i = 9; i >= 1; --i)
        ASSERT_EQ(registry.Insert(At(i * 0x100)), 0);
    EXPECT_EQ(registry.GetCount(), 9u);
    EXPECT_EQ(registry.GetCapacity(), 16u); // grows by 8
    // Present already: its index, nothing inserted.
    EXPECT_EQ(registry.Insert(At(0x500)), 4);
    EXPECT_EQ(registry.GetCount(), 9u);

    // Index 9 equals the count after nine inserts, so it is one past the end.
    EXPECT_FALSE(registry.RemoveAt(9));
    EXPECT_FALSE(registry.RemoveAt(-1));
    ASSERT_TRUE(registry.RemoveAt(4));
    EXPECT_EQ(registry.Find(At(0x500)), -1);
    EXPECT_EQ(registry.Find(At(0x600)), 4); // the later entries moved down
    EXPECT_EQ(registry.Find(At(0x900)), 7);
    EXPECT_EQ(registry.GetCount(), 8u);

    // Free drops the entries and their storage, so both the count and the capacity go back to
    // zero.
    registry.Free();
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(registry.GetCapacity(), 0u);
    EXPECT_FALSE(registry.IsRegistered(At(0x100)));
}
