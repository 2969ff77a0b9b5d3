// Move blocks: arrow buttons pushing rows and columns until the grid equals its target, the edge
// cases of pushes, edit clicks and commands as a table, saved levels that resume mid-game, and
// damaged records.
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/grid_buttons/game_move_blocks_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

using namespace minigametest;
using MB = CGGameMoveBlocksLevelObject;

namespace {

// The level point the game sits on; Arrow adds it to the game-local cell centres so that clicks
// land in level coordinates, and the long-side test subtracts it again to compare with the arrows'
// own positions.
constexpr float kX = 200.0f;
constexpr float kY = 200.0f;

// MakeGame builds and starts a game. Lay and Current translate between the letter rows and each
// cell's nCurrent (0 empty, 1 static, 2 movable). Arrow and Press click the arrow of one line.
// m_square is shared by every arrow button and is released only in TearDown.
class MoveBlocks : public CMiniGameTest {
protected:
    // A rows x cols grid of 50-unit cells centred on (200, 200), arrows of half-width 8 from
    // templates, the move sound, and the layout of the strings (one per row, "." empty, "S"
    // static, "M" movable) as both initial and current; the target as given (empty: the initial).
    MB* MakeGame(std::vector<std::string> initial, std::vector<std::string> target = {}) {
        auto* g = Place<MB>(10018, u"blocks");
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        const int32_t rows = static_cast<int32_t>(initial.size());
        // An empty layout gives zero columns instead of reading initial[0].
        const int32_t cols = rows ? static_cast<int32_t>(initial[0].size()) : 0;
        EXPECT_TRUE(SetInt(*g, u"m_nRows", rows));
        EXPECT_TRUE(SetInt(*g, u"m_nCols", cols));
        // The arrow square is built once and reused by every later MakeGame in the same test, as
        // in the case table.
        if (!m_square) m_square = turningtest::Square(Renderer(), 8.0f, u"arrow");
        g->m_pGeomCellMovable =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 20.0f, u"block"));
        // All Group_Count buttons get the same normal-state square, so every arrow's hit area has
        // half-width 8.
        for (int32_t k = 0; k < MB::Group_Count; ++k)
            g->PeekButton(k)->SetGeometry(CGButton::State_Normal, m_square);
        g->m_strSndMoveFilename.Assign(SoundFile("move.wav").c_str());
        g->LoadSounds();
        LayStatesAndStart(*g, Lay, initial, target);
        return g;
    }
    static void Lay(MB& g, const std::vector<std::string>& rows) {
        for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
            for (int32_t c = 0; c < static_cast<int32_t>(rows[r].size()); ++c)
                if (MB::SCell* cell = g.CellAt(r, c))
                    cell->nCurrent = rows[r][c] == 'S' ? 1 : rows[r][c] == 'M' ? 2 : 0;
    }
    static std::vector<std::string> Current(MB& g) {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < g.m_nRows; ++r) {
            std::string row;
            for (int32_t c = 0; c < g.m_nCols; ++c) {
                const MB::SCell* cell = g.CellAt(r, c);
                // A missing cell prints '?', so a grid without its cells fails the comparison
                // instead of reading as empty.
                row += !cell ? '?' : cell->nCurrent == 1 ? 'S' : cell->nCurrent == 2 ? 'M' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The level point of the arrow of the group for line k.
    static CGVec2 Arrow(MB& g, int32_t group, int32_t k) {
        const int32_t rows = g.m_nRows, cols = g.m_nCols;
        // Each arrow sits one cell beyond the grid on the side its push comes from. The Right
        // arrow of row k is at column -1 and pushes rightward; the Down arrow of column k is at
        // row -1 and pushes down.
        const CGVec2 at = group == MB::Group_Left    ? g.CellCentre(k, cols)
                          : group == MB::Group_Right ? g.CellCentre(k, -1)
                          : group == MB::Group_Up    ? g.CellCentre(rows, k)
                                                     : g.CellCentre(-1, k);
        // For a 3 x 3 grid, the Right arrow of row 0 is at the game point (-100, -50), which is
        // the level point (100, 150).
        return CGVec2{at.x + kX, at.y + kY};
    }
    void Press(MB& g, int32_t group, int32_t k) {
        const CGVec2 at = Arrow(g, group, k);
        Click(at.x, at.y);
    }
    // All bits of kMiniGameDoneFlags must be set, not just one.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    void TearDown() override {
        ReleaseRef(m_square);
        CMiniGameTest::TearDown();
    }
    CGExpSimpleGeometryR* m_square = nullptr;
};

} // namespace

// The Right push on row 0 moves the block from column 0 to column 1. The Down push on column 1
// then moves it to row 1, beside the static, which equals the target. Only this second push
// completes the game.
TEST_F(MoveBlocks, TwoPushesMatchTheTargetAndTheReleaseCompletes) {
    MB* g = MakeGame({"M..", "S..", "..."}, {"...", "SM.", "..."});
    EXPECT_EQ(g->PeekArrows(MB::Group_Left).size(), 3u);
    EXPECT_EQ(g->PeekArrows(MB::Group_Down).size(), 3u);
    Press(*g, MB::Group_Right, 0);
    EXPECT_EQ(Current(*g), (std::vector<std::string>{".M.", "S..", "..."}));
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(Done(g));
    Press(*g, MB::Group_Down, 1);
    EXPECT_EQ(Current(*g), (std::vector<std::string>{"...", "SM.", "..."}));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(g->Render(Renderer()));
    // Solved: presses no longer push.
    Press(*g, MB::Group_Up, 1);
    EXPECT_EQ(Current(*g), (std::vector<std::string>{"...", "SM.", "..."}));
}

