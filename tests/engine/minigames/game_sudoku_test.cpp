// The rune sudoku: the hover over the board and the palettes, clicks that only sound, the skip in
// any case, the reset after it, the check's FAIL list, the text-less command, the geometry arrays,
// saved levels and damaged records.
#include "engine/events/event_array.h"
#include "engine/minigames/logic/game_sudoku_level_object.h"
#include "tests/engine/minigames/logic_game_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

using namespace minigametest;

namespace {

class Sudoku : public CLogicGameTest {
protected:
    // The default layout at (512, 334); cell (0, 0) holds rune 2 (a clue), cell (0, 1) is empty with
    // markers 0 and 1, every cell's solution is (row + column) % 3. FAIL events go to "fail".
    CGGameSudokuLevelObject* MakeGame() {
        auto* g = Place<CGGameSudokuLevelObject>(10014, u"sudoku");
        g->m_strSndFilename.Assign(SoundFile("click.wav").c_str());
        g->ReloadSound();
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 9; ++c)
                g->Cell(r, c).nSecondIndex = (r + c) % 3;
        g->Cell(0, 0).nFirstIndex = 2;
        g->Cell(0, 1).arrMarks.Add(0);
        g->Cell(0, 1).arrMarks.Add(1);
        for (int i = 0; i < 3; ++i) {
            CGExpSimpleGeometryR* rune = turningtest::Square(Renderer(), 20.0f, u"rune");
            g->AddGeometry(false, rune);
            rune->Release();
        }
        CGExpSimpleGeometryR* marker = turningtest::Square(Renderer(), 5.0f, u"marker");
        g->AddGeometry(true, marker);
        marker->Release();
        g->m_pGeomCellOver =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 30.0f, u"over"));
        g->m_pOnCheckEventsFAIL->Append(EventFor(u"fail").Get());
        g->m_pOnCheckEventsOK->Append(EventFor(u"ok").Get());
        AddRec(*cur, u"fail");
        AddRec(*cur, u"ok");
        StartLevel();
        return g;
    }
    // The level point of a board cell's centre.
    static float BoardX(int32_t column) {
        return 512.0f - 270.0f + 30.0f + 60.0f * static_cast<float>(column);
    }
    static float BoardY(int32_t row) { return 334.0f - 270.0f + 30.0f + 60.0f * static_cast<float>(row); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    static std::vector<int32_t> Hover(CGGameSudokuLevelObject* g) {
        return {g->GetHoverArea(), g->GetHoverRow(), g->GetHoverColumn()};
    }
};

} // namespace

TEST_F(Sudoku, TheHoverSkipsGivenCellsAndAClickOnlySounds) {
    CGGameSudokuLevelObject* g = MakeGame();
    EXPECT_EQ(g->Cell(0, 0).nValue, 1); // Start made the filled cell a clue
    EXPECT_EQ(g->Cell(0, 1).nValue, 0);
    const struct {
        float x, y;
        std::vector<int32_t> hover;
    } cases[] = {
        {BoardX(0), BoardY(0), {-1, -1, -1}},                           // the clue
        {BoardX(1), BoardY(0), {0, 0, 1}},                              //
        {BoardX(8), BoardY(8), {0, 8, 8}},                              //
        {512.0f + 270.0f, BoardY(3), {-1, -1, -1}},                     // the right edge: column 9
        {512.0f - 497.0f + 30.0f, 334.0f - 210.0f + 150.0f, {1, 2, 0}}, // runes palette
        {512.0f - 317.0f, 334.0f + 91.0f + 1.0f, {-1, -1, -1}},         // markers palette edge
        {512.0f - 497.0f + 90.0f, 334.0f + 91.0f + 90.0f, {2, 1, 1}},   // markers palette
        {10.0f, 10.0f, {-1, -1, -1}},                                   // outside every area
    };
    for (const auto& c : cases) {
        Move(c.x, c.y);
        EXPECT_EQ(Hover(g), c.hover) << c.x << "," << c.y;
    }
    EXPECT_TRUE(g->Render(Renderer()));
    // A click on a clue still sounds; no cell changes.
    Click(BoardX(0), BoardY(0));
    EXPECT_TRUE(Playing(g->PeekSound()));
    Click(BoardX(1), BoardY(0));
    EXPECT_EQ(g->Cell(0, 1).nFirstIndex, -1);
    EXPECT_EQ(g->Cell(0, 1).arrMarks.GetCount(), 2u);
    EXPECT_FALSE(Done(g));
}

