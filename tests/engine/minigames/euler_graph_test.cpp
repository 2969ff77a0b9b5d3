// The one-stroke graph puzzle, played through the level: a square 0-1-2-3 (side 100, node 0 at the
// object's position (200, 200)) with the diagonal 0-2; node 0 lists 1, 3 and 2, node 1 lists 2,
// node 2 lists 3. Five edges.
#include "engine/minigames/rotation/game_euler_graph_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace minigametest;
using CGEulerNode = CGGameEulerGraphLevelObject::CGGraphNode;

constexpr float kOrigin = 200.0f;
constexpr float kNodeX[4] = {0.0f, 100.0f, 100.0f, 0.0f};
constexpr float kNodeY[4] = {0.0f, 0.0f, 100.0f, 100.0f};

class EulerGraph : public CMiniGameTest {
protected:
    CGGameEulerGraphLevelObject* MakeGame(bool edges = true) {
        auto* g = Place<CGGameEulerGraphLevelObject>(10009, u"euler", kOrigin, kOrigin);
        g->m_strSndEffectFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strCantMoveSndEffectFilename.Assign(SoundFile("cant.wav").c_str());
        g->m_strTexDisableFilename.Assign(Picture("edge.png", 32, 32).c_str());
        g->m_strTexSelectedFilename.Assign(Picture("drawn.png", 32, 32).c_str());
        g->ReloadTextures();
        g->LoadSounds();
        CGExpSimpleGeometryR* vertex = turningtest::Square(Renderer(), 10.0f, u"vertex");
        CEditParamValue v;
        v.m_nType = EPT_OBJECT;
        v.SetObject(vertex);
        EXPECT_TRUE(g->SetParam(u"m_pGeomVertNormal", v));
        ReleaseRef(vertex);
        const std::vector<std::vector<int32_t>> lists = {{1, 3, 2}, {2}, {3}, {}};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 1);
            CGEulerNode* node = g->PeekNode(i);
            node->m_nID = i;
            node->m_vPos = CGVec2{kNodeX[i], kNodeY[i]};
            for (int32_t to : edges ? lists[static_cast<size_t>(i)] : std::vector<int32_t>{}) {
                EXPECT_EQ(node->AddArrayElement(u"m_arrNeighbours"), 1);
                testsupport::SIntValue n(to);
                EXPECT_TRUE(
                    node->SetArrayElement(u"m_arrNeighbours", node->GetArraySize(u"m_arrNeighbours") - 1, n));
            }
        }
        StartLevel();
        return g;
    }
    void ClickNode(int32_t i) { Click(kOrigin + kNodeX[i], kOrigin + kNodeY[i]); }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    // Stops both sounds so that the next click shows which one it played.
    static void Hush(CGGameEulerGraphLevelObject* g) {
        for (CGBassSound* s : {g->PeekMoveSound(), g->PeekCantMoveSound()})
            if (s && s->IsPlaying()) s->StopNow();
    }
};

TEST_F(EulerGraph, ClicksAlongEveryEdgeOnceDrawFiveEdgesAndComplete) {
    CGGameEulerGraphLevelObject* g = MakeGame();
    ASSERT_EQ(g->GetEdges().size(), 5u);
    const int32_t clicks[] = {0, 1, 2, 3, 0, 2};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(Done(g)) << i;
        ClickNode(clicks[i]);
        EXPECT_EQ(g->GetPath().size(), i) << i;
    }
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->GetCurrentNode(), -1);
    // Solved: clicks change nothing.
    ClickNode(1);
    EXPECT_EQ(g->GetPath().size(), 5u);
    // Five edges and five drawn over them; four nodes.
    EXPECT_GE(Draw(), 10);
}

TEST_F(EulerGraph, TheStartTheCantMoveSoundUsedEdgesAndUndoingToTheStart) {
    CGGameEulerGraphLevelObject* g = MakeGame();
    // The first click picks the start with the move sound; a second on it gives the start up.
    ClickNode(1);
    EXPECT_EQ(g->GetCurrentNode(), 1);
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_TRUE(g->GetPath().empty());
    Hush(g);
    ClickNode(1);
    EXPECT_EQ(g->GetCurrentNode(), -1);
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));

    ClickNode(0);
    ClickNode(1);
    ClickNode(2);
    ASSERT_EQ(g->GetPath().size(), 2u);
    // On the current node with a path: only the sound.
    Hush(g);
    ClickNode(2);
    EXPECT_EQ(g->GetCurrentNode(), 2);
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));
    // Along the diagonal to 0, then 0-1 is used and not the last: nothing, no sound.
    ClickNode(0);
    Hush(g);
    ClickNode(1);
    EXPECT_EQ(g->GetCurrentNode(), 0);
    EXPECT_EQ(g->GetPath().size(), 3u);
    EXPECT_FALSE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(Playing(g->PeekCantMoveSound()));
    // The hover shows 3 reachable from 0, and 1 not; 2 (the last edge back) reachable.
    for (const auto& [node, reachable] : {std::pair{3, true}, std::pair{1, false}, std::pair{2, true}}) {
        Move(kOrigin + kNodeX[node], kOrigin + kNodeY[node]);
        EXPECT_EQ(g->GetHoverNode(), node);
        EXPECT_EQ(g->IsHoverReachable(), reachable) << node;
    }
    // Back along the last edges to the start, which stays current.
    for (int32_t node : {2, 1, 0})
        ClickNode(node);
    EXPECT_TRUE(g->GetPath().empty());
    EXPECT_EQ(g->GetCurrentNode(), 0);
    for (const auto& e : g->GetEdges())
        EXPECT_FALSE(e.blUsed);
}

