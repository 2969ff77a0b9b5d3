// The black message bar: its layout, the four states stepped through updates, texts with and
// without their own show time, clearing, the fade alphas and packets of other kinds.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/events_rules.h"
#include "engine/gui/gui_black_bar.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace DI20;
using guitest::Narrow;
using guitest::TOwned;

namespace {

// A bar "bar" in a window bound to a manager (whose empty table answers every key with itself).
class CBlackBarTest : public ::testing::Test, protected guitest::CManagedWnd {
protected:
    // Class registration runs before the window opens, and the fixture keeps the reference it got
    // from new so TearDown can release the bar before the window is closed.
    void SetUp() override {
        RegisterGUIControlClasses();
        OpenWnd();
        m_pBar = new CGUIBlackBar3;
        m_pBar->SetID(u"bar");
        m_pWnd->AddChild(m_pBar);
    }
    void TearDown() override {
        m_pBar->Release();
        CloseWnd();
    }
    // Builds a command-string packet, leaves either string unset when its argument is null, and
    // returns whether the bar accepted it; Adopt takes over the reference from new, so the packet
    // is freed when p goes out of scope.
    bool Send(const char16_t* cmd, const char16_t* cmd2 = nullptr) {
        TRefPtr<CGCmdStringChanelData> p = TRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData);
        if (cmd) p->m_strCmd.Assign(cmd);
        if (cmd2) p->m_strCmd2.Assign(cmd2);
        return m_pBar->OnChannelData(p.Get());
    }
    // Steps the bar until it leaves the showing state; the seconds it showed.
    float ShownFor() {
        // One second is more than the default 0.75 s fade-in, so the loop starts in the showing
        // state; half-second steps set the resolution, so 2.5 and 10 come out exactly.
        float t = 0.0f;
        m_pBar->Update(1.0f); // the fade-in ends
        EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_SHOWING);
        // The 100 s cap ends the loop even if the bar never leaves the showing state.
        while (m_pBar->GetBarState() == GUI_BLACKBAR_SHOWING && t < 100.0f) {
            m_pBar->Update(0.5f);
            t += 0.5f;
        }
        return t;
    }
    void Finish() {
        // Four long steps are enough to pass through any remaining state, so each case in a table
        // starts again from hidden.
        for (int i = 0; i < 4; ++i)
            m_pBar->Update(100.0f);
        ASSERT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_HIDDEN);
    }
    CGUIBlackBar3* m_pBar = nullptr;
};

} // namespace

TEST_F(CBlackBarTest, DefaultsLayOutAlongTheTopOfTheArea) {
    // The bar asks for time updates, and its parameter list is the static text's list plus 11 of
    // its own.
    EXPECT_EQ(m_pBar->GetClassID(), 0x719);
    EXPECT_EQ(m_pBar->GetCLSID(), 24);
    EXPECT_NE(m_pBar->GetGUIFlags() & GUI_FLAG_WANT_TU, 0);
    TOwned<CGUIStaticText3> text(new CGUIStaticText3);
    EXPECT_EQ(m_pBar->GetParamCount(), text->GetParamCount() + 11);
    // With the default margins of 5 in a 1024-wide area, the text runs from 5 to 1024 - 5 = 1019,
    // and the back box spans the full width with its top at 5.
    m_pBar->RecalcLayout();
    EXPECT_EQ(m_pBar->GetTextArea().left, 5.0f);
    EXPECT_EQ(m_pBar->GetTextArea().right, 1019.0f);
    EXPECT_EQ(m_pBar->GetTextArea().top, 5.0f + static_cast<float>(m_pBar->m_nBackMarginV));
    EXPECT_EQ(m_pBar->GetBackBox().left, 0.0f);
    EXPECT_EQ(m_pBar->GetBackBox().right, 1024.0f);
    EXPECT_EQ(m_pBar->GetBackBox().top, 5.0f);
    // Anchored at the bottom, and through the property protocol.
    CEditParamValue v;
    v.m_nType = EPT_ENUM;
    v.m_nValue = GUI_BLACKBAR_ANCHOR_BOTTOM;
    // SetParam re-lays out at once: the bottom anchor puts the text bottom at 768 - 5 - the
    // vertical back margin, and a left margin of 20 moves the text's left edge to 20.
    EXPECT_TRUE(m_pBar->SetParam(u"m_nAnchor", v));
    EXPECT_EQ(m_pBar->GetTextArea().bottom, 768.0f - 5.0f - static_cast<float>(m_pBar->m_nBackMarginV));
    v.m_nType = EPT_INT;
    v.m_nValue = 20;
    EXPECT_TRUE(m_pBar->SetParam(u"m_nMarginLeft", v));
    EXPECT_EQ(m_pBar->GetTextArea().left, 20.0f);
}

