// Exorbis: a bar slid by clicks on its ends, carrying and pushing balls until every target holds
// one; the push, carry and block rules in all four directions as a table; timing, input during a
// move, commands, edit clicks, resizing; saved levels that resume; damaged records.
#include "engine/minigames/grid_buttons/game_exorbis_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"
#include "tests/fixtures/support/state_probe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace minigametest;

template <>
struct DI20::TStateProbe<DI20::CGGameExorbisLevelObject> {
    static int64_t WalkSteps(const DI20::CGGameExorbisLevelObject& g) { return g.m_nWalkSteps; }
};

namespace {

using EX = CGGameExorbisLevelObject;
using CGControl = EX::CGControl;

constexpr float kX = 400.0f;
constexpr float kY = 300.0f;
constexpr float kCell = 64.0f;

struct SBar {
    bool horizontal;
    int32_t row, col, count;
};

class Exorbis : public CMiniGameTest {
protected:
    // A matrix of the strings ("." empty, "o" ball, "x" target, "@" ball on a target) as the begin
    // matrix, 64-unit cells centred on (400, 300), the bars with square ends, the move sound;
    // started.
    EX* MakeGame(const std::vector<std::string>& rows, const std::vector<SBar>& bars,
                 const char16_t* id = u"exorbis") {
        auto* g = Place<EX>(10022, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        const int32_t n = static_cast<int32_t>(rows.size());
        const int32_t m = n ? static_cast<int32_t>(rows[0].size()) : 0;
        g->m_rcGame = CGRect{-kCell * m / 2, -kCell * n / 2, kCell * m / 2, kCell * n / 2, 0.0f};
        EXPECT_TRUE(SetInt(*g, u"m_nRows", n));
        EXPECT_TRUE(SetInt(*g, u"m_nCols", m));
        Lay(*g, rows);
        g->SaveBeginMatrix();
        if (!m_square) m_square = turningtest::Square(Renderer(), 20.0f, u"end", 0.0f, 0.0f, 0.0f, true);
        g->m_pGeomBall.Reset(turningtest::Square(Renderer(), 10.0f, u"ball", 0.0f, 0.0f, 0.0f, true));
        g->m_pGeomBall->Release();
        for (const SBar& b : bars) {
            CGControl* c = g->AddControl();
            c->m_blLocation = b.horizontal;
            c->Place(b.row, b.col);
            c->m_nCount = b.count;
            c->m_pGeomNorm_1.Reset(m_square);
            c->m_pGeomNorm_2.Reset(m_square);
        }
        g->m_strMoveSndFilename.Assign(SoundFile("move.wav").c_str());
        g->LoadSounds();
        g->PrecacheResources(Renderer(), Sound());
        StartLevel();
        return g;
    }
    static void Lay(EX& g, const std::vector<std::string>& rows) {
        for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r) {
            for (int32_t c = 0; c < static_cast<int32_t>(rows[r].size()); ++c) {
                EX::SCell* cell = g.CellAt(r, c);
                ASSERT_NE(cell, nullptr);
                const char k = rows[r][c];
                cell->nBall = k == 'o' || k == '@' ? 1 : 0;
                cell->nTarget = k == 'x' || k == '@' ? 1 : 0;
            }
        }
    }
    static std::vector<std::string> Current(EX& g) {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < g.m_nRows; ++r) {
            std::string row;
            for (int32_t c = 0; c < g.m_nCols; ++c) {
                const EX::SCell* cell = g.CellAt(r, c);
                row += !cell                          ? '?'
                       : cell->nBall && cell->nTarget ? '@'
                       : cell->nBall                  ? 'o'
                       : cell->nTarget                ? 'x'
                                                      : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // A record the game's own writer makes: rows x columns stored as given (past what the setters
    // take), the begin matrix a row of stored cells (the first empty, balls in the others when
    // balls is set) and bars controls of count cells each, the first starting one step past the
    // first cell (along the row when rows is 1, else down column 0) and each next one apart steps
    // further, so that the cell beyond a first end exists and is free.
    Bytes UnboundedRecord(int32_t rows, int32_t cols, int32_t stored, int32_t bars, int32_t count, bool balls,
                          int32_t apart) {
        auto* g = Place<EX>(10022, u"unbounded");
        EXPECT_TRUE(SetInt(*g, u"m_nRows", 1));
        EXPECT_TRUE(SetInt(*g, u"m_nCols", stored));
        for (int32_t c = 1; c < stored && balls; ++c)
            g->CellAt(0, c)->nBall = 1;
        g->SaveBeginMatrix();
        EXPECT_TRUE(SetInt(*g, u"m_nCols", 0));
        g->m_nRows = rows;
        g->m_nCols = cols;
        g->m_arrControls.Reserve(static_cast<uint32_t>(bars));
        for (int32_t i = 0; i < bars; ++i) {
            CGControl* c = g->AddControl();
            c->m_blLocation = rows == 1;
            const int32_t step = 1 + i * apart;
            c->Place(rows == 1 ? 0 : step, rows == 1 ? step : 0);
            c->m_nCount = count;
        }
        const Bytes record = Record(*g);
        Remove(g);
        return record;
    }
    // The board of the strings ("." empty, "o" ball) as the current matrix and the bars without
    // geometries; the disabled ends brought up to date.
    static void Arrange(EX& g, const std::vector<std::string>& rows, const std::vector<SBar>& bars) {
        const int32_t n = static_cast<int32_t>(rows.size());
        ASSERT_TRUE(SetInt(g, u"m_nRows", n));
        ASSERT_TRUE(SetInt(g, u"m_nCols", n ? static_cast<int32_t>(rows[0].size()) : 0));
        Lay(g, rows);
        ASSERT_TRUE(g.ClearArray(u"m_arrControls"));
        for (const SBar& b : bars) {
            CGControl* c = g.AddControl();
            c->m_blLocation = b.horizontal;
            c->Place(b.row, b.col);
            c->m_nCount = b.count;
        }
        g.UpdateDisabledEnds();
    }
    // Whether a release on that end moves control i, walked cell by cell as the rule reads: a cell
    // beyond the end, free or with a free cell after it, and no inner ball carried onto an end of
    // another control (its first cell, or its cell count less one further across).
    static bool WalkedCanMove(EX& g, int32_t i, int32_t end) {
        const CGControl& c = *g.PeekControl(i);
        const bool horizontal = c.m_blLocation;
        const auto along = [&](int64_t k) {
            return horizontal ? g.CellAt(c.m_nRow, c.m_nCol + k) : g.CellAt(c.m_nRow + k, c.m_nCol);
        };
        const int64_t d = end == EX::End_First ? -1 : 1;
        const int64_t beyond = d < 0 ? -1 : c.m_nCount;
        const EX::SCell* cell = along(beyond);
        if (!cell) return false;
        if (cell->nBall && (!along(beyond + d) || along(beyond + d)->nBall)) return false;
        const int64_t line = horizontal ? c.m_nRow : c.m_nCol;
        for (int64_t k = 1; k <= c.m_nCount - 2; ++k) {
            if (!along(k) || !along(k)->nBall) continue;
            const int64_t to = (horizontal ? c.m_nCol : c.m_nRow) + k + d;
            for (int32_t j = 0; j < g.GetControlCount(); ++j) {
                const CGControl& o = *g.PeekControl(j);
                const int64_t across = horizontal ? o.m_nRow : o.m_nCol;
                if (j != i && (horizontal ? o.m_nCol : o.m_nRow) == to &&
                    (across == line || across + o.m_nCount - 1 == line))
                    return false;
            }
        }
        return true;
    }
    // The level point of cell (row, column).
    static CGVec2 At(EX& g, int32_t row, int32_t column) {
        const CGVec2 c = g.CellCentre(row, column);
        return CGVec2{c.x + g.m_vPos.x, c.y + g.m_vPos.y};
    }
    // A click on the end of control i through the level.
    void ClickEnd(EX& g, int32_t i, int32_t end) {
        const CGControl* c = g.PeekControl(i);
        const int32_t k = end == EX::End_First ? 0 : c->m_nCount - 1;
        const CGVec2 p = c->m_blLocation ? At(g, c->m_nRow, c->m_nCol + k) : At(g, c->m_nRow + k, c->m_nCol);
        Click(p.x, p.y);
    }
    // Ticks of 0.05 s while a move runs (at most 100); the ticks taken.
    int Settle(EX& g) {
        int n = 0;
        for (; n < 100 && g.IsMoving(); ++n)
            Tick(0.05f);
        return n;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    void Remove(EX* g) {
        g->CleanUp();
        cur->RemoveChild(g);
    }
    void TearDown() override {
        ReleaseRef(m_square);
        CMiniGameTest::TearDown();
    }
    CGExpSimpleGeometryR* m_square = nullptr;
};

using Rows = std::vector<std::string>;

} // namespace

TEST_F(Exorbis, ABarCarriesAndPushesBallsOntoBothTargetsAndTheFinishingMoveCompletes) {
    // A 4 x 5 matrix: a bar over (1, 0) to (1, 2) carries the ball at (1, 1); a ball lies at (1, 3)
    // just beyond its last end; targets at (1, 1) and (1, 4). (A bar of three both carries and
    // pushes only with two free columns beside it.)
    EX* g = MakeGame({".....", ".@.ox", ".....", "....."}, {{true, 1, 0, 3}});
    EXPECT_TRUE(g->PeekControl(0)->m_blDisabled[EX::End_First]);
    EXPECT_FALSE(g->PeekControl(0)->m_blDisabled[EX::End_Last]);
    const CGVec2 from = g->CellCentre(1, 0);
    ClickEnd(*g, 0, EX::End_Last);
    // The balls' cells are final at once; the bar glides.
    EXPECT_EQ(Current(*g)[1], ".xo.@");
    EXPECT_EQ(g->PeekControl(0)->m_nCol, 1);
    EXPECT_TRUE(g->IsMoving());
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(Done(g));
    for (int i = 0; i < 10; ++i)
        Tick(0.05f);
    // 0.5 s at speed 0.7: the first end is 35% of the way from its old cell to its new one.
    EXPECT_NEAR(g->GetAnimatedPos().x, from.x + 0.35f * kCell, 0.01f);
    EXPECT_NEAR(g->GetAnimatedPos().y, from.y, 0.01f);
    // Two ends and two balls.
    EXPECT_EQ(DrawCalls().nQuads, 4);
    // Input is ignored while the bar moves: a click on its other end does nothing.
    ClickEnd(*g, 0, EX::End_First);
    EXPECT_EQ(g->PeekControl(0)->m_nCol, 1);
    EXPECT_EQ(Current(*g)[1], ".xo.@");
    // 1 / 0.7 = 1.43 s: still moving after 1.40 s, done at 1.45 s.
    for (int i = 0; i < 18; ++i)
        Tick(0.05f);
    EXPECT_TRUE(g->IsMoving());
    Tick(0.05f);
    EXPECT_FALSE(g->IsMoving());
    EXPECT_FALSE(Done(g)) << "the carried ball left its target";
    // Back to the left: the carried ball returns to its target.
    ClickEnd(*g, 0, EX::End_First);
    EXPECT_EQ(Current(*g)[1], ".@..@");
    EXPECT_FALSE(Done(g)) << "a move completes only when it ends";
    EXPECT_EQ(Settle(*g), 29);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Solved: ends no longer move the bar.
    ClickEnd(*g, 0, EX::End_Last);
    EXPECT_FALSE(g->IsMoving());
    EXPECT_EQ(g->PeekControl(0)->m_nCol, 0);
}

TEST_F(Exorbis, PushCarryAndBlockRulesHoldInAllFourDirections) {
    // One line of cells and one bar along it; each case runs along a row and down a column.
    struct Case {
        const char* name;
        std::string line;
        int32_t at, count, end;
        std::string after;
        int32_t movedTo; // the bar's first cell afterwards
    };
    const int32_t F = EX::End_First, L = EX::End_Last;
    const std::vector<Case> cases = {
        {"a ball beyond the last end is pushed into the free cell", "...o..", 1, 2, L, "....o.", 2},
        {"two balls beyond the last end: disabled", "...oo.", 1, 2, L, "...oo.", 1},
        {"a ball beyond the last end at the border: disabled", ".....o", 3, 2, L, ".....o", 3},
        {"a ball beyond the first end is pushed", "..o...", 3, 2, F, ".o....", 2},
        {"a ball beyond the first end at the border: disabled", "o.....", 1, 2, F, "o.....", 1},
        {"no cell beyond the first end: disabled", "......", 0, 2, F, "......", 0},
        {"two inner balls moving down: the second stays behind", "..oo..", 1, 4, F, ".o.o..", 0},
        {"two inner balls moving up: the first stays behind", "..oo..", 1, 4, L, "..o.o.", 2},
        {"a ball in an end cell is not carried", ".o....", 1, 3, L, ".o....", 2},
        {"an inner ball against a ball stays, the bar moves", "..oo..", 1, 3, L, "..oo..", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (horizontal ? " (row)" : " (column)"));
            // The line as one row, or as one column.
            const auto laid = [horizontal](const std::string& line) {
                Rows out;
                if (horizontal) {
                    out = {line};
                } else {
                    for (char k : line)
                        out.push_back(std::string(1, k));
                }
                return out;
            };
            const Rows rows = laid(c.line);
            const std::u16string id = u"ex" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
            EX* g = MakeGame(rows, {{horizontal, 0, 0, c.count}}, id.c_str());
            g->PeekControl(0)->Place(horizontal ? 0 : c.at, horizontal ? c.at : 0);
            g->UpdateDisabledEnds();
            const bool movable = c.movedTo != c.at;
            EXPECT_EQ(g->PeekControl(0)->m_blDisabled[c.end], !movable);
            const CGControl* bar = g->PeekControl(0);
            const int32_t k = c.end == F ? 0 : c.count - 1;
            const CGVec2 p = horizontal ? At(*g, 0, c.at + k) : At(*g, c.at + k, 0);
            g->OnMouseLBtnUp(p.x, p.y, 0);
            EXPECT_EQ(Current(*g), laid(c.after));
            EXPECT_EQ(horizontal ? bar->m_nCol : bar->m_nRow, c.movedTo);
            EXPECT_EQ(g->IsMoving(), movable);
            Remove(g);
        }
    }
}

TEST_F(Exorbis, EdgeCasesOfBlockingTimingSolvingAndInput) {
    {
        SCOPED_TRACE("an inner ball headed for another control's end blocks the whole bar");
        // The horizontal bar (2, 0)..(2, 3) carries a ball at (2, 1) towards (2, 2), where the
        // vertical bar (0, 2)..(2, 2) ends.
        EX* g = MakeGame({"......", "......", ".o....", "......"}, {{true, 2, 0, 4}, {false, 0, 2, 3}});
        EXPECT_TRUE(g->PeekControl(0)->m_blDisabled[EX::End_Last]);
        ClickEnd(*g, 0, EX::End_Last);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->PeekControl(0)->m_nCol, 0);
        // Without the vertical bar the move goes ahead.
        ASSERT_TRUE(g->RemoveArrayElement(u"m_arrControls", 1));
        g->UpdateDisabledEnds();
        ClickEnd(*g, 0, EX::End_Last);
        EXPECT_TRUE(g->IsMoving());
        EXPECT_EQ(Current(*g)[2], "..o...");
        Remove(g);
    }
    {
        SCOPED_TRACE("a stored bar whose step would leave the int range does not move");
        EX* g = MakeGame({"...x"}, {{true, 0, 0, 1}}, u"exi");
        CGControl* c = g->PeekControl(0);
        c->Place(0, INT32_MAX);
        c->m_nCount = -INT32_MAX + 2; // its last cell is (0, 1)
        g->UpdateDisabledEnds();
        EXPECT_TRUE(c->m_blDisabled[EX::End_Last]);
        const CGVec2 last = At(*g, 0, 1);
        g->OnMouseLBtnUp(last.x, last.y, 0);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(c->m_nCol, INT32_MAX);
        Remove(g);
    }
    {
        SCOPED_TRACE("speed 0: a move never ends and input stays blocked; Skip still solves");
        EX* g = MakeGame({"....", ".o.x"}, {{true, 1, 0, 3}}, u"ex0");
        g->m_fSpeedMove = 0.0f;
        ClickEnd(*g, 0, EX::End_Last);
        for (int i = 0; i < 100; ++i)
            Tick(0.5f);
        EXPECT_TRUE(g->IsMoving());
        ClickEnd(*g, 0, EX::End_First);
        EXPECT_EQ(g->PeekControl(0)->m_nCol, 1);
        EXPECT_TRUE(SendCmd(u"ex0", kMiniGameCmdDoSkip));
        EXPECT_TRUE(Done(g));
        EXPECT_EQ(Current(*g)[1], "...@");
        Remove(g);
    }
    {
        SCOPED_TRACE("a NaN speed ends the move at the next update");
        EX* g = MakeGame({"....", ".o.x"}, {{true, 1, 0, 3}}, u"exn");
        g->m_fSpeedMove = std::numeric_limits<float>::quiet_NaN();
        ClickEnd(*g, 0, EX::End_Last);
        EXPECT_TRUE(g->IsMoving());
        Tick(0.05f);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->GetMovingControl(), -1);
        Remove(g);
    }
    {
        SCOPED_TRACE("no targets: the first finished move solves, not Start");
        EX* g = MakeGame({"....", ".o.."}, {{true, 1, 0, 3}}, u"ext");
        EXPECT_FALSE(Done(g));
        ClickEnd(*g, 0, EX::End_Last);
        Settle(*g);
        EXPECT_TRUE(Done(g));
        Remove(g);
    }
    {
        SCOPED_TRACE("an empty matrix: Skip solves");
        EX* g = MakeGame({}, {}, u"exe");
        EXPECT_TRUE(g->GetCells().empty());
        EXPECT_TRUE(SendCmdString(u"exe", u"btn_skip"));
        EXPECT_TRUE(Done(g));
        Remove(g);
    }
    {
        SCOPED_TRACE("clicks up to a cell left of or above the matrix read as column or row 0");
        EX* g = MakeGame({"....", "....", "...."}, {{true, 0, 0, 2}, {false, 0, 3, 2}}, u"exc");
        int32_t end = -1;
        const CGVec2 corner = At(*g, 0, 0);
        EXPECT_EQ(g->FindControlEnd(corner.x - 0.9f * kCell, corner.y, end), 0);
        EXPECT_EQ(end, EX::End_First);
        EXPECT_EQ(g->FindControlEnd(corner.x - 1.6f * kCell, corner.y, end), -1);
        const CGVec2 top = At(*g, 0, 3);
        EXPECT_EQ(g->FindControlEnd(top.x, top.y - 0.9f * kCell, end), 1);
        const CGVec2 bottom = At(*g, 1, 3);
        EXPECT_EQ(g->FindControlEnd(bottom.x, bottom.y, end), 1);
        EXPECT_EQ(end, EX::End_Last);
        Remove(g);
    }
    {
        SCOPED_TRACE("a press stays until a release on the same end; a release alone moves");
        EX* g = MakeGame({".....", ".....", "....x"}, {{true, 1, 1, 2}}, u"exp");
        const CGVec2 first = At(*g, 1, 1), last = At(*g, 1, 2);
        g->OnMouseLBtnDown(first.x, first.y, 1);
        EXPECT_TRUE(g->PeekControl(0)->m_blPressed[EX::End_First]);
        g->OnMouseLBtnUp(kX + 150.0f, kY + 90.0f, 0); // elsewhere
        EXPECT_TRUE(g->PeekControl(0)->m_blPressed[EX::End_First]);
        EXPECT_FALSE(g->IsMoving());
        g->OnMouseLBtnUp(last.x, last.y, 0); // the other end, never pressed
        EXPECT_TRUE(g->PeekControl(0)->m_blPressed[EX::End_First]);
        EXPECT_TRUE(g->IsMoving());
        EXPECT_EQ(g->PeekControl(0)->m_nCol, 2);
        EXPECT_EQ(Settle(*g), 29);
        const CGVec2 moved = At(*g, 1, 2);
        g->OnMouseLBtnUp(moved.x, moved.y, 0);
        EXPECT_FALSE(g->PeekControl(0)->m_blPressed[EX::End_First]);
        EXPECT_EQ(g->PeekControl(0)->m_nCol, 1);
        Settle(*g);
        // Hovering: both ends of the control stay lit until the mouse leaves it.
        g->OnMouseOver(first.x, first.y, 0);
        g->OnMouseOver(last.x, last.y, 0);
        EXPECT_TRUE(g->PeekControl(0)->m_blOver[0] && g->PeekControl(0)->m_blOver[1]);
        g->OnMouseOver(kX + 150.0f, kY + 90.0f, 0);
        EXPECT_FALSE(g->PeekControl(0)->m_blOver[0] || g->PeekControl(0)->m_blOver[1]);
        Remove(g);
    }
}