TEST_F(MoveBlocks, PushesMoveTrainsAndStopAtWallsAndStatics) {
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        int32_t group, line;
        std::vector<std::string> after;
        bool sound;
    };
    // A push sounds whenever its line holds an empty cell, even when nothing moves. A line with no
    // empty cell, or a line of one cell, is silent.
    const std::vector<Case> cases = {
        {"a train of two with room ahead", {"..MM"}, MB::Group_Left, 0, {".MM."}, true},
        {"three blocks, one free cell", {"MMM."}, MB::Group_Right, 0, {".MMM"}, true},
        {"against the end: nothing moves, yet it sounds", {"MM.."}, MB::Group_Left, 0, {"MM.."}, true},
        {"behind a static: nothing moves", {"SM.."}, MB::Group_Left, 0, {"SM.."}, true},
        {"a full line is silent", {"MMSM"}, MB::Group_Left, 0, {"MMSM"}, false},
        {"a column", {"M", ".", "M"}, MB::Group_Down, 0, {".", "M", "M"}, true},
        {"a line of one cell", {"M"}, MB::Group_Left, 0, {"M"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is a row of statics, which no pushed layout here equals, so no press
        // completes a game and only the push itself is checked.
        MB* g = MakeGame(c.grid, {std::string(c.grid[0].size(), 'S')});
        // The sound is stopped first so that Playing reflects only this press. The null check
        // covers a game whose sound is absent.
        if (g->PeekMoveSound()) g->PeekMoveSound()->StopNow();
        Press(*g, c.group, c.line);
        EXPECT_EQ(Current(*g), c.after);
        EXPECT_EQ(Playing(g->PeekMoveSound()), c.sound);
        // Each case's game is removed from the level so that the next case starts with a single
        // game.
        g->CleanUp();
        cur->RemoveChild(g);
    }
}

TEST_F(MoveBlocks, EdgeCasesOfCompletionEditingAndCommands) {
    {
        SCOPED_TRACE("equal to the target at start: the first release anywhere completes");
        MB* g = MakeGame({"M.", ".."});
        EXPECT_FALSE(Done(g));
        // With the grid already equal to its target, any release in the game rect completes it,
        // even one that pushes nothing.
        Click(kX + 270.0f, kY); // inside the game rect, on no arrow
        EXPECT_TRUE(Done(g));
        g->CleanUp();
        cur->RemoveChild(g);
    }
    {
        SCOPED_TRACE("no cells: the first release completes");
        MB* g = MakeGame({});
        EXPECT_EQ(g->GetCellCount(), 0);
        Click(kX, kY);
        EXPECT_TRUE(Done(g));
        g->CleanUp();
        cur->RemoveChild(g);
    }
    {
        SCOPED_TRACE("edit clicks: less than a cell outside the edge edits cell 0, further out nothing");
        // The target is all statics, so no edit can complete the game.
        MB* g = MakeGame({"...", "...", "..."}, {"SSS", "SSS", "SSS"});
        g->m_blEditMode = true;
        // The grid's left edge is at level x 125 (three 50-unit cells around 200). The row-0 arrow
        // spans 92 to 108, so 112 lies off the arrow but within a cell of the edge, and it edits
        // column 0.
        Click(kX - 75.0f - 13.0f, kY - 50.0f); // 13 left of the grid (off the arrow), row 0
        EXPECT_EQ(Current(*g)[0], "S..");
        // A second click turns the static into a movable.
        Click(kX - 75.0f - 13.0f, kY - 50.0f);
        EXPECT_EQ(Current(*g)[0], "M..");
        // At 60 out the click is more than a 50-unit cell from the edge, so no cell is hit.
        Click(kX - 75.0f - 60.0f, kY - 50.0f); // more than a cell out
        EXPECT_EQ(Current(*g)[0], "M..");
        Click(kX + 50.0f, kY - 75.0f - 10.0f); // 10 above the grid, column 2
        EXPECT_EQ(Current(*g)[0], "M.S");
        // With a zero tile size, no click can resolve to a cell, so the centre click edits
        // nothing.
        g->m_vTileSize = CGVec2{0.0f, 0.0f}; // no cell can be found
        Click(kX, kY);
        EXPECT_EQ(Current(*g)[1], "...");
        g->CleanUp();
        cur->RemoveChild(g);
    }
    {
        SCOPED_TRACE(
            "commands: reset in any case, a text-less command skips, reset after solving is ignored");
        MB* g = MakeGame({"M..", "...", "..."}, {"..M", "...", "..."});
        Press(*g, MB::Group_Right, 0);
        // The upper-case "RESET" restores the initial layout, so the reset match ignores case.
        EXPECT_TRUE(SendCmdString(u"blocks", u"RESET"));
        EXPECT_EQ(Current(*g)[0], "M..");
        // A command with no text skips: the current layout becomes the target and the game
        // completes.
        EXPECT_TRUE(SendCmdString(u"blocks", nullptr));
        EXPECT_EQ(Current(*g)[0], "..M");
        EXPECT_TRUE(Done(g));
        EXPECT_TRUE(SendCmdString(u"blocks", u"btn_reset"));
        EXPECT_EQ(Current(*g)[0], "..M");
        // The m_btnInit parameter resets even after solving, whatever its value, and clears the
        // completion.
        CEditParamValue any;
        EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
        EXPECT_EQ(Current(*g)[0], "M..");
        EXPECT_FALSE(Done(g));
        EXPECT_TRUE(SendCmd(u"blocks", kMiniGameCmdDoSkip));
        EXPECT_TRUE(Done(g));
        g->CleanUp();
        cur->RemoveChild(g);
    }
    {
        SCOPED_TRACE("a count change empties all three layouts");
        MB* g = MakeGame({"M.", "S."}, {".M", "S."});
        // A change of column count rebuilds the grid: all cells of the new 2 x 3 grid are zero in
        // all three layouts, and the Up side gets three arrows.
        ASSERT_TRUE(SetInt(*g, u"m_nCols", 3));
        EXPECT_EQ(g->GetCellCount(), 6);
        for (int32_t i = 0; i < 6; ++i) {
            const MB::SCell* cell = g->CellAt(i / 3, i % 3);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->nCurrent | cell->nInitial | cell->nTarget, 0);
        }
        EXPECT_EQ(g->PeekArrows(MB::Group_Up).size(), 3u);
    }
}

