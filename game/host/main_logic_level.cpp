// The scenario runner over "script.map" and the level's lifecycle: loading, saving, completion.
#include "engine/core/ascii_case.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "engine/core/wide_format.h"
#include "engine/gui/gui_control.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "game/host/main_logic.h"
#include "game/host/main_window.h"
#include "game/profiles/user_files.h"
#include "game/profiles/user_profile.h"
#include "game/screens/gui_wnd_saving.h"
#include "platform/files/files.h"
#include "platform/files/win_constants.h"

#include <string>

namespace {

// The growth step passed to every in-memory file that holds a whole level, both when a level is
// loaded and when it is saved.
constexpr uint32_t kMemFileGrowStep = 15000000;
// Where the level is drawn on the game screen: inside the border, above the panels.
constexpr DI20::CGRect kLevelScreenRect{12.0f, 60.0f, 1012.0f, 670.0f, 0.0f};
// The level's game mode for each profile difficulty (casual, advanced, hardcore); others play casual.
constexpr int32_t kGameModeByDifficulty[] = {1, 2, 3};

// Maps difficulty 1 to mode 2 and difficulty 2 to mode 3. Every other value, including 0, negative
// values and 3 or more, falls back to the first entry, mode 1, so the array is never read out of
// range.
int32_t GameModeForDifficulty(int32_t difficulty) {
    return difficulty == 1 || difficulty == 2 ? kGameModeByDifficulty[difficulty] : kGameModeByDifficulty[0];
}
// Flags shared by every warning box here. ShowFatal uses them, and so does the corrupt-save
// message in RunLevelStep.
constexpr int32_t kWarningBoxFlags =
    DI20::GUI_WND_SCREEN_CENTERED | DI20::GUI_WND_MODAL | DI20::GUI_WND_TOPMOST | DI20::GUI_WND_SHADE_OTHER;

// Pairs a word that may appear inside a step command with the step kind it selects.
struct SStepWord {
    const char16_t* word;
    int32_t kind;
};
// GetStepKind searches this table in order by substring. A command that contains two of these
// words gets the kind of the earlier entry, so a new word must not be placed after an entry whose
// word it contains.
constexpr SStepWord kStepWords[] = {{u"level", SK_Level},
                                    {u"movie", SK_Movie},
                                    {u"book", SK_Book},
                                    {u"next", SK_Next},
                                    {u"loading_screen", SK_LoadingScreen},
                                    {u"survey_complete", SK_SurveyComplete},
                                    {u"yq_game_over", SK_MainGameOver},
                                    {u"wz_game_over", SK_BonusGameOver}};

// The progress callback for LoadLevel, which passes the screens object as data. It returns -1 when
// SetLoadingProgress reports false and 0 otherwise.
int32_t LoadingProgress(float progress, void* data) {
    return static_cast<IGameScreens*>(data)->SetLoadingProgress(progress) ? 0 : -1;
}

// The progress callback for saving. It ignores the progress value and only pumps window messages,
// so the window keeps responding during a long write.
int32_t PumpProgress(float, void*) {
    PumpMessagesNoAccel();
    return 0;
}

// The clean-up callback for ReleaseLevel(true), which pumps messages in the same way.
void PumpCleanUp(void*) {
    PumpMessagesNoAccel();
}

// An empty name counts as the main level, as does "Level_Main.dat" in any ASCII case.
// OnLevelComplete queues achievements only for such levels.
bool IsMainLevelName(const DI20::CGString& name) {
    return !name.HasText() || DI20::EqualsAsciiNoCase(name.GetText(), u"Level_Main.dat");
}

} // namespace

// ---- Scenario -----------------------------------------------------------------------------------------

const char16_t* CMainLogic::StepKey(const char16_t* suffix) {
    // The buffer is one static array shared by all calls, so each returned key is overwritten by
    // the next call. Callers use it at once, before any other StepKey call.
    static char16_t key[64];
    const int32_t step = m_pProfile->m_blBonusChapter ? m_pProfile->m_nBonusStep : m_pProfile->m_nMainStep;
    // For example, main step 7 with suffix "_step_cmd" gives the key "7_step_cmd"; the bonus
    // chapter uses its own counter, such as "103_step_cmd".
    DI20::FormatWide(key, 64, u"%d%s", step, suffix);
    return key;
}

