// The pause screen's code (declared in gui_wnd_screens.h): it opens the options and the
// achievements screens, which build on the common part, so it stands apart from it.
#include "engine/gui/gui_control.h"
#include "game/profiles/user_files.h"
#include "game/screens/gui_wnd_achievements.h"
#include "game/screens/gui_wnd_options.h"
#include "game/screens/gui_wnd_screens.h"
#include "game/screens/screen_host_api.h"

using namespace DI20;

int32_t CGUIWndPause::Show(CGUIManager3* manager) {
    // A result of 0 means no answer yet; Escape and every button check it, so only the first
    // answer counts.
    m_nResult = 0;
    if (LoadScreenWnd(manager, kScreenOverlayFlags, u"wnd_pause.wnd") == nullptr) return 0;
    PlaySound(u"win_appear");
    ShowScale();
    return RunModal();
}

int32_t CGUIWndPause::OnGUIMessage(const CGUIMessageRecord& message) {
    switch (message.m_nMsgID) {
        case c_nGUIMsg3_KeyEsc:
            // Escape answers continue, but only while no answer is set and the window is not
            // scaling.
            if (m_nResult == 0 && IsWndAtRest()) Answer(m_nResult, kContinue, true);
            return 1;
        case c_nGUIMsg3_CloseWnd:
            m_nModalCounter = 0;
            // A close from the manager ends the loop at once and counts as continue.
            m_nResult = kContinue;
            return 1;
        case c_nGUIMsg3_Command:
            break;
        default:
            return 0;
    }
    if (m_nResult != 0) return 0;
    if (message.m_strCtrlID.Compare(u"btn_continue") == 0) {
        Answer(m_nResult, kContinue, true);
        return 1;
    }
    if (message.m_strCtrlID.Compare(u"btn_options") == 0) {
        PlayClick();
        CGUIControl3* wnd = PeekControl();
        // The reference keeps the pause window alive while the options screen runs its own nested
        // loop; the pause window is hidden meanwhile and shown again on return.
        const TRefPtr<CGUIControl3> keep(wnd);
        if (wnd != nullptr) wnd->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
        CGUIWndOptions options(*m_pHost);
        options.Show(m_pHost->PeekGUIManager());
        if (wnd != nullptr) wnd->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
        return 1;
    }
    if (message.m_strCtrlID.Compare(u"btn_achievements") == 0) {
        PlayClick();
        // The modal fade goes out for the achievements screen and comes back after it closes.
        m_pHost->ModalFade(false, true);
        CGUIWndAchievements achievements(*m_pHost);
        achievements.Show(m_pHost->PeekGUIManager());
        m_pHost->ModalFade(true, true);
        return 1;
    }
    if (message.m_strCtrlID.Compare(u"btn_exit") == 0) {
        if (m_pHost->GetGameState() == GS_Level) {
            PlayClick();
            // The level's question says it is saved: without a user folder nothing is, and the
            // plain question is asked instead; after a save that failed, the question says so.
            const char16_t* question = u"msgExitQuestion";
            // Example: with a usable folder and a level save that did not fail, the question is
            // msgQuitLevel; after a failed save it is msgQuitLevelUnsaved, falling back to the
            // text given here.
            if (IsProfileFolderUsable()) {
                question = !m_pHost->IsLevelSaveFailed()
                               ? u"msgQuitLevel"
                               : KeyOr(u"msgQuitLevelUnsaved",
                                       u"The level could not be saved the last time. Leave it all the "
                                       u"same? If it still cannot be saved, it goes on from its last save.");
            }
            if (m_pHost->ShowMessageBox(question, u"MsgBoxCap_Exit", kMsgBoxYes | kMsgBoxNo,
                                        kScreenOverlayFlags) != kMsgBoxYes)
                return 1;
            m_nResult = kExit;
            CloseScreen(true);
        } else {
            // Outside a level, exit is answered at once without a question.
            Answer(m_nResult, kExit, true);
        }
        return 1;
    }
    return 0;
}
