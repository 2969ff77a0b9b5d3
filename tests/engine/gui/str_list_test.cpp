// The string lists: selection by click and keys, the rows' places and colours, numbering and
// centring, the stacked entries of the multi-string list, the test-string refill and records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/engine/render/test_render_host.h"
#include "tools/sampledata/font_writer.h"

#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/text_block.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace guitest;

namespace {

// A list "l" (area 0,0 - 200,200) and a multi-string list "m" in a window with a recording
// handler; the manager knows the font "Font" (10-pixel glyphs, line height 20), and both lists
// hold a recording font of the same shape.
class CStrListTest : public guitest::CGuiDeviceTest {
protected:
    // The string table maps Title to Notes. The lists are added without Release, so the fixture
    // keeps its own references until TearDown. The handler records what the window is sent, and
    // both lists share one recording font built from the ten-pixel font data.
    void SetUpWithRenderer() override {
        m_pManager = guitest::MakeTextManager(m_pRenderer, m_host.m_strDataFolder, {{u"Title", u"Notes"}});
        ASSERT_NE(m_pManager, nullptr);
        m_pWnd = new CGUIWnd3;
        m_pWnd->SetManager(m_pManager);
        m_pList = new CGUIStrList3;
        m_pList->SetID(u"l");
        m_pList->m_rcListArea = CGRect{0, 0, 200, 200, 0};
        m_pWnd->AddChild(m_pList);
        m_pMulti = new CGUIMultiStrList3;
        m_pMulti->SetID(u"m");
        m_pWnd->AddChild(m_pMulti);
        m_handler.Attach(m_pWnd);
        auto data2 = rendertest::ReadFontData(renderfix::TenPixelFont(), u"rec");
        m_font = TRefPtr<rendertest::CRecordingFont>::Adopt(new rendertest::CRecordingFont);
        m_font->Create(m_pRenderer, data2.Get());
        m_pList->SetFont(m_font.Get());
        m_pMulti->SetFont(m_font.Get());
    }
    // The fixture's own references to the lists, taken in SetUp, are dropped here. Then the window
    // is cleared and released, and the manager is cleaned up and released before the render test
    // tears down.
    void TearDown() override {
        m_handler.Detach();
        m_pList->Release();
        m_pMulti->Release();
        m_pWnd->Clear();
        m_pWnd->Release();
        m_font.Reset();
        m_pManager->CleanUp();
        m_pManager->Release();
        CRenderTest::TearDown();
    }
    // Rows are added with 0 as the second argument; a 1 there makes a disabled row, as
    // RowsDrawInPlaceAndColour shows. An ASSERT failure here returns only from Fill.
    void Fill(std::initializer_list<const char16_t*> rows) {
        for (const char16_t* r : rows)
            ASSERT_TRUE(m_pList->AddString(r, 0));
    }
    // SetInt and SetString set a field by name through SetParam, so the list's reaction to a named
    // parameter, such as the test-string refill, runs too.
    static bool SetInt(CGUIControl3* c, const char16_t* name, int32_t value) {
        testsupport::SIntValue v(value);
        return c->SetParam(name, v);
    }
    static bool SetString(CGUIControl3* c, const char16_t* name, const char16_t* value) {
        CEditParamValue v;
        v.SetString(value);
        return c->SetParam(name, v);
    }
    // The recorded calls are cleared first, so the result holds only this Render's text draws;
    // Render must succeed.
    std::vector<rendertest::SDrawTextCall> Draw(CGUIControl3* c) {
        m_font->m_arrCalls.clear();
        EXPECT_TRUE(c->Render(m_pRenderer));
        return m_font->m_arrCalls;
    }
    CGUIManager3* m_pManager = nullptr;
    CGUIWnd3* m_pWnd = nullptr;
    CGUIStrList3* m_pList = nullptr;
    CGUIMultiStrList3* m_pMulti = nullptr;
    TRefPtr<rendertest::CRecordingFont> m_font;
    CTestHandler m_handler;
};

} // namespace