// Advances the counter of the current chapter and wraps it. With yq_num_steps 40, main step 39
// becomes 40 and is reset to 0. With wz_num_steps 112, bonus step 111 becomes 112 and is reset to
// 100. If a count key is absent its value is 0, so the main step always becomes 0 and the bonus
// step always becomes 100.
int32_t CMainLogic::NextScenarioStep() {
    if (m_pProfile == nullptr || m_pScenario == nullptr) return -1;
    int32_t counter = 0;
    if (m_pProfile->m_blBonusChapter) {
        counter = ++m_pProfile->m_nBonusStep;
        if (counter >= m_pScenario->GetInt(u"wz_num_steps", 0)) counter = m_pProfile->m_nBonusStep = 100;
    } else {
        counter = ++m_pProfile->m_nMainStep;
        if (counter >= m_pScenario->GetInt(u"yq_num_steps", 0)) counter = m_pProfile->m_nMainStep = 0;
    }
    // The profile is written on every advance, so the player's position in the scenario persists.
    WriteProfile();
    return counter;
}

int32_t CMainLogic::GetStepKind() {
    if (m_pProfile == nullptr || m_pScenario == nullptr) return SK_None;
    // StepKey is called inside the argument, and its buffer is consumed by GetString before any
    // other key is built.
    const char16_t* command = m_pScenario->GetString(StepKey(u"_step_cmd"));
    // A missing command yields SK_None, which RunScenarioStep treats as a fatal step and answers
    // by returning to the menu.
    if (command == nullptr) return SK_None;
    const std::u16string_view text(command);
    for (const SStepWord& word : kStepWords) {
        if (text.find(word.word) != std::u16string_view::npos) return word.kind;
    }
    return SK_None;
}

const char16_t* CMainLogic::GetStepData() {
    if (m_pProfile == nullptr || m_pScenario == nullptr) return nullptr;
    return m_pScenario->GetString(StepKey(u"_step_data"));
}

int32_t CMainLogic::GetStepDataInt() {
    if (m_pProfile == nullptr || m_pScenario == nullptr) return 0;
    // An absent key gives -1 here, while a missing profile or scenario gives 0.
    return m_pScenario->GetInt(StepKey(u"_step_data"), -1);
}

// Returns the larger of the step's "_step_maxbook" value and the chapters already opened. An
// absent key gives -2, so with 3 chapters open the result is 3; the result never falls below the
// opened count.
int32_t CMainLogic::GetStepMaxBook() {
    if (m_pProfile == nullptr || m_pScenario == nullptr) return -1;
    const int32_t step = m_pScenario->GetInt(StepKey(u"_step_maxbook"), -2);
    return step > m_pProfile->m_book.m_nOpened ? step : m_pProfile->m_book.m_nOpened;
}

// Only raises the opened count, never lowers it. An equal count still rewrites the profile, so
// each call with GetStepMaxBook's result writes the profile. Returns the count now held, or -1
// without a profile.
int32_t CMainLogic::RaiseBookChapterCount(int32_t count) {
    if (m_pProfile == nullptr) return -1;
    if (count >= m_pProfile->m_book.m_nOpened) {
        m_pProfile->m_book.m_nOpened = count;
        WriteProfile();
    }
    return m_pProfile->m_book.m_nOpened;
}

// Bonus step numbers start at 100, so wz_num_steps 112 means 12 bonus steps. A negative result is
// clamped to 0. RunLevelStep uses this count to bound how many missing levels in a row it skips.
int32_t CMainLogic::ChapterStepCount() {
    if (m_pScenario == nullptr) return 0;
    const bool bonus = m_pProfile != nullptr && m_pProfile->m_blBonusChapter;
    const int32_t count =
        bonus ? m_pScenario->GetInt(u"wz_num_steps", 0) - 100 : m_pScenario->GetInt(u"yq_num_steps", 0);
    return count > 0 ? count : 0;
}

