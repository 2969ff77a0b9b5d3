// The push button: defaults, the mouse rows, the rest and leave arrays, fade and blink overlays,
// its messages, level command binding and packets, the command's order, records and data blocks.
#include "tests/engine/gui/boxed_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

using Bytes = std::vector<uint8_t>;

// These short names keep the step tables readable.
constexpr int32_t N = GUI_STATE_NORMAL, MO = GUI_STATE_MOUSE_OVER, MP = GUI_STATE_MOUSE_PRESSED;

// A button inside a container whose handler records what reaches it.
class CButtonTest : public guitest::TBoxedControlTest<CGUIButton3> {
protected:
    // Recorded messages name their sender by ID, so Count looks for "b".
    void Prepare() override {
        m_pBox->SetID(u"box");
        m_pCtrl->SetID(u"b");
    }
    void Fill() override {
        for (int32_t flag : {N, MO, MP, int32_t(GUI_STATE_DISABLED)}) {
            // Each state gets a square geometry that the control keeps hold of, so the local
            // reference is released; GetRect later shows that it spans -10..10, which puts (0,0)
            // inside and (50,50) outside.
            CGExpSimpleGeometryR* g = guitest::MakeSquareGeometry(m_pRenderer);
            m_pCtrl->SetStateGeometry(flag, g);
            g->Release();
        }
    }
    // Counts recorded messages that have both the given code and the given sender; each match adds
    // 1.
    int Count(int32_t msg, const char* ctrl) const {
        int n = 0;
        for (const guitest::SReceived& r : m_handler.m_arrMessages)
            n += r.msg == msg && r.ctrl == ctrl;
        return n;
    }
    int Commands() const { return Count(c_nGUIMsg3_Command, "b"); }
};

} // namespace

TEST_P(CButtonTest, NewButtonsStartFromTheirDefaults) {
    TOwned<CGUIButton3> b(new CGUIButton3);
    // The control comes with its defaults, and the channel-command slot offers four kinds; m_fDA
    // is not an object slot, so its count is -1.
    guitest::ExpectNewControl(b.get(), "btn_", 5, 65);
    EXPECT_EQ(b->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);
    EXPECT_EQ(b->GetStateFlags(), N);
    EXPECT_EQ(b->m_dwTextColorN, 0xFFFFFFFFu);
    EXPECT_EQ(b->m_dwTextColorMO, 0xFFFFFFFFu);
    EXPECT_EQ(b->m_dwTextColorMC, 0xFFFFFFFFu);
    EXPECT_EQ(b->m_dwTextColorDis, 0xFF808080u);
    EXPECT_FLOAT_EQ(b->m_fOnMouseOverExecCmdDelay, 0.55f);
    EXPECT_FLOAT_EQ(b->m_fDA, 1.0f);
    EXPECT_EQ(b->GetObjectKindCount(u"m_pChanelCmd"), 4);
    EXPECT_EQ(b->GetObjectKindCount(u"m_fDA"), -1);
    // Kind 3 creates a command-string packet.
    ASSERT_TRUE(b->CreateObjectOfKind(u"m_pChanelCmd", 3));
    EXPECT_EQ(b->PeekChanelCmd()->GetKind(), EGCDK_CmdString);
    EXPECT_EQ(b->GetClassID(), 1796);
}

