// The screens as the game host and the screens themselves use them: the main menu, the in-game
// border, the message box, the loading screen, the full-screen screens (difficulty, players, movie,
// story book, end) and the screens the menu and the border open. The host holds one IGameScreens
// and hands itself to it; until the screens exist, CNoGameScreens stands in: every window fails to
// load, so every show answers 0 or false and nothing is drawn.
#pragma once

#include <cstdint>

namespace DI20 {
class CGLevelFrame;
class CGString;
class CGUIControlDataBlock;
} // namespace DI20

class IScreenHost;

// Message-box answers (buttons of the mask).
enum : int32_t {
    kMsgBoxOK = 1,
    kMsgBoxYes = 2,
    kMsgBoxNo = 4,
    kMsgBoxEsc = 8,
};

class IGameScreens {
public:
    virtual ~IGameScreens() = default;

    // Main menu: shown with or without its fade-in; closed; its texts refreshed (language, player).
    virtual bool ShowMainMenu(bool fadeIn) = 0;
    virtual void CloseMainMenu() = 0;
    virtual void UpdateMainMenuTexts() = 0;

    // In-game border, shown on the level's root (inventory) frame.
    virtual bool ShowBorder(DI20::CGLevelFrame* rootFrame) = 0;
    virtual void CloseBorder() = 0;
    virtual void UpdateMapButton(DI20::CGLevelFrame* frame) = 0;
    virtual void EnableMapButton() = 0;
    virtual void AddBookSheet() = 0;
    virtual void ShowNoHintMessage(const char16_t* key) = 0;
    // No modal screen, no movie, none of its pop-up or black-bar panels visible.
    virtual bool CanShowAchievement() = 0;
    virtual void ShowAchievement(uint32_t mask) = 0;
    virtual void SetMoviePlaying(bool playing) = 0;
    // The border's exit path (save and leave the level); false when it could not start.
    virtual bool RequestBorderExit() = 0;
    // The border window's GUI data block (a new block the caller deletes), or null.
    virtual DI20::CGUIControlDataBlock* TakeBorderDataBlock() = 0;
    virtual bool ApplyBorderDataBlock(DI20::CGUIControlDataBlock* block) = 0;

    // The message box: its answer (kMsgBox...), 0 when its window does not load.
    virtual int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                                   int32_t wndFlags) = 0;

    // The loading screen (no loop of its own).
    virtual bool ShowLoading() = 0;
    // False when the load is to stop (a quit arrived).
    virtual bool SetLoadingProgress(float progress) = 0;
    virtual void CloseLoading() = 0;

    // Full-screen screens; each answers 0 when its window does not load.
    virtual int32_t ShowDifficulty() = 0;
    virtual int32_t ShowPlayers() = 0;
    virtual int32_t ShowMovie(const char16_t* fileName) = 0;
    virtual int32_t ShowStoryBook() = 0;
    virtual int32_t ShowEndScreen() = 0;

    // The screens the main menu and the border open.
    // The difficulty question: true with the choice (0 casual, 1 advanced, 2 hard) on OK.
    virtual bool AskDifficulty(int32_t& choice) = 0;
    // The bonus chapter's map or the main one; its loop's result, 0 when it did not show.
    virtual int32_t ShowMap(bool bonusChapter) = 0;
    virtual int32_t ShowAbout() = 0;
    virtual int32_t ShowMoreGames() = 0;
    // The extras screen, announcing the bonus chapter's unlock when asked; true when it closed
    // through its play button (the bonus chapter is to start).
    virtual bool ShowExtras(bool showUnlock) = 0;
    virtual int32_t ShowAchievements() = 0;
    // The pause screen of a running level: its result (CGUIWndPause::kContinue, kExit), 0 when
    // not shown.
    virtual int32_t ShowPause() = 0;
    // The story book from the menu or not (a level, the scenario); its result, 0 when not shown.
    virtual int32_t ShowStoryBook(bool fromMenu) = 0;
    // The options screen: the loop's result, 0 when not shown.
    virtual int32_t ShowOptions() = 0;
    // The language screen with the folder as its selection; the folder chosen (unchanged when
    // cancelled or not shown).
    virtual int32_t ShowLanguage(DI20::CGString& folder) = 0;
    // The strategy guide: its closing byte, 0 when not shown.
    virtual int32_t ShowGuide() = 0;
    // The enter-name screen: its result (kMsgBoxYes with the name, No, Esc), 0 when not shown.
    virtual int32_t ShowEnterName(DI20::CGString& name) = 0;

    // The host the screens serve (null: none); the host hands itself over when it takes the
    // screens and takes itself back when it leaves them. Screens left behind close and reach no
    // host.
    virtual void AttachHost(IScreenHost* host) = 0;
};

// Loads nothing: every show fails, the border never allows a pop-up.
class CNoGameScreens : public IGameScreens {
public:
    bool ShowMainMenu(bool) override { return false; }
    void CloseMainMenu() override {}
    void UpdateMainMenuTexts() override {}
    bool ShowBorder(DI20::CGLevelFrame*) override { return false; }
    void CloseBorder() override {}
    void UpdateMapButton(DI20::CGLevelFrame*) override {}
    void EnableMapButton() override {}
    void AddBookSheet() override {}
    void ShowNoHintMessage(const char16_t*) override {}
    bool CanShowAchievement() override { return false; }
    void ShowAchievement(uint32_t) override {}
    void SetMoviePlaying(bool) override {}
    bool RequestBorderExit() override { return false; }
    DI20::CGUIControlDataBlock* TakeBorderDataBlock() override { return nullptr; }
    bool ApplyBorderDataBlock(DI20::CGUIControlDataBlock*) override { return false; }
    int32_t ShowMessageBox(const char16_t*, const char16_t*, int32_t, int32_t) override { return 0; }
    bool ShowLoading() override { return false; }
    bool SetLoadingProgress(float) override { return true; }
    void CloseLoading() override {}
    int32_t ShowDifficulty() override { return 0; }
    int32_t ShowPlayers() override { return 0; }
    int32_t ShowMovie(const char16_t*) override { return 0; }
    int32_t ShowStoryBook() override { return 0; }
    int32_t ShowEndScreen() override { return 0; }
    bool AskDifficulty(int32_t&) override { return false; }
    int32_t ShowMap(bool) override { return 0; }
    int32_t ShowAbout() override { return 0; }
    int32_t ShowMoreGames() override { return 0; }
    bool ShowExtras(bool) override { return false; }
    int32_t ShowAchievements() override { return 0; }
    int32_t ShowPause() override { return 0; }
    int32_t ShowStoryBook(bool) override { return 0; }
    int32_t ShowOptions() override { return 0; }
    int32_t ShowLanguage(DI20::CGString&) override { return 0; }
    int32_t ShowGuide() override { return 0; }
    int32_t ShowEnterName(DI20::CGString&) override { return 0; }
    void AttachHost(IScreenHost*) override {}
};
