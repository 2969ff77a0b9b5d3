// The rotating-rings puzzle, played through the level: three square rings about (100, 100), the
// outer 100 wide, the middle 60 and the inner 20 (the last drawn is tested first, so each point
// below hits one ring at any angle).
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/turning/game_rings_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/events/record_builder.h"

#include <cmath>
#include <limits>

namespace {

using namespace minigametest;

// One click turns a ring by this step, a tenth of a half turn, so twenty clicks make a full turn;
// the angles used below are whole multiples of it.
constexpr float kStep = 0.31415927f;
constexpr float kPi = 3.1415927f;
// A point on each ring (outer, middle, inner) and one off the game.
constexpr float kRingX[3] = {145.0f, 120.0f, 100.0f};
// Every probe point lies on the centre's row, so only its distance along x decides which ring it
// lands on.
constexpr float kY = 100.0f;

class Rings : public CMiniGameTest {
protected:
    // The rings are plain squares with the given half-width from the shared turning fixture, built
    // on this test's renderer.
    CGExpSimpleGeometryR* Square(float half, const char16_t* name) {
        return turningtest::Square(Renderer(), half, name);
    }
    // The ring keeps its own references to both geometries, so the ones made here are released
    // straight away; without a hover geometry a null pointer goes in and is released as such.
    void AddSquare(CGGameRingsLevelObject* g, float half, const char16_t* name, bool over = true) {
        CGExpSimpleGeometryR* normal = Square(half, name);
        CGExpSimpleGeometryR* hover = over ? Square(half, u"over") : nullptr;
        g->AddRing(normal, hover);
        ReleaseRef(normal);
        ReleaseRef(hover);
    }
    // Rings are added outer first, so ring indexes 0, 1 and 2 match the entries of kRingX.
    CGGameRingsLevelObject* MakeRings() {
        auto* g = Place<CGGameRingsLevelObject>(25, u"rings", 100.0f, 100.0f);
        AddSquare(g, 50.0f, u"outer");
        AddSquare(g, 30.0f, u"middle");
        AddSquare(g, 10.0f, u"inner");
        return g;
    }
    // A move with the button flag set, which the level treats as a drag of the pressed ring.
    void Drag(float x, float y) { level->OnMouseMove(CGVec2(x, y), 1); }
    // The pointer moves to the point first, so the ring under it is the current one when the press
    // arrives.
    void Press(float x, float y) {
        Move(x, y);
        level->OnMouseLBtnDown(CGVec2(x, y), 0);
    }
    void Release(float x, float y) { level->OnMouseLBtnUp(CGVec2(x, y), 0); }
    // Over the game, then off it: the leave runs the win test.
    void Leave() {
        Move(100.0f, 100.0f);
        Move(400.0f, 400.0f);
    }
    // Rounds to the nearest whole step; for example 19 * kStep gives 19.
    static int32_t Steps(float angle) { return static_cast<int32_t>(std::lround(angle / kStep)); }
};

TEST_F(Rings, ShuffledRingsTakeTwentyMinusTheirStepsInClicksAndTheLastReleaseCompletes) {
    CGGameRingsLevelObject* g = MakeRings();
    StartLevel();
    int32_t total = 0;
    int32_t steps[3];
    for (int32_t i = 0; i < 3; ++i) {
        steps[i] = Steps(g->GetRingAngle(i));
        ASSERT_GE(steps[i], 0);
        ASSERT_LT(steps[i], 20);
        EXPECT_NEAR(g->GetRingAngle(i), static_cast<float>(steps[i]) * kStep, 1e-5f);
        // A ring at step s needs 20 - s clicks to come round to a full turn, and a ring already at
        // zero needs none.
        total += steps[i] ? 20 - steps[i] : 0;
    }
    // The whole test depends on the seeded shuffle turning at least one ring; if it did not, the
    // click loop would do nothing.
    ASSERT_GT(total, 0) << "seed 1 shuffles the rings";
    int32_t done = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // The solved check before each click shows that the win comes only with the last click.
        for (int32_t c = 0; steps[i] && c < 20 - steps[i]; ++c) {
            EXPECT_FALSE(g->IsSolved()) << "solved before click " << done;
            Click(kRingX[i], kY);
            ++done;
        }
    }
    EXPECT_TRUE(g->IsSolved());
    // Both completion flags must be raised, not just one of them.
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g->GetRingAngle(i), 0.0f);
    // Solved: input is ignored.
    Click(kRingX[0], kY);
    EXPECT_EQ(g->GetRingAngle(0), 0.0f);
    EXPECT_EQ(g->GetCurrentRing(), -1);
}

