/*
 * Builds the two world-matrix scopes that the drawn controls use, and the test for whether a
 * Command message is addressed to a control. Each scope hands a finished matrix to
 * CGWorldMatrixScope, which applies it.
 */
#include "engine/gui/gui_media_parts.h"

#include "engine/events/ui_message.h"
#include "engine/gui/gui_control.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// A null control yields a default-constructed matrix, and the scope below is then also given a
// null renderer for it.
CGMatrix LocalMatrixOf(const CGUIControl3* control) {
    CGMatrix local;
    if (control) control->GetLocalMatrix(local);
    return local;
}

CGMatrix Translation(float x, float y, float z) {
    CGMatrix move;
    move.SetTranslation(x, y, z);
    return move;
}

} // namespace

CGUILocalMatrixScope::CGUILocalMatrixScope(CGERenderer* renderer, const CGUIControl3* control)
    : CGWorldMatrixScope(control ? renderer : nullptr, LocalMatrixOf(control)) {}

CGUITranslateScope::CGUITranslateScope(CGERenderer* renderer, float x, float y, float z)
    : CGWorldMatrixScope(renderer, Translation(x, y, z)) {}

bool IsCommandForControl(const CGString& ownId, const char16_t* ctrlId, int32_t msgId) {
    if (msgId != c_nGUIMsg3_Command) return false;
    // A null control id counts as addressed to every control. Any message other than Command is
    // refused.
    return !ctrlId || ownId.Compare(ctrlId) == 0;
}

} // namespace DI20
