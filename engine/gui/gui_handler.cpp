/*
 * Connects game-side handlers to GUI controls and runs a window's show and hide animations. A
 * handler holds a counted reference to its control, and the control keeps an uncounted pointer
 * back. Attach and Detach update both sides, so a control answers to one handler. The window
 * handler accepts only windows, closes its window through the window's manager, and lowers its
 * modal counter when a hide that asked for it finishes.
 */
#include "engine/gui/gui_handler.h"

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"

namespace DI20 {

CGUICtrlHandler3::~CGUICtrlHandler3() {
    Detach();
}

bool CGUICtrlHandler3::Attach(CGUIControl3* control) {
    Detach();
    if (!control) return false;
    // A control has one handler: the previous one lets go first.
    if (CGUICtrlHandler3* old = control->PeekHandler(); old && old != this) old->Detach();
    control->SetHandler(this);
    m_pControl.Reset(control);
    return true;
}

void CGUICtrlHandler3::Detach() {
    if (!m_pControl) return;
    // Moving the reference out empties m_pControl before SetHandler runs, so a nested Detach
    // returns at once; the local keeps the control alive until the function ends.
    const TRefPtr<CGUIControl3> control = std::move(m_pControl);
    // A control that another handler has since taken over keeps that handler's link.
    if (control->PeekHandler() == this) control->SetHandler(nullptr);
}

bool CGUICtrlHandler3::PostMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    return m_pControl && m_pControl->PostMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

CGUIWndHandler3::~CGUIWndHandler3() {
    CGUIWndHandler3::CloseWnd();
}

CGUIWnd3* CGUIWndHandler3::GetWnd() const {
    if (!m_pControl || m_pControl->GetCLSID() != 2) return nullptr;
    return static_cast<CGUIWnd3*>(m_pControl.NewRef());
}

void CGUIWndHandler3::CloseWnd() {
    // Taken before Detach drops the handler's reference, so the window stays alive until its
    // manager has closed it.
    TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(GetWnd());
    Detach();
    if (!wnd) return;
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(wnd->GetManager());
    if (manager) manager->CloseWnd(wnd.Get());
}

bool CGUIWndHandler3::Attach(CGUIControl3* control) {
    Detach();
    if (!control || control->GetCLSID() != 2) return false;
    return CGUICtrlHandler3::Attach(control);
}

void CGUIWndHandler3::OnAnimDone(int32_t kind) {
    // E.g. HideScale(true) followed by OnAnimDone(3) turns a counter of 1 into 0; a show's end
    // (kind 0 or 2) never changes it.
    if ((kind == 1 || kind == 3) && m_blEndModalOnHide) --m_nModalCounter;
}

void CGUIWndHandler3::ShowFade() {
    if (m_pControl) m_pControl->StartFadeIn(0.8f);
}

void CGUIWndHandler3::HideFade(bool endModal) {
    if (m_pControl) m_pControl->StartFadeOut(2.5f);
    // Set after the animation starts and read in OnAnimDone; a later hide call overwrites it.
    m_blEndModalOnHide = endModal;
}

void CGUIWndHandler3::ShowScale(bool) {
    if (m_pControl) m_pControl->StartScaleIn(4.0f);
}

void CGUIWndHandler3::HideScale(bool endModal) {
    if (m_pControl) m_pControl->StartScaleOut(4.0f);
    m_blEndModalOnHide = endModal;
}

} // namespace DI20