TEST_F(CBlackBarTest, TextsFadeInShowAndFadeOut) {
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_HIDDEN);
    // Visibility is cleared first so the test can see that Send turns it back on.
    m_pBar->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    Send(u"hello");
    EXPECT_EQ(Narrow(m_pBar->GetText()), "hello");
    EXPECT_EQ(Narrow(m_pBar->m_strTextID.GetText()), "hello");
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_APPEARING);
    EXPECT_NE(m_pBar->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    // The default fade-in lasts 0.75 s, so 0.375 s gives alpha 0.5 and a second 0.375 s ends it at
    // full alpha.
    m_pBar->Update(0.375f);
    EXPECT_FLOAT_EQ(m_pBar->GetWorldAlpha(), 0.5f);
    m_pBar->Update(0.375f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_SHOWING);
    EXPECT_EQ(m_pBar->GetWorldAlpha(), 1.0f);
    // A new text while showing replaces it and restarts the show time without a fade-in.
    m_pBar->Update(3.0f);
    Send(u"next");
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_SHOWING);
    EXPECT_EQ(m_pBar->GetShownTime(), 0.0f);
    m_pBar->Update(3.5f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_SHOWING);
    m_pBar->Update(0.5f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_DISAPPEARING);
    // The fade-out also lasts 0.5 s, since 0.25 s into it the alpha is 0.5.
    m_pBar->Update(0.25f);
    EXPECT_FLOAT_EQ(m_pBar->GetWorldAlpha(), 0.5f);
    // A text during the fade-out fades in from the fade time reached.
    Send(u"again");
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_APPEARING);
    // The 0.25 s already elapsed is carried into the 0.75 s fade-in, so the alpha drops from 0.5
    // to 0.25 / 0.75, about 0.33.
    EXPECT_FLOAT_EQ(m_pBar->GetWorldAlpha(), 0.25f / 0.75f);
    // The clear command, in any letter case, fades out.
    m_pBar->Update(1.0f);
    Send(u"BlackBarCmd_Clear");
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_DISAPPEARING);
    EXPECT_TRUE(m_pBar->m_strTextID.GetLength() == 0);
    // The 0.5 s fade-out ends the bar, which is then both hidden and not visible.
    m_pBar->Update(0.5f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_HIDDEN);
    EXPECT_EQ(m_pBar->GetGUIFlags() & GUI_FLAG_VISIBLE, 0);
    // Other packet kinds are refused.
    TRefPtr<CGChanelData> other = TRefPtr<CGChanelData>::Adopt(new CGGUIMsgChanelData);
    EXPECT_FALSE(m_pBar->OnChannelData(other.Get()));
    EXPECT_FALSE(m_pBar->OnChannelData(nullptr));
    // A SetText message reaches the bar with the same fading.
    EXPECT_TRUE(m_pBar->HandleMessage(u"bar", c_nGUIMsg3_SetText, 0, u"by message", 0));
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_APPEARING);
}

TEST_F(CBlackBarTest, ShowTimesGivenWithTheText) {
    struct SCase {
        const char16_t* cmd2;
        float shown;
    };
    // Only finite positive "showtime=" values replace the 4 s default; zero, negative, infinite,
    // NaN, no second string and an unrelated one all fall back to 4.
    const SCase cases[] = {{u"showtime=10", 10.0f}, {nullptr, 4.0f},        {u"showtime=0", 4.0f},
                           {u"showtime=-1", 4.0f},  {u"abc", 4.0f},         {u"showtime=inf", 4.0f},
                           {u"showtime=nan", 4.0f}, {u"showtime=2.5", 2.5f}};
    for (const SCase& c : cases) {
        Send(u"text", c.cmd2);
        // The streamed text names the failing case.
        EXPECT_EQ(ShownFor(), c.shown) << (c.cmd2 ? Narrow(c.cmd2) : "none");
        Finish();
    }
}