TEST_F(Exorbis, CommandsEditingAndResizing) {
    EX* g = MakeGame({"....", ".o.x", "...."}, {{true, 1, 0, 3}});
    ClickEnd(*g, 0, EX::End_Last);
    // A skip during a move solves at once; the move still plays to its end.
    EXPECT_TRUE(SendCmdString(u"exorbis", u"SKIP_BTN")); // case matters: nothing
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(SendCmdString(u"exorbis", u"skip_btn"));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Current(*g)[1], "...@");
    EXPECT_EQ(g->PeekControl(0)->m_nCol, 0) << "the controls go home";
    EXPECT_TRUE(g->IsMoving());
    Settle(*g);
    // "reset" in any case: the begin matrix, the flags written back without the completion.
    EXPECT_TRUE(SendCmdString(u"exorbis", u"ReSeT"));
    EXPECT_EQ(g->m_nFlags, 0x60000006u);
    EXPECT_EQ(Current(*g)[1], ".o.x");
    EXPECT_FALSE(g->IsSolved());
    // A command string without text skips.
    EXPECT_TRUE(SendCmdString(u"exorbis", nullptr));
    EXPECT_TRUE(Done(g));
    CEditParamValue any;
    EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
    EXPECT_FALSE(Done(g));

    // The edit modes are coupled; clicks toggle balls or targets.
    EXPECT_TRUE(SetBool(*g, u"m_blSetTargetMode", true));
    EXPECT_TRUE(g->m_blEditMode);
    EXPECT_TRUE(SetBool(*g, u"m_blSetBallMode", true));
    EXPECT_FALSE(g->m_blSetTargetMode);
    const CGVec2 c20 = At(*g, 2, 0);
    Click(c20.x, c20.y);
    EXPECT_EQ(Current(*g)[2], "o...");
    EXPECT_TRUE(SetBool(*g, u"m_blSetTargetMode", true));
    Click(c20.x, c20.y);
    EXPECT_EQ(Current(*g)[2], "@...");
    EXPECT_TRUE(SetBool(*g, u"m_blEditMode", false));
    EXPECT_FALSE(g->m_blSetBallMode || g->m_blSetTargetMode);
    Click(c20.x, c20.y);
    EXPECT_EQ(Current(*g)[2], "@...");
    EXPECT_TRUE(g->SetParam(u"m_btnSaveBeginMatrix", any));
    EXPECT_EQ(g->GetBeginCells()[8].nTarget, 1);

    // A new size empties the current matrix; the begin matrix keeps its size and Init copies it.
    ASSERT_TRUE(SetInt(*g, u"m_nCols", 5));
    EXPECT_EQ(g->GetCells().size(), 15u);
    for (const EX::SCell& cell : g->GetCells())
        EXPECT_EQ(cell.nBall | cell.nTarget, 0);
    EXPECT_EQ(g->GetBeginCells().size(), 12u);
    g->Start();
    EXPECT_EQ(g->GetCells().size(), 12u);
    EXPECT_EQ(g->GetCells()[5].nBall, 1);
    // A size past the limit is refused by the setter, as the other grid games refuse it; a negative
    // one is stored and leaves no cells, with a log line.
    EXPECT_FALSE(SetInt(*g, u"m_nRows", 1 << 20));
    EXPECT_EQ(g->m_nRows, 3);
    ASSERT_TRUE(SetInt(*g, u"m_nRows", -1));
    EXPECT_TRUE(g->GetCells().empty());
    EXPECT_TRUE(LogHas(u"CGGameExorbisLevelObject::ResizeMatrix"));
}

