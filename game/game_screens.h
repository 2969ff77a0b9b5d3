// The screens as the game host reaches them: the main menu, the players and enter-name screens,
// the message box and the loading screen. Screens not built here answer as the stand-in does (not shown).
#pragma once

#include "game/game_screens_api.h"
#include "game/gui_wnd_main.h"

#include <memory>

class CGameScreens : public CNoGameScreens {
public:
    CGameScreens();
    ~CGameScreens() override;
    CGameScreens(const CGameScreens&) = delete;
    CGameScreens& operator=(const CGameScreens&) = delete;

    bool ShowMainMenu(bool fadeIn) override;
    void CloseMainMenu() override;
    void UpdateMainMenuTexts() override;
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t wndFlags) override;
    int32_t ShowPlayers() override;
    bool ShowLoading() override;
    bool SetLoadingProgress(float progress) override;
    void CloseLoading() override;

    // The difficulty question: true with the choice (0 casual, 1 advanced, 2 hard) on OK. The
    // difficulty screen is not part of this set: false.
    virtual bool AskDifficulty(int32_t& choice) {
        (void)choice;
        return false;
    }

    // The enter-name screen: its result (kMsgBoxYes with the name, No, Esc), 0 when not shown.
    virtual int32_t ShowEnterName(DI20::CGString& name);

    CGUIWndMain& MainMenu() { return m_main; }
    CGUIWndLoading* PeekLoading() const { return m_pLoading.get(); }

private:
    CGUIWndMain m_main;
    std::unique_ptr<CGUIWndLoading> m_pLoading;
};