TEST_P(CStrListTest, ClicksAndKeysSelectRows) {
    TOwned<CGUIStrList3> fresh(new CGUIStrList3);
    guitest::ExpectNewControl(fresh.get(), "strlist_", 13, 50);
    // A new list selects row 0 and highlights none.
    EXPECT_EQ(fresh->GetSelected(), 0);
    EXPECT_EQ(fresh->GetHighlighted(), -1);

    // Down on an empty list gives -1, Up then 0; both handled, nothing posted.
    EXPECT_TRUE(m_pList->OnKeyDown(0x28, 1, 0));
    EXPECT_EQ(m_pList->GetSelected(), -1);
    EXPECT_TRUE(m_pList->OnKeyDown(0x26, 1, 0));
    EXPECT_EQ(m_pList->GetSelected(), 0);
    EXPECT_FALSE(m_pList->OnKeyDown(0x41, 1, 0));

    Fill({u"A", u"B", u"C"});
    // A null string is refused. With the maximum set to the current count of 3, no more rows can
    // be added.
    EXPECT_FALSE(m_pList->AddString(nullptr, 0));
    m_pList->m_nMaxStrCount = 3;
    EXPECT_FALSE(m_pList->CanAddString());
    EXPECT_FALSE(m_pList->AddString(u"D", 0));
    EXPECT_EQ(m_pList->GetCount(), 3);

    // Rows are 20 + 2*3 + 2 = 28 high; a click on row 1 selects and highlights it and posts.
    ASSERT_EQ(m_pList->GetRowHeight(), 28);
    m_pList->m_nFlags |= GUI_STRLIST_ONCLICK_CMD;
    // y 55 = 28 + 27 is the last pixel of row 1, which spans 28..55.
    EXPECT_TRUE(m_pList->OnMouseLBtnDown(10, 28 + 27, 0) & GUI_HIT_TAKEN);
    EXPECT_EQ(m_pList->GetSelected(), 1);
    EXPECT_EQ(m_pList->GetHighlighted(), 1);
    ASSERT_EQ(m_handler.m_arrMessages.size(), 1u);
    // The message carries the row index as cmd, the row's text as user and the list's ID as ctrl.
    EXPECT_EQ(m_handler.m_arrMessages[0].msg, c_nGUIMsg3_Command);
    EXPECT_EQ(m_handler.m_arrMessages[0].cmd, 1);
    EXPECT_EQ(m_handler.m_arrMessages[0].user, "B");
    EXPECT_EQ(m_handler.m_arrMessages[0].flags, 1);
    EXPECT_EQ(m_handler.m_arrMessages[0].ctrl, "l");
    // Below the last row: nothing changes, nothing posted.
    m_pList->OnMouseLBtnDown(10, 3 * 28 + 1, 0);
    // y 85 = 3 * 28 + 1 lies past row 2, which ends at 83.
    EXPECT_EQ(m_pList->GetSelected(), 1);
    EXPECT_EQ(m_handler.m_arrMessages.size(), 1u);
    // A move highlights the row under it, a leave clears it.
    m_pList->OnMouseMove(10, 2 * 28 + 1, 0);
    // y 57 = 2 * 28 + 1 falls in row 2.
    EXPECT_EQ(m_pList->GetHighlighted(), 2);
    m_pList->OnMouseLeave(0);
    EXPECT_EQ(m_pList->GetHighlighted(), -1);

    // Up and Down stay within the rows and post nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_pList->OnKeyDown(0x28, 1, 0));
    // Four Downs from row 1 stop at the last row, 2; four Ups stop at 0.
    EXPECT_EQ(m_pList->GetSelected(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_pList->OnKeyDown(0x26, 1, 0));
    EXPECT_EQ(m_pList->GetSelected(), 0);
    EXPECT_EQ(m_handler.m_arrMessages.size(), 1u);

    // An index past the end is clamped to the last row, and that row is highlighted too.
    m_pList->SetSelected(7);
    EXPECT_EQ(m_pList->GetSelected(), 2);
    EXPECT_EQ(m_pList->GetHighlighted(), 2);
    EXPECT_EQ(Narrow(m_pList->GetSelectedText()), "C");
    // Matching is exact: a change of case or a trailing space makes it fail, and null is refused.
    EXPECT_FALSE(m_pList->SelectString(u"b"));
    EXPECT_FALSE(m_pList->SelectString(u"B "));
    EXPECT_FALSE(m_pList->SelectString(nullptr));
    EXPECT_TRUE(m_pList->SelectString(u"B"));
    EXPECT_EQ(m_pList->GetSelected(), 1);
    m_pList->ClearSelection();
    // With no selection there is no selected string.
    EXPECT_EQ(m_pList->GetSelectedString(), nullptr);
}

// With no border lines, margins of -22 and -40 give row heights of 20 + 2 - 22 = 0 and -18. No row
// exists then, so clicks and moves at any y, negative ones included, leave the selection at 0 and
// nothing highlighted.
TEST_P(CStrListTest, ARowHeightOfZeroOrLessSelectsNothing) {
    Fill({u"A", u"B"});
    m_pList->m_nBorderLinesCount = 0;
    for (int32_t margin : {-22, -40}) {
        m_pList->m_nStringMarginV = margin;
        m_pList->SetSelected(0);
        for (float y : {0.0f, 1.0f, 50.0f, -1.0f}) {
            m_pList->OnMouseLBtnDown(10, y, 0);
            m_pList->OnMouseMove(10, y, 0);
            EXPECT_EQ(m_pList->GetSelected(), 0) << margin << " " << y;
            EXPECT_EQ(m_pList->GetHighlighted(), -1) << margin << " " << y;
        }
    }
}

// Border, margin and selection come from a record, so any int32 can arrive. The row height 20 + 2
// * border + 2 + margin is clamped to the int32 range instead of wrapping.
TEST_P(CStrListTest, HugeCountsFromAWindowFileAreClampedNotWrapped) {
    constexpr int32_t kQuarter = 0x40000000;
    constexpr int32_t kMax = INT32_MAX;
    struct Case {
        int32_t border, margin, selected;
        int32_t rowHeight; // 20 + 2 * border + 2 + margin, clamped; 0 or less: no rows
        int32_t afterUp, afterDown;
    };
    // Row 1: 20 + 2^31 + 2 passes INT32_MAX and clamps to it. Row 5: 2 * INT32_MIN + 22 +
    // INT32_MAX = 20 - INT32_MAX. Row 6: 22 - 2^31 - 2^30 falls below INT32_MIN and clamps to it.
    // Up stops at 0, from INT32_MIN too, without wrapping. Down stops at the last row, 2. Up from
    // INT32_MAX only steps to INT32_MAX - 1.
    const Case cases[] = {
        {kQuarter, 0, 0, kMax, 0, 1},
        {kMax, kMax, kMax, kMax, kMax - 1, 2},
        {kQuarter, kQuarter, INT32_MIN, kMax, 0, 1},
        {0, INT32_MIN, kQuarter, INT32_MIN + 22, kQuarter - 1, 2},
        {INT32_MIN, kMax, 1, 20 - kMax, 0, 1},
        {-kQuarter, -kQuarter, 2, INT32_MIN, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << " " << c.margin << " " << c.selected);
        // Each record as the list's own writer makes it, with the selection word set, read back.
        TOwned<CGUIStrList3> source(new CGUIStrList3);
        source->m_rcListArea = CGRect{0, 0, 200, 200, 0};
        source->m_nBorderLinesCount = c.border;
        source->m_nStringMarginV = c.margin;
        source->m_nFlags = GUI_STRLIST_SHOW_NUMBERS;
        std::vector<uint8_t> bytes = guitest::SaveControlBytes(source.get());
        const size_t selected = bytes.size() - 13 * 4; // twelve words follow it
        // The selection word is written low byte first, so INT32_MIN goes in as 00 00 00 80.
        for (int i = 0; i < 4; ++i)
            bytes[selected + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.selected) >> (8 * i));
        TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
        ASSERT_NE(read.get(), nullptr);
        auto* list = static_cast<CGUIStrList3*>(read.get());
        // The reader keeps the selection as stored, even far outside the three rows added next.
        ASSERT_EQ(list->GetSelected(), c.selected);
        ASSERT_EQ(list->m_nBorderLinesCount, c.border);
        list->SetFont(m_font.Get());
        for (const char16_t* row : {u"A", u"B", u"C"})
            ASSERT_TRUE(list->AddString(row, 0));
        EXPECT_EQ(list->GetRowHeight(), c.rowHeight);

        EXPECT_TRUE(list->OnKeyDown(0x26, 1, 0));
        EXPECT_EQ(list->GetSelected(), c.afterUp);
        EXPECT_TRUE(list->OnKeyDown(0x28, 1, 0));
        EXPECT_EQ(list->GetSelected(), c.afterDown);
        const bool rows = c.rowHeight > 0;
        // y 150 is in row 0, since every positive height here is INT32_MAX. With a height of 0 or
        // less, nothing is highlighted or selected and nothing is drawn.
        list->OnMouseMove(10, 150, 0);
        EXPECT_EQ(list->GetHighlighted(), rows ? 0 : -1);
        list->OnMouseLBtnDown(10, 150, 0);
        EXPECT_EQ(list->GetSelected(), rows ? 0 : c.afterDown);
        EXPECT_EQ(Draw(list).size(), rows ? 6u : 0u) << "a number and a text per row";
    }

    // The multi-string list steps down by a whole entry and its margin.
    const struct {
        int32_t margin;
        size_t drawn;
    } multiCases[] = {{kQuarter, 1}, {kMax, 1}, {INT32_MIN, 3}, {-kQuarter, 3}};
    // A huge positive margin puts every entry after the first out of the area, so only one is
    // drawn. The huge negative margins leave all three drawn, one call each because numbering is
    // off.
    for (const auto& c : multiCases) {
        SCOPED_TRACE(c.margin);
        TOwned<CGUIMultiStrList3> source(new CGUIMultiStrList3);
        source->m_rcListArea = CGRect{0, 0, 200, 200, 0};
        source->m_nStringMarginV = c.margin;
        source->m_nFlags = 0;
        TOwned<CGUIControl3> read(
            guitest::ReadControlBytes(guitest::SaveControlBytes(source.get()), m_pRenderer));
        ASSERT_NE(read.get(), nullptr);
        auto* multi = static_cast<CGUIMultiStrList3*>(read.get());
        multi->SetFont(m_font.Get());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(multi->AddString(u"A"));
        multi->OnMouseMove(10, 150, 0);
        multi->OnMouseLBtnDown(10, 150, 0);
        EXPECT_EQ(Draw(multi).size(), c.drawn);
    }
}

