// The light-ray puzzle: turning a ball by dragging, the light from the main source, each kind a
// ray meets, failure events and reset, the game rect's edge, slow, broken and huge speeds, clicks
// that select nothing, kinds that name no palette entry, drawing, saved levels and damaged records.
#include "engine/core/param_rows.h"
#include "engine/events/event_array.h"
#include "engine/minigames/physics_misc/game_rays_level_object.h"
#include "engine/render/texture.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace minigametest;

namespace {

using Game = CGGameRaysLevelObject;
using CBall = Game::CBall;
using CBallType = Game::CBallType;

constexpr float kX = 400.0f, kY = 300.0f;
constexpr float kPi = 3.1415927f;

// The palette every board uses, by index.
enum EPalette : int32_t {
    P_Main = 0,
    P_Simple,
    P_Mirror,
    P_Stone,
    P_Double,
    P_Stonable
};
constexpr int32_t kPaletteKinds[] = {Game::Kind_MainSource, Game::Kind_Simple,      Game::Kind_Mirror,
                                     Game::Kind_Stone,      Game::Kind_DoubleTouch, Game::Kind_Stonable};

// Source flags.
constexpr int32_t kUp = 1, kRight = 2, kDown = 4, kLeft = 8;

struct SBallSpec {
    float x, y;
    int32_t type;
    int32_t sources = 0;
    float angle = 0.0f;
};

class Rays : public CMiniGameTest {
protected:
    // The game at (kX, kY) with the palette (without the Stone kind when asked), the balls, speed
    // 2.5 and every completion bit available; started.
    Game* MakeGame(const std::vector<SBallSpec>& balls, bool withStoneKind = true,
                   const char16_t* id = u"rays") {
        auto* g = Place<Game>(10016, id);
        g->m_vPos = CGVec3{kX, kY, 0.0f};
        g->m_nAvailableFlags |= kMiniGameDoneFlags;
        g->m_fRaySpeed = 2.5f;
        for (int32_t kind : kPaletteKinds) {
            CBallType* t =
                g->AddBallType(kind == Game::Kind_Stone && !withStoneKind ? Game::Kind_Simple : kind);
            t->m_fR = kind == Game::Kind_Mirror ? 40.0f : 20.0f;
            t->m_fMirrorH = 10.0f;
        }
        for (const SBallSpec& b : balls)
            g->AddBall(b.x, b.y, b.type, b.sources)->m_fAngle = b.angle;
        StartLevel();
        return g;
    }
    // A recording object and a failure event for it in the game's array.
    void RecordFailures(Game* g) {
        rec = AddRec(*cur, u"rec");
        auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
        e->m_nCmdID = 1;
        e->SetLOID(u"rec");
        g->PeekIncorrectEvents()->Append(e.Get());
    }
    // Ticks while the rays run (at most limit); the ticks taken.
    int32_t Run(Game* g, int32_t limit = 400) {
        int32_t n = 0;
        while (g->GetGameState() == Game::State_Running && n < limit) {
            Tick(0.05f);
            ++n;
        }
        return n;
    }
    void ClickAt(float x, float y) { Click(kX + x, kY + y); }
    // A press at from, moves through the points, a release at the last.
    void Drag(float fx, float fy, std::initializer_list<std::pair<float, float>> path) {
        Move(kX + fx, kY + fy);
        level->OnMouseLBtnDown(CGVec2(kX + fx, kY + fy), 0);
        float lx = fx, ly = fy;
        for (const auto& [x, y] : path) {
            Move(kX + x, kY + y);
            lx = x;
            ly = y;
        }
        level->OnMouseLBtnUp(CGVec2(kX + lx, kY + ly), 0);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    int Failures() const { return rec ? rec->received : 0; }

    vmtest::CRecObject* rec = nullptr;
};

// The main board: the main source sends right to A; A (turned half a turn by the drag) sends
// down to the mirror, which sends left to B.
std::vector<SBallSpec> MainBoard() {
    return {{0, 0, P_Main, kRight},
            {100, 0, P_Simple, kUp},
            {100, 100, P_Mirror, 0, 3 * kPi / 4},
            {0, 100, P_Simple}};
}

} // namespace

TEST_F(Rays, DraggingAlignsASourceAndTheLightLightsEveryBall) {
    Game* g = MakeGame(MainBoard());
    RecordFailures(g);
    g->m_strSndEmmitter.Assign(SoundFile("emit.wav").c_str());
    g->m_strSndRotate.Assign(SoundFile("rotate.wav").c_str());
    g->m_strSndRay.Assign(SoundFile("ray.wav").c_str());
    // Half a turn around A's centre, in two quarter steps; the rotate sound plays.
    Drag(110, 0, {{100, 10}, {90, 0}});
    EXPECT_FLOAT_EQ(g->PeekBall(1)->m_fAngle, kPi);
    EXPECT_TRUE(Sound()->IsFxPlaying(u"rotate.wav"));
    EXPECT_EQ(g->m_nSelectedBallIndex, -1) << "the release lets go";
    // A back-and-forth drag turns there and back.
    Drag(110, 0, {{100, 10}, {110, 0}});
    EXPECT_FLOAT_EQ(g->PeekBall(1)->m_fAngle, kPi);
    EXPECT_EQ(g->GetGameState(), Game::State_Idle);

    ClickAt(5, 0);
    EXPECT_EQ(g->GetGameState(), Game::State_Running);
    ASSERT_EQ(g->GetRays().size(), 1u);
    EXPECT_TRUE(Sound()->IsFxPlaying(u"emit.wav"));
    Tick(0.05f);
    EXPECT_FLOAT_EQ(g->GetRays()[0].fLength, 3.75f) << "1.25 + 2.5 at speed 2.5";
    EXPECT_TRUE(Sound()->IsFxPlaying(u"ray.wav"));
    Tick(0.05f);
    EXPECT_FLOAT_EQ(g->GetRays()[0].fLength, 7.5f);
    // Clicks and drags are ignored while the rays run.
    Drag(110, 0, {{100, 10}});
    EXPECT_FLOAT_EQ(g->PeekBall(1)->m_fAngle, kPi);
    Run(g);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_EQ(g->GetRays().size(), 3u);
    EXPECT_EQ(g->PeekBall(1)->m_nHitCount, Game::kLit);
    EXPECT_EQ(g->PeekBall(3)->m_nHitCount, Game::kLit);
    EXPECT_EQ(g->PeekBall(2)->m_nHitCount, 0) << "a mirror is never lit";
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->m_nFlags & 0xFFu, 0xC7u);
    EXPECT_EQ(Failures(), 0);
    // Clicking the main source of a finished game does nothing.
    ClickAt(0, 0);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
}

