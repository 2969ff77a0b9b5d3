/*
 * Binds the scenario VM to a level's root and templates frames and hands those frames out. Init
 * unbinds any earlier frames before binding the new ones and resetting the hint and UI state.
 * CleanUp drops the mouse, cursor and current-frame references, unbinds the frames and deletes the
 * running handlers; the destructor runs it.
 */
#include "engine/scene/logic_vm.h"

#include "engine/core/engine_log.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/sys_handler.h"

#include <initializer_list>
#include <utility>

namespace DI20 {

CGLogicVM::CGLogicVM() = default;

CGLogicVM::~CGLogicVM() {
    CleanUp();
}

bool CGLogicVM::Init(CGLevelFrame* rootFrame, CGLevelFrame* templatesFrame) {
    // Unbinding first means a replaced frame keeps no link to this VM.
    if (m_pRootFrame) m_pRootFrame->SetLogicVM(nullptr);
    if (m_pTemplatesFrame) m_pTemplatesFrame->SetLogicVM(nullptr);
    m_pRootFrame.Reset(rootFrame);
    m_pTemplatesFrame.Reset(templatesFrame);
    // Both binds are tried even when the first fails; the result needs both.
    const bool rootOk = rootFrame && rootFrame->SetLogicVM(this);
    const bool templatesOk = templatesFrame && templatesFrame->SetLogicVM(this);
    m_blUILogic = true;
    m_blAutoHintsOn = true;
    m_nHintState = 0;
    m_nDebugTextHintCounter = 0;
    // The logs open only when SetDebugLog(true) came before Init.
    if (m_blDebugLog) {
        for (const char16_t* name :
             {u"Scenario.log", u"DragLogic.log", u"text_help.loc", u"text_help_new.loc"})
            OpenLogFile(name, false);
    }
    return rootOk && templatesOk;
}

void CGLogicVM::CleanUp() {
    m_pMouseOverObject.Reset();
    m_pCursorObject.Reset();
    m_pCurrentFrame.Reset();
    // The frames hold the VM: unbinding them breaks that cycle.
    TRefPtr<CGLevelFrame> root = std::move(m_pRootFrame);
    TRefPtr<CGLevelFrame> templates = std::move(m_pTemplatesFrame);
    if (root) root->SetLogicVM(nullptr);
    root.Reset();
    if (templates) templates->SetLogicVM(nullptr);
    templates.Reset();
    m_pClientHandler = nullptr;
    m_nMouseEventStamp = 0;
    m_nMouseOverStamp = 0;
    m_arrSysHandlers.DeleteAll();
}

CGLevelFrame* CGLogicVM::GetRootFrame() {
    return m_pRootFrame.NewRef();
}

CGLevelFrame* CGLogicVM::GetCurrentFrame() {
    return m_pCurrentFrame.NewRef();
}

CGLevelFrame* CGLogicVM::GetTemplatesFrame() {
    return m_pTemplatesFrame.NewRef();
}

bool CGLogicVM::IsRootFrame(IGLevelFrame* frame) {
    // A null frame never matches, even when no root frame is bound.
    return frame && frame == static_cast<IGLevelFrame*>(m_pRootFrame.Get());
}

void CGLogicVM::NotifyRootFrameListeners() {
    if (m_pRootFrame) m_pRootFrame->NotifyListeners(0, nullptr);
}

} // namespace DI20
