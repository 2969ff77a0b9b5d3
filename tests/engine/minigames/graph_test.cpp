// The token-graph puzzle, played through the level: six nodes on a circle of radius 100 about
// (300, 300), tokens 40 wide; node i holds token i, node 5 is meant to end empty, and each node
// links to the node after it, the node before it and the opposite node, in that order. The seed's shuffle is
// replayed from the generator and undone by clicking the tokens back.
#include "engine/minigames/rotation/game_graph_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>

namespace {

using namespace minigametest;
using CGGraphNode = CGGameGraphLevelObject::CGGraphNode;

constexpr float kCentre = 300.0f;
constexpr uint32_t kSeed = 3; // its ten shifts pass no solved arrangement
constexpr int32_t kShift = 10;

class Graph : public CMiniGameTest {
protected:
    // A graph of n nodes (true ids 0 .. n - 2 and -1 last, or all numbered when noEmpty), each
    // linked to its ring neighbours and the node opposite.
    CGGameGraphLevelObject* MakeGame(int32_t n = 6, int32_t shift = kShift, bool noEmpty = false) {
        auto* g = Place<CGGameGraphLevelObject>(52, u"graph", kCentre, kCentre);
        g->m_fRadius = 100.0f;
        g->m_vRealTileSize = CGVec2{40.0f, 40.0f};
        g->m_nGenerateShift = shift;
        g->m_strTexFilename.Assign(Picture("tokens.png", 384, 128).c_str());
        g->m_strSndEffectFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strCantMoveSndEffectFilename.Assign(SoundFile("cant.wav").c_str());
        g->ReloadTextures();
        g->LoadSounds();
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), i);
            CGGraphNode* node = g->PeekNode(i);
            EXPECT_TRUE(SetInt(*node, u"m_nTrueID", i == n - 1 && !noEmpty ? -1 : i));
            for (int32_t next : {(i + 1) % n, (i + n - 1) % n, (i + n / 2) % n})
                if (next != i) Link(node, next);
        }
        return g;
    }
    static void Link(CGGraphNode* node, int32_t to) {
        const int32_t j = node->AddArrayElement(u"m_arrNeighbours");
        testsupport::SIntValue v(to);
        EXPECT_TRUE(node->SetArrayElement(u"m_arrNeighbours", j, v));
    }
    static float X(int32_t i) {
        return kCentre + 100.0f * std::cos(static_cast<float>(i) * 3.1415927f / 3.0f);
    }
    static float Y(int32_t i) {
        return kCentre + 100.0f * std::sin(static_cast<float>(i) * 3.1415927f / 3.0f);
    }
    void ClickNode(int32_t i) { Click(X(i), Y(i)); }
    // The shuffle's moves (the node the token came into), replayed from the seed.
    static std::vector<int32_t> ReplayedInto() {
        SeedRandom(kSeed);
        std::vector<int32_t> into;
        int32_t empty = 5;
        for (int32_t round = 0; round < kShift; ++round) {
            into.push_back(empty);
            const int32_t next[3] = {(empty + 1) % 6, (empty + 5) % 6, (empty + 3) % 6};
            empty = next[RandomValue() % 3];
        }
        return into;
    }
    static std::vector<int32_t> Tokens(const CGGameGraphLevelObject* g) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < g->GetNodeCount(); ++i)
            ids.push_back(g->PeekNode(i)->m_nCurID);
        return ids;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(Graph, TheSeedsShiftsUndoneAlongTheListsSolveItAndTheWinningMoveCompletesBeforeItsSlide) {
    CGGameGraphLevelObject* g = MakeGame();
    SeedRandom(kSeed);
    StartLevel();
    const std::vector<int32_t> into = ReplayedInto();
    ASSERT_GT(g->GetMisplaced(), 0);
    for (size_t i = into.size(); i-- > 0;) {
        ASSERT_FALSE(Done(g)) << i;
        ClickNode(into[i]);
    }
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetMisplaced(), 0);
    EXPECT_EQ(g->GetMoving(), into[1]); // the last token slides home
    EXPECT_FLOAT_EQ(g->GetMoveTime(), 0.5f);
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    EXPECT_FALSE(g->IsInputConsumed());
    // Six tokens on six nodes but the empty one: five quads.
    EXPECT_EQ(Draw(), 5);
    Tick(0.5f);
    EXPECT_EQ(g->GetMoving(), -1);
}

