// The figure-of-eight puzzle driven by command strings through the VM: turns and their animation,
// the edge cases of the rings, the shuffle replayed backwards, the skip during a turn, settings
// without a puzzle, saved games and damaged records.
#include "engine/minigames/turning/game_eight_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/events/record_builder.h"

#include <cmath>

using namespace minigametest;

namespace {

const char16_t* const kTurnNames[] = {nullptr, u"circle1_left", u"circle1_right", u"circle2_left",
                                      u"circle2_right"};

class Eight : public CMiniGameTest {
protected:
    CGGameEightLevelObject* MakeEight() {
        auto* g = Place<CGGameEightLevelObject>(18, u"e8");
        g->m_fCircleRad = 50;
        g->m_rcBall = CGRect{-8, -8, 8, 8, 0};
        return g;
    }
    std::vector<int32_t> Ring(CGGameEightLevelObject* g, int32_t ring) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < g->m_nBallsCount; ++i)
            v.push_back(g->GetValue(ring, i));
        return v;
    }
    bool Send(int32_t turn) { return SendCmdString(u"e8", kTurnNames[turn]); }
    // Lets a running turn finish: its angle runs out, and the next update ends it.
    void Settle() {
        Tick(0.5f);
        Tick(0.0f);
    }
};

} // namespace

TEST_F(Eight, TurnsMoveTheValuesAndTheSharedBallsFollow) {
    CGGameEightLevelObject* g = MakeEight();
    g->Solve();
    g->ClearCompletion();
    ASSERT_EQ(g->GetZeroCount(), 10);

    // Ring 1 left from the solved layout: every value one place up, shared values copied, no win.
    EXPECT_TRUE(Send(1));
    EXPECT_EQ(Ring(g, 1), std::vector<int32_t>(10, 0));
    EXPECT_EQ(g->GetValue(2, 1), 0);
    EXPECT_EQ(g->GetValue(2, 5), 0);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, 0u);
    Settle();

    // Three quick turns of ring 1 take 1.5 s; a ring-2 turn meanwhile is dropped (still processed).
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Send(1));
    EXPECT_FLOAT_EQ(g->GetRotationLeft(), 3 * 6.28318530718f / 10);
    const std::vector<int32_t> ring2 = Ring(g, 2);
    EXPECT_TRUE(Send(4));
    EXPECT_EQ(Ring(g, 2), ring2);
    Tick(0.5f);
    Tick(0.5f);
    Tick(0.4f);
    EXPECT_EQ(g->GetRotation(), CGGameEightLevelObject::Turn_Circle1Left);
    Tick(0.1f);
    Tick(0.0f);
    EXPECT_EQ(g->GetRotation(), CGGameEightLevelObject::Turn_None);

    // Ring 2 left takes two zeros out of ring 1; ring 2 right brings them back and completes.
    EXPECT_TRUE(Send(3));
    EXPECT_EQ(g->GetZeroCount(), 8);
    Settle();
    EXPECT_TRUE(Send(4));
    EXPECT_EQ(g->GetZeroCount(), 10);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    Settle();
    Send(3);
    Settle();
    Send(4);
    EXPECT_EQ(g->CompleteGame(), 0u);
}

TEST_F(Eight, TheShuffleReplayedBackwardsSolvesItAndASavedGameGoesOn) {
    CGGameEightLevelObject* g = MakeEight();
    g->m_vCircle1Pos = CGVec3{200, 150, 0};
    // The shuffle's turns: 4N draws of RandomValue() % 4 (0 ring 1 left ... 3 ring 2 right).
    SeedRandom(1);
    std::vector<int32_t> turns;
    for (int k = 0; k < 40; ++k)
        turns.push_back(RandomValue() % 4 + 1);
    SeedRandom(1);
    StartLevel();
    ASSERT_LT(g->GetZeroCount(), 10);

    // Ring 2's shared balls lie on ring 1's.
    for (int32_t i : {1, 5}) {
        EXPECT_NEAR(g->BallCentre(2, i).x, g->BallCentre(1, i).x, 1e-3) << i;
        EXPECT_NEAR(g->BallCentre(2, i).y, g->BallCentre(1, i).y, 1e-3) << i;
    }

    const int32_t inverse[] = {0, 2, 1, 4, 3};
    std::vector<int32_t> replay;
    for (auto it = turns.rbegin(); it != turns.rend(); ++it)
        replay.push_back(inverse[*it]);
    for (size_t k = 0; k < replay.size() / 2; ++k) {
        EXPECT_TRUE(Send(replay[k]));
        Settle();
    }
    EXPECT_TRUE(Send(replay[replay.size() / 2]));
    auto* back = SaveAndReload<CGGameEightLevelObject>(u"e8");
    ASSERT_NE(back, nullptr);
    for (int32_t ring : {1, 2})
        EXPECT_EQ(Ring(back, ring), Ring(g, ring));
    EXPECT_EQ(back->GetRotation(), g->GetRotation());
    EXPECT_FLOAT_EQ(back->GetRotationLeft(), g->GetRotationLeft());
    EXPECT_FLOAT_EQ(back->GetCircle2Pos().x, g->GetCircle2Pos().x);
    EXPECT_TRUE(StateRoundTrip(*g));

    for (size_t k = replay.size() / 2; k < replay.size(); ++k) {
        if (k > replay.size() / 2) {
            EXPECT_TRUE(Send(replay[k])) << k;
        }
        Settle();
    }
    EXPECT_EQ(Ring(g, 1), std::vector<int32_t>(10, 0));
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
}