TEST_F(Rays, AMisalignedRayFailsOnceAndResetStartsAgain) {
    Game* g = MakeGame(MainBoard());
    RecordFailures(g);
    ClickAt(0, 0); // A still sends up, out of the game rect
    Run(g);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_EQ(Failures(), 1);
    EXPECT_FALSE(Done(g));
    Tick(0.05f);
    EXPECT_EQ(Failures(), 1) << "a finished game sends nothing more";
    EXPECT_TRUE(SendCmdString(u"rays", u"RESET"));
    EXPECT_EQ(g->GetGameState(), Game::State_Idle);
    EXPECT_TRUE(g->GetRays().empty());
    EXPECT_EQ(g->PeekBall(1)->m_nHitCount, 0);

    // A "reset" among the failure events restarts the game in the middle of its update (here
    // when a ray meets a stone): the update ends there, with no second failure.
    g->PeekBall(1)->m_nBallType = P_Stone;
    auto reset = MakeEvent<CGCmdStringEvent>(EGLEID_CmdStringEvent, EGEFA_Current);
    reset->m_strCmdID.Assign(u"reset");
    reset->SetLOID(u"rays");
    g->PeekIncorrectEvents()->Append(reset.Get());
    ClickAt(0, 0);
    Run(g);
    EXPECT_EQ(g->GetGameState(), Game::State_Idle);
    EXPECT_TRUE(g->GetRays().empty());
    EXPECT_EQ(Failures(), 2);

    // Skip completes at once from any state; the skip words are case-sensitive.
    EXPECT_TRUE(SendCmdString(u"rays", u"SKIP_BTN"));
    EXPECT_FALSE(Done(g));
    EXPECT_TRUE(SendCmdString(u"rays", u"btn_skip"));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_TRUE(SendCmdString(u"rays", u"reset"));
    EXPECT_TRUE(SendCmd(u"rays", 13));
    EXPECT_TRUE(Done(g));
}

