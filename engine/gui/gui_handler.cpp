#include "engine/gui/gui_handler.h"

#include "engine/gui/gui_control.h"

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
    control->AddRef();
    m_pControl = control;
    return true;
}

void CGUICtrlHandler3::Detach() {
    CGUIControl3* control = m_pControl;
    if (!control) return;
    m_pControl = nullptr;
    if (control->PeekHandler() == this) control->SetHandler(nullptr);
    control->Release();
}

bool CGUICtrlHandler3::PostMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    return m_pControl && m_pControl->PostMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

} // namespace DI20