void CMainLogic::ShowFatal(const char16_t* text) {
    ShowMessageBox(text, u"MsgBoxCap_warning", kMsgBoxOK, kWarningBoxFlags);
}

void CMainLogic::ReturnToMenuAfterFailure() {
    // Skips SetGameState when the menu is already the state, so the menu is not entered a second
    // time.
    if (m_nGameState != GS_MainMenu) SetGameState(GS_MainMenu);
}

void CMainLogic::RunScenarioStep() {
    // A step runs only when one is due and a renderer exists.
    if (!m_blScenarioStepDue || m_pRenderer == nullptr) return;
    // The flag is cleared before dispatch. A level step leaves it clear until CompletionStep sets
    // it. Steps that finish at once set it again, so the next call runs the following step.
    m_blScenarioStepDue = false;
    SetCursor(u"default");
    // The chapter count named by the step is raised before the step's own content is shown.
    RaiseBookChapterCount(GetStepMaxBook());
    const int32_t kind = GetStepKind();
    switch (kind) {
        case SK_Level:
            RunLevelStep();
            break;
        case SK_Movie: {
            // Movie files are opened from the data folder. Music is stopped so it does not play
            // over the movie.
            SetStateDirect(GS_ScenarioMovie);
            EnterDataFolder();
            if (m_pSndManager != nullptr) m_pSndManager->StopMusic();
            DI20::CGString file;
            file.Assign(GetStepData());
            m_pScreens->ShowMovie(file.GetText());
            NextScenarioStep();
            m_blScenarioStepDue = true;
            break;
        }
        case SK_Book:
            SetStateDirect(GS_ScenarioBook);
            // An absent data key gives -1, which raises the count only if fewer chapters than that
            // are open.
            RaiseBookChapterCount(GetStepDataInt());
            m_pScreens->ShowStoryBook();
            NextScenarioStep();
            m_blScenarioStepDue = true;
            break;
        case SK_Next:
            NextScenarioStep();
            m_blScenarioStepDue = true;
            break;
        case SK_LoadingScreen:
            EnterDataFolder();
            // Fading is turned off and one frame is rendered so the loading screen is actually
            // drawn before it is closed.
            m_pScreens->ShowLoading();
            m_blFadeActive = false;
            RenderFrame();
            m_pScreens->CloseLoading();
            NextScenarioStep();
            m_blScenarioStepDue = true;
            break;
        // The final survey step marks the game completed and quits. It does not advance or set the
        // step flag.
        case SK_SurveyComplete:
            if (m_pProfile != nullptr) {
                m_pProfile->m_blGameCompleted = true;
                WriteProfile();
            }
            m_pScreens->ShowEndScreen();
            QuitWithFade();
            break;
        // The end of the main chapter marks the game completed and opens the bonus chapter; the
        // profile is written again only when the bonus is newly opened. The end of the bonus
        // chapter marks it completed. Both kinds then enter the main menu.
        case SK_MainGameOver:
        case SK_BonusGameOver:
            if (m_pProfile != nullptr) {
                if (kind == SK_MainGameOver) {
                    m_pProfile->m_blGameCompleted = true;
                    WriteProfile();
                    if (!m_pProfile->m_blBonusOpen) {
                        m_pProfile->m_blBonusOpen = true;
                        WriteProfile();
                    }
                } else {
                    m_pProfile->m_blBonusCompleted = true;
                    WriteProfile();
                }
            }
            if (m_nGameState != GS_MainMenuEnter) SetGameState(GS_MainMenuEnter);
            break;
        default:
            // No scenario, or a step of no known kind: the player would be left without a menu.
            DI20::WriteLog(
                u"CMainLogic::RunScenarioStep(): the step has no known kind; back to the main menu");
            ShowFatal(u"Fatal error! Can't start Level!");
            ReturnToMenuAfterFailure();
            break;
    }
}

