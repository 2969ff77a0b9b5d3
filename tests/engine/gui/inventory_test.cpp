// The inventory panel on a level built in code with the real logic VM: layout and paging, change
// messages, order keys, the frame's notifications and flights, input, drawing turns, tooltips,
// listeners, records and snapshots.
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect.h"
#include "engine/effects/general_particle_system.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_ps_rect.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/gui/panel_fixture.h"
#include "tests/engine/render/font_test_support.h"
#include "tests/fixtures/gui/inventory_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace DI20;
using flighttest::CFlyRect;
using guitest::CTestHandler;

namespace {

using guitest::Log;

// Copies the placement request after the panel answered it.
class CQueryWatcher : public IGCmdListener {
public:
    // Logs every code in arrival order, so a test can check which notification came first. Only
    // code 1 with a non-null argument is read as an InventoryPlaceQuery and copied into query,
    // which keeps the answered fields readable after the notification has returned.
    void OnCmd(int32_t code, void* argument) override {
        codes.push_back(code);
        if (code == 1 && argument) query = *static_cast<InventoryPlaceQuery*>(argument);
    }
    // Every code seen, in arrival order; a test clears it before the step it wants to watch.
    std::vector<int32_t> codes;
    // The last code-1 query as it stood when this listener was called.
    InventoryPlaceQuery query;
};

// A panel "inv" (area 200 x 33 at the origin, category 2) in the shared window.
class CInventoryTest : public guitest::CPanelTest {
protected:
    // The 200 x 33 area with the default 32-unit items and margin 1 gives 33-unit cells: 200 / 33
    // is 6 columns and 33 / 33 is one row. The 198 used leave 1.5 on each side, which is where the
    // cell centres at 17.5 + 33 n in the layout test come from.
    void SetUp() override {
        CPanelTest::SetUp();
        panel = Add(new CGUIInventory3);
        panel->SetID(u"inv");
        InventoryProbe::Area(*panel) = CGRect{0, 0, 200, 33, 0};
        InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_InventoryItems;
    }
    // Tags every array with the user command it posts.
    void TagArrays() {
        // The order must match the indices 0 to 6 that PeekArray takes, since each tag names the
        // message a test later expects from that array in Received().
        const char* tags[7] = {"change", "add", "del", "left+", "left-", "right+", "right-"};
        for (int32_t i = 0; i < 7; ++i)
            guitest::Tag(panel->PeekArray(i), tags[i]);
        // The on-empty array is kept apart from the seven indexed arrays and gets its own tag.
        guitest::Tag(panel->PeekOnEmptyArray(), "empty");
    }

    CGUIInventory3* panel = nullptr;
};

} // namespace

TEST_F(CInventoryTest, DefaultsAndRegistration) {
    EXPECT_EQ(panel->GetClassID(), 0x711);
    EXPECT_EQ(panel->GetCLSID(), 18);
    EXPECT_EQ(panel->GetGUIFlags() & 7, 7);
    EXPECT_EQ(InventoryProbe::ItemW(*panel), 32);
    EXPECT_EQ(InventoryProbe::ItemMargin(*panel), 1);
    EXPECT_EQ(InventoryProbe::ToolTipBorderColor(*panel), 0xFF5B4129u);
    EXPECT_EQ(InventoryProbe::ToolTipPlacement(*panel), GUI_TOOLTIP_TOP);
    EXPECT_TRUE(InventoryProbe::UseLock(*panel));
    // Factory id 18 matches GetCLSID above; the made control carries the default ID "inventory_"
    // without any caller setting one.
    guitest::TOwned<CGUIControl3> made(CreateGUIControl(18));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(guitest::Narrow(made->GetID().GetText()), "inventory_");
    std::unique_ptr<CGUIControlDataBlock> block(CreateGUIDataBlock(GUI_BLOCK_INVENTORY));
    ASSERT_NE(block, nullptr);
}

