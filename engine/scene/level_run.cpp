// The level while it runs: its per-tick update, its drawing, its system commands and what it
// passes to the logic VM.
#include "engine/events/event_array.h"
#include "engine/events/sys_command.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/scene_clients.h"

#include <algorithm>
#include <vector>

namespace DI20 {

namespace {

// The first index of frame in the list, or -1.
int32_t IndexOfFrame(const TRefArray<CGLevelFrame>& frames, const CGLevelFrame* frame) {
    for (uint32_t i = 0; i < frames.GetCount(); ++i) {
        if (frames.GetAt(i) == frame) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

void CGLevel::OnTimeUpdate(float dt) {
    const TRefPtr<CGLevel> keep(this);
    ++m_nTickID;
    const int32_t tick = static_cast<int32_t>(m_nTickID);
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Update(dt);
    for (uint32_t i = 0; i < m_arrSysVariables.GetCount(); ++i) {
        CGBasicLogicVariable* v = m_arrSysVariables.GetAt(i);
        if (v->GetFlags() & LVF_WantTU) v->OnTimeUpdate(m_nTickID, dt);
    }
    // A frame can hold two roles at once (the root as the active frame, the root as the active
    // frame's parent, a zoom re-entered while it still fades out): it is updated once, in the
    // first role that reaches it, so its timers and fades keep their speed.
    std::vector<const CGLevelFrame*> updated;
    auto updateOnce = [&](CGLevelFrame* frame, bool removeDead) {
        if (std::find(updated.begin(), updated.end(), frame) != updated.end()) return;
        updated.push_back(frame);
        const TRefPtr<CGLevelFrame> keepFrame(frame);
        frame->OnTimeUpdate(tick, dt, false, removeDead);
    };
    // Held for the whole step: the frame may close itself and the level switch away from it.
    if (const TRefPtr<CGLevelFrame> active{m_pActiveFrame}) {
        updateOnce(active, active != m_pTemplatesFrame);
        CGLevelFrame* parent = active->PeekParentFrame();
        if (active->m_blDrawWithParent && parent) updateOnce(parent, parent != m_pTemplatesFrame);
    }
    if (CGLevelFrame* root = m_pRootFrame) updateOnce(root, true);
    if (m_blLogicActive && m_pLogicVM) {
        const TRefPtr<CGLogicVM> vm(m_pLogicVM);
        vm->OnTimeUpdate(tick, dt);
    }
    for (int32_t i = static_cast<int32_t>(m_arrFadingFrames.GetCount()) - 1; i >= 0; --i) {
        const TRefPtr<CGLevelFrame> f(m_arrFadingFrames.GetAt(static_cast<uint32_t>(i)));
        if (!f) continue;
        updateOnce(f, true);
        const uint32_t at = static_cast<uint32_t>(i);
        if (f->GetFadeState() == 0 && m_arrFadingFrames.GetAt(at) == f) m_arrFadingFrames.RemoveRefAt(at);
    }
}

// Each frame is drawn once per tick, in the first place that names it: the active frame, then the
// frames fading out, then (in the top layer) the root.
bool CGLevel::Render(CGERenderer* renderer) {
    bool drawn = false;
    if (m_pActiveFrame) drawn = m_pActiveFrame->Render(renderer);
    for (uint32_t i = 0; i < m_arrFadingFrames.GetCount(); ++i) {
        CGLevelFrame* f = m_arrFadingFrames.GetAt(i);
        if (f != m_pActiveFrame && IndexOfFrame(m_arrFadingFrames, f) == static_cast<int32_t>(i))
            f->Render(renderer);
    }
    return drawn;
}

bool CGLevel::RenderTopLayer(CGERenderer* renderer) {
    // The active frame draws the root already when it is the root or draws with it as its parent.
    const bool rootWithActive =
        m_pActiveFrame &&
        (m_pActiveFrame == m_pRootFrame ||
         (m_pActiveFrame->m_blDrawWithParent && m_pActiveFrame->PeekParentFrame() == m_pRootFrame));
    const bool rootDrawn = rootWithActive || IndexOfFrame(m_arrFadingFrames, m_pRootFrame) >= 0;
    if (m_pRootFrame && !m_blInventoryDrawnByGUI && !rootDrawn) m_pRootFrame->Render(renderer);
    if (m_pActiveFrame) m_pActiveFrame->RenderTopLayer(renderer);
    if (m_pRootFrame && !rootWithActive) m_pRootFrame->RenderTopLayer(renderer);
    return m_pLogicVM ? m_pLogicVM->Render(renderer) : false;
}

bool CGLevel::ExecSysCommand(const char16_t* id) {
    if (!m_pLogicVM || !m_blLogicActive || !m_blSysCommandsEnabled) return false;
    const auto cmd = TRefPtr<CGSysCommand>::Adopt(FindSysCommand(id));
    if (!cmd) return false;
    bool result = false;
    if (!(cmd->GetCmdFlags() & kSysCmdFlagDisabled)) {
        if (cmd->GetCmdFlags() & kSysCmdFlagOneTime) {
            cmd->SetCmdFlags(cmd->GetCmdFlags() | kSysCmdFlagDisabled);
            if (m_pGUIManager) m_pGUIManager->OnSysCommandDisabled(cmd->GetCmdID().GetText());
        }
        // The command is held: its own events may replace or delete it.
        result = cmd->Execute(m_pLogicVM, m_pRootFrame);
    }
    return result;
}

bool CGLevel::ExecSkipCommand() {
    return m_pLogicVM && m_blLogicActive && m_pLogicVM->IsUILogicEnabled() && ExecSysCommand(kSysCmdBtnSkip);
}

bool CGLevel::ExecHelpCommand() {
    return m_pLogicVM && m_blLogicActive && m_pLogicVM->IsUILogicEnabled() && ExecSysCommand(kSysCmdBtnHelp);
}

bool CGLevel::ExecBackCommand() {
    return m_pLogicVM && m_blLogicActive && m_pLogicVM->IsUILogicEnabled() && ExecSysCommand(kSysCmdBtnBack);
}

bool CGLevel::CanSave() {
    return !m_pLogicVM || m_pLogicVM->CanSave();
}

bool CGLevel::OnChanelData(CGChanelData* packet, const char16_t* address) {
    return m_pLogicVM && m_pLogicVM->OnChanelData(address, packet);
}

} // namespace DI20