TEST_F(CBlackBarTest, ZeroFadeTimesDrawAtOnce) {
    m_pBar->m_fAppearTime = 0.0f;
    m_pBar->m_fDisappearTime = 0.0f;
    Send(u"text");
    // With zero fade times the alpha is full straight after Send, and a zero-length update is
    // enough to reach the showing state.
    EXPECT_EQ(m_pBar->GetWorldAlpha(), 1.0f);
    m_pBar->Update(0.0f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_SHOWING);
    Send(u"blackbarcmd_clear");
    // Clearing drops the alpha to 0 at once, and Update(0) then hides the bar.
    EXPECT_EQ(m_pBar->GetWorldAlpha(), 0.0f);
    m_pBar->Update(0.0f);
    EXPECT_EQ(m_pBar->GetBarState(), GUI_BLACKBAR_HIDDEN);
    // Negative and NaN times never fault.
    for (float t : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        m_pBar->m_fAppearTime = t;
        m_pBar->m_fDisappearTime = t;
        m_pBar->m_fShowTime = t;
        Send(u"text");
        for (int i = 0; i < 4; ++i) {
            // The alpha is read between updates so that both the state step and the alpha
            // calculation run with each bad time.
            m_pBar->GetWorldAlpha();
            m_pBar->Update(0.5f);
        }
    }
    // The clone copies the tuning, including the NaN show time left by the last loop pass, but not
    // the running state, so it starts hidden.
    TOwned<CGUIControl3> copy(m_pBar->Clone());
    auto* bar = dynamic_cast<CGUIBlackBar3*>(copy.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(std::isnan(bar->m_fShowTime));
    EXPECT_EQ(bar->GetBarState(), GUI_BLACKBAR_HIDDEN);
}

TEST(CBlackBarLevelTest, ModalDialogWithoutBalloonTemplateReachesTheBar) {
    RegisterGUIControlClasses();
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(new CGUIManager3);
    testsupport::CTempFolder folder;
    const std::string table = folder.Make("blackbar") + "/strings.loc";
    // The table maps the key the dialog uses to the text the bar must show.
    guitest::WriteFileBytes(table, guitest::LocTableBytes({{u"dlg_text", u"From the level"}}));
    // The path is widened byte by byte, which keeps its characters only when it is plain ASCII.
    const std::u16string tablePath(table.begin(), table.end());
    ASSERT_TRUE(manager->LoadLocTable(tablePath.c_str(), false));
    {
        // A window "w" holding the bar is saved and read back through the manager so that the
        // manager holds it; the locally built copy is released at the end of the block.
        TOwned<CGUIWnd3> built(new CGUIWnd3);
        built->SetID(u"w");
        auto* bar = new CGUIBlackBar3;
        bar->SetID(u"bar");
        built->AddChild(bar);
        bar->Release();
        const std::vector<uint8_t> bytes = guitest::SaveControlBytes(built.get());
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        CGUIWnd3* wnd = manager->ReadWnd(f, 0);
        ASSERT_NE(wnd, nullptr);
        // Only the reference returned by ReadWnd is dropped; the manager still finds "w\\bar"
        // later.
        wnd->Release();
    }
    TRefPtr<CGLevel> level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(manager.Get());
    TRefPtr<CGLevelFrame> root = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    TRefPtr<CGLevelFrame> templates = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->m_strName.Assign(u"root");
    templates->m_strName.Assign(u"templates");
    TRefPtr<CGLevelFrame> cur = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    cur->m_strName.Assign(u"cur");
    // On-demand loading is turned off on every frame so the VM can initialise them straight away.
    for (CGLevelFrame* frame : {root.Get(), templates.Get(), cur.Get()})
        frame->m_blOnDemandLoading = false;
    root->AddChildFrame(cur.Get());
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->SetLogicVM(TRefPtr<CGLogicVM>::Adopt(new CGLogicVM()));
    ASSERT_TRUE(level->PeekLogicVM()->Init(root.Get(), templates.Get()));
    ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
    // The sender lives under the templates frame, and its packet is pointed at object "bar" in
    // window "w".
    auto* sender = new CGSendMsgToBlackBarLevelObject();
    templates->AddChild(sender);
    sender->Release();
    TRefPtr<CGChanelDataEvent> event = TRefPtr<CGChanelDataEvent>::Adopt(sender->GetChanelData());
    ASSERT_TRUE(event);
    CGChanelData* packet = event->GetChanelData();
    ASSERT_NE(packet, nullptr);
    packet->m_nHdl = EGCDH_ToObject;
    packet->m_nMethod = EGCDM_Send;
    packet->m_strAddrPath.Assign(u"w");
    packet->m_strAddrObj.Assign(u"bar");

    // The dialog is shown with no balloon template; the localised text then has to reach the bar,
    // which starts fading in.
    level->PeekLogicVM()->ShowModalDialog(u"dlg_text", nullptr, CGVec3{}, nullptr, false, false, nullptr);
    // FindControl's reference is adopted so it is released when the test ends.
    TRefPtr<CGUIControl3> found = TRefPtr<CGUIControl3>::Adopt(manager->FindControl(u"w\\bar", nullptr));
    auto* bar = dynamic_cast<CGUIBlackBar3*>(found.Get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Narrow(bar->GetText()), "From the level");
    EXPECT_EQ(bar->GetBarState(), GUI_BLACKBAR_APPEARING);
    // The level is cleaned up before the manager it was given.
    level->CleanUp();
    manager->CleanUp();
}
