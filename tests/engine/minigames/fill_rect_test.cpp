// The one-stroke fill, played through the level: a grid centred on (300, 300), by default 6 x 6
// cells of 80 units, with geometries for the cell states and the path so that drawing can be
// counted, and the two sounds heard on the manual device.
#include "engine/minigames/number_fill/game_fill_rect_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Game = CGGameFillRectLevelObject;
using Path = std::vector<Game::SVertex>;

constexpr float kCentre = 300.0f;

class FillRect : public CMiniGameTest {
protected:
    Game* MakeGame(int32_t rows = 6, int32_t cols = 6) {
        auto* g = Place<Game>(10011, u"fill", kCentre, kCentre);
        g->m_nRows = rows;
        g->m_nCols = cols;
        g->BuildGrid();
        g->m_strSndMoveFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strCantMoveSndEffectFilename.Assign(SoundFile("cant.wav").c_str());
        g->LoadSounds();
        for (TRefPtr<CGExpSimpleGeometryR>* slot :
             {&g->m_pGeomPathBall, &g->m_pGeomCellOver, &g->m_pGeomCellFill, &g->m_pGeomCellStatic,
              &g->m_pGeomPathStart, &g->m_pGeomPathEnd})
            *slot = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece());
        return g;
    }
    // A built quad with a plain material, so that drawing it reaches the device.
    CGExpSimpleGeometryR* Piece() {
        renderfix::QuadGeometrySpec spec;
        spec.build = true;
        spec.simpleMaterial = true;
        spec.name = u"piece";
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    static float X(const Game* g, int32_t col) {
        return kCentre + (static_cast<float>(col) + 0.5f) * g->m_vTileSize.x -
               static_cast<float>(g->m_nCols) * g->m_vTileSize.x / 2.0f;
    }
    static float Y(const Game* g, int32_t row) {
        return kCentre + (static_cast<float>(row) + 0.5f) * g->m_vTileSize.y -
               static_cast<float>(g->m_nRows) * g->m_vTileSize.y / 2.0f;
    }
    // Clicks the cell; answers which sound started: 'm' move, 'c' can't move, '-' none.
    char ClickCell(Game* g, int32_t row, int32_t col) {
        g->PeekMoveSound()->StopNow();
        g->PeekCantMoveSound()->StopNow();
        Click(X(g, col), Y(g, row));
        return Playing(g->PeekMoveSound()) ? 'm' : Playing(g->PeekCantMoveSound()) ? 'c' : '-';
    }
    static bool Done(const Game* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    static int32_t Count(const Game* g, int32_t state) {
        int32_t n = 0;
        for (int32_t r = 0; r < g->m_nRows; ++r)
            for (int32_t c = 0; c < g->m_nCols; ++c)
                n += g->GetCellState(r, c) == state ? 1 : 0;
        return n;
    }
};

TEST_F(FillRect, ClicksStartTheStrokeAndSlideTheHeadToTheEdge) {
    Game* g = MakeGame();
    g->SetCellState(3, 0, Game::CellStatic);
    g->SaveInitState();
    StartLevel();
    // (-200, -200) and (239, 239) from the centre land in the corner cells.
    EXPECT_EQ(g->CellAt(kCentre - 200, kCentre - 200), 0);
    EXPECT_EQ(g->CellAt(kCentre + 239, kCentre + 239), 35);
    EXPECT_EQ(g->CellAt(kCentre + 241, kCentre), -1);

    // With an empty path any free cell lights up under the mouse.
    Move(X(g, 4), Y(g, 4));
    EXPECT_EQ(g->GetCellState(4, 4), Game::CellOver);
    EXPECT_EQ(ClickCell(g, 0, 0), 'm');
    EXPECT_EQ(g->GetPath(), (Path{{0, 0}}));
    EXPECT_EQ(g->GetCellState(4, 4), Game::CellFree);

    // A whole-row slide passes the clicked cell and appends the edge cell.
    EXPECT_EQ(ClickCell(g, 0, 3), 'm');
    EXPECT_EQ(g->GetPath(), (Path{{0, 0}, {0, 5}}));
    EXPECT_EQ(Count(g, Game::CellFilled), 6);

    struct SRefused {
        int32_t nRow, nCol;
        const char* szWhy;
    } const refused[] = {
        {5, 0, "neither the head's row nor its column"},
        {0, 2, "the first cell towards it is filled"},
        {0, 5, "the head itself"},
        {3, 0, "a blocked cell"},
    };
    for (const SRefused& c : refused) {
        // Hovering there lights nothing.
        Move(X(g, c.nCol), Y(g, c.nRow));
        EXPECT_EQ(Count(g, Game::CellOver), 0) << c.szWhy;
        EXPECT_EQ(ClickCell(g, c.nRow, c.nCol), 'c') << c.szWhy;
        EXPECT_EQ(g->GetPath().size(), 2u) << c.szWhy;
    }
    // Down the last column: the cell under the mouse lights and the slide ends at the edge.
    Move(X(g, 5), Y(g, 2));
    EXPECT_EQ(g->GetCellState(2, 5), Game::CellOver);
    EXPECT_EQ(ClickCell(g, 2, 5), 'm');
    EXPECT_EQ(g->GetPath().back(), (Game::SVertex{5, 5}));
    // Left along the bottom row, then up the first column stops below the blocked cell.
    EXPECT_EQ(ClickCell(g, 5, 0), 'm');
    EXPECT_EQ(ClickCell(g, 1, 0), 'm');
    EXPECT_EQ(g->GetPath().back(), (Game::SVertex{4, 0}));
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(g->IsInputConsumed());
}

TEST_F(FillRect, ACoveringPathCompletesEvenWhenItIsNotTheTruePath) {
    Game* g = MakeGame(3, 3);
    const Path snake{{0, 0}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 2}};
    g->SetTruePath(snake);
    StartLevel();
    // A dead end: (1, 1) is left over and no move reaches it.
    for (auto [r, c] : {std::pair{0, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}})
        EXPECT_EQ(ClickCell(g, r, c), 'm') << r << c;
    EXPECT_EQ(ClickCell(g, 1, 1), 'c');
    EXPECT_EQ(ClickCell(g, 0, 0), 'c');
    EXPECT_FALSE(Done(g));
    // A reset in capitals brings back the empty grid.
    EXPECT_TRUE(SendCmdString(u"fill", u"BTN_RESET"));
    EXPECT_TRUE(g->GetPath().empty());
    EXPECT_EQ(Count(g, Game::CellFree), 9);

    // A spiral covers the grid and completes on its last slide.
    const Path spiral{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 0}, {1, 1}};
    for (const Game::SVertex& v : spiral) {
        EXPECT_FALSE(Done(g));
        EXPECT_EQ(ClickCell(g, v.nRow, v.nCol), 'm');
    }
    EXPECT_EQ(g->GetPath(), spiral);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Solved: clicks and hover do nothing.
    EXPECT_EQ(ClickCell(g, 0, 0), '-');
    Move(X(g, 1), Y(g, 1));
    EXPECT_EQ(Count(g, Game::CellOver), 0);

    // A reset takes the completion back; the true path stays.
    EXPECT_TRUE(SendCmdString(u"fill", u"reset"));
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->GetTruePath(), snake);
}

