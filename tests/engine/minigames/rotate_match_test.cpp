// Rotate match: one clockwise turn that gathers four loose tiles, which fall, freeze and win one
// update later; quarter turns of the store; group shapes against a plain flood fill; the edge
// cases of moves, commands, editing and resizing; drawing; saved levels mid-drop; damaged records.
#include "engine/effects/sprite_animation.h"
#include "engine/minigames/physics_misc/game_rotate_match_level_object.h"
#include "engine/render/material.h"
#include "tests/engine/minigames/draw_checks.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

using namespace minigametest;

namespace {

using RM = CGGameRotateMatchLevelObject;
using Layout = std::vector<std::string>;

// The board centre in screen units; releases right or left of kX pick the turn direction, and for
// a 4 x 4 board of 50-unit cells the top-left corner is kX - 100, kY - 100 (half of 4 * 50), which
// the editing cases use to place presses.
constexpr float kX = 400.0f;
constexpr float kY = 300.0f;
constexpr float kTile = 50.0f;

// Loose tiles one in each row, none touching: a turn either way puts one in each column, and they
// fall into a bottom row of four.
const Layout kGather = {"L...", "..L.", "L...", "..L."};

// Builds rotate-match games under the fixture's current parent and reads their cells back as rows
// of characters, so whole boards can be compared as string vectors.
class RotateMatch : public CMiniGameTest {
protected:
    // An N x N board of 50-unit cells centred on (400, 300) with the layout as initial (and
    // current after the start) and the target as the solved layout ('.' empty, '#' wall, 'F'
    // fixed, 'L' loose); both sounds, cell geometries, the two arrows and two cursors.
    RM* MakeGame(const Layout& initial, const Layout& target = {}, const char16_t* id = u"rm") {
        // The class number 10023 is the one CreateObject takes in PropertiesAndDefaults, so Place
        // and CreateObject build the same class.
        auto* g = Place<RM>(10023, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        g->m_vTileSize = CGVec2{kTile, kTile};
        // The size goes through the parameter path before the layouts are laid, because a new size
        // erases every layout (see EditingAndResizing); setting it afterwards would wipe the
        // initial and target states.
        EXPECT_TRUE(SetInt(*g, u"m_nMatrixSize", static_cast<int32_t>(initial.size())));
        g->m_pGeomCellStatic = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(20.0f, u"static"));
        g->m_pGeomCellMovable = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(20.0f, u"movable"));
        g->m_pGeomArrowLeft = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(10.0f, u"left"));
        g->m_pGeomArrowRight = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(10.0f, u"right"));
        g->m_pAnimCursorLeft = TRefPtr<CGSpriteAnimation>::Adopt(Animation());
        g->m_pAnimCursorRight = TRefPtr<CGSpriteAnimation>::Adopt(Animation());
        g->m_strSndRotateMtrxFilename.Assign(SoundFile("turn.wav").c_str());
        g->m_strSndFixTileFilename.Assign(SoundFile("land.wav").c_str());
        // Both file names are assigned first, so this single load finds a name for each sound.
        g->LoadSounds();
        LayStatesAndStart(*g, Lay, initial, target);
        return g;
    }
    // A square of half-width half with a plain material, built at once (so that it draws).
    CGExpSimpleGeometryR* Piece(float half, const char16_t* name) {
        renderfix::QuadGeometrySpec spec;
        // The square spans -half to +half about its origin, so half 20 gives a 40-unit piece
        // inside a 50-unit cell.
        spec.rect = CGRect{-half, -half, half, half, 0.0f};
        spec.name = name;
        spec.build = true;
        spec.simpleMaterial = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    // One frame with a 0.1 s delay; the local reference is released after AppendRef so the frame
    // array holds the frame, and the caller adopts or releases the returned animation.
    static CGSpriteAnimation* Animation() {
        auto* animation = new CGSpriteAnimation;
        auto* frame = new CGSpriteAnimFrame;
        frame->m_fDelay = 0.1f;
        animation->m_arrFrames.AppendRef(frame);
        frame->Release();
        return animation;
    }
    // The alpha a geometry was last drawn with.
    static float MaterialAlpha(CGExpSimpleGeometryR* geometry) {
        // Rendering a geometry sets its material colour, so this alpha tells whether and how the
        // geometry was last drawn; the draw checks set it to 0.5 beforehand and look for 1.
        return geometry->PeekTVFGR()->GetMaterial()->GetColor().a;
    }
    // Maps layout characters to type numbers 0 to 3, the inverse of the ".#FL" lookup in Board;
    // any other character, '.' included, becomes 0.
    static uint8_t TypeOf(char c) { return c == '#' ? 1 : c == 'F' ? 2 : c == 'L' ? 3 : 0; }
    // Writes only the current type; GetCell returns null off the board, so rows or columns longer
    // than the board are skipped instead of written out of range.
    static void Lay(RM& g, const Layout& rows) {
        for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
            for (int32_t c = 0; c < static_cast<int32_t>(rows[r].size()); ++c)
                if (RM::SCell* cell = g.GetCell(r, c)) cell->nType = TypeOf(rows[r][c]);
    }
    // Applies f to every cell, row by row; a '?' marks a cell GetCell did not return, which would
    // show up as a mismatch in any comparison.
    template <class F>
    static Layout Map(RM& g, F f) {
        Layout rows;
        for (int32_t r = 0; r < g.m_nMatrixSize; ++r) {
            std::string row;
            for (int32_t c = 0; c < g.m_nMatrixSize; ++c) {
                const RM::SCell* cell = g.GetCell(r, c);
                row += cell ? f(*cell) : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    static Layout Board(RM& g) {
        // The & 3 keeps the index inside the four-character string whatever the stored type is.
        return Map(g, [](const RM::SCell& cell) { return ".#FL"[cell.nType & 3]; });
    }
    // The rows of the falling marks ('v' for a tile still above its cell).
    static Layout Falling(RM& g) {
        return Map(g, [](const RM::SCell& cell) { return cell.fDy < 0.0f ? 'v' : '.'; });
    }
    // All bits of kMiniGameDoneFlags must be set; one of them alone does not count as done.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    // Ticks of 0.05 s while the board moves (turn or drop); the ticks taken.
    int32_t Settle(RM& g) {
        int32_t ticks = 0;
        // The states from State_TurnCCW to State_Dropping are taken as moving, so this relies on
        // their order in the enum; State_Matched lies outside, so Settle returns after the match
        // step and callers tick once more for the win. The cap of 200 ticks (10 s) stops a stuck
        // move from hanging the run.
        while (ticks < 200 && g.GetState() >= RM::State_TurnCCW && g.GetState() <= RM::State_Dropping) {
            Tick(0.05f);
            ++ticks;
        }
        return ticks;
    }
    // A release right (direction 1) or left (-1) of the centre, then the move run to its match.
    void Turn(RM& g, int32_t direction) {
        // 60 units from the centre lies inside the arrow half chosen by direction, so a positive
        // direction starts a clockwise turn.
        Click(kX + 60.0f * static_cast<float>(direction), kY);
        Settle(g);
    }
    void Remove(RM* g) {
        // CleanUp comes before RemoveChild, so each case in a loop starts with no earlier game
        // left under the parent.
        g->CleanUp();
        cur->RemoveChild(g);
    }
};

} // namespace

// kGather's loose tiles at (0,0), (1,2), (2,0) and (3,2) turn clockwise to (0,3), (2,2), (0,1) and
// (2,0): one per column, from rows 0 and 2, so two drop 150 units and two drop 50.
TEST_F(RotateMatch, OneClockwiseTurnGathersFourThatFallFreezeAndWinAnUpdateLater) {
    RM* g = MakeGame(kGather, {"....", "....", "....", "FFFF"});
    ASSERT_EQ(g->GetCellCount(), 16);
    // Hover follows the side of the centre the pointer is on: +30 gives 1 (right), -30 gives -1
    // (left).
    Move(kX + 30.0f, kY);
    EXPECT_EQ(g->GetHoverDirection(), 1);
    Move(kX - 30.0f, kY);
    EXPECT_EQ(g->GetHoverDirection(), -1);

    // Starting a turn clears the hover arrow and plays the turn sound at once.
    Click(kX + 30.0f, kY);
    EXPECT_EQ(g->GetState(), RM::State_TurnCW);
    EXPECT_EQ(g->GetHoverDirection(), 0);
    EXPECT_TRUE(Playing(g->PeekRotateSound()));
    Tick(0.4f);
    EXPECT_EQ(g->GetState(), RM::State_TurnCW);
    // Turn time adds up tick by tick; the turn lasts 0.8 s here, so after 0.4 s it is half done.
    EXPECT_FLOAT_EQ(g->GetTurnTime(), 0.4f);
    EXPECT_EQ(Board(*g), kGather) << "the store turns only when the turn ends";
    Tick(0.4f);
    // The turn ended (0.8 s): the store turned, the tiles moved down and drawn where they were.
    EXPECT_EQ(g->GetState(), RM::State_Dropping);
    // pi/2 rounded to float: one clockwise quarter turn is a positive angle, and the
    // counter-clockwise case gives -pi/2.
    EXPECT_FLOAT_EQ(g->GetBoardAngle(), 1.5707964f);
    EXPECT_EQ(g->GetTurnTime(), 0.0f);
    EXPECT_EQ(Board(*g), (Layout{"....", "....", "....", "LLLL"}));
    // Each moved tile keeps a negative fDy equal to the height it fell, so it is still drawn where
    // it was before the drop starts.
    EXPECT_EQ(Falling(*g), (Layout{"....", "....", "....", "vvvv"}));
    EXPECT_FLOAT_EQ(g->GetCell(3, 0)->fDy, -50.0f);  // old (3, 2) turned to (2, 0)
    EXPECT_FLOAT_EQ(g->GetCell(3, 3)->fDy, -150.0f); // old (0, 0) turned to (0, 3)
    // No tile has landed yet, so the landing sound has not played.
    EXPECT_FALSE(Playing(g->PeekFixSound()));
    EXPECT_TRUE(g->Render(Renderer()));

    // Speed 1200 after the 0.4 s of the ending update: the tiles one cell up land first.
    Tick(0.05f);
    EXPECT_EQ(g->GetState(), RM::State_Dropping);
    // At 1200 units per second or more a 0.05 s tick covers at least 60 units, past the 50-unit
    // drops in columns 0 and 2 but short of the 150-unit drops in columns 1 and 3.
    EXPECT_EQ(Falling(*g)[3], ".v.v");
    EXPECT_EQ(Board(*g)[3], "LLLL") << "nothing freezes while a tile falls";
    // The landing sound starts as soon as the first tiles reach their cells, before any group is
    // frozen.
    EXPECT_TRUE(Playing(g->PeekFixSound()));
    Tick(0.05f);
    EXPECT_EQ(g->GetState(), RM::State_Dropping);
    Tick(0.05f);
    // The last two tiles land, and in the same update the row of four becomes fixed tiles, with
    // every fDy back at zero.
    EXPECT_EQ(g->GetState(), RM::State_Matched);
    EXPECT_EQ(Board(*g), (Layout{"....", "....", "....", "FFFF"}));
    EXPECT_EQ(Falling(*g), (Layout{"....", "....", "....", "...."}));
    EXPECT_TRUE(Playing(g->PeekFixSound()));
    EXPECT_FALSE(Done(g)) << "the win test waits one update";
    Tick(0.05f);
    EXPECT_EQ(g->GetState(), RM::State_Solved);
    EXPECT_TRUE(Done(g));
    // Solved: releases no longer turn.
    Click(kX + 30.0f, kY);
    EXPECT_EQ(g->GetState(), RM::State_Solved);
}

TEST_F(RotateMatch, DrawingLeavesTheSavedGameAndTheHoveredArrowAsTheyAre) {
    enum EState {
        Idle,
        HoveringRight,
        Turning
    };
    // Each state builds a new game, so hover and turning cases do not leak into one another.
    for (const EState state : {Idle, HoveringRight, Turning}) {
        SCOPED_TRACE(state);
        RM* g = MakeGame(kGather);
        // The cursors show a picture: a layer on the geometry of their palette.
        for (CGSpriteAnimation* cursor : {g->m_pAnimCursorLeft, g->m_pAnimCursorRight}) {
            const auto look = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(8.0f, u"cursor"));
            cursor->m_arrGeometry.Insert(look.Get());
            auto* layer = new CGSpriteAnimFrameLayer;
            layer->m_pGeometry = look;
            layer->m_dwColor = 0xFF808080u;
            cursor->PeekFrame(0)->m_arrLayers.AppendRef(layer);
            layer->Release();
        }
        if (state == HoveringRight) {
            Move(kX + 30.0f, kY);
            ASSERT_EQ(g->GetHoverDirection(), 1);
        } else if (state == Turning) {
            Click(kX + 30.0f, kY);
            // One tick into the turn, so the draw below happens mid-turn with a partly turned
            // angle.
            Tick(0.05f);
            ASSERT_EQ(g->GetState(), RM::State_TurnCW);
        }
        // Hover and state are taken before drawing, and after it they must be unchanged, as well
        // as the saved record.
        const int32_t hover = g->GetHoverDirection(), phase = g->GetState();
        ExpectDrawingKeepsTheRecord([&] { return Record(*g); }, [&] { Draw(); });
        EXPECT_EQ(g->GetHoverDirection(), hover);
        EXPECT_EQ(g->GetState(), phase);
        Remove(g);
    }
}

TEST_F(RotateMatch, QuarterTurnsOfTheStoreMoveContentButNotLayouts) {
    struct Case {
        const char* name;
        Layout before;
        bool clockwise;
        Layout after;
    };
    const std::vector<Case> cases = {
        {"3 x 3 clockwise", {"LF.", "#..", "..."}, true, {".#L", "..F", "..."}},
        {"3 x 3 counter-clockwise", {"LF.", "#..", "..."}, false, {"...", "F..", "L#."}},
        {"4 x 4 clockwise: the top row becomes the right column",
         {"LF#L", "....", "....", "F..."},
         true,
         {"F..L", "...F", "...#", "...L"}},
        {"4 x 4 counter-clockwise: the top row becomes the left column",
         {"LF#L", "....", "....", "F..."},
         false,
         {"L...", "#...", "F...", "L..F"}},
        {"1 x 1", {"L"}, true, {"L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RM* g = MakeGame(c.before);
        const int32_t n = g->m_nMatrixSize;
        // Offsets and marks travel with the content; the initial and true types stay.
        for (int32_t i = 0; i < n * n; ++i)
            g->GetCell(i / n, i % n)->fDx = static_cast<float>(i);
        c.clockwise ? g->RotateClockwise() : g->RotateCounterClockwise();
        EXPECT_EQ(Board(*g), c.after);
        for (int32_t r = 0; r < n; ++r) {
            for (int32_t col = 0; col < n; ++col) {
                // Clockwise, new (r, col) takes old (n-1-col, r); counter-clockwise, old (col,
                // n-1-r). For n = 3 clockwise, (0,2) takes index (3-1-2)*3+0 = 0, the 'L' at
                // (0,0), matching ".#L".
                const int32_t from = c.clockwise ? (n - 1 - col) * n + r : col * n + (n - 1 - r);
                EXPECT_EQ(g->GetCell(r, col)->fDx, static_cast<float>(from)) << r << "," << col;
                // The initial type stays with the position and does not turn with the content.
                EXPECT_EQ(g->GetCell(r, col)->nInitType, TypeOf(c.before[r][col]));
            }
        }
        // The opposite turn must restore the layout exactly, so the two rotations are inverses.
        c.clockwise ? g->RotateCounterClockwise() : g->RotateClockwise();
        EXPECT_EQ(Board(*g), c.before);
        Remove(g);
    }
}

TEST_F(RotateMatch, GroupsOfFourOrMoreFreezeAndOthersStayLoose) {
    struct Case {
        const char* name;
        Layout before;
        Layout after;
    };
    const std::vector<Case> cases = {
        {"a row of four", {"....", "LLLL", "....", "...."}, {"....", "FFFF", "....", "...."}},
        {"a column of four", {".L..", ".L..", ".L..", ".L.."}, {".F..", ".F..", ".F..", ".F.."}},
        {"an L", {"L...", "L...", "LL..", "...."}, {"F...", "F...", "FF..", "...."}},
        {"a square", {"....", ".LL.", ".LL.", "...."}, {"....", ".FF.", ".FF.", "...."}},
        {"four touching at corners", {"L.L.", ".L..", "L...", "...."}, {"L.L.", ".L..", "L...", "...."}},
        {"three stay loose", {"LLL.", "....", "...L", "...L"}, {"LLL.", "....", "...L", "...L"}},
        {"no wrap from a row's end to the next row's start",
         {"...L", "LLL.", "....", "...."},
         {"...L", "LLL.", "....", "...."}},
        {"a U needs seeds on both sides", {"L.L.", "L.L.", "LLL.", "...."}, {"F.F.", "F.F.", "FFF.", "...."}},
        {"a comb reached from below",
         {"L.L.L", "L.L.L", "LLLLL", ".....", "L...L"},
         {"F.F.F", "F.F.F", "FFFFF", ".....", "L...L"}},
        {"fixed tiles and walls do not join loose ones",
         {"LLF.", "L#..", "....", "...."},
         {"LLF.", "L#..", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RM* g = MakeGame(c.before);
        // FindGroups is called directly, without a turn or drop, and still leaves the board in
        // State_Matched.
        g->FixGroups();
        EXPECT_EQ(Board(*g), c.after);
        EXPECT_EQ(g->GetState(), RM::State_Matched);
        for (int32_t i = 0; i < g->GetCellCount(); ++i)
            EXPECT_EQ(g->GetCell(i / g->m_nMatrixSize, i % g->m_nMatrixSize)->nVisited, 0) << i;
        // The group stack is left empty after the pass.
        EXPECT_EQ(g->PeekGroup().GetCount(), 0);
        Remove(g);
    }
}

TEST_F(RotateMatch, FindGroupMatchesAPlainFloodFillAndReusesItsPool) {
    // A 7 x 7 board, large enough that a full group needs more than one block of stack nodes.
    RM* g = MakeGame(Layout(7, "......."));
    const int32_t n = 7;
    for (int32_t board = 0; board < 40; ++board) {
        for (int32_t i = 0; i < n * n; ++i)
            g->GetCell(i / n, i % n)->nType = static_cast<uint8_t>(RandomValue() % 4);
        for (int32_t r0 = 0; r0 < n; ++r0) {
            for (int32_t c0 = 0; c0 < n; ++c0) {
                // The reference: the cells of the start's type reached through sides.
                std::set<std::pair<int32_t, int32_t>> expected;
                std::vector<std::pair<int32_t, int32_t>> open{{r0, c0}};
                const uint8_t t = g->GetCell(r0, c0)->nType;
                while (!open.empty()) {
                    const auto [r, c] = open.back();
                    open.pop_back();
                    const RM::SCell* cell = g->GetCell(r, c);
                    // GetCell gives null off the board, so out-of-range neighbours drop out;
                    // insert returns false for a cell already taken, so each cell is expanded
                    // once.
                    if (!cell || cell->nType != t || !expected.insert({r, c}).second) continue;
                    open.insert(open.end(), {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}});
                }
                g->FindGroup(r0, c0);
                std::set<std::pair<int32_t, int32_t>> found;
                // Walks the group's linked nodes from the top; a cell found twice would make
                // insert return false.
                for (const CGCellStack::SNode* node = g->PeekGroup().PeekTop(); node; node = node->pNext)
                    EXPECT_TRUE(found.insert({node->nRow, node->nColumn}).second) << "a cell twice";
                EXPECT_EQ(found, expected) << "board " << board << " start " << r0 << "," << c0;
                // The stored count must match the number of linked nodes as well as the cell set.
                EXPECT_EQ(g->PeekGroup().GetCount(), static_cast<int32_t>(expected.size()));
            }
        }
    }
    // One whole board of one type: 49 nodes need four blocks, and later fills take no more.
    for (int32_t i = 0; i < n * n; ++i)
        g->GetCell(i / n, i % n)->nType = RM::Cell_Loose;
    g->FindGroup(3, 3);
    EXPECT_EQ(g->PeekGroup().GetCount(), 49);
    // The node blocks of both stacks are summed, since nodes may move between the group and the
    // work stack.
    const int32_t blocks = g->PeekGroup().GetBlockCount() + g->PeekWork().GetBlockCount();
    EXPECT_EQ(g->PeekGroup().GetBlockCount(), 4);
    // On an all-loose board the first pass freezes all 49 cells, and later passes refill and empty
    // the stacks; the block total afterwards must not grow, so the pool is reused.
    for (int32_t k = 0; k < 5; ++k)
        g->FixGroups();
    g->FindGroup(0, 0);
    EXPECT_EQ(g->PeekGroup().GetBlockCount() + g->PeekWork().GetBlockCount(), blocks);
    // Outside the board or on a visited cell: the empty group.
    g->FindGroup(-1, 0);
    EXPECT_EQ(g->PeekGroup().GetCount(), 0);
    // A cell already marked visited makes FindGroup return at once with no nodes, just as an
    // off-board start does.
    g->GetCell(0, 0)->nVisited = 1;
    g->FindGroup(0, 0);
    EXPECT_EQ(g->PeekGroup().GetCount(), 0);
}

TEST_F(RotateMatch, EdgeCasesOfMovesAndCommands) {
    {
        SCOPED_TRACE("clicks during a turn and a drop do nothing; hover stays 0 until idle");
        RM* g = MakeGame(kGather);
        // A release 30 left of centre starts a counter-clockwise turn.
        Click(kX - 30.0f, kY);
        EXPECT_EQ(g->GetState(), RM::State_TurnCCW);
        Move(kX + 30.0f, kY);
        EXPECT_EQ(g->GetHoverDirection(), 0);
        Click(kX + 30.0f, kY);
        EXPECT_EQ(g->GetState(), RM::State_TurnCCW);
        // One 0.8 s update ends the whole turn and starts the drop.
        Tick(0.8f);
        EXPECT_EQ(g->GetState(), RM::State_Dropping);
        EXPECT_FLOAT_EQ(g->GetBoardAngle(), -1.5707964f);
        Click(kX + 30.0f, kY);
        EXPECT_EQ(g->GetState(), RM::State_Dropping);
        // Settle stops at the match step; the extra tick below lets the win test run.
        Settle(*g);
        Tick(0.05f);
        EXPECT_TRUE(Done(g)) << "counter-clockwise gathers the four as well";
        // A solved board shows no arrow even with the pointer on its right half.
        Move(kX + 30.0f, kY);
        EXPECT_EQ(g->GetHoverDirection(), 0) << "no arrow on a solved board";
        Remove(g);
    }
    {
        SCOPED_TRACE("a click on the centre line turns clockwise");
        RM* g = MakeGame(kGather);
        // A release exactly on x = kX goes clockwise; the 40-unit vertical offset plays no part in
        // the choice.
        Click(kX, kY + 40.0f);
        EXPECT_EQ(g->GetState(), RM::State_TurnCW);
        Remove(g);
    }
    {
        SCOPED_TRACE("nothing falls: the match step in the update that ends the turn, the win the next");
        // Only a fixed tile and no loose ones, with an empty target.
        RM* g = MakeGame({"F...", "....", "....", "...."});
        EXPECT_FALSE(Done(g)) << "a board without loose tiles is solved only after a move";
        Click(kX + 30.0f, kY);
        // With nothing to fall, the update that ends the turn goes straight to the match step.
        Tick(0.8f);
        EXPECT_EQ(g->GetState(), RM::State_Matched);
        EXPECT_FALSE(Done(g));
        Tick(0.05f);
        EXPECT_TRUE(Done(g));
        Remove(g);
    }
    {
        SCOPED_TRACE("a group of three stays loose however often the board turns");
        RM* g = MakeGame({"....", "....", "....", "LLL."});
        // Turns alternate, with k = 0 and 3 counter-clockwise; the extra tick after each Settle
        // returns the board from the match step to State_Idle, not State_Solved.
        for (int32_t k = 0; k < 6; ++k) {
            Turn(*g, k % 3 == 0 ? -1 : 1);
            Tick(0.05f);
            EXPECT_EQ(g->GetState(), RM::State_Idle);
        }
        std::string all;
        for (const std::string& row : Board(*g))
            all += row;
        // The turns keep exactly three loose tiles and freeze none.
        EXPECT_EQ(std::count(all.begin(), all.end(), 'L'), 3);
        EXPECT_EQ(all.find('F'), std::string::npos);
        EXPECT_FALSE(Done(g));
        Remove(g);
    }
    {
        SCOPED_TRACE("reset is ignored when solved; Init and Start restore and clear the flags");
        RM* g = MakeGame(kGather, {"....", "....", "....", "FFFF"});
        Turn(*g, 1);
        Tick(0.05f);
        ASSERT_TRUE(Done(g));
        // Once solved, a RESET command is accepted but ignores the board, and the done flags stay
        // set.
        EXPECT_TRUE(SendCmdString(u"rm", u"RESET"));
        EXPECT_TRUE(Done(g));
        EXPECT_TRUE(SendCmdString(u"rm", u"btn_reset"));
        EXPECT_EQ(g->GetState(), RM::State_Solved);
        CEditParamValue any;
        // The init button restores the initial layout, clears the done flags and the state, and
        // sets the board angle back to 0.
        EXPECT_TRUE(g->SetParam(u"m_btnInit", any));
        EXPECT_EQ(Board(*g), kGather);
        EXPECT_FALSE(Done(g));
        EXPECT_EQ(g->GetState(), RM::State_Idle);
        EXPECT_EQ(g->GetBoardAngle(), 0.0f);
        Turn(*g, 1);
        Tick(0.05f);
        ASSERT_TRUE(Done(g));
        // Start also clears the done flags and lays the initial layout again.
        g->Start();
        EXPECT_FALSE(Done(g));
        EXPECT_EQ(Board(*g), kGather);
        // Before solving, reset in any case restarts; a text-less command skips.
        Click(kX + 30.0f, kY);
        // A click begins a turn and "Reset" in mixed case sends the board back to State_Idle, so
        // the command text is matched without regard to case.
        EXPECT_TRUE(SendCmdString(u"rm", u"Reset"));
        EXPECT_EQ(g->GetState(), RM::State_Idle);
        // Unknown text changes nothing, so the board is still not done.
        EXPECT_TRUE(SendCmdString(u"rm", u"something else"));
        EXPECT_FALSE(Done(g));
        // A command without text skips: the board takes the target layout and the done flags are
        // set.
        EXPECT_TRUE(SendCmdString(u"rm", nullptr));
        EXPECT_TRUE(Done(g));
        EXPECT_EQ(Board(*g), (Layout{"....", "....", "....", "FFFF"}));
        g->Start();
        // The skip command does the same from a freshly started board.
        EXPECT_TRUE(SendCmd(u"rm", kMiniGameCmdDoSkip));
        EXPECT_TRUE(Done(g));
        Remove(g);
    }
    {
        SCOPED_TRACE("start or skip mid-drop change types only: a falling tile keeps its offset");
        // The single loose tile at (0,0) turns clockwise to (0,3) and falls 150 units toward
        // (3,3).
        RM* g = MakeGame({"L...", "....", "....", "...."}, {"F...", "....", "....", "...."});
        Click(kX + 30.0f, kY);
        Tick(0.8f);
        Tick(0.05f);
        ASSERT_EQ(g->GetState(), RM::State_Dropping);
        // One tick into the drop the tile is still above its cell, so its offset is negative.
        const float dy = g->GetCell(3, 3)->fDy;
        ASSERT_LT(dy, 0.0f);
        // Start resets the state and the types but keeps the falling tile's offset.
        g->Start();
        EXPECT_EQ(g->GetState(), RM::State_Idle);
        EXPECT_EQ(g->GetCell(3, 3)->fDy, dy);
        EXPECT_EQ(Board(*g)[0], "L...");
        // Skip writes the target types and leaves the offset alone.
        g->Skip();
        EXPECT_EQ(g->GetCell(3, 3)->fDy, dy);
        EXPECT_EQ(Board(*g)[0], "F...");
        Tick(0.05f);
        // After a skip, updates no longer move the tile, so its offset stays where it was.
        EXPECT_EQ(g->GetCell(3, 3)->fDy, dy) << "after a skip nothing falls";
        Remove(g);
    }
}

TEST_F(RotateMatch, EditingAndResizing) {
    {
        SCOPED_TRACE("edit presses cycle a cell's type; up to a cell outside edits the edge cell");
        RM* g = MakeGame({"....", "....", "....", "...."}, {"FFFF", "....", "....", "...."});
        g->m_blEditMode = true;
        const float left = kX - 100.0f, top = kY - 100.0f;
        // Each press on cell (0,0) cycles its type: empty, wall, fixed, loose, and back to empty
        // (0, 1, 2, 3, 0).
        for (const char* expected : {"#...", "F...", "L...", "...."}) {
            // +25 is the centre of the top-left cell, 50 units wide.
            Click(left + 25.0f, top + 25.0f);
            EXPECT_EQ(Board(*g)[0], expected);
        }
        EXPECT_EQ(g->GetState(), RM::State_Idle) << "releases in edit mode do not turn";
        // -40 is within one cell width left of the board, so the press edits column 0 of the row
        // at +75, row 1.
        Click(left - 40.0f, top + 75.0f); // 40 left of the board: column 0 of row 1
        EXPECT_EQ(Board(*g)[1], "#...");
        Click(left + 125.0f, top - 10.0f); // 10 above the board: row 0, column 2
        EXPECT_EQ(Board(*g)[0], "..#.");
        Click(left - 60.0f, top + 75.0f); // more than a cell out: nothing
        Click(left + 75.0f, top + 210.0f);
        EXPECT_EQ(Board(*g), (Layout{"..#.", "#...", "....", "...."}));
        // Editing changes the current types only; the initial and target layouts stay until saved.
        EXPECT_EQ(g->GetCell(1, 0)->nInitType, 0) << "the layouts change only when saved";
        // The true type of (0,0) comes from the target "FFFF", type 2.
        EXPECT_EQ(g->GetCell(0, 0)->nTrueType, 2);
        CEditParamValue any;
        // Saving copies the current types into the initial layout, so (1,0) becomes a wall there.
        EXPECT_TRUE(g->SetParam(u"m_btnSaveInitState", any));
        EXPECT_EQ(g->GetCell(1, 0)->nInitType, 1);
        Move(kX + 30.0f, kY);
        // Edit mode shows no arrow even over the right half.
        EXPECT_EQ(g->GetHoverDirection(), 0) << "no arrow in edit mode";
        g->m_blEditMode = false;
        Click(kX + 30.0f, kY);
        Click(left + 25.0f, top + 125.0f); // presses out of edit mode edit nothing
        // Out of edit mode the release over the right arrow starts a clockwise turn.
        EXPECT_EQ(g->GetState(), RM::State_TurnCW);
        Remove(g);
    }
    {
        SCOPED_TRACE("a new size erases every layout; sizes out of range are refused");
        RM* g = MakeGame({"L.", "F#"}, {"FF", ".."});
        // Growing from 2 to 3 builds 9 cells and erases the initial, true, current and visited
        // values of each.
        ASSERT_TRUE(SetInt(*g, u"m_nMatrixSize", 3));
        EXPECT_EQ(g->GetCellCount(), 9);
        for (int32_t i = 0; i < 9; ++i) {
            const RM::SCell* cell = g->GetCell(i / 3, i % 3);
            EXPECT_EQ(cell->nType | cell->nInitType | cell->nTrueType | cell->nVisited, 0);
        }
        // Sizes that are too large or negative are refused; the size and the cells stay as they
        // were.
        EXPECT_FALSE(SetInt(*g, u"m_nMatrixSize", 100000));
        EXPECT_FALSE(SetInt(*g, u"m_nMatrixSize", -2));
        EXPECT_TRUE(LogHas(u"matrix size 100000 refused"));
        EXPECT_EQ(g->m_nMatrixSize, 3);
        EXPECT_EQ(g->GetCellCount(), 9);
        // Size 0 is accepted and leaves no cells.
        ASSERT_TRUE(SetInt(*g, u"m_nMatrixSize", 0));
        EXPECT_EQ(g->GetCellCount(), 0);
        Click(kX + 30.0f, kY);
        Tick(0.8f);
        Tick(0.05f);
        // An empty board still runs the turn and the match step, and the next update marks it
        // done.
        EXPECT_TRUE(Done(g)) << "an empty board turns and is solved";
        Remove(g);
    }
}

TEST_F(RotateMatch, DrawsTilesArrowsAndCursorsByStateAndMode) {
    RM* g = MakeGame({"L...", "F...", "#...", "...."});
    // A frame and two gears complete the board's pieces, and PrecacheResources prepares them with
    // the renderer.
    g->m_pGeomMtrxBase = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(100.0f, u"frame"));
    g->m_pGeomGear_1 = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(30.0f, u"gear1"));
    g->m_pGeomGear_2 = TRefPtr<CGExpSimpleGeometryR>::Adopt(Piece(30.0f, u"gear2"));
    g->PrecacheResources(Renderer(), Sound());
    // A geometry or cursor drawn takes the object's alpha (1); one left out keeps its 0.5.
    auto mark = [&] {
        for (CGExpSimpleGeometryR* geometry : {g->m_pGeomArrowLeft, g->m_pGeomArrowRight})
            geometry->SetAlpha(0.5f);
        g->m_pAnimCursorLeft->m_fAlpha = 0.5f;
        g->m_pAnimCursorRight->m_fAlpha = 0.5f;
    };
    auto drawn = [&] {
        return std::vector<bool>{
            MaterialAlpha(g->m_pGeomArrowLeft) == 1.0f, MaterialAlpha(g->m_pGeomArrowRight) == 1.0f,
            g->m_pAnimCursorLeft->m_fAlpha == 1.0f, g->m_pAnimCursorRight->m_fAlpha == 1.0f};
    };
    mark();
    const SDrawn idle = DrawCalls();
    EXPECT_EQ(drawn(), (std::vector<bool>{false, false, false, false}));
    // Frame, two gears, one fixed and one loose tile; the wall only in edit mode.
    EXPECT_EQ(idle.nQuads, 5);
    Move(kX - 30.0f, kY);
    mark();
    // Hover adds the arrow's quad; the cursor frame has no layers, so it draws no quad.
    EXPECT_EQ(DrawCalls().nQuads, 6);
    EXPECT_EQ(drawn(), (std::vector<bool>{true, false, true, false}));
    Move(kX + 30.0f, kY);
    mark();
    DrawCalls();
    EXPECT_EQ(drawn(), (std::vector<bool>{false, true, false, true}));
    // Clearing Enable hides both arrows and both cursors, even though hover is unchanged.
    g->m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_Enable);
    mark();
    EXPECT_TRUE(g->Render(Renderer()));
    EXPECT_EQ(drawn(), (std::vector<bool>{false, false, false, false})) << "no arrow without Enable";
    g->m_nFlags |= EGLevObjFlags_Enable;
    // Cursor animations run whether shown or not.
    const float before = g->m_pAnimCursorLeft->m_fPlayTime;
    Tick(0.05f);
    EXPECT_GT(g->m_pAnimCursorLeft->m_fPlayTime, before);
    // The wall in edit mode: its square about the cell centre, in the wall colour.
    g->m_blEditMode = true;
    const SDrawn edit = DrawCalls();
    // Edit mode adds one draw, the wall at cell (2,0).
    EXPECT_EQ(edit.nDraws, idle.nDraws + 1);
    const std::vector<CVertexCT1> quad = LastQuad();
    ASSERT_EQ(quad.size(), 4u);
    float minX = 1e9f, maxY = -1e9f;
    for (const CVertexCT1& v : quad) {
        minX = std::min(minX, v.x);
        maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.dwColor, 0x8000FF80u);
    }
    // Cell (2,0)'s centre is at (-75, 25) from the board centre (-100 + 25, -100 + 2 * 50 + 25);
    // its 50-unit square spans x -100 to -50 and y 0 to 50, so minX is -100 and maxY 50.
    EXPECT_NEAR(minX, -100.0f, 1.0f);
    EXPECT_NEAR(maxY, 50.0f, 1.0f);
    // With no renderer, Render returns false.
    EXPECT_FALSE(g->Render(nullptr));

    // Half-way through a clockwise turn the cells are drawn turned by +pi/4 about the origin (the
    // wall's fixed-function transform shows it), counter-clockwise by -pi/4.
    for (const int32_t direction : {1, -1}) {
        SCOPED_TRACE(direction);
        g->m_blEditMode = false;
        g->Start();
        Click(kX + 30.0f * static_cast<float>(direction), kY);
        // 0.4 s of the 0.8 s turn, so the board stands half-way, at pi/4.
        Tick(0.4f);
        g->m_blEditMode = true;
        // Identity matrices leave only the board's own rotation and offset in the recorded
        // transform.
        Renderer()->SetWorldMatrix(kIdentityMatrix);
        Renderer()->SetViewMatrix(kIdentityMatrix);
        Renderer()->SetProjectionMatrix(kIdentityMatrix);
        plat::ClearGfxCalls();
        plat::SetGfxRecording(true);
        EXPECT_TRUE(g->Render(Renderer()));
        plat::SetGfxRecording(false);
        std::vector<double> projection;
        // A projection SetTransform carries the transform kind and then the sixteen matrix
        // entries, 17 values in all.
        for (const plat::GfxCall& call : plat::GetGfxCalls())
            if (call.name == "SetTransform" && call.args.size() == 17 &&
                call.args[0] == static_cast<double>(D3DTS_PROJECTION))
                projection = call.args;
        ASSERT_EQ(projection.size(), 17u);
        // Entry 1 is cos(pi/4) and entry 2 is sin(pi/4) times the direction, so the sign shows
        // which way the board turns.
        EXPECT_NEAR(projection[1], 0.70710677, 1e-5);
        EXPECT_NEAR(projection[2], 0.70710677 * direction, 1e-5);
        // Entries 13 and 14 are the translation, the board centre at (400, 300).
        EXPECT_NEAR(projection[13], kX, 1e-3);
        EXPECT_NEAR(projection[14], kY, 1e-3);
        // The turn and drop are finished before the next Start, so the loop begins each direction
        // from rest.
        Tick(0.4f);
        Settle(*g);
    }
}

