// What the screens need of the game host: its services, the player's profile, the modal fade and the
// message box, the game states they read and set, the settings they change and the nested loop a
// modal screen runs in. The game host implements it and hands itself to the screens' manager; every
// screen gets it when it is made. Tests drive the screens through a host of their own.
#pragma once

#include <cstdint>

namespace DI20 {
class CBookProgress;
class CGERenderer;
class CGLevel;
class CGSGPosition;
class CGSndManager;
class CGStrategyGuideXML;
class CGUIManager3;
class CLangXmlParser;
class CStrLocTable;
} // namespace DI20

class CUserProfile;

// Game states.
enum : int32_t {
    GS_None = 0,
    GS_Logo1FadeIn = 1,
    GS_Logo1Shown = 2,
    GS_Logo1FadeOut = 3,
    GS_Logo2FadeIn = 4,
    GS_Logo2Shown = 5,
    GS_Logo2FadeOut = 6,
    GS_LogoMovie = 7,
    GS_LogoMovieDone = 8,
    GS_MainMenu = 9,
    GS_MainMenuEnter = 10,
    GS_ScenarioStep = 11,
    GS_Level = 12,
    GS_ScenarioMovie = 13,
    GS_ScenarioBook = 14,
};

// A modal screen as its nested loop sees it: the loop runs while the open count is above 0.
class IModalLoopWindow {
public:
    virtual int32_t GetModalCount() const = 0;

protected:
    ~IModalLoopWindow() = default;
};

class IScreenHost {
public:
    // ---- Services (borrowed; null before start-up) ----
    virtual DI20::CGUIManager3* PeekGUIManager() const = 0;
    virtual DI20::CGSndManager* PeekSoundManager() const = 0;
    virtual DI20::CGERenderer* PeekRenderer() const = 0;
    virtual DI20::CGLevel* PeekLevel() const = 0;
    virtual DI20::CStrLocTable* PeekSettings() const = 0;
    virtual DI20::CLangXmlParser* PeekLanguages() const = 0;
    // The strategy guide, loaded on first use (borrowed).
    virtual DI20::CGStrategyGuideXML* GetGuideDocument() = 0;
    // Makes the data folder current.
    virtual bool EnterDataFolder() = 0;

    // ---- The nested loops ----
    // A modal screen's loop: runs while its modal count is above 0 and no quit was taken; the
    // last update's result.
    virtual int32_t RunScreenLoop(IModalLoopWindow* window) = 0;
    // Takes every waiting message; -1 when a quit arrived, else 0.
    virtual int32_t PumpScreenMessages() = 0;
    // Sets the frame timer's last step to now.
    virtual void RestartScreenTimer() = 0;
    // A modal fade in or out (with its own loop); the loop's result.
    virtual int32_t ModalFade(bool fadeIn, bool restartTimer) = 0;
    // The message box: its answer (kMsgBox...), 0 when it does not show.
    virtual int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                                   int32_t wndFlags) = 0;
    virtual void RenderFrame() = 0;
    virtual bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) = 0;

    // ---- Flags, clocks, states ----
    virtual bool IsFadeActive() const = 0;
    // Keeps the fade drawn (dark after a fade out) until the next fade.
    virtual void SetFadeActive(bool active) = 0;
    virtual bool IsInputEnabled() const = 0;
    virtual bool IsQuitRequested() const = 0;
    virtual bool IsQuitting() const = 0;
    virtual bool IsLevelCompleting() const = 0;
    virtual double GetTotalPlayTime() const = 0;
    virtual int32_t GetGameState() const = 0;
    virtual void SetGameState(int32_t state) = 0;
    virtual void CleanCurGameState() = 0;
    virtual void SetScenarioStepDue(bool due) = 0;
    virtual void QuitWithFade() = 0;
    virtual bool CanUseWindowedMode() = 0;
    virtual float GetScreenWidth() const = 0;
    virtual float GetScreenHeight() const = 0;

    // ---- Settings ----
    virtual bool IsNoSound() const = 0;
    virtual void SetNoSound(bool noSound) = 0;
    virtual bool SetLanguage(const char16_t* name) = 0;
    virtual bool SaveSettings() = 0;
    virtual const char16_t* GetLanguageFolderName() const = 0;
    virtual const char16_t* GetLanguageExtrasFolder() const = 0;
    virtual void OpenMoreGamesLink() = 0;

    // ---- Profiles ----
    virtual CUserProfile* PeekProfile() const = 0;
    virtual void SetCurrentProfile(CUserProfile* profile) = 0;
    virtual bool ChooseProfile(bool showPlayers) = 0;
    virtual bool SetBookProgress(const DI20::CBookProgress& progress) = 0;
    virtual bool SetGuidePosition(const DI20::CGSGPosition& position) = 0;

    // ---- The running level ----
    virtual bool UserSaveCurLevel() = 0;
    // The last save of the running level was tried and not written; cleared when a level loads or
    // a save works. A user folder that cannot be used keeps nothing, and fails no save.
    virtual bool IsLevelSaveFailed() const = 0;
    virtual bool UseHint() = 0;
    virtual bool GoToFrame(const char16_t* path) = 0;
    virtual void ExitLevelAndQuit() = 0;
    virtual void QueueAchievement(uint32_t mask, float delay) = 0;

protected:
    ~IScreenHost() = default;
};