TEST_F(Sudoku, TheSkipInAnyCaseSolvesAndLocksAndTheResetUnlocks) {
    const SCommandCase skips[] = {{true, u"SKIP", 0, true},
                                  {true, u"Skip_Btn", 0, true},
                                  {true, u"btn_skip", 0, true},
                                  {false, nullptr, kMiniGameCmdDoSkip, true}};
    for (const auto& s : skips) {
        CGGameSudokuLevelObject* g = MakeGame();
        EXPECT_TRUE(SendCase(u"sudoku", s));
        EXPECT_TRUE(Done(g));
        EXPECT_TRUE(g->IsLocked());
        EXPECT_EQ(g->Cell(0, 1).nFirstIndex, 1);
        EXPECT_EQ(g->Cell(4, 7).nFirstIndex, 2);
        EXPECT_EQ(g->Cell(0, 1).arrMarks.GetCount(), 0u);
        EXPECT_EQ(g->Cell(0, 1).nValue, 0); // not yet a clue
        Move(BoardX(1), BoardY(0));
        EXPECT_EQ(Hover(g), (std::vector<int32_t>{-1, -1, -1}));
        // The reset makes every filled cell a clue and clears the flags and the lock.
        EXPECT_TRUE(SendCmdString(u"sudoku", u"Reset"));
        EXPECT_FALSE(Done(g));
        EXPECT_FALSE(g->IsLocked());
        EXPECT_EQ(g->Cell(0, 1).nValue, 1);
        EXPECT_EQ(g->Cell(8, 8).nValue, 1);
        cur->RemoveChild(g);
        cur->RemoveChild(Borrow(cur->FindChild(u"fail")));
        cur->RemoveChild(Borrow(cur->FindChild(u"ok")));
    }
}

TEST_F(Sudoku, TheCheckSendsTheFailListAndAnEmptyCommandRunsAllThree) {
    CGGameSudokuLevelObject* g = MakeGame();
    EXPECT_TRUE(SendCmdString(u"sudoku", u"check_correct"));
    EXPECT_EQ(TakeJournal(), (Journal{u"fail:4"}));
    // Other commands are taken and do nothing.
    EXPECT_TRUE(SendCmd(u"sudoku", 7));
    EXPECT_TRUE(SendCmdString(u"sudoku", u"solve"));
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(Done(g));
    // No text: the skip, then the reset, then the check.
    EXPECT_TRUE(SendCmdString(u"sudoku", nullptr));
    EXPECT_EQ(TakeJournal(), (Journal{u"fail:4"}));
    EXPECT_EQ(g->Cell(0, 1).nFirstIndex, 1);
    EXPECT_EQ(g->Cell(0, 1).nValue, 1);
    EXPECT_FALSE(g->IsLocked());
    EXPECT_FALSE(Done(g));
    // The editor's buttons.
    CEditParamValue button;
    button.m_nType = EPT_INT;
    EXPECT_TRUE(g->SetParam(u"m_btnSkip", button));
    EXPECT_TRUE(g->IsLocked());
    EXPECT_TRUE(g->SetParam(u"m_btnCheck", button));
    EXPECT_EQ(TakeJournal(), (Journal{u"fail:4"}));
    EXPECT_TRUE(g->SetParam(u"m_btnInit", button));
    EXPECT_FALSE(g->IsLocked());
}

