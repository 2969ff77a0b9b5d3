// The carry-the-shapes-home puzzle played through the level: a game at (100, 100) with a rect of
// 300 x 200, three squares 20 wide authored at (50, 50), (100, 50) and (150, 50) of the puzzle,
// starting 100 lower and spread out (start offsets (0, 100), (40, 100), (80, 100)), epsilon 10.
#include "engine/minigames/pick_place/logic_puzzle_level_object.h"
#include "tests/engine/minigames/effect_game_fixture.h"

namespace {

using namespace minigametest;

constexpr float kHomeX[3] = {50.0f, 100.0f, 150.0f};
constexpr float kStartDX[3] = {0.0f, 40.0f, 80.0f};

class LogicPuzzle : public CEffectGameTest {
protected:
    CGLogicPuzzleLevelObject* Make() {
        auto* g = Place<CGLogicPuzzleLevelObject>(33, u"lp", 100.0f, 100.0f);
        g->m_rcGame = CGRect{0.0f, 0.0f, 300.0f, 200.0f, 0.0f};
        g->m_strSndFilename.Assign(SoundFile("snap.wav").c_str());
        g->LoadSounds();
        g->m_pPSEffect = Particles();
        for (int32_t i = 0; i < 3; ++i) {
            CGExpSimpleGeometryR* square = Square(u"piece", kHomeX[i], 50.0f);
            g->AddPiece(square, CGVec3{kStartDX[i], 100.0f, 0.0f});
            ReleaseRef(square);
        }
        return g;
    }
    // The level point of a puzzle point.
    static float X(float x) { return 100.0f + x; }
    static float Y(float y) { return 100.0f + y; }
    // Picks the piece at its start and puts it down with its centre at (x, y) of the puzzle.
    void Carry(int32_t i, float x, float y) {
        Click(X(kHomeX[i] + kStartDX[i]), Y(150.0f));
        Click(X(x), Y(y));
    }
    static CGVec3 Cur(CGLogicPuzzleLevelObject* g, int32_t i) { return g->PeekPiece(i)->m_vCurPos; }
};

TEST_F(LogicPuzzle, PiecesSnapWithinEpsilonSwapOnAHeldPlaceAndTheLastDropCompletes) {
    CGLogicPuzzleLevelObject* g = Make();
    StartLevel();
    ASSERT_EQ(g->GetPlaces().size(), 3u);
    EXPECT_EQ(g->GetUnsolved(), 3);
    EXPECT_FALSE(g->IsInputConsumed());
    // Exactly epsilon away in x: back to the start.
    Carry(0, 60.0f, 50.0f);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    EXPECT_FLOAT_EQ(Cur(g, 0).y, 100.0f);
    EXPECT_EQ(g->PeekPiece(0)->m_nPlaceIndex, -1);
    // Just inside: it snaps home with the sound and the effect.
    Carry(0, 59.0f, 41.0f);
    EXPECT_FLOAT_EQ(Cur(g, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(Cur(g, 0).y, 0.0f);
    EXPECT_TRUE(g->PeekPiece(0)->m_blOnPlace);
    EXPECT_EQ(g->GetUnsolved(), 2);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_EQ(g->Effects().GetCount(), 1);
    EXPECT_EQ(g->GetPlaces()[0].nElement, 0);
    // Piece 1 dropped on piece 0's place takes it; piece 0 comes out on the mouse there.
    Carry(1, 52.0f, 50.0f);
    EXPECT_EQ(g->GetPlaces()[0].nElement, 1);
    EXPECT_EQ(g->PeekPiece(1)->m_nPlaceIndex, 0);
    EXPECT_FALSE(g->PeekPiece(1)->m_blOnPlace);
    EXPECT_EQ(g->PeekDragged(), g->PeekPiece(0));
    EXPECT_FALSE(g->PeekPiece(0)->m_blOnPlace);
    EXPECT_EQ(g->GetUnsolved(), 3);
    EXPECT_EQ(g->PeekPiece(0)->GetPivot().x, 50.0f);
    // Piece 0 goes on to place 2 (not its own), piece 1 home, then piece 2 and piece 0 home.
    Click(X(150.0f), Y(50.0f));
    EXPECT_EQ(g->GetPlaces()[2].nElement, 0);
    EXPECT_EQ(g->GetPlaces()[0].nElement, 1);
    Click(X(50.0f), Y(50.0f));
    Click(X(100.0f), Y(50.0f));
    EXPECT_TRUE(g->PeekPiece(1)->m_blOnPlace);
    Carry(2, 100.0f, 100.0f);   // nowhere near: back to the start
    Click(X(150.0f), Y(50.0f)); // piece 0 off place 2, onto the mouse
    Click(X(50.0f), Y(50.0f));
    EXPECT_FALSE(Done(g));
    Carry(2, 150.0f, 50.0f);
    EXPECT_EQ(g->GetUnsolved(), 0);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseLBtnDown(X(50.0f), Y(50.0f), 0));
}

TEST_F(LogicPuzzle, TheAnchorMovesTheReferencePointAlongY) {
    struct SCase {
        int32_t anchor;
        float offset;
    };
    // A piece 30 wide and 10 high.
    const SCase cases[] = {{0, -5.0f}, {1, -15.0f}, {2, 0.0f}, {3, 15.0f}, {4, 5.0f}, {7, 0.0f}};
    for (const SCase& c : cases) {
        auto* g = Place<CGLogicPuzzleLevelObject>(33, u"lp");
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-15.0f, -5.0f, 15.0f, 5.0f, 0.0f};
        spec.matrix.SetTranslation(50.0f, 50.0f, 0.0f);
        CGExpSimpleGeometryR* piece = renderfix::MakeQuadGeometry(Renderer(), spec);
        g->AddPiece(piece, CGVec3{0.0f, 100.0f, 0.0f});
        ReleaseRef(piece);
        g->m_nAnchorType = c.anchor;
        g->InitGame();
        ASSERT_EQ(g->GetPlaces().size(), 1u);
        EXPECT_FLOAT_EQ(g->GetPlaces()[0].vPos.y, 50.0f + c.offset) << c.anchor;
        EXPECT_FLOAT_EQ(g->ReferencePoint(g->PeekPiece(0)).y, 150.0f + c.offset) << c.anchor;
        // Dropped 9 below home it still snaps home.
        g->OnMouseLBtnDown(50.0f, 150.0f, 0);
        g->OnMouseOver(50.0f, 59.0f, 0);
        g->OnMouseLBtnDown(50.0f, 59.0f, 0);
        EXPECT_TRUE(g->PeekPiece(0)->m_blOnPlace) << c.anchor;
        cur->RemoveChild(g);
    }
}

TEST_F(LogicPuzzle, ASkipWhileHoldingLeavesThePieceOnTheMouseUntilTheMouseLeaves) {
    CGLogicPuzzleLevelObject* g = Make();
    StartLevel();
    Click(X(50.0f), Y(150.0f));
    ASSERT_EQ(g->PeekDragged(), g->PeekPiece(0));
    EXPECT_TRUE(SendCmd(u"lp", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->PeekDragged(), g->PeekPiece(0));
    Move(X(70.0f), Y(170.0f));
    EXPECT_FLOAT_EQ(Cur(g, 0).x, 20.0f);
    EXPECT_FLOAT_EQ(Cur(g, 0).y, 20.0f);
    g->OnMouseLeave(0.0f, 0.0f, 0);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    EXPECT_FLOAT_EQ(Cur(g, 0).y, 100.0f);
}

TEST_F(LogicPuzzle, TheEditingModeDragsTheStartOffsets) {
    CGLogicPuzzleLevelObject* g = Make();
    g->m_blEditingMode = true;
    StartLevel();
    level->OnMouseMove(CGVec2(X(50.0f), Y(150.0f)), 0);
    level->OnMouseLBtnDown(CGVec2(X(50.0f), Y(150.0f)), 0);
    level->OnMouseMove(CGVec2(X(60.0f), Y(140.0f)), 0);
    level->OnMouseLBtnUp(CGVec2(X(60.0f), Y(140.0f)), 0);
    EXPECT_EQ(g->PeekDragged(), nullptr);
    EXPECT_FLOAT_EQ(g->PeekPiece(0)->m_vDefaultPos.x, 10.0f);
    EXPECT_FLOAT_EQ(g->PeekPiece(0)->m_vDefaultPos.y, 90.0f);
    EXPECT_FLOAT_EQ(Cur(g, 0).x, 10.0f);
}

TEST_F(LogicPuzzle, ASavedLevelLeavesOutPiecesWithoutGeometryAndRecordsRefuseBadIndexes) {
    CGLogicPuzzleLevelObject* g = Make();
    // A piece without a geometry ahead of the others: the record leaves it out and renumbers.
    ASSERT_EQ(g->AddArrayElementOfKind(u"m_arrPuzzle", CGLogicPuzzleElement::kKindID), 3);
    for (int32_t i = 3; i > 0; --i)
        ASSERT_TRUE(g->SwapArrayElements(u"m_arrPuzzle", i, i - 1));
    StartLevel();
    ASSERT_EQ(g->GetPlaces().size(), 3u);
    Carry(0, 50.0f, 50.0f);
    Carry(1, 150.0f, 50.0f);
    auto* back = SaveAndReload<CGLogicPuzzleLevelObject>(u"lp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPieceCount(), 3);
    EXPECT_EQ(back->GetPlaces()[0].nElement, 0);
    EXPECT_EQ(back->GetPlaces()[2].nElement, 1);
    EXPECT_EQ(back->GetUnsolved(), 2);
    // Finish on the read level: piece 1 home, piece 2 home.
    back->OnMouseLBtnDown(X(150.0f), Y(50.0f), 0);
    back->OnMouseOver(X(100.0f), Y(50.0f), 0);
    back->OnMouseLBtnDown(X(100.0f), Y(50.0f), 0);
    back->OnMouseLBtnDown(X(230.0f), Y(150.0f), 0);
    back->OnMouseOver(X(150.0f), Y(50.0f), 0);
    back->OnMouseLBtnDown(X(150.0f), Y(50.0f), 0);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGLogicPuzzleLevelObject::Load");
    // The unsolved count, three places of 16 bytes, their count.
    const size_t placesAt = record.size() - 4 - 48 - 4;
    ExpectHostileCountsRefused(record, placesAt);
    EXPECT_FALSE(Reads(Patched(record, placesAt + 16, 3)));
    EXPECT_FALSE(Reads(Patched(record, placesAt - 4, 5))); // the last piece's place index
    EXPECT_TRUE(LogHas(u"place index"));
    // The particle system's type word follows its presence word, after the anchor type.
    const size_t presenceAt = ParticlePresenceAt(*g, g->m_pPSEffect);
    EXPECT_FALSE(Reads(Patched(record, presenceAt + 4, 99)));
    EXPECT_TRUE(LogHas(u"particle effect"));
}

} // namespace
