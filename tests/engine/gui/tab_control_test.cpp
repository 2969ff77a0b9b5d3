// The tab control: sheets and switch buttons, temporary sheets, messages, packets, records and its
// data block.
#include "tests/engine/gui/gui_test_util.h"

#include "engine/events/chanel_data.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_tab_control.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <string>

using namespace DI20;
using guitest::Narrow;
using guitest::TOwned;

namespace {

// Sheets A and B and their switch buttons bA and bB.
struct STabs {
    // The tab is owned here; the four pointers below are borrowed, because the tab holds the only
    // lasting reference to each child.
    TOwned<CGUITabControl3> tab{new CGUITabControl3};
    CGUIControl3* a;
    CGUIControl3* b;
    CGUIButton3* bA;
    CGUIButton3* bB;
    STabs() {
        // Sheets are added before the buttons. With no active sheet name, each sheet ends up
        // hidden, as the first test checks.
        RegisterGUIControlClasses();
        a = AddSheet(u"A");
        b = AddSheet(u"B");
        bA = AddButton(u"A");
        bB = AddButton(u"B");
    }
    CGUIControl3* AddSheet(const char16_t* id) {
        CGUIContainer3* sheet = guitest::AddContainer(tab.get(), id);
        sheet->ModifyGUIFlags(0, GUI_FLAG_GROUP | GUI_FLAG_VISIBLE);
        return sheet;
    }
    CGUIButton3* AddButton(const char16_t* sheet) {
        auto* button = new CGUIButton3;
        // The button's user command ID names the sheet it switches to. SetActiveSheet uses it to
        // find the button to set when that sheet becomes active.
        button->m_strUserCmdID.Assign(sheet);
        tab->AddChild(button);
        // The tab keeps its own reference after AddChild, so the returned pointer stays valid only
        // while the tab lives.
        button->Release();
        return button;
    }
    // "AB" for the visible sheets.
    std::string Shown() const {
        std::string out;
        if (a->GetGUIFlags() & GUI_FLAG_VISIBLE) out += "A";
        if (b->GetGUIFlags() & GUI_FLAG_VISIBLE) out += "B";
        return out;
    }
};

// Builds a command-string packet, leaving the second command unset when c2 is null. The caller
// releases it.
CGChanelData* Packet(const char16_t* c1, const char16_t* c2) {
    auto* p = static_cast<CGCmdStringChanelData*>(CreateChanelData(EGCDK_CmdString));
    p->m_strCmd.Assign(c1);
    if (c2) p->m_strCmd2.Assign(c2);
    return p;
}

} // namespace

TEST(GuiTabControl, NewControlsStartFromTheirDefaults) {
    TOwned<CGUITabControl3> t(new CGUITabControl3);
    guitest::ExpectNewControl(t.get(), "tabctrl_", 17, 39);
    EXPECT_TRUE(t->m_blDisableActiveBtn);
    EXPECT_EQ(t->m_fShowTabSheetTime, -1.0f);
    EXPECT_EQ(t->GetSheetMode(), GUI_SHEET_ACTIVE);
    EXPECT_TRUE(t->GetGUIFlags() & GUI_FLAG_WANT_UI);
}