TEST_P(CStrListTest, RowsDrawInPlaceAndColour) {
    // Four distinct colours are set, so each row's colour shows which state chose it.
    Fill({u"AB", u"C", u"D"});
    m_pList->m_dwFontColor = 0xFF000001u;
    m_pList->m_dwSelStringColor = 0xFF000002u;
    m_pList->m_dwMouseOverStringColor = 0xFF000003u;
    m_pList->m_dwDisableStringColor = 0xFF000004u;
    m_pList->m_nFlags = 0;
    m_pList->m_nBorderLinesCount = 0;
    m_pList->m_nStringMarginV = 4;
    m_pList->SetSelected(0);
    m_pList->OnMouseMove(10, 6 + 26 + 1, 0); // rows 20 + 2 + 4 = 26 high
    EXPECT_EQ(m_pList->GetHighlighted(), 1);
    auto calls = Draw(m_pList);
    ASSERT_EQ(calls.size(), 3u);
    // Row 0 is selected, row 1 is under the mouse and row 2 is plain, so they take the selected,
    // mouse-over and normal colours.
    const uint32_t colours[3] = {0xFF000002u, 0xFF000003u, 0xFF000001u};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].x, 4.0f) << i;
        // Rows step by 26, and each text sits 3 pixels into its row.
        EXPECT_EQ(calls[i].y, 26.0f * float(i) + 3.0f) << i;
        EXPECT_EQ(calls[i].color, colours[i]) << i;
        EXPECT_EQ(calls[i].flags, 0x40) << i;
    }

    // A disabled row that is selected draws in the disabled colour; three frame lines indent by 16.
    TOwned<CGUIStrList3> other(new CGUIStrList3);
    other->SetFont(m_font.Get());
    other->m_nFlags = 0;
    other->m_dwDisableStringColor = 0xFF000004u;
    ASSERT_TRUE(other->AddString(u"X", 1));
    calls = Draw(other.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].color, 0xFF000004u);
    EXPECT_EQ(calls[0].x, -128.0f + 16.0f);

    // Numbering: "1. " at the start, the text after its width; centring halves both widths.
    m_pList->m_nFlags = GUI_STRLIST_SHOW_NUMBERS;
    // Each row gives two calls: the number, then the text.
    calls = Draw(m_pList);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].text, u"1. ");
    EXPECT_EQ(calls[0].x, 4.0f);
    EXPECT_EQ(calls[1].text, u"AB");
    // "1. " is three 10-pixel glyphs, 30 wide, so the text starts at 4 + 30 = 34.
    EXPECT_EQ(calls[1].x, 34.0f);
    EXPECT_EQ(calls[4].text, u"3. ");
    m_pList->m_nFlags = GUI_STRLIST_SHOW_NUMBERS | GUI_STRLIST_HCENTER;
    calls = Draw(m_pList);
    // Centred on x 100, with AB 20 wide and the number 30 wide: the number goes at 75, AB at 105,
    // and row 1's number at 80 beside the 10-wide C.
    EXPECT_EQ(calls[0].x, 100.0f - 10.0f - 15.0f);
    EXPECT_EQ(calls[1].x, 100.0f - 10.0f - 15.0f + 30.0f);
    EXPECT_EQ(calls[2].x, 100.0f - 5.0f - 15.0f);
    m_pList->m_nFlags = GUI_STRLIST_HCENTER;
    calls = Draw(m_pList);
    // Without numbers, AB alone centres at 100 - 10 = 90.
    EXPECT_EQ(calls[0].x, 90.0f);

    // Without a font nothing is drawn.
    TOwned<CGUIStrList3> bare(new CGUIStrList3);
    EXPECT_FALSE(bare->Render(m_pRenderer));
}