TEST_F(Exorbis, PropertiesAndTheControlsArray) {
    EX* g = MakeGame({"...", "..."}, {{true, 0, 0, 2}});
    EXPECT_EQ(g->GetParamCount(), 39 + 17);
    EXPECT_EQ(g->GetParamType(u"m_arrControls"), EPT_ARRAY);
    EXPECT_EQ(g->GetArrayElementType(u"m_arrControls"), EPT_OBJECT);
    EXPECT_EQ(g->GetParamObjectClassID(u"m_pGeomBall"), 768);
    CEditParamValue v;
    ASSERT_TRUE(g->GetParam(u"m_strMoveSndFilename", v));
    EXPECT_EQ(v.m_nType, EPT_FILE_NAME);
    EXPECT_EQ(g->AddArrayElement(u"m_arrControls"), 1);
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrControls", 0));
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrControls", 4));
    EXPECT_EQ(g->GetArraySize(u"m_arrControls"), 3);
    EXPECT_EQ(g->GetArraySize(nullptr), -1);
    // The inserted default control stands first; the original is now second.
    EXPECT_EQ(g->PeekControl(0)->m_nCount, 6);
    EXPECT_EQ(g->PeekControl(1)->m_pGeomNorm_1, m_square);
    ASSERT_TRUE(g->SwapArrayElements(u"m_arrControls", 0, 1));
    CGControl* c = g->PeekControl(0);
    EXPECT_EQ(c->GetParamCount(), 16);
    EXPECT_EQ(c->GetParamObjectClassID(u"m_pGeomPlane_2"), 768);
    // The column sets the initial position too; another value type is ignored.
    ASSERT_TRUE(SetInt(*g, u"m_nRows", 2)); // (a reset of the current cells)
    testsupport::SIntValue col(1);
    EXPECT_TRUE(c->SetParam(u"m_nCol", col));
    EXPECT_EQ(c->m_nInitialCol, 1);
    CEditParamValue wrong;
    wrong.m_nType = EPT_FLOAT;
    EXPECT_TRUE(c->SetParam(u"m_nCount", wrong));
    EXPECT_EQ(c->m_nCount, 2);
    EXPECT_FALSE(c->SetParam(u"m_nNothing", col));
    EXPECT_TRUE(g->ClearArray(u"m_arrControls"));
    EXPECT_EQ(g->GetControlCount(), 0);
}