// The step data names the level file. A saved state in the user folder is preferred, and the data
// folder's level is the fallback. Returns true only when a level is running; on success the step
// flag stays clear until the level is completed.
bool CMainLogic::RunLevelStep() {
    DI20::CGString name;
    name.Assign(GetStepData());
    if (!name.HasText()) return false;
    // A record is created for a level that has none, so later saves have a place to store their
    // file names.
    CSavedLevel* record = m_pProfile != nullptr ? m_pProfile->FindOrAddSavedLevel(name.GetText()) : nullptr;
    DI20::CGDiskFile file(0);
    bool saved = false;
    // Names come from the profile file: only saved-game names of the user folder are opened.
    if (record != nullptr && IsSavedGameFileName(record->m_strStateFile.GetText()) && EnterUserFolder())
        saved = file.Open(record->m_strStateFile.GetText(), GENERIC_READ, false);
    if (!saved) {
        EnterDataFolder();
        file.Open(name.GetText(), GENERIC_READ, true);
    }
    if (!file.IsOpen()) {
        // A missing level is skipped, but at most once round the whole chapter: a scenario whose
        // levels are all missing ends at the menu instead of reporting for ever.
        ShowFatal(u"Fatal error! Level not found!");
        // For example, in a chapter of 12 steps the twelfth missing level in a row ends at the
        // menu. A chapter of 0 or 1 steps ends at the first miss.
        const int32_t steps = ChapterStepCount();
        if (++m_nMissingLevels >= (steps > 1 ? steps : 1)) {
            m_nMissingLevels = 0;
            ReturnToMenuAfterFailure();
            return false;
        }
        NextScenarioStep();
        m_blScenarioStepDue = true;
        return false;
    }
    // Any level that opens resets the run of misses.
    m_nMissingLevels = 0;
    bool loaded = LoadLevel(file, name.GetText());
    // The file is closed before the saved file may be put aside and before a fresh file is opened.
    file.Close();
    if (!loaded && saved) {
        // A saved game that does not load is put aside (beside, never over, one put aside before)
        // and the level starts afresh, so the player is never stuck on a broken file.
        const std::string bad = DI20::Utf16ToUtf8(record->m_strStateFile.GetText());
        // An empty result means the user folder could not be entered or the rename failed; the two
        // cases are told apart only by the log message.
        const std::string aside = EnterUserFolder() ? plat::PutFileAside(bad.c_str(), ".bad") : std::string();
        if (aside.empty()) {
            DI20::WriteLog(
                u"CMainLogic::RunLevelStep(): the saved game \"%s\" does not load and could not be "
                u"put aside",
                record->m_strStateFile.GetText());
        } else {
            DI20::WriteLog(
                u"CMainLogic::RunLevelStep(): the saved game \"%s\" does not load: put aside as \"%s\"",
                record->m_strStateFile.GetText(), DI20::Utf8ToUtf16(aside).c_str());
        }
        // The paired screen-state file is deleted and both names are cleared, so the broken save
        // is not found again. The profile is written before the player is told.
        if (record->m_strGuiFile.HasText()) DeleteUserFileSafe(record->m_strGuiFile.GetText());
        record->m_strStateFile.Empty();
        record->m_strGuiFile.Empty();
        WriteProfile();
        ShowMessageBox(u"CorruptUserFile", u"MsgBoxCap_warning", kMsgBoxOK, kWarningBoxFlags);
        saved = false;
        EnterDataFolder();
        DI20::CGDiskFile fresh(0);
        // If the data-folder level cannot be opened, the short-circuit leaves loaded false and the
        // fatal message follows.
        loaded = fresh.Open(name.GetText(), GENERIC_READ, true) && LoadLevel(fresh, name.GetText());
    }
    if (!loaded) {
        ShowFatal(u"Fatal error! Can't start Level!");
        ReturnToMenuAfterFailure();
        return false;
    }
    // Only a level started afresh has its objects started; a level loaded from a saved game does
    // not have StartObjects called.
    if (!saved && m_pLevel != nullptr) m_pLevel->StartObjects();
    return true;
}

// ---- Level lifecycle ------------------------------------------------------------------------------------