TEST_F(Rays, WhatARayMeets) {
    struct SCase {
        const char* name;
        std::vector<SBallSpec> balls;
        bool withStoneKind;
        bool solved;
        int failures;
        std::function<void(Game*)> check;
        std::function<void(Game*)> setup = nullptr;
    };
    const float q = kPi / 4;
    const SCase cases[] = {
        {"a lit ball is passed through",
         {{0, 0, P_Main, kRight}, {100, 0, P_Simple}, {200, 0, P_Simple}},
         true,
         true,
         0,
         [](Game* g) { EXPECT_EQ(g->GetRays().size(), 1u); },
         [](Game* g) { g->PeekBall(1)->m_nHitCount = Game::kLit; }},
        {"a double-touch ball takes two rays",
         {{0, 0, P_Main, kRight | kLeft},
          {100, 0, P_Double},
          {-100, 0, P_Simple, kDown},
          {-100, 100, P_Simple, kRight},
          {100, 100, P_Simple, kUp}},
         true,
         true,
         0,
         [](Game* g) { EXPECT_EQ(g->PeekBall(1)->m_nHitCount, Game::kLit); }},
        {"a double-touch ball reached once stays unlit",
         {{0, 0, P_Main, kRight}, {100, 0, P_Double, kRight}},
         true,
         false,
         1,
         [](Game* g) {
             EXPECT_EQ(g->PeekBall(1)->m_nHitCount, 1);
             EXPECT_EQ(g->GetRays().size(), 1u) << "it sent nothing";
         }},
        {"a stonable ball sends rays and turns to stone",
         {{0, 0, P_Main, kRight}, {100, 0, P_Stonable, kRight}, {200, 0, P_Simple}},
         true,
         true,
         0,
         [](Game* g) { EXPECT_EQ(g->PeekBall(1)->m_nBallType, P_Stone); }},
        {"a ball turned to stone fails the next ray",
         {{0, 0, P_Main, kRight | kDown},
          {100, 0, P_Stonable},
          {0, 100, P_Simple, kRight},
          {100, 100, P_Simple, kUp}},
         true,
         false,
         1,
         [](Game* g) { EXPECT_EQ(g->PeekBall(1)->m_nBallType, P_Stone); }},
        {"without a stone kind a stonable ball stays stonable and unlit",
         {{0, 0, P_Main, kRight}, {100, 0, P_Stonable}},
         false,
         false,
         1,
         [](Game* g) {
             EXPECT_EQ(g->GetStoneKindIndex(), -1);
             EXPECT_EQ(g->PeekBall(1)->m_nBallType, P_Stonable);
             EXPECT_EQ(g->PeekBall(1)->m_nHitCount, 1);
         }},
        {"a mirror reflects on one face",
         {{0, 0, P_Main, kRight}, {100, 0, P_Mirror, 0, 3 * q}, {100, -100, P_Simple}},
         true,
         true,
         0,
         nullptr},
        {"and on the other",
         {{200, 0, P_Main, kLeft}, {100, 0, P_Mirror, 0, 3 * q}, {100, 100, P_Simple}},
         true,
         true,
         0,
         [](Game* g) {
             ASSERT_EQ(g->GetRays().size(), 2u);
             EXPECT_EQ(g->GetRays()[1].nSource, 1) << "the mirror sent it and never meets it";
         }},
        {"two stones in one update fail twice",
         {{0, 0, P_Main, kRight | kLeft}, {100, 0, P_Stone}, {-100, 0, P_Stone}},
         true,
         false,
         2,
         nullptr},
        {"a ray handled after a stone in the same update still lights its ball",
         {{0, 0, P_Main, kRight | kLeft}, {100, 0, P_Stone}, {-100, 0, P_Simple}},
         true,
         false,
         1,
         [](Game* g) { EXPECT_EQ(g->PeekBall(2)->m_nHitCount, Game::kLit); }},
        {"a ray leaving the rect fails while another still grows",
         {{0, 0, P_Main, kUp | kRight}, {200, 0, P_Simple}},
         true,
         false,
         1,
         [](Game* g) { EXPECT_TRUE(g->GetRays()[1].blGrowing); },
         [](Game* g) { g->m_rcGame.top = -100.0f; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Game* g = MakeGame(c.balls, c.withStoneKind);
        RecordFailures(g);
        if (c.setup) c.setup(g);
        ClickAt(c.balls[0].x, c.balls[0].y);
        Run(g);
        EXPECT_EQ(g->GetGameState(), Game::State_Finished);
        EXPECT_EQ(Done(g), c.solved);
        EXPECT_EQ(Failures(), c.failures);
        if (c.check) c.check(g);
        g->CleanUp();
        cur->RemoveChild(g);
        cur->RemoveChild(rec);
        rec = nullptr;
    }
}

TEST_F(Rays, ALitBallSlowsARayThatPassesThroughIt) {
    Game* g = MakeGame({{0, 0, P_Main, kRight}, {100, 0, P_Simple}, {200, 0, P_Simple}});
    g->PeekBall(1)->m_nHitCount = Game::kLit;
    ClickAt(0, 0);
    std::vector<float> inside;
    for (int i = 0; i < 80 && g->GetGameState() == Game::State_Running; ++i) {
        const float before = g->GetRays()[0].fLength;
        Tick(0.05f);
        const float after = g->GetRays()[0].fLength;
        if (before >= 80.0f && after <= 120.0f) inside.push_back(after - before);
    }
    ASSERT_FALSE(inside.empty());
    for (float step : inside)
        EXPECT_FLOAT_EQ(step, 1.25f);
}

TEST_F(Rays, TheRectEdgeAndSlowBrokenHugeOrMissingGrowth) {
    // A tip exactly on the edge is inside; one past it fails.
    Game* g = MakeGame({{0, 0, P_Main, kRight}});
    RecordFailures(g);
    g->m_rcGame.right = 7.5f;
    ClickAt(0, 0);
    Tick(0.05f);
    Tick(0.05f);
    EXPECT_FLOAT_EQ(g->GetRays()[0].Tip().x, 7.5f);
    EXPECT_EQ(g->GetGameState(), Game::State_Running);
    Tick(0.05f);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_EQ(Failures(), 1);

    // A speed below 1 (or not a number) never grows: the game runs until Skip or Init.
    for (float speed : {0.5f, std::nanf(""), -3.0f}) {
        SCOPED_TRACE(speed);
        g->Init();
        g->m_fRaySpeed = speed;
        ClickAt(0, 0);
        for (int i = 0; i < 20; ++i)
            Tick(0.05f);
        EXPECT_EQ(g->GetGameState(), Game::State_Running);
        EXPECT_EQ(g->GetRays()[0].fLength, 0.0f);
    }
    g->Skip();
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(Failures(), 1);

    // A huge speed takes a bounded number of sub-steps and fails the game at once.
    g->Init();
    g->ClearCompletion();
    g->m_rcGame.right = 256.0f;
    g->m_fRaySpeed = 1.0e9f;
    ClickAt(0, 0);
    Tick(0.05f);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_EQ(Failures(), 2);

    // A broken angle gives a tip that is not a number: outside, so the game ends.
    g->Init();
    g->m_fRaySpeed = 2.5f;
    g->PeekBall(0)->m_fAngle = std::nanf("");
    ClickAt(0, 0);
    Tick(0.05f);
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_EQ(Failures(), 3);

    // A main source without sources starts with no ray and stays running.
    g->Init();
    g->PeekBall(0)->m_fAngle = 0.0f;
    g->PeekBall(0)->m_nSources = 0x100; // only the low byte counts
    ClickAt(0, 0);
    for (int i = 0; i < 5; ++i)
        Tick(0.05f);
    EXPECT_EQ(g->GetGameState(), Game::State_Running);
    EXPECT_TRUE(g->GetRays().empty());
    EXPECT_FALSE(Done(g));
}

TEST_F(Rays, ClicksThatSelectNothingAndTheEditModes) {
    Game* g = MakeGame({{0, 0, P_Main, kRight},
                        {100, 0, P_Simple, kUp},
                        {-100, 0, P_Stone},
                        {0, 100, P_Mirror},
                        {0, -100, P_Simple, kUp},
                        {100, 100, 99}});
    g->PeekBall(4)->m_blLocked = true;
    for (const auto& [x, y] : {std::pair{-100.0f, 0.0f}, {0.0f, 100.0f}, {0.0f, -100.0f}, {100.0f, 100.0f}}) {
        Move(kX + x, kY + y);
        level->OnMouseLBtnDown(CGVec2(kX + x, kY + y), 0);
        EXPECT_EQ(g->m_nSelectedBallIndex, -1) << x << "," << y;
        level->OnMouseLBtnUp(CGVec2(kX + x, kY + y), 0);
    }
    // A ball whose kind names no entry is hit only at its very centre.
    Move(kX + 101.0f, kY + 100.0f);
    for (int32_t i = 0; i < g->GetBallCount(); ++i)
        EXPECT_EQ(g->PeekBall(i)->m_nState, 0) << i;
    // Hovering marks the ball under the pointer.
    Move(kX + 100.0f, kY + 5.0f);
    EXPECT_EQ(g->PeekBall(1)->m_nState, 1);
    // A press selects, a leave lets go.
    level->OnMouseLBtnDown(CGVec2(kX + 100.0f, kY + 5.0f), 0);
    EXPECT_EQ(g->m_nSelectedBallIndex, 1);
    EXPECT_EQ(g->PeekBall(1)->m_nState, 2);
    g->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(g->m_nSelectedBallIndex, -1);
    EXPECT_EQ(g->PeekBall(1)->m_nState, 0);
    // A drag straight through the centre turns by minus the angle (the cross product is 0).
    Drag(110, 0, {{90, 0}});
    EXPECT_FLOAT_EQ(g->PeekBall(1)->m_fAngle, -kPi);
    // A selection that names no ball does nothing but follow the pointer.
    g->m_nSelectedBallIndex = 42;
    Move(kX + 50.0f, kY + 50.0f);
    EXPECT_EQ(Draw(), Draw());
    g->m_nSelectedBallIndex = -1;

    // Edit mode: the stone is selected, and move mode drags it; mode changes end with Init.
    g->m_blEditMode = true;
    g->m_blMoveMode = true;
    Drag(-100, 0, {{-120, 20}, {-150, 40}});
    EXPECT_EQ(g->PeekBall(2)->m_vPos.x, -150.0f);
    EXPECT_EQ(g->PeekBall(2)->m_vPos.y, 40.0f);
    EXPECT_TRUE(SendCmdString(u"rays", u"reset"));
    EXPECT_FALSE(g->m_blEditMode);
    EXPECT_FALSE(g->m_blMoveMode);

    // An empty palette: nothing can be clicked and the game never starts.
    auto* empty = Place<Game>(10016, u"empty");
    empty->m_vPos = CGVec3{kX, kY, -1.0f};
    empty->AddBall(0, 0, 0, kRight);
    empty->OnMouseLBtnDown(kX, kY, 0);
    EXPECT_EQ(empty->GetGameState(), Game::State_Idle);
    EXPECT_TRUE(empty->AllBallsLit()) << "a ball of no kind counts as lit";
}

TEST_F(Rays, RaysAndMarkersDrawAsTexturedLines) {
    Game* g = MakeGame({{0, 0, P_Main, kRight}, {100, 0, P_Simple, kUp | kDown}});
    const int32_t bare = Draw();
    g->m_strTexRayFilename.Assign(Picture("ray.png", 32, 8).c_str());
    CEditParamValue v;
    v.SetFileName(Picture("marker.png", 16, 16).c_str(), nullptr, 0);
    EXPECT_TRUE(g->SetParam(u"m_strTexMarkerFilename", v));
    ASSERT_NE(g->PeekRayTexture(), nullptr);
    ASSERT_NE(g->PeekMarkerTexture(), nullptr);
    // The selected ball shows one marker per source, of the marker length (repeat 1).
    g->m_oMarkerColor = CGColor{1.0f, 0.0f, 0.0f, 1.0f};
    Move(kX + 100.0f, kY);
    level->OnMouseLBtnDown(CGVec2(kX + 100.0f, kY), 0);
    Tick(0.05f);
    EXPECT_EQ(Draw(), bare + 2);
    EXPECT_NEAR(LastQuad()[3].u, 30.0f, 1e-4f);
    EXPECT_NEAR(g->m_oMarkerColor.a, std::sin(0.05f), 1e-6f) << "the blink is written into the colour";
    level->OnMouseLBtnUp(CGVec2(kX + 100.0f, kY), 0);
    // Each ray draws once, repeating every 30 units.
    ClickAt(0, 0);
    for (int i = 0; i < 8; ++i)
        Tick(0.05f);
    EXPECT_EQ(Draw(), bare + 1);
    EXPECT_FLOAT_EQ(LastQuad()[3].u, 30.0f / 30.0f);

    // In edit mode a mirror shows its hit rectangle.
    auto* m = Place<Game>(10016, u"mirror");
    m->AddBallType(Game::Kind_Mirror)->m_pGeomNorm =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 20.0f, u"mirror"));
    m->AddBall(0, 0, 0, 0);
    const int32_t plain = Draw();
    m->m_blEditMode = true;
    EXPECT_EQ(Draw(), plain + 1);
}