TEST_F(Exorbis, ASavedLevelResumesAfterOneMoveAndFinishes) {
    EX* g = MakeGame({".....", ".@.ox", ".....", "....."}, {{true, 1, 0, 3}});
    ClickEnd(*g, 0, EX::End_Last);
    Settle(*g);
    auto* back = SaveAndReload<EX>(u"exorbis");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Current(*back)[1], ".xo.@");
    EXPECT_FALSE(Done(back));
    // The controls' initial positions are where they were saved.
    EXPECT_EQ(back->PeekControl(0)->m_nInitialCol, 1);
    const CGVec2 p = At(*back, 1, 1);
    back->OnMouseLBtnUp(p.x, p.y, 0);
    EXPECT_TRUE(back->IsMoving());
    for (int i = 0; i < 40 && back->IsMoving(); ++i)
        back->OnTimeUpdate(1000 + i, 0.05f);
    EXPECT_TRUE(Done(back));
    // Init restores the begin matrix, the control stays at its saved position.
    back->Start();
    EXPECT_EQ(Current(*back)[1], ".@.ox");
    EXPECT_EQ(back->PeekControl(0)->m_nCol, 1);

    // Mid-move, the record writes, reads and writes the same bytes.
    ClickEnd(*g, 0, EX::End_First);
    EXPECT_TRUE(g->IsMoving());
    EXPECT_NE(SaveAndReload<EX>(u"exorbis"), nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Exorbis, ALevelResizedWithoutSavingTheBeginMatrixReadsAndKeepsIt) {
    // The editor's new size empties the current matrix; the begin matrix keeps the 3 x 4 cells.
    struct SSize {
        int32_t rows, cols;
        size_t current;
    };
    for (const SSize size : {SSize{3, 5, 15}, SSize{2, 2, 4}, SSize{0, 4, 0}, SSize{3, -1, 0}}) {
        EX* g = MakeGame({"....", ".o.x", "...."}, {{true, 1, 0, 3}});
        ASSERT_TRUE(SetInt(*g, u"m_nRows", size.rows));
        ASSERT_TRUE(SetInt(*g, u"m_nCols", size.cols));
        ASSERT_EQ(g->GetCells().size(), size.current);
        auto* back = SaveAndReload<EX>(u"exorbis");
        ASSERT_NE(back, nullptr) << size.rows << " x " << size.cols;
        EXPECT_EQ(back->m_nRows, size.rows);
        EXPECT_EQ(back->m_nCols, size.cols);
        EXPECT_EQ(back->GetCells().size(), size.current);
        ASSERT_EQ(back->GetBeginCells().size(), 12u);
        EXPECT_EQ(back->GetBeginCells()[5].nBall, 1);
        // Init copies the begin matrix back as it is; cells past it or the size are none.
        back->Start();
        EXPECT_EQ(back->GetCells().size(), 12u);
        EXPECT_EQ(back->CellAt(1, 1) != nullptr, size.rows > 1 && size.cols > 1);
        EXPECT_EQ(back->CellAt(size.rows, 0), nullptr);
        EXPECT_EQ(back->CellAt(0, size.cols), nullptr);
        EXPECT_EQ(back->CellAt(2, 4), nullptr);
        back->OnTimeUpdate(7, 0.05f);
        EXPECT_TRUE(back->Render(Renderer()));
        Remove(g);
    }
}

