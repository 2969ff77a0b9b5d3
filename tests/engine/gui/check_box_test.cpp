// The check box: defaults, presses, SetChecked and its messages, disabled drawing and records.
#include "tests/engine/gui/boxed_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// A check box with an active area from -10 to 10 inside a container whose handler records.
class CCheckBoxTest : public guitest::TBoxedControlTest<CGUICheckBox3> {
protected:
    // The active area is 20 by 20 around the origin. A press at (0, 0) lands inside and (50, 0)
    // misses; HitTest later shows the edge at 10 is still inside and 10.5 is not.
    void Prepare() override {
        m_pCtrl->SetID(u"c");
        m_pCtrl->m_rcActiveArea = CGRect{-10, -10, 10, 10, 0};
    }
    void Fill() override {
        // These user commands follow the command entry in Received: "on" after a check and "off"
        // after an uncheck.
        AddMessage(m_pCtrl->PeekOnCheckArray(), u"on");
        AddMessage(m_pCtrl->PeekOnUncheckArray(), u"off");
    }
    // The messages received as "c:flags" for commands and user commands otherwise.
    std::vector<std::string> Received() const {
        std::vector<std::string> out;
        for (const guitest::SReceived& r : m_handler.m_arrMessages)
            out.push_back(r.msg == c_nGUIMsg3_Command ? r.ctrl + ":" + std::to_string(r.flags) : r.user);
        return out;
    }
};

using Log = std::vector<std::string>;
const std::string kOn = "c:" + std::to_string(GUI_STATE_CHECKED);

} // namespace

