// The gear-train puzzle, played through the level: a game at (100, 100) whose rect starts there,
// module 2, hook tolerance 2, seat tolerance 10. Axes stand on the line y = 100 of the game: the
// first wheel (10 teeth, fixed) at x 50, a loose wheel of 20 teeth belonging at 80 (resting at
// (80, 170)) and a loose wheel of 10 teeth belonging at 110 (resting at (150, 170)); a fourth loose
// wheel of 10 teeth (belonging at 130, resting at (220, 170)) where a test asks for it. Wheels are
// squares as wide as their pitch circles.
#include "engine/minigames/turning/game_gear_wheel_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

namespace {

using namespace minigametest;

constexpr float kOrigin = 100.0f;
constexpr float kPi = 3.1415927f;

struct SWheelSpec {
    int32_t nTooth;
    float fAxisX;
    float fDefX, fDefY;
    bool blDrag;
};
constexpr SWheelSpec kTrain[] = {
    {10, 50.0f, 50.0f, 100.0f, false},
    {20, 80.0f, 80.0f, 170.0f, true},
    {10, 110.0f, 150.0f, 170.0f, true},
    {10, 130.0f, 220.0f, 170.0f, true},
};

class GearWheel : public CMiniGameTest {
protected:
    CGGameGearWheelLevelObject* MakeGame(int32_t wheels = 3, bool allFixed = false) {
        auto* g = Place<CGGameGearWheelLevelObject>(27, u"gears", kOrigin, kOrigin);
        g->m_rcGame = CGRect{0.0f, 0.0f, 300.0f, 200.0f, 0.0f};
        g->m_fModule = 2.0f;
        g->m_rcAxis = CGRect{-4.0f, -4.0f, 4.0f, 4.0f, 0.0f};
        g->m_strAxisTexFilename.Assign(Picture("axle.png", 8, 8).c_str());
        g->m_strSndFilename.Assign(SoundFile("seat.wav").c_str());
        g->ReloadTextures();
        g->LoadSounds();
        for (int32_t i = 0; i < wheels; ++i) {
            const SWheelSpec& s = kTrain[i];
            EXPECT_EQ(g->AddArrayElement(u"m_arrWheels"), i);
            CGGearWheel* w = g->PeekWheel(i);
            CGExpSimpleGeometryR* square =
                turningtest::Square(Renderer(), static_cast<float>(s.nTooth), u"wheel");
            CEditParamValue v;
            v.m_nType = EPT_OBJECT;
            v.SetObject(square);
            EXPECT_TRUE(w->SetParam(u"m_pGeometry", v));
            ReleaseRef(square);
            w->m_nTooth = s.nTooth;
            w->m_vAxisPos = CGVec3{s.fAxisX, 100.0f, 0.0f};
            w->m_vDefPos = CGVec3{s.fDefX, s.fDefY, 0.0f};
            w->m_blDrag = s.blDrag && !allFixed;
        }
        return g;
    }
    // Picks up what lies at the game point (x, y) and drops it at (tx, ty), press-move-press.
    void Carry(float x, float y, float tx, float ty) {
        Click(kOrigin + x, kOrigin + y);
        Click(kOrigin + tx, kOrigin + ty);
    }
    // Carries wheel i from its resting place to its own axis, moved by (dx, dy).
    void Seat(int32_t i, float dx = 0.0f, float dy = 0.0f) {
        const SWheelSpec& s = kTrain[i];
        Carry(s.fDefX, s.fDefY, s.fAxisX + dx, 100.0f + dy);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    static bool At(const CGGearWheel* w, float x, float y) {
        return w->m_vCurPos.x == x && w->m_vCurPos.y == y;
    }
};

TEST_F(GearWheel, CarryingTheLooseWheelsOntoTheirAxesCompletesAndTheTrainTurns) {
    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    ASSERT_EQ(g->GetAxes().size(), 3u);
    EXPECT_EQ(g->GetAxes()[0].nWheel, 0);
    EXPECT_EQ(g->GetAxes()[1].nWheel, -1);
    EXPECT_TRUE(At(g->PeekWheel(1), 80.0f, 170.0f));
    EXPECT_TRUE(g->IsInputConsumed());

    // The first wheel turns before anything is placed; the loose ones do not.
    Tick(0.5f);
    EXPECT_NEAR(g->PeekWheel(0)->m_fAngle, 0.5f, 1e-5f);
    EXPECT_EQ(g->PeekWheel(1)->m_fAngle, 0.0f);

    Seat(1);
    EXPECT_EQ(g->GetAxes()[1].nWheel, 1);
    EXPECT_EQ(g->PeekWheel(1)->m_nAxis, 1);
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_FALSE(Done(g));
    Seat(2);
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_FALSE(g->IsInputConsumed());
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + 80.0f, kOrigin + 100.0f, 0));

