/*
 * Bridges a hosted level to its screen: HandleUserEvent posts command strings as Commands, and
 * FadeOutAndClose ends the modal loop by zeroing m_nModalCounter.
 */
#include "game/screens/gui_wnd_level_screen.h"

#include "engine/events/event_kinds.h"

using namespace DI20;

bool CGUIWndLevelScreen::HandleUserEvent(CGEvent* event) {
    if (event == nullptr || event->GetEventID() != EGLEID_CmdStringEvent) return false;
    auto* command = static_cast<CGCmdStringEvent*>(event);
    PostMessage(command->m_strCmdID.GetText(), c_nGUIMsg3_Command, 0, nullptr, 0);
    event->SetProcessed(true);
    return true;
}

void CGUIWndLevelScreen::FadeOutAndClose() {
    if (m_nModalCounter == 0) return; // closed already
    m_pHost->ModalFade(false, true);
    m_pHost->SetFadeActive(true);
    m_nModalCounter = 0;
}