void CMainLogic::ReleaseLevel(bool withProgress) {
    // The GUI manager is detached from any level before anything else, even when there is no level
    // to release.
    if (m_pGUIManager != nullptr) m_pGUIManager->SetLevel(nullptr);
    if (m_pLevel == nullptr) return;
    // The busy flag is held only for the duration of the clean-up.
    m_blBusy = true;
    if (withProgress)
        m_pLevel->CleanUp(PumpCleanUp, nullptr);
    else
        m_pLevel->CleanUp();
    m_pLevel = nullptr;
    m_blBusy = false;
}

// Resets the click and save-failure state, shows the loading screen, releases any current level,
// and reads the whole file into memory before the level parses it with progress. On failure the
// new level is released, the loading screen is closed and false is returned.
bool CMainLogic::LoadLevel(DI20::CGFile& file, const char16_t* name) {
    m_fQuickClickTimer = 0.0f;
    m_nQuickClicks = 0;
    m_blBusy = false;
    m_blLevelSaveFailed = false;
    if (m_pRenderer == nullptr || m_pGUIManager == nullptr || !file.IsOpen()) return false;
    CleanCurGameState();
    if (m_nGameState != GS_Level) SetStateDirect(GS_Level);
    EnterDataFolder();
    m_pScreens->ShowLoading();
    m_blFadeActive = false;
    // Rendering one frame with fading off makes the loading screen visible before the long load
    // begins.
    RenderFrame();
    EnterDataFolder();
    ReleaseLevel(false);

    // While this flag is set, UserSaveCurLevel refuses to run.
    m_blLevelLoading = true;
    const double start = GetTimeSeconds();
    m_pLevel = DI20::TRefPtr<DI20::CGLevel>::Adopt(new DI20::CGLevel);
    DI20::CGMemFile memory(kMemFileGrowStep, GENERIC_READ | GENERIC_WRITE);
    // If reading the file into memory fails, the short-circuit skips the level parse.
    const bool ok =
        memory.LoadFromFile(file) && m_pLevel->LoadFromFile(m_pGUIManager, memory, m_pRenderer, m_pSndManager,
                                                            this, LoadingProgress, m_pScreens);
    DI20::WriteLog(u"\n Level loading time = %f\n\n", GetTimeSeconds() - start);
    if (!ok) {
        m_blLevelLoading = false;
        ReleaseLevel(false);
        m_pScreens->CloseLoading();
        return false;
    }
    // Without a profile the level plays at difficulty 0, which is mode 1.
    const int32_t difficulty = m_pProfile != nullptr ? m_pProfile->m_nDifficulty : 0;
    m_pLevel->SetGameMode(GameModeForDifficulty(difficulty));
    m_pLevel->SetScreenRect(kLevelScreenRect);
    m_pGUIManager->SetLevel(m_pLevel);
    // -1 means not completing. IsLevelCompleting and OnLevelComplete treat only values above 0 or
    // below -10 as a completion in progress.
    m_fLevelCompleteCountdown = -1.0f;
    m_dCompletionWait = 0.0;
    m_pLevel->SetName(name);
    m_pScreens->ShowBorder(m_pLevel->PeekRootFrame());
    if (m_pProfile != nullptr) {
        // A saved screen state is applied after the border has been shown with the root frame.
        CSavedLevel* record = m_pProfile->FindOrAddSavedLevel(name);
        if (record != nullptr && record->m_strGuiFile.HasText())
            ApplySavedGUIState(record->m_strGuiFile.GetText());
    }
    EnterDataFolder();
    ApplyDifficulty();
    m_pScreens->CloseLoading();
    m_dAutosaveCountdown = 180.0;
    m_blLevelLoading = false;
    // Recharge is turned off only for difficulty 2, hardcore; it stays on when there is no
    // profile.
    SetFillButtonsRecharge(m_pProfile == nullptr || m_pProfile->m_nDifficulty != 2);
    ModalFade(true, true);
    DI20::WriteLog(u"TotalBytes = %d, InMemoryBytes = %d", m_pRenderer->GetTotalTextureBytes(),
                   m_pRenderer->GetInMemoryTextureBytes());
    // Texture sizes are logged before unused resources are freed.
    m_pRenderer->FreeUnusedResources();
    return true;
}

