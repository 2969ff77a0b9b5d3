// The text label: defaults, wrapping, records of both versions, channel data, hit tests,
// alignment of the text rectangle and its data block.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DI20;
using guitest::Narrow;
using guitest::TOwned;

namespace {

// A window bound to a manager (whose string table is empty: keys show as themselves).
class CLabelTest : public ::testing::Test, protected guitest::CManagedWnd {
protected:
    // Control classes are registered before the window opens, because the record test reads labels
    // back through ReadGUIControl.
    void SetUp() override {
        RegisterGUIControlClasses();
        OpenWnd();
    }
    void TearDown() override { CloseWnd(); }
    // After Release drops the creating reference, the window still holds the label, so the
    // returned pointer stays usable until CloseWnd in TearDown.
    CGUIStaticText3* AddLabel() {
        auto* label = new CGUIStaticText3;
        m_pWnd->AddChild(label);
        label->Release();
        return label;
    }
};

// Saves into a 1024-byte memory file and copies out the first GetSize(false) bytes, so two records
// with the same content compare equal as vectors.
std::vector<uint8_t> SaveBytes(CGUIControl3* c) {
    CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(c->Save(f));
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize(false));
}

} // namespace

TEST_F(CLabelTest, NewLabelsStartFromTheirDefaults) {
    CGUIStaticText3* label = AddLabel();
    guitest::ExpectNewControl(label, "stext_", 4, 44);
    const CGRect& r = label->GetTextArea();
    EXPECT_EQ(r.left, -128.0f);
    EXPECT_EQ(r.bottom, 128.0f);
    // The default area runs from -128 to 128, so the wrap width is its full 256.
    EXPECT_EQ(label->GetTextBlock().m_fWrapWidth, 256.0f);
    EXPECT_EQ(label->m_dwFontColor, 0xFFFFFFFFu);
    EXPECT_EQ(label->m_dwFontShadowColor, 0xFF000000u);
    EXPECT_EQ(label->m_dwBackColor, 0xFF808080u);
    EXPECT_EQ(label->m_nBackMarginH, 4);
    EXPECT_EQ(label->m_nBackMarginV, 4);
    EXPECT_EQ(Narrow(label->GetText()), "");
    EXPECT_EQ(label->GetGUIFlags(), GUI_FLAG_VISIBLE);

    // An area only 5 wide gives a wrap width of 8, not 5.
    label->SetTextArea(CGRect{0, 0, 5, 10, 0});
    EXPECT_EQ(label->GetTextBlock().m_fWrapWidth, 8.0f);
    // The window handles the Show command; the SetText message takes the label's new text from its
    // pointer argument.
    EXPECT_TRUE(m_pWnd->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_Show, nullptr, 0));
    EXPECT_TRUE(label->HandleMessage(nullptr, c_nGUIMsg3_SetText, 0, u"plain words", 0));
    EXPECT_EQ(Narrow(label->GetText()), "plain words");
}

TEST_F(CLabelTest, ALabelHitsButIsNeverTaken) {
    CGUIStaticText3* label = AddLabel();
    // Position (100, 0, 4) plus an area of 0..50 puts the hit span at x 100..150. So x 110 hits
    // and reports the position's z of 4 as its depth, and x 90 misses.
    label->SetPos(CGVec3{100, 0, 4});
    label->SetTextArea(CGRect{0, 0, 50, 20, 0});
    float depth = 0;
    EXPECT_TRUE(label->HitTest(110, 10, &depth, true));
    EXPECT_EQ(depth, 4.0f);
    EXPECT_FALSE(label->HitTest(90, 10, &depth, true));
    // A return of 0 means the label does not take the click, even though it hits.
    EXPECT_EQ(label->OnMouseLBtnDown(110, 10, 1), 0);
    CGRect r;
    ASSERT_TRUE(label->GetRect(r));
    EXPECT_EQ(r.left, 100.0f);
    EXPECT_EQ(r.right, 150.0f);
}

// Only a command-string packet sets the text; a packet of another type, or null, returns false.
TEST_F(CLabelTest, CommandStringPacketsReplaceTheText) {
    CGUIStaticText3* label = AddLabel();
    auto* cmd = new CGCmdStringChanelData;
    cmd->m_strCmd.Assign(u"from the level");
    EXPECT_TRUE(label->OnChannelData(cmd));
    EXPECT_EQ(Narrow(label->GetText()), "from the level");
    cmd->Release();
    auto* other = new CGGUIMsgChanelData;
    EXPECT_FALSE(label->OnChannelData(other));
    other->Release();
    EXPECT_FALSE(label->OnChannelData(nullptr));
}

