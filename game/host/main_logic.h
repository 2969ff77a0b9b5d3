// CMainLogic: the one game host. It owns the engine services (renderer, GUI manager, sound manager,
// fade post effect), the settings, achievement-frame and scenario tables, the language list, the
// current player profile, the running level, the logo picture and movie and the anti-click effect;
// it runs start-up and shutdown, the game states (logos, logo movie, main menu, scenario, level),
// the scenario runner over "script.map", the level's loading, saving and completion, the level's
// commands, the achievements and the anti-click penalty. The entry (main_window.h) drives it
// through IGameHost; the renderer calls it back through IGERenderCallback and the level through
// IUserHandler. The screens are reached through IGameScreens. Main thread only.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/effect.h"
#include "engine/render/render_callback.h"
#include "engine/scene/scene_clients.h"
#include "game/host/host_state.h"
#include "game/screens/game_screens_api.h"
#include "game/screens/screen_host_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace DI20 {
class CBookProgress;
class CGCmdStringEvent;
class CGSGPosition;
class CGStrategyGuideXML;
class CGERFadePostEffect;
class CGERTexture;
class CGFile;
class CGLevel;
class CGMovie;
class CGSndManager;
class CGUIManager3;
class CLangXmlParser;
class CStrLocTable;
} // namespace DI20

class CGUIWndSaving;
class CUserProfile;

// Scenario step kinds.
enum : int32_t {
    SK_None = -1,
    SK_Level = 0,
    SK_Movie = 1,
    SK_Book = 2,
    SK_Next = 3,
    SK_LoadingScreen = 4,
    SK_SurveyComplete = 5,
    SK_MainGameOver = 6,
    SK_BonusGameOver = 7,
};

// The anti-click effect's handler: it notes the effect's completion event.
class CAntiClickeffect : public DI20::IGEffectExternalHandler {
public:
    CAntiClickeffect() = default;
    ~CAntiClickeffect();
    CAntiClickeffect(const CAntiClickeffect&) = delete;
    CAntiClickeffect& operator=(const CAntiClickeffect&) = delete;

    void OnEffectCleared() override {}
    // Kind 0 with command -1 (the effect's completion): ended, and the event processed.
    void OnEffectEvent(DI20::CGEffect* effect, DI20::CGEffectEvent* event) override;

    // Holds the effect (with a reference; null drops it) and becomes its external handler.
    void SetEffect(DI20::CGEffect* effect);
    DI20::CGEffect* PeekEffect() const { return m_pEffect; }

    bool m_blEnded = false;

private:
    DI20::TRefPtr<DI20::CGEffect> m_pEffect;
};

// Loads the logo movie (file, renderer, sound manager, GUI manager as the resource host); a new
// movie with one reference, or null.
using LogoMovieLoader = DI20::CGMovie* (*)(const char16_t* fileName, DI20::CGERenderer* renderer,
                                           DI20::CGSndManager* sound, DI20::CGUIManager3* gui);
// The loader in use (LoadMovieFile by default); null restores the default.
void SetLogoMovieLoader(LogoMovieLoader loader);
LogoMovieLoader GetLogoMovieLoader();

