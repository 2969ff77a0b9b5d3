// Colour muddle, played through the level: a game at (100, 100) with four balls of radius 10 (a
// 20-wide square look) at (0, 0), (60, 0), (120, 0) and (0, 60) of the game and three edges, the
// last naming a ball that does not exist; the game rect reaches 500 right and down of it. The physics runs on
// a test clock that each step advances by hand.
#include "engine/minigames/physics_misc/game_color_muddle2_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace minigametest;

constexpr float kX = 100.0f;
constexpr float kY = 100.0f;
constexpr float kBalls[4][2] = {{0, 0}, {60, 0}, {120, 0}, {0, 60}};

class ColorMuddle : public CMiniGameTest {
protected:
    CGGameColorMuddle2LevelObject* MakeGame(bool edgeTexture = true) {
        auto* g = Place<CGGameColorMuddle2LevelObject>(10024, u"muddle", kX, kY);
        g->m_rcGame = CGRect{-100.0f, -100.0f, 500.0f, 500.0f, 0.0f};
        g->SetPhysicsClock([this] { return m_nNow; });
        renderfix::QuadGeometrySpec spec;
        spec.simpleMaterial = true;
        spec.build = true;
        CGExpSimpleGeometryR* look = renderfix::MakeQuadGeometry(Renderer(), spec);
        g->AddGeometry(look, nullptr);
        ReleaseRef(look);
        for (const auto& b : kBalls)
            g->AddBall(b[0], b[1], 0);
        g->AddEdge(0, 1);
        g->AddEdge(1, 2);
        g->AddEdge(2, 9);
        if (edgeTexture) g->m_strTexEdgeFilename.Assign(Picture("edge.png", 8, 8).c_str());
        g->PrecacheResources(Renderer(), Sound());
        return g;
    }
    // Advances the physics clock and runs one update.
    void Advance(float seconds) {
        m_nNow += static_cast<int64_t>(seconds * 1e9);
        level->OnTimeUpdate(seconds);
    }
    static CGVec2 Force(CGGamePhysics2DObjectMaterialPoint* b) {
        CGVec2 f;
        return b->GetForce(f);
    }
    int64_t m_nNow = 1'000'000'000;
};

TEST_F(ColorMuddle, ADraggedBallIsPulledTowardsThePointerAndCoastsAfterRelease) {
    CGGameColorMuddle2LevelObject* g = MakeGame();
    StartLevel();
    ASSERT_NE(g->PeekEngine(), nullptr);
    EXPECT_FLOAT_EQ(g->GetBall(0)->GetRadius(), 10.0f);
    // Press ball 0 and move far to the right: a pull of 50 x 140.
    Move(kX, kY);
    level->OnMouseLBtnDown(CGVec2(kX, kY), 0);
    EXPECT_EQ(g->GetSelected(), 0);
    Move(kX + 300.0f, kY);
    EXPECT_FLOAT_EQ(Force(g->GetBall(0)).x, 7000.0f);
    EXPECT_FLOAT_EQ(Force(g->GetBall(0)).y, 0.0f);
    // Inside the ball the velocity is set straight to 50 times the offset.
    Move(kX + 3.0f, kY + 4.0f);
    EXPECT_FLOAT_EQ(g->GetBall(0)->Velocity().x, 150.0f);
    EXPECT_FLOAT_EQ(g->GetBall(0)->Velocity().y, 200.0f);
    EXPECT_FLOAT_EQ(Force(g->GetBall(0)).x, 150.0f);
    // Released, the ball keeps moving without force and damping slows it.
    level->OnMouseLBtnUp(CGVec2(kX + 3.0f, kY + 4.0f), 0);
    EXPECT_EQ(g->GetSelected(), -1);
    EXPECT_FLOAT_EQ(Force(g->GetBall(0)).x, 0.0f);
    Advance(0.001f);
    const float x1 = g->GetBall(0)->Pos().x;
    const float v1 = g->GetBall(0)->Velocity().Length();
    EXPECT_GT(x1, 0.0f);
    EXPECT_GT(v1, 0.0f);
    EXPECT_LT(v1, 250.0f);
    Advance(0.01f);
    EXPECT_GT(g->GetBall(0)->Pos().x, x1);
    EXPECT_LT(g->GetBall(0)->Velocity().Length(), v1);
    // The pull is renewed by every update while a ball is held.
    level->OnMouseLBtnDown(CGVec2(kX + g->GetBall(1)->Pos().x, kY + g->GetBall(1)->Pos().y), 0);
    EXPECT_EQ(g->GetSelected(), 1);
    g->GetBall(1)->SetForce(0, 0);
    Advance(0.001f);
    EXPECT_NE(Force(g->GetBall(1)).x, 0.0f);
}

