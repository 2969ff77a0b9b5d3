// Answers screens that the game opens by itself: test actions run from the main loop's passes,
// each once its window is loaded, shown and still (no show or hide animation, no host fade), with
// the window's own message path for Commands and Esc.
#pragma once

#include "engine/core/ref_counter.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "game/host/main_logic.h"
#include "game/host/main_window.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

class CWindowSteps {
public:
    using Action = std::function<void(DI20::CGUIWnd3&)>;

    explicit CWindowSteps(const CMainLogic* host) : m_pHost(host) {
        SetLoopPassHook(&CWindowSteps::Pass, this);
    }
    ~CWindowSteps() { SetLoopPassHook(nullptr, nullptr); }
    CWindowSteps(const CWindowSteps&) = delete;
    CWindowSteps& operator=(const CWindowSteps&) = delete;

    CWindowSteps& Then(const char16_t* wndId, Action action) {
        m_steps.push_back({wndId, std::move(action)});
        return *this;
    }
    size_t Done() const { return m_nDone; }

    // A click's Command as the control passes it to its window (user command, value word).
    static void Command(DI20::CGUIWnd3& wnd, const char16_t* id, const char16_t* userCmd = nullptr,
                        int32_t value = 0) {
        wnd.PostMessage(id, DI20::c_nGUIMsg3_Command, 0, userCmd, value);
    }
    static void Esc(DI20::CGUIWnd3& wnd) { wnd.PostMessage(nullptr, DI20::c_nGUIMsg3_KeyEsc, 0, nullptr, 0); }

private:
    static void Pass(void* user) {
        auto* self = static_cast<CWindowSteps*>(user);
        const CMainLogic* host = self->m_pHost;
        if (self->m_nDone >= self->m_steps.size() || host == nullptr || host->IsFadeActive() ||
            host->PeekGUIManager() == nullptr)
            return;
        auto& [id, action] = self->m_steps[self->m_nDone];
        auto wnd = DI20::TRefPtr<DI20::CGUIWnd3>::Adopt(host->PeekGUIManager()->FindWnd(id.c_str()));
        if (!wnd || wnd->GetFadeState() != DI20::GUI_FADE_NONE ||
            !(wnd->GetGUIFlags() & DI20::GUI_FLAG_VISIBLE))
            return;
        ++self->m_nDone;
        action(*wnd);
    }

    const CMainLogic* m_pHost;
    std::vector<std::pair<std::u16string, Action>> m_steps;
    size_t m_nDone = 0;
};

} // namespace gametest