TEST_P(CStrListTest, TheTestStringRefillsTheLists) {
    // Setting the test string fills the list with five copies; lowering the maximum to 2 trims it
    // to two.
    ASSERT_TRUE(SetString(m_pList, u"m_strTestString", u"Row"));
    EXPECT_EQ(m_pList->GetCount(), 5);
    ASSERT_TRUE(SetInt(m_pList, u"m_nMaxStrCount", 2));
    EXPECT_EQ(m_pList->GetCount(), 2);
    EXPECT_EQ(Narrow(m_pList->GetString(1)), "Row");
    // The multi list fills with 16 copies and is trimmed to 3 by its maximum; an empty test string
    // empties it.
    ASSERT_TRUE(SetString(m_pMulti, u"m_strTestString", u"Note"));
    EXPECT_EQ(m_pMulti->GetCount(), 16);
    ASSERT_TRUE(SetInt(m_pMulti, u"m_nMaxStrCount", 3));
    EXPECT_EQ(m_pMulti->GetCount(), 3);
    ASSERT_TRUE(SetString(m_pMulti, u"m_strTestString", u""));
    EXPECT_EQ(m_pMulti->GetCount(), 0);
    // The font name resolves through the manager.
    ASSERT_TRUE(SetString(m_pList, u"m_strFontName", u"Font"));
    // The manager's font replaces the recording font set in SetUp.
    EXPECT_NE(m_pList->PeekFont(), m_font.Get());
    EXPECT_NE(m_pList->PeekFont(), nullptr);
}

