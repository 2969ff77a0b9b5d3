// The fly swatting game, played through the level: the game at (400, 300), three flies cloned from
// a template at home depth 200 (drawn at size 1) whose waiting box is the single point (0, 0, 0),
// so that a waiting fly stands at its home; after the start each fly gets a home of its own at
// x -200, 0 and 200. Click and kick events are command events counted by a recorder. The pointer
// moves the renderer's mouse too, as the window procedure does.
#include "engine/events/event_array.h"
#include "engine/minigames/game_fly_fighters_level_object.h"
#include "platform/win/win_cursors.h"
#include "tests/engine/minigames/minigame_fixture.h"

namespace {

using namespace minigametest;
using Flies = CGGameFlyFightersLevelObject;

constexpr float kX = 400.0f, kY = 300.0f;
constexpr float kHomeX[3] = {-200.0f, 0.0f, 200.0f};

class FlyFighters : public CMiniGameTest {
protected:
    Flies* MakeGame(float attackWait = 1000.0f) {
        auto* g = Place<Flies>(10020, u"flies");
        g->SetPos(kX, kY, 0.0f);
        // The level's record gives the game its time updates.
        g->m_nFlags |= EGLevObjFlags_WantTU;
        g->m_nInitFlyCount = 3;
        g->m_boxWaitArea = SGFlyBox{};
        g->m_vAttackWaitingMinMax = CGFloatRange{attackWait, attackWait};
        g->PeekTemplate()->m_vInitPos = CGVec3{0.0f, 0.0f, 200.0f};
        rec = AddRec(*cur, u"rec");
        for (CGEventArray* events : {g->PeekClickEvents(), g->PeekKickEvents()}) {
            auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
            e->m_nCmdID = events == g->PeekClickEvents() ? 1 : 2;
            e->SetLOID(u"rec");
            events->Append(e.Get());
        }
        StartLevel();
        Spread(g);
        return g;
    }
    static void Spread(Flies* g) {
        for (int32_t i = 0; i < g->GetFlyCount(); ++i)
            g->PeekFly(i)->m_vInitPos = CGVec3{kHomeX[i], 0.0f, 200.0f};
    }
    void TearDown() override {
        plat::SetCursorPosOverride(nullptr);
        CMiniGameTest::TearDown();
    }
    // The pointer moves the system's mouse and the renderer's before the level hears of it.
    void PointerAt(float x, float y) {
        const POINT at{static_cast<LONG>(x), static_cast<LONG>(y)};
        plat::SetCursorPosOverride(&at);
        Renderer()->OnMouseMove(static_cast<int32_t>(x), static_cast<int32_t>(y));
        Click(x, y);
    }
    void ClickFly(int32_t i) { PointerAt(kX + kHomeX[i] + 5.0f, kY - 5.0f); }
    static bool Won(CGLevelObject* g) { return (g->m_nFlags & EGLevObjFlags_AutoLogic) != 0; }

    vmtest::CRecObject* rec = nullptr;
};

TEST_F(FlyFighters, SwattingEveryFlyWinsAndEachClickSendsItsEventsOnce) {
    Flies* g = MakeGame();
    ASSERT_EQ(g->GetFlyCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Won(g));
        ClickFly(i);
        EXPECT_FALSE(g->PeekFly(i)->m_blActive) << i;
        EXPECT_EQ(g->PeekFly(i)->m_nFadeState, -1) << i;
        EXPECT_EQ(rec->received, i + 1);
    }
    EXPECT_TRUE(Won(g));
    EXPECT_TRUE(g->IsFinished());
    // Finished: clicks are swallowed.
    ClickFly(0);
    EXPECT_EQ(rec->received, 3);
}

TEST_F(FlyFighters, OneClickOverOverlappingFliesSwatsThemAllAndAMissSendsNothing) {
    Flies* g = MakeGame();
    for (int32_t i = 0; i < 3; ++i)
        g->PeekFly(i)->m_vInitPos = CGVec3{0.0f, 0.0f, 200.0f};
    PointerAt(kX + 100.0f, kY + 100.0f);
    EXPECT_EQ(rec->received, 0);
    PointerAt(kX, kY);
    EXPECT_EQ(rec->received, 1);
    EXPECT_TRUE(Won(g));
}

TEST_F(FlyFighters, ADivingFlyKicksOnceAndResetStartsAfresh) {
    Flies* g = MakeGame(0.1f);
    Tick(0.2f); // every fly starts its dive
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(g->PeekFly(i)->m_blStateAttack) << i;
    Tick(0.1f); // waiting at depth 0, each arrives at once
    EXPECT_TRUE(g->IsFinished());
    EXPECT_EQ(rec->received, 1);
    EXPECT_FALSE(Won(g));
    Tick(0.1f);
    EXPECT_EQ(rec->received, 1);
    // Clicks are swallowed now.
    g->PeekFly(0)->m_blActive = true;
    g->PeekFly(0)->m_blVisible = true;
    ClickFly(0);
    EXPECT_TRUE(g->PeekFly(0)->m_blActive);
    // "RESET" in any case starts afresh and clears the flags.
    g->ChangeFlags(kMiniGameDoneFlags, 0);
    EXPECT_TRUE(SendCmdString(u"flies", u"RESET"));
    EXPECT_FALSE(g->IsFinished());
    EXPECT_FALSE(Won(g));
    ASSERT_EQ(g->GetFlyCount(), 3);
    EXPECT_TRUE(g->PeekFly(0)->m_blActive);
}

