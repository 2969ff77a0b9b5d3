// Modal dialogs of the VM: balloons cloned from templates, the black bar, the text hint.
#include "engine/scene/logic_vm.h"

namespace DI20 {

bool CGLogicVM::ShowModalDialog(const char16_t* textId, const char16_t* templateName, const CGVec3& pos,
                                const char16_t* onCloseVar, bool dragMessage, bool posByAppendix,
                                const char16_t* dialogId) {
    (void)textId;
    (void)templateName;
    (void)pos;
    (void)onCloseVar;
    (void)dragMessage;
    (void)posByAppendix;
    (void)dialogId;
    return false;
}

bool CGLogicVM::ShowTextHintDialog(const char16_t* textId, float x, float y) {
    (void)textId;
    (void)x;
    (void)y;
    return false;
}

} // namespace DI20
