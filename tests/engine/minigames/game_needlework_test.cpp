// Needlework: stitches sewn and unpicked by clicks until the cloth equals the target, the reset and
// skip commands, edit mode, drawing, saved levels (which start the cloth again) and damaged records.
#include "engine/minigames/logic/game_needlework_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/allocation_count.h"
#include "tests/fixtures/support/param_values.h"

#include <functional>

using namespace minigametest;

namespace {

class Needlework : public CMiniGameTest {
protected:
    // A 3 x 3 board of 20-unit cells centred on (100, 100), the target crossed at cells 0, 4, 8.
    CGGameNeedleworkLevelObject* MakeGame(std::initializer_list<int32_t> crosses = {0, 4, 8}) {
        auto* g = Place<CGGameNeedleworkLevelObject>(10029, u"needle");
        g->m_vPos = CGVec3{100.0f, 100.0f, 0.0f};
        g->m_nRowsCnt = g->m_nColsCnt = 3;
        const char16_t* names[] = {u"normal", u"over", u"xnormal", u"xover"};
        TRefPtr<CGExpSimpleGeometryR>* slots[] = {&g->m_pNormal, &g->m_pOver, &g->m_pXNormal, &g->m_pXOver};
        for (int i = 0; i < 4; ++i) {
            renderfix::QuadGeometrySpec spec;
            spec.name = names[i];
            spec.simpleMaterial = true;
            *slots[i] = TRefPtr<CGExpSimpleGeometryR>::Adopt(renderfix::MakeQuadGeometry(Renderer(), spec));
        }
        g->PrecacheResources(Renderer(), Sound());
        StartLevel();
        for (int32_t cell : crosses)
            g->SetTarget(cell, 1);
        g->InitBoard();
        return g;
    }
    // Clicks the middle of the cell.
    void Stitch(int32_t cell) {
        Click(100.0f + static_cast<float>(cell % 3 - 1) * 20.0f,
              100.0f + static_cast<float>(cell / 3 - 1) * 20.0f);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

} // namespace

TEST_F(Needlework, TheLastMatchingStitchCompletesAndShowsTheTarget) {
    CGGameNeedleworkLevelObject* g = MakeGame();
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(g->Render(Renderer()));
    Stitch(0);
    Stitch(4);
    EXPECT_EQ(g->GetSewn(0), 1);
    EXPECT_FALSE(Done(g));
    // A stray cross keeps it unsolved until it is unpicked.
    Stitch(1);
    Stitch(8);
    EXPECT_FALSE(Done(g));
    Stitch(1);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsFinished());
    EXPECT_EQ(g->GetHovered(), -1);
    // Finished: clicks and the reset do nothing, the target is shown.
    Stitch(2);
    EXPECT_EQ(g->GetSewn(2), 0);
    EXPECT_TRUE(SendCmdString(u"needle", u"btn_reset"));
    EXPECT_EQ(g->GetSewn(0), 1);
    for (int32_t cell = 0; cell < 9; ++cell)
        EXPECT_EQ(g->ShownValue(cell), g->GetTarget(cell)) << cell;
    // Start plays again with an empty cloth and the flags cleared.
    g->Start();
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->GetSewn(0), 0);
    EXPECT_EQ(g->GetTarget(4), 1);
}

TEST_F(Needlework, CommandsResetAndSkip) {
    CGGameNeedleworkLevelObject* g = MakeGame();
    Stitch(3);
    EXPECT_TRUE(SendCmdString(u"needle", u"reset_btn"));
    EXPECT_EQ(g->GetSewn(3), 0);
    EXPECT_TRUE(SendCmdString(u"needle", u"RESET")); // unknown words are taken and do nothing
    const SCommandCase cases[] = {
        {true, u"skip_btn", 0, true}, {true, u"btn_skip", 0, true},
        {true, nullptr, 0, true},     {false, nullptr, kMiniGameCmdDoSkip, true},
        {false, nullptr, 7, false},
    };
    for (const auto& c : cases) {
        g->Start();
        Stitch(6);
        EXPECT_TRUE(SendCase(u"needle", c));
        EXPECT_EQ(Done(g), c.skips);
        EXPECT_EQ(g->GetSewn(6), 1); // the cloth is kept
        if (c.skips) {
            EXPECT_EQ(g->ShownValue(6), 0);
        }
    }
    // The editor's buttons.
    CEditParamValue value;
    value.m_nType = EPT_BOOL;
    EXPECT_TRUE(g->SetParam(u"m_btnInit", value));
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(g->SetParam(u"m_btnSkip", value));
    EXPECT_TRUE(Done(g));
}