TEST_P(CButtonTest, MouseRowsRunTheCommandOnceAndEndInTheirState) {
    struct SStep {
        // Each step gives the event, the point, the held keys, and the state and running command
        // count expected afterwards.
        char kind; // d press, u release, m move, l leave
        float x, y;
        uint32_t keys;
        int32_t state;
        int commands;
    };
    struct SCase {
        const char* name;
        bool onPress;
        std::vector<SStep> steps;
    };
    // Releasing inside after pressing inside runs the command, or the press runs it when
    // m_blCommandToOnLBtnDown is set; a press outside followed by a held move inside shows the
    // pressed look but never runs the command; a leave while pressed resets to normal, so the
    // later release runs nothing.
    const SCase cases[] = {
        {"press and release inside", false, {{'d', 0, 0, 1, MP, 0}, {'u', 0, 0, 0, MO, 1}}},
        {"command at the press", true, {{'d', 0, 0, 1, MP, 1}, {'u', 0, 0, 0, MO, 1}}},
        {"press inside, out, release outside",
         false,
         {{'d', 0, 0, 1, MP, 0}, {'m', 50, 50, 1, N, 0}, {'u', 50, 50, 0, N, 0}}},
        {"press outside, in held, release inside",
         false,
         {{'d', 50, 50, 1, N, 0}, {'m', 0, 0, 1, MP, 0}, {'u', 0, 0, 0, MO, 0}}},
        {"press, leave, release inside",
         false,
         {{'d', 0, 0, 1, MP, 0}, {'l', 0, 0, 0, N, 0}, {'u', 0, 0, 0, MO, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the recorded messages and the state so that the counts start from zero.
        m_handler.m_arrMessages.clear();
        m_pCtrl->SetStateFlags(N);
        m_pCtrl->m_blCommandToOnLBtnDown = c.onPress;
        for (const SStep& s : c.steps) {
            int32_t code = 0;
            switch (s.kind) {
                case 'd':
                    code = m_pCtrl->OnMouseLBtnDown(s.x, s.y, s.keys);
                    break;
                case 'u':
                    code = m_pCtrl->OnMouseLBtnUp(s.x, s.y, s.keys);
                    break;
                case 'm':
                    code = m_pCtrl->OnMouseMove(s.x, s.y, s.keys);
                    break;
                default:
                    m_pCtrl->OnMouseLeave(s.keys);
                    break;
            }
            // A hit returns TAKEN|CAUGHT exactly when the point is inside; OnMouseLeave returns
            // nothing, so its code stays 0.
            const bool inside = s.kind != 'l' && s.x == 0;
            EXPECT_EQ(code, inside ? GUI_HIT_TAKEN | GUI_HIT_CAUGHT : 0) << s.kind;
            EXPECT_EQ(m_pCtrl->GetStateFlags(), s.state) << s.kind;
            EXPECT_EQ(Commands(), s.commands) << s.kind;
        }
    }
    // A Disabled button is never taken and keeps its flags.
    m_pCtrl->SetStateFlags(N | GUI_STATE_DISABLED);
    // Presses and releases are ignored while the button is disabled.
    EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(0, 0, 1), 0);
    EXPECT_EQ(m_pCtrl->OnMouseLBtnUp(0, 0, 0), 0);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), N | GUI_STATE_DISABLED);
}

TEST_P(CButtonTest, RestingPostsTheOverArrayOnceUntilReArmed) {
    AddMessage(m_pCtrl->PeekOnMouseOverArray(), u"x", c_nGUIMsg3_MouseMoved);
    AddMessage(m_pCtrl->PeekOnMouseLeaveArray(), u"y", c_nGUIMsg3_MouseMoved);
    auto overs = [&] { return Count(c_nGUIMsg3_MouseMoved, "x"); };
    m_pCtrl->OnMouseMove(0, 0, 0);
    // The default over delay is 0.55 s: 0.3 s is not enough, 0.6 s in total posts once, and more
    // time or moves inside do not post again.
    m_pCtrl->Update(0.3f);
    EXPECT_EQ(overs(), 0);
    m_pCtrl->Update(0.3f);
    EXPECT_EQ(overs(), 1);
    m_pCtrl->Update(1.0f);
    m_pCtrl->OnMouseMove(1, 1, 0);
    EXPECT_EQ(overs(), 1);
    // Re-armed by a leave (which posts its own array every time), a miss or a held move.
    m_pCtrl->OnMouseLeave(0);
    m_pCtrl->OnMouseLeave(0);
    EXPECT_EQ(Count(c_nGUIMsg3_MouseMoved, "y"), 2);
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->Update(0.6f);
    EXPECT_EQ(overs(), 2);
    // A move outside followed by one inside re-arms the delay.
    m_pCtrl->OnMouseMove(50, 50, 0);
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->Update(0.6f);
    EXPECT_EQ(overs(), 3);
    // A move with a key held leaves the over timer idle.
    m_pCtrl->OnMouseMove(0, 0, 1);
    EXPECT_EQ(m_pCtrl->GetMouseOverState(), GUI_MOUSEOVER_IDLE);
    // A press before the delay cancels it; the move itself posts once the delay has passed.
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->Update(0.3f);
    // A press at 0.3 s cancels the pending post, so even a further second posts nothing.
    m_pCtrl->OnMouseLBtnDown(0, 0, 1);
    m_pCtrl->Update(1.0f);
    EXPECT_EQ(overs(), 3);
    m_pCtrl->OnMouseLeave(0);
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->Update(0.5f);
    // The second move does not restart the timer: 0.5 s plus 0.05 s reaches the 0.55 s delay and
    // posts.
    m_pCtrl->OnMouseMove(0, 0, 0);
    EXPECT_EQ(overs(), 3);
    m_pCtrl->Update(0.05f);
    EXPECT_EQ(overs(), 4);
}

