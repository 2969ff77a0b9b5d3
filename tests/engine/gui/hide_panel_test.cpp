// The hide panel: its motion stepped through updates, the requests and mouse behaviour that start
// or reverse it, the messages around it, anchors, alpha, container mode and its data block.
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_hide_panel.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

using Log = std::vector<std::string>;

// A panel "p" holding a leaf over -30..30 x -20..20, inside a box whose handler records.
class CHidePanelTest : public ::testing::Test {
protected:
    // The panel's reference from new stays with the test, apart from the one the box takes through
    // AddChild, so TearDown releases it on its own as well as clearing the box.
    void SetUp() override {
        RegisterGUIControlClasses();
        m_pBox = new CGUIContainer3;
        m_pPanel = NewPanel();
        m_pBox->AddChild(m_pPanel);
        m_handler.Attach(m_pBox);
    }
    void TearDown() override {
        // The handler comes off first, while the box it is attached to still exists.
        m_handler.Detach();
        m_pPanel->Release();
        m_pBox->Clear();
        m_pBox->Release();
    }
    // Each of the four event arrays gets a Return-key message from "x" whose user command names
    // the event, so Received() lists "preshow", "prehide", "show" and "hide" in the order they
    // were posted; the on-hide user command "gone" shows up as "cmd:gone".
    static CGUIHidePanel3* NewPanel() {
        auto* p = new CGUIHidePanel3;
        p->SetID(u"p");
        guitest::AddLeaf(p, u"leaf", CGRect{-30, -20, 30, 20, 0});
        guitest::AddMessage(p->PeekOnPreShowArray(), u"x", c_nGUIMsg3_KeyReturn, u"preshow");
        guitest::AddMessage(p->PeekOnPreHideArray(), u"x", c_nGUIMsg3_KeyReturn, u"prehide");
        guitest::AddMessage(p->PeekOnShowArray(), u"x", c_nGUIMsg3_KeyReturn, u"show");
        guitest::AddMessage(p->PeekOnHideArray(), u"x", c_nGUIMsg3_KeyReturn, u"hide");
        p->m_strOnHideUserCmdID.Assign(u"gone");
        // The shown position: a hidden panel sits at x 0 (the default hide position) and a shown
        // one at x 100, so the leaf covers 70..130 when shown.
        p->m_vPosActive = CGVec3{100, 0, 0};
        p->RecalcLayout();
        return p;
    }
    // Commands as "cmd:<user>", the rest by user command; emptied.
    Log Received() {
        return m_handler.TakeDescribed([](const guitest::SReceived& r) {
            // Command messages carry the on-hide command; every other message is told apart only
            // by its user command.
            return r.msg == c_nGUIMsg3_Command ? "cmd:" + r.user : r.user;
        });
    }
    // Handled only when the id is the panel's own; sys is the system command and flags its
    // argument (1 fixes, 0 unfixes).
    bool Command(int32_t sys, int32_t flags = 0, const char16_t* id = u"p") {
        return m_pPanel->HandleMessage(id, c_nGUIMsg3_Command, sys, nullptr, flags);
    }
    // Hides the panel fully and forgets the messages.
    void MakeHidden() {
        m_pPanel->StartShowHide(false);
        // One second is far beyond the 0.125 s a full motion takes at the default speed, so the
        // panel lands hidden; the ASSERT ends the calling test if it does not.
        m_pPanel->Update(1.0f);
        ASSERT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDDEN);
        Received();
    }
    CGUIContainer3* m_pBox = nullptr;
    CGUIHidePanel3* m_pPanel = nullptr;
    CTestHandler m_handler;
};

} // namespace

TEST_F(CHidePanelTest, NewPanelIsShownAndNeverHidesUntilAsked) {
    TOwned<CGUIHidePanel3> p(new CGUIHidePanel3);
    TOwned<CGUIContainer3> box(new CGUIContainer3);
    // A hide panel has 23 parameters beyond a plain container's, and its factory class is 10.
    guitest::ExpectNewControl(p.get(), "hidepanel_", 10, box->GetParamCount() + 23);
    EXPECT_EQ(p->GetClassID(), 0x70A);
    EXPECT_EQ(p->GetShowState(), GUI_HIDEPANEL_SHOWN);
    EXPECT_EQ(p->GetProgress(), 1.0f);
    // A countdown of -1 means none is running, so ten seconds of updates leave the new panel
    // shown.
    EXPECT_EQ(p->GetCountdown(), -1.0f);
    EXPECT_EQ(p->GetUIMask(), 3);
    EXPECT_EQ(p->GetParamEnumCount(u"m_nOnHideSysCmdID"), 34);
    for (int i = 0; i < 10; ++i)
        p->Update(1.0f);
    EXPECT_EQ(p->GetShowState(), GUI_HIDEPANEL_SHOWN);
    // The mask property: "OnMouseLBtn_Invert" clears "OnMouseLBtn_Activate".
    CEditParamValue v;
    v.m_nType = EPT_FLAGS;
    v.m_nValue = 7;
    EXPECT_TRUE(p->SetParam(u"m_nUIMask", v));
    // Setting 7 keeps only 6: the invert bit removes the activate bit, which is the lowest one.
    EXPECT_EQ(p->GetUIMask(), 6);
    std::unique_ptr<CGUIControlDataBlock> block(CreateGUIDataBlock(GUI_BLOCK_HIDE_PANEL));
    EXPECT_NE(dynamic_cast<CGUIHidePanelDataBlock*>(block.get()), nullptr);
}

