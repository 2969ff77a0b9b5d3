// The box-pushing puzzle, played through the level: a 5 x 5 board at (100, 100) whose game rect
// (-50, -50, 50, 50) is centred on it, cells 20 wide, cell (c, r) centred at (60 + 20c, 60 + 20r)
// on the screen. The designed board: the player starts on cell 6 (1, 1), floor on 7, 8, 11, 16,
// 17 and 18, a box on 12 (2, 2) and a goal on 13 (3, 2); down, then right pushes the box home.
// The player glides at 100 units a second, a cell in two ticks of 0.1 s.
#include "engine/core/cg_file.h"
#include "engine/minigames/cell_matrix/sokoban_puzzle_level_object.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"

#include <algorithm>

namespace {

using namespace celltest;

using Sokoban = CGSokobanPuzzleLevelObject;

struct SDesign {
    int32_t start;
    std::vector<int32_t> floors, boxes, goals;
};

const SDesign kMain{6, {7, 8, 11, 16, 17, 18}, {12}, {13}};

class SokobanTest : public CCellMatrixTest {
protected:
    Sokoban* Make(const SDesign& d = kMain) {
        auto* g = Place<Sokoban>(10008, u"sokoban", 100.0f, 100.0f);
        g->m_rcGame = CGRect{-50.0f, -50.0f, 50.0f, 50.0f, 0.0f};
        g->SetMatrixSize(5, 5);
        g->m_fSpeed = 100.0f;
        SetInt(g, u"m_nStartPointID", d.start);
        // The designer's clicks: a wall becomes floor, then a box on its start, then a goal.
        g->m_blEditMode = true;
        EditClicks(g, d.start, 1);
        for (int32_t c : d.floors)
            EditClicks(g, c, 1);
        for (int32_t c : d.boxes)
            EditClicks(g, c, 2);
        for (int32_t c : d.goals)
            EditClicks(g, c, 3);
        g->m_blEditMode = false;
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t e = g->AddArrayElement(u"m_arrGeometries");
            CEditParamValue v;
            EXPECT_TRUE(g->GetArrayElement(u"m_arrGeometries", e, v));
            auto element = TRefPtr<CEditParams>::Adopt(v.GetObject());
            GiveTile(static_cast<CGEnvGeometry*>(element.Get())->m_pGeometry);
        }
        g->m_strSndFilename.Assign(SoundFile("step.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        GiveParticles(g->m_pPSSelectEffect);
        EXPECT_TRUE(SendCmdString(u"sokoban", u"show_cursor"));
        return g;
    }
    static float At(int32_t i) { return 60.0f + 20.0f * static_cast<float>(i); }
    void EditClicks(Sokoban* g, int32_t cell, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            g->OnMouseLBtnDown(At(cell % 5), At(cell / 5), 0);
    }
    // A click on the side of the player that gives the direction.
    void Press(Sokoban* g, int32_t direction) {
        const CGVec3& p = g->GetPlayerPos();
        const float x = 50.0f + p.x, y = 50.0f + p.y;
        const float dx = direction == Sokoban::kRight ? 9.0f : direction == Sokoban::kLeft ? -9.0f : 0.0f;
        const float dy = direction == Sokoban::kDown ? 9.0f : direction == Sokoban::kUp ? -9.0f : 0.0f;
        Click(x + dx, y + dy);
        EXPECT_EQ(g->GetMouseDirection(), direction);
    }
    static int32_t Kind(const Sokoban* g, int32_t cell) { return g->GetCells()[static_cast<size_t>(cell)]; }
};

TEST_F(SokobanTest, TheMouseSidePicksTheDirectionAndADiagonalPicksUpOrDown) {
    Sokoban* g = Make();
    StartLevel();
    // The player stands at (80, 80).
    const struct {
        float x, y;
        int32_t direction;
    } cases[] = {{95.0f, 82.0f, Sokoban::kRight}, {65.0f, 82.0f, Sokoban::kLeft},
                 {82.0f, 95.0f, Sokoban::kDown},  {82.0f, 65.0f, Sokoban::kUp},
                 {90.0f, 90.0f, Sokoban::kDown},  {70.0f, 70.0f, Sokoban::kUp},
                 {80.0f, 80.0f, Sokoban::kDown},  {90.0f, 70.0f, Sokoban::kUp}};
    for (const auto& c : cases) {
        g->OnMouseOver(c.x, c.y, 0);
        EXPECT_EQ(g->GetMouseDirection(), c.direction) << c.x << ", " << c.y;
    }
    EXPECT_EQ(g->GetOpenMoves(), Sokoban::kDown | Sokoban::kRight);
}

TEST_F(SokobanTest, TwoMovesPushTheBoxOntoTheGoalAndTheMovesEndCompletes) {
    Sokoban* g = Make();
    StartLevel();
    Press(g, Sokoban::kDown);
    EXPECT_TRUE(g->IsMoving());
    EXPECT_EQ(g->GetPlayerCell(), 11);
    EXPECT_TRUE(Playing(g->PeekSound()));
    // A click while moving does nothing.
    Press(g, Sokoban::kRight);
    EXPECT_EQ(Kind(g, 12), Sokoban::kBoxStart | Sokoban::kBox);
    EXPECT_EQ(Glide(g), 2);
    EXPECT_FALSE(Done(g));
    Press(g, Sokoban::kRight);
    EXPECT_EQ(g->GetPushedBoxCell(), 13);
    EXPECT_EQ(Kind(g, 13), Sokoban::kGoal | Sokoban::kBox);
    EXPECT_EQ(Kind(g, 12), Sokoban::kBoxStart | Sokoban::kFloor);
    EXPECT_FALSE(Done(g));
    Draw();
    EXPECT_EQ(Glide(g), 2);
    EXPECT_EQ(g->GetPushedBoxCell(), -1);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Solved: mouse-overs, moves and reset do nothing.
    Click(70.0f, 100.0f);
    EXPECT_EQ(g->GetMouseDirection(), Sokoban::kRight);
    EXPECT_FALSE(g->IsMoving());
    EXPECT_TRUE(SendCmdString(u"sokoban", u"reset"));
    EXPECT_EQ(Kind(g, 13), Sokoban::kGoal | Sokoban::kBox);
}

TEST_F(SokobanTest, BlockedPushesDoNothingSilently) {
    const struct {
        SDesign design;
        int32_t direction;
    } cases[] = {
        {{6, {}, {}, {}}, Sokoban::kUp},             // a wall
        {{11, {}, {12}, {}}, Sokoban::kRight},       // a box against a wall
        {{11, {14}, {12, 13}, {}}, Sokoban::kRight}, // a box against a box
        {{7, {}, {2}, {}}, Sokoban::kUp},            // a box at the border
    };
    for (const auto& c : cases) {
        Sokoban* g = Make(c.design);
        StartLevel();
        const std::vector<int32_t> cells = g->GetCells();
        EXPECT_EQ(g->GetOpenMoves() & c.direction, 0) << c.design.start;
        Press(g, c.direction);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->GetCells(), cells);
        EXPECT_FALSE(Playing(g->PeekSound()));
        cur->RemoveChild(g);
    }
}

TEST_F(SokobanTest, WithoutGoalsTheFirstMoveCompletesAndSpeedZeroFreezesAMove) {
    Sokoban* g = Make({6, {7}, {}, {}});
    StartLevel();
    Press(g, Sokoban::kRight);
    EXPECT_FALSE(Done(g));
    Glide(g);
    EXPECT_TRUE(Done(g));

    cur->RemoveChild(g);
    Sokoban* frozen = Make();
    frozen->m_fSpeed = 0.0f;
    StartLevel();
    Press(frozen, Sokoban::kDown);
    EXPECT_EQ(Glide(frozen, 10), 10);
    EXPECT_TRUE(frozen->IsMoving());
    EXPECT_EQ(frozen->GetPlayerPos().y, 30.0f);
}

TEST_F(SokobanTest, TheSkipDuringAMoveEndsItWithEveryGoalFilled) {
    Sokoban* g = Make();
    StartLevel();
    Press(g, Sokoban::kDown);
    Glide(g);
    Press(g, Sokoban::kRight);
    ASSERT_EQ(g->GetPushedBoxCell(), 13);
    EXPECT_TRUE(SendCmd(u"sokoban", kMiniGameCmdDoSkip));
    EXPECT_FALSE(g->IsMoving());
    EXPECT_EQ(g->GetPushedBoxCell(), -1);
    EXPECT_EQ(g->GetPlayerCell(), 6);
    EXPECT_EQ(g->GetPlayerPos().x, 30.0f);
    EXPECT_EQ(Kind(g, 13), Sokoban::kGoal | Sokoban::kBox);
    EXPECT_EQ(Kind(g, 12), Sokoban::kBoxStart | Sokoban::kFloor);
    EXPECT_EQ(g->GetOpenMoves(), Sokoban::kDown | Sokoban::kRight);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    Glide(g);
    EXPECT_EQ(g->GetPlayerCell(), 6);
    // Reset is refused while solved; the start-point property starts over.
    EXPECT_TRUE(SendCmdString(u"sokoban", u"reset"));
    EXPECT_TRUE(g->IsSolved());
    SetInt(g, u"m_nStartPointID", 6);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(Kind(g, 12), Sokoban::kBoxStart | Sokoban::kBox);
    EXPECT_TRUE(Done(g));
}

TEST_F(SokobanTest, EditModeCyclesTheKindsAndACountChangeWallsTheBoard) {
    Sokoban* g = Make();
    StartLevel();
    g->m_blEditMode = true;
    // The start cell cycles between wall and floor.
    EditClicks(g, 6, 1);
    EXPECT_EQ(Kind(g, 6), Sokoban::kWall);
    EditClicks(g, 6, 1);
    EXPECT_EQ(Kind(g, 6), Sokoban::kFloor);
    // Floor, box, goal, and a goal once more becomes floor and the new start.
    EditClicks(g, 7, 1);
    EXPECT_EQ(Kind(g, 7), Sokoban::kBoxStart | Sokoban::kBox);
    EditClicks(g, 7, 1);
    EXPECT_EQ(Kind(g, 7), Sokoban::kGoal | Sokoban::kFloor);
    EditClicks(g, 7, 1);
    EXPECT_EQ(Kind(g, 7), Sokoban::kFloor);
    EXPECT_EQ(g->m_nStartPointID, 7);
    EXPECT_EQ(g->GetPlayerCell(), 7);
    EXPECT_EQ(g->GetPlayerPos().x, 50.0f);
    Draw();
    // Outside the board nothing changes.
    const std::vector<int32_t> cells = g->GetCells();
    g->OnMouseLBtnDown(10.0f, 10.0f, 0);
    EXPECT_EQ(g->GetCells(), cells);
    g->m_blEditMode = false;
    SetInt(g, u"m_dwNumColumns", 5);
    EXPECT_EQ(g->GetCells(), cells);
    SetInt(g, u"m_dwNumColumns", 6);
    EXPECT_EQ(g->GetCells(), std::vector<int32_t>(30, Sokoban::kWall));
}

TEST_F(SokobanTest, HideCursorMatchesInAnyCaseAndMovesStillWork) {
    Sokoban* g = Make();
    StartLevel();
    EXPECT_TRUE(SendCmdString(u"sokoban", u"Hide_Cursor"));
    EXPECT_FALSE(g->IsCursorShown());
    EXPECT_TRUE(SendCmdString(u"sokoban", u"SHOW_CURSOR"));
    EXPECT_FALSE(g->IsCursorShown());
    Press(g, Sokoban::kDown);
    EXPECT_TRUE(g->IsMoving());
    EXPECT_TRUE(SendCmdString(u"sokoban", u"show_cursor"));
    EXPECT_TRUE(g->IsCursorShown());
}

TEST_F(SokobanTest, ASavedGameRestartsAndBadRecordsAreRefused) {
    Sokoban* g = Make();
    StartLevel();
    const Bytes afterStart = Record(*g);
    EXPECT_TRUE(StateRoundTrip(*g));
    Press(g, Sokoban::kDown);
    Glide(g);
    auto* back = ReloadSaved<Sokoban>(&afterStart, u"sokoban");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPlayerCell(), 6);
    EXPECT_TRUE(back->IsCursorShown());
    Press(g, Sokoban::kRight);
    Glide(g);
    ASSERT_TRUE(Done(g));
    auto* solved = ReloadSaved<Sokoban>(nullptr, u"sokoban");
    ASSERT_NE(solved, nullptr);
    EXPECT_FALSE(solved->IsSolved());
    EXPECT_TRUE(Done(solved));
    EXPECT_EQ(Kind(solved, 12), Sokoban::kBoxStart | Sokoban::kBox);

