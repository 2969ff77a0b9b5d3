// The pour puzzle: the six pours that measure 4 units, refused and partial pours, pour timing,
// input during a pour, deselecting, skipping with overflow, the target bottle commands, too small
// pours and bad capacities, saved levels and damaged records.
#include "engine/effects/sprite_animation.h"
#include "engine/minigames/physics_misc/game_pour_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

#include <algorithm>
#include <cmath>

using namespace minigametest;

namespace {

using CBottle = CGGamePourLevelObject::CBottle;

class Pour : public CMiniGameTest {
protected:
    // Bottles A, B, C of the capacities and volumes, squares of half-width 20 at x = 0, 100 and
    // 200 of the puzzle placed at (300, 300); target 4, speed 2.
    CGGamePourLevelObject* MakeGame(std::initializer_list<std::pair<float, float>> bottles,
                                    const char16_t* id = u"pour") {
        auto* g = Place<CGGamePourLevelObject>(10012, id);
        g->m_vPos = CGVec3{300.0f, 300.0f, 0.0f};
        float x = 0.0f;
        for (const auto& [capacity, volume] : bottles) {
            CBottle* b = g->AddBottle();
            b->m_fMaxVolume = capacity;
            b->m_fCurVolume = volume;
            b->m_vPos = CGVec2{x, 0.0f};
            b->m_pGeom[0] =
                TRefPtr<CGExpSimpleGeometryR>::Adopt(turningtest::Square(Renderer(), 20.0f, u"bottle"));
            x += 100.0f;
        }
        g->m_strSndPourFilename.Assign(SoundFile("pour.wav").c_str());
        g->m_strCantPourSndEffectFilename.Assign(SoundFile("cant.wav").c_str());
        g->LoadSounds();
        StartLevel();
        return g;
    }
    void ClickBottle(int32_t i) { Click(300.0f + 100.0f * static_cast<float>(i), 300.0f); }
    // Ticks of 0.25 s until no bottle is busy (at most 40).
    void Settle(CGGamePourLevelObject* g) {
        for (int i = 0; i < 40 && g->IsBusy(); ++i)
            Tick(0.25f);
    }
    void PourBetween(CGGamePourLevelObject* g, int32_t from, int32_t to) {
        ClickBottle(from);
        ClickBottle(to);
        EXPECT_TRUE(g->IsBusy()) << from << " -> " << to;
        Settle(g);
    }
    static std::vector<float> Volumes(CGGamePourLevelObject* g) {
        std::vector<float> v;
        for (int32_t i = 0; i < g->GetBottleCount(); ++i)
            v.push_back(g->PeekBottle(i)->m_fCurVolume);
        return v;
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
    static std::vector<float> V(std::initializer_list<float> v) { return v; }
};

} // namespace

TEST_F(Pour, SixPoursMeasureTheTargetAndCompleteOnceTheLastEnds) {
    CGGamePourLevelObject* g = MakeGame({{5, 0}, {3, 0}, {8, 8}});
    const std::pair<int32_t, int32_t> pours[] = {{2, 0}, {0, 1}, {1, 2}, {0, 1}, {2, 0}};
    for (const auto& [from, to] : pours)
        PourBetween(g, from, to);
    EXPECT_EQ(Volumes(g), V({5, 2, 1}));
    EXPECT_FALSE(Done(g));
    ClickBottle(0);
    ClickBottle(1);
    EXPECT_TRUE(Playing(g->PeekPourSound()));
    Tick(0.25f);
    EXPECT_FALSE(Done(g)) << "a running pour never completes";
    Settle(g);
    EXPECT_EQ(Volumes(g), V({4, 3, 1}));
    EXPECT_TRUE(Done(g));
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(Pour, RefusedPartialTimedAndIgnoredChoices) {
    // A full target is refused with the can't-pour sound.
    CGGamePourLevelObject* g = MakeGame({{5, 0}, {3, 3}, {8, 8}});
    ClickBottle(2);
    EXPECT_EQ(g->PeekBottle(2)->m_nRole, CBottle::Role_Source);
    EXPECT_FALSE(Playing(g->PeekCantPourSound()));
    ClickBottle(1);
    EXPECT_TRUE(Playing(g->PeekCantPourSound()));
    EXPECT_FALSE(g->IsBusy());
    EXPECT_EQ(Volumes(g), V({5 - 5, 3, 8}));
    // The chosen source clicked again is deselected without a sound.
    g->PeekCantPourSound()->Stop();
    ClickBottle(2);
    EXPECT_EQ(g->PeekBottle(2)->m_nRole, CBottle::Role_None);
    EXPECT_FALSE(Playing(g->PeekCantPourSound()));
    EXPECT_FALSE(Playing(g->PeekPourSound()));
    // An empty bottle cannot be a source.
    ClickBottle(0);
    EXPECT_EQ(g->PeekBottle(0)->m_nRole, CBottle::Role_None);
    EXPECT_TRUE(Playing(g->PeekCantPourSound()));

    // 3 units into 1 unit of free space move 1; 3 units at speed 2 take 1.5 s.
    CGGamePourLevelObject* h = MakeGame({{5, 3}, {3, 2}, {8, 0}}, u"pour2");
    h->m_vPos = CGVec3{300.0f, 600.0f, 0.0f};
    auto clickH = [&](int32_t i) { Click(300.0f + 100.0f * static_cast<float>(i), 600.0f); };
    clickH(0);
    clickH(1);
    Settle(h);
    EXPECT_EQ(Volumes(h), V({2, 3, 0}));
    clickH(1);
    clickH(2);
    for (int i = 0; i < 7; ++i)
        Tick(0.2f);
    EXPECT_TRUE(h->IsBusy()) << "1.4 s into a 1.5 s pour";
    // A click while pouring changes nothing, not even the looks.
    const int32_t look = h->PeekBottle(0)->m_nLook;
    clickH(0);
    EXPECT_EQ(h->PeekBottle(0)->m_nLook, look);
    EXPECT_EQ(h->PeekBottle(0)->m_nRole, CBottle::Role_None);
    Tick(0.2f);
    EXPECT_FALSE(h->IsBusy());
    EXPECT_EQ(Volumes(h), V({2, 0, 3}));
}

TEST_F(Pour, SkipTargetCommandsAndTooSmallPours) {
    CGGamePourLevelObject* g = MakeGame({{8, 6}, {3, 2}, {8, 8}});
    const int32_t shown = Draw(); // every bottle draws alike
    EXPECT_TRUE(SendCmdString(u"pour", u"hide_target_bottle"));
    EXPECT_FALSE(g->PeekBottle(0)->m_blVisible);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(Draw() * 3, shown * 2);
    ClickBottle(0); // still answers clicks
    EXPECT_EQ(g->PeekBottle(0)->m_nRole, CBottle::Role_Source);
    EXPECT_TRUE(SendCmdString(u"pour", u"SHOW_TARGET_BOTTLE"));
    EXPECT_TRUE(g->PeekBottle(0)->m_blVisible);
    // Skip: 2 over the target, the second takes 1 and the third (full) nothing; the rest is gone.
    EXPECT_TRUE(SendCmdString(u"pour", u"btn_skip"));
    EXPECT_EQ(Volumes(g), V({4, 3, 8}));
    EXPECT_TRUE(Done(g));
    g->Start();
    EXPECT_FALSE(Done(g));
    EXPECT_EQ(g->PeekBottle(0)->m_nRole, CBottle::Role_None);

    // The commands do nothing without bottles.
    auto* empty = Place<CGGamePourLevelObject>(10012, u"empty");
    EXPECT_TRUE(SendCmdString(u"empty", u"hide_target_bottle"));
    EXPECT_EQ(empty->GetBottleCount(), 0);

    // A pour amount below 0.00001 is no pour: the can't-pour sound, and both roles cleared so
    // another pair can be chosen.
    CGGamePourLevelObject* h = MakeGame({{5, 0.000005f}, {3, 0}, {8, 8}}, u"tiny");
    h->m_vPos = CGVec3{300.0f, 600.0f, 0.0f};
    auto clickH = [&](int32_t i) { Click(300.0f + 100.0f * static_cast<float>(i), 600.0f); };
    clickH(0);
    clickH(1);
    EXPECT_FALSE(h->IsBusy());
    EXPECT_TRUE(Playing(h->PeekCantPourSound()));
    EXPECT_FALSE(Playing(h->PeekPourSound()));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(h->PeekBottle(i)->m_nRole, CBottle::Role_None) << i;
    clickH(2);
    clickH(1);
    EXPECT_TRUE(h->IsBusy());

    // Capacities of 0 or below (or NaN) are refused by the property set.
    CEditParamValue v;
    v.m_nType = EPT_FLOAT;
    CBottle* b = h->PeekBottle(1);
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        v.m_fValue = bad;
        EXPECT_FALSE(b->SetParam(u"m_fMaxVolume", v)) << bad;
    }
    v.m_fValue = 7.0f;
    EXPECT_TRUE(b->SetParam(u"m_fMaxVolume", v));
    EXPECT_EQ(b->m_fMaxVolume, 7.0f);

    // The animation rows take an animation, refuse other classes and let go of the one held.
    CEditParamValue a;
    auto* animation = new CGSpriteAnimation;
    a.SetObject(animation);
    EXPECT_TRUE(h->SetParam(u"m_pAnimIntake", a));
    EXPECT_EQ(h->m_pAnimIntake, animation);
    a.SetObject(b);
    EXPECT_FALSE(h->SetParam(u"m_pAnimIntake", a));
    EXPECT_EQ(h->m_pAnimIntake, animation);
    a.SetObject(nullptr);
    EXPECT_TRUE(h->SetParam(u"m_pAnimIntake", a));
    EXPECT_EQ(h->m_pAnimIntake, nullptr);
    animation->Release();
}

TEST_F(Pour, SavedLevelsFinishAndDamagedRecordsAreRefused) {
    CGGamePourLevelObject* g = MakeGame({{5, 0}, {3, 0}, {8, 8}});
    auto* animation = new CGSpriteAnimation;
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = 0.1f;
    animation->m_arrFrames.AppendRef(frame);
    frame->Release();
    g->m_pAnimOuttake = TRefPtr<CGSpriteAnimation>::Adopt(animation);
    const std::pair<int32_t, int32_t> pours[] = {{2, 0}, {0, 1}, {1, 2}};
    for (const auto& [from, to] : pours)
        PourBetween(g, from, to);
    ClickBottle(0);
    ClickBottle(1); // mid-pour
    Tick(0.25f);
    auto* back = SaveAndReload<CGGamePourLevelObject>(u"pour");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsBusy()) << "the pour goes on after the load";
    EXPECT_NE(back->m_pAnimOuttake, nullptr);
    for (int i = 0; i < 40 && back->IsBusy(); ++i)
        back->OnTimeUpdate(1000 + i, 0.25f);
    EXPECT_EQ(Volumes(back), V({0, 2, 6}));
    const std::pair<int32_t, int32_t> rest[] = {{2, 0}, {0, 1}};
    for (const auto& [from, to] : rest) {
        back->OnMouseLBtnDown(300.0f + 100.0f * static_cast<float>(from), 300.0f, 0);
        back->OnMouseLBtnDown(300.0f + 100.0f * static_cast<float>(to), 300.0f, 0);
        for (int i = 0; i < 40 && back->IsBusy(); ++i)
            back->OnTimeUpdate(2000 + i, 0.25f);
    }
    back->OnTimeUpdate(3000, 0.25f);
    EXPECT_EQ(Volumes(back), V({4, 3, 1}));
    EXPECT_TRUE(Done(back));
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGamePourLevelObject::Load");
    // The bottle count: the first byte that differs between a bare game and one with a bottle.
    auto* bare = Place<CGGamePourLevelObject>(10012, u"bare");
    const Bytes none = Record(*bare);
    bare->AddBottle();
    const Bytes one = Record(*bare);
    size_t countAt = 0;
    while (countAt < none.size() && none[countAt] == one[countAt])
        ++countAt;
    ASSERT_EQ(one[countAt], 1);
    ExpectHostileCountsRefused(none, countAt);
    ExpectHostileCountsRefused(one, countAt);
    // A capacity of 0 fails the load; a geometry of another class word too.
    bare->PeekBottle(0)->m_fMaxVolume = 0.0f;
    EXPECT_FALSE(Reads(Record(*bare)));
    ExpectNestedWordRefused(record, turningtest::GeometryRecord(g->PeekBottle(0)->m_pGeom[0]), 7);
}