TEST_F(FillRect, TheSkipDrawsTheTruePathAndTwoVerticesDrawNoBall) {
    Game* g = MakeGame(3, 3);
    const Path snake{{0, 0}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 2}};
    g->SetTruePath(snake);
    StartLevel();
    EXPECT_EQ(DrawCalls(), (SDrawn{0, 0}));
    EXPECT_EQ(ClickCell(g, 1, 0), 'm');
    EXPECT_EQ(ClickCell(g, 1, 2), 'm');
    // Three filled cells, the start and the end; one line.
    EXPECT_EQ(DrawCalls(), (SDrawn{3 + 2, 1}));

    // An empty command skips: every cell filled, the line along the true path with four balls.
    EXPECT_TRUE(SendCmdString(u"fill", nullptr));
    EXPECT_EQ(g->GetPath(), snake);
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(DrawCalls(), (SDrawn{9 + 4 + 2, 5}));

    // With an empty true path only the cells show.
    EXPECT_TRUE(SendCmdString(u"fill", u"reset"));
    g->SetTruePath({});
    EXPECT_TRUE(SendCmd(u"fill", 13));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(DrawCalls(), (SDrawn{9, 0}));
}

TEST_F(FillRect, EditModeShapesTheBlockedCellsWithoutPlaying) {
    Game* g = MakeGame(3, 3);
    StartLevel();
    EXPECT_EQ(ClickCell(g, 0, 0), 'm');
    EXPECT_EQ(ClickCell(g, 0, 2), 'm');
    g->m_blEditMode = true;
    EXPECT_EQ(ClickCell(g, 2, 2), '-');
    EXPECT_EQ(g->GetCellState(2, 2), Game::CellStatic);
    EXPECT_EQ(ClickCell(g, 0, 1), '-');
    EXPECT_EQ(g->GetCellState(0, 1), Game::CellFree);
    EXPECT_EQ(g->GetPath().size(), 2u);
    Move(X(g, 1), Y(g, 1));
    EXPECT_EQ(Count(g, Game::CellOver), 0);
    // The editor's buttons: the current cells become the initial layout, the path the true one.
    CEditParamValue any;
    EXPECT_TRUE(g->SetParam(u"m_btnSaveInitState", any));
    EXPECT_TRUE(g->SetParam(u"m_btnSaveTrueState", any));
    EXPECT_EQ(g->GetTruePath(), (Path{{0, 0}, {0, 2}}));
    EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
    EXPECT_EQ(g->GetCellState(2, 2), Game::CellStatic);
    EXPECT_EQ(g->GetCellState(0, 0), Game::CellFilled);
    // A new row count rebuilds the grid free.
    testsupport::SIntValue v(4);
    EXPECT_TRUE(g->SetParam(u"m_nRows", v));
    EXPECT_EQ(Count(g, Game::CellFree), 12);
    EXPECT_EQ(g->GetParamCount(), 39 + 22);
}

