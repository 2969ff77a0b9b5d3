// The maze driven by direction commands through the VM: moves and refusals with the wrong-move
// sound, the finish, Start and the skip, editing, grid sizes, saved games and damaged records.
#include "engine/minigames/sliding/game_labyrinth_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"

using namespace minigametest;

namespace {

class Labyrinth : public CMiniGameTest {
protected:
    // A grid of 20-pixel cells centred on (200, 200).
    CGGameLabyrinthLevelObject* MakeMaze(int32_t rows, int32_t cols) {
        auto* g = Place<CGGameLabyrinthLevelObject>(41, u"maze", 200, 200);
        g->m_fTileWidth = 20;
        g->m_fTileHeight = 20;
        g->m_fFishkaWidth = 10;
        g->m_fFishkaHeight = 10;
        g->m_nRows = rows;
        g->m_nCols = cols;
        g->ResizeCells();
        g->m_strWrongSndFilename.Assign(SoundFile("wrong.wav").c_str());
        g->LoadSounds();
        return g;
    }
    // Sends a command and answers whether the wrong-move sound started.
    bool Refused(const char16_t* command) {
        auto* g = static_cast<CGGameLabyrinthLevelObject*>(Borrow(cur->FindChild(u"maze")));
        g->PeekWrongSound()->StopNow();
        EXPECT_TRUE(SendCmdString(u"maze", command));
        return Playing(g->PeekWrongSound());
    }
};

} // namespace

TEST_F(Labyrinth, TheMiddleRowLeadsToTheFinishAfterWhichEveryMoveIsRefused) {
    CGGameLabyrinthLevelObject* g = MakeMaze(3, 3);
    for (int32_t col = 0; col < 3; ++col)
        g->SetCell(1, col, 1);
    g->m_nStartRow = 1;
    g->m_nFinishRow = 1;
    g->m_nFinishCol = 2;
    StartLevel();
    EXPECT_EQ(g->GetRow(), 1);
    EXPECT_EQ(g->GetCol(), 0);
    EXPECT_FALSE(g->IsInputConsumed());

    EXPECT_TRUE(Refused(u"left")); // off the grid
    EXPECT_TRUE(Refused(u"up"));   // blocked
    EXPECT_FALSE(Refused(u"right"));
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
    Tick(0.25f); // half-way through the slide
    EXPECT_FALSE(Refused(u"right"));
    EXPECT_EQ(g->GetCol(), 2);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    for (const char16_t* command : {u"left", u"up", u"down", u"right"})
        EXPECT_TRUE(Refused(command)) << (command[0] == u'l');
    EXPECT_EQ(g->GetCol(), 2);
    // "foo" does nothing (still processed).
    EXPECT_FALSE(Refused(u"foo"));

    // Start makes it playable again; the flags stay.
    StartLevel();
    EXPECT_EQ(g->GetCol(), 0);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // A command without text counts as "left": refused here.
    EXPECT_TRUE(Refused(nullptr));
    // The skip jumps to the finish.
    EXPECT_TRUE(SendCmdString(u"maze", u"skip_btn"));
    EXPECT_EQ(g->GetCol(), 2);
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(Labyrinth, ARouteOfCommandsCompletesAndASavedGameGoesOn) {
    // 4 x 4: free cells trace a route from (0, 0) to (3, 3).
    CGGameLabyrinthLevelObject* g = MakeMaze(4, 4);
    const int32_t route[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 3}};
    for (const auto& cell : route)
        g->SetCell(cell[0], cell[1], 5);
    g->m_nFinishRow = 3;
    g->m_nFinishCol = 3;
    StartLevel();
    const char16_t* const commands[] = {u"right", u"down", u"down", u"right", u"right", u"down"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Refused(commands[i])) << i;
        Tick(0.5f);
    }
    auto* back = SaveAndReload<CGGameLabyrinthLevelObject>(u"maze");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRow(), 2);
    EXPECT_EQ(back->GetCol(), 1);
    EXPECT_TRUE(StateRoundTrip(*g));
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(Refused(commands[i])) << i;
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);

    // Starting on the finish does not complete.
    CGGameLabyrinthLevelObject* other = Place<CGGameLabyrinthLevelObject>(41, u"maze2");
    other->m_nStartRow = other->m_nFinishRow = 1;
    other->ResizeCells();
    other->Restart();
    EXPECT_EQ(other->m_nFlags & kMiniGameDoneFlags, 0u);
}

TEST_F(Labyrinth, EditingTogglesCellsAndGridSizesBlockEverything) {
    CGGameLabyrinthLevelObject* g = MakeMaze(3, 3);
    // Play mode takes no clicks.
    EXPECT_FALSE(g->OnMouseLBtnDown(200, 200, 0));
    g->m_blEditingMode = true;
    EXPECT_TRUE(g->IsInputConsumed());
    // The editor hands the clicks over (the level passes none: the maze does not want the mouse).
    EXPECT_TRUE(g->OnMouseLBtnDown(200, 200, 0)); // the middle cell
    EXPECT_TRUE(g->IsFree(1, 1));
    EXPECT_EQ(Draw(), 8 + 1); // eight grid lines and one free cell
    EXPECT_TRUE(g->OnMouseLBtnDown(200, 200, 0));
    EXPECT_FALSE(g->IsFree(1, 1));
    EXPECT_FALSE(g->OnMouseLBtnDown(260, 200, 0)); // off the grid
    g->m_blEditingMode = false;
    EXPECT_EQ(Draw(), 1); // the token

    // A new size blocks every cell.
    g->SetCell(0, 1, 1);
    EXPECT_TRUE(SetInt(*g, u"m_nCols", 4));
    StartLevel();
    for (const char16_t* command : {u"left", u"right", u"up", u"down"})
        EXPECT_TRUE(Refused(command));

    // Counts below 0 count as 0; a cell list shorter than the grid leaves the rest blocked.
    g->m_nRows = -3;
    EXPECT_FALSE(g->IsFree(0, 1));
    EXPECT_TRUE(Refused(u"right"));
    g->m_nRows = 3;
    g->m_nCols = 9; // the list still holds 12 cells
    EXPECT_FALSE(g->IsFree(2, 8));
    EXPECT_TRUE(Refused(u"down"));

    CEditParamValue help;
    ASSERT_TRUE(g->GetParam(u"str_object_help", help));
    EXPECT_EQ(help.m_nType, EPT_HELP_TEXT);
    EXPECT_EQ(std::u16string(help.m_strValue.GetText()),
              std::u16string(CGGameLabyrinthLevelObject::kHelpText));
    EXPECT_EQ(g->GetParamCount(), 39 + 19);
}

TEST_F(Labyrinth, CutOrHostileRecordsAreRefused) {
    CGGameLabyrinthLevelObject* g = MakeMaze(3, 3);
    g->m_strWrongSndFilename.Empty();
    g->SetCell(1, 1, 1);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameLabyrinthLevelObject::Load");
    ExpectHostileCountsRefused(record, record.size() - 9 * 4 - 4);
}
