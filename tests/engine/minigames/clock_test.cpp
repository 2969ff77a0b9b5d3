// The set-the-clock puzzle, played through the level: a clock at (200, 200) with an hour hand 40
// long and a minute hand 80 long, both pointing at 12 unturned; the true time 7:20, tolerance 2.
#include "engine/minigames/turning/game_clock_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/events/record_builder.h"

#include <cmath>

namespace {

using namespace minigametest;

// The clock's centre on screen.
constexpr float kCx = 200.0f, kCy = 200.0f;
constexpr float kPi = 3.1415927f;

class Clock : public CMiniGameTest {
protected:
    // The quad runs from -length to 0 in y, so the hand stands up from the centre and points at 12
    // before it is turned.
    CGExpSimpleGeometryR* Hand(float length, float half, const char16_t* name) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-half, -length, half, 0.0f, 0.0f};
        spec.name = name;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    CGGameClockLevelObject* MakeClock(int32_t trueHour = 7, int32_t trueMin = 20) {
        auto* g = Place<CGGameClockLevelObject>(17, u"clock", kCx, kCy);
        // The active area is 200 square around the centre, which is more than the 80-long minute
        // hand needs.
        g->m_rcActiveRect = CGRect{-100.0f, -100.0f, 100.0f, 100.0f, 0.0f};
        g->m_nTrueHour = trueHour;
        g->m_nTrueMin = trueMin;
        CGExpSimpleGeometryR* hour = Hand(40.0f, 3.0f, u"hour");
        CGExpSimpleGeometryR* minute = Hand(80.0f, 2.0f, u"minute");
        g->SetHourHand(hour);
        g->SetMinuteHand(minute);
        ReleaseRef(hour);
        ReleaseRef(minute);
        return g;
    }
    void Remove(CGGameClockLevelObject* g) {
        // The pointer leaves the clock before it is removed, so the next case starts with the
        // pointer away from its hands.
        Move(500.0f, 500.0f);
        cur->RemoveChild(g);
    }
    // The point at distance r along the hand standing at angle a (0 = 12, clockwise).
    static void AlongHand(float a, float r, float& x, float& y) {
        x = kCx + r * std::sin(a);
        y = kCy - r * std::cos(a);
    }
    // Presses on the hand at angle a, r from the centre, drags into the middle of the sector of
    // mark (of marks per turn) with the button held, and releases there.
    void DragHand(float a, float r, int32_t mark, int32_t marks) {
        float x, y;
        AlongHand(a, r, x, y);
        Move(x, y);
        level->OnMouseLBtnDown(CGVec2(x, y), 0);
        const float step = 2.0f * kPi / static_cast<float>(marks);
        AlongHand((static_cast<float>(mark) + 0.5f) * step, 60.0f, x, y);
        level->OnMouseMove(CGVec2(x, y), 1);
        level->OnMouseLBtnUp(CGVec2(x, y), 0);
    }
    // An hour mark is π/6 (30°) and a minute mark is π/30 (6°).
    static float HourAngle(int32_t h) { return static_cast<float>(h) * kPi / 6.0f; }
    static float MinuteAngle(int32_t m) { return static_cast<float>(m) * kPi / 30.0f; }
    // All bits of kMiniGameDoneFlags must be set, not just any one of them.
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(Clock, DraggingBothHandsToTheTrueTimeCompletesWithinTheTolerance) {
    struct Case {
        int32_t minute;
        bool done;
    } cases[] = {{17, false}, {18, true}, {20, true}, {22, true}, {23, false}};
    for (const Case& c : cases) {
        CGGameClockLevelObject* g = MakeClock();
        DragHand(0.0f, 30.0f, 7, 12);
        EXPECT_EQ(g->m_nCurHour, 7);
        EXPECT_FALSE(Done(g));
        DragHand(0.0f, 70.0f, c.minute, 60);
        EXPECT_EQ(Done(g), c.done) << c.minute;
        EXPECT_EQ(g->m_nCurMin, c.done ? 20 : c.minute);
        EXPECT_EQ(g->GetDragState(),
                  c.done ? CGGameClockLevelObject::Drag_Solved : CGGameClockLevelObject::Drag_Idle);
        Remove(g);
    }
}

TEST_F(Clock, TheToleranceDoesNotWrapPastTheHour) {
    struct Case {
        int32_t minute;
        bool done;
    } cases[] = {{0, true}, {1, true}, {2, true}, {58, false}, {59, false}};
    for (const Case& c : cases) {
        CGGameClockLevelObject* g = MakeClock(3, 0);
        // Set directly so that only the minute drag is tested.
        g->m_nCurHour = 3;
        g->m_nCurMin = 30;
        // With true time 3:00, minutes 0 to 2 count, but 58 and 59 do not, even though they are
        // within 2 of the hour once it wraps round.
        DragHand(MinuteAngle(30), 70.0f, c.minute, 60);
        EXPECT_EQ(Done(g), c.done) << c.minute;
        Remove(g);
    }
}

TEST_F(Clock, PressesAndDragsFollowTheDragState) {
    CGGameClockLevelObject* g = MakeClock();
    // A press off both hands is taken and leaves the clock idle.
    EXPECT_TRUE(g->OnMouseLBtnDown(kCx + 50.0f, kCy + 50.0f, 0));
    EXPECT_EQ(g->GetDragState(), CGGameClockLevelObject::Drag_Idle);
    // Without the button held a hand never moves.
    float x, y;
    AlongHand(0.0f, 30.0f, x, y);
    Move(x, y);
    level->OnMouseLBtnDown(CGVec2(x, y), 0);
    EXPECT_EQ(g->GetDragState(), CGGameClockLevelObject::Drag_Hour);
    // A point 0.2 rad into hour 5's sector, away from its edges.
    AlongHand(HourAngle(5) + 0.2f, 60.0f, x, y);
    // With button state 0, the hour stays at 0 even while the drag state is Drag_Hour.
    level->OnMouseMove(CGVec2(x, y), 0);
    EXPECT_EQ(g->m_nCurHour, 0);
    level->OnMouseMove(CGVec2(x, y), 1);
    EXPECT_EQ(g->m_nCurHour, 5);
    // The skip mid-drag completes and ends the drag; a solved clock refuses presses.
    EXPECT_TRUE(SendCmd(u"clock", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->m_nCurHour, 7);
    EXPECT_EQ(g->m_nCurMin, 20);
    level->OnMouseMove(CGVec2(x + 1.0f, y), 1);
    EXPECT_EQ(g->m_nCurHour, 7);
    EXPECT_FALSE(g->OnMouseLBtnDown(x, y, 0));
    // An editor set off the true time clears the flags but keeps the state.
    EXPECT_TRUE(SetInt(*g, u"m_nCurHour", 8));
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->GetDragState(), CGGameClockLevelObject::Drag_Solved);
}

TEST_F(Clock, TheToleranceIsSetAsAMinuteCount) {
    CGGameClockLevelObject* g = MakeClock();
    // -5 is stored as 0, 75 as 15, and 3 as it stands.
    for (auto [set, stored] : {std::pair{-5, 0}, std::pair{75, 15}, std::pair{3, 3}}) {
        EXPECT_TRUE(SetInt(*g, u"m_nTrueMinEpsilon", set));
        EXPECT_EQ(g->m_nTrueMinEpsilon, stored) << set;
    }
}

TEST_F(Clock, ASavedClockReadsBackIdleAndCanBeDraggedAgain) {
    CGGameClockLevelObject* g = MakeClock();
    g->m_nTrueMinEpsilon = 4;
    DragHand(0.0f, 30.0f, 7, 12);
    // Minute 21 is within the tolerance of 4, so the clock completes and snaps to 20.
    DragHand(0.0f, 70.0f, 21, 60);
    ASSERT_TRUE(Done(g));
    auto* back = SaveAndReload<CGGameClockLevelObject>(u"clock");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDragState(), CGGameClockLevelObject::Drag_Idle);
    EXPECT_EQ(back->m_nCurHour, 7);
    EXPECT_EQ(back->m_nCurMin, 20);
    EXPECT_EQ(back->m_nTrueMinEpsilon, 4);
    ASSERT_NE(back->PeekHourHand(), nullptr);
    ASSERT_NE(back->PeekMinuteHand(), nullptr);
    float x, y;
    // At minute 20 with r = 70, only the minute hand is reached, since the hour hand is 40 long
    // and points at 7.
    AlongHand(MinuteAngle(20), 70.0f, x, y);
    EXPECT_TRUE(back->OnMouseLBtnDown(x, y, 0));
    EXPECT_EQ(back->GetDragState(), CGGameClockLevelObject::Drag_Minute);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(Clock, CutRecordsForeignGeometriesAndOldVersionsRead) {
    CGGameClockLevelObject* g = MakeClock();
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameClockLevelObject::Load");
    // Version 1: no tolerance (2); a hand of another class word fails the load.
    for (uint32_t classWord : {1u, 7u}) {
        events_test::CRecordBuilder b;
        g->CGLevelObject::Save(b.File());
        // A hand-built version-1 record: the base fields, then the version, ID and position, then
        // the integer fields this test checks afterwards.
        b.Int32(1).String(u"old").Float32(1).Float32(2).Float32(3);
        b.Int32(7).Int32(20).Int32(6).Int32(5).Int32(1);
        // Offset of the hour-hand geometry record, whose first int32 is overwritten with the class
        // word.
        const size_t at = b.GetBytes().size();
        b.Bytes(turningtest::GeometryRecord(g->PeekHourHand())).Int32(0);
        b.Float32(0).Float32(0).Float32(0).Float32(0).Float32(0);
        const Bytes bytes = Patched(b.GetBytes(), at, static_cast<int32_t>(classWord));
        CGLevelObject* o = ReadRecord(bytes);
        // A class word other than 1 fails the whole load and logs the hour hand.
        if (classWord != 1) {
            EXPECT_EQ(o, nullptr);
            EXPECT_TRUE(LogHas(u"hour hand"));
            continue;
        }
        ASSERT_NE(o, nullptr);
        auto* old = static_cast<CGGameClockLevelObject*>(o);
        // Version 1 has no tolerance, so it reads as 2.
        EXPECT_EQ(old->m_nTrueMinEpsilon, 2);
        EXPECT_EQ(old->m_nCurHour, 6);
        EXPECT_NE(old->PeekHourHand(), nullptr);
        EXPECT_EQ(old->PeekMinuteHand(), nullptr);
        o->CleanUp();
        o->Release();
    }
}

} // namespace