TEST_F(Exorbis, DamagedRecordsAreRefused) {
    // Two controls without geometries (73 bytes each) after two matrices of 6 cells.
    EX* g = MakeGame({"o..", "..x"}, {{true, 0, 0, 2}, {false, 0, 2, 2}});
    for (int32_t i = 0; i < 2; ++i) {
        CGControl* c = g->PeekControl(i);
        c->m_pGeomNorm_1 = nullptr;
        c->m_pGeomNorm_2 = nullptr;
    }
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameExorbisLevelObject::Load");
    const size_t controls = record.size() - 2 * 73 - 4;
    const size_t begin = controls - 12 - 4;
    const size_t cells = begin - 12 - 4;
    ASSERT_EQ(record[cells], 6);
    for (size_t at : {controls, begin, cells})
        ExpectHostileCountsRefused(record, at);
    // Cell counts other than rows x columns (an empty matrix still reads).
    EXPECT_FALSE(Reads(Patched(record, cells, 4)));
    EXPECT_TRUE(LogHas(u"cell count other than rows x columns"));
    Bytes noCells(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cells));
    const Bytes zero = {0, 0, 0, 0};
    noCells.insert(noCells.end(), zero.begin(), zero.end());
    noCells.insert(noCells.end(), record.begin() + static_cast<std::ptrdiff_t>(begin), record.end());
    EXPECT_TRUE(Reads(noCells));
    // A begin matrix past the cell bound is refused.
    Bytes huge = Patched(record, begin, static_cast<int32_t>(EX::kMaxCells) + 1);
    huge.insert(huge.begin() + static_cast<std::ptrdiff_t>(begin) + 4, 2 * EX::kMaxCells + 2 - 12, 0);
    EXPECT_FALSE(Reads(huge));
    EXPECT_TRUE(LogHas(u"begin cell count"));
    // A geometry of another class word fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomBall), 7);
    // The state record round-trips; cut short it is refused.
    Bytes main;
    EXPECT_TRUE(StateRoundTrip(*g, &main));
}

