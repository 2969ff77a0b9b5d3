// The rotating-balls puzzle, played through the level: a field centred on (300, 300), five balls in
// the middle row (radius 32, margin 8), a palette of six colours. The true arrangement is painted
// in edit mode (ball i clicked i mod 6 times), the initial one is that arrangement turned once
// around the middle ball (2, 2); five more turns there solve it.
#include "engine/minigames/turning/game_redod_edidi_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;
using CGBallStates = CGGameRedodEdidiLevelObject::CGBallStates;

constexpr float kCentre = 300.0f;
constexpr int32_t kN = 5;
constexpr int32_t kColours = 6;

class RedodEdidi : public CMiniGameTest {
protected:
    CGGameRedodEdidiLevelObject* MakeGame() {
        auto* g = Place<CGGameRedodEdidiLevelObject>(10003, u"balls", kCentre, kCentre);
        g->m_strSndRotateFilename.Assign(SoundFile("turn.wav").c_str());
        g->LoadSounds();
        CGExpSimpleGeometryR* hole = turningtest::Square(Renderer(), 30.0f, u"hole");
        EXPECT_TRUE(SetObject(g, u"m_pHoleGeometry", hole));
        ReleaseRef(hole);
        for (int32_t i = 0; i < kColours; ++i)
            EXPECT_EQ(g->AddArrayElement(u"m_arrBallPalette"), i);
        CEditParamValue entry;
        EXPECT_TRUE(g->GetArrayElement(u"m_arrBallPalette", 0, entry));
        CGExpSimpleGeometryR* ball = turningtest::Square(Renderer(), 28.0f, u"ball");
        CEditParams* e = entry.GetObject();
        EXPECT_TRUE(SetObject(e, u"m_pNorm", ball));
        ReleaseRef(ball);
        ReleaseRef(e);
        return g;
    }
    // Sets a property of the element or game from an object, a boolean or an int.
    static bool SetObject(CEditParams* target, const char16_t* name, CEditParams* object) {
        CEditParamValue v;
        v.m_nType = EPT_OBJECT;
        v.SetObject(object);
        return target->SetParam(name, v);
    }
    static void Set(CEditParams* target, const char16_t* name, bool b) {
        EXPECT_TRUE(SetBool(*target, name, b));
    }
    static void Set(CEditParams* target, const char16_t* name, int32_t n) {
        EXPECT_TRUE(SetInt(*target, name, n));
    }
    static void Press(CGLevelObject* g, const char16_t* button) { Set(g, button, true); }
    // The level point of a ball's hole.
    static float X(const CGGameRedodEdidiLevelObject* g, int32_t r, int32_t c) {
        return kCentre + g->PeekBall(r, c)->vHome.x;
    }
    static float Y(const CGGameRedodEdidiLevelObject* g, int32_t r, int32_t c) {
        return kCentre + g->PeekBall(r, c)->vHome.y;
    }
    void ClickBall(const CGGameRedodEdidiLevelObject* g, int32_t r, int32_t c) {
        Click(X(g, r, c), Y(g, r, c));
    }
    static std::vector<int32_t> Colours(const CGGameRedodEdidiLevelObject* g) {
        std::vector<int32_t> colours;
        for (int32_t i = 0; i < g->GetBallCount(); ++i)
            colours.push_back(g->PeekBall(i / kN, i % kN)->nColor);
        return colours;
    }
    // Paints the true arrangement, turns it once around (2, 2) and makes that the start.
    CGGameRedodEdidiLevelObject* MakePuzzle() {
        CGGameRedodEdidiLevelObject* g = MakeGame();
        StartLevel();
        Set(g, u"m_blEditMode", true);
        for (int32_t i = 0; i < kN * kN; ++i)
            if (g->PeekBall(i / kN, i % kN)->blUsed)
                for (int32_t k = 0; k < i % kColours; ++k)
                    ClickBall(g, i / kN, i % kN);
        Press(g, u"m_btnSaveTrue");
        Set(g, u"m_blEditMode", false);
        ClickBall(g, 2, 2);
        Press(g, u"m_btnSaveInit");
        Press(g, u"m_btnInit");
        return g;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

TEST_F(RedodEdidi, TheHexagonHoldsNineteenBallsAndSevenRotationCentres) {
    CGGameRedodEdidiLevelObject* g = MakeGame();
    StartLevel();
    ASSERT_EQ(g->GetBallCount(), 25);
    int32_t used = 0, centres = 0;
    for (int32_t r = 0; r < kN; ++r) {
        for (int32_t c = 0; c < kN; ++c) {
            used += g->PeekBall(r, c)->blUsed ? 1 : 0;
            centres += g->PeekBall(r, c)->blUsed && g->IsRotationCenter(r, c) ? 1 : 0;
        }
    }
    EXPECT_EQ(used, 19);
    EXPECT_EQ(centres, 7);
    // Neighbouring holes lie one pitch (2R + M) apart, across rows too.
    EXPECT_FLOAT_EQ(X(g, 2, 3) - X(g, 2, 2), 72.0f);
    EXPECT_NEAR(X(g, 1, 1) - X(g, 2, 1), 36.0f, 1e-4f);
    EXPECT_NEAR(Y(g, 2, 1) - Y(g, 1, 1), 72.0f * 0.8660254f, 1e-4f);
    // Holes and balls draw through the geometries (which the null device does not count).
    Draw();
}

TEST_F(RedodEdidi, FiveMoreTurnsSolveTheOnceTurnedPuzzleAndTheReleaseCompletes) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    const std::vector<int32_t> start = Colours(g);
    EXPECT_FALSE(Done(g));
    for (int32_t turn = 1; turn <= 5; ++turn) {
        EXPECT_FALSE(g->IsSolved()) << turn;
        // Hover shows the ring and the centre; the press marks the centre pressed.
        Move(X(g, 2, 2), Y(g, 2, 2));
        EXPECT_EQ(g->PeekBall(2, 2)->nState, CGGameRedodEdidiLevelObject::BALL_OVER_ROTATE);
        EXPECT_EQ(g->PeekBall(1, 1)->nState, CGGameRedodEdidiLevelObject::BALL_OVER);
        level->OnMouseLBtnDown(CGVec2(X(g, 2, 2), Y(g, 2, 2)), 0);
        EXPECT_EQ(g->PeekBall(2, 2)->nState, CGGameRedodEdidiLevelObject::BALL_PRESS);
        EXPECT_FALSE(Done(g));
        level->OnMouseLBtnUp(CGVec2(X(g, 2, 2), Y(g, 2, 2)), 0);
    }
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(Playing(g->PeekSound()));
    EXPECT_NE(Colours(g), start);
    // Solved: presses select nothing.
    ClickBall(g, 2, 2);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->GetPressedRow(), -1);
}

