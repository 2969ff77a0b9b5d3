// Flags, the fade and pulse timeline, visibility, alpha, clean-up and the depth comparators.
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/level_object.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace DI20;
using namespace objects_test;

namespace {

// Records what OnFlagsChanged is told, and changes the flags further once told.
class CFlagSpy : public CGLevelObject {
public:
    // Each notice is recorded. m_nExtraOnChange is then ORed into the flags, which shows whether
    // ChangeFlags reads the flags back after notifying.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override {
        m_calls.push_back({set, cleared});
        m_nFlags |= m_nExtraOnChange;
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_calls;
    uint32_t m_nExtraOnChange = 0;
};

// Short aliases keep the table rows on one line.
constexpr uint32_t kVis = EGLevObjFlags_Visible;
constexpr uint32_t kEn = EGLevObjFlags_Enable;
constexpr uint32_t kClick = EGLevObjFlags_Click;

} // namespace

// Set and clear requests only touch bits in the available mask, and bits outside it are neither
// changed nor reported. A bit in both masks always ends clear; the notice reports it as set if it
// was clear before, and as cleared if it was set. OnFlagsChanged runs exactly once per call, even
// when nothing changes.
TEST(LevelObjectFlags, ChangeFlagsTable) {
    struct SCase {
        const char* what;
        uint32_t flags, available, set, clear;
        uint32_t wantFlags, wantSet, wantCleared;
    };
    const SCase cases[] = {
        {"set outside the mask is unchanged and not passed", 0, kVis, kClick, 0, 0, 0, 0},
        {"clear outside the mask is unchanged", kClick, kVis, 0, kClick, kClick, 0, 0},
        {"available bit in both masks ends clear, passed as newly set", 0, kVis, kVis, kVis, 0, kVis, 0},
        {"set bit in both masks ends clear, passed as newly cleared", kVis, kVis, kVis, kVis, 0, 0, kVis},
        {"plain set", 0, kVis | kEn, kEn, 0, kEn, kEn, 0},
        {"plain clear", kVis | kEn, kVis | kEn, 0, kEn, kVis, 0, kEn},
        {"nothing to do still notifies", kVis, kVis, kVis, 0, kVis, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFlagSpy* spy = new CFlagSpy;
        spy->m_nFlags = c.flags;
        spy->m_nAvailableFlags = c.available;
        // The return value is the resulting flag word.
        EXPECT_EQ(spy->ChangeFlags(c.set, c.clear), c.wantFlags);
        ASSERT_EQ(spy->m_calls.size(), 1u);
        EXPECT_EQ(spy->m_calls[0].first, c.wantSet);
        EXPECT_EQ(spy->m_calls[0].second, c.wantCleared);
        spy->Release();
    }
}

// The notice adds 0x100, and the return value includes it, so the result is read after
// OnFlagsChanged returns.
TEST(LevelObjectFlags, ResultIsReadAfterNotice) {
    CFlagSpy* spy = new CFlagSpy;
    spy->m_nExtraOnChange = 0x100;
    EXPECT_EQ(spy->ChangeFlags(kVis, 0), kVis | 0x100u);
    spy->Release();
}

namespace {

// An object with a given available mask, shown or hidden through ChangeFlags, stepped in fixed dt.
struct CTimeline {
    // The extra bits are ORed onto a fresh object's available mask. A visible object's flags are
    // set to exactly Visible.
    explicit CTimeline(uint32_t extraAvailable, bool visible) {
        object = new CGLevelObject;
        object->m_nAvailableFlags |= extraAvailable;
        if (visible) object->m_nFlags = kVis;
    }
    ~CTimeline() { object->Release(); }
    // The tick is pre-incremented so every step passes a new tick number; a repeated tick is
    // ignored (see SameTickTwiceChangesNothing).
    void Step(float dt) { object->OnTimeUpdate(++tick, dt); }
    CGLevelObject* object;
    int32_t tick = 100;
};

} // namespace

// Showing with AlphaFadeIn available starts the alpha at the minimum value (0.1 here) and loads a
// pulse count of 6. The pulse then runs while ScaleFadeIn stays set.
TEST(LevelObjectTimeline, ShowFadesInThenPulses) {
    CTimeline t(EGLevObjFlags_AlphaFadeIn | EGLevObjFlags_ScaleFadeIn, false);
    t.object->SetMinAlphaValue(0.1f);
    t.object->ChangeFlags(kVis, 0);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 0.1f);
    EXPECT_EQ(t.object->GetPulseCount(), 6);
    // 0.1 + 1.7 x 0.1 per step: 0.95 after five steps, clamped to 1.0 at the sixth.
    for (int i = 0; i < 5; ++i)
        t.Step(0.1f);
    EXPECT_NEAR(t.object->GetFadeAlpha(), 0.95f, 1e-5f);
    EXPECT_FLOAT_EQ(t.object->GetPulseScale(), 1.0f);
    t.Step(0.1f);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 1.0f);
    EXPECT_FALSE(t.object->m_nFlags & EGLevObjFlags_AlphaFadeIn);
    // The pulse starts in the tick the fade ends.
    EXPECT_NEAR(t.object->GetPulseScale(), 1.0f + 0.1f * 1.025f, 1e-5f);

    // Six half-swings between 1.0 and 1.2 of about 0.195 s each.
    std::vector<float> swingEnds;
    float time = 0.1f;
    float highest = t.object->GetPulseScale();
    int32_t count = t.object->GetPulseCount();
    // The loop steps 1 ms at a time until ScaleFadeIn clears, capped at 2000 steps. It records the
    // time of each pulse-count change, which marks the end of a half-swing.
    for (int i = 0; i < 2000 && (t.object->m_nFlags & EGLevObjFlags_ScaleFadeIn); ++i) {
        t.Step(0.001f);
        time += 0.001f;
        highest = std::max(highest, t.object->GetPulseScale());
        if (t.object->GetPulseCount() != count) {
            swingEnds.push_back(time);
            count = t.object->GetPulseCount();
        }
    }
    // The peak is exactly 1.2, and there are six half-swings about 0.195 s apart. Afterwards the
    // scale is back at 1.0 and both fade bits are gone, leaving only Visible among the
    // drawable-mask bits.
    EXPECT_FLOAT_EQ(highest, 1.2f);
    ASSERT_EQ(swingEnds.size(), 6u);
    for (size_t i = 1; i < swingEnds.size(); ++i)
        EXPECT_NEAR(swingEnds[i] - swingEnds[i - 1], 0.195f, 0.003f);
    EXPECT_FLOAT_EQ(t.object->GetPulseScale(), 1.0f);
    EXPECT_EQ(t.object->m_nFlags & EGLevObjFlags_DrawableMask, kVis);
}

