// The sliding-block puzzle, played through the level: a 6 x 6 grid at (100, 100) whose game rect
// (-60, -60, 60, 60) is centred on it, cells 20 wide, cell (c, r) centred at (50 + 20c, 50 + 20r).
// The main brick (two cells, horizontal) starts at (0, 2) and must cover the finish cell (5, 2);
// blocker A (two cells, vertical) stands at (3, 1) and blocker B (three cells, vertical) at
// (4, 2). A up one cell, B down one cell, then the main brick right four cells solve it.
#include "engine/core/cg_file.h"
#include "engine/minigames/cell_matrix/release_brick_level_object.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"

#include <source_location>

namespace {

using namespace celltest;

using CBrick = CGReleaseBrickLevelObject::CBrick;

class ReleaseBrick : public CCellMatrixTest {
protected:
    CGReleaseBrickLevelObject* Make() {
        auto* g = Place<CGReleaseBrickLevelObject>(10006, u"brick", 100.0f, 100.0f);
        g->m_rcGame = CGRect{-60.0f, -60.0f, 60.0f, 60.0f, 0.0f};
        g->m_nFinishCellX = 5;
        g->m_nFinishCellY = 2;
        CGExpSimpleGeometryR* two = Tile(20.0f);
        CGExpSimpleGeometryR* three = Tile(30.0f);
        g->AddBrickType(2, two);
        g->AddBrickType(3, three);
        ReleaseRef(two);
        ReleaseRef(three);
        g->AddBrick(0, false, 0, 2, 4, 2);
        g->AddBrick(0, true, 3, 1, 3, 0);
        g->AddBrick(1, true, 4, 2, 4, 3);
        g->m_strSndFilename.Assign(SoundFile("drag.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        return g;
    }
    static float At(int32_t i) { return 50.0f + 20.0f * static_cast<float>(i); }
    // Press on cell (c, r), move by (dx, dy) in one step and (unless held) release.
    void Drag(int32_t c, int32_t r, float dx, float dy, bool release = true) {
        level->OnMouseMove(CGVec2(At(c), At(r)), 0);
        level->OnMouseLBtnDown(CGVec2(At(c), At(r)), 0);
        level->OnMouseMove(CGVec2(At(c) + dx, At(r) + dy), 1);
        if (release) level->OnMouseLBtnUp(CGVec2(At(c) + dx, At(r) + dy), 0);
    }
    static void ExpectAt(const CBrick* b, int32_t x, int32_t y, float delta = 0.0f,
                         std::source_location at = std::source_location::current()) {
        SCOPED_TRACE(testing::Message() << "line " << at.line());
        EXPECT_EQ(b->m_nCellPosX, x);
        EXPECT_EQ(b->m_nCellPosY, y);
        EXPECT_EQ(b->m_fCellPosDelta, delta);
    }
    void Solve(CGReleaseBrickLevelObject* g, bool releaseLast) {
        Drag(3, 1, 0.0f, -20.0f);
        Drag(4, 2, 0.0f, 20.0f);
        EXPECT_FALSE(Done(g));
        Drag(0, 2, 80.0f, 0.0f, releaseLast);
    }
};

TEST_F(ReleaseBrick, DragsAlongTheAxesFreeTheMainBrickWhichCompletesInTheCoveringStep) {
    CGReleaseBrickLevelObject* g = Make();
    StartLevel();
    Solve(g, false);
    // Solved while the button is still held: the drag ended at once.
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->PeekDragged(), nullptr);
    ExpectAt(g->GetBrick(0), 4, 2);
    ExpectAt(g->GetBrick(1), 3, 0);
    ExpectAt(g->GetBrick(2), 4, 3);
    // Further drags and reset do nothing.
    level->OnMouseMove(CGVec2(At(0), At(2)), 1);
    level->OnMouseLBtnUp(CGVec2(At(0), At(2)), 0);
    Drag(3, 0, 0.0f, 40.0f);
    ExpectAt(g->GetBrick(1), 3, 0);
    EXPECT_TRUE(SendCmdString(u"brick", u"reset"));
    ExpectAt(g->GetBrick(0), 4, 2);
}

TEST_F(ReleaseBrick, EdgeCasesOfTheDrag) {
    CGReleaseBrickLevelObject* g = Make();
    StartLevel();
    CBrick* main = g->GetBrick(0);
    // Across its axis a brick does not move; at the grid edge the outward offset is cancelled.
    Drag(0, 2, 0.0f, 40.0f, false);
    ExpectAt(main, 0, 2);
    level->OnMouseMove(CGVec2(At(0) - 15.0f, At(2) + 40.0f), 1);
    ExpectAt(main, 0, 2);
    level->OnMouseLBtnUp(CGVec2(At(0), At(2)), 0);
    // Under half a cell shows an offset and snaps back on release.
    Drag(0, 2, 9.0f, 0.0f, false);
    ExpectAt(main, 0, 2, 9.0f);
    EXPECT_TRUE(Playing(g->PeekSound()));
    level->OnMouseLBtnUp(CGVec2(At(0), At(2)), 0);
    ExpectAt(main, 0, 2);
    // Over half a cell commits one cell.
    Drag(0, 2, 11.0f, 0.0f, false);
    ExpectAt(main, 1, 2, -9.0f);
    level->OnMouseLBtnUp(CGVec2(At(0), At(2)), 0);
    ExpectAt(main, 1, 2);
    // Toward the neighbour A (column 3) there is no offset.
    Drag(1, 2, 8.0f, 0.0f);
    ExpectAt(main, 1, 2);
    // A fast run stops before the first obstacle: back to 0, then four cells right stop at 1.
    Drag(1, 2, -30.0f, 0.0f);
    ExpectAt(main, 0, 2);
    Drag(0, 2, 80.0f, 0.0f);
    ExpectAt(main, 1, 2);
    // B, three cells down from row 2, stops at the bottom edge.
    Drag(4, 2, 0.0f, 60.0f);
    ExpectAt(g->GetBrick(2), 4, 3);
    // A press on an empty cell takes nothing.
    Drag(0, 0, 40.0f, 0.0f);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    // A brick the editor left across the border is not taken.
    main->m_nCellPosX = 5;
    Drag(5, 2, -20.0f, 0.0f, false);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    level->OnMouseLBtnUp(CGVec2(At(5), At(2)), 0);
    ExpectAt(main, 5, 2);
}

TEST_F(ReleaseBrick, CommandsMatchInAnyCaseAndAHiddenMainBrickStillBlocks) {
    CGReleaseBrickLevelObject* g = Make();
    StartLevel();
    CBrick* main = g->GetBrick(0);
    EXPECT_TRUE(SendCmdString(u"brick", u"HIDE_Main_Brick"));
    EXPECT_FALSE(main->m_blVisible);
    Drag(0, 2, 20.0f, 0.0f, false);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    level->OnMouseLBtnUp(CGVec2(At(0), At(2)), 0);
    ExpectAt(main, 0, 2);
    EXPECT_EQ(g->BrickAtCell(1, 2), main);
    EXPECT_TRUE(SendCmdString(u"brick", u"Show_MAIN_brick"));
    EXPECT_TRUE(main->m_blVisible);
    // An immovable brick is not taken either.
    g->GetBrick(1)->m_blWantUI = false;
    Drag(3, 1, 0.0f, -20.0f);
    ExpectAt(g->GetBrick(1), 3, 1);
    g->GetBrick(1)->m_blWantUI = true;
    Drag(3, 1, 0.0f, -20.0f);
    EXPECT_TRUE(SendCmdString(u"brick", u"RESET"));
    ExpectAt(g->GetBrick(1), 3, 1);
    EXPECT_TRUE(Playing(g->PeekResetSound()));
    EXPECT_TRUE(SendCmdString(u"brick", u"Skip_Btn"));
    EXPECT_TRUE(Done(g));
    ExpectAt(main, 4, 2);
    ExpectAt(g->GetBrick(2), 4, 3);
}

TEST_F(ReleaseBrick, ASavedGameReloadsUnsolvedOnTheInitialCellsWithItsFlags) {
    CGReleaseBrickLevelObject* g = Make();
    StartLevel();
    const Bytes afterStart = Record(*g);
    EXPECT_TRUE(StateRoundTrip(*g));
    Drag(3, 1, 0.0f, -20.0f);
    auto* back = ReloadSaved<CGReleaseBrickLevelObject>(&afterStart, u"brick");
    ASSERT_NE(back, nullptr);
    ExpectAt(back->GetBrick(1), 3, 1);
    Solve(g, true);
    ASSERT_TRUE(Done(g));
    auto* solved = ReloadSaved<CGReleaseBrickLevelObject>(nullptr, u"brick");
    ASSERT_NE(solved, nullptr);
    EXPECT_FALSE(solved->IsSolved());
    EXPECT_TRUE(Done(solved));
    ExpectAt(solved->GetBrick(0), 0, 2);
}

TEST_F(ReleaseBrick, AVersionOneRecordLoadsEveryBrickMovable) {
    CGReleaseBrickLevelObject* g = Make();
    for (int32_t i = 0; i < 3; ++i)
        g->GetBrick(i)->m_blWantUI = false;
    const Bytes record = Record(*g);
    CGMemFile common(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(common));
    // Version 1: no movable byte at the end of each 35-byte brick.
    Bytes v1 = Patched(record, common.GetSize(false), 1);
    for (int32_t i = 3; i >= 1; --i)
        v1.erase(v1.end() - 35 * (3 - i) - 1);
    CGLevelObject* read = ReadRecord(v1);
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<CGReleaseBrickLevelObject*>(read);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back->GetBrick(i)->m_blWantUI) << i;
    ExpectAt(back->GetBrick(2), 4, 2);
    read->CleanUp();
    read->Release();
}

TEST_F(ReleaseBrick, BadRecordsAreRefusedAndBricksOffTheGridLoad) {
    CGReleaseBrickLevelObject* g = Make();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGReleaseBrickLevelObject::Load");
    const size_t brickCountAt = record.size() - 3 * 35 - 4;
    ExpectHostileCountsRefused(record, brickCountAt);
    // A brick off the palette or the grid (what the editor's brick and size properties allow)
    // loads as set, and is neither hit nor dragged.
    const size_t lastBrick = record.size() - 35;
    const struct {
        size_t offset;
        int32_t value;
    } offGrid[] = {
        {lastBrick, 2},       // a palette index past the palette
        {lastBrick, -1},      // a negative one
        {lastBrick + 6, 6},   // the current column past the grid
        {lastBrick + 18, -1}, // the initial column before it
        {lastBrick + 30, 7},  // the solution row past it
        {lastBrick + 6, 0x7FFFFFFF},
    };
    for (const auto& b : offGrid) {
        CGLevelObject* read = ReadRecord(Patched(record, b.offset, b.value));
        ASSERT_NE(read, nullptr) << b.offset;
        auto* game = static_cast<CGReleaseBrickLevelObject*>(read);
        EXPECT_EQ(game->m_arrBicks.GetCount(), g->m_arrBicks.GetCount());
        game->Start();
        for (float x = -200.0f; x <= 200.0f; x += 25.0f) {
            game->OnMouseLBtnDown(x, 0.0f, 0);
            game->OnMouseOver(x + 100.0f, 0.0f, 0);
            game->OnMouseLBtnUp(x + 100.0f, 0.0f, 0);
        }
        read->CleanUp();
        read->Release();
    }
    // The palette count: after the sound names, found from the common record and the head.
    CGMemFile common(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(common));
    auto* bare = Place<CGReleaseBrickLevelObject>(10006, u"brick");
    bare->m_strSndFilename.Assign(g->m_strSndFilename);
    bare->m_strSndResetFilename.Assign(g->m_strSndResetFilename);
    const size_t paletteAt = Record(*bare).size() - 8;
    ExpectHostileCountsRefused(record, paletteAt);
    // The first type's geometry class word, after its length and presence word.
    EXPECT_FALSE(Reads(Patched(record, paletteAt + 12, 5)));
}

} // namespace
