// The character box, the hidden-object list and the target list on a level built in code: their
// layouts, change messages, mouse rules, snapshots and records.
#include "engine/core/mem_file.h"
#include "engine/gui/gui_character_box.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_ispy_list.h"
#include "engine/gui/gui_target_list.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/target_string.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/panel_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/gui/inventory_probe.h"
#include "tests/fixtures/scene/level_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace DI20;
using flighttest::CFlyRect;
using guitest::Log;
using guitest::Tag;

namespace {

class CPanelsTest : public guitest::CPanelTest {
protected:
    // A measuring font with glyphs 10 wide and the given line height, under the alias "font" for
    // the level and the window.
    TRefPtr<rendertest::CRecordingFont> MakeFont(int32_t lineHeight = 20) {
        // Starts from the ten-pixel font spec and drops its picture; only the line height varies
        // between tests.
        renderfix::FontSpec spec = renderfix::TenPixelFont();
        spec.lineHeight = lineHeight;
        spec.hasPicture = false;
        auto font = TRefPtr<rendertest::CRecordingFont>::Adopt(new rendertest::CRecordingFont);
        font->Create(m_renderer.Get(), rendertest::ReadFontData(spec, u"font").Get());
        // The same font is registered with the level's GUI under "font" and with the window's
        // manager, so level text objects and the target list both resolve it by that name.
        m_gui->SetFont(u"font", font.Get());
        m_pManager->AddFont(font.Get());
        return font;
    }
    // A visible text string of the root frame (category 0) with the font "font".
    CGTextStringLevelObject* Text(IGLVCAPI& node, const char16_t* id, int32_t counter = 1) {
        // Listeners are off while the child is added, so panels only see it when they next arrange
        // themselves, not through an add notification.
        root->SetNotifyListeners(false);
        auto* text = new CGTextStringLevelObject;
        text->SetID(id);
        text->m_strFontName.Assign(u"font");
        text->m_nFlags = EGLevObjFlags_Visible;
        text->m_nCounter = counter;
        node.AddChild(text);
        // AddChild lets the node hold the object, so the returned pointer is used only while the
        // node holds it.
        text->Release();
        root->SetNotifyListeners(true);
        return text;
    }
    // A target list with the font "font" and the rect, read from its record as a window file
    // gives it (its text width is the rect's), in the window.
    CGUITargetList3* NewTargetList(const CGRect& rect) {
        // A record round trip gives the list the state a window file load gives it, including a
        // text width taken from the rect; a version one record keeps a text width equal to its
        // rect's width.
        guitest::TOwned<CGUITargetList3> made(new CGUITargetList3);
        made->m_strFontName.Assign(u"font");
        made->m_rcArea = rect;
        auto* list = static_cast<CGUITargetList3*>(
            guitest::ReadControlBytes(guitest::SaveControlBytes(made.get()), m_renderer.Get()));
        EXPECT_NE(list, nullptr);
        // Add releases the reference returned by ReadControlBytes once the window holds the list.
        return Add(list);
    }
    void AddTarget(const char16_t* id, const char16_t* text) {
        auto target = TRefPtr<CGTargetString>::Adopt(new CGTargetString);
        target->SetId(id);
        target->SetText(text);
        level->AddTarget(target.Get(), true);
    }
    void RemoveTarget(const char16_t* id) {
        // FindTarget returns a reference, which Adopt takes over; removing a target that is not
        // there fails the test.
        auto target = TRefPtr<CGTargetString>::Adopt(level->FindTarget(id));
        ASSERT_NE(target.Get(), nullptr);
        level->RemoveTarget(target.Get());
    }
};

} // namespace

// ---- Character box ----

