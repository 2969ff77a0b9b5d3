// The rolling-cubes puzzle, played through the level: a board at (100, 100) whose game rect
// (-33, -33, 33, 33) is centred on it, margins 3: the pitch is 21, cells start at 67 and the
// margin strip past the last cell runs from 130 to 133. Faces 0 to 4 have geometries, face 5 none.
#include "engine/minigames/cell_matrix/game_rolling_cubes_level_object.h"
#include "tests/engine/minigames/cell_matrix_fixture.h"

#include <algorithm>

namespace {

using namespace celltest;

using Cubes = CGGameRollingCubesLevelObject;

// Found once by a breadth-first search over the roll table: the shortest click list (column, row)
// that takes the start board to face 4 everywhere with the gap in the centre.
constexpr int32_t kSolution[][2] = {
    {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1},
    {2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {0, 0},
    {0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1},
};

// Found by the same search: face 4 on every cube with the gap in the corner (2, 2).
constexpr int32_t kAllFoursInTheCorner[][2] = {
    {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0},
    {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 1},
    {2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
};

class RollingCubes : public CCellMatrixTest {
protected:
    Cubes* Make() {
        auto* g = Place<Cubes>(10007, u"cubes", 100.0f, 100.0f);
        g->m_rcGame = CGRect{-33.0f, -33.0f, 33.0f, 33.0f, 0.0f};
        g->m_fMarginH = 3.0f;
        g->m_fMarginV = 3.0f;
        for (int32_t face = 0; face < 5; ++face) {
            const int32_t i = g->AddArrayElement(u"m_arrGeometry");
            CEditParamValue v;
            EXPECT_TRUE(g->GetArrayElement(u"m_arrGeometry", i, v));
            auto element = TRefPtr<CEditParams>::Adopt(v.GetObject());
            GiveTile(static_cast<CGEnvGeometry*>(element.Get())->m_pGeometry);
        }
        g->m_strSndFilename.Assign(SoundFile("roll.wav").c_str());
        g->m_strSndResetFilename.Assign(SoundFile("reset.wav").c_str());
        g->LoadSounds();
        GiveParticles(g->m_pPSEffect);
        return g;
    }
    static float At(int32_t i) { return 67.0f + 21.0f * static_cast<float>(i) + 12.0f; }
    void ClickCell(int32_t column, int32_t row) { Click(At(column), At(row)); }
    static std::vector<int32_t> Board(const Cubes* g) {
        std::vector<int32_t> board;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                board.push_back(g->GetCell(column, row));
        return board;
    }
    static std::vector<int32_t> Uniform(int32_t face) {
        std::vector<int32_t> board(9, face);
        board[4] = Cubes::kGap;
        return board;
    }
    static void StopSound(CGBassSound* s) {
        if (s && s->IsPlaying()) s->StopNow();
    }
};

TEST_F(RollingCubes, TheKeptClickListSolvesOnItsLastRoll) {
    Cubes* g = Make();
    StartLevel();
    EXPECT_EQ(Board(g), Uniform(5));
    for (const auto& c : kSolution) {
        EXPECT_FALSE(Done(g));
        ClickCell(c[0], c[1]);
        EXPECT_EQ(g->GetGapColumn(), c[0]);
        EXPECT_EQ(g->GetGapRow(), c[1]);
    }
    EXPECT_EQ(Board(g), Uniform(4));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    // Solved: clicks, reset and Init Game leave it solved and ignore clicks.
    ClickCell(1, 0);
    EXPECT_EQ(Board(g), Uniform(4));
    EXPECT_TRUE(SendCmdString(u"cubes", u"reset"));
    EXPECT_EQ(Board(g), Uniform(4));
    CEditParamValue button;
    EXPECT_TRUE(g->SetParam(u"m_btnInit", button));
    EXPECT_EQ(Board(g), Uniform(5));
    ClickCell(1, 0);
    EXPECT_EQ(Board(g), Uniform(5));
}

TEST_F(RollingCubes, FaceFourEverywhereWithTheGapOutsideTheCentreIsNotSolved) {
    Cubes* g = Make();
    StartLevel();
    for (const auto& c : kAllFoursInTheCorner)
        ClickCell(c[0], c[1]);
    std::vector<int32_t> board(9, 4);
    board[8] = Cubes::kGap;
    EXPECT_EQ(Board(g), board);
    EXPECT_FALSE(Done(g));
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(RollingCubes, ClicksAwayFromTheGapDoNothingAndARollThereAndBackRestoresTheFace) {
    Cubes* g = Make();
    StartLevel();
    // The gap, a diagonal cube and the margin strip.
    for (const CGVec2& p : {CGVec2{At(1), At(1)}, CGVec2{At(0), At(0)}, CGVec2{131.0f, At(1)}}) {
        Click(p.x, p.y);
        EXPECT_EQ(Board(g), Uniform(5));
        EXPECT_FALSE(Playing(g->PeekSound()));
    }
    // The cube above the centre rolls down: face 1 shows in the centre.
    ClickCell(1, 0);
    EXPECT_EQ(g->GetCell(1, 1), 1);
    EXPECT_EQ(g->GetCell(1, 0), Cubes::kGap);
    EXPECT_TRUE(Playing(g->PeekSound()));
    StopSound(g->PeekSound());
    // Two cells from the gap: nothing.
    ClickCell(1, 2);
    EXPECT_EQ(g->GetCell(1, 2), 5);
    EXPECT_FALSE(Playing(g->PeekSound()));
    // Back up: face 5 again.
    ClickCell(1, 1);
    EXPECT_EQ(Board(g), Uniform(5));
    // The table's rows pair up as inverse rolls.
    for (int32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(Cubes::RollFace(1, Cubes::RollFace(0, face)), face);
        EXPECT_EQ(Cubes::RollFace(3, Cubes::RollFace(2, face)), face);
    }
}

TEST_F(RollingCubes, SkipResetAndFacesWithoutGeometry) {
    Cubes* g = Make();
    StartLevel();
    // Face 5 has no geometry: its cubes are not drawn but still roll.
    Draw();
    ClickCell(0, 1);
    EXPECT_EQ(g->GetCell(1, 1), 2);
    Draw();
    EXPECT_TRUE(SendCmdString(u"cubes", u"reset"));
    EXPECT_EQ(Board(g), Uniform(5));
    EXPECT_TRUE(Playing(g->PeekResetSound()));
    EXPECT_TRUE(SendCmd(u"cubes", kMiniGameCmdDoSkip));
    EXPECT_EQ(Board(g), Uniform(4));
    EXPECT_TRUE(Done(g));
    // A second skip plays the sound again and raises nothing new.
    StopSound(g->PeekSound());
    const uint32_t flags = g->m_nFlags;
    EXPECT_TRUE(SendCmdString(u"cubes", u"skip_btn"));
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->m_nFlags, flags);
    EXPECT_TRUE(SendCmdString(u"cubes", u"btn_skip"));
}

TEST_F(RollingCubes, ASavedGameShowsTheStartBoardAndBadRecordsAreRefused) {
    Cubes* g = Make();
    StartLevel();
    const Bytes afterStart = Record(*g);
    EXPECT_TRUE(StateRoundTrip(*g));
    ClickCell(0, 1);
    ClickCell(0, 0);
    auto* back = ReloadSaved<Cubes>(&afterStart, u"cubes");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Board(back), Uniform(5));
    EXPECT_EQ(back->GetArraySize(u"m_arrGeometry"), 5);
    EXPECT_TRUE(SendCmd(u"cubes", kMiniGameCmdDoSkip));
    auto* solved = ReloadSaved<Cubes>(nullptr, u"cubes");
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsSolved());
    EXPECT_TRUE(Done(solved));
    EXPECT_EQ(Board(solved), Uniform(5));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRollingCubesLevelObject::Load");
    // The counts follow the head: find "3, 3, margin 3.0f, margin 3.0f".
    const Bytes counts = {3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x40, 0x40, 0, 0, 0x40, 0x40};
    const auto at = std::search(record.begin(), record.end(), counts.begin(), counts.end());
    ASSERT_NE(at, record.end());
    const size_t columnsAt = static_cast<size_t>(at - record.begin());
    for (int32_t bad : {0, 2, 4, -1})
        for (size_t offset : {columnsAt, columnsAt + 4})
            EXPECT_FALSE(Reads(Patched(record, offset, bad))) << offset << " " << bad;
    EXPECT_TRUE(LogHas(u"board size other than 3 x 3"));
    // The geometry count follows margins, speed, gap and nine cells.
    const size_t countAt = columnsAt + 8 + 8 + 4 + 8 + 36;
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 7)));
    EXPECT_TRUE(LogHas(u"face geometry"));
}

} // namespace