TEST_F(EulerGraph, AnEdgelessGraphIsSolvedByTheSecondClickAndASharedEdgeIsOne) {
    CGGameEulerGraphLevelObject* g = MakeGame(false);
    ClickNode(0);
    EXPECT_FALSE(Done(g));
    ClickNode(3);
    EXPECT_TRUE(Done(g));

    // 1 lists 0 and 0 lists 1 (twice): one edge.
    CGGameEulerGraphLevelObject* h = MakeGame(false);
    for (auto [from, to] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 1}})
        h->PeekNode(from)->m_arrNeighbours.Add(to);
    h->Start();
    EXPECT_EQ(h->GetEdges().size(), 1u);
}

TEST_F(EulerGraph, CommandsResetInAnyCaseAndSkipOnlyExactly) {
    CGGameEulerGraphLevelObject* g = MakeGame();
    ClickNode(0);
    ClickNode(1);
    EXPECT_TRUE(SendCmdString(u"euler", u"ReSeT"));
    EXPECT_TRUE(g->GetPath().empty());
    EXPECT_EQ(g->GetCurrentNode(), -1);
    for (const char16_t* ignored : {u"Skip_Btn", u"BTN_SKIP", u"skip"}) {
        EXPECT_TRUE(SendCmdString(u"euler", ignored));
        EXPECT_FALSE(Done(g));
    }
    EXPECT_TRUE(SendCmdString(u"euler", u"btn_skip"));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetPath().size(), 5u);
}

TEST_F(EulerGraph, ASavedLevelKeepsThePathDrawnAndUsedAndTwoClicksFinishIt) {
    CGGameEulerGraphLevelObject* g = MakeGame();
    for (int32_t node : {0, 1, 2, 3})
        ClickNode(node);
    ASSERT_EQ(g->GetPath().size(), 3u);
    auto* back = SaveAndReload<CGGameEulerGraphLevelObject>(u"euler");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPath().size(), 3u);
    EXPECT_EQ(back->GetCurrentNode(), 3);
    int32_t used = 0;
    for (const auto& e : back->GetEdges())
        used += e.blUsed ? 1 : 0;
    EXPECT_EQ(used, 3);
    const auto press = [&](int32_t node) {
        back->OnMouseLBtnDown(kOrigin + kNodeX[node], kOrigin + kNodeY[node], 0);
    };
    press(0);
    // 0-1 is drawn already: it is not drawn again.
    press(1);
    EXPECT_EQ(back->GetPath().size(), 4u);
    EXPECT_FALSE(back->IsSolved());
    press(2);
    EXPECT_TRUE(back->IsSolved());
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameEulerGraphLevelObject::Load");
    // The current node, three path edges, their count, the solved byte, then the nodes (lists of
    // three, one, one and no neighbours) after their count.
    const size_t pathAt = record.size() - 4 - 3 * 12 - 4;
    const size_t nodesAt = pathAt - 1 - (32 + 24 + 24 + 20) - 4;
    for (size_t at : {pathAt, nodesAt, pathAt - 5})
        ExpectHostileCountsRefused(record, at);

    // A version-2 record carries the mouse geometry after the current node; it answers by name.
    const uint8_t head[] = {3, 0, 0, 0, 5, 0, 0, 0, 'e', 0, 'u', 0, 'l', 0, 'e', 0, 'r', 0};
    const auto at = std::search(record.begin(), record.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, record.end());
    Bytes v2 = Patched(record, static_cast<size_t>(at - record.begin()), 2);
    const Bytes mouse = turningtest::GeometryRecord(g->m_pGeomVertNormal);
    const uint8_t present[4] = {1, 0, 0, 0};
    v2.insert(v2.end(), std::begin(present), std::end(present));
    v2.insert(v2.end(), mouse.begin(), mouse.end());
    CGLevelObject* old = ReadRecord(v2);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetParamType(u"m_pGeomMouse"), EPT_OBJECT);
    EXPECT_EQ(std::u16string(old->GetParamCaption(u"m_pGeomMouse")), u"Geom Mouse");
    CEditParamValue v;
    ASSERT_TRUE(old->GetParam(u"m_pGeomMouse", v));
    CEditParams* geometry = v.GetObject();
    EXPECT_NE(geometry, nullptr);
    ReleaseRef(geometry);
    old->CleanUp();
    old->Release();
}

} // namespace