TEST_F(CHidePanelTest, StepsThroughShowingShownAndHiding) {
    MakeHidden();
    EXPECT_EQ(m_pPanel->GetPos().x, 0.0f);
    struct SStep {
        float dt;
        int32_t state;
        float progress;
        Log posted;
    };
    m_pPanel->Show();
    EXPECT_EQ(Received(), Log{"preshow"});
    // At 8 units a second, 0.0625 s covers half the motion. Arrival starts a 0.8 s countdown
    // without spending the rest of that update: 0.75 s leaves 0.05, and the next 0.1 s runs it
    // out, so hiding starts with progress still at 1. Arriving hidden posts the on-hide command
    // before "hide", and a hidden panel never comes back by itself.
    const SStep steps[] = {
        {0.0625f, GUI_HIDEPANEL_SHOWING, 0.5f, {}},
        {0.0625f, GUI_HIDEPANEL_SHOWN, 1.0f, {"show"}},
        {0.75f, GUI_HIDEPANEL_SHOWN, 1.0f, {}},
        {0.1f, GUI_HIDEPANEL_HIDING, 1.0f, {"prehide"}},
        {0.0625f, GUI_HIDEPANEL_HIDING, 0.5f, {}},
        {0.0625f, GUI_HIDEPANEL_HIDDEN, 0.0f, {"cmd:gone", "hide"}},
        {5.0f, GUI_HIDEPANEL_HIDDEN, 0.0f, {}},
    };
    int i = 0;
    for (const SStep& s : steps) {
        m_pPanel->Update(s.dt);
        EXPECT_EQ(m_pPanel->GetShowState(), s.state) << i;
        EXPECT_EQ(m_pPanel->GetProgress(), s.progress) << i;
        EXPECT_EQ(Received(), s.posted) << i;
        ++i;
    }
    EXPECT_EQ(m_pPanel->GetPos().x, 0.0f);

    // Hovered (a move over the leaf) or fixed, the shown panel stays.
    m_pPanel->Show();
    m_pPanel->Update(1.0f);
    Received();
    EXPECT_EQ(m_pPanel->GetPos().x, 100.0f);
    // The point x 100 is the leaf's centre once the panel has moved to x 100, so the move is taken
    // and the panel counts as hovered.
    EXPECT_NE(m_pPanel->OnMouseMove(100, 0, 0) & GUI_HIT_TAKEN, 0);
    EXPECT_TRUE(m_pPanel->IsHovered());
    m_pPanel->Update(5.0f);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWN);
    m_pPanel->OnMouseLeave(0);
    EXPECT_FALSE(m_pPanel->IsHovered());
    m_pPanel->SetFixed(true);
    m_pPanel->Update(5.0f);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWN);
    // A fixed panel asked to hide goes on showing.
    EXPECT_TRUE(Command(GUISC_Hide));
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWN);
    // The log still holds a preshow and a prehide from after the last emptying, though the fixed
    // panel never leaves the shown state.
    EXPECT_EQ(Received(), (Log{"preshow", "prehide"}));
}

