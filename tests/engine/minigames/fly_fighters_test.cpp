// The fly swatting game, played through the level: the game at (400, 300), three flies cloned from
// a template at home depth 200 (drawn at size 1) whose waiting box is the single point (0, 0, 0),
// so that a waiting fly stands at its home; after the start each fly gets a home of its own at
// x -200, 0 and 200. Click and kick events are command events counted by a recorder. The pointer
// moves the renderer's mouse too, as the window procedure does.
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/minigames/pointer/game_fly_fighters_level_object.h"
#include "platform/win/win_cursors.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>

namespace {

using namespace minigametest;
using Flies = CGGameFlyFightersLevelObject;

constexpr float kX = 400.0f, kY = 300.0f;
constexpr float kHomeX[3] = {-200.0f, 0.0f, 200.0f};

class FlyFighters : public CMiniGameTest {
protected:
    Flies* MakeGame(float attackWait = 1000.0f) {
        auto* g = Place<Flies>(10020, u"flies", kX, kY);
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

TEST_F(FlyFighters, TheFlyCountTheSetterKeepsIsSavedReadAndStarted) {
    struct SCase {
        int32_t nSet;
        int32_t nKept;
        int32_t nFlies;
    };
    for (const SCase c : {SCase{-1, -1, 0}, SCase{0, 0, 0}, SCase{5, 5, 5},
                          SCase{100000, Flies::kMaxFlies, Flies::kMaxFlies}}) {
        Flies* g = MakeGame();
        ASSERT_TRUE(SetInt(*g, u"m_nInitFlyCount", c.nSet));
        EXPECT_EQ(g->m_nInitFlyCount, c.nKept);
        auto* back = SaveAndReload<Flies>(u"flies");
        ASSERT_NE(back, nullptr) << c.nSet;
        EXPECT_EQ(back->m_nInitFlyCount, c.nKept);
        back->Restart();
        EXPECT_EQ(back->GetFlyCount(), c.nFlies) << c.nSet;
        cur->RemoveChild(g);
    }
    // A record of a larger count (an older writer's) reads with the count cut, and a line.
    Flies* g = MakeGame();
    const Bytes record = Record(*g);
    g->m_nInitFlyCount = 4;
    const Bytes other = Record(*g);
    const auto countAt = static_cast<size_t>(
        std::mismatch(record.begin(), record.end(), other.begin()).first - record.begin());
    CGLevelObject* read = ReadRecord(Patched(record, countAt, 100000));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<Flies*>(read)->m_nInitFlyCount, Flies::kMaxFlies);
    read->CleanUp();
    read->Release();
    EXPECT_TRUE(LogHas(u"fly count 100000 cut"));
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

TEST_F(FlyFighters, AfterAKickWaitingFliesBobWithoutDivingAndTheClampComesAfterTheArrivalTest) {
    Flies* g = MakeGame(0.1f);
    // Waiting at depth 0, swaying in x and y: a dive arrives in its first step.
    g->m_boxWaitArea = SGFlyBox{{-20.0f, -20.0f, 0.0f}, {20.0f, 20.0f, 0.0f}};
    g->Restart();
    Spread(g);
    g->PeekFly(1)->m_fAttackTimer = g->PeekFly(2)->m_fAttackTimer = 0.5f;
    Tick(0.2f);
    ASSERT_TRUE(g->PeekFly(0)->m_blStateAttack);
    Tick(0.1f);
    ASSERT_TRUE(g->IsFinished());
    EXPECT_EQ(rec->received, 1);
    const CGVec3 at = g->PeekFly(1)->m_vPos;
    for (int32_t i = 0; i < 4; ++i)
        Tick(0.2f);
    EXPECT_NE(g->PeekFly(1)->m_vPos.x, at.x);
    EXPECT_FALSE(g->PeekFly(1)->m_blStateAttack);
    EXPECT_FALSE(g->PeekFly(2)->m_blStateAttack);
    EXPECT_EQ(rec->received, 1);
    EXPECT_FALSE(Won(g));

    // Waiting at depth 100 over a clamp floor at 50: small steps stay pressed against the floor,
    // one step that reaches depth 0 arrives.
    g->m_boxWaitArea = SGFlyBox{{0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 100.0f}};
    g->m_boxArea.vMin.z = 50.0f;
    g->m_fAttackSpeed = 100.0f;
    g->m_nInitFlyCount = 1;
    g->Restart();
    Tick(0.2f);
    ASSERT_TRUE(g->PeekFly(0)->m_blStateAttack);
    for (int32_t i = 0; i < 10; ++i)
        Tick(0.1f);
    EXPECT_EQ(g->PeekFly(0)->m_vPos.z, 50.0f);
    EXPECT_FALSE(g->IsFinished());
    Tick(0.6f);
    EXPECT_TRUE(g->IsFinished());
    EXPECT_EQ(rec->received, 2);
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
    // Without flies until it starts: a first click completes it.
    back->OnMouseLBtnDown(kX, kY, 0);
    EXPECT_TRUE(Won(back));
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

// The editor's view of the game and of its template fly: the rows in order with their captions,
// types and object classes; what a set changes; the trail's kinds.
namespace {

using namespace minigametest;
using Flies = CGGameFlyFightersLevelObject;
using CGFly = CGGameFlyFightersLevelObject::CGFly;

struct SRow {
    const char16_t* name;
    const char16_t* caption;
    int32_t type;
    int32_t objectClass;
};

void ExpectRows(CEditParams& object, int32_t first, const std::vector<SRow>& rows) {
    EXPECT_EQ(object.GetParamCount(), first + static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const SRow& row = rows[i];
        const char16_t* name = object.GetParamName(first + static_cast<int32_t>(i));
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(std::u16string(name), row.name) << i;
        EXPECT_EQ(object.GetParamType(row.name), row.type) << Utf16ToUtf8(row.name);
        if (row.caption) {
            EXPECT_EQ(std::u16string(object.GetParamCaption(row.name)), row.caption) << Utf16ToUtf8(row.name);
        }
        if (row.type == EPT_OBJECT) {
            EXPECT_EQ(object.GetParamObjectClassID(row.name), row.objectClass) << Utf16ToUtf8(row.name);
        }
    }
}

// Sets an object row of the target to the object (or none).
bool SetObjectRow(CEditParams& target, const char16_t* name, CEditParams* object) {
    CEditParamValue v;
    v.SetObject(object);
    v.m_nType = EPT_OBJECT;
    return target.SetParam(name, v);
}

class FlyFightersParams : public FlyFighters {};

TEST_F(FlyFightersParams, TheGameListsItsRowsAndSetsWhatEachNames) {
    Flies* g = MakeGame();
    ExpectRows(*g, 39,
               {{u"Game Fly Fighters", nullptr, EPT_SECTION_BEGIN, 0},
                {u"m_vPos", u"Position", EPT_VEC3, 0},
                {u"m_rcGame", u"Game Rect", EPT_RECT, 0},
                {u"m_strSndMoveFilename", u"Snd Filename", EPT_FILE_NAME, 0},
                {u"m_rcFlyEmitter", u"Emitter Rect", EPT_RECT, 0},
                {u"m_pFlyTemplate", u"Fly template", EPT_OBJECT, 0},
                {u"m_fNearZ", u"Near Z", EPT_FLOAT, 0},
                {u"m_fFarZ", u"Far Z", EPT_FLOAT, 0},
                {u"m_boxArea.vMin", u"BoxArea.vMin", EPT_VEC3, 0},
                {u"m_boxArea.vMax", u"BoxArea.vMax", EPT_VEC3, 0},
                {u"m_boxWaitArea.vMin", u"WaitArea.vMin", EPT_VEC3, 0},
                {u"m_boxWaitArea.vMax", u"WaitArea.vMax", EPT_VEC3, 0},
                {u"m_pOnFlyClickEvents", u"OnFlyClick Events", EPT_OBJECT, 0},
                {u"m_pOnFlyKickEvents", u"OnFlyKick Events", EPT_OBJECT, 0},
                {u"m_nInitFlyCount", u"Fly Count", EPT_INT, 0},
                {u"m_vAttackWaitingMinMax", u"Attack Waiting", EPT_FLOAT_RANGE, 0},
                {u"m_vWaitingSpeedMinMax", u"Waiting Speed", EPT_FLOAT_RANGE, 0},
                {u"m_fAttackSpeed", u"Attack Speed", EPT_FLOAT, 0},
                {u"m_pAppearFlyPS", u"Appear Fly PS", EPT_OBJECT, 1},
                {u"m_blEditMode", u"Edit Mode", EPT_BOOL, 0},
                {u"m_btnInit", u"Init", EPT_COMMAND, 0},
                {u"m_btnSkip", u"Skip", EPT_COMMAND, 0},
                {u"__Game Fly Fighters", nullptr, EPT_SECTION_END, 0}});

    // The boxes by their corners; a value of another type changes nothing.
    CEditParamValue corner;
    corner.m_nType = EPT_VEC3;
    corner.m_v3Value = CGVec3{-10.0f, -20.0f, -30.0f};
    EXPECT_TRUE(g->SetParam(u"m_boxWaitArea.vMin", corner));
    EXPECT_EQ(g->m_boxWaitArea.vMin.y, -20.0f);
    EXPECT_EQ(g->m_boxArea.vMin.y, -128.0f);
    testsupport::SIntValue number(5);
    EXPECT_FALSE(g->SetParam(u"m_boxArea.vMax", number));
    EXPECT_FALSE(g->SetParam(u"m_fNearZ", number));
    EXPECT_EQ(g->m_fNearZ, 200.0f);
    EXPECT_TRUE(g->SetParam(u"m_nInitFlyCount", number));
    CEditParamValue range;
    EXPECT_TRUE(g->GetParam(u"m_vWaitingSpeedMinMax", range));
    EXPECT_EQ(range.m_nType, EPT_FLOAT_RANGE);
    EXPECT_EQ(range.m_rangeValue.fMax, 0.78539819f);

    // The template and the event arrays are read, never replaced.
    CEditParamValue read;
    ASSERT_TRUE(g->GetParam(u"m_pFlyTemplate", read));
    CEditParams* fly = read.GetObject();
    EXPECT_EQ(fly, g->PeekTemplate());
    ReleaseRef(fly);
    auto other = TRefPtr<CGFly>::Adopt(new CGFly());
    EXPECT_FALSE(SetObjectRow(*g, u"m_pFlyTemplate", other.Get()));
    EXPECT_NE(g->PeekTemplate(), other.Get());

    // The appear effect takes a particle system or none; any other object is refused.
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    ASSERT_NE(system.Get(), nullptr);
    EXPECT_TRUE(SetObjectRow(*g, u"m_pAppearFlyPS", system.Get()));
    EXPECT_EQ(g->PeekAppearPS(), system.Get());
    EXPECT_FALSE(SetObjectRow(*g, u"m_pAppearFlyPS", other.Get()));
    EXPECT_EQ(g->PeekAppearPS(), system.Get());
    // The Init button starts with the new count and an appear copy per fly; Skip ends it.
    testsupport::SBoolValue press(false);
    EXPECT_TRUE(g->SetParam(u"m_btnInit", press));
    EXPECT_EQ(g->GetFlyCount(), 5);
    EXPECT_EQ(g->GetAppearEffects().GetCount(), 5);
    EXPECT_TRUE(g->GetParam(u"m_btnSkip", read));
    EXPECT_TRUE(read.m_blValue);
    EXPECT_TRUE(g->SetParam(u"m_btnSkip", press));
    EXPECT_TRUE(Won(g));
    EXPECT_EQ(g->GetFlyCount(), 0);
    EXPECT_TRUE(SetObjectRow(*g, u"m_pAppearFlyPS", nullptr));
    EXPECT_EQ(g->PeekAppearPS(), nullptr);

    // The move sound follows its file name.
    CEditParamValue file;
    file.m_nType = EPT_FILE_NAME;
    file.m_strValue.Assign(SoundFile("move.wav").c_str());
    EXPECT_TRUE(g->SetParam(u"m_strSndMoveFilename", file));
    EXPECT_TRUE(g->LoadSounds());
    CEditParamValue back;
    ASSERT_TRUE(g->GetParam(u"m_strSndMoveFilename", back));
    EXPECT_EQ(back.m_strValue.Compare(file.m_strValue.GetText()), 0);
    EXPECT_GT(back.m_strFilter.GetLength(), 0);
}

TEST_F(FlyFightersParams, TheFlyListsItsRowsTakesItsLooksByClassAndMakesTrailsOfEachKind) {
    auto fly = TRefPtr<CGFly>::Adopt(new CGFly());
    ExpectRows(*fly.Get(), 0,
               {{u"m_vInitPos", u"Init Pos", EPT_VEC3, 0},
                {u"m_vInitScale", u"Init Scale", EPT_VEC3, 0},
                {u"m_fInitAngleZ", u"Init AngleZ", EPT_FLOAT, 0},
                {u"m_rcCollis", u"Collision Rect", EPT_RECT, 0},
                {u"m_vPos", u"Current Pos", EPT_VEC3, 0},
                {u"m_pAnimNorm", u"Anim Norm", EPT_OBJECT, 258},
                {u"m_pAnimAttack", u"Anim Attack", EPT_OBJECT, 258},
                {u"m_blTrailPS_MoveEmitterPos", u"Trail PS Move Emitter Pos", EPT_BOOL, 0},
                {u"m_pTrailPS", u"Trail PS", EPT_OBJECT, 1},
                {u"m_blStateAttack", u"State Attack", EPT_BOOL, 0},
                {u"m_fAttackSpeed", u"Attack Speed", EPT_FLOAT, 0},
                {u"m_fWaitingSpeed", u"Waiting Speed", EPT_FLOAT, 0},
                {u"m_vWaitingSinFactors", u"Waiting Sin Factors", EPT_VEC3, 0},
                {u"m_fAlphaSpeedIn", u"Alpha Speed In", EPT_FLOAT, 0},
                {u"m_fAlphaSpeedOut", u"Alpha Speed Out", EPT_FLOAT, 0},
                {u"m_blVisible", u"Visible", EPT_BOOL, 0},
                {u"m_blActive", u"Active", EPT_BOOL, 0},
                {u"m_blDrawCollisRect", u"Draw Collision Rect", EPT_BOOL, 0},
                {u"m_pOnStartAttackEvents", u"OnStartAttack Events", EPT_OBJECT, 0}});

    // Looks: an animation for the animation rows, a particle system for the trail, else refused.
    auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
    EXPECT_TRUE(SetObjectRow(*fly.Get(), u"m_pAnimAttack", animation.Get()));
    EXPECT_EQ(fly->m_pAnimAttack, animation.Get());
    EXPECT_FALSE(SetObjectRow(*fly.Get(), u"m_pAnimNorm", system.Get()));
    EXPECT_EQ(fly->m_pAnimNorm, nullptr);
    EXPECT_FALSE(SetObjectRow(*fly.Get(), u"m_pTrailPS", animation.Get()));
    EXPECT_TRUE(SetObjectRow(*fly.Get(), u"m_pTrailPS", system.Get()));
    EXPECT_EQ(fly->m_pTrailPS, system.Get());
    // The start-attack events are read only.
    CEditParamValue events;
    ASSERT_TRUE(fly->GetParam(u"m_pOnStartAttackEvents", events));
    CEditParams* held = events.GetObject();
    EXPECT_EQ(held, fly->m_pOnStartAttackEvents);
    ReleaseRef(held);
    EXPECT_FALSE(SetObjectRow(*fly.Get(), u"m_pOnStartAttackEvents", nullptr));
    EXPECT_NE(fly->m_pOnStartAttackEvents, nullptr);

    // The trail's kinds are the particle-system types; without a renderer none is made.
    ASSERT_EQ(fly->GetObjectKindCount(u"m_pTrailPS"), 3);
    EXPECT_EQ(fly->GetObjectKindCount(u"m_pAnimNorm"), 0);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t kind = fly->GetObjectKindID(u"m_pTrailPS", i);
        EXPECT_EQ(kind, MapParticleSystemTypeIndex(i));
        EXPECT_EQ(std::u16string(fly->GetObjectKindName(u"m_pTrailPS", i)), GetParticleSystemTypeName(kind));
    }
    EXPECT_FALSE(fly->CreateObjectOfKind(u"m_pTrailPS", EPST_3STATE));
    EXPECT_EQ(fly->m_pTrailPS, system.Get());
    fly->SetServices(Renderer());
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t kind = fly->GetObjectKindID(u"m_pTrailPS", i);
        ASSERT_TRUE(fly->CreateObjectOfKind(u"m_pTrailPS", kind)) << kind;
        ASSERT_NE(fly->m_pTrailPS, nullptr);
        EXPECT_NE(fly->m_pTrailPS, system.Get());
        EXPECT_EQ(fly->m_pTrailPS->GetTypeWord(), kind);
    }
    EXPECT_FALSE(fly->CreateObjectOfKind(u"m_pTrailPS", 99));
    EXPECT_FALSE(fly->CreateObjectOfKind(u"m_pAnimNorm", 0));
    fly->Clear();
}

} // namespace
