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

    // The difficulty question: true with the choice (0 casual, 1 advanced, 2 hard) on OK.
    virtual bool AskDifficulty(int32_t& choice);
    // Its result: 1 OK, 0 Cancel, -1 left with Esc; 0 also when it did not show.
    int32_t ShowDifficulty() override;
    int32_t ShowMovie(const char16_t* fileName) override;
    int32_t ShowEndScreen() override;
    // The map of the chapter the profile plays (the bonus chapter's or the main one); its loop's
    // result, 0 when it did not show.
    int32_t ShowMap();
    int32_t ShowAbout();
    int32_t ShowMoreGames();

    // The enter-name screen: its result (kMsgBoxYes with the name, No, Esc), 0 when not shown.
    virtual int32_t ShowEnterName(DI20::CGString& name);

    CGUIWndMain& MainMenu() { return m_main; }
    CGUIWndLoading* PeekLoading() const { return m_pLoading.get(); }

private:
    CGUIWndMain m_main;
    std::unique_ptr<CGUIWndLoading> m_pLoading;
};
