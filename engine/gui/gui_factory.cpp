/*
 * Maps class ids to GUI control classes and block kinds to data-block classes. Two static tables
 * list the creators. RegisterGUIControlClasses copies them into the run-time creator tables, after
 * which CreateGUIControl and CreateGUIDataBlock can build objects by number. kClassNames gives
 * each class id its stored class name, including id 0, which has a name but no creator.
 */
#include "engine/gui/gui_factory.h"

#include "engine/gui/gui_anim.h"
#include "engine/gui/gui_balloon_container.h"
#include "engine/gui/gui_balloon_msg.h"
#include "engine/gui/gui_black_bar.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_character_box.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_cmd_sender.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_edit_string.h"
#include "engine/gui/gui_effect.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_hide_panel.h"
#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_inventory.h"
#include "engine/gui/gui_ispy_list.h"
#include "engine/gui/gui_level.h"
#include "engine/gui/gui_lever.h"
#include "engine/gui/gui_map.h"
#include "engine/gui/gui_movie_ctrl.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/gui/gui_ps_rect.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_target_list.h"
#include "engine/gui/gui_value_data_block.h"
#include "engine/gui/gui_wnd.h"

namespace DI20 {

namespace {

// Indexed by class id; slot 0 stays empty because RegisterGUIControlClass rejects id 0.
GUIControlCreateFunc g_arrCreators[kGUIClassCount] = {};

// Class 23's name begins with the Cyrillic capital Es (U+0421), as stored.
constinit const char16_t* const kClassNames[kGUIClassCount] = {
    u"CGUIControl3",        u"CGUIContainer3",    u"CGUIWnd3",          u"CGUIStatic3",
    u"CGUIStaticText3",     u"CGUIButton3",       u"CGUILevel3",        u"CGUIAnim3",
    u"CGUIPSRect3",         u"CGUICheckBox3",     u"CGUIHidePanel3",    u"CGUIRangeCtrl3",
    u"CGUIEditString3",     u"CGUIStrList3",      u"CGUIMovie3",        u"CGUIFillButton3",
    u"CGUIBalonMsg3",       u"CGUITabControl3",   u"CGUIInventory3",    u"CGUITargetList3",
    u"CGUIISpyList3",       u"CGUIRect3",         u"CGUIMap3",          u"\u0421GUIBalonContainer3",
    u"CGUIBlackBar3",       u"CGUICmdSender3",    u"CGUILever3",        u"CGUIProgressBar3",
    u"CGUIEffect3",         u"CGUIFileImage3",    u"CGUIMultiStrList3", u"CGUIMsgProxy3",
    u"CGUIInteractiveMap3", u"CGUICharacterBox3",
};

template <class T>
CGUIControl3* CreateControlOf() {
    return new T;
}

template <class T>
CGUIControlDataBlock* CreateBlockOf() {
    return new T;
}

// The control classes the window files name, by class id.
constinit const struct {
    // The class id, matching the m_nCLSID each class sets in its constructor, such as 12 for the
    // edit field and 28 for the effect.
    int32_t classId;
    GUIControlCreateFunc create;
} kControlClasses[] = {
    {1, &CreateControlOf<CGUIContainer3>},
    {2, &CreateControlOf<CGUIWnd3>},
    {3, &CreateControlOf<CGUIStatic3>},
    {4, &CreateControlOf<CGUIStaticText3>},
    {5, &CreateControlOf<CGUIButton3>},
    {6, &CreateControlOf<CGUILevel3>},
    {7, &CreateControlOf<CGUIAnim3>},
    {8, &CreateControlOf<CGUIPSRect3>},
    {9, &CreateControlOf<CGUICheckBox3>},
    {10, &CreateControlOf<CGUIHidePanel3>},
    {11, &CreateControlOf<CGUIRangeCtrl3>},
    {12, &CreateControlOf<CGUIEditString3>},
    {13, &CreateControlOf<CGUIStrList3>},
    {14, &CreateControlOf<CGUIMovie3>},
    {15, &CreateControlOf<CGUIFillButton3>},
    {16, &CreateControlOf<CGUIBalonMsg3>},
    {17, &CreateControlOf<CGUITabControl3>},
    {18, &CreateControlOf<CGUIInventory3>},
    {19, &CreateControlOf<CGUITargetList3>},
    {20, &CreateControlOf<CGUIISpyList3>},
    {21, &CreateControlOf<CGUIRect3>},
    {22, &CreateControlOf<CGUIMap3>},
    {23, &CreateControlOf<CGUIBalonContainer3>},
    {24, &CreateControlOf<CGUIBlackBar3>},
    {25, &CreateControlOf<CGUICmdSender3>},
    {26, &CreateControlOf<CGUILever3>},
    {27, &CreateControlOf<CGUIProgressBar3>},
    {28, &CreateControlOf<CGUIEffect3>},
    {29, &CreateControlOf<CGUIFileImage3>},
    {30, &CreateControlOf<CGUIMultiStrList3>},
    {31, &CreateControlOf<CGUIMsgProxy3>},
    {32, &CreateControlOf<CGUIInteractiveMap3>},
    {33, &CreateControlOf<CGUICharacterBox3>},
};

// The data-block kinds of the saved window states.
constinit const struct {
    // The kind value written first in each block record and read back by ReadGUIDataBlock.
    int32_t kind;
    GUIDataBlockCreateFunc create;
} kDataBlockKinds[] = {
    {GUI_BLOCK_CONTROL, &CreateBlockOf<CGUIControlDataBlock>},
    {GUI_BLOCK_FILL_BUTTON, &CreateBlockOf<CGUIFillButtonDataBlock>},
    {GUI_BLOCK_BUTTON, &CreateBlockOf<CGUIButtonDataBlock>},
    {GUI_BLOCK_CONTAINER, &CreateBlockOf<CGUIContainerDataBlock>},
    {GUI_BLOCK_INVENTORY, &CreateBlockOf<CGUIInventoryDataBlock>},
    {GUI_BLOCK_ISPY_LIST, &CreateBlockOf<CGUIISpyListDataBlock>},
    {GUI_BLOCK_TARGET_LIST, &CreateBlockOf<CGUITargetListDataBlock>},
    {GUI_BLOCK_TAB_CONTROL, &CreateBlockOf<CGUITabControlDataBlock>},
    {GUI_BLOCK_HIDE_PANEL, &CreateBlockOf<CGUIHidePanelDataBlock>},
    {GUI_BLOCK_LEVER, &CreateBlockOf<CGUILeverDataBlock>},
    {GUI_BLOCK_STATIC_TEXT, &CreateBlockOf<CGUIStaticTextDataBlock>},
};

} // namespace

const char16_t* GetGUIClassName(int32_t classId) {
    // Accepts id 0 as well, unlike registration and creation.
    return classId >= 0 && classId < kGUIClassCount ? kClassNames[classId] : nullptr;
}

bool RegisterGUIControlClass(int32_t classId, GUIControlCreateFunc create) {
    // Id 0 and ids past the table are refused; a null creator unregisters the class.
    if (classId <= 0 || classId >= kGUIClassCount) return false;
    g_arrCreators[classId] = create;
    return true;
}

CGUIControl3* CreateGUIControl(int32_t classId) {
    // Returns null for an id out of range or one without a registered creator.
    if (classId <= 0 || classId >= kGUIClassCount || !g_arrCreators[classId]) return nullptr;
    return g_arrCreators[classId]();
}

// Registers every listed control class, ids 1-33, and every data-block kind, 0-10. Calling it
// again only writes the same creators again.
void RegisterGUIControlClasses() {
    for (const auto& row : kControlClasses)
        RegisterGUIControlClass(row.classId, row.create);
    for (const auto& row : kDataBlockKinds)
        RegisterGUIDataBlockKind(row.kind, row.create);
}

} // namespace DI20