TEST_F(Rings, TheWinTestTakesTheToleranceAroundZeroOrTheFirstRing) {
    struct Case {
        float a[3];
        bool fixedZero;
        bool solved;
    } cases[] = {
        {{0.1f, 6.2f, 0.0f}, true, true},
        {{0.2f, 0.0f, 0.0f}, true, false},
        {{kPi, kPi, kPi}, false, true},
        {{kPi, kPi, kPi}, true, false},
        {{kMiniGameTwoPi, 0.0f, 0.0f}, true, true},
    };
    CGGameRingsLevelObject* g = MakeRings();
    // Each case reshuffles first, so a win from the previous case does not carry over before the
    // new angles are set.
    for (const Case& c : cases) {
        g->ShuffleRings();
        g->m_blFixedZeroAngle = c.fixedZero;
        for (int32_t i = 0; i < 3; ++i)
            g->SetRingAngle(i, c.a[i]);
        // The win test runs only when the pointer leaves the game, so the angles set here are
        // judged there. With a fixed zero, 0.1 and 6.2 fall inside the tolerance and 0.2 falls
        // outside it. Without a fixed zero, three equal angles of pi match the first ring.
        Leave();
        EXPECT_EQ(g->IsSolved(), c.solved) << c.a[0] << " fixed " << c.fixedZero;
        if (c.solved) {
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(g->GetRingAngle(i), 0.0f);
        }
    }
}