TEST_F(RotateMatch, ASavedLevelResumesMidDropAndFinishes) {
    RM* g = MakeGame(kGather, {"....", "....", "....", "FFFF"});
    Click(kX + 30.0f, kY);
    Tick(0.4f);
    Tick(0.4f);
    // After the turn ends (0.8 s) and one more tick, the save happens mid-drop with a nonzero
    // speed.
    Tick(0.05f);
    ASSERT_EQ(g->GetState(), RM::State_Dropping);
    const float speed = g->GetDropSpeed();
    auto* back = SaveAndReload<RM>(u"rm");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetState(), RM::State_Dropping);
    EXPECT_EQ(back->GetDropSpeed(), speed);
    EXPECT_EQ(Falling(*back), Falling(*g));
    EXPECT_FLOAT_EQ(back->GetBoardAngle(), 1.5707964f);
    // Reloading also restores the cursor animations and loads the sounds.
    EXPECT_NE(back->m_pAnimCursorLeft, nullptr);
    EXPECT_NE(back->PeekFixSound(), nullptr);
    // Updates go straight to the reloaded object, at most 40 ticks (2 s), and stop once it is
    // done.
    for (int32_t i = 0; i < 40 && !Done(back); ++i)
        back->OnTimeUpdate(1000 + i, 0.05f);
    EXPECT_TRUE(Done(back));
    EXPECT_EQ(Board(*back)[3], "FFFF");

    // The state record keeps everything of the main stream and the looks in the second.
    EXPECT_TRUE(StateRoundTrip(*g));
    // Memory files for the main and the second stream, starting at 256 and 64 bytes.
    CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
    // Copies the game's state through the two streams; the looks, such as geometries, cursors and
    // sounds, come back from the second stream.
    CGLevelObject* copy = StateCopy(*g, main, second);
    ASSERT_NE(copy, nullptr);
    auto* state = static_cast<RM*>(copy);
    EXPECT_NE(state->m_pGeomCellMovable, nullptr);
    EXPECT_NE(state->m_pAnimCursorRight, nullptr);
    EXPECT_EQ(Falling(*state), Falling(*g));
    EXPECT_NE(state->PeekRotateSound(), nullptr);
    // The copy is not under a parent, so it is cleaned up and released here.
    copy->CleanUp();
    copy->Release();
}