TEST_P(CButtonTest, FadeAndBlinkDriveTheOverOverlay) {
    // Geometry 1 belongs to the mouse-over state; its overlay is what the fade and blink drive.
    TVFGR* over = m_pCtrl->PeekGeometry(1)->PeekTVFGR();
    ASSERT_NE(over, nullptr);
    m_pCtrl->m_blEnableFadeMouseOver = true;
    m_pCtrl->m_fFadeMouseOverTime = 0.5f;
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->OnMouseLeave(0);
    // With a 0.5 s fade, the overlay starts at alpha 1 after the leave and drops to 0.75 after
    // 0.125 s.
    EXPECT_FLOAT_EQ(m_pCtrl->GetFadeOverlayAlpha(), 1.0f);
    m_pCtrl->Update(0.125f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetFadeOverlayAlpha(), 0.75f);
    m_pCtrl->SetAlpha(0.5f);
    // The overlay is drawn at the fade alpha times the control alpha: 0.75 × 0.5 = 0.375.
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    EXPECT_FLOAT_EQ(over->GetAlpha(), 0.375f);
    m_pCtrl->SetAlpha(1.0f);
    m_pCtrl->Update(0.125f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetFadeOverlayAlpha(), 0.5f);
    m_pCtrl->Update(0.25f);
    // Once the fade has passed its end the value is -1, and no overlay is drawn.
    EXPECT_FLOAT_EQ(m_pCtrl->GetFadeOverlayAlpha(), -1.0f);
    // A fade time of 0 draws nothing.
    m_pCtrl->m_fFadeMouseOverTime = 0.0f;
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->OnMouseLeave(0);
    EXPECT_FLOAT_EQ(m_pCtrl->GetFadeOverlayAlpha(), -1.0f);
    m_pCtrl->m_blEnableFadeMouseOver = false;

    // Blink speed 1: up in one second, then down with m_fDA -1.
    m_pCtrl->SetBlinkMode(true, 1.0f);
    EXPECT_TRUE(m_pCtrl->GetGUIFlags() & GUI_FLAG_WANT_TU);
    EXPECT_FLOAT_EQ(m_pCtrl->GetBlinkValue(), 0.0f);
    m_pCtrl->Update(0.5f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetBlinkValue(), 0.5f);
    m_pCtrl->Render(m_pRenderer);
    // While blinking, the overlay alpha follows the blink value.
    EXPECT_FLOAT_EQ(over->GetAlpha(), 0.5f);
    m_pCtrl->Update(0.5f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetBlinkValue(), 1.0f);
    EXPECT_FLOAT_EQ(m_pCtrl->m_fDA, -1.0f);
    m_pCtrl->Update(0.25f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetBlinkValue(), 0.75f);
    m_pCtrl->Update(0.75f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetBlinkValue(), 0.0f);
    EXPECT_FLOAT_EQ(m_pCtrl->m_fDA, 1.0f);
    m_pCtrl->SetBlinkMode(false, 1.0f);
    EXPECT_FALSE(m_pCtrl->GetGUIFlags() & GUI_FLAG_WANT_TU);
}