class CMainLogic : public CHostState,
                   public DI20::IGERenderCallback,
                   public DI20::IUserHandler,
                   public IScreenHost {
public:
    // Folders as the host state fixes them; a user folder that cannot be used turns the log off
    // and every user-file write into a refusal (one line on the standard error stream).
    CMainLogic();
    ~CMainLogic() override;
    CMainLogic(const CMainLogic&) = delete;
    CMainLogic& operator=(const CMainLogic&) = delete;

    // ---- IGameHost ----
    bool HasLevel() const override { return m_pLevel != nullptr; }
    bool IsLevelExitRequested() const override { return m_blLevelExitRequested; }
    bool StartupInit(HINSTANCE instance, HWND window) override;
    bool OnGameStart() override;
    void OnGameExit() override;
    void ExitCleanUp() override;
    int32_t Update(float step) override;
    void RenderFrame() override;
    void OnActivate(bool active) override;
    bool ApplyRendererCursor() override;
    void SetDefaultCursor() override;
    bool GetMinMaxInfo(MINMAXINFO* info) override;
    void RecordMousePosition(int32_t x, int32_t y) override;
    void MarkMouseOutside() override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool OnChar(char16_t ch, uint32_t repeat, uint32_t flags) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnRButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnRButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    void ToggleFullScreen() override;
    bool RequestLevelExit() override;

    // ---- IScreenHost: the calls it shares with IGameHost, and the entry's nested loops ----
    bool IsQuitRequested() const override { return CHostState::IsQuitRequested(); }
    bool IsQuitting() const override { return CHostState::IsQuitting(); }
    double GetTotalPlayTime() const override { return CHostState::GetTotalPlayTime(); }
    int32_t RunScreenLoop(IModalLoopWindow* window) override;
    int32_t PumpScreenMessages() override;
    void RestartScreenTimer() override;

    // ---- IGERenderCallback ----
    bool EnterShaderFolder(bool blWindowed) override;
    bool EnterDataFolder() override;
    void OnFreeResources(DI20::CGERenderer* pRenderer, int32_t nResType) override;
    void OnRecreateResources(DI20::CGERenderer* pRenderer, int32_t nResType) override;
    void SetDefaultRenderStates(DI20::CGERenderer* pRenderer) override;
    void FillDisplaySettings(DI20::CGERenderer* pRenderer, DI20::CGERDisplaySettings* pSettings) override;
    int32_t GetCursorResourceID(const char16_t* szCursorName, const char16_t* szFileName) override;
    bool OverrideClientSize(int32_t* pnWidth, int32_t* pnHeight) override;

    // ---- IUserHandler ----
    bool HandleUserEvent(DI20::CGEvent* event) override;
    void OnInsideHint(DI20::CGLevelObject* object, bool automatic) override;
    void OnLevelClick(uint32_t resultFlags, float x, float y, uint32_t mouseFlags) override;
    void OnExecPredicate(DI20::CGLogicPredicate* predicate) override;
    void OnCurrentFrameChanged(DI20::CGLevelFrame* frame) override;
    void OnUILogicChanged(DI20::CGLogicVM* vm) override;

    // ---- Settings, language, links ----
    bool SetLanguage(const char16_t* name) override;
    bool SaveSettings() override;
    void OpenMoreGamesLink() override;
    DI20::CStrLocTable* PeekSettings() const override { return m_pSettings; }
    // The languages of "languages.xml" (borrowed), or null.
    DI20::CLangXmlParser* PeekLanguages() const override { return m_pLanguages; }
    const char16_t* GetLanguageFolderName() const override { return m_strLanguage.GetText(); }
    const char16_t* GetLanguageExtrasFolder() const override { return m_strLanguageExtras.GetText(); }
    bool IsUserFolderUsable() const { return m_blUserFolderUsable; }
    bool IsNoSound() const override { return m_blNoSound; }
    void SetNoSound(bool noSound) override { m_blNoSound = noSound; }

    // ---- Game states ----
    void SetGameState(int32_t state) override;
    void CleanCurGameState() override;
    int32_t GetGameState() const override { return m_nGameState; }
    void QuitWithFade() override;
    bool CanUseWindowedMode() override;
    // GUI coordinates of a window point.
    DI20::CGVec2 ScreenToGUI(float x, float y);
    void SetTimeScale(float scale) { m_fTimeScale = scale; }
    // The screen size measured at start-up.
    float GetScreenWidth() const override { return m_fScreenWidth; }
    float GetScreenHeight() const override { return m_fScreenHeight; }

    // ---- Scenario ----
    void RunScenarioStep();
    int32_t NextScenarioStep();
    int32_t GetStepKind();
    const char16_t* GetStepData();
    int32_t GetStepDataInt();
    int32_t GetStepMaxBook();
    int32_t RaiseBookChapterCount(int32_t count);
    void SetScenarioStepDue(bool due) override { m_blScenarioStepDue = due; }
    bool IsScenarioStepDue() const { return m_blScenarioStepDue; }
    DI20::CStrLocTable* PeekScenario() const { return m_pScenario; }

    // ---- Level lifecycle ----
    bool LoadLevel(DI20::CGFile& file, const char16_t* name);
    bool UserSaveCurLevel() override;
    bool IsLevelSaveFailed() const override { return m_blLevelSaveFailed; }
    // Leaving the game during a level: quitting, the close time recorded, the level saved (a save
    // that fails is said on the standard error stream), then the quit with its fade.
    void ExitLevelAndQuit() override;
    bool OnLevelComplete(float delay);
    bool IsLevelCompleting() const override;
    bool UseHint() override;
    bool GoToFrame(const char16_t* path) override;
    DI20::CGLevel* PeekLevel() const override { return m_pLevel; }
    // The handler the saver holds while a save runs (borrowed), else null.
    CGUIWndSaving* PeekSaving() const { return m_pSaving; }
    float GetLevelCompleteCountdown() const { return m_fLevelCompleteCountdown; }
    const char16_t* GetCurrentFramePath() const { return m_strCurFramePath.GetText(); }

    // ---- Modal services ----
    int32_t ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                           int32_t wndFlags) override;
    int32_t ModalFade(bool fadeIn, bool restartTimer) override;
    void PlayMovieCommand(const char16_t* fileName);

    // ---- Achievements ----
    void QueueAchievement(uint32_t mask, float delay) override;
    void AdvanceAchievements(bool flush, float dt);
    bool CanShowAchievementNow();
    // The frame has the flag "ShowAchievement" or its path is listed in "Achievements.loc".
    bool FrameAllowsPopUps(DI20::CGLevelFrame* frame);

    // ---- Anti-click penalty ----
    void StartClickPenalty();
    void EndClickPenalty();
    void RenderClickPenalty();
    bool IsPenaltyActive() const { return m_blPenaltyActive; }
    CAntiClickeffect& GetAntiClick() { return m_antiClick; }

    // ---- Profiles ----
    void SetCurrentProfile(CUserProfile* profile) override;
    bool ChooseProfile(bool showPlayers) override;
    bool SetBookProgress(const DI20::CBookProgress& progress) override;
    // Stores the strategy guide's place in the current profile and writes it; false without one.
    bool SetGuidePosition(const DI20::CGSGPosition& position) override;
    // The strategy guide, loaded on first use and kept for the run (empty when "guide.xml" is
    // missing or unreadable); borrowed.
    DI20::CGStrategyGuideXML* GetGuideDocument() override;
    CUserProfile* PeekProfile() const override { return m_pProfile; }

    // ---- Services ----
    DI20::CGERenderer* PeekRenderer() const override { return m_pRenderer; }
    DI20::CGUIManager3* PeekGUIManager() const override { return m_pGUIManager; }
    DI20::CGSndManager* PeekSoundManager() const override { return m_pSndManager; }
    DI20::CGERFadePostEffect* PeekFade() const { return m_pFade; }
    bool IsFadeActive() const override { return m_blFadeActive; }
    // Keeps the fade drawn (dark after a fade out) until the next fade; the border's exit uses it.
    void SetFadeActive(bool active) override { m_blFadeActive = active; }
    // The last mouse position in window and in GUI coordinates (screens read them).
    int32_t GetMouseX() const { return m_nMouseX; }
    int32_t GetMouseY() const { return m_nMouseY; }
    const DI20::CGVec2& GetGUIMousePos() const { return m_vGUIMouse; }
    bool IsInputEnabled() const override { return m_blInputEnabled; }
    DI20::CGMovie* PeekLogoMovie() const { return m_pLogoMovie; }
    DI20::CGERTexture* PeekLogoTexture() const { return m_pLogoTexture; }
    // The screens (not owned; null restores the stand-in that loads nothing). The host hands itself
    // to the screens it takes and takes itself back from the ones it leaves.
    void SetScreens(IGameScreens* screens);
    IGameScreens& Screens() { return *m_pScreens; }