TEST_F(RotateMatch, NonNumbersNeverHoldAMove) {
    RM* g = MakeGame(kGather);
    // NaN turn time and NaN acceleration must not leave the board turning or falling forever.
    g->m_fRotateTime = std::nanf("");
    g->m_fDropAccel = std::nanf("");
    Click(kX + 30.0f, kY);
    EXPECT_TRUE(g->Render(Renderer()));
    Tick(0.05f);
    // With a NaN turn time, the first update ends the turn.
    EXPECT_EQ(g->GetState(), RM::State_Dropping) << "the turn ends at once";
    Tick(0.05f);
    // A NaN speed lands every tile in the next update, with every fDy back at zero.
    EXPECT_EQ(g->GetState(), RM::State_Matched) << "the tiles land as soon as the speed is no number";
    EXPECT_EQ(Falling(*g), (Layout{"....", "....", "....", "...."}));
    Tick(0.05f);
    EXPECT_TRUE(Done(g));
}

TEST_F(RotateMatch, DamagedRecordsAreRefused) {
    RM* g = MakeGame(kGather);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRotateMatchLevelObject::Load");
    // The record ends in a 4-byte cell count and 16 cells of 12 bytes, so count is the offset of
    // that count field.
    const size_t count = record.size() - 4 - 16 * 12;
    ExpectHostileCountsRefused(record, count);
    // Cells other than N x N fail the load; none builds the empty board.
    Bytes fewer = Patched(record, count, 15);
    fewer.resize(fewer.size() - 12);
    EXPECT_FALSE(Reads(fewer));
    EXPECT_TRUE(LogHas(u"cell count other than N x N"));
    // A count of 0 with no cell bytes loads and builds 16 empty cells for the record's size 4.
    Bytes none = Patched(record, count, 0);
    none.resize(count + 4);
    CGLevelObject* empty = ReadRecord(none);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<RM*>(empty)->GetCellCount(), 16);
    empty->CleanUp();
    empty->Release();
    // A matrix size whose board cannot be made fails, with or without cells.
    const int32_t n = 4;
    const float tile[2] = {kTile, kTile};
    Bytes pattern(12);
    std::memcpy(pattern.data(), &n, 4);
    std::memcpy(pattern.data() + 4, tile, 8);
    auto at = std::search(record.begin(), record.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, record.end());
    const size_t size = static_cast<size_t>(at - record.begin());
    // A negative size fails the load.
    EXPECT_FALSE(Reads(Patched(record, size, -4)));
    // Size 50000 with zero cells fails as well, so the size is checked even when no cells follow.
    Bytes huge = Patched(Patched(record, size, 50000), count, 0);
    huge.resize(count + 4);
    EXPECT_FALSE(Reads(huge));
    EXPECT_TRUE(LogHas(u"matrix size out of range"));
    // A geometry of another class word, or a cursor animation that does not read, fails the load.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomCellStatic), 7);
    CGMemFile f(64, GENERIC_READ | GENERIC_WRITE);
    // The cursor's own saved form is located in the record, then its first word is overwritten
    // with 99 so that it cannot be read.
    ASSERT_TRUE(SaveSpriteAnimation(f, g->m_pAnimCursorLeft));
    const Bytes animation(f.GetData(), f.GetData() + f.GetSize(false));
    auto anim = std::search(record.begin(), record.end(), animation.begin(), animation.end());
    ASSERT_NE(anim, record.end());
    EXPECT_FALSE(Reads(Patched(record, static_cast<size_t>(anim - record.begin()), 99)));
    EXPECT_TRUE(LogHas(u"cursor animation"));
}