TEST_F(RedodEdidi, SixTurnsRestoreTheRingAndTheBallsSlideHome) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    const std::vector<int32_t> start = Colours(g);
    ClickBall(g, 1, 1);
    EXPECT_NE(Colours(g), start);
    // The ball now at (1, 0) came from (2, 1) (the ring's last): it slides from there.
    const auto* moved = g->PeekBall(1, 0);
    EXPECT_TRUE(moved->blMoving);
    EXPECT_EQ(moved->vCur.x, moved->vHome.x);
    Tick(0.2f);
    EXPECT_NEAR(moved->vCur.x, 0.35f * moved->vHome.x + 0.65f * g->PeekBall(2, 1)->vHome.x, 1e-3f);
    Tick(1.0f);
    EXPECT_FALSE(moved->blMoving);
    EXPECT_EQ(moved->vCur.x, moved->vHome.x);
    for (int32_t turn = 2; turn <= 6; ++turn)
        ClickBall(g, 1, 1);
    EXPECT_EQ(Colours(g), start);
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(RedodEdidi, ABorderBallSelectsNothingAndTheReleaseDoesNothing) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    const std::vector<int32_t> start = Colours(g);
    for (const auto& [r, c] : {std::pair{0, 1}, std::pair{2, 0}, std::pair{4, 3}, std::pair{1, 3}}) {
        level->OnMouseMove(CGVec2(X(g, r, c), Y(g, r, c)), 0);
        level->OnMouseLBtnDown(CGVec2(X(g, r, c), Y(g, r, c)), 0);
        EXPECT_EQ(g->GetPressedRow(), -1) << r << "," << c;
        EXPECT_EQ(g->PeekBall(r, c)->nState, CGGameRedodEdidiLevelObject::BALL_NORMAL);
        level->OnMouseLBtnUp(CGVec2(X(g, r, c), Y(g, r, c)), 0);
    }
    EXPECT_EQ(Colours(g), start);
}