TEST_F(CPanelsTest, CharacterBoxCentresItsObjects) {
    // Class ID 0x723 and the character-items category are the defaults of a new box.
    auto* box = Add(new CGUICharacterBox3);
    EXPECT_EQ(box->GetClassID(), 0x723);
    EXPECT_EQ(box->m_nInventoryCategory, EGLevObjInventoryCategory_CharacterItems);
    box->m_rcArea = CGRect{10, 10, 45, 45, 0};
    // Arrays 0, 1 and 2 are tagged "change", "add" and "del", so each received command shows which
    // array posted it.
    Tag(box->PeekArray(0), "change");
    Tag(box->PeekArray(1), "add");
    Tag(box->PeekArray(2), "del");
    // Two character items and one inventory item; only the two character items are taken, in the
    // order their draw-order keys give (hat 0, hat2 100), so hat2 is item 1.
    CFlyRect* hat = Item(u"hat", EGLevObjInventoryCategory_CharacterItems);
    CFlyRect* hat2 = Item(u"hat2", EGLevObjInventoryCategory_CharacterItems);
    Item(u"coin", EGLevObjInventoryCategory_InventoryItems);
    box->SetLevelFrame(root.Get());
    // Unlike the inventory in the window file test, the box does not switch the level to inventory
    // drawn by the GUI.
    EXPECT_FALSE(level->IsInventoryDrawnByGUI());
    box->Update(0.1f);
    ASSERT_EQ(box->GetItemCount(), 2);
    EXPECT_EQ(box->PeekItem(1), hat2);
    EXPECT_EQ(X(hat), 27.0f);
    EXPECT_EQ(Y(hat2), 27.0f);
    // The count went from 0 to 2, so the first pass posts change and add.
    EXPECT_EQ(Received(), (Log{"change", "add"}));
    box->Render(m_renderer.Get());
    EXPECT_EQ(hat->drawn, 1);
    EXPECT_EQ(hat2->drawn, 1);

    // Only the exact ID.
    box->m_strObjectID.Assign(u"hat");
    // The filter matches "hat" but not "hat2"; the count falls from 2 to 1, posting change and
    // del.
    box->ArrangeItems();
    ASSERT_EQ(box->GetItemCount(), 1);
    EXPECT_EQ(Received(), (Log{"change", "del"}));
    box->m_strObjectID.Assign(u"");
    // A fading object stays where it is and still counts.
    hat2->m_nFlags |= EGLevObjFlags_AlphaFadeOut;
    hat2->SetPos(1, 2, 0);
    box->ArrangeItems();
    EXPECT_EQ(box->GetItemCount(), 2);
    EXPECT_EQ(X(hat2), 1.0f);
    EXPECT_EQ(Received(), (Log{"change", "add"}));
    // Code 4 posts the change array only; hidden with events only while visible: silent.
    box->OnCmd(4, nullptr);
    EXPECT_EQ(Received(), (Log{"change"}));
    // While hidden with events limited to visible boxes, neither the drop from 2 to 1 items nor
    // command 4 posts anything.
    box->m_blExecEventsOnlyVisible = true;
    box->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    root->RemoveChild(hat2);
    box->ArrangeItems();
    box->OnCmd(4, nullptr);
    EXPECT_EQ(Received(), (Log{}));
    box->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);

    // A press on the object takes it; one the frame does not handle gives it back.
    EXPECT_EQ(box->OnMouseLBtnDown(27, 27, 1) & 3, 3);
    EXPECT_TRUE(root->HasCursorObject());
    EXPECT_EQ(box->OnMouseLBtnDown(12, 12, 1) & 3, 3);
    EXPECT_FALSE(root->HasCursorObject());
    EXPECT_EQ(box->OnMouseLBtnDown(100, 100, 1), 0);
    Received();

    // No snapshot of its own: a restored box posts its change and add arrays at the first pass.
    auto* restored = Add(static_cast<CGUICharacterBox3*>(box->Clone()));
    std::unique_ptr<CGUIControlDataBlock> block(box->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_CONTROL);
    restored->ApplyDataBlock(block.get());
    restored->ArrangeItems();
    EXPECT_EQ(Received(), (Log{"change", "add"}));
}

// ---- Hidden-object list ----