TEST_F(MoveBlocks, ASavedLevelResumesMidGameAndFinishes) {
    MB* g = MakeGame({"M..", "S..", "..."}, {"...", "SM.", "..."});
    Press(*g, MB::Group_Right, 0);
    const Bytes first = Record(*g);
    // Two records of the same state must be byte-equal, or the reload comparison means nothing.
    ASSERT_EQ(Record(*g), first);
    auto* back = SaveAndReload<MB>(u"blocks");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Current(*back), (std::vector<std::string>{".M.", "S..", "..."}));
    EXPECT_FALSE(Done(back));
    ASSERT_EQ(back->PeekArrows(MB::Group_Down).size(), 3u);
    // Drive the read copy directly: its level is not the one the fixture routes.
    const CGVec2 at = Arrow(*back, MB::Group_Down, 1);
    // The release of a down-and-up pair is what pushes, as Click does through the fixture.
    back->OnMouseLBtnDown(at.x, at.y, 1);
    back->OnMouseLBtnUp(at.x, at.y, 0);
    EXPECT_EQ(Current(*back)[1], "SM.");
    EXPECT_TRUE(Done(back));
    Bytes main;
    // The original game's state must also survive its own round trip after the reload.
    EXPECT_TRUE(StateRoundTrip(*g, &main));
}

TEST_F(MoveBlocks, ALongSideGetsArrowsForItsFirstLinesOnly) {
    // 300 rows of two columns: each row side holds the arrows of rows 0 to 255, each column side
    // both columns'.
    MB* g = MakeGame(std::vector<std::string>(300, ".."));
    const std::pair<int32_t, size_t> counts[] = {
        {MB::Group_Left, 256}, {MB::Group_Right, 256}, {MB::Group_Up, 2}, {MB::Group_Down, 2}};
    for (const auto& [group, count] : counts) {
        ASSERT_EQ(g->PeekArrows(group).size(), count) << group;
        // The last arrow of each side must sit at its line's end point in game coordinates. Arrows
        // for rows past 255 are never built.
        const CGVec2 last = Arrow(*g, group, static_cast<int32_t>(count) - 1);
        EXPECT_FLOAT_EQ(g->PeekArrows(group).back()->m_vPos.x, last.x - kX) << group;
        EXPECT_FLOAT_EQ(g->PeekArrows(group).back()->m_vPos.y, last.y - kY) << group;
    }
}

TEST_F(MoveBlocks, DamagedRecordsAreRefused) {
    MB* g = MakeGame({"M..", "S..", "..."}, {"...", "SM.", "..."});
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameMoveBlocksLevelObject::Load");
    // The cell count word sits just before the nine 12-byte cell records that end the record, so
    // its offset is size - 4 - 108.
    const size_t count = record.size() - 4 - 9 * 12;
    ExpectHostileCountsRefused(record, count);
    // Cells other than rows x columns: the record fails.
    EXPECT_FALSE(Reads(Bytes(record.begin(), record.end() - 12)));
    // Even a count patched to agree with the eight cells fails, because 8 is not 3 x 3.
    Bytes eight = Patched(record, count, 8);
    eight.resize(eight.size() - 12);
    EXPECT_FALSE(Reads(eight));
    EXPECT_TRUE(LogHas(u"cell count other than rows x columns"));
    // A geometry or a button geometry of another class word fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(m_square), 7);
}