// While m_blDisableActiveBtn is true, activating B disables bB and leaves bA normal.
TEST(GuiTabControl, ActiveSheetsShowAndSetTheirButtons) {
    STabs t;
    // With no active name every sheet was hidden as it came.
    EXPECT_EQ(t.Shown(), "");
    t.tab->SetActiveSheet(u"B");
    EXPECT_EQ(t.Shown(), "B");
    EXPECT_EQ(t.bA->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(t.bB->GetStateFlags(), GUI_STATE_DISABLED);
    EXPECT_EQ(Narrow(t.tab->m_strActiveSheetName.GetText()), "B");
    // With the flag off, making B active again leaves its button in whatever state it had, here
    // mouse-over.
    t.tab->m_blDisableActiveBtn = false;
    t.bB->SetStateFlags(GUI_STATE_MOUSE_OVER);
    t.tab->SetActiveSheet(u"B");
    EXPECT_EQ(t.bB->GetStateFlags(), GUI_STATE_MOUSE_OVER);
    // Names compare exactly; a new sheet that is not active is hidden at once.
    t.tab->SetActiveSheet(u"b");
    EXPECT_EQ(t.Shown(), "");
    t.tab->SetActiveSheet(u"B");
    // C is given the visible flag before it is added, yet AddChild hides it because B is the
    // active sheet.
    auto* c = new CGUIContainer3;
    c->SetID(u"C");
    c->ModifyGUIFlags(0, GUI_FLAG_GROUP | GUI_FLAG_VISIBLE);
    t.tab->AddChild(c);
    EXPECT_FALSE(c->GetGUIFlags() & GUI_FLAG_VISIBLE);
    c->Release();
    EXPECT_EQ(t.Shown(), "B");
}

TEST(GuiTabControl, TemporarySheetsFromMessagesAndPackets) {
    STabs t;
    t.tab->SetActiveSheet(u"B");
    // The command shows A over active B. Updates of 1.5 s keep it, and a further 0.5 s (2.0 s in
    // all) puts B back without changing the mode.
    EXPECT_TRUE(t.tab->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_ShowTabPanelSheet, u"A", 0));
    EXPECT_EQ(t.Shown(), "A");
    t.tab->Update(1.5f);
    EXPECT_EQ(t.Shown(), "A");
    t.tab->Update(0.5f);
    EXPECT_EQ(t.Shown(), "B");
    EXPECT_EQ(t.tab->GetSheetMode(), GUI_SHEET_ACTIVE);
    // Asking for B, which is already active, as a temporary sheet returns false.
    EXPECT_FALSE(t.tab->ShowTemporarySheet(u"B", 5.0f));
    // A command addressed to another id is not handled.
    EXPECT_FALSE(t.tab->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_SetTabPanelSheet, u"A", 0));

    struct SCase {
        const char16_t* c1;
        const char16_t* c2;
        float time;
        std::string shown;
        std::string afterUpdate;
        std::string active;
        bool blinkA;
    };
    // Rows run as follows. A bare packet with time -1 shows A but is gone after 0.1 s. "default"
    // with time 3.0 keeps A past 0.1 s. "set_active_tab" makes A the active sheet. "blink" leaves
    // B shown and sets A's button blinking. An unknown command changes nothing, though the packet
    // is still accepted.
    const SCase cases[] = {
        {u"A", nullptr, -1.0f, "A", "B", "B", false},
        {u"A", u"default", 3.0f, "A", "A", "B", false},
        {u"A", u"set_active_tab", -1.0f, "A", "A", "A", false},
        {u"A", u"blink", -1.0f, "B", "B", "B", true},
        {u"A", u"other", -1.0f, "B", "B", "B", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.c2 ? c.c2 : u"(none)"));
        t.tab->SetActiveSheet(u"B");
        // Blinking is cleared before each row so blinkA reflects only that row's packet.
        t.bA->SetBlinkMode(false, 1.0f);
        // The row's time sets how long a temporary sheet stays: -1 is gone within the 0.1 s
        // update, while 3.0 is not.
        t.tab->m_fShowTabSheetTime = c.time;
        CGChanelData* p = Packet(c.c1, c.c2);
        EXPECT_TRUE(t.tab->OnChannelData(p));
        p->Release();
        EXPECT_EQ(t.Shown(), c.shown);
        t.tab->Update(0.1f);
        EXPECT_EQ(t.Shown(), c.afterUpdate);
        EXPECT_EQ(Narrow(t.tab->m_strActiveSheetName.GetText()), c.active);
        EXPECT_EQ(t.bA->m_blBlinkMode, c.blinkA);
        if (c.blinkA) {
            EXPECT_FLOAT_EQ(t.bA->m_fDA, 0.75f);
        }
        EXPECT_FALSE(t.bB->m_blBlinkMode);
    }
    // A packet of another kind is refused.
    CGChanelData* other = CreateChanelData(EGCDK_GUIButton);
    EXPECT_FALSE(t.tab->OnChannelData(other));
    other->Release();
}

TEST(GuiTabControl, RecordsAndDataBlocksRestoreTheActiveSheet) {
    STabs t;
    t.tab->SetActiveSheet(u"A");
    t.tab->m_fShowTabSheetTime = 4.0f;
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(t.tab.get());
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, nullptr));
    ASSERT_NE(read.get(), nullptr);
    // Writing the read control gives the same bytes, so the active name and time survive the
    // record.
    EXPECT_EQ(guitest::SaveControlBytes(read.get()), bytes);
    auto* rt = static_cast<CGUITabControl3*>(read.get());
    TOwned<CGUIControl3> ra(rt->FindChild(u"A"));
    TOwned<CGUIControl3> rb(rt->FindChild(u"B"));
    // A is visible after reading because the active name was saved with the record.
    EXPECT_TRUE(ra->GetGUIFlags() & GUI_FLAG_VISIBLE);
    EXPECT_FALSE(rb->GetGUIFlags() & GUI_FLAG_VISIBLE);
    // Every prefix taken at a stride of 7, including the empty one, must fail to read.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        TOwned<CGUIControl3> cut(
            guitest::ReadControlBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), nullptr));
        EXPECT_EQ(cut.get(), nullptr) << n;
    }

    // A control read with an empty name keeps the sheet it is then given.
    STabs e;
    const std::vector<uint8_t> empty = guitest::SaveControlBytes(e.tab.get());
    TOwned<CGUIControl3> re(guitest::ReadControlBytes(empty, nullptr));
    auto* ret = static_cast<CGUITabControl3*>(re.get());
    // A control read with no active name takes B and then still accepts A as a temporary sheet.
    ret->SetActiveSheet(u"B");
    EXPECT_EQ(Narrow(ret->m_strActiveSheetName.GetText()), "B");
    EXPECT_TRUE(ret->ShowTemporarySheet(u"A", 1.0f));

    // Data block kind 7.
    CGUIControlDataBlock* back = guitest::DataBlockRoundTrip(t.tab.get(), GUI_BLOCK_TAB_CONTROL);
    ASSERT_NE(back, nullptr);
    // The block taken from t, whose active sheet is A, moves ret's active sheet from B to A.
    EXPECT_TRUE(ret->ApplyDataBlock(back));
    // The caller owns the returned block.
    delete back;
    EXPECT_EQ(Narrow(ret->m_strActiveSheetName.GetText()), "A");
}