TEST_P(CButtonTest, MessagesBindingsPacketsAndTheActiveArea) {
    const int32_t C = c_nGUIMsg3_Command;
    // A message for another ID is refused; the button's own ID or a null ID is accepted, and both
    // CommandOff and CommandOn post a command.
    EXPECT_FALSE(m_pCtrl->HandleMessage(u"other", C, GUISC_CommandOn, nullptr, 0));
    EXPECT_EQ(Commands(), 0);
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"b", C, GUISC_CommandOff, nullptr, 0));
    EXPECT_TRUE(m_pCtrl->HandleMessage(nullptr, C, GUISC_CommandOn, nullptr, 0));
    EXPECT_EQ(Commands(), 2);
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"b", C, GUISC_BlinkModeOn, nullptr, 0));
    EXPECT_TRUE(m_pCtrl->m_blBlinkMode);
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"b", C, GUISC_Hide, nullptr, 0));
    EXPECT_FALSE(m_pCtrl->GetGUIFlags() & GUI_FLAG_VISIBLE);

    // Level system command binding.
    m_pCtrl->m_strLevelSysCmdID.Assign(u"hint");
    m_pCtrl->SetStateFlags(N | GUI_STATE_DISABLED);
    // Enabling another command, or a null one, leaves the button disabled and hidden.
    m_pCtrl->OnSysCommandEnabled(u"map");
    m_pCtrl->OnSysCommandEnabled(nullptr);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), N | GUI_STATE_DISABLED);
    EXPECT_FALSE(m_pCtrl->GetGUIFlags() & GUI_FLAG_VISIBLE);
    // The matching ID clears the disabled flag and shows the button; disabling sets both back.
    m_pCtrl->OnSysCommandEnabled(u"hint");
    EXPECT_EQ(m_pCtrl->GetStateFlags(), N);
    EXPECT_TRUE(m_pCtrl->GetGUIFlags() & GUI_FLAG_VISIBLE);
    m_pCtrl->OnSysCommandDisabled(u"hint");
    EXPECT_EQ(m_pCtrl->GetStateFlags(), N | GUI_STATE_DISABLED);
    EXPECT_FALSE(m_pCtrl->GetGUIFlags() & GUI_FLAG_VISIBLE);
    // The button is enabled again so that the hit tests below run on an enabled control.
    m_pCtrl->OnSysCommandEnabled(u"hint");

    // Kind-2 packets set visibility and the command packet; other kinds are refused.
    auto* packet = static_cast<CGGUIButtonChanelData*>(CreateChanelData(EGCDK_GUIButton));
    CGChanelData* inner = CreateChanelData(EGCDK_CmdString);
    packet->SetReturnChanelData(inner);
    // The button packet hides the button and installs the inner packet itself as the command
    // packet; a bare command-string packet and null are refused.
    packet->m_nCmdFlags = EGCDF_SetVisible | EGCDF_SetChanelData;
    packet->m_blVisible = false;
    EXPECT_TRUE(m_pCtrl->OnChannelData(packet));
    EXPECT_FALSE(m_pCtrl->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_EQ(m_pCtrl->PeekChanelCmd(), inner);
    EXPECT_FALSE(m_pCtrl->OnChannelData(inner));
    EXPECT_FALSE(m_pCtrl->OnChannelData(nullptr));
    packet->Release();
    inner->Release();

    // Hits: the geometry of the state, the active area, only the active area.
    m_pCtrl->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    m_pCtrl->SetPos(CGVec3{100, 0, 3});
    float depth = 0;
    // At position (100, 0, 3), the point (105, 5) falls inside the square and the depth reports z
    // = 3, while (5, 5) misses.
    EXPECT_TRUE(m_pCtrl->HitTest(105, 5, &depth, true));
    EXPECT_EQ(depth, 3.0f);
    EXPECT_FALSE(m_pCtrl->HitTest(5, 5, nullptr, true));
    m_pCtrl->m_blActiveAreaEnable = true;
    m_pCtrl->m_rcActiveArea = CGRect{-2, -2, 2, 2, 0};
    // The active area adds to the geometry hit; with only-active-area collision, (105, 5) misses
    // and (101, 1), within ±2, hits.
    EXPECT_TRUE(m_pCtrl->HitTest(105, 5, nullptr, true));
    m_pCtrl->m_blOnlyActiveAreaCollision = true;
    EXPECT_FALSE(m_pCtrl->HitTest(105, 5, nullptr, true));
    EXPECT_TRUE(m_pCtrl->HitTest(101, 1, nullptr, true));
    CGRect r;
    // GetRect still reports the geometry, 100 ± 10, and not the active area.
    ASSERT_TRUE(m_pCtrl->GetRect(r));
    EXPECT_EQ(r.left, 90.0f);
    EXPECT_EQ(r.right, 110.0f);
}