TEST(LevelObjectTimeline, HidePulsesAtFullAlphaThenFalls) {
    CTimeline t(EGLevObjFlags_AlphaFadeOut | EGLevObjFlags_ScaleFadeOut, true);
    t.object->ChangeFlags(0, kVis);
    EXPECT_TRUE(t.object->m_nFlags & EGLevObjFlags_ScaleFadeOut);
    EXPECT_TRUE(t.object->IsDrawable());
    int steps = 0;
    while ((t.object->m_nFlags & EGLevObjFlags_ScaleFadeOut) && steps < 1000) {
        EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 1.0f);
        t.Step(0.01f);
        ++steps;
    }
    EXPECT_TRUE(t.object->m_nFlags & EGLevObjFlags_AlphaFadeOut);
    // Six half-swings of about 0.195 s, counted in 0.01 s steps; the tolerance allows for step
    // rounding.
    EXPECT_NEAR(steps * 0.01f, 6 * 0.195f, 0.06f);
    t.Step(0.1f);
    EXPECT_NEAR(t.object->GetFadeAlpha(), 0.83f, 1e-5f);
    EXPECT_TRUE(t.object->IsDrawable());
    for (int i = 0; i < 10; ++i)
        t.Step(0.1f);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 0.0f);
    EXPECT_FALSE(t.object->IsDrawable());
}

// With no fade bits available, showing jumps straight to the maximum alpha (0.8), discarding the
// 0.2 set before. Hiding clears Visible at once.
TEST(LevelObjectTimeline, ShowWithoutFadeInIsAtOnceAtMaxAlpha) {
    CTimeline t(0, false);
    t.object->SetMaxAlphaValue(0.8f);
    t.object->SetFadeAlpha(0.2f);
    t.object->ChangeFlags(kVis, 0);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 0.8f);
    EXPECT_EQ(t.object->m_nFlags, kVis);
    t.object->ChangeFlags(0, kVis);
    EXPECT_EQ(t.object->m_nFlags, 0u);
    EXPECT_FALSE(t.object->IsDrawable());
}

// After 0.2 s of fade-in the alpha is 0 + 1.7 × 0.2 = 0.34, so the default minimum is 0. Hiding
// then restarts from the maximum alpha and switches the fade-in bit to fade-out.
TEST(LevelObjectTimeline, HideWhileFadingInRestartsFromMax) {
    CTimeline t(EGLevObjFlags_AlphaFadeIn | EGLevObjFlags_AlphaFadeOut, false);
    t.object->ChangeFlags(kVis, 0);
    t.Step(0.2f);
    EXPECT_NEAR(t.object->GetFadeAlpha(), 0.34f, 1e-5f);
    t.object->ChangeFlags(0, kVis);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 1.0f);
    EXPECT_FALSE(t.object->m_nFlags & EGLevObjFlags_AlphaFadeIn);
    EXPECT_TRUE(t.object->m_nFlags & EGLevObjFlags_AlphaFadeOut);
}