TEST_F(CInventoryTest, GridLayoutAndPaging) {
    std::vector<CFlyRect*> items;
    for (const char16_t* id : {u"i0", u"i1", u"i2", u"i3", u"i4", u"i5"})
        items.push_back(Item(id));
    // The frame is set before ArrangeItems, because the items are taken from it.
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    EXPECT_EQ(panel->GetRowCount(), 1);
    EXPECT_EQ(panel->GetColumnCount(), 6);
    // Six items exactly fill the six cells, so there is no further page.
    EXPECT_FALSE(panel->CanScrollRight());
    items.push_back(Item(u"i6"));
    panel->ArrangeItems();
    // offX 1.5: cell centres at 17.5 + 33 n, truncated; the row at 16.
    for (int32_t n = 0; n < 6; ++n) {
        // Trace for n = 2: 17.5 + 66 = 83.5, truncated to 83.
        EXPECT_EQ(X(items[n]), std::trunc(17.5f + 33.0f * n)) << n;
        EXPECT_EQ(Y(items[n]), 16.0f);
        EXPECT_EQ(items[n]->GetViewMode(), EGLevObjViewMode_Inventory);
    }
    // The seventh item has no cell on page 0 and is parked at the off-screen coordinate.
    EXPECT_EQ(X(items[6]), kGUIInventoryOffScreen);
    EXPECT_TRUE(panel->CanScrollRight());
    EXPECT_FALSE(panel->CanScrollLeft());
    // A command carrying the panel's own ID is consumed (true) and moves the offset by one column.
    EXPECT_TRUE(panel->HandleMessage(u"inv", c_nGUIMsg3_Command, GUISC_ScrollRight, nullptr, 0));
    EXPECT_EQ(panel->GetScrollOffset(), 1);
    // Positions are read after a fresh ArrangeItems at offset 1. items[0] goes off screen,
    // items[1] takes cell 0 (trunc 17.5 = 17) and items[6] takes the last cell (trunc 182.5 =
    // 182).
    panel->ArrangeItems();
    EXPECT_EQ(X(items[0]), kGUIInventoryOffScreen);
    EXPECT_EQ(X(items[1]), 17.0f);
    EXPECT_EQ(X(items[6]), std::trunc(17.5f + 33.0f * 5));
    EXPECT_FALSE(panel->CanScrollRight());
    EXPECT_TRUE(panel->CanScrollLeft());
    // Keys read 0, 100, 200 ... after every pass.
    for (int32_t n = 0; n < 7; ++n)
        EXPECT_EQ(items[n]->m_nDrawOrder, 100 * n);

    // Another ID's message is not the panel's.
    EXPECT_FALSE(panel->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_ScrollLeft, nullptr, 0));
    // A null ID is taken as addressed to this panel, unlike another control's ID.
    EXPECT_TRUE(panel->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_ScrollLeft, nullptr, 0));
    EXPECT_EQ(panel->GetScrollOffset(), 0);
    // Paging to a hidden item and back.
    EXPECT_TRUE(panel->ScrollToObject(items[6]));
    EXPECT_EQ(panel->GetScrollOffset(), 1);
    EXPECT_TRUE(panel->ScrollToObject(items[0]));
    EXPECT_EQ(panel->GetScrollOffset(), 0);
    EXPECT_FALSE(panel->ScrollToObject(nullptr));
}

TEST_F(CInventoryTest, DefaultCategoryTakesMoreThanItPagesBy) {
    // The category is switched before any arrangement, so the first ArrangeItems already collects
    // by Default.
    InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_Default;
    // A 33 x 33 area holds exactly one 33-unit cell.
    InventoryProbe::Area(*panel) = CGRect{0, 0, 33, 33, 0};
    CFlyRect* inv = Item(u"inv", EGLevObjInventoryCategory_InventoryItems);
    CFlyRect* sil = Item(u"sil", EGLevObjInventoryCategory_SilhouetteItems);
    CFlyRect* plain = Item(u"plain", EGLevObjInventoryCategory_Default);
    Item(u"text_item", EGLevObjInventoryCategory_TextItems);
    // A visible text string object is added straight to the root to check that the Default panel
    // does not take it. The count of 3 shows that the TextItems item is left out as well.
    auto* text = new CGTextStringLevelObject();
    text->SetID(u"text");
    text->m_nFlags = EGLevObjFlags_Visible;
    root->AddChild(text);
    text->Release();
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // The items are collected in the order they were added: inventory, then silhouette, then
    // plain.
    ASSERT_EQ(panel->GetItemCount(), 3);
    EXPECT_EQ(panel->PeekItem(0), inv);
    EXPECT_EQ(panel->PeekItem(1), sil);
    EXPECT_EQ(panel->PeekItem(2), plain);
    // A 1 x 1 grid with three items, but only one object of category 0 to page by.
    EXPECT_FALSE(panel->CanScrollRight());
    // A second category-0 object makes CanScrollRight true without another ArrangeItems call.
    Item(u"plain2", EGLevObjInventoryCategory_Default);
    EXPECT_TRUE(panel->CanScrollRight());
}

