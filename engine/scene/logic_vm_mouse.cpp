// The mouse and drag logic of the VM (to be filled in).
#include "engine/scene/logic_vm.h"

namespace DI20 {

bool CGLogicVM::UpdateMouseCursor(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::UpdateMouseCursorTopLayer(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseMove(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseMoveTopLayer(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseLBtnDown(float x, float y, uint32_t mouseFlags) {
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::OnMouseLBtnDownTopLayer(float x, float y, uint32_t mouseFlags) {
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::OnMouseLBtnUp(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseRBtnDown(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseRBtnUp(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseMoveUnderGUI(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::OnMouseLBtnDownUnderGUI(uint32_t mouseFlags, float x, float y) {
    (void)mouseFlags;
    (void)x;
    (void)y;
    return false;
}

bool CGLogicVM::MouseMoveInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)mask;
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

uint32_t CGLogicVM::LBtnDownInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y,
                                    uint32_t mouseFlags) {
    (void)mask;
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return 0;
}

bool CGLogicVM::LBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::RBtnDownInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::RBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::MoveUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::LBtnDownUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

bool CGLogicVM::ChooseCursorInFrame(CGLevelFrame* frame, uint32_t mask, float x, float y,
                                    uint32_t mouseFlags) {
    (void)frame;
    (void)mask;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return false;
}

void CGLogicVM::SetMouseOverObject(CGLevelObject* object, uint32_t mouseFlags, float x, float y) {
    (void)object;
    (void)mouseFlags;
    (void)x;
    (void)y;
}

uint32_t CGLogicVM::ClickObject(CGLevelObject* object, CGLevelFrame* frame, float x, float y,
                                uint32_t mouseFlags) {
    (void)object;
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return 0;
}

uint32_t CGLogicVM::DropOnObject(CGLevelObject* target, CGLevelFrame* frame, float x, float y,
                                 uint32_t mouseFlags) {
    (void)target;
    (void)frame;
    (void)x;
    (void)y;
    (void)mouseFlags;
    return 0;
}

CGLogicPredicate* CGLogicVM::FindClickPredicate(CGLevelObject* object, CGLevelFrame** frameOut) {
    (void)object;
    (void)frameOut;
    return nullptr;
}

CGLogicPredicate* CGLogicVM::FindDropPredicate(CGLevelObject* target, CGLevelObject* carried,
                                               CGLevelFrame** frameOut) {
    (void)target;
    (void)carried;
    (void)frameOut;
    return nullptr;
}

CGLevelObject* CGLogicVM::GetCursorObject() {
    return nullptr;
}

bool CGLogicVM::AttachCursorObject(CGLevelObject* object, CGLevelFrame* frame) {
    (void)object;
    (void)frame;
    return false;
}

bool CGLogicVM::DetachCursorObject() {
    return false;
}

bool CGLogicVM::PlaySetToCursorSound(CGLevelObject* object) {
    (void)object;
    return false;
}

} // namespace DI20
