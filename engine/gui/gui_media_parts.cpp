#include "engine/gui/gui_media_parts.h"

#include "engine/events/ui_message.h"
#include "engine/gui/gui_control.h"
#include "engine/render/renderer.h"

namespace DI20 {

CGUILocalMatrixScope::CGUILocalMatrixScope(CGERenderer* renderer, const CGUIControl3* control)
    : m_pRenderer(renderer) {
    if (!m_pRenderer || !control) return;
    m_blPushed = m_pRenderer->PushWorldMatrix() != nullptr;
    CGMatrix local;
    control->GetLocalMatrix(local);
    m_pRenderer->MultiplyWorldMatrix(local);
}

CGUILocalMatrixScope::~CGUILocalMatrixScope() {
    if (m_blPushed) m_pRenderer->PopWorldMatrix();
}

CGUITranslateScope::CGUITranslateScope(CGERenderer* renderer, float x, float y, float z)
    : m_pRenderer(renderer) {
    if (!m_pRenderer) return;
    m_blPushed = m_pRenderer->PushWorldMatrix() != nullptr;
    CGMatrix move;
    move.SetTranslation(x, y, z);
    m_pRenderer->MultiplyWorldMatrix(move);
}

CGUITranslateScope::~CGUITranslateScope() {
    if (m_blPushed) m_pRenderer->PopWorldMatrix();
}

bool IsCommandForControl(const CGString& ownId, const char16_t* ctrlId, int32_t msgId) {
    if (msgId != c_nGUIMsg3_Command) return false;
    return !ctrlId || ownId.Compare(ctrlId) == 0;
}

} // namespace DI20