TEST_F(Exorbis, DisabledEndsMatchAWalkAlongEveryBar) {
    const struct {
        const char* name;
        Rows rows;
        std::vector<SBar> bars;
    } cases[] = {
        {"carried balls meet the first end of a crossing bar",
         {"......", ".oo...", "......"},
         {{true, 1, 0, 5}, {false, 0, 3, 2}, {false, 1, 0, 2}}},
        {"carried balls meet the last end of a crossing bar",
         {".....", ".o.o.", "....."},
         {{true, 1, 0, 5}, {false, -1, 2, 3}, {false, 1, 4, 1}}},
        {"a ball carried onto the bar's own first cell", {"......", "..o...", "......"}, {{true, 1, 1, 4}}},
        {"... where another bar's first end shares it",
         {"......", "..o...", "......"},
         {{true, 1, 1, 4}, {false, 1, 1, 2}}},
        {"... where another bar's last end shares it",
         {"......", "..o...", "......"},
         {{true, 1, 1, 4}, {false, -1, 1, 3}}},
        {"two bars on one cell", {"......", ".o.o..", "......"}, {{true, 1, 0, 5}, {true, 1, 0, 5}}},
        {"vertical bars through balls",
         {".o.", "oo.", ".o.", "o..", "..."},
         {{false, 0, 1, 5}, {false, 0, 0, 5}, {true, 2, 0, 3}, {true, 4, 0, 2}}},
        {"bars past every border",
         {"ooo", "o.o", "ooo"},
         {{true, 1, -2, 7}, {false, -3, 1, 9}, {true, -1, 0, 4}, {false, 0, 3, 3}, {true, 2, 2, 0}}},
        {"pushes at the borders",
         {"o...o", ".....", "o.o.o"},
         {{true, 0, 1, 3}, {true, 2, 1, 1}, {false, 1, 0, 1}, {false, 0, 2, 2}}},
    };
    EX* g = MakeGame({"."}, {}, u"exw");
    int outcomes[2] = {0, 0};
    const auto expectWalked = [&](const std::string& name) {
        for (int32_t i = 0; i < g->GetControlCount(); ++i) {
            for (const int32_t end : {EX::End_First, EX::End_Last}) {
                const bool moves = WalkedCanMove(*g, i, end);
                EXPECT_EQ(g->PeekControl(i)->m_blDisabled[end], !moves)
                    << name << ": bar " << i << " end " << end;
                ++outcomes[moves];
            }
        }
    };
    for (const auto& c : cases) {
        Arrange(*g, c.rows, c.bars);
        expectWalked(c.name);
    }
    // Boards drawn at random, some with more rows or columns than cells stored.
    std::mt19937 draw(7);
    const auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(draw);
    };
    for (int board = 0; board < 400; ++board) {
        Rows rows(static_cast<size_t>(pick(1, 5)), std::string(static_cast<size_t>(pick(1, 5)), '.'));
        for (std::string& row : rows)
            for (char& k : row)
                k = pick(0, 9) < 4 ? 'o' : '.';
        std::vector<SBar> bars(static_cast<size_t>(pick(1, 6)));
        for (SBar& b : bars)
            b = SBar{pick(0, 1) == 1, pick(-1, static_cast<int32_t>(rows.size())),
                     pick(-1, static_cast<int32_t>(rows[0].size())), pick(0, 7)};
        Arrange(*g, rows, bars);
        if (board % 4 == 0) {
            (board % 8 ? g->m_nRows : g->m_nCols) += pick(1, 2);
            g->UpdateDisabledEnds();
        }
        expectWalked("board " + std::to_string(board));
    }
    EXPECT_GT(outcomes[0], 100);
    EXPECT_GT(outcomes[1], 100);
}

