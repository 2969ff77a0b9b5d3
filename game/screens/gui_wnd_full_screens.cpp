/*
 * Runs the plain screens as modal loops. ShowPlain loads the window, fades in and runs RunLoop
 * until a handler sets m_nModalCounter to 0, then fades out and closes. m_nResult stays 0 while
 * the screen is open, so only the first closing message counts; Finish sets it and ends the loop.
 */
#include "game/screens/gui_wnd_full_screens.h"

#include "engine/gui/gui_wnd.h"
#include "game/screens/gui_wnd_movie.h"

using namespace DI20;

int32_t CGUIWndPlainScreen::ShowPlain(CGUIManager3* manager, const char16_t* fileName) {
    // Cleared first so a screen object shown again starts open; the handlers ignore Commands once
    // it is nonzero.
    m_nResult = 0;
    if (LoadScreenWnd(manager, kScreenFullFlags, fileName) == nullptr) return 0;
    m_pHost->ModalFade(true, true);
    // A count of 1 keeps RunLoop running until a handler sets it back to 0.
    m_nModalCounter = 1;
    const int32_t result = RunLoop();
    m_pHost->ModalFade(false, true);
    CloseWnd();
    return result;
}

int32_t CGUIWndPlainScreen::OnEsc(bool click) {
    if (m_nResult == 0) Finish(kMsgBoxEsc, click);
    return 1;
}

void CGUIWndPlainScreen::Finish(int32_t result, bool click) {
    if (click) PlayClick();
    m_nResult = result;
    m_nModalCounter = 0;
}

int32_t CGUIWndPlainScreen::OnOneButtonMessage(const CGUIMessageRecord& message, const char16_t* button,
                                               bool click) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) return OnEsc(click);
    if (message.m_nMsgID != c_nGUIMsg3_Command || m_nResult != 0) return 0;
    if (message.m_strCtrlID.Compare(button) != 0) return 0;
    Finish(1, click);
    return 1;
}

int32_t CGUIWndAbout::OnGUIMessage(const CGUIMessageRecord& message) {
    return OnOneButtonMessage(message, u"btn_back", true);
}

int32_t CGUIWndMoreGames::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) return OnEsc(true);
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    // Once a result is set, later Commands are swallowed rather than passed on.
    if (m_nResult != 0) return 1;
    if (message.m_strCtrlID.Compare(u"btn_back") == 0) {
        PlayClick();
        m_nModalCounter = 0;
    } else if (message.m_strCtrlID.Compare(u"btn_play") == 0) {
        PlayClick();
        m_pHost->OpenMoreGamesLink();
    }
    return 1;
}

int32_t CGUIWndSurvey::OnGUIMessage(const CGUIMessageRecord& message) {
    return OnOneButtonMessage(message, u"btn_ok", false);
}