TEST_F(CPanelsTest, HiddenObjectListArrangesColumnsAndCounters) {
    // Rect 300 wide with text width 140 and margin 10 gives two columns 150 apart.
    MakeFont();
    auto* list = Add(new CGUIISpyList3);
    EXPECT_EQ(list->GetClassID(), 0x713);
    list->m_rcArea = CGRect{0, 0, 300, 200, 0};
    list->m_fTextWidth = 140;
    list->m_fTextMarginW = 10;
    Tag(list->PeekChangeArray(), "change");
    Tag(list->PeekOnEmptyArray(), "empty");
    // The list takes the category 0 text strings a, b and c; "other" is moved to inventory items,
    // so it is left out and stays at x 500.
    CGTextStringLevelObject* a = Text(*root, u"a", 3);
    CGTextStringLevelObject* b = Text(*root, u"b");
    CGTextStringLevelObject* c = Text(*root, u"c");
    CGTextStringLevelObject* other = Text(*root, u"other");
    other->m_nInventoryCategory = EGLevObjInventoryCategory_InventoryItems;
    other->SetPos(500, 500, 0);
    list->SetLevelFrame(root.Get());
    list->Update(0.1f);
    EXPECT_EQ(Received(), (Log{"change"}));
    EXPECT_EQ(a->m_fTextWidth, 140.0f);
    // Two columns: left, right, then the next row; each entry's top-left at the cursor.
    EXPECT_EQ(X(a), 70.0f);
    EXPECT_EQ(X(b), 220.0f);
    EXPECT_EQ(X(c), 70.0f);
    EXPECT_EQ(Y(a), 10.0f);
    EXPECT_EQ(Y(c), 30.0f);
    EXPECT_EQ(X(other), 500.0f);
    // Arranging again with nothing changed posts nothing.
    list->ArrangeEntries();
    EXPECT_EQ(Received(), (Log{}));
    // A counter change posts with the same entries; a fade start too.
    a->m_nCounter = 2;
    list->ArrangeEntries();
    EXPECT_EQ(Received(), (Log{"change"}));
    b->m_nFlags |= EGLevObjFlags_AlphaFadeOut;
    list->ArrangeEntries();
    EXPECT_EQ(Received(), (Log{"change"}));

    // Without a defined column count every entry gets a row of its own at the left edge.
    for (float width : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        list->m_fTextWidth = width;
        list->m_fTextMarginW = 0;
        list->ArrangeEntries();
        EXPECT_EQ(X(a), X(c));
        EXPECT_LT(Y(a), Y(c));
    }

    // Notifications change nothing; a snapshot with the same entries makes the first pass silent.
    list->m_fTextWidth = 140;
    list->m_fTextMarginW = 10;
    list->ArrangeEntries();
    Received();
    // The notification must leave the list's state as it was, so the snapshot that follows still
    // matches the entries.
    list->OnCmd(0, nullptr);
    std::unique_ptr<CGUIControlDataBlock> block(list->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    // The list has its own block kind, which holds its entries, so a restored list that finds the
    // same entries posts nothing on its first pass.
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_ISPY_LIST);
    auto* restored = Add(static_cast<CGUIISpyList3*>(list->Clone()));
    EXPECT_TRUE(restored->ApplyDataBlock(block.get()));
    restored->SetLevelFrame(root.Get());
    restored->ArrangeEntries();
    EXPECT_EQ(Received(), (Log{}));
}

