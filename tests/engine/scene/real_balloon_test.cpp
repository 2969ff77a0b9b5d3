// The logic VM with real speech balloons: a click that shows a modal dialog, the delay that eats
// presses, the close that sets the on-close variable and wakes a waiting rule, the frame dropping
// the balloon once it died, the lock message and the command that closes every balloon.
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/balloon_level_object.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/render/renderer_probe.h"

#include <string>

using namespace vmtest;

namespace {

constexpr uint32_t kOn = EGLevObjFlags_Visible | EGLevObjFlags_Enable;

class CRealBalloonTest : public CVMTest {
protected:
    void SetUp() override {
        CVMTest::SetUp();
        DI20::SGERRendererProbe::ClientSize(*m_renderer) = SIZE{1024, 768};
        level->SetRenderer(m_renderer.Get());
    }

    // The class-29 template the VM clones, with a delay before a press may close it.
    CGBalonMsgLevelObject* AddTemplate(const char16_t* id, float delay) {
        auto* b = new CGBalonMsgLevelObject();
        b->SetID(id);
        b->m_fDelayComplete = delay;
        b->m_nAvailableFlags = 0xFFFFFFFFu;
        b->m_nFlags = kOn;
        b->SetServices(m_renderer.Get(), nullptr);
        level->PeekTemplatesFrame()->AddChild(b);
        b->Release();
        return b;
    }
    // The frame's balloon of that id (the frame keeps holding it), or null.
    static CGBalonMsgLevelObject* Balloon(CGLevelFrame& f, const char16_t* id) {
        CGLevelObject* o = f.FindChild(id);
        if (o) o->Release();
        return dynamic_cast<CGBalonMsgLevelObject*>(o);
    }
    static bool VarIs(CGLevelFrame& f, const char16_t* name) {
        IGLogicVariable* v = f.FindLogicVariable(name);
        const bool value = v && v->GetValue();
        if (v) v->Release();
        return value;
    }
    static bool Shown(CGLevelObject* o) { return o && (o->m_nFlags & EGLevObjFlags_Visible); }
};

TEST_F(CRealBalloonTest, ClickedObjectShowsAModalBalloonThatEatsPressesUntilItsDelayIsOver) {
    SetText(u"door_e", u"The door is shut");
    AddTemplate(u"blmsg_default", 1.5f);
    auto* door = AddRect(*cur, u"door", kOn);
    door->m_nAvailableFlags |= EGLevObjFlags_OnClickShowModalDialog;
    door->m_nFlags |= EGLevObjFlags_OnClickShowModalDialog;
    door->m_rcActiveRect = CGRect{0.0f, 0.0f, 200.0f, 100.0f, 0.0f};
    door->SetPos(100.0f, 100.0f, 0.0f);
    door->SetEnableModalDlgOnCloseVarName(u"door_read");
    AddVar(*cur, u"door_read", false);
    AddVar(*cur, u"moved_on", false);
    AddRule(*cur, u"after_door", {u"door_read"}, {u"moved_on"});

    vm->OnMouseLBtnDown(CGVec2(150.0f, 150.0f), 0);
    CGBalonMsgLevelObject* b = Balloon(*cur, u"blmsg_default_clone");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->PeekFrame(), static_cast<IGLevelFrame*>(cur.Get()));
    // It shows the level's string for the enabled door, "door_e".
    EXPECT_EQ(std::u16string(b->m_strLocID.GetText()), u"The door is shut");
    EXPECT_EQ(std::u16string(b->GetOnCloseVarName()), u"door_read");
    EXPECT_TRUE(Shown(b));
    // Placed beside the click, opening towards the centre of the 1024 x 768 client.
    CGVec3 pos;
    b->GetPos(pos);
    EXPECT_GT(pos.x, 150.0f);
    EXPECT_GT(pos.y, 150.0f);
    // Modal: it hits everywhere, in front of everything.
    float depth = 0.0f;
    EXPECT_TRUE(b->HitTest(1000.0f, 10.0f, &depth));
    EXPECT_LT(depth, -9999.0f);

    // Presses during the delay change nothing.
    for (int i = 0; i < 7; ++i) {
        Tick(0.2f);
        vm->OnMouseLBtnDown(CGVec2(150.0f, 150.0f), 0);
        EXPECT_TRUE(Shown(b)) << i;
    }
    EXPECT_FALSE(VarIs(*cur, u"door_read"));
    EXPECT_EQ(Balloon(*cur, u"blmsg_default_clone"), b);