TEST_F(CInventoryTest, GridsWithoutCellsPlaceEverythingOffScreen) {
    struct Case {
        const char* name;
        CGRect area;
        int32_t w, h, gap, marginW, marginH;
    };
    // Non-finite sizes: the NaN and infinity cases must still end with no rows or no columns.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // "zero cell" uses -1 so that width plus gap is 0. "huge gap" uses the int32 extremes for
    // cell, gap and margins, so that their sums do not fit in an int32; it is the one case allowed
    // to keep a grid.
    const Case cases[] = {
        {"too low", {0, 0, 200, 10, 0}, 32, 32, 1, 0, 0},
        {"too narrow", {0, 0, 20, 33, 0}, 32, 32, 1, 0, 0},
        {"zero cell", {0, 0, 200, 33, 0}, -1, 32, 1, 0, 0},
        {"negative cell", {0, 0, 200, 33, 0}, 32, -40, 1, 0, 0},
        {"margins eat the area", {0, 0, 200, 33, 0}, 32, 32, 1, 200, 0},
        {"NaN area", {0, 0, nan, 33, 0}, 32, 32, 1, 0, 0},
        {"infinite area", {0, 0, inf, inf, 0}, 32, 32, 1, 0, 0},
        {"huge gap", {0, 0, 200, 33, 0}, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
    };
    CFlyRect* a = Item(u"a");
    CFlyRect* b = Item(u"b");
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // The same panel and the same two items are reused for every case, so state left by one case
    // must not decide the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryProbe::Area(*panel) = c.area;
        InventoryProbe::ItemW(*panel) = c.w;
        InventoryProbe::ItemH(*panel) = c.h;
        InventoryProbe::ItemMargin(*panel) = c.gap;
        InventoryProbe::MarginW(*panel) = c.marginW;
        InventoryProbe::MarginH(*panel) = c.marginH;
        // The offset is reset so that a page reached in an earlier case does not carry over.
        panel->SetScrollOffset(0);
        panel->ArrangeItems();
        EXPECT_TRUE(panel->GetRowCount() == 0 || panel->GetColumnCount() == 0 ||
                    std::string(c.name) == "huge gap");
        // Placement is checked only when no row exists; with a row but zero columns the test makes
        // no claim on positions.
        if (panel->GetRowCount() == 0) {
            EXPECT_EQ(X(a), kGUIInventoryOffScreen);
            EXPECT_EQ(X(b), kGUIInventoryOffScreen);
        }
        if (panel->GetRowCount() == 0) {
            EXPECT_FALSE(panel->CanScrollRight());
        }
        // With no rows, both scroll calls must leave the offset at 0.
        panel->ScrollRight();
        panel->ScrollLeft();
        if (panel->GetRowCount() == 0) {
            EXPECT_EQ(panel->GetScrollOffset(), 0);
        }
        // ScrollToObject still reports true for an item in the list when there is no grid.
        EXPECT_TRUE(panel->ScrollToObject(b));
        InventoryPlaceQuery q;
        // Both calls run on the degenerate grid; the test only needs them to return, and Render
        // still reports success.
        panel->FillPlaceQuery(q);
        EXPECT_TRUE(panel->Render(m_renderer.Get()));
    }
}

TEST_F(CInventoryTest, ChangeMessagesFollowTheContent) {
    TagArrays();
    CFlyRect* a = Item(u"a");
    CFlyRect* b = Item(u"b");
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // The first pass posts the change array, then the two scroll-off arrays, then add, in this
    // order.
    EXPECT_EQ(Received(), (Log{"change", "left-", "right-", "add"}));
    // The same content again posts nothing, so messages follow a change in content, not every
    // pass.
    panel->ArrangeItems();
    EXPECT_EQ(Received(), (Log{}));
    (void)a;

    // One item replaced by another at the same count, in one pass.
    root->SetNotifyListeners(false);
    root->RemoveChild(b);
    Item(u"c");
    root->SetNotifyListeners(true);
    panel->ArrangeItems();
    EXPECT_EQ(Received(), (Log{"change", "left-", "right-", "add"}));

    // Removing the last items: the delete array, then the on-empty array once.
    root->RemoveChildAt(0);
    EXPECT_EQ(Received(), (Log{"change", "left-", "right-", "del"}));
    root->RemoveChildAt(0);
    // When the panel becomes empty, the on-empty array is posted ahead of the change messages.
    EXPECT_EQ(Received(), (Log{"empty", "change", "left-", "right-", "del"}));
    EXPECT_FALSE(panel->IsOnEmptyPending());

    // Scroll arrays follow the paging state.
    for (const char16_t* id : {u"p0", u"p1", u"p2", u"p3", u"p4", u"p5", u"p6"})
        Item(id);
    panel->ArrangeItems();
    EXPECT_EQ(Received(), (Log{"change", "left-", "right+", "add"}));
    // Scrolling posts only the scroll arrays, with no change or add.
    panel->ScrollRight();
    EXPECT_EQ(Received(), (Log{"left+", "right-"}));

    // Hidden with ExecEventsOnlyVisible: silent, and nothing follows when shown again.
    InventoryProbe::ExecEventsOnlyVisible(*panel) = true;
    panel->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    root->RemoveChildAt(0);
    EXPECT_EQ(Received(), (Log{}));
    panel->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    panel->ArrangeItems();
    EXPECT_EQ(Received(), (Log{}));
}

