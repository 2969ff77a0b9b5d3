// The small helpers the puzzles share: colour and vector blends, zeroed growth of pair arrays,
// counted-member assignment, the sudoku cell's construction, the records' int32 lists and the record
// step names made from a class name, and the two readings of the skip and reset words.
#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/game_command_words.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/minigames/logic/sudoku_cell.h"
#include "platform/files/win_constants.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace DI20;

namespace {

// Two plain int32 fields, so that a slot is zeroed only when both halves read 0 after
// GrowPairsZeroed.
struct SPair {
    int32_t a;
    int32_t b;
};

// Keeps a live-instance count through the int it is given: the constructor adds one and the
// destructor takes one away, so the test sees when the last Release destroyed the object. The
// destructor is protected, so code outside the class hierarchy cannot delete it directly.
class CCounted : public CRefCounter {
public:
    explicit CCounted(int* alive) : m_pAlive(alive) { ++*m_pAlive; }

protected:
    ~CCounted() override { --*m_pAlive; }

private:
    // Points at the test's own counter, which must outlive every CCounted that uses it.
    int* m_pAlive;
};

// The four step names, as the game family keeps them.
struct SNames {
    const char16_t* szSave;
    const char16_t* szLoad;
    const char16_t* szSaveState;
    const char16_t* szLoadState;
};

} // namespace

// The blend weights the first argument by t: 1 * 0.25 + 0 * 0.75 gives 0.25 per channel, and Lerp
// returns the out parameter itself. At t = 1.5 alpha comes out 1.5, so nothing clamps to [0, 1].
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
    // A 3-4-5 triangle, so the length is exactly 5.
    EXPECT_FLOAT_EQ((CGVec2{3, 4}).Length(), 5.0f);
}

// From an empty array the first growth gives 8 slots; the next doubles to 16. The count never
// changes, and every new slot is zero in both fields.
TEST(SharedHelpers, GrowPairsZeroedKeepsThePairsAndZeroesTheNewOnes) {
    TValueArray<SPair> pairs;
    ASSERT_TRUE(pairs.GrowPairsZeroed());
    EXPECT_EQ(pairs.GetCapacity(), 8u);
    EXPECT_EQ(pairs.GetCount(), 0u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pairs.GetData()[i].a, 0);
        EXPECT_EQ(pairs.GetData()[i].b, 0);
    }
    // Fills all 8 slots with distinct non-zero pairs (1, -1) to (8, -8), so pairs carried over can
    // be told apart from zeroed slots.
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
    // The slot took its own reference in AssignRef, so dropping the creator's reference leaves the
    // object alive (count 1).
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

// The cell is dirtied first, so each expectation shows a reset rather than a default: value 0,
// both indices -1, marks freed to capacity 0 with a grow step of 8.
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

TEST(SharedHelpers, AnInt32ListReadsBackWhatWasWrittenAndRefusesCutsAndOversizedCounts) {
    TValueArray<int32_t> written;
    for (int32_t v : {7, -1, 65536})
        written.Add(v);
    CGMemFile out(64, GENERIC_READ | GENERIC_WRITE);
    CGRecordWriter w(out, u"test");
    WriteInt32List(w, written);
    ASSERT_TRUE(w.Ok());
    const std::vector<uint8_t> whole(out.GetData(), out.GetData() + out.GetSize(false));
    // 16 bytes: a 4-byte count followed by the three 4-byte values.
    ASSERT_EQ(whole.size(), 16u);
    std::vector<uint8_t> huge = whole;
    const int32_t count = 1 << 30;
    // Keeps the 12 value bytes but claims 2^30 entries, far more than remain, so the reader must
    // refuse the count instead of trusting it.
    std::memcpy(huge.data(), &count, 4);
    struct SCase {
        const char* szName;
        std::vector<uint8_t> bytes;
        bool blOk;
        uint32_t nRead;
    };
    const SCase cases[] = {
        {"whole", whole, true, 3},
        {"empty list", std::vector<uint8_t>(4, 0), true, 0},
        {"cut in the values", std::vector<uint8_t>(whole.begin(), whole.end() - 2), false, 0},
        {"count past the bytes left", huge, false, 0},
    };
    for (const SCase& c : cases) {
        // Each case uses its own file. Write leaves the position at the end, so the seek back to 0
        // is needed before reading.
        CGMemFile in(64, GENERIC_READ | GENERIC_WRITE);
        in.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        in.Seek(0, SEEK_ORIGIN_BEGIN);
        CGRecordReader r(in, u"SharedHelpers::ReadInt32List");
        TValueArray<int32_t> read;
        ReadInt32List(r, read);
        EXPECT_EQ(r.Ok(), c.blOk) << c.szName;
        // A refused read's array contents are unspecified here, so only successful cases are
        // compared.
        if (!c.blOk) continue;
        ASSERT_EQ(read.GetCount(), c.nRead) << c.szName;
        for (uint32_t i = 0; i < read.GetCount(); ++i)
            EXPECT_EQ(read.GetAt(i), written.GetAt(i)) << c.szName;
    }
}