TEST_P(CStrListTest, MultiStringEntriesStackAndStop) {
    TOwned<CGUIMultiStrList3> fresh(new CGUIMultiStrList3);
    guitest::ExpectNewControl(fresh.get(), "multistrlist_", 30, 41);
    // Without a font an entry takes no lines and nothing is drawn.
    ASSERT_TRUE(fresh->AddString(u"A"));
    EXPECT_EQ(fresh->GetEntry(0)->GetLineCount(), 0u);
    EXPECT_FALSE(fresh->Render(m_pRenderer));
    EXPECT_FALSE(fresh->AddString(nullptr));

    // A rectangle narrower than 16 wraps at 16.
    m_pMulti->m_rcListArea = CGRect{0, 0, 5, 100, 0};
    ASSERT_TRUE(m_pMulti->AddString(u"AB"));
    // AB is 20 wide, so at a wrap width of 16 it takes two lines.
    EXPECT_EQ(m_pMulti->GetEntry(0)->m_fWrapWidth, 16.0f);
    EXPECT_EQ(m_pMulti->GetEntry(0)->GetLineCount(), 2u);
    m_pMulti->ClearStrings();

    // Entries of one line with a margin of 5: at 0, 25, 50, 75, then no line fits.
    m_pMulti->m_rcListArea = CGRect{0, 0, 100, 100, 0};
    m_pMulti->m_nStringMarginV = 5;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(m_pMulti->AddString(u"A"));
    // Each entry is 20 high plus the margin of 5, so entries start at 0, 25, 50 and 75; a fifth
    // would start at 100, the bottom of the area.
    auto calls = Draw(m_pMulti);
    ASSERT_EQ(calls.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[2 * i].text, std::u16string(1, char16_t(u'1' + i)) + u". ");
        // Numbers are drawn 30 wide to the left of the area's left edge, and texts start at the
        // edge.
        EXPECT_EQ(calls[2 * i].x, -30.0f);
        EXPECT_EQ(calls[2 * i].y, 25.0f * float(i));
        EXPECT_EQ(calls[2 * i + 1].x, 0.0f);
        EXPECT_EQ(calls[2 * i + 1].y, 25.0f * float(i));
    }

    // An entry that starts inside but does not fit is cut at the bottom by its block.
    m_pMulti->ClearStrings();
    m_pMulti->m_nFlags = 0;
    m_pMulti->m_nStringMarginV = 0;
    m_pMulti->m_rcListArea = CGRect{0, 0, 100, 60, 0};
    ASSERT_TRUE(m_pMulti->AddString(u"X"));
    ASSERT_TRUE(m_pMulti->AddString(u"A\nB\nC"));
    calls = Draw(m_pMulti);
    // X takes 0..20. The second entry starts at 20, with A at 20 and B at 40. C would start at 60,
    // on the bottom edge, so it is cut, leaving three calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].text, u"B");
    EXPECT_EQ(calls[2].y, 40.0f);
    m_pMulti->m_nMaxStrCount = 2;
    // With the maximum at 2, a third entry is refused.
    EXPECT_FALSE(m_pMulti->AddString(u"Z"));
}