// Records that state sizes or bars no designer leaves: reading one, starting it, a move and a skip
// cost steps in proportion to the cells and the bars, never their product.
TEST_F(Exorbis, ReadStartMoveAndSkipWorkInProportionToCellsAndBars) {
    const struct {
        const char* name;
        int32_t rows, cols, stored, bars, count;
        bool balls;
        int32_t apart;
    } cases[] = {
        {"2^31 - 1 rows, a bar as long", 0x7FFFFFFF, 5, 2, 1, 0x7FFFFFFF, true, 0},
        {"2^20 rows of one column, two stored", 1 << 20, 1, 2, 100, 0x7FFFFFFF, true, 0},
        {"a row of 2048 cells, balls under 64 bars", 1, 2048, 2048, 64, 0x7FFFFFFF, true, 0},
        {"a row of 4,096 cells, 256 bars a cell apart", 1, 4096, 4096, 256, 2048, false, 1},
        {"a row of 2^17 cells, 4,000 bars a cell apart", 1, 1 << 17, 1 << 17, 4000, 1 << 16, false, 1},
        {"a row of 2^20 cells, 30,000 bars a cell apart", 1, 1 << 20, 1 << 20, 30000, 1 << 19, false, 1},
        {"a row of 2^17 cells, 4,000 long bars a cell apart over balls", 1, 1 << 17, 1 << 17, 4000,
         0x7FFFFFFF, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = UnboundedRecord(c.rows, c.cols, c.stored, c.bars, c.count, c.balls, c.apart);
        CGLevelObject* read = ReadRecord(record);
        ASSERT_NE(read, nullptr);
        auto* g = static_cast<EX*>(read);
        EXPECT_LE(static_cast<int64_t>(g->m_nRows) * g->m_nCols, EX::kMaxCells);
        EXPECT_EQ(g->GetControlCount(), c.bars);
        // The controls read into one block, not a copy of all of them every few bars.
        EXPECT_EQ(g->m_arrControls.GetCapacity(), static_cast<uint32_t>(c.bars));
        g->Start();
        g->MoveControl(0, EX::End_First);
        for (int32_t tick = 1; tick < 4 && g->IsMoving(); ++tick)
            g->OnTimeUpdate(tick, 1.0f);
        EXPECT_FALSE(g->IsMoving());
        g->Skip();
        // Every step since the object was made: the read's, Start's, the move's and Skip's.
        const bool linear = TStateProbe<EX>::WalkSteps(*g) <= 8 * (int64_t{c.stored} + c.bars);
        EXPECT_TRUE(linear) << TStateProbe<EX>::WalkSteps(*g) << " steps";
        read->CleanUp();
        read->Release();
        if (!linear) break; // the larger records would walk for minutes
    }
    EXPECT_TRUE(LogHas(u"CGGameExorbisLevelObject::Load: grid of 2147483647 x 5 cells read as 0 x 0"));
}