TEST_F(CLabelTest, AlignmentMovesTheTextRectangle) {
    CGUIStaticText3* label = AddLabel();
    label->SetPos(CGVec3{10, 10, 0});
    label->SetTextArea(CGRect{0, 0, 20, 10, 0});
    // A second child 200 wide gives the window's rectangle its right edge at 200.
    auto* big = new CGUIStaticText3;
    big->SetTextArea(CGRect{0, 0, 200, 100, 0});
    m_pWnd->AddChild(big);
    big->Release();
    label->SetAlignment(GUI_ALIGN_BY_PARENT, GUI_ALIGN_MOVE_H_RIGHT);
    label->SetAlignmentShifts(0, 10, 0, 0);
    ASSERT_TRUE(label->ApplyAlignment());
    // Alignment leaves the position at x 10 and moves only the text area.
    EXPECT_EQ(label->GetPos().x, 10.0f);
    // The window's rectangle reaches x = 200: the text ends 10 before it, in the label's space.
    EXPECT_FLOAT_EQ(label->GetTextArea().right, 180.0f);
    // The width of 20 is kept: 180 - 20 = 160.
    EXPECT_FLOAT_EQ(label->GetTextArea().left, 160.0f);
    // With no alignment, ApplyAlignment reports false.
    label->SetAlignment(GUI_ALIGN_NONE, 0);
    EXPECT_FALSE(label->ApplyAlignment());
}

TEST_F(CLabelTest, RecordsOfBothVersionsAndTheDataBlock) {
    CGUIStaticText3* label = AddLabel();
    label->SetID(u"caption");
    label->m_strTextID.Assign(u"Title");
    // The value 0x101 is set here so the version-1 read and the clone below can be checked against
    // it.
    label->m_dwFontTextParams = 0x1 | 0x100;
    label->m_dwTextBoxAlignParams = 0x2;
    label->m_blDrawBack = true;
    label->SetTextArea(CGRect{-10, -5, 10, 5, 1});
    std::vector<uint8_t> bytes = SaveBytes(label);

    const auto read = [&](const std::vector<uint8_t>& b) {
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(b.data(), static_cast<uint32_t>(b.size()));
        f.Seek(0, SEEK_ORIGIN_BEGIN);
        return ReadGUIControl(f, nullptr, nullptr, m_pWnd);
    };
    TOwned<CGUIControl3> back(read(bytes));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(SaveBytes(back.get()), bytes);
    auto* text = static_cast<CGUIStaticText3*>(back.get());
    EXPECT_EQ(Narrow(text->GetText()), "Title"); // the ID, shown as itself without a table
    EXPECT_EQ(text->m_dwTextBoxAlignParams, 0x2);

    // Version 1: no box anchors; they take the line flags.
    std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 4);
    // The version byte sits 71 bytes before the end of the full record, the sum of the field sizes
    // after it. v1 is a prefix of bytes, so the same index holds it there.
    const size_t versionAt = bytes.size() - 4 - 4 - 4 - 1 - 4 - 4 - 4 - 4 - 14 - 4 - 20 - 4;
    ASSERT_EQ(v1[versionAt], 2u);
    v1[versionAt] = 1;
    TOwned<CGUIControl3> old(read(v1));
    ASSERT_NE(old.get(), nullptr);
    // Once the last four bytes are gone, the box anchors take the line flags 0x101 set above.
    EXPECT_EQ(static_cast<CGUIStaticText3*>(old.get())->m_dwTextBoxAlignParams, 0x101);
    // Cut short: refused.
    for (size_t n = bytes.size() - 40; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(read(cut), nullptr) << n;
    }

    // The data block restores the shown text.
    label->SetText(u"kept words");
    // The block comes back through its own round trip, and applying it to the label overwrites the
    // text set afterwards.
    CGUIControlDataBlock* again = guitest::DataBlockRoundTrip(label, GUI_BLOCK_STATIC_TEXT);
    ASSERT_NE(again, nullptr);
    label->SetText(u"other");
    ASSERT_TRUE(label->ApplyDataBlock(again));
    EXPECT_EQ(Narrow(label->GetText()), "kept words");
    CGUIControlDataBlock plain;
    // A plain base block is refused.
    EXPECT_FALSE(label->ApplyDataBlock(&plain));
    // The round-trip block belongs to the test and is deleted here.
    delete again;

    // A clone copies both the shown text and the line flags.
    TOwned<CGUIControl3> copy(label->Clone());
    EXPECT_EQ(Narrow(copy->GetText()), "kept words");
    EXPECT_EQ(static_cast<CGUIStaticText3*>(copy.get())->m_dwFontTextParams, 0x101);
}
