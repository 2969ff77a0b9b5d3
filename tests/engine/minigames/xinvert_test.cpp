// The cross-inversion puzzle, played through the level: a 3 x 3 board at (100, 100) whose game
// rect (-30, -30, 30, 30) is centred on it, margins 3: the pitch is 19, cells start at 70 and the
// margin strip past the last cell runs from 127 to 130.
#include "engine/minigames/cell_matrix/xinvert_puzzle_level_object.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace celltest;

constexpr float kFirst = 70.0f;
constexpr float kPitch = 19.0f;

class XInvert : public CCellMatrixTest {
protected:
    CGXInvertPuzzleLevelObject* Make(uint32_t size = 3) {
        auto* g = Place<CGXInvertPuzzleLevelObject>(10004, u"xinvert", 100.0f, 100.0f);
        g->m_rcGame = CGRect{-30.0f, -30.0f, 30.0f, 30.0f, 0.0f};
        g->m_fMarginH = 3.0f;
        g->m_fMarginV = 3.0f;
        g->SetMatrixSize(size, size);
        g->m_strSndFilename.Assign(SoundFile("pop.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        GiveTile(g->m_pGeomPopTile);
        GiveTile(g->m_pGeomSelectedPopTile);
        GiveParticles(g->m_pPSEffect);
        return g;
    }
    static float At(int32_t i) { return kFirst + static_cast<float>(i) * kPitch + 9.0f; }
    void ClickCell(int32_t index, uint32_t columns = 3) {
        Click(At(index % static_cast<int32_t>(columns)), At(index / static_cast<int32_t>(columns)));
    }
    static int32_t Popped(const CGXInvertPuzzleLevelObject* g) {
        int32_t n = 0;
        for (uint8_t c : g->GetCells())
            n += c != 0 ? 1 : 0;
        return n;
    }
    // The designed pattern: three clicks from all normal, stored as the initial one, then Start.
    CGXInvertPuzzleLevelObject* Designed() {
        CGXInvertPuzzleLevelObject* g = Make();
        for (int32_t cell : {0, 4, 7})
            ClickCell(cell);
        g->SaveInitData();
        StartLevel();
        return g;
    }
};

TEST_F(XInvert, TheSameThreeClicksSolveTheDesignedPatternOnceAndThenInputIsIgnored) {
    CGXInvertPuzzleLevelObject* g = Designed();
    const std::vector<uint8_t> pattern = g->GetCells();
    ASSERT_GT(Popped(g), 0);
    EXPECT_EQ(g->GetInitCells(), pattern);
    // Crosses commute: another order works as well.
    for (int32_t cell : {7, 0}) {
        ClickCell(cell);
        EXPECT_FALSE(Done(g));
    }
    EXPECT_FALSE(g->IsSolved());
    ClickCell(4);
    EXPECT_EQ(Popped(g), 0);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    for (int32_t h = 0; h < 5; ++h)
        EXPECT_EQ(g->GetHoverCells()[h], -1);
    // Solved: mouse-overs and clicks change nothing.
    EXPECT_FALSE(g->OnMouseOver(At(1), At(1), 0));
    ClickCell(4);
    EXPECT_EQ(Popped(g), 0);
    EXPECT_EQ(g->GetHoverCells()[2], -1);
}

TEST_F(XInvert, CornerEdgeAndInnerClicksInvertThreeFourAndFiveTiles) {
    CGXInvertPuzzleLevelObject* g = Make();
    StartLevel();
    const struct {
        int32_t cell;
        int32_t tiles;
    } cases[] = {{0, 3}, {8, 3}, {1, 4}, {5, 4}, {4, 5}};
    for (const auto& c : cases) {
        g->SetMatrixSize(1, 1);
        g->SetMatrixSize(3, 3);
        g->OnMouseLeave(0.0f, 0.0f, 0);
        ClickCell(c.cell);
        EXPECT_EQ(Popped(g), c.tiles) << c.cell;
    }
}

TEST_F(XInvert, OnePoppedTileOfAOneByOneBoardIsSolvedByOneClick) {
    CGXInvertPuzzleLevelObject* g = Make(1);
    g->m_blEditMode = true;
    Click(100.0f, 100.0f);
    ASSERT_EQ(Popped(g), 1);
    g->SaveInitData();
    g->m_blEditMode = false;
    StartLevel();
    Click(100.0f, 100.0f);
    EXPECT_TRUE(Done(g));
}

TEST_F(XInvert, TheMarginStripAndTheSameCellKeepTheCross) {
    CGXInvertPuzzleLevelObject* g = Make();
    StartLevel();
    ASSERT_TRUE(g->OnMouseOver(At(2), At(1), 0));
    const int32_t* hover = g->GetHoverCells();
    EXPECT_EQ(hover[0], 2);
    EXPECT_EQ(hover[2], 5);
    EXPECT_EQ(hover[3], -1);
    // The same cell again does not recompute.
    EXPECT_FALSE(g->OnMouseOver(At(2) + 1.0f, At(1), 0));
    // The right margin strip keeps the cross, and a click there inverts it.
    Click(128.0f, At(1));
    EXPECT_EQ(hover[2], 5);
    EXPECT_EQ(Popped(g), 4);
    EXPECT_EQ(g->GetCells()[5], 1);
    Click(At(1), 128.0f);
    EXPECT_EQ(Popped(g), 0);
}

TEST_F(XInvert, ResetRestoresTheInitialPatternOnlyWhileUnsolved) {
    CGXInvertPuzzleLevelObject* g = Designed();
    const std::vector<uint8_t> pattern = g->GetCells();
    ClickCell(2);
    ASSERT_NE(g->GetCells(), pattern);
    EXPECT_TRUE(SendCmdString(u"xinvert", u"reset"));
    EXPECT_EQ(g->GetCells(), pattern);
    EXPECT_TRUE(Playing(g->PeekResetSound()));
    g->PeekResetSound()->StopNow();
    // Other commands are taken and change nothing.
    ClickCell(2);
    const std::vector<uint8_t> played = g->GetCells();
    EXPECT_TRUE(SendCmdString(u"xinvert", u"btn_reset"));
    EXPECT_TRUE(SendCmdString(u"xinvert", u"RESET"));
    EXPECT_TRUE(SendCmd(u"xinvert", 12));
    EXPECT_EQ(g->GetCells(), played);
    // Solved by the skip: reset does nothing.
    EXPECT_TRUE(SendCmdString(u"xinvert", u"skip_btn"));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Popped(g), 0);
    EXPECT_TRUE(SendCmdString(u"xinvert", u"reset"));
    EXPECT_EQ(Popped(g), 0);
    EXPECT_FALSE(Playing(g->PeekResetSound()));
}

TEST_F(XInvert, ANewCountClearsBothPatternsAndTheSameCountKeepsThem) {
    CGXInvertPuzzleLevelObject* g = Designed();
    testsupport::SIntValue v(3);
    ASSERT_TRUE(g->SetParam(u"m_dwNumColumns", v));
    EXPECT_GT(Popped(g), 0);
    v.m_nValue = 4;
    ASSERT_TRUE(g->SetParam(u"m_dwNumColumns", v));
    EXPECT_EQ(g->GetCells().size(), 12u);
    EXPECT_EQ(Popped(g), 0);
    EXPECT_EQ(g->GetInitCells(), std::vector<uint8_t>(12, 0));
    EXPECT_FLOAT_EQ(g->m_fCellSizeX, 57.0f / 4.0f);
    // Zero rows leave the cell size as it was.
    v.m_nValue = 0;
    ASSERT_TRUE(g->SetParam(u"m_dwNumRows", v));
    EXPECT_FLOAT_EQ(g->m_fCellSizeX, 57.0f / 4.0f);
    EXPECT_EQ(g->CellIndexAt(100.0f, 100.0f), -1);
}

TEST_F(XInvert, EditModeTogglesOneTileAndTakesTheCompletionBack) {
    CGXInvertPuzzleLevelObject* g = Make();
    StartLevel();
    EXPECT_TRUE(SendCmd(u"xinvert", kMiniGameCmdDoSkip));
    ASSERT_TRUE(Done(g));
    g->m_blEditMode = true;
    ClickCell(4);
    EXPECT_EQ(Popped(g), 1);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
}

TEST_F(XInvert, ASavedGameRestartsWithItsCompletionKeptAndBadRecordsAreRefused) {
    CGXInvertPuzzleLevelObject* g = Designed();
    const Bytes afterStart = Record(*g);
    // The state record reads back InitGame'd, as the game stands after Start.
    EXPECT_TRUE(StateRoundTrip(*g));
    ClickCell(2);
    auto* back = ReloadSaved<CGXInvertPuzzleLevelObject>(&afterStart, u"xinvert");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCells(), g->GetInitCells());
    EXPECT_NE(back->m_pPSEffect, nullptr);
    // Solved: the reload keeps the completion and the solved mark.
    ClickCell(2);
    for (int32_t cell : {0, 4, 7})
        ClickCell(cell);
    ASSERT_TRUE(Done(g));
    auto* solved = ReloadSaved<CGXInvertPuzzleLevelObject>(nullptr, u"xinvert");
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsSolved());
    EXPECT_TRUE(Done(solved));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGXInvertPuzzleLevelObject::Load");
    // The current cells follow the empty selected-normal slot: words 0, 1, 9.
    const Bytes cellsMark = {0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0};
    const size_t countAt =
        static_cast<size_t>(std::search(record.begin(), record.end(), cellsMark.begin(), cellsMark.end()) -
                            record.begin()) +
        8;
    ASSERT_NE(countAt, 0u);
    ExpectHostileCountsRefused(record, countAt);
    // A count other than rows x columns.
    EXPECT_FALSE(Reads(Patched(record, countAt, 8)));
    EXPECT_TRUE(LogHas(u"current cells"));
    // The pop tile's geometry record starts with its class word.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomPopTile), 2);
    EXPECT_TRUE(LogHas(u"tile geometry"));
}

} // namespace