TEST_F(ColorMuddle, EdgeCasesOfSelectionPinningEdgesAndCommands) {
    CGGameColorMuddle2LevelObject* g = MakeGame(false);
    // Before Start there is no engine: the mouse changes only the selection and the hover.
    level->OnMouseLBtnDown(CGVec2(kX + 60.0f, kY), 0);
    EXPECT_EQ(g->GetSelected(), 1);
    level->OnMouseLBtnUp(CGVec2(kX + 60.0f, kY), 0);
    StartLevel();
    // A press outside every ball selects nothing; moving then only changes the hover.
    level->OnMouseLBtnDown(CGVec2(kX + 30.0f, kY + 30.0f), 0);
    EXPECT_EQ(g->GetSelected(), -1);
    Move(kX + 120.0f, kY + 5.0f);
    EXPECT_EQ(g->GetHovered(), 2);
    EXPECT_FLOAT_EQ(Force(g->GetBall(2)).x, 0.0f);
    level->OnMouseLBtnUp(CGVec2(kX, kY), 0);
    // The fourth ball is pinned by its mass; the others keep theirs.
    EXPECT_FLOAT_EQ(g->GetBall(3)->GetMass(), 1e10f);
    EXPECT_FLOAT_EQ(g->GetBall(2)->GetMass(), 1.0f);
    // The edge with a missing ball takes no part: four balls and two links.
    EXPECT_EQ(g->PeekEngine()->GetBodyCount(), 6);
    // Without an edge texture nothing but the balls is drawn; skip and events change nothing.
    EXPECT_EQ(g->PeekEdgeTexture(), nullptr);
    EXPECT_EQ(Draw(), 0); // no edge lines
    const uint32_t flags = g->m_nFlags;
    SendCmd(u"muddle", kMiniGameCmdDoSkip);
    SendCmdString(u"muddle", u"skip_btn");
    SendCmdString(u"muddle", nullptr);
    testsupport::SBoolValue skip(true);
    EXPECT_TRUE(g->SetParam(u"m_btnSkip", skip));
    EXPECT_EQ(g->m_nFlags, flags);
    EXPECT_FLOAT_EQ(g->GetBall(0)->Pos().x, 0.0f);
    // Friction reaches the running engine.
    testsupport::SFloatValue friction(0.5f);
    EXPECT_TRUE(g->SetParam(u"m_fFriction", friction));
    EXPECT_FLOAT_EQ(g->PeekEngine()->GetDamping(), 0.5f);
}

TEST_F(ColorMuddle, TheListsAreEditedAsNumberedArrays) {
    CGGameColorMuddle2LevelObject* g = MakeGame(false);
    EXPECT_EQ(g->GetArrayElementType(u"m_arrBalls"), EPT_OBJECT);
    EXPECT_EQ(g->AddArrayElement(u"m_arrBalls"), 4);
    // Inserted at 1, a ball takes number 1 and the numbers after it go up by one.
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrBalls", 1));
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrBalls", 6));
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < g->GetArraySize(u"m_arrBalls"); ++i)
        numbers.push_back(g->GetBall(i)->m_nNodeID);
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(g->GetBall(2)->Pos().x, 60.0f);
    // A new edge names no balls; an empty list takes an insert at any index with number 0.
    EXPECT_EQ(g->AddArrayElement(u"m_arrEdges"), 3);
    CEditParamValue v;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrEdges", 3, v));
    auto edge = TRefPtr<CEditParams>::Adopt(v.GetObject());
    EXPECT_EQ(static_cast<CGGameColorMuddle2LevelObject::CGGraphEdge2*>(edge.Get())->m_nBall_1, -1);
    // Element properties.
    CEditParamValue pos;
    ASSERT_TRUE(g->GetBall(2)->GetParam(u"m_vPos", pos));
    EXPECT_FLOAT_EQ(pos.m_v2Value.x, 60.0f);
    EXPECT_EQ(edge->GetParamType(u"m_nBall_2"), EPT_INT);
    CEditParamValue lookValue;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrGeometry", 0, lookValue));
    auto look = TRefPtr<CEditParams>::Adopt(lookValue.GetObject());
    EXPECT_EQ(look->GetParamObjectClassID(u"m_pGeomOver"), 768);
    CEditParamValue norm;
    ASSERT_TRUE(look->GetParam(u"m_pGeomNorm", norm));
    auto normGeometry = TRefPtr<CEditParams>::Adopt(norm.GetObject());
    EXPECT_NE(normGeometry.Get(), nullptr);
    EXPECT_TRUE(g->ClearArray(u"m_arrGeometry"));
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrGeometry", 5));
    EXPECT_EQ(g->GetArraySize(u"m_arrGeometry"), 1);
    EXPECT_TRUE(g->SwapArrayElements(u"m_arrBalls", 0, 5));
    EXPECT_EQ(g->GetBall(0)->m_nNodeID, 5);
    EXPECT_TRUE(g->RemoveArrayElement(u"m_arrBalls", 0));
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrBalls", 5));
    EXPECT_EQ(g->GetBallCount(), 5);
}

