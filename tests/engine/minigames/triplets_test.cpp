// The two exchange-sides rows played through the level: free moves (triplets) and directed moves
// with sounds, skip and reset (direct triplets); solutions found by a breadth-first search over the
// row, saved games and damaged records.
#include "engine/minigames/sliding/game_direct_triplets_level_object.h"
#include "engine/minigames/sliding/game_triplets_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/events/record_builder.h"

#include <functional>
#include <map>
#include <queue>

using namespace minigametest;

namespace {

using Row = std::vector<int32_t>;
const Row kStart = {1, 1, 1, 0, 2, 2, 2};
const Row kGoal = {2, 2, 2, 0, 1, 1, 1};

// The shortest list of clicked places from the start to the goal under a move rule (the row after
// a click on a place, or the same row when nothing moves).
std::vector<int32_t> SolveRow(const std::function<Row(const Row&, int32_t)>& click) {
    std::map<Row, std::pair<Row, int32_t>> from;
    std::queue<Row> open;
    from[kStart] = {kStart, -1};
    open.push(kStart);
    while (!open.empty()) {
        const Row row = open.front();
        open.pop();
        if (row == kGoal) {
            std::vector<int32_t> path;
            for (Row at = row; from[at].second >= 0; at = from[at].first)
                path.insert(path.begin(), from[at].second);
            return path;
        }
        for (int32_t p = 0; p < 7; ++p) {
            const Row next = click(row, p);
            if (next == row || from.count(next)) continue;
            from[next] = {row, p};
            open.push(next);
        }
    }
    return {};
}

// The free rule: the empty place within two of the clicked one takes its tile.
Row FreeMove(Row row, int32_t p) {
    for (int32_t q = p - 2; q <= p + 2; ++q) {
        if (q >= 0 && q < 7 && row[static_cast<size_t>(q)] == 0) {
            std::swap(row[static_cast<size_t>(q)], row[static_cast<size_t>(p)]);
            break;
        }
    }
    return row;
}

// The directed rule: kind 1 rightwards, kind 2 leftwards, one step or a jump over one.
Row DirectedMove(Row row, int32_t p) {
    const int32_t kind = row[static_cast<size_t>(p)];
    const int32_t dir = kind == 1 ? 1 : kind == 2 ? -1 : 0;
    for (int32_t d = 1; d <= 2 && dir; ++d) {
        const int32_t q = p + dir * d;
        if (q >= 0 && q < 7 && row[static_cast<size_t>(q)] == 0) {
            std::swap(row[static_cast<size_t>(q)], row[static_cast<size_t>(p)]);
            break;
        }
    }
    return row;
}

Row Kinds(CGTripletsRowBase* g) {
    Row row;
    for (int32_t i = 0; i < 7; ++i)
        row.push_back(g->GetKind(i));
    return row;
}

class Triplets : public CMiniGameTest {
protected:
    // Places 32 x 32, 40 apart, from (100, 100).
    CGGameTripletsLevelObject* MakeRow() {
        auto* g = Place<CGGameTripletsLevelObject>(12, u"tri");
        for (int32_t i = 0; i < 7; ++i)
            g->m_rcTile[i] =
                CGRect{40.0f * static_cast<float>(i), 0, 40.0f * static_cast<float>(i) + 32, 32, 1};
        return g;
    }
    static float X(int32_t place) { return 116.0f + 40.0f * static_cast<float>(place); }

    // Slots of 80 x 80 over a 760 x 100 rect with margins of 10, from (100, 100).
    CGGameDirectTripletsLevelObject* MakeDirect() {
        auto* g = Place<CGGameDirectTripletsLevelObject>(46, u"dir");
        g->m_rcGame = CGRect{0, 0, 760, 100, 0};
        g->m_fTileMargin = 10;
        g->m_fTileWidth = 80;
        g->m_fTileHeight = 80;
        g->m_strSndFilename.Assign(SoundFile("move.wav").c_str());
        g->m_strWrongActionSndFilename.Assign(SoundFile("wrong.wav").c_str());
        g->LoadSounds();
        return g;
    }
    static float SlotX(int32_t slot) { return 150.0f + 110.0f * static_cast<float>(slot); }
};

} // namespace

TEST_F(Triplets, ClicksFoundByASearchExchangeTheSidesAndEveryClickIsTaken) {
    CGGameTripletsLevelObject* g = MakeRow();
    StartLevel();
    EXPECT_TRUE(g->IsInputConsumed());
    // The empty place, a tile too far and a point between places change nothing and are taken.
    for (float x : {X(3), X(0), X(6), X(1) + 20}) {
        EXPECT_TRUE(g->OnMouseLBtnDown(x, 116, 0)) << x;
        EXPECT_EQ(Kinds(g), kStart) << x;
    }
    // No skip.
    SendCmd(u"tri", kMiniGameCmdDoSkip);
    SendCmdString(u"tri", u"skip_btn");
    EXPECT_EQ(Kinds(g), kStart);

    const std::vector<int32_t> clicks = SolveRow(FreeMove);
    ASSERT_FALSE(clicks.empty());
    Row expected = kStart;
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u) << i;
        Click(X(clicks[i]), 116);
        expected = FreeMove(expected, clicks[i]);
        EXPECT_EQ(Kinds(g), expected) << i;
    }
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(g->IsInputConsumed());
    // Moving away keeps the flags; Start puts the row back and keeps them.
    Click(X(2), 116);
    EXPECT_NE(Kinds(g), kGoal);
    StartLevel();
    EXPECT_EQ(Kinds(g), kStart);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
}

