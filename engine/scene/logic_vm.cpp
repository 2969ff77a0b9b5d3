#include "engine/scene/logic_vm.h"

#include "engine/core/engine_log.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/sys_handler.h"

#include <initializer_list>

namespace DI20 {

CGLogicVM::CGLogicVM() = default;

CGLogicVM::~CGLogicVM() {
    CleanUp();
}

bool CGLogicVM::Init(CGLevelFrame* rootFrame, CGLevelFrame* templatesFrame) {
    if (m_pRootFrame) m_pRootFrame->SetLogicVM(nullptr);
    if (m_pTemplatesFrame) m_pTemplatesFrame->SetLogicVM(nullptr);
    AssignRef(m_pRootFrame, rootFrame);
    AssignRef(m_pTemplatesFrame, templatesFrame);
    const bool rootOk = rootFrame && rootFrame->SetLogicVM(this);
    const bool templatesOk = templatesFrame && templatesFrame->SetLogicVM(this);
    m_blUILogic = true;
    m_blAutoHintsOn = true;
    m_nHintState = 0;
    m_nDebugTextHintCounter = 0;
    if (m_blDebugLog) {
        for (const char16_t* name :
             {u"Scenario.log", u"DragLogic.log", u"text_help.loc", u"text_help_new.loc"})
            OpenLogFile(name, false);
    }
    return rootOk && templatesOk;
}

void CGLogicVM::CleanUp() {
    ReleaseRef(m_pMouseOverObject);
    ReleaseRef(m_pCursorObject);
    ReleaseRef(m_pCurrentFrame);
    // The frames hold the VM: unbinding them breaks that cycle.
    CGLevelFrame* root = m_pRootFrame;
    CGLevelFrame* templates = m_pTemplatesFrame;
    m_pRootFrame = nullptr;
    m_pTemplatesFrame = nullptr;
    if (root) {
        root->SetLogicVM(nullptr);
        root->Release();
    }
    if (templates) {
        templates->SetLogicVM(nullptr);
        templates->Release();
    }
    m_pClientHandler = nullptr;
    m_nMouseEventStamp = 0;
    m_nMouseOverStamp = 0;
    m_arrSysHandlers.DeleteAll();
}

CGLevelFrame* CGLogicVM::GetRootFrame() {
    if (m_pRootFrame) m_pRootFrame->AddRef();
    return m_pRootFrame;
}

CGLevelFrame* CGLogicVM::GetCurrentFrame() {
    if (m_pCurrentFrame) m_pCurrentFrame->AddRef();
    return m_pCurrentFrame;
}

CGLevelFrame* CGLogicVM::GetTemplatesFrame() {
    if (m_pTemplatesFrame) m_pTemplatesFrame->AddRef();
    return m_pTemplatesFrame;
}

bool CGLogicVM::IsRootFrame(IGLevelFrame* frame) {
    return frame && frame == static_cast<IGLevelFrame*>(m_pRootFrame);
}

void CGLogicVM::NotifyRootFrameListeners() {
    if (m_pRootFrame) m_pRootFrame->NotifyListeners(0, nullptr);
}

} // namespace DI20