TEST_P(CButtonTest, TheCommandPostsItsMessageThenItsArrayAndStopsWhenCleared) {
    m_pCtrl->m_nSysCmdID = GUISC_UserCommand;
    m_pCtrl->m_strUserCmdID.Assign(u"go");
    AddMessage(m_pCtrl->PeekOnCmdArray(), u"x", c_nGUIMsg3_KeyReturn, u"after");
    // DoCommand(1) posts the command message, with the user ID "go" and flags 1, before the
    // command array's message.
    m_pCtrl->DoCommand(0x1);
    ASSERT_EQ(m_handler.m_arrMessages.size(), 2u);
    EXPECT_EQ(m_handler.m_arrMessages[0].msg, c_nGUIMsg3_Command);
    EXPECT_EQ(m_handler.m_arrMessages[0].cmd, GUISC_UserCommand);
    EXPECT_EQ(m_handler.m_arrMessages[0].user, "go");
    EXPECT_EQ(m_handler.m_arrMessages[0].flags, 1);
    EXPECT_EQ(m_handler.m_arrMessages[1].user, "after");

    // A handler that closes the window from the command: the array is not posted.
    m_handler.m_arrMessages.clear();
    // The handler clears the box on the first message, so only the command is recorded and the
    // button has no command array left.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pBox->Clear(); };
    m_pCtrl->OnMouseLBtnDown(0, 0, 1);
    m_pCtrl->OnMouseLBtnUp(0, 0, 0);
    EXPECT_EQ(m_handler.m_arrMessages.size(), 1u);
    EXPECT_EQ(m_pCtrl->PeekOnCmdArray(), nullptr);
}

TEST_P(CButtonTest, RecordsReadBackToTheSameBytesAndOlderBlocksKeepDefaults) {
    CGUIButton3* b = m_pCtrl;
    b->m_blActiveAreaEnable = true;
    b->m_blOnlyActiveAreaCollision = true;
    b->m_rcActiveArea = CGRect{-1, -2, 3, 4, 5};
    b->m_dwTextColorN = 0xFF010203u;
    b->m_dwTextColorMO = 0xFF040506u;
    b->m_dwTextColorMC = 0xFF070809u;
    b->m_dwTextColorDis = 0xFF0A0B0Cu;
    b->m_vTxtDeltaN = CGVec2{1, 2};
    b->m_vTxtDeltaMO = CGVec2{3, 4};
    b->m_vTxtDeltaMC = CGVec2{5, 6};
    b->m_vTxtDeltaDis = CGVec2{7, 8};
    b->m_fDA = 2.5f;
    b->m_blEnableFadeMouseOver = true;
    b->m_fFadeMouseOverTime = 0.75f;
    b->m_strLevelSysCmdID.Assign(u"hint");
    b->m_nSysCmdID = GUISC_UserCommand;
    b->m_strUserCmdID.Assign(u"go");
    b->m_strChanelID.Assign(u"chan");
    b->m_fOnMouseOverExecCmdDelay = 0.25f;
    b->m_blCommandToOnLBtnDown = true;
    ASSERT_TRUE(b->CreateObjectOfKind(u"m_pChanelCmd", EGCDK_CmdString));
    // Every saved field is given a value other than its default, so the read-back and the clone
    // show whether each one survived.
    b->EnableText(true);
    b->SetText(u"label");
    AddMessage(b->PeekOnCmdArray(), u"a", 6);
    AddMessage(b->PeekOnMouseOverArray(), u"c", 7);
    AddMessage(b->PeekOnMouseLeaveArray(), u"d", 8);
    b->PeekStaticText()->m_strTextID.Assign(u"label");
    const Bytes bytes = guitest::SaveControlBytes(b);
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* rb = static_cast<CGUIButton3*>(read.get());
    EXPECT_EQ(Narrow(rb->PeekStaticText()->m_strTextID.GetText()), "label");
    EXPECT_EQ(rb->PeekOnMouseLeaveArray()->GetMessageCount(), 1);
    EXPECT_NE(rb->PeekGeometry(3), nullptr);
    TOwned<CGUIControl3> clone(b->Clone());
    // The clone's IDs are reset to the originals so that its saved bytes can equal the source's.
    clone->SetID(u"b");
    // Copies take the source's ID with "_clone" added.
    EXPECT_EQ(Narrow(static_cast<CGUIButton3*>(clone.get())->PeekStaticText()->GetID().GetText()),
              "stext__clone");
    static_cast<CGUIButton3*>(clone.get())->PeekStaticText()->SetID(u"stext_");
    EXPECT_EQ(guitest::SaveControlBytes(clone.get()), bytes);

    // Every cut fails, with no finding.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CGUIControl3* cut = guitest::ReadControlBytes(
            Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), m_pRenderer);
        EXPECT_EQ(cut, nullptr) << n;
        if (cut) {
            cut->Clear();
            cut->Release();
        }
    }

    // Older versions from the same control block.
    TOwned<CGUIButton3> plain(new CGUIButton3);
    CGMemFile base(1024, GENERIC_READ | GENERIC_WRITE);
    // Only the base control block is saved; after it the button record is written by hand, field
    // by field, for each version.
    ASSERT_TRUE(plain->CGUIControl3::Save(base));
    const Bytes head(base.GetData(), base.GetData() + base.GetSize(false));
    struct SOld {
        int32_t version;
        bool ok;
        float da;
        int leaveCount;
    };
    for (const SOld& v :
         {SOld{1, true, 1.0f, 0}, SOld{8, true, 3.0f, 0}, SOld{9, true, 3.0f, 1}, SOld{4, false, 1.0f, 0}}) {
        SCOPED_TRACE(v.version);
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(head.data(), static_cast<uint32_t>(head.size()));
        CGRecordWriter w(f, u"test");
        w.WriteInt32(v.version);
        for (int i = 0; i < 4; ++i)
            w.WriteUInt32(0xFF112233u);
        w.WriteBool8(false);
        w.WriteRect(CGRect{});
        if (v.version >= 2) {
            w.WriteInt32(0);
            w.WriteString(CGString());
        }
        if (v.version >= 3) {
            w.WriteString(CGString());
            w.WriteInt32(0);
        }
        for (int i = 0; i < 5; ++i)
            w.WriteInt32(0); // four geometries and the label absent
        if (v.version >= 4) {
            w.WriteInt32(1);
            w.WriteInt32(1);                     // array version
            w.WriteInt32(v.ok ? 0 : 0x7FFFFFFF); // message count
        }
        if (v.version >= 5) {
            w.WriteBool8(false);
            w.WriteFloat(0);
            w.WriteBool8(false);
            w.WriteFloat(0.55f);
            w.WriteInt32(0);
        }
        // In the record, the leave array comes before the m_fDA float even though it arrived in a
        // later version.
        if (v.version >= 9) {
            auto* leave = new CGUIMessageArray;
            AddMessage(leave, u"z", 1);
            w.WriteInt32(1);
            EXPECT_TRUE(leave->Save(f));
            leave->Release();
        }
        if (v.version >= 8) w.WriteFloat(3.0f);
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        TOwned<CGUIControl3> old(ReadGUIControl(f, m_pRenderer, nullptr, nullptr));
        ASSERT_EQ(old.get() != nullptr, v.ok);
        if (!v.ok) continue;
        auto* ob = static_cast<CGUIButton3*>(old.get());
        // Fields missing from older blocks keep their defaults, while the disabled colour comes
        // from the record.
        EXPECT_EQ(ob->m_nSysCmdID, 0);
        EXPECT_FALSE(ob->m_strUserCmdID.HasText());
        EXPECT_FALSE(ob->m_strChanelID.HasText());
        EXPECT_FLOAT_EQ(ob->m_fOnMouseOverExecCmdDelay, 0.55f);
        EXPECT_EQ(ob->m_vTxtDeltaMC.x, 0.0f);
        EXPECT_FLOAT_EQ(ob->m_fDA, v.da);
        EXPECT_EQ(ob->PeekOnMouseLeaveArray()->GetMessageCount(), v.leaveCount);
        EXPECT_EQ(ob->m_dwTextColorDis, 0xFF112233u);
    }
}