TEST_F(RotateMatch, PropertiesAndDefaults) {
    RM* g = Place<RM>(10023, u"fresh");
    // A fresh object from the class factory shows the defaults, before any Place setup or layout.
    RM* fresh = static_cast<RM*>(CGLevelObject::CreateObject(10023));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::u16string(fresh->GetID()), u"mg_rotate_match_");
    EXPECT_EQ(fresh->m_nFlags, 0x60000006u);
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x780000C7u);
    EXPECT_EQ(fresh->GetCellCount(), 0);
    // The default size is 6, yet no cells exist until something builds the board.
    EXPECT_EQ(fresh->m_nMatrixSize, 6);
    EXPECT_EQ(fresh->GetMinGroup(), 4);
    EXPECT_EQ(fresh->GetParamCount(), 39 + 28);
    EXPECT_EQ(fresh->GetParamObjectClassID(u"m_pGeomGear_2"), 768);
    EXPECT_EQ(fresh->GetParamObjectClassID(u"m_pAnimCursorRight"), 258);
    fresh->CleanUp();
    // CleanUp changes both flag words of the fresh object.
    EXPECT_EQ(fresh->m_nFlags, 0x40000006u);
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x58000006u);
    fresh->Release();

    // A record read without cells builds the empty board of its size.
    const Bytes record = Record(*g);
    CGLevelObject* read = ReadRecord(record);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<RM*>(read)->GetCellCount(), 36);
    read->CleanUp();
    read->Release();

    // Object rows take their class only; setting a sound name loads both sounds.
    CEditParamValue v;
    auto* animation = Animation();
    v.SetObject(animation);
    // An object row accepts an object of its own class: the cursor row takes the animation, and
    // the gear geometry row refuses it.
    EXPECT_TRUE(g->SetParam(u"m_pAnimCursorLeft", v));
    EXPECT_EQ(g->m_pAnimCursorLeft, animation);
    EXPECT_FALSE(g->SetParam(u"m_pGeomGear_1", v));
    animation->Release();
    CEditParamValue name;
    name.m_nType = EPT_FILE_NAME;
    name.m_strValue.Assign(SoundFile("t.wav").c_str());
    // The landing sound's name is assigned without loading, so a sound for it can only come from
    // the rotate-name row below.
    g->m_strSndFixTileFilename.Assign(SoundFile("l.wav").c_str());
    // Setting the rotate sound's file name reloads both sounds, so both Peek calls return sounds.
    EXPECT_TRUE(g->SetParam(u"m_strSndRotateMtrxFilename", name));
    EXPECT_NE(g->PeekRotateSound(), nullptr);
    EXPECT_NE(g->PeekFixSound(), nullptr);
    CEditParamValue out;
    EXPECT_TRUE(g->GetParam(u"m_btnSkip", out));
    // The skip button row reads as true.
    EXPECT_TRUE(out.m_blValue);
    EXPECT_TRUE(g->GetParam(u"m_vPosGear_2", out));
    // The second gear's default position has x 220.
    EXPECT_EQ(out.m_v2Value.x, 220.0f);
}
