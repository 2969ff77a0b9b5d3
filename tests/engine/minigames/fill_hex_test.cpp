// The hexagonal fill, played through the level: a board centred on (300, 300) with cells 40 apart,
// every cell picture a built 30-unit square (the normal one is also the picking shape), by default
// of width 5 (rows of 2, 3 and 2 cells: slots 1, 3 / 5, 7, 9 / 11, 13) with its start on the middle
// cell 7 and a block on 13.
#include "engine/minigames/number_fill/game_fill_hex_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace minigametest;
using Game = CGGameFillHEXLevelObject;

constexpr float kCentre = 300.0f;

class FillHex : public CMiniGameTest {
protected:
    CGExpSimpleGeometryR* Piece() {
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-15.0f, -15.0f, 15.0f, 15.0f, 0.0f};
        spec.build = true;
        spec.simpleMaterial = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    static void SetInt(Game* g, const char16_t* name, int32_t n) {
        testsupport::SIntValue v(n);
        EXPECT_TRUE(g->SetParam(name, v)) << n;
    }
    static void SetBool(Game* g, const char16_t* name, bool on) {
        testsupport::SBoolValue v(on);
        EXPECT_TRUE(g->SetParam(name, v));
    }
    Game* MakeGame(int32_t centreRow = 3, int32_t start = 7, std::vector<int32_t> blocks = {13}) {
        auto* g = Place<Game>(10028, u"hex", kCentre, kCentre);
        for (TRefPtr<CGExpSimpleGeometryR>* slot :
             {&g->m_pHEXNormal, &g->m_pHEXOver, &g->m_pHEXBlock, &g->m_pArrowGeometry, &g->m_pHEXCursor,
              &g->m_pHEXPainted})
            *slot = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece());
        g->m_strSndMoveFilename.Assign(SoundFile("move.wav").c_str());
        g->ReloadSound();
        SetInt(g, u"m_nCenterRowBallsCount", centreRow);
        // The designer's clicks: the start cell, then the blocks.
        SetBool(g, u"m_blEditModeFirstPos", true);
        ClickSlot(g, start);
        SetBool(g, u"m_blEditMode", true);
        for (int32_t b : blocks)
            ClickSlot(g, b);
        CEditParamValue any;
        EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
        return g;
    }
    void ClickSlot(Game* g, int32_t slot) {
        const CGVec2 c = g->CellCentre(slot);
        Click(kCentre + c.x, kCentre + c.y);
    }
    // Clicks the slot; whether the move sound started.
    bool Move(Game* g, int32_t slot) {
        g->PeekSound()->StopNow();
        ClickSlot(g, slot);
        return Playing(g->PeekSound());
    }
    static std::vector<int32_t> CellsPerRow(const Game* g) {
        std::vector<int32_t> rows(static_cast<size_t>((g->GetWidth() + 1) / 2), 0);
        for (int32_t i = 0; i < g->GetSlotCount(); ++i)
            if (g->GetLayoutSlot(i) != Game::SlotGap) ++rows[static_cast<size_t>(i / g->GetWidth())];
        return rows;
    }
    static std::vector<int32_t> Painted(const Game* g) {
        std::vector<int32_t> painted;
        for (int32_t i = 0; i < g->GetSlotCount(); ++i)
            if (g->GetBoardSlot(i) == Game::SlotPainted) painted.push_back(i);
        return painted;
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(FillHex, TheWidthGivesTheHexagonAndACountChangeRebuildsIt) {
    Game* g = MakeGame();
    EXPECT_EQ(g->GetWidth(), 5);
    EXPECT_EQ(CellsPerRow(g), (std::vector<int32_t>{2, 3, 2}));
    EXPECT_EQ(g->GetStartCell(), 7);
    EXPECT_EQ(g->GetLayoutSlot(13), Game::SlotBlock);
    // The same count keeps the layout; another rebuilds it without blocks or start.
    SetInt(g, u"m_nCenterRowBallsCount", 3);
    EXPECT_EQ(g->GetLayoutSlot(13), Game::SlotBlock);
    struct SWidth {
        int32_t nCount, nWidth;
        std::vector<int32_t> rows;
    } const widths[] = {
        {5, 9, {3, 4, 5, 4, 3}},
        {4, 7, {2, 3, 4, 3}},
        {1, 1, {1}},
        // Below 1 counts as 1.
        {0, 1, {1}},
        {-7, 1, {1}},
    };
    for (const SWidth& w : widths) {
        SetInt(g, u"m_nCenterRowBallsCount", w.nCount);
        EXPECT_EQ(g->GetWidth(), w.nWidth) << w.nCount;
        EXPECT_EQ(CellsPerRow(g), w.rows) << w.nCount;
        EXPECT_EQ(g->GetStartCell(), Game::kNoSlot) << w.nCount;
        CEditParamValue v;
        ASSERT_TRUE(g->GetParam(u"m_nCenterRowBallsCount", v));
        EXPECT_EQ(v.m_nValue, (w.nWidth + 1) / 2);
    }
    EXPECT_EQ(g->GetParamCount(), 39 + 20);
}

TEST_F(FillHex, SlidesStopAtGapsPaintedCellsBlocksAndEdgesAndNeverWrap) {
    Game* g = MakeGame();
    StartLevel();
    EXPECT_EQ(g->GetCursor(), 7);
    // Towards the block: nothing moves.
    EXPECT_TRUE(Move(g, 13));
    EXPECT_EQ(g->GetCursor(), 7);
    // Left stops at the row's end (3 lies in the row above).
    EXPECT_TRUE(Move(g, 5));
    EXPECT_EQ(g->GetCursor(), 5);
    EXPECT_EQ(Painted(g), (std::vector<int32_t>{5, 7}));
    // A painted cell is never picked: no sound.
    EXPECT_FALSE(Move(g, 7));
    EXPECT_EQ(g->GetCursor(), 5);
    // 9 is no neighbour of 5: the sound plays, nothing moves.
    EXPECT_TRUE(Move(g, 9));
    EXPECT_EQ(g->GetCursor(), 5);
    EXPECT_FALSE(Done(g));

    // Width 9: a right slide along the top row stops before the gap at slot 8.
    Game* wide = MakeGame(5, 2, {});
    wide->SetID(u"wide");
    wide->Start();
    EXPECT_EQ(CellsPerRow(wide), (std::vector<int32_t>{3, 4, 5, 4, 3}));
    wide->OnMouseLBtnDown(kCentre + wide->CellCentre(4).x, kCentre + wide->CellCentre(4).y, 0);
    EXPECT_EQ(wide->GetCursor(), 6);
    EXPECT_EQ(Painted(wide), (std::vector<int32_t>{2, 4, 6}));
}

TEST_F(FillHex, SlidesThatPaintEveryEmptyCellCompleteAndTheArrowsBob) {
    Game* g = MakeGame();
    StartLevel();
    // Cells 1, 3, 5, 9 and 11 are free neighbours of the cursor: five arrows beside five normal
    // cells, the block, and the painted cell under the cursor.
    EXPECT_EQ(DrawCalls().nQuads, 5 + 1 + 2 + 5);
    Tick(0.25f);
    EXPECT_NEAR(g->GetArrowOffsetY(), 5.0f * std::sin(0.5f), 1e-4f);
    // Hovering a neighbour marks it; a cell farther away leaves the mark.
    const CGVec2 c11 = g->CellCentre(11), c1 = g->CellCentre(1);
    CMiniGameTest::Move(kCentre + c11.x, kCentre + c11.y);
    EXPECT_EQ(g->GetHovered(), 11);

    for (int32_t slot : {11, 5, 1, 3}) {
        EXPECT_TRUE(Move(g, slot)) << slot;
        EXPECT_EQ(g->GetCursor(), slot);
        EXPECT_FALSE(Done(g));
        CMiniGameTest::Move(kCentre + c1.x, kCentre + c1.y);
    }
    EXPECT_TRUE(Move(g, 9));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsFinished());
    EXPECT_EQ(g->GetCursor(), Game::kNoSlot);
    // Finished: no arrows, no cursor; the reset words do nothing; Start restarts.
    EXPECT_EQ(DrawCalls().nQuads, 6 + 1);
    EXPECT_TRUE(SendCmdString(u"hex", u"btn_reset"));
    EXPECT_TRUE(g->IsFinished());
    StartLevel();
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(Painted(g), (std::vector<int32_t>{7}));
    // Before completion "reset_btn" restarts; an empty command skips.
    EXPECT_TRUE(Move(g, 5));
    EXPECT_TRUE(SendCmdString(u"hex", u"reset_btn"));
    EXPECT_EQ(g->GetCursor(), 7);
    EXPECT_TRUE(SendCmdString(u"hex", nullptr));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Painted(g).size(), 6u);
}