TEST_F(Rays, SavedLevelsFinishAndDamagedRecordsAreRefused) {
    Game* g = MakeGame(MainBoard());
    CBallType* simple = g->PeekBallType(P_Simple);
    simple->m_pGeomNorm =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 20.0f, u"ball"));
    simple->m_pGeomRaySource =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 4.0f, u"source", 0.0f, -20.0f));
    g->m_strSndRay.Assign(u"ray_snd");
    auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
    g->PeekIncorrectEvents()->Append(e.Get());
    Drag(110, 0, {{100, 10}, {90, 0}});
    auto* back = SaveAndReload<Game>(u"rays");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->PeekBall(1)->m_fAngle, kPi);
    EXPECT_EQ(back->PeekIncorrectEvents()->GetCount(), 1);
    EXPECT_NE(back->PeekBallType(P_Simple)->m_pGeomRaySource, nullptr);
    back->m_nAvailableFlags |= kMiniGameDoneFlags;
    back->OnMouseLBtnDown(kX, kY, 0);
    for (int i = 0; i < 400 && back->GetGameState() == Game::State_Running; ++i)
        back->OnTimeUpdate(1000 + i, 0.05f);
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    // Saved while the rays run: read back idle, with no rays, and playable.
    ClickAt(0, 0);
    Tick(0.05f);
    ASSERT_EQ(g->GetGameState(), Game::State_Running);
    ASSERT_TRUE(ReadBack(SaveLevel(*level)));
    back = static_cast<Game*>(FindBack(u"rays"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetGameState(), Game::State_Idle);
    EXPECT_TRUE(back->GetRays().empty());
    back->OnMouseLBtnDown(kX, kY, 0);
    EXPECT_EQ(back->GetGameState(), Game::State_Running);

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameRaysLevelObject::Load");
    // The palette and ball counts: where a bare game's record and one with an entry first differ.
    auto* bare = Place<Game>(10016, u"bare");
    const Bytes none = Record(*bare);
    bare->AddBallType(Game::Kind_Simple);
    const Bytes oneKind = Record(*bare);
    bare->AddBall(0, 0, 7, 0); // its kind names no entry: kept as it is
    const Bytes oneBall = Record(*bare);
    size_t kindsAt = 0;
    while (none[kindsAt] == oneKind[kindsAt])
        ++kindsAt;
    ASSERT_EQ(oneKind[kindsAt], 1);
    const size_t ballsAt = kindsAt + 4 + 40;
    ASSERT_EQ(oneBall[ballsAt], 1);
    ExpectHostileCountsRefused(oneBall, kindsAt);
    ExpectHostileCountsRefused(oneBall, ballsAt);
    CGLevelObject* read = ReadRecord(oneBall);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<Game*>(read)->PeekBall(0)->m_nBallType, 7);
    read->CleanUp();
    read->Release();
    // A game state outside 0 to 2 and a geometry of another class word fail the load.
    const size_t stateAt = kindsAt - 20; // speed, events present, the empty array's record
    EXPECT_FALSE(Reads(Patched(oneBall, stateAt, 7)));
    EXPECT_TRUE(Reads(Patched(oneBall, stateAt, 2)));
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(simple->m_pGeomNorm), 2);
}