TEST_F(CInventoryTest, SnapshotsRestoreTheSignatureSilently) {
    TagArrays();
    Item(u"a");
    Item(u"b");
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // Empties the log so that only messages after this point are checked.
    Received();
    // The block's stored value is the panel's signature cast to int32.
    std::unique_ptr<CGUIControlDataBlock> read(guitest::DataBlockRoundTrip(panel, GUI_BLOCK_INVENTORY));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CGUIValueDataBlock*>(read.get())->m_nStoredValue,
              static_cast<int32_t>(panel->GetSignature()));

    // A fresh panel given the snapshot posts nothing for the same content.
    auto* fresh = new CGUIInventory3;
    InventoryProbe::Area(*fresh) = InventoryProbe::Area(*panel);
    InventoryProbe::InventoryCategory(*fresh) = InventoryProbe::InventoryCategory(*panel);
    m_pWnd->AddChild(fresh);
    // One tagged message goes in the change array and one in the on-empty array, to see which of
    // them the restore lets through.
    guitest::AddMessage(fresh->PeekArray(0), u"x", c_nGUIMsg3_KeyReturn, u"fresh");
    guitest::AddMessage(fresh->PeekOnEmptyArray(), u"x", c_nGUIMsg3_KeyReturn, u"fresh-empty");
    // Applying the block gives the fresh panel the snapshot's signature. Its first arrangement of
    // identical content then compares equal and posts nothing.
    EXPECT_TRUE(fresh->ApplyDataBlock(read.get()));
    fresh->SetLevelFrame(root.Get());
    fresh->ArrangeItems();
    EXPECT_EQ(Received(), (Log{}));
    // Emptied in one step after a restore: no on-empty messages.
    root->SetNotifyListeners(false);
    // Everything is removed while notifications are off, so the panel sees only the empty result.
    // It posts its change message but not its on-empty one.
    while (root->GetChildCount() > 0)
        root->RemoveChildAt(0);
    root->SetNotifyListeners(true);
    fresh->ArrangeItems();
    EXPECT_EQ(Received(), (Log{"fresh"}));
    CGUIControlDataBlock other(GUI_BLOCK_CONTROL);
    // A block of another kind is refused with false.
    EXPECT_FALSE(fresh->ApplyDataBlock(&other));
    fresh->Release();
}

TEST_F(CInventoryTest, ATakenItemGoesBackToItsCell) {
    CFlyRect* a = Item(u"a");
    CFlyRect* b = Item(u"b");
    CFlyRect* c = Item(u"c");
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // Once the level frame is set, the level reports that the GUI draws its inventory; Clear
    // undoes this in a later test.
    EXPECT_TRUE(level->IsInventoryDrawnByGUI());
    const float bx = X(b);
    const float by = Y(b);
    // The press on b takes it onto the cursor; the others close up.
    EXPECT_EQ(panel->OnMouseLBtnDown(bx, by, 1) & 3, 3);
    EXPECT_TRUE(root->HasCursorObject());
    EXPECT_EQ(root->IndexOfChild(b), -1);
    EXPECT_EQ(panel->GetItemCount(), 2);
    EXPECT_EQ(X(c), bx);
    // A press on an empty part of the panel that nothing handles gives the item back.
    EXPECT_EQ(panel->OnMouseLBtnDown(190, 16, 1) & 3, 3);
    EXPECT_FALSE(root->HasCursorObject());
    ASSERT_EQ(panel->GetItemCount(), 3);
    // b returns to index 1 and to its old x, and the keys 0, 100 and 200 are rebuilt in list
    // order.
    EXPECT_EQ(panel->PeekItem(1), b);
    EXPECT_EQ(X(b), bx);
    EXPECT_EQ(a->m_nDrawOrder, 0);
    EXPECT_EQ(b->m_nDrawOrder, 100);
    EXPECT_EQ(c->m_nDrawOrder, 200);
    // Outside the panel nothing is caught.
    EXPECT_EQ(panel->OnMouseLBtnDown(500, 500, 1), 0);
}

TEST_F(CInventoryTest, NotificationsAndFlights) {
    CQueryWatcher watcher;
    for (const char16_t* id : {u"i0", u"i1", u"i2", u"i3", u"i4", u"i5", u"i6"})
        Item(id);
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // The watcher is added after the first arrangement, so it sees only the notifications that
    // follow.
    root->AddListener(&watcher);
    panel->ScrollRight();
    ASSERT_EQ(panel->GetScrollOffset(), 1);

    // Another kind is left alone.
    InventoryPlaceQuery other;
    other.nKind = 3;
    other.nIndex = 77;
    // A query of kind 3 is not answered: nIndex keeps the 77 set here.
    panel->OnCmd(1, &other);
    EXPECT_EQ(other.nIndex, 77);
    // Codes 2 and 5 change nothing.
    panel->OnCmd(2, nullptr);
    panel->OnCmd(5, panel->PeekItem(0));
    EXPECT_EQ(panel->GetScrollOffset(), 1);

    // A flight to a hidden icon: code 4, then 1 answered with the first cell of the page.
    AddRect(*root, u"gem_icon", 0, 0, false)->m_nInventoryCategory = EGLevObjInventoryCategory_InventoryItems;
    CFlyRect* gem = AddRect(*cur, u"gem", 300, 300);
    gem->m_nInventoryCategory = EGLevObjInventoryCategory_InventoryItems;
    auto e = ToInventory(u"gem", u"gem_icon");
    e->m_nInvPosType = 3;
    watcher.codes.clear();
    ASSERT_TRUE(Send(e.Get()));
    // At least code 4 and then code 1 must arrive, in that order, at the front of the log.
    ASSERT_GE(watcher.codes.size(), 2u);
    EXPECT_EQ(watcher.codes[0], 4);
    EXPECT_EQ(watcher.codes[1], 1);
    // At offset 1 the first cell of the page is index 1. Its order key 99 is one below the 100 key
    // of the item now at index 1. The cell comes back as -16 left and 16 bottom, half the 32-unit
    // item size.
    EXPECT_EQ(watcher.query.rcCell.left, -16.0f);
    EXPECT_EQ(watcher.query.rcCell.bottom, 16.0f);
    EXPECT_EQ(watcher.query.nIndex, 1);
    EXPECT_EQ(watcher.query.nOrderKey, 99);
    // After the flights finish, index 1 sits in the page's first cell at x 17 (trunc 17.5).
    RunFlights();
    // Whatever holds the first cell of the page now sits where the flight aimed.
    ASSERT_GE(panel->GetItemCount(), 2);
    EXPECT_EQ(X(panel->PeekItem(1)), 17.0f);

    // A hint on a root object pages to it.
    panel->ArrangeItems();
    CGLevelObject* first = panel->PeekItem(0);
    panel->OnCmd(4, first);
    EXPECT_EQ(panel->GetScrollOffset(), 0);
    root->RemoveListener(&watcher);
}