TEST_F(CPanelsTest, HiddenObjectListWalksContainersAndKeepsTheTallestRowStep) {
    MakeFont();
    auto* list = Add(new CGUIISpyList3);
    // Width 100 with text width 100 gives one column; the box container is of the text-items
    // category and the list walks into it to reach its children.
    list->m_rcArea = CGRect{0, 0, 100, 400, 0};
    list->m_fTextWidth = 100;
    root->SetNotifyListeners(false);
    auto* box = new CGContainerLevelObject;
    box->SetID(u"box");
    box->m_nInventoryCategory = EGLevObjInventoryCategory_TextItems;
    box->m_nFlags = EGLevObjFlags_Visible;
    root->AddChild(box);
    box->Release();
    root->SetNotifyListeners(true);
    // A two-line entry (its text wraps at 100: twelve glyphs of 10), then one-line ones.
    CGTextStringLevelObject* tall = Text(*box, u"abcdef ghijkl");
    CGTextStringLevelObject* one = Text(*box, u"x");
    CGTextStringLevelObject* two = Text(*root, u"y");
    list->SetLevelFrame(root.Get());
    list->ArrangeEntries();
    // Traced: tall is 40 high, so its y is 20; one starts at 40, so 40 + 10; the row step stays 40
    // after the tall row, so two lands at 80 + 10 even though both later entries are one line.
    EXPECT_EQ(Y(tall), 20.0f);
    EXPECT_EQ(Y(one), 40.0f + 10.0f);
    EXPECT_EQ(Y(two), 80.0f + 10.0f);
}

// ---- Target list ----

TEST_F(CPanelsTest, TargetListFollowsTheLevelsTargets) {
    TRefPtr<rendertest::CRecordingFont> font = MakeFont();
    // Class ID 0x712 and system command 0 are the defaults after the read back.
    auto* list = NewTargetList(CGRect{0, 0, 200, 300, 0});
    EXPECT_EQ(list->GetClassID(), 0x712);
    EXPECT_EQ(list->m_nSysCmdID, 0);
    list->m_strUserCmdID.Assign(u"targets");
    Tag(list->PeekChangeArray(), "change");
    list->SetLevelFrame(root.Get());
    // The font is looked up by name here, not when the list is created.
    list->OnLocTableChanged(); // fetches the font
    ASSERT_EQ(list->PeekFont(), font.Get());

    // Each added target is followed by a pass, so each pass sees one new target and posts both the
    // change array and the user command, three of each in all.
    AddTarget(u"t1", u"one");
    list->Update(0.1f);
    AddTarget(u"t2", u"two");
    list->Update(0.1f);
    AddTarget(u"t3", u"three");
    list->Update(0.1f);
    ASSERT_EQ(list->GetEntryCount(), 3);
    EXPECT_EQ(guitest::Narrow(list->PeekEntry(0)->m_strLine.GetText()), "1) three");
    EXPECT_EQ(guitest::Narrow(list->PeekEntry(2)->m_strLine.GetText()), "3) one");
    EXPECT_EQ(list->PeekEntry(2)->m_nPriority, 2);
    Log got = Received();
    EXPECT_EQ(std::count(got.begin(), got.end(), "change"), 3);
    EXPECT_EQ(std::count(got.begin(), got.end(), "targets"), 3);

    // Only the newest is drawn with a priority limit of 0.
    list->m_nMaxPriority = 0;
    font->m_arrCalls.clear();
    EXPECT_TRUE(list->Render(m_renderer.Get()));
    ASSERT_EQ(font->m_arrCalls.size(), 1u);
    EXPECT_EQ(guitest::Narrow(std::u16string(font->m_arrCalls[0].text).c_str()), "1) three");
    list->m_nMaxPriority = -1;

    // Fully faded in: the target is marked shown.
    for (int i = 0; i < 12; ++i)
        list->Update(0.1f);
    TRefPtr<CGTargetString> t3 = TRefPtr<CGTargetString>::Adopt(level->FindTarget(u"t3"));
    EXPECT_EQ(t3->GetState(), 1);
    EXPECT_EQ(list->PeekEntry(0)->m_nState, GUI_TARGET_STEADY);

    // A target removed while fading in: alpha 1 at once, then it fades out and goes.
    AddTarget(u"t4", u"four");
    list->Update(0.1f);
    RemoveTarget(u"t4");
    list->Update(0.0f);
    EXPECT_EQ(list->PeekEntry(0)->m_nState, GUI_TARGET_FADE_OUT);
    EXPECT_EQ(list->PeekEntry(0)->m_fAlpha, 1.0f);
    for (int i = 0; i < 12; ++i)
        list->Update(0.1f);
    EXPECT_EQ(list->GetEntryCount(), 3);

    // A snapshot with the same targets: the restored list posts nothing.
    Received();
    // The target list has its own block kind, so a restored list whose entries match the level's
    // targets posts nothing.
    std::unique_ptr<CGUIControlDataBlock> block(list->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_TARGET_LIST);
    auto* restored = Add(new CGUITargetList3);
    EXPECT_TRUE(restored->ApplyDataBlock(block.get()));
    restored->SetLevelFrame(root.Get());
    restored->Update(0.1f);
    EXPECT_EQ(Received(), (Log{}));
}

