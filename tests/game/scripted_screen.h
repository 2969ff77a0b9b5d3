// A screen driven by a test: the test's stand-in controls are added when its window is attached,
// and the test's steps run one per GUI update while the window is still and no fade runs.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_handler.h"
#include "game/screens/screen_host_api.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace screentest {

// A screen that gets the test's stand-in controls when its window is attached and runs the test's
// steps, one per GUI update while its window is still.
template <class Screen>
class CScriptedScreen : public Screen {
public:
    using Screen::Screen;
    bool Attach(DI20::CGUIControl3* control) override {
        if (!Screen::Attach(control)) return false;
        control->SetHandlerFlags(control->GetHandlerFlags() | DI20::GUI_HANDLER_ON_UPDATE);
        for (auto& [parentPath, child] : standIns) {
            DI20::CGUIControl3* parent = control->FindByPath(parentPath.c_str(), nullptr);
            if (parent == nullptr) continue;
            parent->AddChild(child);
            parent->Release();
        }
        return true;
    }
    int32_t OnUpdate(float) override {
        if (this->PeekControl() == nullptr || this->PeekControl()->GetFadeState() != DI20::GUI_FADE_NONE ||
            this->m_pHost->IsFadeActive())
            return 0;
        if (m_nStep < steps.size()) steps[m_nStep++](*this);
        return 0;
    }
    void Command(const char16_t* id, const char16_t* userCmd = nullptr) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = DI20::c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(id);
        if (userCmd != nullptr) message.m_strUserCmdID.Assign(userCmd);
        this->OnGUIMessage(message);
    }
    void Key(int32_t msgId) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        this->OnGUIMessage(message);
    }

    std::vector<std::pair<std::u16string, DI20::CGUIControl3*>> standIns; // parent path, control (borrowed)
    std::vector<std::function<void(CScriptedScreen&)>> steps;

private:
    size_t m_nStep = 0;
};

template <class T>
T* AddControl(DI20::CGUIControl3* parent, T* control, const char16_t* id) {
    control->SetID(id);
    parent->AddChild(control);
    control->Release();
    return control;
}

} // namespace screentest