TEST_P(CButtonTest, DataBlocksRestoreThePacket) {
    ASSERT_TRUE(m_pCtrl->CreateObjectOfKind(u"m_pChanelCmd", EGCDK_CmdString));
    static_cast<CGCmdStringChanelData*>(m_pCtrl->PeekChanelCmd())->m_strCmd.Assign(u"open");
    // The round trip gives back a block that the test owns and deletes at the end.
    CGUIControlDataBlock* read = guitest::DataBlockRoundTrip(m_pCtrl, GUI_BLOCK_BUTTON);
    ASSERT_NE(read, nullptr);
    TOwned<CGUIButton3> other(new CGUIButton3);
    // Applying it to a fresh button rebuilds the command-string packet with "open"; a plain
    // control block is refused.
    EXPECT_TRUE(other->ApplyDataBlock(read));
    ASSERT_NE(other->PeekChanelCmd(), nullptr);
    EXPECT_EQ(Narrow(static_cast<CGCmdStringChanelData*>(other->PeekChanelCmd())->m_strCmd.GetText()),
              "open");
    CGUIControlDataBlock plain;
    EXPECT_FALSE(other->ApplyDataBlock(&plain));
    delete read;
}

// The suite runs only on the null backend.
INSTANTIATE_TEST_SUITE_P(Null, CButtonTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