TEST_F(Eight, TheSkipDuringATurnShowsTheSolvedValuesWhileTheBallsGlide) {
    CGGameEightLevelObject* g = MakeEight();
    StartLevel();
    EXPECT_TRUE(Send(3));
    EXPECT_TRUE(SendCmdString(u"e8", nullptr)); // no text: the skip
    EXPECT_EQ(Ring(g, 1), std::vector<int32_t>(10, 0));
    EXPECT_EQ(g->GetZeroCount(), 10);
    EXPECT_EQ(g->GetRotation(), CGGameEightLevelObject::Turn_Circle2Left);
    EXPECT_GT(g->GetRotationLeft(), 0.0f);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // The shared balls are drawn once, with the ring that turns (ring 1 at rest): 18 quads.
    EXPECT_EQ(Draw(), 18);
    Settle();
    EXPECT_EQ(Draw(), 18);
}

TEST_F(Eight, SettingsWithoutAPuzzleShowTheSolvedLayoutAndOnlyTheSkipCompletes) {
    const struct {
        int32_t n, i1, i2;
    } cases[] = {{2, 0, 1}, {10, 3, 3}, {10, 1, 10}, {10, -1, 5}, {0, 1, 5}};
    for (const auto& c : cases) {
        CGGameEightLevelObject* g = MakeEight();
        g->m_nBallsCount = c.n;
        g->m_nIntersectID1 = c.i1;
        g->m_nIntersectID2 = c.i2;
        StartLevel();
        EXPECT_EQ(g->GetZeroCount(), c.n) << c.n << " " << c.i1 << " " << c.i2;
        for (int32_t turn = 1; turn <= 4; ++turn)
            EXPECT_FALSE(g->Turn(turn));
        EXPECT_EQ(g->GetRotation(), 0);
        EXPECT_TRUE(SendCmdString(u"e8", u"skip_btn"));
        EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
        cur->RemoveChild(g);
    }
}

TEST_F(Eight, CutOrHostileRecordsAreRefused) {
    CGGameEightLevelObject* g = MakeEight();
    StartLevel();
    Send(2);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameEightLevelObject::Load");
    // The ball count before the two runs of ten values and the turn fields.
    const size_t countAt = record.size() - 4 - 12 - 4 - 4 - 2 * 10 * 4 - 4;
    ExpectHostileCountsRefused(record, countAt);
    // A turn number outside 0 to 4.
    EXPECT_FALSE(Reads(Patched(record, record.size() - 4 - 12 - 4 - 4, 7)));
}

TEST_F(Eight, AnOlderRecordWithoutBallValuesIsDealtAgain) {
    CGGameEightLevelObject* g = MakeEight();
    events_test::CRecordBuilder b;
    g->CGLevelObject::Save(b.File());
    // Version 3: scale and angle, no ball values, then the turn fields.
    b.Int32(3).String(u"old").Float32(0).Float32(0).Float32(0);
    b.Float32(1).Float32(1).Float32(1).Float32(0);
    b.String(u"");
    b.Float32(-8).Float32(-8).Float32(8).Float32(8).Float32(0);
    b.Float32(0).Float32(0).Float32(0);
    b.Int32(10).Float32(50).Int32(1).Int32(5);
    b.Int32(0).Int32(10).Float32(0).Float32(0).Float32(0).Float32(0);
    CGLevelObject* o = ReadRecord(b.GetBytes());
    ASSERT_NE(o, nullptr);
    auto* old = static_cast<CGGameEightLevelObject*>(o);
    EXPECT_LT(old->GetZeroCount(), 10);
    EXPECT_TRUE(old->Turn(CGGameEightLevelObject::Turn_Circle1Left));
    o->CleanUp();
    o->Release();
}
