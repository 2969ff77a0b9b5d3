// The small helpers the puzzles share: colour and vector blends, zeroed growth of pair arrays,
// counted-member assignment and the sudoku cell's construction.
#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"
#include "engine/minigames/sudoku_cell.h"

#include <gtest/gtest.h>

using namespace DI20;

namespace {

struct SPair {
    int32_t a;
    int32_t b;
};

class CCounted : public CRefCounter {
public:
    explicit CCounted(int* alive) : m_pAlive(alive) { ++*m_pAlive; }

protected:
    ~CCounted() override { --*m_pAlive; }

private:
    int* m_pAlive;
};

} // namespace

TEST(SharedHelpers, LerpsBlendEachComponentWithoutClamping) {
    CGColor out;
    const CGColor white{1, 1, 1, 1}, clear{0, 0, 0, 0};
    EXPECT_EQ(&CGColor::Lerp(out, white, clear, 0.25f), &out);
    for (float c : {out.r, out.g, out.b, out.a})
        EXPECT_FLOAT_EQ(c, 0.25f);
    CGColor::Lerp(out, white, clear, 1.5f);
    EXPECT_FLOAT_EQ(out.a, 1.5f);
    CGVec2 v;
    CGVec2::Lerp(v, CGVec2{4, 8}, CGVec2{0, 0}, 0.5f);
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    EXPECT_FLOAT_EQ(v.y, 4.0f);
    EXPECT_FLOAT_EQ((CGVec2{3, 4}).Length(), 5.0f);
}

TEST(SharedHelpers, GrowPairsZeroedKeepsThePairsAndZeroesTheNewOnes) {
    TValueArray<SPair> pairs;
    ASSERT_TRUE(pairs.GrowPairsZeroed());
    EXPECT_EQ(pairs.GetCapacity(), 8u);
    EXPECT_EQ(pairs.GetCount(), 0u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pairs.GetData()[i].a, 0);
        EXPECT_EQ(pairs.GetData()[i].b, 0);
    }
    for (int32_t i = 0; i < 8; ++i)
        pairs.Add(SPair{i + 1, -(i + 1)});
    ASSERT_TRUE(pairs.GrowPairsZeroed());
    EXPECT_EQ(pairs.GetCapacity(), 16u);
    ASSERT_EQ(pairs.GetCount(), 8u);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(pairs.GetData()[i].a, i < 8 ? i + 1 : 0) << i;
        EXPECT_EQ(pairs.GetData()[i].b, i < 8 ? -(i + 1) : 0) << i;
    }
}

TEST(SharedHelpers, AssigningACountedMemberReleasesTheOldAndSurvivesSelfAssignment) {
    int alive = 0;
    CCounted* slot = nullptr;
    CCounted* first = new CCounted(&alive);
    AssignRef(slot, first);
    first->Release();
    EXPECT_EQ(alive, 1);
    // The object already held: it must survive.
    AssignRef(slot, slot);
    EXPECT_EQ(alive, 1);
    ASSERT_NE(slot, nullptr);
    // Null releases the one held and leaves the slot empty.
    AssignRef(slot, static_cast<CCounted*>(nullptr));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(alive, 0);
}

TEST(SharedHelpers, ASudokuCellStartsEmpty) {
    CGSudokuCell cell;
    cell.nValue = 5;
    cell.arrMarks.Add(3);
    InitSudokuCell(cell);
    EXPECT_EQ(cell.nValue, 0);
    EXPECT_EQ(cell.nFirstIndex, -1);
    EXPECT_EQ(cell.nSecondIndex, -1);
    EXPECT_EQ(cell.arrMarks.GetCount(), 0u);
    EXPECT_EQ(cell.arrMarks.GetCapacity(), 0u);
    EXPECT_EQ(cell.arrMarks.GetGrowStep(), 8);
}