TEST_P(CCheckBoxTest, NewBoxesStartFromTheirDefaults) {
    TOwned<CGUICheckBox3> c(new CGUICheckBox3);
    guitest::ExpectNewControl(c.get(), "chkbox_", 9, 47);
    EXPECT_EQ(c->GetClassID(), 1801);
    EXPECT_TRUE(c->m_blEnableUncheckByUI);
    EXPECT_EQ(c->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(c->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);
    EXPECT_EQ(c->m_dwTextColorN, 0xFFFFFFFFu);
    EXPECT_EQ(c->m_dwTextColorDis, 0xFF959595u);
}

TEST_P(CCheckBoxTest, PressesToggleAndEveryChangeNotifies) {
    struct SCase {
        const char* name;
        bool uncheckByUI;
        bool startChecked;
        int presses;
        bool checkedAfter;
        Log log;
    };
    // Case 1: the first press logs kOn, "on" and the second logs "c:0", "off". Case 2: unchecking
    // by UI is off and the box is checked, so the press changes nothing. Case 3: the first press
    // checks and the second cannot uncheck.
    const SCase cases[] = {
        {"two presses toggle", true, false, 2, false, {kOn, "on", "c:0", "off"}},
        {"check only: a checked box posts nothing", false, true, 1, true, {}},
        {"check only: an unchecked box checks", false, false, 2, true, {kOn, "on"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the messages and flags are reset per case, so the box stays checked after case 3,
        // which the miss below relies on.
        m_handler.m_arrMessages.clear();
        m_pCtrl->m_blEnableUncheckByUI = c.uncheckByUI;
        m_pCtrl->SetStateFlags(GUI_STATE_NORMAL | (c.startChecked ? GUI_STATE_CHECKED : 0));
        for (int i = 0; i < c.presses; ++i) {
            // The toggle happens on the press, not the release: the press alone at the end of this
            // test already logs kOn.
            EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(0, 0, 1), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
            EXPECT_EQ(m_pCtrl->OnMouseLBtnUp(0, 0, 0), GUI_HIT_TAKEN);
        }
        EXPECT_EQ(m_pCtrl->IsChecked(), c.checkedAfter);
        EXPECT_TRUE(m_pCtrl->GetStateFlags() & GUI_STATE_NORMAL);
        EXPECT_TRUE(m_pCtrl->GetStateFlags() & GUI_STATE_MOUSE_OVER);
        EXPECT_EQ(Received(), c.log);
    }
    // A miss and a leave drop MouseOver and keep Checked.
    EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(50, 0, 1), 0);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL | GUI_STATE_CHECKED);
    m_pCtrl->OnMouseMove(0, 0, 0);
    m_pCtrl->OnMouseLeave(0);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL | GUI_STATE_CHECKED);

    // SetChecked notifies only on a change; "Command <On>" always.
    m_handler.m_arrMessages.clear();
    // The box is already checked after case 3, so nothing is logged here.
    m_pCtrl->SetChecked(true);
    EXPECT_EQ(Received(), Log{});
    // With its own ID "c" the command is taken. The box is already checked, yet it logs kOn and
    // "on" again. "d" is another control and is refused with nothing logged.
    EXPECT_TRUE(m_pCtrl->HandleMessage(u"c", c_nGUIMsg3_Command, GUISC_CommandOn, nullptr, 0));
    EXPECT_FALSE(m_pCtrl->HandleMessage(u"d", c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    m_pCtrl->SetChecked(false);
    // A null control ID counts as addressed to this box, and CommandOff logs "c:0", "off" even
    // though the box is already unchecked.
    EXPECT_TRUE(m_pCtrl->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_CommandOff, nullptr, 0));
    EXPECT_EQ(Received(), (Log{kOn, "on", "c:0", "off", "c:0", "off"}));

    // A handler that closes the window from the command message: no array, no finding.
    m_handler.m_arrMessages.clear();
    // Clearing the box from inside its own notification must not run the "on" array afterwards, so
    // only the command is logged.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pBox->Clear(); };
    m_pCtrl->OnMouseLBtnDown(0, 0, 1);
    EXPECT_EQ(Received(), Log{kOn});
}

TEST_P(CCheckBoxTest, DisabledBoxesAreNotTakenButStillDrawTheirMark) {
    CGExpSimpleGeometryR* normal = guitest::MakeSquareGeometry(m_pRenderer);
    CGExpSimpleGeometryR* mark = guitest::MakeSquareGeometry(m_pRenderer, 5);
    m_pCtrl->SetGeometry(GUI_CHECK_NORMAL_GEOMETRY, normal);
    m_pCtrl->SetGeometry(GUI_CHECK_GEOMETRY, mark);
    normal->Release();
    mark->Release();
    m_pCtrl->SetChecked(true);
    m_handler.m_arrMessages.clear();
    // The mask adds DISABLED and clears nothing, so the Checked bit set above stays.
    m_pCtrl->ModifyStateFlags(0, GUI_STATE_DISABLED);
    EXPECT_EQ(m_pCtrl->OnMouseLBtnDown(0, 0, 1), 0);
    EXPECT_TRUE(m_pCtrl->IsChecked());
    EXPECT_EQ(Received(), Log{});
    m_pCtrl->SetAlpha(0.25f);
    // Both geometries are reset to 1 first, so the checks below show that Render itself copies the
    // control's 0.25 into them.
    mark->PeekTVFGR()->SetAlpha(1.0f);
    normal->PeekTVFGR()->SetAlpha(1.0f);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    EXPECT_FLOAT_EQ(normal->PeekTVFGR()->GetAlpha(), 0.25f);
    // The mark gets the control's alpha too, so a disabled checked box still shows its check.
    EXPECT_FLOAT_EQ(mark->PeekTVFGR()->GetAlpha(), 0.25f);
    float depth = 0;
    m_pCtrl->SetPos(CGVec3{0, 0, 2});
    // (10, -10) is a corner of the active area, so the edges count as hits; the depth reported is
    // the z of 2 set just above.
    EXPECT_TRUE(m_pCtrl->HitTest(10, -10, &depth, true));
    EXPECT_EQ(depth, 2.0f);
    EXPECT_FALSE(m_pCtrl->HitTest(10.5f, 0, nullptr, true));
}

TEST_P(CCheckBoxTest, RecordsReadBackAndOlderBlocksKeepTheirColours) {
    m_pCtrl->m_blEnableUncheckByUI = false;
    m_pCtrl->m_nSysCmdID = GUISC_UserCommand;
    m_pCtrl->m_strUserCmdID.Assign(u"music");
    m_pCtrl->m_dwTextColorMO = 0xFF123456u;
    for (int32_t slot : {GUI_CHECK_GEOMETRY, GUI_CHECK_NORMAL_GEOMETRY, GUI_CHECK_OVER_GEOMETRY}) {
        CGExpSimpleGeometryR* g = guitest::MakeSquareGeometry(m_pRenderer);
        m_pCtrl->SetGeometry(slot, g);
        g->Release();
    }
    m_pCtrl->EnableText(true);
    m_pCtrl->PeekStaticText()->m_strTextID.Assign(u"Music");
    m_pCtrl->SetStateFlags(GUI_STATE_NORMAL | GUI_STATE_CHECKED);
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pCtrl);
    TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_TRUE(static_cast<CGUICheckBox3*>(read.get())->IsChecked());
    TOwned<CGUIControl3> clone(m_pCtrl->Clone());
    EXPECT_EQ(static_cast<CGUICheckBox3*>(clone.get())->PeekOnUncheckArray()->GetMessageCount(), 1);
    EXPECT_EQ(static_cast<CGUICheckBox3*>(clone.get())->m_dwTextColorMO, 0xFF123456u);
    // Every proper prefix of the record, from empty up to one byte short, must fail to read and
    // give null.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TOwned<CGUIControl3> cut(guitest::ReadControlBytes(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), m_pRenderer));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }
    // Version 3: the block ends before the colours, which keep their defaults.
    std::vector<uint8_t> v3(bytes.begin(), bytes.end() - 16);
    CGMemFile head(1024, GENERIC_READ | GENERIC_WRITE);
    // Saving only the base part gives its length `at`, the offset of the check box block's version
    // byte; the current writer puts 4 there.
    ASSERT_TRUE(m_pCtrl->CGUIControl3::Save(head));
    const size_t at = head.GetSize(false);
    ASSERT_EQ(v3[at], 4);
    v3[at] = 3;
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(v3, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    EXPECT_EQ(static_cast<CGUICheckBox3*>(old.get())->m_dwTextColorMO, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<CGUICheckBox3*>(old.get())->m_dwTextColorDis, 0xFF959595u);
    // The uncheck flag comes before the colours, so it is still read back as false.
    EXPECT_FALSE(static_cast<CGUICheckBox3*>(old.get())->m_blEnableUncheckByUI);
    // A message-array count beyond the bytes left fails at once.
    std::vector<uint8_t> huge(bytes.begin(), bytes.begin() + long(at));
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    f.Write(huge.data(), static_cast<uint32_t>(huge.size()));
    CGRecordWriter w(f, u"test");
    w.WriteInt32(2);
    w.WriteRect(CGRect{});
    w.WriteInt32(0);
    w.WriteString(CGString());
    for (int i = 0; i < 4; ++i)
        w.WriteInt32(0);
    w.WriteInt32(1);
    w.WriteInt32(1);
    w.WriteInt32(0x7FFFFFFF);
    huge.assign(f.GetData(), f.GetData() + f.GetSize(false));
    // The read must give null rather than try to read 0x7FFFFFFF messages.
    EXPECT_EQ(TOwned<CGUIControl3>(guitest::ReadControlBytes(huge, m_pRenderer)).get(), nullptr);
}

// Only the Null backend is instantiated, as in the other GUI suites.
INSTANTIATE_TEST_SUITE_P(Null, CCheckBoxTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