TEST_F(Rays, Properties) {
    auto* g = Place<Game>(10016, u"props");
    EXPECT_EQ(std::u16string(g->GetID()), u"props");
    EXPECT_EQ(g->GetParamCount(), CountParamRows(&CGLevelObject::s_paramTable) + 22);
    EXPECT_EQ(g->GetArrayElementType(u"m_arrBalls"), EPT_OBJECT);
    EXPECT_EQ(g->AddArrayElement(u"m_arrBallPalette"), 0);
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrBallPalette", 0));
    EXPECT_FALSE(g->InsertArrayElement(u"m_arrBallPalette", 3));
    EXPECT_EQ(g->GetPaletteCount(), 2);
    CBallType* t = g->PeekBallType(0);
    testsupport::SFloatValue v(50.0f);
    EXPECT_TRUE(t->SetParam(u"m_fMirrorW", v));
    EXPECT_EQ(t->m_fR, 50.0f) << "radius and mirror width are one value";
    EXPECT_EQ(t->GetParamEnumCount(u"m_nType"), 7);
    EXPECT_EQ(t->GetParamObjectClassID(u"m_pGeomLocked"), 768);
    v.m_nType = EPT_INT;
    v.m_nValue = 3;
    EXPECT_FALSE(g->SetParam(u"m_nSelectedBallIndex", v));
    EXPECT_EQ(g->m_nSelectedBallIndex, -1);
    EXPECT_TRUE(g->GetParam(u"m_pOnIncorrectEvents", v));
    EXPECT_EQ(v.m_nType, EPT_OBJECT);
    // The Skip button completes, Init returns to idle.
    g->m_nAvailableFlags |= kMiniGameDoneFlags;
    EXPECT_TRUE(g->SetParam(u"m_btnSkip", v));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetGameState(), Game::State_Finished);
    EXPECT_TRUE(g->SetParam(u"m_btnInit", v));
    EXPECT_EQ(g->GetGameState(), Game::State_Idle);
}