// A step far longer than a half-swing moves only one half-swing: 1.2 with count 5, then 1.0 with
// count 4. The rest of the time is dropped.
TEST(LevelObjectTimeline, LargeStepMovesOneHalfSwing) {
    CTimeline t(EGLevObjFlags_ScaleFadeIn, false);
    t.object->ChangeFlags(kVis, 0);
    t.Step(10.0f);
    EXPECT_FLOAT_EQ(t.object->GetPulseScale(), 1.2f);
    EXPECT_EQ(t.object->GetPulseCount(), 5);
    t.Step(10.0f);
    EXPECT_FLOAT_EQ(t.object->GetPulseScale(), 1.0f);
    EXPECT_EQ(t.object->GetPulseCount(), 4);
}

// The first call with tick 7 returns 0 and counts the vibro time down from 1.0 to 0.75. A second
// call with the same tick returns 1 and changes nothing.
TEST(LevelObjectTimeline, SameTickTwiceChangesNothing) {
    CTimeline t(0, true);
    t.object->m_fVibroTime = 1.0f;
    EXPECT_EQ(t.object->OnTimeUpdate(7, 0.25f), 0);
    EXPECT_FLOAT_EQ(t.object->m_fVibroTime, 0.75f);
    EXPECT_EQ(t.object->OnTimeUpdate(7, 0.25f), 1);
    EXPECT_FLOAT_EQ(t.object->m_fVibroTime, 0.75f);
}

// AlphaFadeOut is set directly while it is not in the available mask. The alpha falls to 0, but
// the bit is never cleared, and the object stays drawable.
TEST(LevelObjectTimeline, UnavailableFadeBitNeverClears) {
    CTimeline t(0, true);
    t.object->m_nFlags |= EGLevObjFlags_AlphaFadeOut;
    for (int i = 0; i < 20; ++i)
        t.Step(0.1f);
    EXPECT_FLOAT_EQ(t.object->GetFadeAlpha(), 0.0f);
    EXPECT_TRUE(t.object->m_nFlags & EGLevObjFlags_AlphaFadeOut);
    EXPECT_TRUE(t.object->IsDrawable());
}

// MouseAttach makes OnTimeUpdate move the object to the renderer's mouse position in x and y,
// keeping z. With no renderer on the frame the position stays put.
TEST(LevelObjectTimeline, MouseAttachFollowsTheRenderersMouse) {
    CNullRendererHost host;
    ASSERT_NE(host.Get(), nullptr);
    CTestFrame* frame = new CTestFrame;
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    frame->AddChild(rect);
    rect->SetPos(1, 2, 3);
    rect->m_nFlags |= EGLevObjFlags_MouseAttach;
    rect->OnTimeUpdate(1, 0.1f); // no renderer: stays
    CGVec3 pos;
    rect->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 1.0f);
    frame->SetRenderer(host.Get());
    host.Get()->OnMouseMove(50, 60); // as the window layer feeds it
    CGVec2 mouse;
    // The expected position is read back from the renderer rather than assumed to be (50, 60).
    ASSERT_TRUE(host.Get()->GetMousePos(&mouse));
    rect->OnTimeUpdate(2, 0.1f);
    rect->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, mouse.x);
    EXPECT_FLOAT_EQ(pos.y, mouse.y);
    EXPECT_FLOAT_EQ(pos.z, 3.0f);
    rect->Release();
    frame->Clear();
    frame->Release();
}

// NormOnly objects are drawable in every mode outside a frame. Inside one, they are drawable only
// when the level's game mode is 1. DrawnByHandler makes IsDrawable false whatever the mode.
TEST(LevelObjectVisibility, GameModeAndAlpha) {
    CTestFrame* frame = new CTestFrame;
    CTestLevel* level = new CTestLevel;
    frame->SetLevel(level);
    CGLevelObject* object = new CGLevelObject;
    object->m_nFlags = kVis;
    object->SetVisibilityMode(EGLevObjVisibilityMode_NormOnly);
    EXPECT_TRUE(object->IsDrawable()); // no frame: every mode
    frame->AddChild(object);
    for (int32_t mode : {1, 2, 3}) {
        level->m_nGameMode = mode;
        EXPECT_EQ(object->IsDrawable(), mode == 1) << mode;
    }
    object->SetVisibilityMode(EGLevObjVisibilityMode_All);
    EXPECT_TRUE(object->IsDrawable());
    object->m_nFlags |= EGLevObjFlags_DrawnByHandler;
    EXPECT_FALSE(object->IsDrawable());

    // Alpha: own factor and fade, times the parent's unless drawn by a handler.
    frame->m_fAlpha = 0.0f;
    object->m_fAlphaFactor = 0.5f;
    object->SetFadeAlpha(0.8f);
    // With DrawnByHandler set the parent is ignored: 0.5 × 0.8 = 0.4, even though the frame's
    // alpha is 0. Without it the result is multiplied by the frame's alpha, giving 0, and then 0.4
    // × 0.5 = 0.2.
    EXPECT_FLOAT_EQ(object->GetAlpha(), 0.4f);
    object->m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_DrawnByHandler);
    EXPECT_FLOAT_EQ(object->GetAlpha(), 0.0f);
    frame->m_fAlpha = 0.5f;
    EXPECT_FLOAT_EQ(object->GetAlpha(), 0.2f);

    object->Release();
    level->Release();
    frame->Clear();
    frame->Release();
}