TEST_F(FillHex, AnAllCoveredLayoutCompletesAtTheFirstClick) {
    Game* g = MakeGame(3, 7, {1, 3, 5, 9, 11, 13});
    StartLevel();
    EXPECT_FALSE(Done(g));
    // A click inside the game but on no cell.
    Click(kCentre + 100.0f, kCentre + 100.0f);
    EXPECT_TRUE(Done(g));
    // Reset after completion does nothing.
    EXPECT_TRUE(SendCmdString(u"hex", u"btn_reset"));
    EXPECT_TRUE(Done(g));
}

TEST_F(FillHex, ASavedGameRestartsFromItsLayoutWithTheFlagsCleared) {
    Game* g = MakeGame();
    StartLevel();
    // At rest the record writes back byte for byte.
    ASSERT_NE(SaveAndReload<Game>(u"hex"), nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));
    EXPECT_TRUE(Move(g, 11));
    EXPECT_TRUE(Move(g, 5));
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    auto* back = static_cast<Game*>(FindBack(u"hex"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCursor(), 7);
    EXPECT_EQ(Painted(back), (std::vector<int32_t>{7}));
    EXPECT_EQ(back->GetLayoutSlot(13), Game::SlotBlock);
    // Solved and saved: read back unsolved.
    SendCmd(u"hex", 13);
    ASSERT_TRUE(Done(g));
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    back = static_cast<Game*>(FindBack(u"hex"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsFinished());
    EXPECT_FALSE(Done(back));
    for (int32_t slot : {11, 5, 1, 3, 9}) {
        const CGVec2 c = back->CellCentre(slot);
        back->OnMouseLBtnDown(kCentre + c.x, kCentre + c.y, 0);
    }
    EXPECT_TRUE(Done(back));
}

TEST_F(FillHex, CutHostileAndOversizedRecordsAreRefused) {
    Game* g = MakeGame();
    g->m_strSndMoveFilename.Empty();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameFillHEXLevelObject::Load");
    // The layout: its count, then a presence word and a value per slot.
    const size_t layout = record.size() - 4 - 15 * 8;
    ExpectHostileCountsRefused(record, layout);
    // The width lies after the version, the ID, the position, the rect and the margin.
    const uint8_t widthAndCursor[] = {5, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};
    const auto at =
        std::search(record.begin(), record.end(), std::begin(widthAndCursor), std::end(widthAndCursor));
    ASSERT_NE(at, record.end());
    const size_t width = static_cast<size_t>(at - record.begin());
    EXPECT_FALSE(Reads(Patched(record, width, 0x7FFFFFFF)));
    EXPECT_TRUE(LogHas(u"board width"));
    // An even width grows by one and rebuilds the layout; a width below 1 counts as 1.
    for (auto [stored, read] : {std::pair{6, 7}, {0, 1}, {-3, 1}}) {
        CGLevelObject* object = ReadRecord(Patched(record, width, stored));
        ASSERT_NE(object, nullptr) << stored;
        EXPECT_EQ(static_cast<Game*>(object)->GetWidth(), read) << stored;
        object->CleanUp();
        object->Release();
    }
    // The largest board (181 balls across, width 361, 65341 slots) saves and reads back; one ball
    // more is refused by the setter, and a record's width past it by the reader, odd or even.
    for (auto [stored, reads] : {std::pair{361, true}, {360, true}, {362, false}, {363, false}}) {
        EXPECT_EQ(Reads(Patched(record, width, stored)), reads) << stored;
    }
    testsupport::SIntValue oneMore(182);
    EXPECT_FALSE(g->SetParam(u"m_nCenterRowBallsCount", oneMore));
    SetInt(g, u"m_nCenterRowBallsCount", 181);
    EXPECT_EQ(g->GetWidth(), 361);
    auto* back = SaveAndReload<Game>(u"hex");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSlotCount(), 361 * 362 / 2);
    // A geometry whose class word is not 1.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pHEXNormal), 2);
}

} // namespace