TEST_F(Rings, AClickAtTheLastStepReachesTwoPiAndTheNextWrapsToOneStep) {
    CGGameRingsLevelObject* g = MakeRings();
    // With a zero tolerance and rings 1 and 2 at different angles, none of the clicks below can
    // count as a win.
    g->m_blFixedZeroAngle = false;
    g->m_fRingAngleEpsilon = 0.0f;
    g->SetRingAngle(0, 19.0f * kStep);
    g->SetRingAngle(1, 1.0f);
    g->SetRingAngle(2, 2.0f);
    // 19 steps plus one click lands on exactly 2pi, which is not wrapped to zero; the click after
    // that wraps to a single step.
    Click(kRingX[0], kY);
    EXPECT_NEAR(g->GetRingAngle(0), kMiniGameTwoPi, 1e-5f);
    Click(kRingX[0], kY);
    EXPECT_NEAR(g->GetRingAngle(0), kStep, 1e-5f);
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(Rings, APressAndReleaseTurnsOneStepButAMoveAndReturnDoesNot) {
    CGGameRingsLevelObject* g = MakeRings();
    for (int32_t i = 0; i < 3; ++i)
        g->SetRingAngle(i, 1.0f);
    Press(kRingX[0], kY);
    Release(kRingX[0], kY);
    EXPECT_NEAR(g->GetRingAngle(0), 1.0f + kStep, 1e-5f);
    // A press, a 5 px drag and a return to the same point turn by about nothing, so the release
    // adds no further step and the angle stays within 1e-4 of one step.
    Press(kRingX[0], kY);
    Drag(kRingX[0], kY - 5.0f);
    Drag(kRingX[0], kY);
    Release(kRingX[0], kY);
    EXPECT_NEAR(g->GetRingAngle(0), 1.0f + kStep, 1e-4f);
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(Rings, DraggingRightAboveTheCentreTurnsTheOtherWayFromBelow) {
    CGGameRingsLevelObject* g = MakeRings();
    for (int32_t i = 0; i < 3; ++i)
        g->SetRingAngle(i, 1.0f);
    // 40 px across a ring 100 wide: 0.4 of a half turn.
    Press(100.0f, 55.0f);
    for (float x = 110.0f; x <= 140.0f; x += 10.0f)
        Drag(x, 55.0f);
    Release(140.0f, 55.0f);
    EXPECT_NEAR(g->GetRingAngle(0), 1.0f + 0.4f * kPi, 1e-4f);
    // The same drag below the centre turns the ring the other way by 0.4 pi and brings it back to
    // 1.0, while the middle ring is left alone.
    Press(100.0f, 145.0f);
    for (float x = 110.0f; x <= 140.0f; x += 10.0f)
        Drag(x, 145.0f);
    Release(140.0f, 145.0f);
    EXPECT_NEAR(g->GetRingAngle(0), 1.0f, 1e-4f);
    EXPECT_NEAR(g->GetRingAngle(1), 1.0f, 1e-6f);
}

TEST_F(Rings, TheSkipSolvesAtOnceAndAClickAngleOfZeroShufflesToZero) {
    CGGameRingsLevelObject* g = MakeRings();
    StartLevel();
    // Hovering the centre makes the inner ring current, so the skip is seen to clear the current
    // ring to -1.
    Move(kRingX[2], kY);
    EXPECT_EQ(g->GetCurrentRing(), 2);
    EXPECT_TRUE(SendCmdString(u"rings", u"skip_btn"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->GetCurrentRing(), -1);
    EXPECT_EQ(g->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // With a click angle of zero or below, a shuffle leaves every angle at zero but still makes
    // the board unsolved.
    for (float click : {0.0f, -1.0f}) {
        g->m_fClickAngle = click;
        g->ShuffleRings();
        EXPECT_FALSE(g->IsSolved());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(g->GetRingAngle(i), 0.0f) << click;
    }
}

TEST_F(Rings, ASavedLevelResumesMidGameAndWritesTheSameBytes) {
    CGGameRingsLevelObject* g = MakeRings();
    StartLevel();
    Click(kRingX[1], kY);
    // The middle ring has been turned by one step, so the reloaded angles differ from a fresh
    // shuffle.
    auto* back = SaveAndReload<CGGameRingsLevelObject>(u"rings");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetRingCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->GetRingAngle(i), g->GetRingAngle(i));
    EXPECT_FALSE(back->IsSolved());
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Rings, CutRecordsHostileCountsAndForeignGeometriesAreRefused) {
    CGGameRingsLevelObject* empty = Place<CGGameRingsLevelObject>(25, u"rings");
    // The ring count sits 28 bytes from the end of an empty object's record, and with rings it is
    // at the same offset.
    const size_t countAt = Record(*empty).size() - 28;
    CGGameRingsLevelObject* g = MakeRings();
    StartLevel();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRingsLevelObject::Load");
    // Past the count comes a presence word; the class word after it is patched to 2, and that
    // geometry is refused with a log line.
    ExpectHostileCountsRefused(record, countAt);
    // The first geometry's class word, after the count and its presence word.
    EXPECT_FALSE(Reads(Patched(record, countAt + 8, 2)));
    EXPECT_TRUE(LogHas(u"normal geometry"));
}

TEST_F(Rings, ARingWithoutGeometryIsLeftOutByWriterAndReaderAlike) {
    CGGameRingsLevelObject* g = Place<CGGameRingsLevelObject>(25, u"rings");
    AddSquare(g, 50.0f, u"outer");
    // The ring without geometry is dropped on write, so the reader sees two rings whose angles are
    // 1 and 3.
    g->AddRing(nullptr, nullptr);
    AddSquare(g, 10.0f, u"inner");
    g->SetRingAngle(0, 1.0f);
    g->SetRingAngle(1, 2.0f);
    g->SetRingAngle(2, 3.0f);
    CGLevelObject* o = ReadRecord(Record(*g));
    ASSERT_NE(o, nullptr);
    auto* back = static_cast<CGGameRingsLevelObject*>(o);
    ASSERT_EQ(back->GetRingCount(), 2);
    EXPECT_EQ(back->GetRingAngle(0), 1.0f);
    EXPECT_EQ(back->GetRingAngle(1), 3.0f);
    o->CleanUp();
    o->Release();
}

TEST_F(Rings, OlderRecordsTakeTheCollisionRectFromTheRings) {
    CGGameRingsLevelObject* g = Place<CGGameRingsLevelObject>(25, u"rings");
    TRefPtr<CGExpSimpleGeometryR> square = TRefPtr<CGExpSimpleGeometryR>::Adopt(Square(20.0f, u"only"));
    // A NaN angle in a version 2 record reads back as zero, just like a version 1 record, which
    // carries no angle at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t version;
        float angle;
        float expected;
    } cases[] = {{1, 2.0f, 0.0f}, {2, 2.0f, 2.0f}, {2, nan, 0.0f}};
    for (const Case& c : cases) {
        events_test::CRecordBuilder b;
        g->CGLevelObject::Save(b.File());
        b.Int32(c.version).String(u"old").Float32(5).Float32(6).Float32(0);
        b.Float32(0).Float32(0).Float32(0).Float32(0).Float32(0);
        b.Float32(0.1f).Float32(0.2f).UInt8(1).Int32(1).Int32(1);
        b.Bytes(turningtest::GeometryRecord(square.Get())).Int32(0);
        // Only version 2 adds the ring angle and a trailing word after the geometry and its zero
        // word.
        if (c.version >= 2) b.Float32(c.angle).Int32(0);
        CGLevelObject* o = ReadRecord(b.GetBytes());
        ASSERT_NE(o, nullptr) << c.version;
        auto* old = static_cast<CGGameRingsLevelObject*>(o);
        ASSERT_EQ(old->GetRingCount(), 1);
        EXPECT_EQ(old->GetRingAngle(0), c.expected);
        // The collision and game rects come from the only ring's 20 half-width square.
        EXPECT_EQ(old->m_rcCollizion.left, -20.0f);
        EXPECT_EQ(old->m_rcCollizion.bottom, 20.0f);
        EXPECT_EQ(old->m_rcGame.right, 20.0f);
        o->CleanUp();
        o->Release();
    }
}

TEST(TurningHelpers, TheWrapTakesOneStepAndTheBoundsOfAQuarterTurnLoseTheirDepth) {
    // A full turn of exactly 2pi is kept as it is, while 7 and -1 are moved by one turn into
    // range.
    EXPECT_EQ(WrapGameAngle(kMiniGameTwoPi), kMiniGameTwoPi);
    EXPECT_NEAR(WrapGameAngle(7.0f), 7.0f - kMiniGameTwoPi, 1e-6f);
    EXPECT_NEAR(WrapGameAngle(-1.0f), kMiniGameTwoPi - 1.0f, 1e-6f);
    CGMatrix quarter;
    quarter.SetRotationZ(kPi / 2.0f);
    // A quarter turn about the origin maps x 0..10, y 0..20 onto x -20..0, y 0..10, and the bounds
    // come back with a depth of zero.
    CGRect rc{0.0f, 0.0f, 10.0f, 20.0f, 7.0f};
    rc.TransformBounds(quarter);
    EXPECT_NEAR(rc.left, -20.0f, 1e-4f);
    EXPECT_NEAR(rc.top, 0.0f, 1e-4f);
    EXPECT_NEAR(rc.right, 0.0f, 1e-4f);
    EXPECT_NEAR(rc.bottom, 10.0f, 1e-4f);
    EXPECT_EQ(rc.z, 0.0f);
}

} // namespace