// CleanUp resets the flags, the available mask, the inventory category, the maximum alpha and the
// real Z. It keeps the fade-in speed, the visibility mode and the mouse cursor.
TEST(LevelObjectLifecycle, CleanUpKeepsWhatItShould) {
    CGLevelObject* object = new CGLevelObject;
    object->m_nFlags = 0xFF;
    object->SetFadeAlphaSpeedIn(3.0f);
    object->SetMouseCur(u"hand");
    object->m_nInventoryCategory = 5;
    object->SetVisibilityMode(2);
    object->SetMaxAlphaValue(0.5f);
    object->CleanUp();
    EXPECT_EQ(object->m_nAvailableFlags, 0x18000006u);
    EXPECT_EQ(object->m_nFlags, 0u);
    EXPECT_EQ(object->m_nInventoryCategory, 0);
    EXPECT_FLOAT_EQ(object->GetMaxAlphaValue(), 1.0f);
    EXPECT_FLOAT_EQ(object->GetFadeAlphaSpeedIn(), 3.0f);
    EXPECT_EQ(object->GetVisibilityMode(), 2);
    EXPECT_EQ(object->GetMouseCur().Compare(u"hand"), 0);
    EXPECT_FLOAT_EQ(object->GetRealZ(), 1e38f);
    object->Release();
}

// The dialog ID is the object's ID plus "_e" while Enable is set and "_d" once it is cleared. The
// on-close variable name is also chosen by the Enable state, so after Enable is cleared it returns
// the disable name just set.
TEST(LevelObjectLifecycle, ModalDialogIdsByEnable) {
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetID(u"door");
    CGString a, b;
    rect->BuildModalDialogStrID(a);
    rect->m_nFlags &= ~static_cast<uint32_t>(kEn);
    rect->BuildModalDialogStrID(b);
    EXPECT_EQ(a.Compare(u"door_e"), 0);
    EXPECT_EQ(b.Compare(u"door_d"), 0);
    EXPECT_EQ(rect->GetModalDlgOnCloseVarName(), nullptr);
    rect->SetDisableModalDlgOnCloseVarName(u"var_d");
    EXPECT_EQ(std::u16string(rect->GetModalDlgOnCloseVarName()), u"var_d");
    rect->Release();
}

// CompareObjectsByZ orders objects by the Z of their active rectangles, returning -1, 0 or 1. A
// difference of 1e-6 counts as equal, a NaN depth compares as 0, and a null argument gives 0.
TEST(LevelObjectCompare, DepthComparators) {
    struct SCase {
        float a, b;
        int32_t byZ;
    };
    const SCase cases[] = {
        {1.0f, 2.0f, -1},  {2.0f, 1.0f, 1},   {1.0f, 1.000001f, 0}, {1e38f, 0.0f, 1},
        {0.0f, 1e38f, -1}, {1e38f, 1e38f, 0}, {NAN, 1.0f, 0},
    };
    for (const SCase& c : cases) {
        CGActiveRectLevelObject* a = new CGActiveRectLevelObject;
        CGActiveRectLevelObject* b = new CGActiveRectLevelObject;
        a->m_rcActiveRect.z = c.a;
        b->m_rcActiveRect.z = c.b;
        EXPECT_EQ(CompareObjectsByZ(a, b), c.byZ) << c.a << " " << c.b;
        // Comparing against null gives 0 whatever the other object's depth.
        EXPECT_EQ(CompareObjectsByZ(a, nullptr), 0);
        a->Release();
        b->Release();
    }
    // The base object's depth of 1e38 compares without overflow.
    CGLevelObject* x = new CGLevelObject;
    CGLevelObject* y = new CGLevelObject;
    EXPECT_EQ(CompareObjectsByZ(x, y), 0);
    x->Release();
    y->Release();
}