TEST_F(CPanelsTest, TargetListLineLimitsAndSizes) {
    // Line height 20 checks the line limit and the height; line height 0 only checks the width and
    // the centre.
    for (int32_t lineHeight : {20, 0}) {
        SCOPED_TRACE(lineHeight);
        TRefPtr<rendertest::CRecordingFont> font = MakeFont(lineHeight);
        auto* list = NewTargetList(CGRect{0, 0, 100, 300, 0});
        list->SetLevelFrame(root.Get());
        list->OnLocTableChanged();
        // Clears the level's targets left by the previous iteration, so each iteration starts from
        // these three.
        SGLevelProbe::Targets(*level).ReleaseAll();
        AddTarget(u"c", u"ccc");
        AddTarget(u"b", u"bbbbbbb bbbbbbbbb"); // two lines at 100
        AddTarget(u"a", u"aaa");
        list->SetLevel(level.Get());
        // Limits the drawn text to two lines, so "a" (one line) fits but "a" plus b's two lines
        // would make three.
        list->m_nMaxStringCount = 2;
        Tag(list->PeekRecalcArray(), "recalc");
        list->m_blFixedRect = false;
        list->AutoSize();
        font->m_arrCalls.clear();
        list->Render(m_renderer.Get());
        if (lineHeight == 20) {
            // Only the first entry: the second would make three lines.
            EXPECT_EQ(font->m_arrCalls.size(), 1u);
            EXPECT_FLOAT_EQ(list->m_rcArea.bottom - list->m_rcArea.top, 20.0f);
        }
        // The width stays (min = max) and the centre is kept.
        EXPECT_FLOAT_EQ(list->m_rcArea.right - list->m_rcArea.left, 100.0f);
        EXPECT_FLOAT_EQ(list->m_rcArea.left + list->m_rcArea.right, 100.0f);
        Received();
        // A second AutoSize with nothing changed posts nothing.
        list->AutoSize();
        EXPECT_EQ(Received(), (Log{}));
        // Removing the list from the window lets each iteration start with a new one.
        m_pWnd->RemoveChild(list);
    }
}

TEST_F(CPanelsTest, TargetListCommandWaitsInItsQueueForTheNextUpdate) {
    MakeFont();
    auto* list = NewTargetList(CGRect{0, 0, 100, 300, 0});
    list->SetID(u"tl");
    list->m_nSysCmdID = GUISC_UserCommand;
    list->m_strUserCmdID.Assign(u"targets");
    // With a queue created, the command is held rather than sent at once: the first pass queues
    // it, and the next pass sends it to the handler.
    ASSERT_TRUE(list->CreateMessageQueue());
    list->SetLevelFrame(root.Get());
    list->OnLocTableChanged();
    AddTarget(u"t1", u"one");
    list->Update(0.1f);
    EXPECT_EQ(list->GetQueuedMessageCount(), 1);
    list->Update(0.1f);
    EXPECT_EQ(list->GetQueuedMessageCount(), 0);
    Log got = Received();
    EXPECT_NE(std::find(got.begin(), got.end(), "targets"), got.end());
}

// ---- Records ----