TEST_F(CHidePanelTest, RequestsToAPanelAlreadyThere) {
    struct SCase {
        bool sendAlways;
        Log showAgain;
        Log hideAgain;
    };
    // Without m_blSendMsgAlways a request for the state the panel is already in posts nothing;
    // with it, the arrival messages are posted again.
    for (const SCase& c : {SCase{false, {}, {}}, SCase{true, {"show"}, {"cmd:gone", "hide"}}}) {
        m_pPanel->m_blSendMsgAlways = c.sendAlways;
        MakeHidden();
        m_pPanel->Show();
        m_pPanel->Update(1.0f);
        m_pPanel->Update(0.5f);
        Received();
        // After arrival the countdown starts at 0.8, and 0.5 s later it is 0.3, which is compared
        // within a tolerance because of float subtraction; a repeated Show request sets it back to
        // exactly 0.8.
        EXPECT_NEAR(m_pPanel->GetCountdown(), 0.3f, 1e-5f);
        EXPECT_TRUE(Command(GUISC_Show));
        EXPECT_EQ(m_pPanel->GetCountdown(), 0.8f);
        EXPECT_EQ(Received(), c.showAgain);
        MakeHidden();
        EXPECT_TRUE(Command(GUISC_Hide));
        EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDDEN);
        EXPECT_EQ(Received(), c.hideAgain);
    }
    // Addressed to another control: not handled, nothing happens.
    EXPECT_FALSE(Command(GUISC_Show, 0, u"other"));
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDDEN);
}

TEST_F(CHidePanelTest, FixingInvertingAndClicks) {
    // Fixing keeps the panel shown; unfixing starts hiding at once, without waiting for a
    // countdown.
    EXPECT_TRUE(Command(GUISC_FixHidePanel, 1));
    EXPECT_TRUE(m_pPanel->m_blFixed);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWN);
    EXPECT_TRUE(Command(GUISC_FixHidePanel, 0));
    EXPECT_FALSE(m_pPanel->m_blFixed);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDING);
    EXPECT_EQ(Received(), (Log{"preshow", "prehide"}));
    // Invert turns a hiding panel back to showing and posts nothing.
    EXPECT_TRUE(Command(GUISC_InvertShowHide));
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWING);
    EXPECT_EQ(Received(), Log{});
    // The default mask 3: a click reverses the motion.
    m_pPanel->m_vPosActive = CGVec3{0, 0, 0};
    m_pPanel->Update(1.0f);
    EXPECT_NE(m_pPanel->OnMouseLBtnDown(0, 0, 1) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDING);
    m_pPanel->OnMouseLBtnDown(0, 0, 1);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWING);
    // Activation alone starts showing a hidden panel; moving activates only with its flag.
    MakeHidden();
    // Only the press bit is set, so a move over the hidden panel (its leaf also covers 0,0) does
    // not show it, while a press does.
    m_pPanel->SetUIMask(GUI_HIDEPANEL_LBTN_ACTIVATE);
    m_pPanel->OnMouseMove(0, 0, 0);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDDEN);
    m_pPanel->OnMouseLBtnDown(0, 0, 1);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWING);
    MakeHidden();
    m_pPanel->SetUIMask(GUI_HIDEPANEL_MOVE_ACTIVATE);
    m_pPanel->OnMouseMove(0, 0, 0);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWING);
}

TEST_F(CHidePanelTest, OnHideCommandOnlyWithACommandSet) {
    struct SCase {
        int32_t sys;
        const char16_t* user;
        Log posted;
    };
    // A command is posted on hiding when either the system command or the user command is set;
    // with only GUISC_Reset the user part is empty, giving "cmd:".
    for (const SCase& c : {SCase{0, u"", {"hide"}}, SCase{0, u"u", {"cmd:u", "hide"}},
                           SCase{GUISC_Reset, u"", {"cmd:", "hide"}}}) {
        m_pPanel->m_nOnHideSysCmdID = c.sys;
        m_pPanel->m_strOnHideUserCmdID.Assign(c.user);
        m_pPanel->StartShowHide(false);
        // This drops the prehide, so only what arrival posts is compared; each case ends shown
        // again so the next one hides from the shown state.
        Received();
        m_pPanel->Update(1.0f);
        EXPECT_EQ(Received(), c.posted) << c.sys;
        m_pPanel->Show();
        m_pPanel->Update(1.0f);
    }
}

