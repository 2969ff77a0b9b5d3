// The screens as the game host reaches them: the main menu, the in-game border, the players and
// enter-name screens, the message box and the loading screen. Screens not built here answer as the stand-in
// does (not shown). Every screen it makes gets the host it was handed; without a host it makes none
// and answers as the stand-in does. The main menu and the border live while the host is attached.
#pragma once

#include "game/screens/game_screens_api.h"

#include <memory>

namespace DI20 {
class CGUIManager3;
} // namespace DI20

class CGUIWndGameBorder;
class CGUIWndLoading;
class CGUIWndMain;

class CGameScreens : public CNoGameScreens {
public:
    CGameScreens();
    ~CGameScreens() override;
    CGameScreens(const CGameScreens&) = delete;
    CGameScreens& operator=(const CGameScreens&) = delete;

    // Makes the main menu and the border for the host; the screens of a host that leaves (for
    // another or for none) are closed first.
    void AttachHost(IScreenHost* host) override;

    bool ShowMainMenu(bool fadeIn) override;
    void CloseMainMenu() override;
    void UpdateMainMenuTexts() override;
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t wndFlags) override;
    int32_t ShowPlayers() override;
    bool ShowBorder(DI20::CGLevelFrame* rootFrame) override;
    void CloseBorder() override;
    void UpdateMapButton(DI20::CGLevelFrame* frame) override;
    void EnableMapButton() override;
    void AddBookSheet() override;
    void ShowNoHintMessage(const char16_t* key) override;
    bool CanShowAchievement() override;
    void ShowAchievement(uint32_t mask) override;
    void SetMoviePlaying(bool playing) override;
    bool RequestBorderExit() override;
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

    // The main menu and the border (borrowed), null while no host is attached.
    CGUIWndMain* PeekMainMenu() const { return m_pMain.get(); }
    CGUIWndGameBorder* PeekBorder() const { return m_pBorder.get(); }
    CGUIWndLoading* PeekLoading() const { return m_pLoading.get(); }

protected:
    // The host handed over (borrowed), or null; its GUI manager. Only with a host.
    IScreenHost* PeekHost() const { return m_pHost; }
    DI20::CGUIManager3* PeekManager() const;

private:
    // Closes the screens of the host that leaves.
    void CloseHostScreens();

    IScreenHost* m_pHost = nullptr;
    std::unique_ptr<CGUIWndMain> m_pMain;
    std::unique_ptr<CGUIWndGameBorder> m_pBorder;
    std::unique_ptr<CGUIWndLoading> m_pLoading;
};