TEST_F(CPanelsTest, PanelRecordsRoundTripAndRefuseCuts) {
    auto* box = Add(new CGUICharacterBox3);
    box->m_rcArea = CGRect{1, 2, 3, 4, 5};
    box->m_strObjectID.Assign(u"hat");
    box->m_blExecEventsOnlyVisible = true;
    Tag(box->PeekArray(2), "del");
    auto* list = Add(new CGUIISpyList3);
    list->m_fTextWidth = 140;
    list->m_fTextMarginW = 10;
    Tag(list->PeekChangeArray(), "change");
    auto* targets = Add(new CGUITargetList3);
    targets->m_nMaxPriority = 2;
    targets->m_blFixedRect = false;
    targets->m_fMaxWidth = 300;
    targets->m_nMaxStringCount = 4;
    targets->m_dwShadowFontColor = 0xFF102030u;
    targets->m_strUserCmdID.Assign(u"cmd");
    Tag(targets->PeekRecalcArray(), "recalc");
    for (CGUIControl3* control : std::vector<CGUIControl3*>{box, list, targets}) {
        SCOPED_TRACE(control->GetCLSID());
        const std::vector<uint8_t> bytes = guitest::SaveControlBytes(control);
        guitest::TOwned<CGUIControl3> read(guitest::ReadBackSame(bytes, m_renderer.Get()));
        ASSERT_NE(read.get(), nullptr);
        EXPECT_EQ(read->GetCLSID(), control->GetCLSID());
        guitest::ExpectEveryCutRefusedAlone(bytes, m_renderer.Get());
    }
}

TEST_F(CPanelsTest, AVersionOneTargetListKeepsTheLaterDefaults) {
    auto* targets = Add(new CGUITargetList3);
    targets->m_rcArea = CGRect{0, 0, 150, 10, 0};
    targets->m_nMaxPriority = 5;
    targets->m_blFixedRect = false;
    targets->m_fMinWidth = targets->m_fMaxWidth = 300;
    targets->m_nMaxStringCount = 4;
    const std::vector<uint8_t> full = guitest::SaveControlBytes(targets);
    // The control block ends where the target-list block's version 7 and its rect begin.
    std::vector<uint8_t> bytes = full;
    size_t at = 0;
    for (size_t i = 4; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 7 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0) at = i;
    }
    ASSERT_GT(at, 0u);
    // Read as version 1, the record drops every later field, leaving priority -1, a fixed rect,
    // widths of 100, a string count of 0, and a text width equal to the rect's width of 150.
    bytes[at] = 1;
    guitest::TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_renderer.Get()));
    ASSERT_NE(read.get(), nullptr);
    auto* v1 = static_cast<CGUITargetList3*>(read.get());
    EXPECT_EQ(v1->m_nMaxPriority, -1);
    EXPECT_TRUE(v1->m_blFixedRect);
    EXPECT_EQ(v1->m_fMinWidth, 100.0f);
    EXPECT_EQ(v1->m_fMaxWidth, 100.0f);
    EXPECT_EQ(v1->m_nMaxStringCount, 0);
    EXPECT_EQ(v1->GetTextWidth(), 150.0f);
}