TEST_P(CStrListTest, RecordsReadBackAndCutsFail) {
    m_pList->m_strFontName.Assign(u"Font");
    m_pList->m_rcListArea = CGRect{1, 2, 3, 4, 5};
    uint32_t c = 0xFF000010u;
    // Consecutive colour values make every field distinct, so a field read or written in the wrong
    // place changes the bytes.
    for (uint32_t* field :
         {&m_pList->m_dwFontColor, &m_pList->m_dwFontShadowColor, &m_pList->m_dwSelStringColor,
          &m_pList->m_dwSelStringShadowColor, &m_pList->m_dwDisableStringColor,
          &m_pList->m_dwDisableStringShadowColor, &m_pList->m_dwMouseOverStringColor,
          &m_pList->m_dwSelBorderColors_0, &m_pList->m_dwSelBorderColors_1, &m_pList->m_dwSelBorderColors_2})
        *field = c++;
    m_pList->m_dwFontTextParams = 0x803;
    m_pList->m_nMaxStrCount = 9;
    m_pList->m_nFlags = 0xB;
    m_pList->m_nStringMarginV = 6;
    m_pList->m_nBorderLinesCount = 2;
    Fill({u"A", u"B"});
    m_pList->SetSelected(1);
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pList);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(guitest::SaveControlBytes(read.get()), bytes);
    auto* list = static_cast<CGUIStrList3*>(read.get());
    // The selection index survives, but the read list has no rows, so there is no selected string.
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(list->GetSelectedString(), nullptr);
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);

    // A version-1 block: the fields of later versions keep their defaults.
    std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 28);
    const size_t version = v1.size() - 4 * 9 - 20 - (4 + 2 * 4) - 4;
    ASSERT_EQ(v1[version], 4);
    v1[version] = 1;
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(v1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    auto* oldList = static_cast<CGUIStrList3*>(old.get());
    // The third border colour lies inside the version-1 part and matches the source. The flags,
    // the selected colour, the margin and the disabled shadow colour come back as defaults.
    EXPECT_EQ(oldList->m_dwSelBorderColors_2, m_pList->m_dwSelBorderColors_2);
    EXPECT_EQ(oldList->m_nFlags, GUI_STRLIST_SHOW_NUMBERS);
    EXPECT_EQ(oldList->m_dwSelStringColor, 0xFFFFFFFFu);
    EXPECT_EQ(oldList->m_nStringMarginV, 0);
    EXPECT_EQ(oldList->m_dwDisableStringShadowColor, 0xFF000000u);
    // A clone copies the settings and shares the font, but takes no rows.
    TOwned<CGUIControl3> clone(m_pList->Clone());
    auto* cloneList = static_cast<CGUIStrList3*>(clone.get());
    EXPECT_EQ(cloneList->GetCount(), 0);
    EXPECT_EQ(cloneList->PeekFont(), m_pList->PeekFont());
    EXPECT_EQ(cloneList->m_dwSelBorderColors_2, m_pList->m_dwSelBorderColors_2);
    EXPECT_EQ(cloneList->m_nStringMarginV, 6);

    m_pMulti->m_strFontName.Assign(u"Font");
    m_pMulti->m_rcListArea = CGRect{1, 2, 3, 4, 5};
    m_pMulti->m_dwFontColor = 0xFF010203u;
    m_pMulti->m_dwFontShadowColor = 0xFF040506u;
    m_pMulti->m_dwFontTextParams = 0x401;
    m_pMulti->m_nMaxStrCount = 7;
    m_pMulti->m_nFlags = 0;
    m_pMulti->m_nStringMarginV = 3;
    // The multi list's record must also round-trip byte for byte and fail at every cut.
    const std::vector<uint8_t> multi = guitest::SaveControlBytes(m_pMulti);
    TOwned<CGUIControl3> readMulti(guitest::ReadControlBytes(multi, m_pRenderer));
    ASSERT_NE(readMulti.get(), nullptr);
    EXPECT_EQ(guitest::SaveControlBytes(readMulti.get()), multi);
    TOwned<CGUIControl3> cloneMulti(m_pMulti->Clone());
    EXPECT_EQ(static_cast<CGUIMultiStrList3*>(cloneMulti.get())->m_dwFontShadowColor, 0xFF040506u);
    EXPECT_EQ(static_cast<CGUIMultiStrList3*>(cloneMulti.get())->m_nStringMarginV, 3);
    guitest::ExpectEveryCutFails(multi, m_pRenderer);
}

// Only the Null backend is instantiated.
INSTANTIATE_TEST_SUITE_P(Null, CStrListTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
