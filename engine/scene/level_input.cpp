// The level's and the frames' mouse and hint entry points: each hands the call to the logic VM.
// The level's mouse calls do nothing while its logic is inactive.
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"

namespace DI20 {

// ---- Level ----

CGLevelObject* CGLevel::GetCursorObject() {
    // The cursor queries need only a VM; unlike the mouse calls they also answer while the logic
    // is inactive.
    return m_pLogicVM ? m_pLogicVM->GetCursorObject() : nullptr;
}

bool CGLevel::DetachCursorObject() {
    return m_pLogicVM && m_pLogicVM->DetachCursorObject();
}

bool CGLevel::PlaySetToCursorSound(CGLevelObject* object) {
    return m_pLogicVM && m_pLogicVM->PlaySetToCursorSound(object);
}

int32_t CGLevel::GetHintFramePaths(CGStringArray& out, const char16_t* separator) {
    // With no VM the output is emptied and 0 returned, so the caller never keeps stale paths.
    if (!m_pLogicVM) {
        out.DeleteAll();
        return 0;
    }
    return m_pLogicVM->GetHintFramePaths(out, separator);
}

bool CGLevel::DoHint() {
    // Hints run only while the level's logic is active.
    return m_pLogicVM && m_blLogicActive && m_pLogicVM->DoHint();
}

void CGLevel::SetAutoHintPeriod(float seconds) {
    // The period setters reach the VM even while the logic is inactive.
    if (m_pLogicVM) m_pLogicVM->SetAutoHintPeriod(seconds);
}

void CGLevel::SetGlintPeriod(float seconds) {
    if (m_pLogicVM) m_pLogicVM->SetGlintPeriod(seconds);
}

// Takes a pointer to a CGLogicVM member, so each level mouse entry is a single line. The call is
// made only with a VM and active logic; otherwise it returns false.
bool CGLevel::PassMouse(bool (CGLogicVM::*entry)(const CGVec2&, uint32_t), const CGVec2& pos,
                        uint32_t mouseFlags) {
    return m_pLogicVM && m_blLogicActive && (m_pLogicVM->*entry)(pos, mouseFlags);
}

bool CGLevel::UpdateMouseCursor(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::UpdateMouseCursor, pos, mouseFlags);
}

bool CGLevel::OnMouseMove(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseMove, pos, mouseFlags);
}

bool CGLevel::OnMouseLBtnDown(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseLBtnDown, pos, mouseFlags);
}

bool CGLevel::OnMouseLBtnUp(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseLBtnUp, pos, mouseFlags);
}

bool CGLevel::OnMouseRBtnDown(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseRBtnDown, pos, mouseFlags);
}

bool CGLevel::OnMouseRBtnUp(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseRBtnUp, pos, mouseFlags);
}

bool CGLevel::OnMouseMoveUnderGUI(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseMoveUnderGUI, pos, mouseFlags);
}

bool CGLevel::OnMouseLBtnDownUnderGUI(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseLBtnDownUnderGUI, pos, mouseFlags);
}

bool CGLevel::OnMouseMoveTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseMoveTopLayer, pos, mouseFlags);
}

bool CGLevel::OnMouseLBtnDownTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::OnMouseLBtnDownTopLayer, pos, mouseFlags);
}

bool CGLevel::UpdateMouseCursorTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    return PassMouse(&CGLogicVM::UpdateMouseCursorTopLayer, pos, mouseFlags);
}

// ---- Frame ----

namespace {

// The frame's VM when the level's logic runs, else null.
CGLogicVM* ActiveVM(CGLevelFrame* frame) {
    CGLevel* level = frame->PeekLevel();
    // Also null for a frame that has no level.
    if (!level || !level->IsLogicActive()) return nullptr;
    return frame->PeekLogicVM();
}

} // namespace

// The frame mouse calls use the frame's own VM, and only while its level's logic is active.
bool CGLevelFrame::OnMouseMove(float x, float y, uint32_t mouseFlags) {
    CGLogicVM* vm = ActiveVM(this);
    return vm && vm->MouseMoveInFrame(0, this, x, y, mouseFlags);
}

bool CGLevelFrame::OnMouseLBtnDown(float x, float y, uint32_t mouseFlags) {
    CGLogicVM* vm = ActiveVM(this);
    // LBtnDownInFrame's result is compared with 0, so any nonzero value counts as handled.
    return vm && vm->LBtnDownInFrame(0, this, x, y, mouseFlags) != 0;
}

bool CGLevelFrame::OnMouseLBtnUp(float x, float y, uint32_t mouseFlags) {
    CGLogicVM* vm = ActiveVM(this);
    return vm && vm->LBtnUpInFrame(this, x, y, mouseFlags);
}

bool CGLevelFrame::OnMouseRBtnDown(float x, float y, uint32_t mouseFlags) {
    CGLogicVM* vm = ActiveVM(this);
    return vm && vm->RBtnDownInFrame(this, x, y, mouseFlags);
}

bool CGLevelFrame::OnMouseRBtnUp(float x, float y, uint32_t mouseFlags) {
    CGLogicVM* vm = ActiveVM(this);
    return vm && vm->RBtnUpInFrame(this, x, y, mouseFlags);
}

bool CGLevelFrame::HasCursorObject() {
    // Asks the frame's VM directly, without the logic-active test the mouse calls make.
    return m_pLogicVM && m_pLogicVM->HasCursorObject();
}

} // namespace DI20