TEST_F(Graph, TheEmptyNodeCannotMoveAndAClickDuringASlideStartsTheNextAtOnce) {
    CGGameGraphLevelObject* g = MakeGame();
    SeedRandom(kSeed);
    StartLevel();
    int32_t empty = -1;
    for (int32_t i = 0; i < 6; ++i)
        if (g->PeekNode(i)->m_nCurID == -1) empty = i;
    ASSERT_GE(empty, 0);
    const std::vector<int32_t> before = Tokens(g);
    ClickNode(empty);
    EXPECT_EQ(Tokens(g), before);
    EXPECT_TRUE(Playing(g->PeekCantMoveSound()));
    EXPECT_FALSE(Playing(g->PeekMoveSound()));

    const int32_t first = (empty + 1) % 6, second = (empty + 2) % 6;
    ClickNode(first);
    EXPECT_EQ(g->GetMoving(), empty);
    Tick(0.2f);
    ClickNode(second);
    EXPECT_EQ(g->GetMoving(), first);
    EXPECT_FLOAT_EQ(g->GetMoveTime(), 0.5f);
    EXPECT_EQ(g->PeekNode(empty)->m_nCurID, before[first]);
    EXPECT_EQ(g->PeekNode(first)->m_nCurID, before[second]);
    EXPECT_EQ(g->PeekNode(second)->m_nCurID, -1);
    // Hovering a token picks its second picture row; the moving node is never hovered.
    Move(X(first), Y(first));
    EXPECT_NE(g->GetHover(), first);
    Move(X(empty), Y(empty));
    EXPECT_EQ(g->GetHover(), empty);
}

TEST_F(Graph, ListsAreDirectedAndIndexesNamingNoNodeAreSkipped) {
    CGGameGraphLevelObject* g = MakeGame(6, 1);
    SeedRandom(kSeed);
    StartLevel();
    // One shift: the hole is now a neighbour of node 5.
    int32_t hole = -1;
    for (int32_t i = 0; i < 6; ++i)
        if (g->PeekNode(i)->m_nCurID == -1) hole = i;
    ASSERT_GE(hole, 0);
    // Node 5 lists only a stray index: its token cannot move.
    CGGraphNode* five = g->PeekNode(5);
    ASSERT_TRUE(five->ClearArray(u"m_arrNeighbours"));
    Link(five, 99);
    EXPECT_EQ(std::u16string(five->GetDisplayText()), u" -> 99 ");
    ClickNode(5);
    EXPECT_EQ(g->PeekNode(hole)->m_nCurID, -1);
    // With the stray index first and the hole after it, the token moves.
    Link(five, hole);
    ClickNode(5);
    EXPECT_EQ(g->PeekNode(5)->m_nCurID, -1);
    EXPECT_TRUE(Done(g));
}

TEST_F(Graph, AShuffleWithoutAnEmptyNodeOrBackToSolvedLeavesNothingToPlay) {
    struct SCase {
        int32_t nodes, shift;
        bool noEmpty;
        int32_t misplaced;
    };
    for (const SCase c :
         {SCase{6, 10, true, 0}, SCase{2, 2, false, 0}, SCase{2, 1, false, 2}, SCase{2, 0, false, 0}}) {
        CGGameGraphLevelObject* g = MakeGame(c.nodes, c.shift, c.noEmpty);
        g->Start();
        EXPECT_EQ(g->GetMisplaced(), c.misplaced) << c.nodes << " " << c.shift;
        if (c.misplaced == 0) {
            const std::vector<int32_t> before = Tokens(g);
            ClickNode(0);
            EXPECT_EQ(Tokens(g), before);
            EXPECT_FALSE(Done(g));
        }
        Move(1000.0f, 1000.0f);
        cur->RemoveChild(g);
    }
    // No nodes: nothing drawn, clicks taken harmlessly, the bounds the position alone.
    CGGameGraphLevelObject* g = MakeGame(0);
    g->Start();
    EXPECT_EQ(Draw(), 0);
    EXPECT_TRUE(g->OnMouseLBtnDown(kCentre, kCentre, 0));
    CGRect rc;
    ASSERT_TRUE(g->GetBoundingRect(&rc, false));
    EXPECT_EQ(rc.left, kCentre);
    EXPECT_EQ(rc.bottom, kCentre);
}

TEST_F(Graph, ASavedLevelKeepsTheArrangementAndRecordsRefuseCutsAndHostileCounts) {
    CGGameGraphLevelObject* g = MakeGame();
    SeedRandom(kSeed);
    StartLevel();
    const std::vector<int32_t> into = ReplayedInto();
    ClickNode(into.back());
    auto* back = SaveAndReload<CGGameGraphLevelObject>(u"graph");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Tokens(back), Tokens(g));
    EXPECT_EQ(back->GetMisplaced(), g->GetMisplaced());
    for (size_t i = into.size() - 1; i-- > 0;)
        back->OnMouseLBtnDown(X(into[i]), Y(into[i]), 0);
    EXPECT_EQ(back->GetMisplaced(), 0);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameGraphLevelObject::Load");
    // Six nodes of 48 bytes (three neighbours each) after their count; the last node's neighbour
    // count before its three indexes.
    ExpectHostileCountsRefused(record, record.size() - 6 * 48 - 4);
    ExpectHostileCountsRefused(record, record.size() - 16);
}

} // namespace
