/*
 * Runs the difficulty question as a modal dialog. Show loads the window, selects casual and runs
 * the modal loop, while OnGUIMessage turns OK, Cancel and Esc into the answer. m_nResult stays
 * kOpen until an answer is given. That state gates OnGUIMessage, so clicks after an answer are
 * ignored.
 */
#include "game/screens/gui_wnd_advanced_mode.h"

#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_wnd.h"

using namespace DI20;

int32_t CGUIWndAdvancedMode::Show(CGUIManager3* manager) {
    m_nResult = kOpen;
    if (LoadScreenWnd(manager, kScreenDialogFlags, u"wnd_mode.wnd") == nullptr) {
        m_nResult = kCancel; // not shown: nothing was chosen
        return 0;
    }
    // Each change posts the box's messages: the window file's grouping unchecks the other two.
    if (auto* casual = dynamic_cast<CGUICheckBox3*>(PeekChild(u"chkbox_casual"))) {
        // Unchecking first makes the later check a real change, so casual ends up selected even if
        // the file already checked it.
        casual->SetChecked(false);
        casual->SetChecked(true);
    }
    PlaySound(u"win_appear");
    ShowScale();
    return RunModal();
}

bool CGUIWndAdvancedMode::IsBoxChecked(const char16_t* id) const {
    auto* box = dynamic_cast<CGUICheckBox3*>(PeekChild(id));
    return box != nullptr && box->IsChecked();
}

int32_t CGUIWndAdvancedMode::OnGUIMessage(const CGUIMessageRecord& message) {
    // Without a profile no message is handled.
    if (m_pHost->PeekProfile() == nullptr || m_nResult != kOpen) return 0;
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        PlayClick();
        CloseScreen(true);
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    if (message.m_strCtrlID.Compare(u"btn_ok") == 0) {
        static const char16_t* const kBoxes[] = {u"chkbox_casual", u"chkbox_advanced", u"chkbox_hard"};
        // The last checked box in order wins; if none is checked, m_nChoice keeps its earlier
        // value.
        for (int32_t i = 0; i < 3; ++i) {
            if (IsBoxChecked(kBoxes[i])) m_nChoice = i;
        }
        Answer(m_nResult, kOK, true);
        return 1;
    }
    if (message.m_strCtrlID.Compare(u"btn_cancel") == 0) {
        Answer(m_nResult, kCancel, true);
        return 1;
    }
    return 0;
}
