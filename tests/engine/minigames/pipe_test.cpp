// The turn-the-pieces puzzle, played through the level: a game at (50, 50) whose rect starts at
// (10, 10), three square pieces 30 wide placed by their own matrices at (20, 20), (60, 20) and
// (100, 20) of the game; a square turned about its middle stays where it is.
#include "engine/minigames/turning/game_pipe_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;

// Pieces are clicked at (60 + kPieceX[i], 80) on screen; for example, piece 1 is clicked at (120,
// 80).
constexpr float kOrigin = 60.0f; // m_vPos + the game rect's left and top
constexpr float kPieceX[3] = {20.0f, 60.0f, 100.0f};

class Pipe : public CMiniGameTest {
protected:
    // The z argument is the piece's depth, which the overlap test uses to choose which piece takes
    // a click.
    CGExpSimpleGeometryR* Piece(float x, float y, float z) {
        return turningtest::Square(Renderer(), 15.0f, u"piece", x, y, z);
    }
    // Pieces are added in kPieceX order, so index i matches kPieceX[i]. The test drops its own
    // reference once AddPiece has the geometry.
    CGGamePipeLevelObject* MakePipe(int32_t sectors = 4) {
        auto* g = Place<CGGamePipeLevelObject>(34, u"pipe", 50.0f, 50.0f);
        g->m_rcGame = CGRect{10.0f, 10.0f, 200.0f, 100.0f, 0.0f};
        g->m_nSectorsCount = sectors;
        g->m_strSndFilename.Assign(SoundFile("turn.wav").c_str());
        g->LoadSounds();
        for (float x : kPieceX) {
            CGExpSimpleGeometryR* piece = Piece(x, 20.0f, 0.0f);
            g->AddPiece(piece);
            ReleaseRef(piece);
        }
        return g;
    }
    // This hits the middle of piece i, because each square is centred on its placement point.
    void ClickPiece(int32_t i) { Click(kOrigin + kPieceX[i], kOrigin + 20.0f); }
    // The game's available flags hold only AutoLogic of the completion bits.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }
};

// With four sectors, StartLevel leaves every piece between sectors 1 and 3. Each piece needs 4 -
// sector clicks to reach sector 0, so the game must not report completion until the last of those
// clicks.
TEST_F(Pipe, ScatteredPiecesComeHomeAfterTheirRemainingClicksAndTheLastCompletesWithTheSound) {
    CGGamePipeLevelObject* g = MakePipe();
    StartLevel();
    ASSERT_EQ(g->GetAwayCount(), 3);
    uint32_t sectors[3];
    for (int32_t i = 0; i < 3; ++i) {
        sectors[i] = g->GetSector(i);
        EXPECT_GE(sectors[i], 1u);
        EXPECT_LE(sectors[i], 3u);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // For example, a piece at sector 3 takes one click (3 to 0), and a piece at sector 1 takes
        // three.
        for (uint32_t c = 0; c < 4 - sectors[i]; ++c) {
            EXPECT_FALSE(Done(g));
            ClickPiece(i);
        }
        EXPECT_EQ(g->GetSector(i), 0u) << i;
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->GetAwayCount(), 0);
    // Completion frees the input rather than holding it.
    EXPECT_FALSE(g->IsInputConsumed());
    // Completed: clicks are refused.
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + kPieceX[0], kOrigin + 20.0f, 0));
}

TEST_F(Pipe, AClickOnAPieceAtHomeSendsItAwayAndAClickOutsideChangesNothing) {
    CGGamePipeLevelObject* g = MakePipe();
    StartLevel();
    const uint32_t first = g->GetSector(0);
    for (uint32_t c = 0; c < 4 - first; ++c)
        ClickPiece(0);
    ASSERT_EQ(g->GetSector(0), 0u);
    EXPECT_EQ(g->GetAwayCount(), 2);
    // Sector 0 counts as home. One more click on a piece at home sends it to sector 1 and raises
    // the away count again.
    ClickPiece(0);
    EXPECT_EQ(g->GetSector(0), 1u);
    EXPECT_EQ(g->GetAwayCount(), 3);
    // This is game point (40, 80), below every piece, since the pieces span y 5 to 35.
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + 40.0f, kOrigin + 80.0f, 0));
    EXPECT_EQ(g->GetAwayCount(), 3);
}

TEST_F(Pipe, OfOverlappingPiecesTheLesserDepthTurns) {
    auto* g = Place<CGGamePipeLevelObject>(34, u"pipe");
    CGExpSimpleGeometryR* deep = Piece(20.0f, 20.0f, 5.0f);
    CGExpSimpleGeometryR* near = Piece(25.0f, 20.0f, 2.0f);
    g->AddPiece(deep);
    g->AddPiece(near);
    ReleaseRef(deep);
    ReleaseRef(near);
    // The level is not started here, so FindPieceAt is given game coordinates directly.
    g->Scatter();
    // Point 22 lies inside both squares (5 to 35 and 10 to 40), so the piece with depth 2, index
    // 1, is chosen.
    EXPECT_EQ(g->FindPieceAt(22.0f, 20.0f), 1);
    EXPECT_EQ(g->FindPieceAt(6.0f, 20.0f), 0);
    EXPECT_EQ(g->FindPieceAt(80.0f, 80.0f), -1);
}

TEST_F(Pipe, TheSkipBringsEveryPieceHomeAndFewerThanTwoSectorsScatterNothing) {
    CGGamePipeLevelObject* g = MakePipe();
    StartLevel();
    EXPECT_TRUE(SendCmd(u"pipe", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g->GetSector(i), 0u);
    // With fewer than two sectors, Scatter keeps every piece home, and clicks are refused.
    for (int32_t sectors : {1, 0}) {
        g->m_nSectorsCount = sectors;
        g->Scatter();
        EXPECT_EQ(g->GetAwayCount(), 0) << sectors;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(g->GetSector(i), 0u);
        EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + kPieceX[0], kOrigin + 20.0f, 0));
    }
}

TEST_F(Pipe, ASavedLevelKeepsTheSectorsAndRecordsRefuseCutsAndHostileCounts) {
    CGGamePipeLevelObject* g = MakePipe();
    StartLevel();
    // One click leaves piece 1 at a sector other than the one StartLevel gave it.
    ClickPiece(1);
    auto* back = SaveAndReload<CGGamePipeLevelObject>(u"pipe");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetPieceCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->GetSector(i), g->GetSector(i));
    EXPECT_EQ(back->GetAwayCount(), g->GetAwayCount());
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGamePipeLevelObject::Load");
    auto* empty = Place<CGGamePipeLevelObject>(34, u"pipe");
    // The empty game's record must match the full record up to the piece count, so the sound names
    // must be equal.
    empty->m_strSndFilename.Assign(g->m_strSndFilename);
    // The empty game's record ends with its piece count, so the count sits in its last four bytes.
    const size_t countAt = Record(*empty).size() - 4;
    ExpectHostileCountsRefused(record, countAt);
    // The first geometry's class word, after the count and its presence word.
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 3)));
    EXPECT_TRUE(LogHas(u"piece geometry"));
}

} // namespace