// Opens only saved-game names, and only in the user folder. A missing or unreadable file is just
// logged, and the border keeps the state it was loaded with.
void CMainLogic::ApplySavedGUIState(const char16_t* fileName) {
    if (!IsSavedGameFileName(fileName) || !EnterUserFolder()) return;
    DI20::CGDiskFile file(0);
    if (!file.Open(fileName, GENERIC_READ, false)) {
        DI20::WriteLog(u"CMainLogic::LoadLevel(): the screen state %s is missing", fileName);
        return;
    }
    // Written scrambled in one call: read back in one call, then parsed from memory.
    DI20::CGMemFile image(4096, GENERIC_READ | GENERIC_WRITE);
    const bool read = image.LoadFromFile(file);
    file.Close();
    // The block read from the memory image is owned here and deleted once the border has taken its
    // values.
    DI20::CGUIControlDataBlock* block = read ? DI20::ReadGUIDataBlock(image) : nullptr;
    if (block == nullptr) {
        DI20::WriteLog(
            u"CMainLogic::LoadLevel(): the screen state %s does not read; the border stays as loaded",
            fileName);
        return;
    }
    m_pScreens->ApplyBorderDataBlock(block);
    delete block;
}

// A difficulty outside 0 to 2 is treated as 0. Difficulty 2, for example, sets the hint period to
// 550 and the glint period to 145. Advanced mode is on for 1 and 2.
void CMainLogic::ApplyDifficulty() {
    if (m_pProfile == nullptr || m_pLevel == nullptr) return;
    static const float kPeriods[3][2] = {{40.0f, 10.0f}, {70.0f, 20.0f}, {550.0f, 145.0f}};
    const int32_t difficulty =
        m_pProfile->m_nDifficulty >= 0 && m_pProfile->m_nDifficulty <= 2 ? m_pProfile->m_nDifficulty : 0;
    m_pLevel->SetAdvancedMode(difficulty != 0);
    m_pLevel->SetAutoHintPeriod(kPeriods[difficulty][0]);
    m_pLevel->SetGlintPeriod(kPeriods[difficulty][1]);
}

void CMainLogic::SetFillButtonsRecharge(bool on) {
    if (m_pGUIManager == nullptr) return;
    // Both buttons are looked up in the border's right container, and a missing control is
    // skipped. Turning recharge on passes the flag as the second argument of ModifyGUIFlags;
    // turning it off passes it as the first.
    for (const char16_t* name : {u"fillbtn_skip", u"fillbtn_hint"}) {
        const auto control = DI20::TRefPtr<DI20::CGUIControl3>::Adopt(
            m_pGUIManager->FindControl(u"wnd_border\\container_right", name));
        if (control)
            control->ModifyGUIFlags(on ? 0 : DI20::GUI_FLAG_WANT_TU, on ? DI20::GUI_FLAG_WANT_TU : 0);
    }
}