// Ball and look ids are stored as they stand: a record whose last id is the largest int reads,
// and the id after it (a ball or look read or inserted next) wraps round to the smallest int.
TEST_F(ColorMuddle, IdsAtTheLargestIntReadAndTheNextWraps) {
    CGGameColorMuddle2LevelObject* g = MakeGame(false);
    g->GetBall(2)->m_nNodeID = INT32_MAX;
    g->AddGeometry(nullptr, nullptr);
    CEditParamValue look;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrGeometry", 0, look));
    auto first = TRefPtr<CEditParams>::Adopt(look.GetObject());
    static_cast<CGGameColorMuddle2LevelObject::CGGeometry2*>(first.Get())->m_nID = INT32_MAX;
    auto* back = SaveAndReload<CGGameColorMuddle2LevelObject>(u"muddle");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBall(2)->m_nNodeID, INT32_MAX);
    EXPECT_EQ(back->GetBall(3)->m_nNodeID, 3);
    ASSERT_TRUE(back->GetArrayElement(u"m_arrGeometry", 0, look));
    auto readLook = TRefPtr<CEditParams>::Adopt(look.GetObject());
    EXPECT_EQ(static_cast<CGGameColorMuddle2LevelObject::CGGeometry2*>(readLook.Get())->m_nID, INT32_MAX);
    // Inserted before the ball at the largest int, a ball takes its number and moves it on: round.
    ASSERT_TRUE(back->InsertArrayElement(u"m_arrBalls", 2));
    EXPECT_EQ(back->GetBall(2)->m_nNodeID, INT32_MAX);
    EXPECT_EQ(back->GetBall(3)->m_nNodeID, INT32_MIN);
}

TEST_F(ColorMuddle, EdgesAreDrawnOnlyWithTheirTexture) {
    CGGameColorMuddle2LevelObject* with = MakeGame(true);
    StartLevel();
    ASSERT_NE(with->PeekEdgeTexture(), nullptr);
    const int32_t withEdges = Draw();
    with->m_strTexEdgeFilename.Assign(u"");
    with->LoadEdgeTexture();
    // Two edges have both balls; the third is not drawn.
    EXPECT_EQ(Draw(), withEdges - 2);
}

TEST_F(ColorMuddle, ASavedGameMidDragRoundTripsAndBadRecordsAreRefused) {
    CGGameColorMuddle2LevelObject* g = MakeGame();
    StartLevel();
    level->OnMouseLBtnDown(CGVec2(kX, kY), 0);
    Move(kX + 300.0f, kY + 100.0f);
    Advance(0.02f);
    const CGVec2 moved = g->GetBall(0)->Pos();
    EXPECT_GT(moved.x, 0.0f);
    auto* back = SaveAndReload<CGGameColorMuddle2LevelObject>(u"muddle");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBallCount(), 4);
    EXPECT_EQ(back->GetEdgeCount(), 3);
    EXPECT_FLOAT_EQ(back->GetBall(0)->Pos().x, moved.x);
    EXPECT_FLOAT_EQ(back->GetBall(0)->Pos().y, moved.y);
    EXPECT_EQ(back->PeekEngine(), nullptr);

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameColorMuddle2LevelObject::Load");
    // The ball count (4, then the first ball's version 1 and number 0), the edge count after four
    // 20-byte balls and the look count after three 12-byte edges.
    const uint8_t balls[] = {4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(balls), std::end(balls));
    ASSERT_NE(at, record.end());
    const size_t ballCount = static_cast<size_t>(at - record.begin());
    for (size_t offset : {ballCount, ballCount + 84, ballCount + 84 + 40})
        ExpectHostileCountsRefused(record, offset);
    Bytes main;
    EXPECT_TRUE(StateRoundTrip(*g, &main));
    EXPECT_FALSE(main.empty());
}

} // namespace