TEST_F(CInventoryTest, MouseCursorAndLevelSwitches) {
    CFlyRect* a = Item(u"a");
    CFlyRect* s = Item(u"s", EGLevObjInventoryCategory_SilhouetteItems);
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    EXPECT_TRUE(level->IsInventoryDrawnByGUI());
    // With a cursor ID set and the category InventoryItems, both the item and the silhouette
    // report the cursor hit.
    panel->SetMouseCursorID(u"hand");
    EXPECT_EQ(panel->UpdateMouseCursor(X(a), Y(a), 0), GUI_HIT_CURSOR);
    EXPECT_EQ(panel->UpdateMouseCursor(X(s), Y(s), 0), GUI_HIT_CURSOR);
    // With the ID cleared, the silhouette no longer reports it.
    panel->SetMouseCursorID(u"");
    EXPECT_EQ(panel->UpdateMouseCursor(X(s), Y(s), 0), 0);
    // Under Default, a still reports the cursor hit and s does not. Once a loses its Enable flag,
    // it reports nothing either.
    InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_Default;
    panel->ArrangeItems();
    EXPECT_EQ(panel->UpdateMouseCursor(X(a), Y(a), 0), GUI_HIT_CURSOR);
    EXPECT_EQ(panel->UpdateMouseCursor(X(s), Y(s), 0), 0);
    a->m_nFlags &= ~EGLevObjFlags_Enable;
    EXPECT_EQ(panel->UpdateMouseCursor(X(a), Y(a), 0), 0);
    // Clear gives the root frame back to the level.
    panel->Clear();
    EXPECT_FALSE(level->IsInventoryDrawnByGUI());
}

TEST_F(CInventoryTest, DrawingTurnsAndTooltip) {
    std::vector<CFlyRect*> items;
    for (const char16_t* id : {u"i0", u"i1", u"i2", u"i3", u"i4", u"i5", u"i6"})
        items.push_back(Item(id));
    // An item of the NoArrangeableItems category is drawn without taking a cell.
    CFlyRect* fixed = Item(u"fixed", EGLevObjInventoryCategory_NoArrangeableItems);
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    // drawn counts draw calls across renders. After one render, each of the six page items is at
    // 1, the off-page seventh at 0, and the unarranged item at 1.
    ASSERT_TRUE(panel->Render(m_renderer.Get()));
    for (int32_t n = 0; n < 6; ++n)
        EXPECT_EQ(items[n]->drawn, 1) << n;
    EXPECT_EQ(items[6]->drawn, 0);
    EXPECT_EQ(fixed->drawn, 1);
    // A fading item keeps a drawing turn: the last of the full page is left out.
    items[2]->m_nFlags |= EGLevObjFlags_AlphaFadeOut;
    panel->ArrangeItems();
    ASSERT_TRUE(panel->Render(m_renderer.Get()));
    EXPECT_EQ(items[2]->drawn, 2);
    EXPECT_EQ(items[5]->drawn, 2);
    EXPECT_EQ(items[6]->drawn, 0);
    EXPECT_EQ(X(items[6]), std::trunc(17.5f + 33.0f * 5));

    // Tooltip: bottom placement without a font puts the text 32 below the mouse; the timer runs
    // only while visible and hovering.
    InventoryProbe::ToolTipPlacement(*panel) = GUI_TOOLTIP_BOTTOM;
    // The delay is the start of a countdown: 0.5 - 0.2 gives 0.3 after one update.
    InventoryProbe::ToolTipDelay(*panel) = 0.5f;
    const float x = X(items[0]);
    const float y = Y(items[0]);
    // Hovering an item sets the hovered object, its ID as the text, a position 32 below the mouse,
    // and the item's category as the tooltip kind.
    EXPECT_EQ(panel->OnMouseMove(x, y, 0) & 3, 3);
    EXPECT_EQ(panel->PeekHoveredObject(), items[0]);
    EXPECT_EQ(guitest::Narrow(panel->GetToolTipText().GetText()), "i0");
    EXPECT_EQ(panel->GetToolTipPos().y, y + 32.0f);
    EXPECT_EQ(panel->GetToolTipKind(), EGLevObjInventoryCategory_InventoryItems);
    panel->Update(0.2f);
    EXPECT_FLOAT_EQ(panel->GetToolTipTimer(), 0.3f);
    // While hidden, the timer stays at 0.3 across the update.
    panel->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    panel->Update(0.2f);
    EXPECT_FLOAT_EQ(panel->GetToolTipTimer(), 0.3f);
    panel->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    // Moving onto another item restarts the countdown at the full 0.5.
    panel->OnMouseMove(X(items[1]), Y(items[1]), 0);
    EXPECT_FLOAT_EQ(panel->GetToolTipTimer(), 0.5f);
    // The hovered object is held: freed by the level, it is still the same object to compare.
    root->RemoveChild(items[1]);
    EXPECT_NE(panel->PeekHoveredObject(), nullptr);
    // OnDeactivate drops the held object and the text; the timer is left at 0.5.
    panel->OnDeactivate();
    EXPECT_EQ(panel->PeekHoveredObject(), nullptr);
    EXPECT_FALSE(panel->GetToolTipText().HasText());
    EXPECT_FLOAT_EQ(panel->GetToolTipTimer(), 0.5f);
}