    // The first press after the delay closes it: its variable turns TRUE and the waiting rule
    // fires at the next update; the frame then drops the dead balloon.
    Tick(0.2f);
    vm->OnMouseLBtnDown(CGVec2(150.0f, 150.0f), 0);
    EXPECT_FALSE(Shown(b));
    EXPECT_TRUE(VarIs(*cur, u"door_read"));
    Tick(0.1f);
    EXPECT_TRUE(VarIs(*cur, u"moved_on"));
    EXPECT_EQ(std::count(client.fired.begin(), client.fired.end(), std::u16string(u"after_door")), 1);
    // Still listed while it fades out, dropped once it died.
    EXPECT_EQ(Balloon(*cur, u"blmsg_default_clone"), b);
    for (int i = 0; i < 20; ++i)
        Tick(0.1f);
    EXPECT_EQ(Balloon(*cur, u"blmsg_default_clone"), nullptr);
}

TEST_F(CRealBalloonTest, LockedFrameShowsItsBalloonAtTheLockObjectAndAPressClosesIt) {
    SetText(u"locked_text", u"It is locked");
    AddTemplate(u"blmsg_default", 0.0f);
    ASSERT_NO_FATAL_FAILURE(EnterLockedOther(u"locked_text"));
    for (int i = 0; i < 5; ++i)
        Tick(0.3f);
    CGBalonMsgLevelObject* b = Balloon(*other, u"__blmsg_lock");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Shown(b));
    Tick(0.1f);
    vm->OnMouseLBtnDown(CGVec2(10.0f, 10.0f), 0);
    EXPECT_FALSE(Shown(b));
    for (int i = 0; i < 20; ++i)
        Tick(0.1f);
    EXPECT_EQ(Balloon(*other, u"__blmsg_lock"), nullptr);
}

TEST_F(CRealBalloonTest, CloseAllCommandClosesRealBalloonsOfTheCurrentFrameAndTheRoot) {
    SetText(u"msg", u"Hello");
    AddTemplate(u"blmsg_default", 0.0f);
    AddVar(*cur, u"cur_closed", false);
    AddVar(*root, u"root_closed", false);
    // Without a voice to start the answer is false, but the balloon is shown.
    vm->ShowModalDialog(u"msg", nullptr, CGVec3{100.0f, 100.0f, 0.0f}, u"cur_closed", false, true, u"in_cur");
    CGBalonMsgLevelObject* inCur = Balloon(*cur, u"in_cur");
    ASSERT_NE(inCur, nullptr);
    // A second balloon in the root frame, cloned from the template by hand.
    auto* inRoot = Balloon(*level->PeekTemplatesFrame(), u"blmsg_default")->Clone();
    inRoot->SetID(u"in_root");
    inRoot->SetModal();
    inRoot->SetOnCloseVarName(u"root_closed");
    root->AddChild(inRoot);
    inRoot->Release();
    ASSERT_TRUE(Shown(inCur));
    ASSERT_TRUE(Shown(inRoot));

    auto close = CmdEvent(EGCEC_CloseAllModalDialogs);
    vm->SendEvent(close.Get(), nullptr);
    EXPECT_TRUE(close->IsProcessed());
    EXPECT_FALSE(Shown(inCur));
    EXPECT_FALSE(Shown(inRoot));
    EXPECT_TRUE(VarIs(*cur, u"cur_closed"));
    EXPECT_TRUE(VarIs(*root, u"root_closed"));
}

TEST_F(CRealBalloonTest, TextHintShowsItsOwnRealBalloonAtThePoint) {
    SetText(u"hint_key", u"Look under the rug");
    AddTemplate(u"blmsg_DefTextHint", 0.0f);
    EXPECT_FALSE(vm->ShowTextHintDialog(u"hint_key", 512.0f, 300.0f));
    CGBalonMsgLevelObject* b = Balloon(*cur, u"blmsg_DefTextHintDialog");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Shown(b));
    CGVec3 pos;
    b->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 512.0f);
    EXPECT_FLOAT_EQ(pos.y, 300.0f);
}

} // namespace