bool CMainLogic::UserSaveCurLevel() {
    // Refuses while a level is loading or another save is running, so saves never overlap.
    if (m_pProfile == nullptr || m_pLevel == nullptr || m_blLevelLoading || m_blLevelSaving) return false;
    m_blLevelSaving = true;
    const double start = GetTimeSeconds();
    DI20::CGString levelName;
    levelName.Assign(m_pLevel->GetName().GetText());
    CSavedLevel* record = m_pProfile->FindOrAddSavedLevel(levelName.GetText());
    if (record == nullptr) {
        m_blLevelSaving = false;
        return false;
    }
    // The saving window lives on the stack. m_pSaving points at it only until it is cleared near
    // the end of this method.
    CGUIWndSaving saving; // held around the save
    m_pSaving = &saving;
    // Input and level updates are switched off so the level cannot change while it is being
    // written.
    if (m_pGUIManager != nullptr) {
        m_pGUIManager->EnableWindowInput(false);
        m_pGUIManager->EnableLevelInput(false);
        m_pGUIManager->EnableLevelUpdate(false);
    }
    EnterDataFolder();
    // Deletes any files still named as pending by an earlier save that did not finish.
    DeletePendingPair(*m_pProfile);
    DI20::CGString stateName;
    DI20::CGString guiName;
    bool ok = MakeSavedPairNames(levelName.GetText(), stateName, guiName);
    if (ok) {
        m_pProfile->m_strPendingStateFile.Assign(stateName.GetText());
        m_pProfile->m_strPendingGuiFile.Assign(guiName.GetText());
        // The pending names are written to the profile before the files are written. A save cut
        // short then leaves names that the next save can delete.
        WriteProfile();
        DI20::CGMemFile level(kMemFileGrowStep, GENERIC_READ | GENERIC_WRITE);
        ok = m_pLevel->WriteLevelDataToFile(level, PumpProgress, nullptr) &&
             WriteUserFileChecked(stateName.GetText(), level.GetData(), level.GetSize(false), false);
        DI20::WriteLog(u"\n Save level time = %f\n\n", GetTimeSeconds() - start);
    }
    // Posted messages are processed before the border's data block is taken.
    if (m_pGUIManager != nullptr) m_pGUIManager->ProcessPostedMessages();
    bool hasGui = false;
    if (ok) {
        // The screen-state file is optional. Without a block, hasGui stays false and the pair is
        // committed with no GUI name.
        if (DI20::CGUIControlDataBlock* block = m_pScreens->TakeBorderDataBlock()) {
            DI20::CGMemFile image(4096, GENERIC_READ | GENERIC_WRITE);
            ok = block->Save(image) &&
                 WriteUserFileChecked(guiName.GetText(), image.GetData(), image.GetSize(false), true);
            hasGui = ok;
            delete block;
        }
    }
    // The new pair becomes the record's only when both files are complete; the old pair stays the
    // player's saved game otherwise, and the new files (named as pending) go at the next save.
    ok = ok &&
         CommitSavedPair(*m_pProfile, *record, stateName.GetText(), hasGui ? guiName.GetText() : nullptr);
    // On failure the new files are deleted and the profile is rewritten; the record keeps its old
    // pair.
    if (!ok) {
        DeletePendingPair(*m_pProfile);
        WriteProfile();
        std::u16string step = u"\"";
        step += levelName.GetText();
        step += u"\" was not saved";
        DI20::CoreLogFailure(u"CMainLogic::UserSaveCurLevel", step.c_str());
    }
    if (m_pGUIManager != nullptr) {
        m_pGUIManager->EnableWindowInput(true);
        m_pGUIManager->EnableLevelInput(true);
        m_pGUIManager->EnableLevelUpdate(true);
    }
    m_pSaving = nullptr;
    m_blLevelSaving = false;
    // Without a user folder nothing of the player's is kept, as the start said: no save fails.
    m_blLevelSaveFailed = !ok && m_blUserFolderUsable;
    DI20::WriteLog(u"\n\n UserSaveCurLevel() time = %f\n\n", GetTimeSeconds() - start);
    return ok;
}

bool CMainLogic::OnLevelComplete(float delay) {
    if (m_pLevel == nullptr) return false;
    // Ignored while a completion is counting down, and after it finishes, when the countdown is
    // -1000, until LoadLevel resets it. A delay of 0 or less leaves IsLevelCompleting false, and
    // the call is accepted again.
    if (m_fLevelCompleteCountdown > 0.0f || m_fLevelCompleteCountdown < -10.0f) return false;
    m_dCompleteTime = GetTimeSeconds();
    DI20::WriteLog(u"\n\n\t\t\t************* OnLevelComplete() ***************\n\n");
    m_fLevelCompleteCountdown = delay;
    m_dCompletionWait = 0.0;
    EndClickPenalty();
    // Achievements are queued only for the main level. Higher difficulties add entries, and a game
    // played without hints adds one more.
    if (m_pProfile != nullptr && IsMainLevelName(m_pLevel->GetName())) {
        const int32_t difficulty = m_pProfile->m_nDifficulty;
        QueueAchievement(0x10000, 0.1f);
        if (difficulty >= 1) QueueAchievement(0x20000, 0.1f);
        if (difficulty >= 2) {
            QueueAchievement(0x40000, 0.1f);
            QueueAchievement(0x20, 2.0f);
        }
        if (!m_pProfile->m_blHintUsedInGame) QueueAchievement(0x4000, 0.1f);
    }
    CloseOptionWindows();
    return true;
}

