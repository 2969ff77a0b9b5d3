// The screens as the game host reaches them: the main menu, the in-game border, the players and
// enter-name screens, the message box and the loading screen. Screens not built here answer as the stand-in
// does (not shown). Every screen it makes gets the host it was handed.
#pragma once

#include "game/screens/game_screens_api.h"
#include "game/screens/gui_wnd_game_border.h"
#include "game/screens/gui_wnd_main.h"

#include <memory>

class CGameScreens : public CNoGameScreens {
public:
    CGameScreens();
    ~CGameScreens() override;
    CGameScreens(const CGameScreens&) = delete;
    CGameScreens& operator=(const CGameScreens&) = delete;

    void AttachHost(IScreenHost* host) override;

    bool ShowMainMenu(bool fadeIn) override;
    void CloseMainMenu() override;
    void UpdateMainMenuTexts() override;
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t wndFlags) override;
    int32_t ShowPlayers() override;
    bool ShowBorder(DI20::CGLevelFrame* rootFrame) override;
    void CloseBorder() override;
    void UpdateMapButton(DI20::CGLevelFrame* frame) override { m_border.UpdateMapButton(frame); }
    void EnableMapButton() override { m_border.EnableMapButton(); }
    void AddBookSheet() override { m_border.AddBookSheet(); }
    void ShowNoHintMessage(const char16_t* key) override { m_border.ShowNoHintMessage(key); }
    bool CanShowAchievement() override { return m_border.CanShowAchievement(); }
    void ShowAchievement(uint32_t mask) override { m_border.ShowAchievement(mask); }
    void SetMoviePlaying(bool playing) override { m_border.m_blMoviePlaying = playing; }
    bool RequestBorderExit() override { return m_border.RequestExit(); }
    DI20::CGUIControlDataBlock* TakeBorderDataBlock() override;
    bool ApplyBorderDataBlock(DI20::CGUIControlDataBlock* block) override;
    bool ShowLoading() override;
    bool SetLoadingProgress(float progress) override;
    void CloseLoading() override;

    bool AskDifficulty(int32_t& choice) override;
    // Its result: 1 OK, 0 Cancel, -1 left with Esc; 0 also when it did not show.
    int32_t ShowDifficulty() override;
    int32_t ShowMovie(const char16_t* fileName) override;
    int32_t ShowEndScreen() override;
    // The map of the chapter the profile plays (the bonus chapter's or the main one); its loop's
    // result, 0 when it did not show.
    int32_t ShowMap();
    int32_t ShowMap(bool bonusChapter) override;
    int32_t ShowAbout() override;
    int32_t ShowMoreGames() override;
    bool ShowExtras(bool showUnlock) override;
    int32_t ShowAchievements() override;
    int32_t ShowPause() override;
    int32_t ShowStoryBook(bool fromMenu) override;
    int32_t ShowStoryBook() override { return ShowStoryBook(false); }
    int32_t ShowOptions() override;
    int32_t ShowLanguage(DI20::CGString& folder) override;
    int32_t ShowGuide() override;
    int32_t ShowEnterName(DI20::CGString& name) override;

    CGUIWndMain& MainMenu() { return m_main; }
    CGUIWndGameBorder& Border() { return m_border; }
    CGUIWndLoading* PeekLoading() const { return m_pLoading.get(); }

protected:
    // The host handed over (borrowed), or null; its GUI manager, or null.
    IScreenHost* PeekHost() const { return m_pHost; }
    DI20::CGUIManager3* PeekManager() const;

private:
    IScreenHost* m_pHost = nullptr;
    CGUIWndMain m_main;
    CGUIWndGameBorder m_border;
    std::unique_ptr<CGUIWndLoading> m_pLoading;
};