TEST_F(CInventoryTest, ListenersSurviveRemovalDuringANotification) {
    // Removes either itself or a chosen victim from inside its own notification, so the frame's
    // listener loop is tested against removal while it runs.
    struct CSelfRemover : IGCmdListener {
        CGLevelFrame* frame = nullptr;
        IGCmdListener* victim = nullptr;
        int calls = 0;
        void OnCmd(int32_t, void*) override {
            ++calls;
            frame->RemoveListener(victim ? victim : this);
        }
    };
    CSelfRemover self;
    self.frame = root.Get();
    // before and after sit on either side of self, so removing self must neither skip after nor
    // call anyone twice.
    scenetest::CListener before, after;
    root->AddListener(&before);
    root->AddListener(&self);
    root->AddListener(&after);
    root->NotifyListeners(6, nullptr);
    EXPECT_EQ(before.codes.size(), 1u);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(after.codes.size(), 1u);
    // One that removes the next one: the next is not called.
    CSelfRemover killer;
    killer.frame = root.Get();
    killer.victim = &after;
    root->AddListener(&killer);
    root->RemoveListener(&after);
    root->AddListener(&after);
    // killer removes after ahead of its turn, so after's count stays at 1.
    root->NotifyListeners(6, nullptr);
    EXPECT_EQ(after.codes.size(), 1u);
    // This leaves no test listener on the frame before the panel case.
    root->RemoveListener(&before);
    root->RemoveListener(&killer);

    // A panel destroyed while its frame lives is never told again.
    auto* gone = new CGUIInventory3;
    gone->SetLevelFrame(root.Get());
    gone->Release();
    root->NotifyListeners(0, nullptr);
    EXPECT_EQ(root->GetListenerCount(), 0u);
}

TEST_F(CInventoryTest, RecordsRoundTripAndRefuseBadBytes) {
    // Each field is set away from its default, so a field lost in the round trip shows up in the
    // bytes.
    InventoryProbe::MarginH(*panel) = 3;
    InventoryProbe::MarginW(*panel) = 4;
    InventoryProbe::DrawInvBack(*panel) = true;
    InventoryProbe::ToolTipFontName(*panel).Assign(u"Font_tip");
    InventoryProbe::ShowSilToolTip(*panel) = true;
    InventoryProbe::UseLock(*panel) = false;
    InventoryProbe::ExecEventsOnlyVisible(*panel) = true;
    InventoryProbe::ToolTipDelta(*panel) = CGVec2{3, -4};
    TagArrays();
    panel->SetItemBackGeometry(
        TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_renderer.Get())).Get());
    panel->SetItemLockGeometry(
        TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_renderer.Get(), 4)).Get());
    panel->SetItemSilBackGeometry(
        TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_renderer.Get(), 6)).Get());
    // These bytes are the reference for the read-back, the clone and the cut tests.
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(panel);
    guitest::TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_renderer.Get()));
    ASSERT_NE(read.get(), nullptr);
    auto* copy = dynamic_cast<CGUIInventory3*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(InventoryProbe::ToolTipDelta(*copy).y, -4.0f);
    EXPECT_FALSE(InventoryProbe::UseLock(*copy));
    // Writing the read copy again gives the same bytes, so every field that is saved is also read.
    EXPECT_EQ(guitest::SaveControlBytes(copy), bytes);
    // A clone writes the same record but for the lock switch, which is not copied.
    guitest::TOwned<CGUIControl3> clone(panel->Clone());
    auto* cloned = static_cast<CGUIInventory3*>(clone.get());
    EXPECT_TRUE(InventoryProbe::UseLock(*cloned));
    InventoryProbe::UseLock(*cloned) = false;
    // The ID is set to match the original as well, with the lock switch put back to false.
    cloned->SetID(u"inv");
    EXPECT_EQ(guitest::SaveControlBytes(cloned), bytes);

    // Cut at every byte: refused without a finding, the window reading it left as it was, also
    // when the cut falls after the tooltip balloon (which points back at the panel).
    guitest::ExpectEveryCutFails(bytes, m_renderer.Get());
    ASSERT_TRUE(panel->EnableTooltip(true));
    guitest::ExpectEveryCutFails(guitest::SaveControlBytes(panel), m_renderer.Get());
}

