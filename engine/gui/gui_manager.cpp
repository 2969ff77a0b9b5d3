#include "engine/gui/gui_manager.h"

#include "engine/gui/gui_control.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Set while a SendToControl runs anywhere in the program.
bool g_blSendingToControl = false;

} // namespace

CGUIManager3::CGUIManager3() {
    m_arrWindows.SetGrowStep(8);
}

CGUIManager3::~CGUIManager3() {
    m_arrWindows.ReleaseAll();
    ReleaseRef(m_pRenderer);
}

CGUIControl3* CGUIManager3::FindControl(const char16_t* path, const char16_t* name) {
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        if (CGUIControl3* found = m_arrWindows.GetAt(i)->FindByPath(path, name)) return found;
    }
    return nullptr;
}

bool CGUIManager3::SendToControl(const char16_t* path, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                                 int32_t flags) {
    if (!path || g_blSendingToControl) return false;
    g_blSendingToControl = true;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGUIControl3> target = TRefPtr<CGUIControl3>::Adopt(FindControl(path, nullptr));
    if (target) target->SendMessage(target->GetID().GetBuffer(), msgId, sysCmd, userCmd, flags);
    g_blSendingToControl = false;
    return static_cast<bool>(target);
}

void CGUIManager3::SetMouseCursor(const char16_t* cursorId) {
    if (m_pRenderer) m_pRenderer->SetMouseCursor(cursorId);
}

} // namespace DI20