TEST_F(RedodEdidi, TheCentreRowCountIsOddAndAtLeastFiveAndEditClicksCycleColours) {
    CGGameRedodEdidiLevelObject* g = MakeGame();
    StartLevel();
    for (const auto& [set, got] : {std::pair{6, 7}, std::pair{2, 5}, std::pair{7, 7}, std::pair{-3, 5}}) {
        Set(g, u"m_nCenterRowBallsCount", set);
        EXPECT_EQ(g->m_nCenterRowBallsCount, got) << set;
        EXPECT_EQ(g->GetBallCount(), got * got) << set;
    }
    Set(g, u"m_blEditMode", true);
    for (int32_t k = 1; k <= kColours + 1; ++k) {
        ClickBall(g, 2, 2);
        EXPECT_EQ(g->PeekBall(2, 2)->nColor, k % kColours) << k;
    }
    // Holding the button while moving paints on every move.
    level->OnMouseMove(CGVec2(X(g, 2, 2) + 1.0f, Y(g, 2, 2)), 1);
    EXPECT_EQ(g->PeekBall(2, 2)->nColor, 2);
}

TEST_F(RedodEdidi, TheSkipAndResetCommandsRunOnlyWhileUnsolved) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    const std::vector<int32_t> start = Colours(g);
    ClickBall(g, 1, 2);
    EXPECT_TRUE(SendCmdString(u"balls", u"btn_reset"));
    EXPECT_EQ(Colours(g), start);
    EXPECT_TRUE(SendCmdString(u"balls", u"btn_skip"));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_TRUE(Done(g));
    const std::vector<int32_t> solved = Colours(g);
    EXPECT_NE(solved, start);
    EXPECT_TRUE(SendCmdString(u"balls", u"reset_btn"));
    EXPECT_EQ(Colours(g), solved);
    // Init (the button) starts over and clears the completion.
    Press(g, u"m_btnInit");
    EXPECT_EQ(Colours(g), start);
    EXPECT_FALSE(Done(g));
}

TEST_F(RedodEdidi, ASavedLevelKeepsTheColoursAndPlayFinishesIt) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    ClickBall(g, 2, 2);
    ClickBall(g, 2, 2);
    auto* back = SaveAndReload<CGGameRedodEdidiLevelObject>(u"balls");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Colours(back), Colours(g));
    EXPECT_EQ(back->GetArraySize(u"m_arrBallPalette"), kColours);
    for (int32_t turn = 0; turn < 3; ++turn) {
        EXPECT_FALSE(back->IsSolved());
        back->OnMouseLBtnDown(X(back, 2, 2), Y(back, 2, 2), 0);
        back->OnMouseLBtnUp(X(back, 2, 2), Y(back, 2, 2), 0);
    }
    EXPECT_TRUE(back->IsSolved());
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_TRUE(StateRoundTrip(*g));
}

TEST_F(RedodEdidi, RecordsRefuseCutsHostileCountsForeignGeometriesAndHugeRows) {
    CGGameRedodEdidiLevelObject* g = MakePuzzle();
    ClickBall(g, 2, 2);
    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRedodEdidiLevelObject::Load");
    const size_t ballsAt = record.size() - 25 * 21 - 4;
    ExpectHostileCountsRefused(record, ballsAt);
    CEditParamValue entry;
    ASSERT_TRUE(g->GetArrayElement(u"m_arrBallPalette", 0, entry));
    CEditParams* e = entry.GetObject();
    const size_t ballGeometry = turningtest::GeometryRecord(static_cast<CGBallStates*>(e)->m_pNorm).size();
    ReleaseRef(e);
    // The palette: its count, six entries of four presence words, one geometry.
    const size_t paletteAt = ballsAt - 1 - kColours * 16 - ballGeometry - 4;
    ExpectHostileCountsRefused(record, paletteAt);
    // The hole geometry's class word, and the first palette geometry's.
    const size_t holeAt = paletteAt - turningtest::GeometryRecord(g->m_pHoleGeometry).size();
    for (size_t at : {holeAt, paletteAt + 8}) {
        EXPECT_FALSE(Reads(Patched(record, at, 3))) << at;
        EXPECT_TRUE(Reads(Patched(record, at, 1))) << at;
    }
    EXPECT_TRUE(LogHas(u"hole geometry"));
    EXPECT_TRUE(LogHas(u"ball geometry"));
    // A middle row no board holds.
    g->m_nCenterRowBallsCount = CGGameRedodEdidiLevelObject::kMaxCenterRowBalls + 2;
    EXPECT_FALSE(Reads(Record(*g)));
    EXPECT_TRUE(LogHas(u"balls per row"));
}

} // namespace