private:
    // States and frame.
    // Stores the state without leaving the old one (logged as every change is).
    void SetStateDirect(int32_t state);
    void LoadLogoTexture(const char16_t* png, const char16_t* jpg);
    void ReleaseLogoTexture();
    void ReleaseLogoMovie();
    void StartLogoMovie();
    void LoadAndPlayLogoMovie();
    void EnterMainMenu(bool fadeIn);
    bool AfterLogoMovie();
    void UpdateLevelState(float dt);
    void DrawPauseVeil();
    bool HasGUIInput() const;
    using GUIButtonHandler = bool (DI20::CGUIManager3::*)(const DI20::CGVec2&, uint32_t);
    // A button event the GUI takes alone (at GUI coordinates, while active with the cursor shown
    // and GUI input on); false, so that the window procedure goes on.
    bool PassButtonToGUI(int32_t x, int32_t y, uint32_t buttons, GUIButtonHandler handler);
    bool IsCursorShown() const;
    void SetCursor(const char16_t* name);
    void RestoreCursorTimer();
    // Scenario.
    const char16_t* StepKey(const char16_t* suffix);
    bool RunLevelStep();
    int32_t ChapterStepCount();
    void ShowFatal(const char16_t* text);
    void ReturnToMenuAfterFailure();
    // Level.
    void ReleaseLevel(bool withProgress);
    void CompletionStep(float dt);
    void ApplySavedGUIState(const char16_t* fileName);
    void ApplyDifficulty();
    void SetFillButtonsRecharge(bool on);
    void CloseOptionWindows();
    // Commands. Each level command string has one handler in the command table.
    struct SCommandArgs;
    struct SCommandEntry;
    static const SCommandEntry* FindCommand(std::u16string_view id);
    bool HandleCommandString(DI20::CGCmdStringEvent* command);
    void CmdSearchEnable(const SCommandArgs& args);
    void CmdSearchDisable(const SCommandArgs& args);
    void CmdSearchComplete(const SCommandArgs& args);
    void CmdMiniGameStart(const SCommandArgs& args);
    void CmdMiniGameComplete(const SCommandArgs& args);
    void CmdAmuletCheck(const SCommandArgs& args);
    void CmdDialogSkipped(const SCommandArgs& args);
    void CmdDialogCheck(const SCommandArgs& args);
    void CmdBook(const SCommandArgs& args);
    void CmdNote(const SCommandArgs& args);
    void CmdFadeOut(const SCommandArgs& args);
    void CmdFadeIn(const SCommandArgs& args);
    void CmdShowMap(const SCommandArgs& args);
    void CmdPlayMovie(const SCommandArgs& args);
    void CmdNamedAchievement(const SCommandArgs& args);
    void SearchAchievements();
    void MiniGameAchievements();
    // A search without hints or a mini-game without skips: counts the run for the chapter and
    // queues firstMask, then the next three masks for 5 and 10 runs in both chapters and for
    // mainChapterGoal runs in the main chapter.
    void QueueFreeRun(int32_t (&runs)[2], int chapter, uint32_t firstMask, int32_t mainChapterGoal);
    bool WriteProfile();
    // A user file that the game's end could not write, said on the standard error stream (its
    // writer has logged the failure): what it holds and its path.
    void SayNotWritten(const std::u16string& what, const std::u16string& file);
    void ReleaseGuideDocument();
    // Folders.
    bool EnterUserFolder();
    bool EnterProgramFolder();
    bool EnterAudioFolder();

    // Services and tables.
    HINSTANCE m_hInstance = nullptr;
    DI20::TRefPtr<DI20::CGERenderer> m_pRenderer;
    DI20::TRefPtr<DI20::CGUIManager3> m_pGUIManager;
    DI20::TRefPtr<DI20::CGSndManager> m_pSndManager;
    DI20::TRefPtr<DI20::CGERFadePostEffect> m_pFade;
    DI20::TRefPtr<DI20::CStrLocTable> m_pSettings;
    DI20::TRefPtr<DI20::CStrLocTable> m_pAchievementFrames;
    DI20::TRefPtr<DI20::CStrLocTable> m_pScenario;
    DI20::TRefPtr<DI20::CLangXmlParser> m_pLanguages;
    DI20::TRefPtr<DI20::CGStrategyGuideXML> m_pGuide;
    CUserProfile* m_pProfile = nullptr;
    DI20::TRefPtr<DI20::CGLevel> m_pLevel;
    DI20::TRefPtr<DI20::CGMovie> m_pLogoMovie;
    DI20::TRefPtr<DI20::CGERTexture> m_pLogoTexture;
    std::unique_ptr<CNoGameScreens> m_pNoScreens;
    IGameScreens* m_pScreens = nullptr;
    CGUIWndSaving* m_pSaving = nullptr; // the saver's own, while it runs
    CAntiClickeffect m_antiClick;

    // Flags and counters.
    bool m_blUserFolderUsable = true;
    bool m_blLevelSaveFailed = false;
    bool m_blInputEnabled = true;
    bool m_blFadeActive = false;
    bool m_blNoSound = false;
    bool m_blScenarioStepDue = false;
    bool m_blPenaltyActive = false;
    int32_t m_nGameState = GS_None;
    float m_fScreenWidth = 0.0f;
    float m_fScreenHeight = 0.0f;
    int32_t m_nWorkAreaWidth = 0;
    int32_t m_nWorkAreaHeight = 0;
    float m_fLevelCompleteCountdown = -1.0f;
    double m_dCompletionWait = 0.0; // seconds the completion spent in a frame without pop-ups
    int32_t m_nMissingLevels = 0;   // levels skipped in a row as missing
    int32_t m_nQuickClicks = 0;
    float m_fQuickClickTimer = 0.0f;
    float m_fLogoHoldTime = 0.0f;
    float m_fLogoU = 1.0f;
    float m_fLogoV = 1.0f;
    int32_t m_nLogoMovieStartDelay = 0;
    float m_fTimeScale = 1.0f;
    int32_t m_nMouseX = 0;
    int32_t m_nMouseY = 0;
    DI20::CGVec2 m_vGUIMouse = {0.0f, 0.0f};
    double m_dCompleteTime = 0.0;

    // Names.
    DI20::CGString m_strLanguage;
    DI20::CGString m_strLanguageExtras;
    DI20::CGString m_strCurFramePath;
};