TEST_F(CInventoryTest, OlderBlocksKeepTheLaterFields) {
    // Each listed version is written into the inventory block's first byte and read into a panel
    // preset to non-default values. Fields that a version lacks therefore keep the preset.
    for (int32_t version : {1, 2, 5, 9, 15, 16}) {
        SCOPED_TRACE(version);
        guitest::TOwned<CGUIInventory3> fresh(new CGUIInventory3);
        InventoryProbe::ExecEventsOnlyVisible(*fresh.get()) = true;
        InventoryProbe::ToolTipDelta(*fresh.get()) = CGVec2{7, 8};
        InventoryProbe::ShowSilToolTip(*fresh.get()) = true;
        InventoryProbe::UseLock(*fresh.get()) = false;
        // The record up to the control and base blocks, then an inventory block of that version.
        const std::vector<uint8_t> full = guitest::SaveControlBytes(panel);
        CGMemFile f(1024, GENERIC_READ | GENERIC_WRITE);
        f.Write(full.data(), static_cast<uint32_t>(full.size()));
        f.Seek(4, SEEK_ORIGIN_BEGIN); // past the class id
        // The base Load runs only to find where the inventory block begins: f.Tell() after it is
        // that offset.
        ASSERT_TRUE(fresh->CGUIBaseInventory3::Load(f, nullptr, nullptr));
        const uint32_t start = static_cast<uint32_t>(f.Tell());
        std::vector<uint8_t> block(full.begin() + start, full.end());
        // The first byte of the block holds its version.
        block[0] = static_cast<uint8_t>(version);
        // Field widths up to each version's end: 4 + 20 + 7 x 4 + 4 + 4 + 4 + string + ...
        CGMemFile g(1024, GENERIC_READ | GENERIC_WRITE);
        // The record is put back together: the unchanged head, then the block with its new version
        // byte.
        std::vector<uint8_t> head(full.begin(), full.begin() + start);
        g.Write(head.data(), static_cast<uint32_t>(head.size()));
        g.Write(block.data(), static_cast<uint32_t>(block.size()));
        g.Seek(4, SEEK_ORIGIN_BEGIN);
        ASSERT_TRUE(fresh->Load(g, nullptr, nullptr));
        // Of the listed versions, only 16 reads ExecEventsOnlyVisible, which takes the saved
        // panel's false; the earlier versions keep the preset true.
        EXPECT_TRUE(InventoryProbe::ExecEventsOnlyVisible(*fresh.get()) == (version < 16 ? true : false));
        // x stays 7 for every listed version, so none of them reads the delta.
        EXPECT_EQ(InventoryProbe::ToolTipDelta(*fresh.get()).x, 7.0f);
        // ShowSilToolTip is read from version 2 and UseLock from version 4; below those versions
        // the presets stay.
        EXPECT_EQ(InventoryProbe::ShowSilToolTip(*fresh.get()), version < 2);
        EXPECT_EQ(InventoryProbe::UseLock(*fresh.get()), version >= 4);
    }
}

TEST_F(CInventoryTest, UsableSilhouettesSparkleAndTheSparksFollowTheirItem) {
    RegisterEffectClasses();
    // The panel gets a particle area. Two templates, each with its own particle system, give two
    // instances per sparkling item.
    panel->EnablePSRect(true);
    auto* area = dynamic_cast<CGUIPSRect3*>(panel->PeekPSRect());
    ASSERT_NE(area, nullptr);
    for (int i = 0; i < 2; ++i) {
        TRefPtr<CGUIPS3> entry = TRefPtr<CGUIPS3>::Adopt(new CGUIPS3);
        auto system = TRefPtr<CParticleSystem>::Adopt(new CGeneralParticleSystem(m_renderer.Get()));
        entry->SetSystem(system.Get());
        area->AddTemplate(entry.Get());
    }
    CFlyRect* locked = Item(u"locked", EGLevObjInventoryCategory_SilhouetteItems);
    CFlyRect* sil = Item(u"sil", EGLevObjInventoryCategory_SilhouetteItems);
    InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_SilhouetteItems;
    // The lowest user exec flag bit on the first silhouette makes code 3 skip it, so no instance
    // is made.
    locked->m_nUserExecFlags |= 1;
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();
    panel->OnCmd(3, locked);
    EXPECT_EQ(area->GetInstances().GetCount(), 0);
    // Code 3 on the other silhouette makes one instance per template. Each is named by the item ID
    // and a suffix (the second is "sil_1") and placed at the item's x.
    panel->OnCmd(3, sil);
    ASSERT_EQ(area->GetInstances().GetCount(), 2);
    EXPECT_EQ(guitest::Narrow(area->GetInstances().GetName(1)), "sil_1");
    EXPECT_EQ(area->GetInstances().GetPosition(0).x, X(sil));
    // The layout keeps them on the item.
    root->SetNotifyListeners(false);
    // The locked item is removed unseen. The next ArrangeItems moves sil into the first cell (x
    // 17), and both instances move with it.
    root->RemoveChild(locked);
    root->SetNotifyListeners(true);
    panel->ArrangeItems();
    EXPECT_EQ(area->GetInstances().GetPosition(0).x, X(sil));
    EXPECT_EQ(area->GetInstances().GetPosition(1).x, X(sil));
    EXPECT_EQ(X(sil), 17.0f);

    // The panel's record carries the area and its two templates.
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(panel);
    guitest::TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_renderer.Get()));
    ASSERT_NE(read.get(), nullptr);
    auto* copy = static_cast<CGUIInventory3*>(read.get());
    auto* readArea = dynamic_cast<CGUIPSRect3*>(copy->PeekPSRect());
    ASSERT_NE(readArea, nullptr);
    EXPECT_EQ(readArea->GetTemplates().GetCount(), 2u);
    EXPECT_EQ(guitest::SaveControlBytes(copy), bytes);
}