void CMainLogic::CloseOptionWindows() {
    if (m_pGUIManager == nullptr) return;
    for (const char16_t* id : {u"wnd_options.wnd", u"wnd_pause.wnd"}) {
        const auto wnd = DI20::TRefPtr<DI20::CGUIWnd3>::Adopt(m_pGUIManager->FindWnd(id));
        // Each window found is sent message 13 with its own id as the sender. A window that is not
        // open is skipped.
        if (wnd) wnd->SendMessage(id, 13, 0, nullptr, 0);
    }
}

bool CMainLogic::IsLevelCompleting() const {
    // This stays true after CompletionStep has finished, because -1000 is below -10, until the
    // next LoadLevel sets the countdown to -1.
    return m_pLevel != nullptr && (m_fLevelCompleteCountdown > 0.0f || m_fLevelCompleteCountdown < -10.0f);
}

void CMainLogic::CompletionStep(float dt) {
    // Each call counts down. While achievements are queued the countdown is held at 3 or more.
    // Once it runs out, a non-empty queue or an achievement that cannot be shown yet adds 1 more
    // second. For example, a delay of 2 with one queued achievement is raised to 3 at once.
    m_fLevelCompleteCountdown -= dt;
    // A final frame that never allows a pop-up would hold the level for ever: after 5 s in such a
    // frame it finishes anyway (the flush sets what is left without pop-ups).
    if (m_pLevel != nullptr && !FrameAllowsPopUps(m_pLevel->PeekActiveFrame()))
        m_dCompletionWait += dt;
    else
        m_dCompletionWait = 0.0;
    if (m_dCompletionWait < 5.0) {
        const bool queued = m_pProfile != nullptr && !m_pProfile->m_arrAchievementQueue.empty();
        if (queued) {
            AdvanceAchievements(false, 100.0f);
            if (m_fLevelCompleteCountdown < 3.0f) m_fLevelCompleteCountdown = 3.0f;
        }
        if (m_fLevelCompleteCountdown > 0.0f) return;
        if ((m_pProfile != nullptr && !m_pProfile->m_arrAchievementQueue.empty()) ||
            !CanShowAchievementNow()) {
            m_fLevelCompleteCountdown = 1.0f;
            return;
        }
    }
    // Finishing stops the level logic and marks the completion as done with -1000. It flushes the
    // achievements, fades out, saves, advances the scenario and makes the next step due.
    if (m_pLevel != nullptr) m_pLevel->SetLogicActive(false);
    m_fLevelCompleteCountdown = -1000.0f;
    AdvanceAchievements(true, 0.0f);
    ModalFade(false, true);
    // The level is saved before the step advances. A failed save does not hold up the scenario.
    UserSaveCurLevel();
    NextScenarioStep();
    CleanCurGameState();
    m_blScenarioStepDue = true;
}

bool CMainLogic::UseHint() {
    if (m_pProfile == nullptr || m_pLevel == nullptr) return false;
    // Both hint flags are set before DoHint, so they are set even when the hint fails. The game
    // flag withholds the no-hint achievement at completion.
    m_pProfile->m_blHintUsedInSearch = true;
    m_pProfile->m_blHintUsedInGame = true;
    return m_pLevel->DoHint();
}

bool CMainLogic::GoToFrame(const char16_t* path) {
    if (path == nullptr || m_pLevel == nullptr) return false;
    // The frame is looked up first, and a missing frame returns false without changing the active
    // frame. The adopted reference is released at the end of the method.
    const auto frame = DI20::TRefPtr<DI20::CGLevelFrame>::Adopt(m_pLevel->FindFrame(path));
    return frame && m_pLevel->SetActiveFrame(path);
}