// The signature is a property the editor can reach by name though no listing names it.
TEST_F(CPanelsTest, TheTargetListsSignatureAnswersByNameButIsNotListed) {
    auto* targets = Add(new CGUITargetList3);
    // No listed index names m_dwHashCode; a null name is compared as an empty string.
    for (int32_t i = 0; i < targets->GetParamCount(); ++i) {
        const char16_t* name = targets->GetParamName(i);
        EXPECT_NE(guitest::Narrow(name ? name : u""), "m_dwHashCode") << i;
    }
    EXPECT_EQ(targets->GetParamType(u"m_dwHashCode"), EPT_INT);
    EXPECT_EQ(guitest::Narrow(targets->GetParamCaption(u"m_dwHashCode")), "Hash Code");
    CEditParamValue value;
    ASSERT_TRUE(targets->GetParam(u"m_dwHashCode", value));
    EXPECT_EQ(value.m_nType, EPT_INT);
    EXPECT_EQ(value.m_nValue, 0);
    // Writing -5 stores its two's-complement bits, so the unsigned field reads 0xFFFFFFFB; a
    // string value for this integer property is refused.
    value.m_nValue = -5;
    ASSERT_TRUE(targets->SetParam(u"m_dwHashCode", value));
    EXPECT_EQ(targets->m_dwHashCode, 0xFFFFFFFBu);
    CEditParamValue text;
    text.SetString(u"x");
    EXPECT_FALSE(targets->SetParam(u"m_dwHashCode", text));
    // The listed rows still answer through the same calls.
    EXPECT_EQ(targets->GetParamType(u"m_nMaxStringCount"), EPT_INT);
    EXPECT_EQ(guitest::Narrow(targets->GetParamCaption(u"m_nMaxStringCount")), "MaxStringCount");
    value.m_nValue = 3;
    ASSERT_TRUE(targets->SetParam(u"m_nMaxStringCount", value));
    EXPECT_EQ(targets->m_nMaxStringCount, 3);
}

// ---- The border's panels in one window file ----

TEST_F(CPanelsTest, AWindowFileWithThePanelsLoadsAndRestoresItsState) {
    MakeFont();
    std::u16string folder(m_folder.begin(), m_folder.end());
    // The manager is bound to the test folder, where the window file is written below, and is
    // given the level's font.
    ASSERT_TRUE(m_pManager->Bind(m_renderer.Get(), nullptr, folder.c_str()));
    m_pManager->AddFont(m_gui->m_fonts[u"font"].Get());
    {
        guitest::TOwned<CGUIWnd3> wnd(new CGUIWnd3);
        wnd->SetID(u"wnd_border");
        auto add = [&](CGUIControl3* control, const char16_t* id) {
            control->SetID(id);
            wnd->AddChild(control);
            control->Release();
            return control;
        };
        // The inventory covers the items category; the character box, hidden-object list and
        // target list each get a rect, and three of the panels get a tagged array.
        auto* inv = static_cast<CGUIInventory3*>(add(new CGUIInventory3, u"inventory"));
        InventoryProbe::Area(*inv) = CGRect{0, 0, 200, 33, 0};
        InventoryProbe::InventoryCategory(*inv) = EGLevObjInventoryCategory_InventoryItems;
        Tag(inv->PeekArray(0), "inv");
        static_cast<CGUICharacterBox3*>(add(new CGUICharacterBox3, u"character"))->m_rcArea =
            CGRect{0, 50, 40, 90, 0};
        auto* ispy = static_cast<CGUIISpyList3*>(add(new CGUIISpyList3, u"ispy"));
        ispy->m_rcArea = CGRect{0, 100, 300, 200, 0};
        ispy->m_fTextWidth = 140;
        Tag(ispy->PeekChangeArray(), "ispy");
        auto* targets = static_cast<CGUITargetList3*>(add(new CGUITargetList3, u"targets"));
        targets->m_rcArea = CGRect{0, 300, 200, 400, 0};
        targets->m_strFontName.Assign(u"font");
        Tag(targets->PeekChangeArray(), "targets");
        guitest::WriteFileBytes(m_folder + "/wnd_border.wnd", guitest::SaveControlBytes(wnd.get()));
    }
    // One item, one text and one target give the inventory, the hidden-object list and the target
    // list something to show, so each posts on its first passes.
    Item(u"gem");
    Text(*root, u"cup");
    AddTarget(u"t1", u"one");

    // Loads the window, sets its level frame and attaches the recording handler, then runs three
    // passes of 0.5.
    auto open = [&](CGUIWndHandler3& handler) {
        EXPECT_TRUE(m_pManager->LoadWnd(0, u"wnd_border.wnd", &handler));
        TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(handler.GetWnd());
        EXPECT_TRUE(wnd);
        if (!wnd) return wnd;
        wnd->SetLevelFrame(root.Get());
        m_handler.Attach(wnd.Get());
        for (int i = 0; i < 3; ++i)
            wnd->Update(0.5f);
        return wnd;
    };
    class CHandler : public CGUIWndHandler3 {};
    std::unique_ptr<CGUIControlDataBlock> state;
    {
        CHandler first;
        TRefPtr<CGUIWnd3> wnd = open(first);
        ASSERT_TRUE(wnd);
        EXPECT_EQ(wnd->GetChildCount(), 4);
        // Loading a window with an inventory switches the level to inventory drawn by the GUI.
        EXPECT_TRUE(level->IsInventoryDrawnByGUI());
        Log got = Received();
        for (const char* tag : {"inv", "ispy", "targets"})
            EXPECT_NE(std::find(got.begin(), got.end(), tag), got.end()) << tag;
        TRefPtr<CGUIControl3> targets = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"targets"));
        EXPECT_EQ(static_cast<CGUITargetList3*>(targets.Get())->GetEntryCount(), 1);
        // The window's block holds the children's state, and it is used for the reopened window.
        state.reset(wnd->CreateDataBlock());
        ASSERT_NE(state, nullptr);
        // The handler is detached and the references dropped before the window is closed.
        m_handler.Detach();
        targets.Reset();
        wnd.Reset();
        first.CloseWnd();
    }
    // Reopened with the saved state applied before the first pass: nothing is posted.
    CHandler second;
    ASSERT_TRUE(m_pManager->LoadWnd(0, u"wnd_border.wnd", &second));
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(second.GetWnd());
    ASSERT_TRUE(wnd);
    // The state is applied before the level frame and the first pass, so the panels already know
    // their contents and post nothing.
    EXPECT_TRUE(wnd->ApplyDataBlock(state.get()));
    wnd->SetLevelFrame(root.Get());
    m_handler.Attach(wnd.Get());
    for (int i = 0; i < 3; ++i)
        wnd->Update(0.5f);
    EXPECT_EQ(Received(), (Log{}));
    m_handler.Detach();
    wnd.Reset();
    second.CloseWnd();
}