    // Half speed for 20 teeth, the opposite sense on the odd axis.
    Tick(0.5f);
    const float a0 = g->PeekWheel(0)->m_fAngle;
    EXPECT_NEAR(g->PeekWheel(1)->m_fAngle, -a0 / 2.0f, 1e-5f);
    EXPECT_NEAR(g->PeekWheel(2)->m_fAngle, a0, 1e-5f);
    // Three axles, and each drawn again over its seated wheel.
    EXPECT_GE(Draw(), 6);
}

TEST_F(GearWheel, ADropSeatsOnlyWithinTheToleranceOfAFreeAxis) {
    struct SCase {
        float dx, dy;
        bool seats;
    };
    for (const SCase c : {SCase{9.0f, 9.0f, true}, SCase{-9.0f, 9.0f, true}, SCase{10.0f, 0.0f, false},
                          SCase{0.0f, -10.0f, false}}) {
        CGGameGearWheelLevelObject* g = MakeGame();
        g->InitGame();
        Seat(1, c.dx, c.dy);
        EXPECT_EQ(g->PeekWheel(1)->m_nAxis == 1, c.seats) << c.dx << "," << c.dy;
        EXPECT_TRUE(c.seats ? At(g->PeekWheel(1), 80.0f, 100.0f) : At(g->PeekWheel(1), 80.0f, 170.0f));
        EXPECT_EQ(g->GetHeldIndex(), -1);
        Move(500.0f, 500.0f);
        cur->RemoveChild(g);
    }
}

TEST_F(GearWheel, AWrongWheelDoesNotMeshUntilTheWheelsAreExchanged) {
    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    // The 10-tooth wheel on axis 1 (30 away, 20 wanted) and the 20-tooth wheel on axis 2.
    Carry(150.0f, 170.0f, 80.0f, 100.0f);
    Carry(80.0f, 170.0f, 110.0f, 100.0f);
    EXPECT_EQ(g->GetAxes()[1].nWheel, 2);
    EXPECT_EQ(g->GetAxes()[2].nWheel, 1);
    EXPECT_FALSE(g->PeekWheel(2)->m_blDriven);
    EXPECT_FALSE(Done(g));
    // Both taken off (dropped far away: home again) and placed right.
    Carry(75.0f, 100.0f, 250.0f, 20.0f);
    EXPECT_TRUE(At(g->PeekWheel(2), 150.0f, 170.0f));
    Carry(110.0f, 100.0f, 80.0f, 100.0f);
    EXPECT_FALSE(Done(g));
    Seat(2);
    EXPECT_TRUE(Done(g));
}

TEST_F(GearWheel, PickingAWheelOffTheTrainStopsTheWheelsAfterIt) {
    CGGameGearWheelLevelObject* g = MakeGame(4);
    StartLevel();
    Seat(1);
    Seat(2);
    ASSERT_TRUE(g->PeekWheel(2)->m_blDriven);
    EXPECT_FALSE(Done(g)); // axis 3 is free
    // Off axis 1: the wheel after it stops; the first wheel is still driven.
    Click(kOrigin + 80.0f, kOrigin + 100.0f);
    EXPECT_EQ(g->GetHeldIndex(), 1);
    EXPECT_FALSE(g->PeekWheel(1)->m_blDriven);
    EXPECT_FALSE(g->PeekWheel(2)->m_blDriven);
    EXPECT_TRUE(g->PeekWheel(0)->m_blDriven);
    const float before = g->PeekWheel(2)->m_fAngle;
    Tick(0.5f);
    EXPECT_EQ(g->PeekWheel(2)->m_fAngle, before);
    // Leaving with the wheel near its axis seats it silently; the train runs again.
    level->OnMouseMove(CGVec2(kOrigin + 83.0f, kOrigin + 103.0f), 0);
    g->OnMouseLeave(0.0f, 0.0f, 0);
    EXPECT_EQ(g->PeekWheel(1)->m_nAxis, 1);
    EXPECT_TRUE(g->PeekWheel(2)->m_blDriven);
    // A press on the fixed wheel is taken and changes nothing; empty space is refused.
    EXPECT_TRUE(g->OnMouseLBtnDown(kOrigin + 50.0f, kOrigin + 100.0f, 0));
    EXPECT_EQ(g->GetHeldIndex(), -1);
    EXPECT_FALSE(g->OnMouseLBtnDown(kOrigin + 280.0f, kOrigin + 20.0f, 0));
}