TEST_F(FillRect, ASavedGameKeepsCellsAndPathAndPlaysOn) {
    Game* g = MakeGame(3, 3);
    g->SetTruePath({{0, 0}, {0, 2}});
    StartLevel();
    EXPECT_EQ(ClickCell(g, 0, 0), 'm');
    EXPECT_EQ(ClickCell(g, 0, 2), 'm');
    EXPECT_TRUE(StateRoundTrip(*g));
    auto* back = SaveAndReload<Game>(u"fill");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPath(), g->GetPath());
    EXPECT_EQ(back->GetTruePath(), g->GetTruePath());
    EXPECT_EQ(back->GetCellState(0, 1), Game::CellFilled);
    EXPECT_EQ(back->GetCellState(1, 1), Game::CellFree);
    for (auto [r, c] : {std::pair{2, 2}, {2, 0}, {1, 0}, {1, 1}})
        EXPECT_TRUE(back->OnMouseLBtnDown(X(back, c), Y(back, r), 0));
    EXPECT_TRUE(Done(back));
    // Solved survives too.
    for (auto [r, c] : {std::pair{2, 2}, {2, 0}, {1, 0}, {1, 1}})
        ClickCell(g, r, c);
    ASSERT_TRUE(Done(g));
    auto* solved = SaveAndReload<Game>(u"fill");
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsSolved());
}

TEST_F(FillRect, CutHostileAndOutOfGridRecordsAreRefused) {
    Game* g = MakeGame(3, 3);
    g->m_strSndMoveFilename.Empty();
    g->m_strCantMoveSndEffectFilename.Empty();
    g->SetTruePath({{0, 0}, {0, 2}});
    StartLevel();
    ClickCell(g, 2, 0);
    ClickCell(g, 2, 2);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameFillRectLevelObject::Load");
    // From the end: the true path (4 + 16), the path (4 + 16), the cells (4 + 72).
    const size_t truePath = record.size() - 20, path = truePath - 20, cells = path - 76;
    for (size_t offset : {truePath, path, cells})
        ExpectHostileCountsRefused(record, offset);
    struct SVertexCase {
        size_t nOffset;
        int32_t nValue;
    } const outside[] = {{truePath + 4, 3}, {truePath + 8, -1}, {path + 12, 3}, {path + 16, 7}};
    for (const SVertexCase& c : outside)
        EXPECT_FALSE(Reads(Patched(record, c.nOffset, c.nValue))) << c.nOffset;
    EXPECT_TRUE(LogHas(u"vertex of the path outside the grid"));
    EXPECT_TRUE(LogHas(u"vertex of the true path outside the grid"));
    // A geometry whose class word is not 1 fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomPathBall), 2);
    // Fewer stored cells than the grid: the missing ones are no cells.
    Game* fresh = MakeGame(2, 2);
    fresh->SetID(u"fresh");
    fresh->m_nRows = 3;
    EXPECT_EQ(fresh->GetCellState(2, 0), -1);
    EXPECT_EQ(fresh->CellAt(X(fresh, 0), Y(fresh, 2)), -1);
}

} // namespace