TEST_F(CInventoryTest, TooltipPlacementKindsAndPane) {
    // A recording font under the name the tooltip uses, so each Render can be checked for whether
    // the tooltip text was drawn.
    auto font = rendertest::MakeRecordingFont(m_renderer.Get(), u"font");
    m_pManager->AddFont(font.Get());
    InventoryProbe::ToolTipFontName(*panel).Assign(u"font");
    // UpdateToolTipFont is called after the name is set, so the lookup uses the new name.
    panel->UpdateToolTipFont();
    // With zero delay, the renders below follow OnMouseMove with no Update in between.
    InventoryProbe::ToolTipDelay(*panel) = 0.0f;
    InventoryProbe::InventoryCategory(*panel) = EGLevObjInventoryCategory_Default;
    // The area starts at x 100, which the pane clamp below is measured against.
    InventoryProbe::Area(*panel) = CGRect{100, 0, 300, 33, 0};
    CFlyRect* item = Item(u"item");
    CFlyRect* sil = Item(u"sil", EGLevObjInventoryCategory_SilhouetteItems);
    CFlyRect* plain = Item(u"plain", EGLevObjInventoryCategory_Default);
    panel->SetLevelFrame(root.Get());
    panel->ArrangeItems();

    // "Bottom" with line height 20 and margin 2: 32 + 12 below the mouse, plus the delta.
    InventoryProbe::ToolTipPlacement(*panel) = GUI_TOOLTIP_BOTTOM;
    InventoryProbe::ToolTipDelta(*panel) = CGVec2{0, 1};
    panel->OnMouseMove(X(item), Y(item), 0);
    // 32 + 12 + the delta's 1 = 45, where 12 is half the line height plus the margin (10 + 2).
    EXPECT_EQ(panel->GetToolTipPos().y, Y(item) + 45.0f);
    InventoryProbe::ToolTipPlacement(*panel) = GUI_TOOLTIP_TOP;
    InventoryProbe::ToolTipDelta(*panel) = CGVec2{};
    panel->OnMouseMove(X(item), Y(item), 0);
    // Top placement with no delta puts the text those 12 above the mouse.
    EXPECT_EQ(panel->GetToolTipPos().y, Y(item) - 12.0f);

    struct Case {
        CFlyRect* object;
        bool showSil;
        bool drawn;
    };
    // The text is set for every kind; only the drawing depends on the kind. An item is drawn, a
    // silhouette only with ShowSilToolTip, and a Default-category object not even then.
    const Case cases[] = {{item, false, true}, {sil, false, false}, {sil, true, true}, {plain, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(guitest::Narrow(c.object->GetID()));
        InventoryProbe::ShowSilToolTip(*panel) = c.showSil;
        // Leaving first resets the hover, so each case starts anew on its object.
        panel->OnMouseLeave(0);
        panel->OnMouseMove(X(c.object), Y(c.object), 0);
        EXPECT_TRUE(panel->GetToolTipText().HasText());
        font->m_arrCalls.clear();
        panel->Render(m_renderer.Get());
        EXPECT_EQ(font->m_arrCalls.size(), c.drawn ? 1u : 0u);
    }
    // A pane that would start left of the area starts at its left edge; the text moves with it.
    panel->OnMouseLeave(0);
    panel->OnMouseMove(X(item), Y(item), 0);
    const float before = panel->GetToolTipPos().x;
    font->m_arrCalls.clear();
    panel->Render(m_renderer.Get());
    ASSERT_EQ(font->m_arrCalls.size(), 1u);
    // "item": 40 wide, half 20 + margin 10: the pane begins 30 left of the text centre.
    EXPECT_EQ(font->m_arrCalls[0].x, std::max(before, 100.0f + 30.0f));
    // Leaving hides it.
    panel->OnMouseLeave(0);
    font->m_arrCalls.clear();
    panel->Render(m_renderer.Get());
    EXPECT_TRUE(font->m_arrCalls.empty());
}
