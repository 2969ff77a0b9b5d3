// The sliding maze, played through the level: a 4 x 4 board at (100, 100) whose game rect
// (-40, -40, 40, 40) is centred on it, no margins, so cell (column, row) has its centre at
// (70 + 20 column, 70 + 20 row). The marker starts in cell 0 and glides at 100 units a second.
// Walls: cell 2 on its right, cell 9 on its left and cell 10 below, so right, down and left reach
// the end cell 9 in three slides.
#include "engine/minigames/cell_matrix/orbox_puzzle_level_object.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"

#include <algorithm>

namespace {

using namespace celltest;

using E = CGOrboxPuzzleElement;

class Orbox : public CCellMatrixTest {
protected:
    CGOrboxPuzzleLevelObject* Make() {
        auto* g = Place<CGOrboxPuzzleLevelObject>(10005, u"orbox", 100.0f, 100.0f);
        g->m_rcGame = CGRect{-40.0f, -40.0f, 40.0f, 40.0f, 0.0f};
        for (int32_t i = 0; i < 16; ++i)
            g->AddCell(i == 2 ? E::kRight : i == 9 ? E::kLeft : i == 10 ? E::kDown : 0);
        g->SetMatrixSize(4, 4);
        g->m_nEndPointID = 9;
        g->m_fSpeed = 100.0f;
        g->m_strSndFilename.Assign(SoundFile("slide.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        GiveTile(g->m_pGeomMarker);
        GiveTile(g->m_pGeomArrow);
        GiveTile(g->m_pGeomBar);
        GiveParticles(g->m_pPSSelectEffect);
        return g;
    }
    static float Centre(int32_t i) { return 70.0f + 20.0f * static_cast<float>(i); }
    // Hovers on the side of the marker that gives the direction, then clicks.
    void Send(CGOrboxPuzzleLevelObject* g, int32_t direction) {
        const CGVec3& m = g->GetMarkerPos();
        const float x = 60.0f + m.x, y = 60.0f + m.y;
        const float dx = direction == E::kRight ? 8.0f : direction == E::kLeft ? -8.0f : 0.0f;
        const float dy = direction == E::kDown ? 8.0f : direction == E::kUp ? -8.0f : 0.0f;
        Click(x + dx, y + dy);
        EXPECT_EQ(g->GetHoverDirection(), direction);
    }
};

TEST_F(Orbox, TheHoverPicksTheDirectionAndADiagonalPicksUpOrDown) {
    CGOrboxPuzzleLevelObject* g = Make();
    StartLevel();
    const struct {
        float x, y;
        int32_t direction;
    } cases[] = {{90.0f, 72.0f, E::kRight}, {50.0f, 72.0f, E::kLeft}, {72.0f, 90.0f, E::kDown},
                 {72.0f, 50.0f, E::kUp},    {80.0f, 80.0f, E::kDown}, {60.0f, 60.0f, E::kUp},
                 {80.0f, 60.0f, E::kUp},    {60.0f, 80.0f, E::kDown}};
    for (const auto& c : cases) {
        EXPECT_TRUE(g->OnMouseOver(c.x, c.y, 0));
        EXPECT_EQ(g->GetHoverDirection(), c.direction) << c.x << ", " << c.y;
    }
    EXPECT_EQ(g->GetArrowMask(), E::kDown | E::kRight);
}

TEST_F(Orbox, ThreeSlidesReachTheEndCellWithTheLoopingSoundAndComplete) {
    CGOrboxPuzzleLevelObject* g = Make();
    StartLevel();
    const struct {
        int32_t direction, cell, ticks;
    } slides[] = {{E::kRight, 2, 4}, {E::kDown, 10, 4}, {E::kLeft, 9, 2}};
    for (const auto& s : slides) {
        EXPECT_FALSE(Done(g));
        Send(g, s.direction);
        EXPECT_TRUE(g->IsMoving());
        EXPECT_EQ(g->GetCurrentCell(), s.cell);
        Tick(0.1f);
        EXPECT_TRUE(Playing(g->PeekSound())) << s.cell;
        EXPECT_TRUE(g->PeekSound()->IsLooping());
        EXPECT_EQ(Glide(g) + 1, s.ticks) << s.cell;
        EXPECT_FALSE(Playing(g->PeekSound())) << s.cell;
        EXPECT_EQ(g->GetMarkerPos().x, Centre(s.cell % 4) - 60.0f);
        EXPECT_EQ(g->GetMarkerPos().y, Centre(s.cell / 4) - 60.0f);
    }
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    // Solved: clicks and reset change nothing.
    Send(g, E::kRight);
    EXPECT_FALSE(g->IsMoving());
    EXPECT_TRUE(SendCmdString(u"orbox", u"reset"));
    EXPECT_EQ(g->GetCurrentCell(), 9);
    EXPECT_FALSE(Playing(g->PeekResetSound()));
}

TEST_F(Orbox, BlockedDirectionsDoNothingSilently) {
    CGOrboxPuzzleLevelObject* g = Make();
    StartLevel();
    const struct {
        int32_t cell, direction;
    } cases[] = {{0, E::kUp}, {0, E::kLeft}, {2, E::kRight}, {8, E::kRight}, {14, E::kUp}, {15, E::kDown}};
    for (const auto& c : cases) {
        SetInt(g, u"m_nStartPointID", c.cell);
        Send(g, c.direction);
        EXPECT_FALSE(g->IsMoving()) << c.cell;
        EXPECT_EQ(g->GetCurrentCell(), c.cell);
        EXPECT_FALSE(Playing(g->PeekSound())) << c.cell;
    }
    // 14's up neighbour 10 has its wall below.
    SetInt(g, u"m_nStartPointID", 14);
    EXPECT_EQ(g->GetArrowMask(), E::kLeft | E::kRight);
}

TEST_F(Orbox, ASlidePassingOverTheEndCellDoesNotComplete) {
    CGOrboxPuzzleLevelObject* g = Make();
    SetInt(g, u"m_nEndPointID", 4);
    StartLevel();
    Send(g, E::kDown);
    Glide(g);
    EXPECT_EQ(g->GetCurrentCell(), 12);
    EXPECT_FALSE(Done(g));
    // Missing elements stop a slide before them.
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrPuzzle", 15));
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrPuzzle", 14));
    Send(g, E::kRight);
    EXPECT_EQ(g->GetCurrentCell(), 13);
}

TEST_F(Orbox, ResetWorksOnlyAtRestAndTheSkipDuringAMoveGlidesOn) {
    CGOrboxPuzzleLevelObject* g = Make();
    StartLevel();
    Send(g, E::kRight);
    ASSERT_TRUE(g->IsMoving());
    EXPECT_TRUE(SendCmdString(u"orbox", u"reset"));
    EXPECT_EQ(g->GetCurrentCell(), 2);
    Glide(g);
    EXPECT_TRUE(SendCmdString(u"orbox", u"reset"));
    EXPECT_EQ(g->GetCurrentCell(), 0);
    EXPECT_EQ(g->GetMarkerPos().x, 10.0f);
    EXPECT_TRUE(Playing(g->PeekResetSound()));

    // The skip while gliding toward cell 2 (50, 10): the marker jumps to the end cell (30, 50)
    // and glides on until one axis reaches the old target.
    Send(g, E::kRight);
    EXPECT_TRUE(SendCmd(u"orbox", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetCurrentCell(), 9);
    EXPECT_EQ(g->GetMarkerPos().x, 30.0f);
    EXPECT_TRUE(g->IsMoving());
    EXPECT_EQ(Glide(g), 2);
    EXPECT_EQ(g->GetMarkerPos().x, 50.0f);
    EXPECT_FLOAT_EQ(g->GetMarkerPos().y, 30.0f);
}

TEST_F(Orbox, IndexesOutsideTheElementsAreNeverEntered) {
    CGOrboxPuzzleLevelObject* g = Make();
    for (int32_t start : {-1, 16, 0x7FFFFFFF}) {
        SetInt(g, u"m_nStartPointID", start);
        SetInt(g, u"m_nEndPointID", -7);
        StartLevel();
        EXPECT_EQ(g->GetArrowMask(), 0);
        // The marker was never placed (it stays at the game rect's top left).
        for (const CGVec2& p : {CGVec2{100.0f, 100.0f}, CGVec2{59.0f, 61.0f}, CGVec2{61.0f, 59.0f}}) {
            g->OnMouseOver(p.x, p.y, 0);
            g->OnMouseLBtnDown(p.x, p.y, 0);
        }
        EXPECT_FALSE(g->IsMoving());
        Draw();
        EXPECT_TRUE(SendCmdString(u"orbox", u"skip_btn"));
        EXPECT_TRUE(g->IsSolved());
    }
}

TEST_F(Orbox, ASavedGameRestartsOnTheStartCellAndBadRecordsAreRefused) {
    CGOrboxPuzzleLevelObject* g = Make();
    StartLevel();
    const Bytes afterStart = Record(*g);
    EXPECT_TRUE(StateRoundTrip(*g));
    Send(g, E::kRight);
    Glide(g);
    ASSERT_EQ(g->GetCurrentCell(), 2);
    auto* back = ReloadSaved<CGOrboxPuzzleLevelObject>(&afterStart, u"orbox");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCurrentCell(), 0);
    EXPECT_EQ(back->GetArrowMask(), E::kDown | E::kRight);
    Send(g, E::kDown);
    Glide(g);
    Send(g, E::kLeft);
    Glide(g);
    ASSERT_TRUE(Done(g));
    auto* solved = ReloadSaved<CGOrboxPuzzleLevelObject>(nullptr, u"orbox");
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsSolved());
    EXPECT_TRUE(Done(solved));

    // A stored mask that disagrees with the walls is corrected and written back corrected.
    g->ElementAt(3)->m_nBorderMask = E::kLeft;
    Bytes record = Record(*g);
    ExpectEveryCutRefused(record, u"CGOrboxPuzzleLevelObject::Load");
    // The element count follows the speed (100.0f).
    const Bytes speedCount = {0, 0, 0xC8, 0x42, 16, 0, 0, 0};
    const size_t countAt =
        static_cast<size_t>(std::search(record.begin(), record.end(), speedCount.begin(), speedCount.end()) -
                            record.begin()) +
        4;
    ASSERT_LT(countAt, record.size());
    ExpectHostileCountsRefused(record, countAt);
    // A stored size far beyond the elements loads and starts at once.
    const Bytes size = {4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
    const size_t sizeAt = static_cast<size_t>(
        std::search(record.begin(), record.end(), size.begin(), size.end()) - record.begin());
    ASSERT_LT(sizeAt, record.size());
    EXPECT_TRUE(Reads(Patched(Patched(record, sizeAt, 46000), sizeAt + 4, 46000)));
    // Element 3's mask word, patched to a left wall, reads back as no wall.
    const size_t maskAt = countAt + 4 + 3 * 20 + 16;
    CGLevelObject* read = ReadRecord(Patched(record, maskAt, E::kLeft));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CGOrboxPuzzleLevelObject*>(read)->ElementAt(3)->m_nBorderMask, 0);
    EXPECT_EQ(Record(*read), record);
    read->CleanUp();
    read->Release();
    // The marker geometry's class word.
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->m_pGeomMarker), 2);
    EXPECT_TRUE(LogHas(u"geometry"));
}

} // namespace