TEST_F(GearWheel, AnAllFixedMeshingTrainCompletesAtStartAndTheSkipSeatsEveryWheel) {
    CGGameGearWheelLevelObject* fixed = MakeGame(3, true);
    StartLevel();
    EXPECT_TRUE(Done(fixed));
    Move(500.0f, 500.0f);
    cur->RemoveChild(fixed);

    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    EXPECT_TRUE(SendCmd(u"gears", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(At(g->PeekWheel(i), kTrain[i].fAxisX, 100.0f)) << i;
        EXPECT_EQ(g->PeekWheel(i)->m_nAxis, i);
        EXPECT_TRUE(g->PeekWheel(i)->m_blDriven);
    }
}

TEST_F(GearWheel, TheAxisLayoutFollowsTheWheelsAnglesInTheAxisMode) {
    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    g->RecalcPositions();
    EXPECT_FLOAT_EQ(g->PeekWheel(1)->m_vAxisPos.x, 80.0f);
    EXPECT_FLOAT_EQ(g->PeekWheel(2)->m_vAxisPos.x, 110.0f);
    testsupport::SIntValue mode(CGGameGearWheelLevelObject::MODE_AXIS_POS);
    ASSERT_TRUE(g->SetParam(u"m_nMode", mode));
    // Wheel 1 pressed and dragged straight down (no rightward motion): turned back by |d| / 50.
    const float x = kOrigin + 80.0f, y = kOrigin + 100.0f;
    EXPECT_TRUE(g->OnMouseLBtnDown(x, y, 0));
    g->OnMouseOver(x, y + 50.0f * kPi / 2.0f, 1);
    g->OnMouseLBtnUp(x, y, 0);
    EXPECT_NEAR(g->PeekWheel(1)->m_fAngle, -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(g->PeekWheel(1)->m_fDefAngle, -kPi / 2.0f, 1e-5f);
    // The axis after it now stands 30 above it.
    EXPECT_NEAR(g->PeekWheel(2)->m_vAxisPos.x, 80.0f, 1e-4f);
    EXPECT_NEAR(g->PeekWheel(2)->m_vAxisPos.y, 70.0f, 1e-4f);
    EXPECT_EQ(g->GetHeldIndex(), -1);
}

TEST_F(GearWheel, ASavedLevelKeepsASeatedWheelAndPlayFinishesIt) {
    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    Seat(1);
    Tick(0.25f);
    auto* back = SaveAndReload<CGGameGearWheelLevelObject>(u"gears");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWheelCount(), 3);
    ASSERT_EQ(back->GetAxes().size(), 3u);
    EXPECT_EQ(back->GetAxes()[1].nWheel, 1);
    EXPECT_EQ(back->PeekWheel(1)->m_nAxis, 1);
    EXPECT_TRUE(back->PeekWheel(1)->m_blDriven);
    EXPECT_FALSE(back->PeekWheel(2)->m_blDriven);
    EXPECT_EQ(back->PeekWheel(1)->m_fAngle, g->PeekWheel(1)->m_fAngle);
    EXPECT_FALSE(back->IsSolved());
    EXPECT_TRUE(back->OnMouseLBtnDown(kOrigin + 150.0f, kOrigin + 170.0f, 0));
    back->OnMouseOver(kOrigin + 110.0f, kOrigin + 100.0f, 0);
    EXPECT_TRUE(back->OnMouseLBtnDown(kOrigin + 110.0f, kOrigin + 100.0f, 0));
    EXPECT_TRUE(back->IsSolved());
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(GearWheel, RecordsRefuseCutsAndHostileCountsButLoadToothlessWheelsAndStrayAxes) {
    CGGameGearWheelLevelObject* g = MakeGame();
    StartLevel();
    Seat(1);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameGearWheelLevelObject::Load");

    // The wheel count stands after the sound name; an empty game's record ends with it, the
    // (empty) axis count and the solved mark.
    auto* empty = Place<CGGameGearWheelLevelObject>(27, u"gears");
    empty->m_strAxisTexFilename.Assign(g->m_strAxisTexFilename);
    empty->m_strSndFilename.Assign(g->m_strSndFilename);
    const size_t countAt = Record(*empty).size() - 12;
    ExpectHostileCountsRefused(record, countAt);
    // The first wheel: presence, geometry presence, the geometry record, then its tooth count.
    const size_t geometryAt = countAt + 12;
    EXPECT_FALSE(Reads(Patched(record, geometryAt, 3)));
    EXPECT_TRUE(LogHas(u"wheel geometry"));
    // A first wheel without teeth loads, with a line; it neither meshes nor turns.
    const size_t toothAt = geometryAt + turningtest::GeometryRecord(g->PeekWheel(0)->m_pGeometry).size();
    for (int32_t teeth : {0, -1}) {
        CGLevelObject* read = ReadRecord(Patched(record, toothAt, teeth));
        ASSERT_NE(read, nullptr) << teeth;
        auto* back = static_cast<CGGameGearWheelLevelObject*>(read);
        EXPECT_EQ(back->PeekWheel(0)->m_nTooth, teeth);
        EXPECT_FALSE(back->DoWheelsMesh(*back->PeekWheel(0), *back->PeekWheel(1)));
        back->TurnTrain(0.5f);
        EXPECT_EQ(back->PeekWheel(0)->m_fAngle, g->PeekWheel(0)->m_fAngle) << teeth;
        EXPECT_EQ(back->PeekWheel(1)->m_fAngle, 0.0f);
        read->CleanUp();
        read->Release();
    }
    EXPECT_TRUE(LogHas(u"without teeth"));
    // The axis count and the last wheel's axis index (before its current position): an index
    // naming no axis leaves that wheel loose.
    const size_t axesAt = record.size() - 4 - 3 * 20 - 4;
    ExpectHostileCountsRefused(record, axesAt);
    for (int32_t axis : {3, -2, 2}) {
        CGLevelObject* read = ReadRecord(Patched(record, axesAt - 16, axis));
        ASSERT_NE(read, nullptr) << axis;
        EXPECT_EQ(static_cast<CGGameGearWheelLevelObject*>(read)->PeekWheel(2)->m_nAxis, axis == 2 ? 2 : -1);
        read->CleanUp();
        read->Release();
    }
    EXPECT_TRUE(LogHas(u"on no axis"));
}

TEST_F(GearWheel, ALevelWithAnEditorAddedWheelAndAVersionTwoRecordWithASeatedWheelRead) {
    // The editor's new wheel keeps its defaults: no teeth, no geometry, draggable.
    CGGameGearWheelLevelObject* g = MakeGame();
    ASSERT_EQ(g->AddArrayElement(u"m_arrWheels"), 3);
    EXPECT_EQ(g->PeekWheel(3)->m_nTooth, 0);
    StartLevel();
    Seat(1);
    Seat(2);
    EXPECT_FALSE(g->IsSolved()); // the toothless wheel's axis is free
    auto* back = SaveAndReload<CGGameGearWheelLevelObject>(u"gears");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWheelCount(), 4);
    EXPECT_EQ(back->PeekWheel(3)->m_nTooth, 0);
    EXPECT_EQ(back->PeekWheel(2)->m_nAxis, 2);
    // At its axis, 10 from the last (the sum of the teeth times the module, halved), it does not
    // mesh; the train turns and draws on.
    CGGearWheel* added = back->PeekWheel(3);
    added->m_vCurPos = added->m_vAxisPos;
    EXPECT_FLOAT_EQ(added->m_vAxisPos.x, 120.0f);
    EXPECT_FALSE(back->DoWheelsMesh(*back->PeekWheel(2), *added));
    back->TurnTrain(0.5f);
    EXPECT_EQ(added->m_fAngle, 0.0f);
    Draw();

    // Version 2: no axis list; a wheel the record seats on axis 1 reads loose, the rest as saved.
    cur->RemoveChild(g);
    g = MakeGame();
    StartLevel();
    Seat(1);
    const Bytes record = Record(*g);
    CGMemFile base(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(g->CGLevelObject::Save(base));
    Bytes v2 = Patched(record, base.GetSize(false), 2);
    const auto axesAt = static_cast<std::ptrdiff_t>(record.size() - 4 - 3 * 20 - 4);
    v2.erase(v2.begin() + axesAt, v2.begin() + axesAt + 4 + 3 * 20);
    CGLevelObject* read = ReadRecord(v2);
    ASSERT_NE(read, nullptr);
    auto* old = static_cast<CGGameGearWheelLevelObject*>(read);
    EXPECT_TRUE(old->GetAxes().empty());
    ASSERT_EQ(old->GetWheelCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(old->PeekWheel(i)->m_nAxis, -1) << i;
    EXPECT_TRUE(At(old->PeekWheel(1), 80.0f, 100.0f));
    read->CleanUp();
    read->Release();
    EXPECT_TRUE(LogHas(u"on no axis"));
}

} // namespace