TEST_F(FlyFighters, NoFliesWinOnTheFirstClickAndSkipsActOnlyUnfinished) {
    Flies* g = MakeGame();
    g->m_nInitFlyCount = 0;
    g->Restart();
    EXPECT_EQ(g->GetFlyCount(), 0);
    PointerAt(kX, kY);
    EXPECT_TRUE(Won(g));
    EXPECT_EQ(rec->received, 0);
    // Skip on a finished game changes nothing; a textless command skips a fresh one.
    g->ClearCompletion();
    EXPECT_TRUE(SendCmdString(u"flies", u"btn_skip"));
    EXPECT_FALSE(Won(g));
    g->m_nInitFlyCount = 3;
    g->Restart();
    EXPECT_TRUE(SendCmdString(u"flies", nullptr));
    EXPECT_TRUE(Won(g));
    EXPECT_EQ(g->GetFlyCount(), 0);
}

TEST_F(FlyFighters, AHiddenGameFreezesItsFlies) {
    Flies* g = MakeGame(0.1f);
    g->m_boxWaitArea = SGFlyBox{{-64.0f, -64.0f, -64.0f}, {64.0f, 64.0f, 64.0f}};
    g->ChangeFlags(0, EGLevObjFlags_Visible);
    const float phase = g->PeekFly(0)->m_fPhase;
    const float timer = g->PeekFly(0)->m_fAttackTimer;
    Tick(0.5f);
    EXPECT_EQ(g->PeekFly(0)->m_fPhase, phase);
    EXPECT_EQ(g->PeekFly(0)->m_fAttackTimer, timer);
    g->ChangeFlags(EGLevObjFlags_Visible, 0);
    Tick(0.05f);
    EXPECT_NE(g->PeekFly(0)->m_fPhase, phase);
}

TEST_F(FlyFighters, RecordsKeepTheTemplateAndRefuseCuts) {
    Flies* g = MakeGame();
    g->PeekTemplate()->m_fAlphaSpeedOut = 3.0f;
    ClickFly(1);
    auto* back = SaveAndReload<Flies>(u"flies");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFlyCount(), 0);
    ASSERT_NE(back->PeekTemplate(), nullptr);
    EXPECT_EQ(back->PeekTemplate()->m_fAlphaSpeedOut, 3.0f);
    EXPECT_EQ(back->PeekClickEvents()->GetCount(), 1);
    EXPECT_TRUE(StateRoundTrip(*g));
    ExpectEveryCutRefused(Record(*g), u"CGGameFlyFightersLevelObject::Load");
}

} // namespace

namespace {

using namespace minigametest;

class FlyFightersEditMode : public FlyFighters {};

TEST_F(FlyFightersEditMode, TheTemplateDivesAgainAndAgainAndClicksOnItOnlySendEvents) {
    Flies* g = MakeGame(0.1f);
    g->m_blEditMode = true;
    g->Restart();
    CGGameFlyFightersLevelObject::CGFly* fly = g->PeekTemplate();
    fly->m_vInitPos = CGVec3{0.0f, 0.0f, 200.0f};
    for (int32_t i = 0; i < 6; ++i)
        Tick(0.1f);
    // Re-armed after each dive: still active, the game neither kicked nor won.
    EXPECT_TRUE(fly->m_blActive);
    EXPECT_FALSE(g->IsFinished());
    EXPECT_EQ(rec->received, 0);
    PointerAt(kX + 3.0f, kY + 3.0f);
    EXPECT_EQ(rec->received, 1);
    EXPECT_TRUE(fly->m_blActive);
    EXPECT_FALSE(Won(g));
}

TEST_F(FlyFightersEditMode, AFlySwattedWhileDivingKeepsDivingAndStillKicks) {
    Flies* g = MakeGame(0.1f);
    // Waiting above the screen, the dive takes several steps.
    g->m_boxWaitArea = SGFlyBox{{0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 100.0f}};
    g->m_fAttackSpeed = 100.0f;
    g->Restart();
    Spread(g);
    // Only the first fly dives.
    g->PeekFly(1)->m_fAttackTimer = g->PeekFly(2)->m_fAttackTimer = 1000.0f;
    Tick(0.2f);
    ASSERT_TRUE(g->PeekFly(0)->m_blStateAttack);
    ASSERT_FALSE(g->PeekFly(1)->m_blStateAttack);
    g->PeekFly(0)->m_fAlphaSpeedOut = 0.1f;
    // Drawn at size 200 / 290 on its way; the click lands on its home point.
    ClickFly(0);
    EXPECT_FALSE(g->PeekFly(0)->m_blActive);
    EXPECT_TRUE(g->PeekFly(0)->m_blStateAttack);
    EXPECT_EQ(rec->received, 1);
    for (int32_t i = 0; i < 20 && !g->IsFinished(); ++i)
        Tick(0.1f);
    EXPECT_TRUE(g->IsFinished());
    EXPECT_EQ(rec->received, 2);
    EXPECT_FALSE(Won(g));
}

} // namespace
