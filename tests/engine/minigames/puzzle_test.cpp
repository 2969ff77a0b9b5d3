// The jigsaw played through the level: a game at (100, 100) with a rect of 200 x 200, four squares
// 20 wide whose homes are (20, 20), (60, 20), (20, 60) and (60, 60) of the rect, epsilon 5, turning
// on, random start positions. After the seeded scatter has been checked, the tests lay the pieces
// out in a row at (30 + 45 i, 150) so that each is found under the mouse alone.
#include "engine/minigames/pick_place/puzzle_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

#include <cmath>

namespace {

using namespace minigametest;
using Piece = CGPuzzleLevelObject::CGPuzzleElement;

constexpr float kHome[4][2] = {{20.0f, 20.0f}, {60.0f, 20.0f}, {20.0f, 60.0f}, {60.0f, 60.0f}};

class Jigsaw : public CEffectGameTest {
protected:
    CGPuzzleLevelObject* Make() {
        auto* g = Place<CGPuzzleLevelObject>(14, u"jig", 100.0f, 100.0f);
        g->m_rcGame = CGRect{0.0f, 0.0f, 200.0f, 200.0f, 0.0f};
        g->m_fPlaceEpsilon = 5.0f;
        g->m_blRotate = true;
        g->m_nAvailableFlags |= kMiniGameDoneFlags;
        g->m_strSndFilename.Assign(SoundFile("place.wav").c_str());
        g->LoadSounds();
        g->m_pPSEffect = Particles();
        for (const auto& home : kHome) {
            CGExpSimpleGeometryR* square = Square(u"piece", home[0], home[1]);
            g->AddPiece(square);
            ReleaseRef(square);
        }
        return g;
    }
    // Lays the pieces out in a row, unturned.
    static void LayOut(CGPuzzleLevelObject* g) {
        for (int32_t i = 0; i < g->GetPieceCount(); ++i) {
            Piece* piece = g->PeekPiece(i);
            piece->SetOrigin(CGVec3{30.0f + 45.0f * static_cast<float>(HomeOf(piece)), 150.0f, 0.0f});
            piece->m_nTurn = 0;
        }
    }
    static int32_t HomeOf(Piece* piece) {
        const CGVec3 o = GeometryOrigin(piece->m_pGeometry);
        for (int32_t k = 0; k < 4; ++k)
            if (o.x == kHome[k][0] && o.y == kHome[k][1]) return k;
        return -1;
    }
    static Piece* PieceWithHome(CGPuzzleLevelObject* g, int32_t k) {
        for (int32_t i = 0; i < g->GetPieceCount(); ++i)
            if (HomeOf(g->PeekPiece(i)) == k) return g->PeekPiece(i);
        return nullptr;
    }
    // Press at the rect point, drag to another, release.
    void DragFromTo(float x0, float y0, float x1, float y1) {
        level->OnMouseMove(CGVec2(100.0f + x0, 100.0f + y0), 0);
        level->OnMouseLBtnDown(CGVec2(100.0f + x0, 100.0f + y0), 0);
        level->OnMouseMove(CGVec2(100.0f + x1, 100.0f + y1), 0);
        level->OnMouseLBtnUp(CGVec2(100.0f + x1, 100.0f + y1), 0);
    }
    // Drags the piece with home k from its row place to its home plus (dx, dy).
    void DragHome(int32_t k, float dx, float dy) {
        DragFromTo(30.0f + 45.0f * static_cast<float>(k), 150.0f, kHome[k][0] + dx, kHome[k][1] + dy);
    }
};

TEST_F(Jigsaw, TheSeededScatterKeepsHalfAPieceInsideAndReplaysFromTheSeed) {
    CGPuzzleLevelObject* g = Make();
    SeedRandom(11);
    g->Shuffle();
    SeedRandom(11);
    for (int32_t i = 0; i < 4; ++i) {
        const float x = static_cast<float>(RandomValue() % 180), y = static_cast<float>(RandomValue() % 180);
        const int32_t turn = RandomValue() % 4;
        const CGVec3 o = g->PeekPiece(i)->GetOrigin();
        EXPECT_FLOAT_EQ(o.x, x + 10.0f) << i;
        EXPECT_FLOAT_EQ(o.y, y + 10.0f) << i;
        EXPECT_EQ(g->PeekPiece(i)->m_nTurn, turn) << i;
        EXPECT_FALSE(g->PeekPiece(i)->m_blPlaced);
    }
    EXPECT_EQ(g->GetToPlace(), 4);
    // A piece as wide as the rect stands at its edge; a single piece's depth becomes 0.
    auto* wide = Place<CGPuzzleLevelObject>(14, u"wide");
    wide->m_rcGame = CGRect{0.0f, 0.0f, 20.0f, 300.0f, 0.0f};
    CGExpSimpleGeometryR* square = Square(u"piece", 40.0f, 40.0f, 10.0f, 0.0f);
    square->m_mtrxWorld.At(3, 2) = 7.0f;
    wide->AddPiece(square);
    ReleaseRef(square);
    wide->Shuffle();
    EXPECT_FLOAT_EQ(wide->PeekPiece(0)->GetOrigin().x, 10.0f);
    EXPECT_FLOAT_EQ(wide->PeekPiece(0)->GetDepth(), 0.0f);
}

TEST_F(Jigsaw, DragsHomePlacePiecesWithTheSoundAndOneEffectAndTheFourthCompletes) {
    CGPuzzleLevelObject* g = Make();
    StartLevel();
    LayOut(g);
    // Turned pieces are never placed; right-clicks turn one back to 0.
    PieceWithHome(g, 0)->m_nTurn = 1;
    DragHome(0, 0.0f, 0.0f);
    EXPECT_FALSE(PieceWithHome(g, 0)->m_blPlaced);
    for (int32_t c = 0; c < 3; ++c)
        RightClick(120.0f, 120.0f);
    EXPECT_EQ(PieceWithHome(g, 0)->m_nTurn, 0);
    DragFromTo(20.0f, 20.0f, 24.0f, 24.0f);
    DragFromTo(24.0f, 24.0f, 24.0f, 24.0f);
    EXPECT_TRUE(PieceWithHome(g, 0)->m_blPlaced);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->Effects().GetCount(), 1);
    EXPECT_EQ(g->GetToPlace(), 3);
    // Exactly epsilon away in x is not placed; 4 away is.
    DragHome(1, 5.0f, 0.0f);
    EXPECT_FALSE(PieceWithHome(g, 1)->m_blPlaced);
    DragFromTo(65.0f, 20.0f, 64.0f, 20.0f);
    EXPECT_TRUE(PieceWithHome(g, 1)->m_blPlaced);
    // Placed pieces are drawn first (behind) and are no longer picked.
    EXPECT_TRUE(g->PeekPiece(0)->m_blPlaced);
    EXPECT_TRUE(g->PeekPiece(1)->m_blPlaced);
    EXPECT_FALSE(g->OnMouseLBtnDown(120.0f, 120.0f, 0));
    EXPECT_FALSE(g->OnMouseRBtnDown(160.0f, 120.0f, 0));
    // A drag that would take the origin out of the rect (less half a piece) leaves the piece.
    level->OnMouseMove(CGVec2(100.0f + 120.0f, 250.0f), 0);
    level->OnMouseLBtnDown(CGVec2(100.0f + 120.0f, 250.0f), 0);
    level->OnMouseMove(CGVec2(100.0f + 120.0f, 100.0f + 195.0f), 0);
    EXPECT_FLOAT_EQ(PieceWithHome(g, 2)->GetOrigin().y, 150.0f);
    level->OnMouseLBtnUp(CGVec2(100.0f + 120.0f, 100.0f + 195.0f), 0);
    DragHome(2, -3.0f, 2.0f);
    EXPECT_FALSE(Done(g));
    DragHome(3, 0.0f, 0.0f);
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->Effects().GetCount(), 4);
    EXPECT_FALSE(g->IsInputConsumed());
}