TEST(SharedHelpers, ClassRecordNamesFollowTheClassName) {
    // The macro builds all four step names from the class token at compile time; X shows that a
    // one-letter name works the same way.
    static constexpr SNames names = DI20_CLASS_RECORD_NAMES(CGGameFooLevelObject);
    EXPECT_EQ(std::u16string(names.szSave), u"CGGameFooLevelObject::Save");
    EXPECT_EQ(std::u16string(names.szLoad), u"CGGameFooLevelObject::Load");
    EXPECT_EQ(std::u16string(names.szSaveState), u"CGGameFooLevelObject::SaveState");
    EXPECT_EQ(std::u16string(names.szLoadState), u"CGGameFooLevelObject::LoadState");
    static constexpr SNames other = DI20_CLASS_RECORD_NAMES(X);
    EXPECT_EQ(std::u16string(other.szLoadState), u"X::LoadState");
}

// Whole words only: "reset_btn" and bare "skip" match neither reading. Upper-case skip words match
// only the any-case reading, and "btn_reset" is reset only under the any-case reading.
TEST(SharedHelpers, SkipAndResetWordsReadAsEachFamilyTakesThem) {
    struct SCase {
        const char16_t* szWord;
        EGameCommandWord eAnyCase; // skip and reset words in both spellings, any case
        EGameCommandWord eExact;   // the skip words as written, "reset" in any case
    };
    const SCase cases[] = {
        {u"skip_btn", EGameCommandWord::Skip, EGameCommandWord::Skip},
        {u"btn_skip", EGameCommandWord::Skip, EGameCommandWord::Skip},
        {u"SKIP_BTN", EGameCommandWord::Skip, EGameCommandWord::None},
        {u"Btn_Skip", EGameCommandWord::Skip, EGameCommandWord::None},
        {u"reset", EGameCommandWord::Reset, EGameCommandWord::Reset},
        {u"RESET", EGameCommandWord::Reset, EGameCommandWord::Reset},
        {u"btn_reset", EGameCommandWord::Reset, EGameCommandWord::None},
        {u"reset_btn", EGameCommandWord::None, EGameCommandWord::None},
        {u"skip", EGameCommandWord::None, EGameCommandWord::None},
    };
    for (const SCase& c : cases) {
        CGString word;
        word.Assign(c.szWord);
        const std::u16string text(c.szWord);
        // Narrowing each char16_t to char is enough for these ASCII words.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(MatchSkipOrReset(word), c.eAnyCase);
        EXPECT_EQ(MatchExactSkipOrReset(word), c.eExact);
    }
    // A command without text skips under both readings.
    EXPECT_EQ(MatchSkipOrReset(CGString()), EGameCommandWord::Skip);
    EXPECT_EQ(MatchExactSkipOrReset(CGString()), EGameCommandWord::Skip);
}