TEST_F(Sudoku, TheGeometryArraysOfTheEditor) {
    CGGameSudokuLevelObject* g = MakeGame();
    EXPECT_EQ(g->GetArrayElementType(u"m_arrRunes"), EPT_OBJECT);
    EXPECT_EQ(std::u16string(g->GetParamEditorType(u"m_arrMarkers")), u"Array_Geometries");
    EXPECT_EQ(g->GetArraySize(u"m_arrRunes"), 3);
    EXPECT_EQ(g->AddArrayElement(u"m_arrRunes"), 3);
    CEditParamValue value;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrMarkers", 0, value));
    EXPECT_TRUE(g->SetArrayElement(u"m_arrRunes", 7, value)); // past the end: appended
    EXPECT_EQ(g->GetArraySize(u"m_arrRunes"), 5);
    EXPECT_TRUE(g->SwapArrayElements(u"m_arrRunes", 0, 4));
    EXPECT_FALSE(g->SwapArrayElements(u"m_arrRunes", 0, 5));
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrRunes", 4));
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrRunes", 4));
    EXPECT_FALSE(g->GetArrayElement(u"m_arrRunes", 9, value));
    EXPECT_TRUE(g->ClearArray(u"m_arrMarkers"));
    EXPECT_EQ(g->GetArraySize(u"m_arrMarkers"), 0);
    // The event lists are handed out, not replaced.
    CEditParamValue list;
    ASSERT_TRUE(g->GetParam(u"m_pOnCheckEventsFAIL", list));
    TRefPtr<CEditParams> held = TRefPtr<CEditParams>::Adopt(list.GetObject());
    EXPECT_EQ(held.Get(), g->m_pOnCheckEventsFAIL);
    EXPECT_FALSE(g->SetParam(u"m_pOnCheckEventsFAIL", list));
    // With fewer runes the cells naming missing ones draw nothing.
    g->Cell(2, 2).nFirstIndex = 40;
    EXPECT_TRUE(g->Render(Renderer()));
}

TEST_F(Sudoku, BoardLockAndListsRoundTripAndDamagedRecordsAreRefused) {
    CGGameSudokuLevelObject* g = MakeGame();
    g->Cell(5, 5).arrMarks.Add(0);
    auto* back = SaveAndReload<CGGameSudokuLevelObject>(u"sudoku");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Cell(0, 0).nFirstIndex, 2);
    EXPECT_EQ(back->Cell(0, 0).nValue, 1);
    EXPECT_EQ(back->Cell(0, 1).arrMarks.GetCount(), 2u);
    EXPECT_EQ(back->Cell(7, 3).nSecondIndex, 1);
    EXPECT_EQ(back->m_pOnCheckEventsFAIL->GetCount(), 1);
    EXPECT_EQ(back->GetGeometryCount(false), 3);
    EXPECT_NE(back->PeekSound(), nullptr);
    EXPECT_FALSE(back->IsLocked());
    SendCmdString(u"sudoku", u"skip");
    back = SaveAndReload<CGGameSudokuLevelObject>(u"sudoku");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsLocked());
    EXPECT_EQ(back->Cell(0, 1).nFirstIndex, 1);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameSudokuLevelObject::Load");
    // A bare game: three absent geometries, the rune and marker counts, then 81 cells of 17 bytes.
    auto* bare = Place<CGGameSudokuLevelObject>(10014, u"bare");
    const Bytes empty = Record(*bare);
    const size_t cellsAt = empty.size() - 81 * 17;
    for (size_t at : {cellsAt - 8, cellsAt - 4, empty.size() - 4, cellsAt + 13})
        ExpectHostileCountsRefused(empty, at);
    // An unknown event type in the FAIL list fails the load.
    bare->m_pOnCheckEventsFAIL->Append(EventFor(u"x").Get());
    const Bytes withEvent = Record(*bare);
    ASSERT_TRUE(Reads(withEvent));
    // The first byte that differs is the FAIL list's count; the event's type id (4) follows.
    size_t at = 0;
    while (at < empty.size() && withEvent[at] == empty[at])
        ++at;
    for (at += 4; at + 4 <= withEvent.size(); at += 4) {
        int32_t word = 0;
        std::memcpy(&word, withEvent.data() + at, 4);
        if (word == EGLEID_CmdStringEvent) break;
    }
    EXPECT_FALSE(Reads(Patched(withEvent, at, 99)));
}