TEST_F(Jigsaw, SolveCompletesWithoutEffectsAndEditingModeSetsTheStarts) {
    CGPuzzleLevelObject* g = Make();
    StartLevel();
    LayOut(g);
    g->m_blEditingMode = true;
    DragHome(2, 0.0f, 0.0f);
    Piece* piece = PieceWithHome(g, 2);
    EXPECT_FALSE(piece->m_blPlaced);
    EXPECT_FLOAT_EQ(piece->m_vDefaultPos.x, 0.0f);
    EXPECT_FLOAT_EQ(piece->m_vDefaultPos.y, 0.0f);
    DragFromTo(20.0f, 60.0f, 50.0f, 100.0f);
    EXPECT_FLOAT_EQ(piece->m_vDefaultPos.x, 30.0f);
    EXPECT_FLOAT_EQ(piece->m_vDefaultPos.y, 40.0f);
    RightClick(150.0f, 200.0f);
    EXPECT_EQ(piece->m_nDefaultAngle, 1);
    g->m_blEditingMode = false;
    g->m_blRandomPos = false;
    g->Shuffle();
    EXPECT_FLOAT_EQ(piece->m_vOffset.x, 30.0f);
    EXPECT_EQ(piece->m_nTurn, 1);

    EXPECT_TRUE(SendCmd(u"jig", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->Effects().GetCount(), 0);
    EXPECT_TRUE(Playing(g->PeekSound()));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(g->PeekPiece(i)->m_blPlaced);
        EXPECT_EQ(g->PeekPiece(i)->m_nTurn, 0);
    }
}

TEST_F(Jigsaw, ALevelSavedWithTwoPiecesPlacedReloadsThemAndTwoMoreDragsComplete) {
    CGPuzzleLevelObject* g = Make();
    StartLevel();
    LayOut(g);
    DragHome(0, 1.0f, 1.0f);
    DragHome(1, -1.0f, 0.0f);
    ASSERT_EQ(g->GetToPlace(), 2);
    auto* back = SaveAndReload<CGPuzzleLevelObject>(u"jig");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetToPlace(), 2);
    EXPECT_TRUE(PieceWithHome(back, 0)->m_blPlaced);
    EXPECT_TRUE(PieceWithHome(back, 1)->m_blPlaced);
    for (int32_t k : {2, 3}) {
        const float x = 130.0f + 45.0f * static_cast<float>(k);
        back->OnMouseLBtnDown(x, 250.0f, 0);
        back->OnMouseOver(100.0f + kHome[k][0], 100.0f + kHome[k][1], 0);
        back->OnMouseLBtnUp(100.0f + kHome[k][0], 100.0f + kHome[k][1], 0);
    }
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGPuzzleLevelObject::Load");
    CGMemFile base(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(base));
    // After the version, the ID "jig", the position and the rect.
    const size_t countAt = base.GetSize(false) + 4 + 10 + 12 + 20;
    ExpectHostileCountsRefused(record, countAt);
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 3))); // the first geometry's class word
    EXPECT_TRUE(LogHas(u"piece geometry"));
    const size_t presenceAt = ParticlePresenceAt(*g, g->m_pPSEffect);
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 99)));
    EXPECT_TRUE(LogHas(u"particle effect"));
}

} // namespace
