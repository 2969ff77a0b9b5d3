// What the screens' suites share: the real screens with the difficulty question, the message box
// and the enter-name screen answered as a test sets, a screen that runs a test's steps from its
// GUI updates, and a started host with the window files of the menu and the message box.
#pragma once

#include "engine/core/utf_convert.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "game/screens/game_screens.h"
#include "game/screens/gui_wnd_game_border.h"
#include "game/screens/gui_wnd_main.h"
#include "tests/fixtures/game/window_builder.h"
#include "tests/game/main_logic_fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace screentest {

using DI20::c_nGUIMsg3_Command;
using DI20::c_nGUIMsg3_KeyEsc;
using gametest::CMainLogicTest;
using gametest::CWindowBuilder;

// The screens with the difficulty question and the message box answered as a test sets.
class CTestScreens : public CGameScreens {
public:
    bool AskDifficulty(int32_t& choice) override {
        asked.push_back("Difficulty");
        choice = difficulty;
        return difficultyOK;
    }
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t flags) override {
        if (realBox) return CGameScreens::ShowMessageBox(text, caption, buttons, flags);
        asked.push_back(DI20::Utf16ToUtf8(text));
        lastCaption = caption != nullptr ? DI20::Utf16ToUtf8(caption) : "";
        lastFlags = static_cast<uint32_t>(flags);
        if (onMessageBox) onMessageBox();
        return answer;
    }
    std::vector<std::string> asked;
    int32_t difficulty = 0;
    bool difficultyOK = false;
    int32_t answer = kMsgBoxNo;
    std::string lastCaption;
    uint32_t lastFlags = 0;
    std::function<void()> onMessageBox;
    bool realBox = false;
    // The enter-name answers in order (result, name); Esc once they run out.
    std::vector<std::pair<int32_t, std::string>> names;
    bool realEnterName = false;
    int32_t ShowEnterName(DI20::CGString& name) override {
        if (realEnterName) return CGameScreens::ShowEnterName(name);
        asked.push_back("EnterName");
        if (names.empty()) return kMsgBoxEsc;
        auto [result, text] = names.front();
        names.erase(names.begin());
        name.Assign(DI20::Utf8ToUtf16(text).c_str());
        return result;
    }
    // The pause screen: counted, answered by the test when it sets an answer.
    int pauses = 0;
    std::function<int32_t()> onPause;
    int32_t ShowPause() override {
        ++pauses;
        return onPause ? onPause() : CGameScreens::ShowPause();
    }
};

// A screen that runs the test's steps, one per GUI update while it is shown and still.
template <class Screen>
class CScripted : public Screen {
public:
    using Screen::Screen;
    bool Attach(DI20::CGUIControl3* control) override {
        if (!Screen::Attach(control)) return false;
        control->SetHandlerFlags(control->GetHandlerFlags() | DI20::GUI_HANDLER_ON_UPDATE);
        return true;
    }
    // Each step waits for the window's show or hide animation to end.
    int32_t OnUpdate(float) override {
        if (this->PeekControl() == nullptr || this->PeekControl()->GetFadeState() != DI20::GUI_FADE_NONE)
            return 0;
        if (m_nStep < steps.size()) steps[m_nStep++](*this);
        return 0;
    }
    void Command(const char16_t* id) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = c_nGUIMsg3_Command;
        message.m_strCtrlID.Assign(id);
        this->OnGUIMessage(message);
    }
    void Key(int32_t msgId) {
        DI20::CGUIMessageRecord message;
        message.m_nMsgID = msgId;
        this->OnGUIMessage(message);
    }
    std::vector<std::function<void(CScripted&)>> steps;

private:
    size_t m_nStep = 0;
};
using CScriptedBox = CScripted<CGUIWndMessageBox>;

class CScreensTest : public CMainLogicTest {
protected:
    CMainLogic& Start(bool gl = false) { return RunWithScreens(&m_real, gl); }
    void TearDown() override {
        m_real.CloseMainMenu();
        m_real.CloseBorder();
        m_real.CloseLoading();
        CMainLogicTest::TearDown();
    }
    std::string Data() const { return m_temp.Abs("prog/Common/data"); }
    void WriteMessageBox() {
        CWindowBuilder box(u"wnd_msgbox");
        box.Text(u"stext_caption");
        box.Text(u"stext_msgbox");
        for (const char16_t* id : {u"btn_ok", u"btn_yes", u"btn_no"})
            box.Button(id);
        ASSERT_TRUE(box.SaveTo(Data(), "wnd_msgbox.wnd"));
    }
    void WriteMainMenu() {
        CWindowBuilder menu(u"wnd_mainmenu");
        menu.Text(u"stext_version");
        menu.Text(u"stext_welcome", menu.Container(u"container_buttons"));
        for (const char16_t* id : {u"btn_play", u"btn_language", u"btn_exit"})
            menu.Button(id);
        ASSERT_TRUE(menu.SaveTo(Data(), "wnd_mainmenu.wnd"));
    }
    std::string MenuText(const char16_t* path) {
        DI20::CGUIControl3* control = m_logic->PeekGUIManager()->FindControl(path, nullptr);
        if (control == nullptr) return "(none)";
        const char16_t* text = control->GetText();
        std::string out = text != nullptr ? DI20::Utf16ToUtf8(text) : "";
        control->Release();
        return out;
    }

    CTestScreens m_real;
};

} // namespace screentest