TEST_F(CHidePanelTest, AnchorsAlphaAndContainerMode) {
    struct SCase {
        int32_t hideV, hideH;
        CGVec3 expected;
    };
    m_pPanel->m_vPosHide = CGVec3{10, 10, 0};
    // Each anchor moves the hide position by the leaf's half size toward that side: top adds 20 to
    // y (30), bottom subtracts 20 (-10), left subtracts 30 from x (-20), right adds 30 (40).
    // Values outside the enums leave 10,10.
    for (const SCase& c : {SCase{GUI_ANCHOR_TOP, 0, {10, 30, 0}}, SCase{GUI_ANCHOR_BOTTOM, 0, {10, -10, 0}},
                           SCase{0, GUI_ANCHOR_LEFT, {-20, 10, 0}}, SCase{0, GUI_ANCHOR_RIGHT, {40, 10, 0}},
                           SCase{7, -3, {10, 10, 0}}}) {
        CEditParamValue v;
        v.m_nType = EPT_ENUM;
        v.m_nValue = c.hideV;
        EXPECT_TRUE(m_pPanel->SetParam(u"m_nAnchorHideV", v));
        v.m_nValue = c.hideH;
        EXPECT_TRUE(m_pPanel->SetParam(u"m_nAnchorHideH", v));
        MakeHidden();
        EXPECT_EQ(m_pPanel->GetPos().x, c.expected.x);
        EXPECT_EQ(m_pPanel->GetPos().y, c.expected.y);
    }

    m_pPanel->m_fAlphaHide = 0.2f;
    m_pPanel->m_fAlphaActive = 1.0f;
    m_pBox->SetAlpha(0.5f);
    m_pPanel->Show();
    // A quarter of the motion takes 0.03125 s at 8 units a second; the alpha blends linearly, 0.2
    // + 0.25 * 0.8 = 0.4, and is then multiplied by the box's 0.5.
    m_pPanel->Update(0.03125f);
    EXPECT_EQ(m_pPanel->GetProgress(), 0.25f);
    EXPECT_NEAR(m_pPanel->GetWorldAlpha(), 0.4f * 0.5f, 1e-6f);

    // Working like a container, "Show" and "Hide" switch Visible and nothing moves.
    m_pPanel->m_blWorkLikeContainer = true;
    const CGVec3 before = m_pPanel->GetPos();
    EXPECT_TRUE(Command(GUISC_Hide));
    EXPECT_EQ(m_pPanel->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    EXPECT_TRUE(Command(GUISC_Show));
    EXPECT_NE(m_pPanel->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    // In container mode neither the update nor the press moves the panel or changes its state,
    // which stays at showing from the earlier press.
    m_pPanel->Update(1.0f);
    m_pPanel->OnMouseLBtnDown(before.x, before.y, 1);
    EXPECT_EQ(m_pPanel->GetPos().x, before.x);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_SHOWING);
    m_pPanel->m_blWorkLikeContainer = false;
    // Speeds of 0, negative or NaN never fault; a zero speed never arrives.
    for (float speed : {0.0f, -8.0f, std::numeric_limits<float>::quiet_NaN()}) {
        m_pPanel->m_fHideSpeed = speed;
        m_pPanel->Update(0.5f);
        m_pPanel->GetWorldAlpha();
    }
    m_pPanel->m_fHideSpeed = 0.0f;
    m_pPanel->Invert();
    // Even 100 s at zero speed leave the inverted motion hiding.
    m_pPanel->Update(100.0f);
    EXPECT_EQ(m_pPanel->GetShowState(), GUI_HIDEPANEL_HIDING);
}

TEST_F(CHidePanelTest, DataBlockRestoresTheMotionAtTheRawBlend) {
    m_pPanel->m_nAnchorHideV = GUI_ANCHOR_TOP;
    m_pPanel->RecalcLayout();
    m_pPanel->StartShowHide(false);
    // 0.05 s at 8 units a second takes progress from 1 down to 0.6.
    m_pPanel->Update(0.05f);
    // The data block is stored only with this flag set.
    m_pPanel->ModifyGUIFlags(0, GUI_FLAG_SAVE_DATA_BLOCK);
    // Through its record.
    std::unique_ptr<CGUIControlDataBlock> block(guitest::DataBlockRoundTrip(m_pPanel, GUI_BLOCK_HIDE_PANEL));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_HIDE_PANEL);

    TOwned<CGUIHidePanel3> fresh(NewPanel());
    fresh->m_nAnchorHideV = GUI_ANCHOR_TOP;
    fresh->RecalcLayout();
    ASSERT_TRUE(fresh->ApplyDataBlock(block.get()));
    EXPECT_FLOAT_EQ(fresh->GetProgress(), 0.6f);
    EXPECT_EQ(fresh->GetShowState(), GUI_HIDEPANEL_HIDING);
    EXPECT_EQ(fresh->GetCountdown(), -1.0f);
    EXPECT_FALSE(fresh->m_blFixed);
    // x 60 is 0.6 of the way from the hidden x 0 to the active x 100; the restored block brings no
    // countdown and no fixing.
    EXPECT_FLOAT_EQ(fresh->GetPos().x, 60.0f);
    EXPECT_EQ(fresh->GetPos().y, 0.0f);
    // A block of another kind restores nothing of the motion.
    CGUIContainerDataBlock other;
    // A container block is refused by both calls.
    EXPECT_FALSE(fresh->ApplyDataBlock(&other));
    EXPECT_FALSE(fresh->StoreDataBlock(&other));
}