TEST_F(Triplets, DrawsTheTilesWithoutATextureAndNothingForAnUnknownLayout) {
    CGGameTripletsLevelObject* g = MakeRow();
    StartLevel();
    EXPECT_EQ(Draw(), 6);
    g->m_nTexType = 3;
    EXPECT_EQ(Draw(), 0);
}

TEST_F(Triplets, SavedGamesAndOlderOrDamagedRecords) {
    CGGameTripletsLevelObject* g = MakeRow();
    StartLevel();
    const std::vector<int32_t> clicks = SolveRow(FreeMove);
    const size_t half = clicks.size() / 2;
    for (size_t i = 0; i < half; ++i)
        Click(X(clicks[i]), 116);
    auto* back = SaveAndReload<CGGameTripletsLevelObject>(u"tri");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Kinds(back), Kinds(g));
    for (size_t i = half; i < clicks.size(); ++i)
        back->OnMouseLBtnDown(X(clicks[i]), 116, 0);
    EXPECT_EQ(Kinds(back), kGoal);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
    ExpectEveryCutRefused(Record(*g), u"CGGameTripletsLevelObject::Load");

    // Version 1 has no layout field: it stays "Square".
    events_test::CRecordBuilder b;
    g->CGLevelObject::Save(b.File());
    b.Int32(1).String(u"old").Float32(0).Float32(0).Float32(0).Float32(50);
    for (int32_t i = 0; i < 7 * 5; ++i)
        b.Float32(0);
    b.String(u"");
    for (int32_t i = 0; i < 7; ++i)
        b.Int32(kGoal[static_cast<size_t>(i)]).Float32(0);
    CGLevelObject* old = ReadRecord(b.GetBytes());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(static_cast<CGGameTripletsLevelObject*>(old)->m_nTexType, 1);
    EXPECT_EQ(Kinds(static_cast<CGGameTripletsLevelObject*>(old)), kGoal);
    old->CleanUp();
    old->Release();
}

TEST_F(Triplets, DirectedMovesSolveADeadEndWaitsForResetAndTheSlotsLieAsLaidOut) {
    CGGameDirectTripletsLevelObject* g = MakeDirect();
    StartLevel();
    // Slot geometry: a pitch of 110, slot 0 from x 10 to 90, slot 6 from 670 to 750, y 10 to 90.
    const CGRect first = g->PlaceRect(0), last = g->PlaceRect(6);
    EXPECT_FLOAT_EQ(first.left, 10);
    EXPECT_FLOAT_EQ(first.right, 90);
    EXPECT_FLOAT_EQ(last.left, 670);
    EXPECT_FLOAT_EQ(last.right, 750);
    EXPECT_FLOAT_EQ(first.top, 10);
    EXPECT_FLOAT_EQ(first.bottom, 90);
    EXPECT_FALSE(g->HitTest(100 + 95, 150, nullptr)); // between slots

    // A dead end: slot 1 jumps to slot 3, slot 0 steps to slot 1; then nothing can move.
    Click(SlotX(1), 150);
    EXPECT_TRUE(Playing(g->PeekMoveSound()));
    Click(SlotX(0), 150);
    const Row dead = {0, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(Kinds(g), dead);
    for (int32_t slot = 0; slot < 7; ++slot) {
        g->PeekWrongSound()->StopNow();
        Click(SlotX(slot), 150);
        EXPECT_TRUE(Playing(g->PeekWrongSound())) << slot;
        EXPECT_EQ(Kinds(g), dead) << slot;
    }
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);

    EXPECT_TRUE(SendCmdString(u"dir", u"reset"));
    EXPECT_EQ(Kinds(g), kStart);
    EXPECT_TRUE(SendCmdString(u"dir", u"Reset")); // case-sensitive: nothing
    const std::vector<int32_t> clicks = SolveRow(DirectedMove);
    ASSERT_EQ(clicks.size(), 15u);
    for (int32_t slot : clicks)
        Click(SlotX(slot), 150);
    EXPECT_EQ(Kinds(g), kGoal);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // From the goal every click is refused with the sound; reset keeps the flags.
    g->PeekWrongSound()->StopNow();
    Click(SlotX(0), 150);
    EXPECT_TRUE(Playing(g->PeekWrongSound()));
    SendCmdString(u"dir", u"reset");
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // The skip puts the goal in place at once.
    EXPECT_TRUE(SendCmd(u"dir", kMiniGameCmdDoSkip));
    EXPECT_EQ(Kinds(g), kGoal);
}

TEST_F(Triplets, DirectTripletsSavedMidGameAndDamagedRecords) {
    CGGameDirectTripletsLevelObject* g = MakeDirect();
    StartLevel();
    const std::vector<int32_t> clicks = SolveRow(DirectedMove);
    for (size_t i = 0; i < 7; ++i)
        Click(SlotX(clicks[i]), 150);
    auto* back = SaveAndReload<CGGameDirectTripletsLevelObject>(u"dir");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Kinds(back), Kinds(g));
    EXPECT_NE(back->PeekMoveSound(), nullptr);
    for (size_t i = 7; i < clicks.size(); ++i)
        back->OnMouseLBtnDown(SlotX(clicks[i]), 150, 0);
    EXPECT_EQ(Kinds(back), kGoal);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
    g->m_strSndFilename.Empty();
    g->m_strWrongActionSndFilename.Empty();
    ExpectEveryCutRefused(Record(*g), u"CGGameDirectTripletsLevelObject::Load");
}
