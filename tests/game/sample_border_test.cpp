// The sample's in-game border on a level's root frame, read by the game's own GUI manager: its
// hidden-object list lays the names to find out in its field, its inventory puts an item into its
// first cell.
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_ispy_list.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/objects/text_string_level_object.h"
#include "tests/fixtures/gui/inventory_probe.h"
#include "tests/game/main_logic_fixture.h"
#include "tools/sampledata/sample_tree.h"

#include <string>
#include <vector>

namespace {

using namespace DI20;

class CSampleBorderTest : public gametest::CMainLogicTest {};

// The point lies in the rectangle.
bool Within(const CGVec3& p, const CGRect& r) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

TEST_F(CSampleBorderTest, TheListAndTheInventoryShowTheRootFramesObjectsInTheirOwnPlaces) {
    std::vector<sampledata::SampleFile> files;
    ASSERT_TRUE(sampledata::BuildSampleTree(files));
    for (const sampledata::SampleFile& file : files)
        Write("prog/" + file.path, file.bytes);
    CMainLogic& logic = Run();
    CGUIWndHandler3 handler;
    ASSERT_TRUE(logic.PeekGUIManager()->LoadWnd(0, u"wnd_border.wnd", &handler));
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(handler.GetWnd());
    ASSERT_TRUE(wnd);
    auto list = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"ispylist_objects"));
    auto inventory = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"inventory_items"));
    auto* names = dynamic_cast<CGUIISpyList3*>(list.Get());
    auto* items = dynamic_cast<CGUIInventory3*>(inventory.Get());
    ASSERT_NE(names, nullptr);
    ASSERT_NE(items, nullptr);

    // Two names to find and one item, all where the level left them.
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetLevel(level.Get());
    std::vector<CGLevelObject*> objects;
    for (const char16_t* id : {u"cup", u"key"}) {
        auto* text = new CGTextStringLevelObject;
        text->SetID(id);
        text->m_nFlags = EGLevObjFlags_Visible;
        objects.push_back(text);
    }
    auto* item = new CGActiveRectLevelObject;
    item->SetID(u"lamp");
    item->m_nFlags = EGLevObjFlags_Visible;
    item->m_nInventoryCategory = EGLevObjInventoryCategory_InventoryItems;
    item->m_rcActiveRect = CGRect{-20.0f, -20.0f, 20.0f, 20.0f, 0.0f};
    objects.push_back(item);
    for (CGLevelObject* object : objects) {
        object->SetPos(-5000.0f, -5000.0f, 0.0f);
        root->AddChild(object);
        object->Release();
    }
    wnd->SetLevelFrame(root.Get());
    for (int i = 0; i < 3; ++i)
        wnd->Update(0.1f);

    // The names side by side in the list's field; the item in the inventory's first cell.
    CGVec3 at[3];
    for (int i = 0; i < 3; ++i)
        objects[i]->GetPos(at[i]);
    EXPECT_TRUE(Within(at[0], names->m_rcArea)) << at[0].x << " " << at[0].y;
    EXPECT_TRUE(Within(at[1], names->m_rcArea)) << at[1].x << " " << at[1].y;
    EXPECT_LT(at[0].x, at[1].x);
    EXPECT_EQ(at[0].y, at[1].y);
    EXPECT_TRUE(Within(at[2], InventoryProbe::Area(*items))) << at[2].x << " " << at[2].y;
    EXPECT_LT(at[2].x, InventoryProbe::Area(*items).left + InventoryProbe::MarginW(*items) +
                           InventoryProbe::ItemW(*items) + InventoryProbe::ItemMargin(*items));
    EXPECT_TRUE(level->IsInventoryDrawnByGUI());

    wnd->SetLevelFrame(nullptr);
    root->CleanUp(nullptr, nullptr);
    root->SetLevel(nullptr);
    level->CleanUp();
    wnd.Reset();
    handler.CloseWnd();
}

} // namespace