TEST_F(Needlework, AnEmptyTargetCompletesAtEveryInitBoard) {
    CGGameNeedleworkLevelObject* g = MakeGame({});
    EXPECT_TRUE(Done(g));
    g->ClearCompletion();
    EXPECT_TRUE(SendCmdString(u"needle", u"btn_reset")); // finished: nothing
    EXPECT_FALSE(Done(g));
    g->Start();
    EXPECT_TRUE(Done(g));
    auto* back = SaveAndReload<CGGameNeedleworkLevelObject>(u"needle");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Done(back));
    // No cells at all: nothing completes, no cell is picked.
    g->m_nRowsCnt = 0;
    g->Start();
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->PickCell(100.0f, 100.0f), -1);
    // Rows and columns take effect at the next InitBoard, which empties a target of another size.
    g->m_nRowsCnt = 3;
    g->InitBoard();
    g->SetTarget(4, 1);
    EXPECT_TRUE(SetInt(*g, u"m_nColsCnt", 4));
    EXPECT_EQ(g->GetTarget(4), 1);
    EXPECT_FALSE(SetInt(*g, u"m_nColsCnt", -2));
    g->InitBoard();
    EXPECT_EQ(g->GetCellCount(), 12);
    EXPECT_EQ(g->GetTarget(4), 0);
}

TEST_F(Needlework, EditModeChangesTheTarget) {
    CGGameNeedleworkLevelObject* g = MakeGame();
    testsupport::SBoolValue on(true);
    EXPECT_TRUE(g->SetParam(u"m_blEditMode", on));
    Stitch(4); // unpicks the target's cross
    Stitch(5);
    EXPECT_EQ(g->GetTarget(4), 0);
    EXPECT_EQ(g->GetTarget(5), 1);
    EXPECT_EQ(g->GetSewn(5), 0);
    EXPECT_FALSE(Done(g));
    CEditParamValue button;
    button.m_nType = EPT_INT;
    EXPECT_TRUE(g->SetParam(u"m_btnAllPaint", button));
    EXPECT_EQ(g->GetTarget(7), 1);
    EXPECT_TRUE(g->SetParam(u"m_btnAllClear", button));
    EXPECT_EQ(g->GetTarget(0), 0);
    EXPECT_TRUE(g->SetParam(u"m_btnInit", button));
    EXPECT_FALSE(g->m_blEditMode);
    EXPECT_TRUE(Done(g)); // the cleared target
}

TEST_F(Needlework, ASavedLevelStartsTheClothAgainAndDamagedRecordsAreRefused) {
    CGGameNeedleworkLevelObject* g = MakeGame();
    Stitch(0);
    Stitch(2);
    auto* back = SaveAndReload<CGGameNeedleworkLevelObject>(u"needle");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCellCount(), 9);
    EXPECT_EQ(back->GetSewn(0), 0);
    EXPECT_EQ(back->GetTarget(8), 1);
    EXPECT_NE(back->m_pXOver, nullptr);
    EXPECT_FALSE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameNeedleworkLevelObject::Load");
    // A bare board: ... columns, rows, sound name, four presence words, finished, cell count.
    auto* bare = Place<CGGameNeedleworkLevelObject>(10029, u"bare");
    bare->m_nRowsCnt = 0;
    bare->InitBoard();
    const Bytes empty = Record(*bare);
    ExpectHostileCountsRefused(empty, empty.size() - 4);
    for (size_t at : {empty.size() - 29, empty.size() - 33}) {
        EXPECT_FALSE(Reads(Patched(empty, at, -1))) << at;
        EXPECT_TRUE(Reads(Patched(empty, at, 2))) << at;
    }
    // A geometry record of another class word fails the load.
    const Bytes one = Record(*g);
    ExpectNestedWordRefused(one, turningtest::GeometryRecord(g->m_pNormal), 7);
}

TEST_F(Needlework, TheLargestBoardTakesEachArrayInOneBlock) {
#if defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(testsupport::CAllocationCount::Available());
#endif
    // 256 x 256 is the largest board; grown eight cells at a time, each of its two arrays would
    // allocate about 65536^2 / 16 bytes (256 MB) on every path that builds the board. The saved
    // level's own records (the level written twice and read once) take a few MB more.
    CGGameNeedleworkLevelObject* g = MakeGame();
    g->m_nRowsCnt = g->m_nColsCnt = 256;
    testsupport::SBoolValue on(true);
    const struct {
        const char* step;
        std::function<CGGameNeedleworkLevelObject*()> run;
        size_t bound;
    } steps[] = {
        {"start",
         [&] {
             g->Start();
             return g;
         },
         size_t{1} << 20},
        {"saved level read back", [&] { return SaveAndReload<CGGameNeedleworkLevelObject>(u"needle"); },
         size_t{32} << 20},
        {"edit mode", [&] { return g->SetParam(u"m_blEditMode", on) ? g : nullptr; }, size_t{1} << 20},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        size_t allocated = 0;
        CGGameNeedleworkLevelObject* board = nullptr;
        {
            const testsupport::CAllocationCount count;
            board = s.run();
            allocated = count.Bytes();
        }
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->GetCellCount(), 65536);
        if (testsupport::CAllocationCount::Available()) {
            EXPECT_LT(allocated, s.bound);
        }
    }
}