TEST_F(CPanelsTest, HugeMessageCountsFailTheLoadAtOnce) {
    // Each control's record with its last message array present and empty; the array's count
    // stands at a known distance from the record's end.
    struct Case {
        CGUIControl3* control;
        size_t countFromEnd;
    };
    auto* inv = Add(new CGUIInventory3);
    auto* box = Add(new CGUICharacterBox3);
    auto* list = Add(new CGUIISpyList3);
    auto* targets = Add(new CGUITargetList3);
    // Each offset is counted back from the record's end: the message count plus the fields that
    // follow it, as the trailing comments list.
    const Case cases[] = {
        {inv, 4 + 1 + 8}, // count | exec-only-visible byte | delta
        {box, 4 + 4},     // count | empty object ID
        {list, 4},        // count
        {targets, 4 + 8}, // count | max lines | shadow colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->GetCLSID());
        std::vector<uint8_t> bytes = guitest::SaveControlBytes(c.control);
        // The unaltered bytes must load first, so a failure afterwards comes from the count alone.
        guitest::TOwned<CGUIControl3> good(guitest::ReadControlBytes(bytes, m_renderer.Get()));
        ASSERT_NE(good.get(), nullptr);
        const size_t at = bytes.size() - c.countFromEnd;
        // The count must be zero, an empty array, which confirms the offset; it is then
        // overwritten little-endian with 0x7FFFFFFF.
        ASSERT_EQ(bytes[at], 0);
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        bytes[at + 2] = 0xFF;
        bytes[at + 3] = 0x7F;
        guitest::TOwned<CGUIControl3> bad(guitest::ReadControlBytes(bytes, m_renderer.Get()));
        EXPECT_EQ(bad.get(), nullptr);
    }
}