    const Bytes record = Record(*g);
    // A first-version record has no cursor byte and hides the player.
    CGMemFile common(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(common));
    Bytes v1 = Patched(record, common.GetSize(false), 1);
    v1.pop_back();
    CGLevelObject* read = ReadRecord(v1);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(static_cast<Sokoban*>(read)->IsCursorShown());
    read->CleanUp();
    read->Release();

    ExpectEveryCutRefused(record, u"CGSokobanPuzzleLevelObject::Load");
    // The cell count follows the start cell (6) and the speed (100.0f).
    const Bytes mark = {6, 0, 0, 0, 0, 0, 0xC8, 0x42, 25, 0, 0, 0};
    const size_t countAt =
        static_cast<size_t>(std::search(record.begin(), record.end(), mark.begin(), mark.end()) -
                            record.begin()) +
        8;
    ASSERT_LT(countAt, record.size());
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt, 24)));
    EXPECT_TRUE(LogHas(u"cell count other than rows x columns"));
    // The geometry count follows the cells; the first element's class word after its presence.
    const size_t geometriesAt = countAt + 4 + 25 * 4;
    ExpectHostileCountsRefused(record, geometriesAt);
    EXPECT_FALSE(Reads(Patched(record, geometriesAt + 8, 0)));
    EXPECT_TRUE(LogHas(u"env geometry"));
}

} // namespace
