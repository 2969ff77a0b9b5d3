/*
 * Implements the screens for one attached host. The main menu and the in-game border are made once
 * per host and kept in members. The loading screen lives from ShowLoading to CloseLoading. Every
 * other screen is built as a local, runs its own loop inside Show and is destroyed when the call
 * returns. With no host, each show returns 0 or false without building a window; after a detach,
 * the border and main-menu calls do nothing because they check the member pointer.
 */
#include "game/screens/game_screens.h"

#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/user_profile.h"
#include "game/screens/gui_wnd_achievements.h"
#include "game/screens/gui_wnd_advanced_mode.h"
#include "game/screens/gui_wnd_extras.h"
#include "game/screens/gui_wnd_full_screens.h"
#include "game/screens/gui_wnd_game_border.h"
#include "game/screens/gui_wnd_main.h"
#include "game/screens/gui_wnd_map.h"
#include "game/screens/gui_wnd_movie.h"
#include "game/screens/gui_wnd_options.h"
#include "game/screens/gui_wnd_players.h"
#include "game/screens/gui_wnd_story_book.h"
#include "game/screens/gui_wnd_strategy_guide.h"

CGameScreens::CGameScreens() = default;

void CGameScreens::AttachHost(IScreenHost* host) {
    // Attaching the same host again returns early, so its main menu and border are not closed and
    // rebuilt.
    if (host == m_pHost) return;
    // The old host's screens are closed before the pointer changes, so their CloseWnd still runs
    // against the host they were built with.
    CloseHostScreens();
    m_pHost = host;
    // A null host leaves all three members empty, and the show methods then return 0 or false
    // through their host checks.
    if (m_pHost == nullptr) return;
    m_pMain = std::make_unique<CGUIWndMain>(*m_pHost);
    // The main menu and the border get a back pointer for opening other screens through this
    // object; it stays valid because this object owns them.
    m_pMain->m_pScreens = this;
    m_pBorder = std::make_unique<CGUIWndGameBorder>(*m_pHost);
    m_pBorder->m_pScreens = this;
}

// Each window is closed before its object is destroyed, and the loading screen goes too, so no
// window of the leaving host stays open.
void CGameScreens::CloseHostScreens() {
    if (m_pMain != nullptr) m_pMain->CloseWnd();
    if (m_pBorder != nullptr) m_pBorder->CloseWnd();
    CloseLoading();
    m_pMain.reset();
    m_pBorder.reset();
}

// Destroying this object while a host is attached also closes its windows.
CGameScreens::~CGameScreens() {
    CloseHostScreens();
}

// The host is dereferenced without a check; every caller here tests m_pHost first.
DI20::CGUIManager3* CGameScreens::PeekManager() const {
    return m_pHost->PeekGUIManager();
}

bool CGameScreens::ShowMainMenu(bool fadeIn) {
    if (m_pHost == nullptr) return false;
    // Success is judged by whether Show left a control behind, which is how a failed window load
    // shows up.
    m_pMain->Show(m_pHost->PeekGUIManager(), fadeIn);
    return m_pMain->PeekControl() != nullptr;
}

void CGameScreens::CloseMainMenu() {
    if (m_pMain != nullptr) m_pMain->CloseWnd();
}

void CGameScreens::UpdateMainMenuTexts() {
    if (m_pMain != nullptr) m_pMain->UpdateTexts();
}

int32_t CGameScreens::ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                                     int32_t wndFlags) {
    if (m_pHost == nullptr) return 0;
    // The box runs its loop inside Show; the answer is read from m_nResult after it closes, before
    // the local box is destroyed.
    CGUIWndMessageBox box(*m_pHost);
    box.Show(PeekManager(), caption, text, buttons, false, wndFlags);
    return box.m_nResult;
}

bool CGameScreens::ShowLoading() {
    if (m_pHost == nullptr) return false;
    // Any loading screen already open is closed first, so repeated calls keep only one.
    CloseLoading();
    m_pLoading = std::make_unique<CGUIWndLoading>(*m_pHost);
    m_pLoading->Show(PeekManager());
    return m_pLoading->PeekControl() != nullptr;
}

bool CGameScreens::SetLoadingProgress(float progress) {
    // With no loading screen the load is told to carry on.
    if (m_pLoading == nullptr) return true;
    // A nonzero answer from OnProgress means the load is to stop, so false is returned.
    return m_pLoading->OnProgress(progress) == 0;
}

void CGameScreens::CloseLoading() {
    if (m_pLoading == nullptr) return;
    m_pLoading->CloseWnd();
    m_pLoading.reset();
}

int32_t CGameScreens::ShowPlayers() {
    if (m_pHost == nullptr) return 0;
    CGUIWndPlayers players(*m_pHost, this);
    return players.Show(PeekManager());
}

int32_t CGameScreens::ShowEnterName(DI20::CGString& name) {
    if (m_pHost == nullptr) return 0;
    CGUIWndEnterName screen(*m_pHost);
    screen.Show(PeekManager());
    // The name is copied out whatever the result, so callers must decide by the returned result.
    name.Assign(screen.m_strName.GetText());
    return screen.m_nResult;
}

bool CGameScreens::ShowBorder(DI20::CGLevelFrame* rootFrame) {
    if (m_pHost == nullptr) return false;
    // m_pBorder exists whenever a host is attached, so the host check covers it.
    m_pBorder->Show(PeekManager(), rootFrame);
    return m_pBorder->PeekControl() != nullptr;
}

void CGameScreens::CloseBorder() {
    if (m_pBorder != nullptr) m_pBorder->CloseWnd();
}

void CGameScreens::UpdateMapButton(DI20::CGLevelFrame* frame) {
    if (m_pBorder != nullptr) m_pBorder->UpdateMapButton(frame);
}

void CGameScreens::EnableMapButton() {
    if (m_pBorder != nullptr) m_pBorder->EnableMapButton();
}

void CGameScreens::AddBookSheet() {
    if (m_pBorder != nullptr) m_pBorder->AddBookSheet();
}

void CGameScreens::ShowNoHintMessage(const char16_t* key) {
    if (m_pBorder != nullptr) m_pBorder->ShowNoHintMessage(key);
}

bool CGameScreens::CanShowAchievement() {
    return m_pBorder != nullptr && m_pBorder->CanShowAchievement();
}

void CGameScreens::ShowAchievement(uint32_t mask) {
    if (m_pBorder != nullptr) m_pBorder->ShowAchievement(mask);
}

void CGameScreens::SetMoviePlaying(bool playing) {
    // Stored as a plain flag on the border; no window call is made.
    if (m_pBorder != nullptr) m_pBorder->m_blMoviePlaying = playing;
}

bool CGameScreens::RequestBorderExit() {
    return m_pBorder != nullptr && m_pBorder->RequestExit();
}

DI20::CGUIControlDataBlock* CGameScreens::TakeBorderDataBlock() {
    // Null when there is no border or its window is not loaded.
    DI20::CGUIControl3* wnd = m_pBorder != nullptr ? m_pBorder->PeekControl() : nullptr;
    return wnd != nullptr ? wnd->CreateDataBlock() : nullptr;
}

bool CGameScreens::ApplyBorderDataBlock(DI20::CGUIControlDataBlock* block) {
    DI20::CGUIControl3* wnd = m_pBorder != nullptr ? m_pBorder->PeekControl() : nullptr;
    // Short-circuits, so a null block is never passed to the control.
    return wnd != nullptr && block != nullptr && wnd->ApplyDataBlock(block);
}

int32_t CGameScreens::ShowPause() {
    if (m_pHost == nullptr) return 0;
    CGUIWndPause pause(*m_pHost);
    pause.Show(PeekManager());
    return pause.m_nResult;
}

int32_t CGameScreens::ShowOptions() {
    if (m_pHost == nullptr) return 0;
    CGUIWndOptions options(*m_pHost);
    return options.Show(PeekManager());
}

int32_t CGameScreens::ShowLanguage(DI20::CGString& folder) {
    if (m_pHost == nullptr) return 0;
    CGUIWndLanguage language(*m_pHost);
    // The current folder is preset as the selection and copied back after the loop.
    language.m_strFolder.Assign(folder.GetText());
    const int32_t result = language.Show(PeekManager());
    folder.Assign(language.m_strFolder.GetText());
    return result;
}

bool CGameScreens::AskDifficulty(int32_t& choice) {
    if (m_pHost == nullptr) return false;
    CGUIWndAdvancedMode screen(*m_pHost);
    screen.m_nChoice = 0;
    screen.Show(PeekManager());
    // The caller's choice is written only on kOK, so on Esc, Cancel or a failed load it keeps its
    // value.
    if (screen.m_nResult != CGUIWndAdvancedMode::kOK) return false;
    choice = screen.m_nChoice;
    return true;
}

int32_t CGameScreens::ShowDifficulty() {
    if (m_pHost == nullptr) return 0;
    CGUIWndAdvancedMode screen(*m_pHost);
    screen.Show(PeekManager());
    return screen.m_nResult;
}

int32_t CGameScreens::ShowMovie(const char16_t* fileName) {
    if (m_pHost == nullptr) return 0;
    CGUIWndMovie screen(*m_pHost);
    return screen.Show(PeekManager(), fileName);
}

int32_t CGameScreens::ShowEndScreen() {
    if (m_pHost == nullptr) return 0;
    CGUIWndSurvey screen(*m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMap() {
    if (m_pHost == nullptr) return 0;
    // Without a profile the main map is shown.
    const CUserProfile* profile = m_pHost->PeekProfile();
    return ShowMap(profile != nullptr && profile->m_blBonusChapter);
}

int32_t CGameScreens::ShowMap(bool bonusChapter) {
    if (m_pHost == nullptr) return 0;
    if (bonusChapter) {
        CGUIWndMapWZ screen(*m_pHost);
        return screen.Show(PeekManager());
    }
    CGUIWndMap screen(*m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowAbout() {
    if (m_pHost == nullptr) return 0;
    CGUIWndAbout screen(*m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMoreGames() {
    if (m_pHost == nullptr) return 0;
    CGUIWndMoreGames screen(*m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowStoryBook(bool fromMenu) {
    if (m_pHost == nullptr) return 0;
    CGUIWndStoryBook screen(*m_pHost);
    return screen.Show(PeekManager(), fromMenu);
}

int32_t CGameScreens::ShowGuide() {
    if (m_pHost == nullptr) return 0;
    CGUIWndStrategyGuide screen(*m_pHost);
    return screen.Show(PeekManager());
}

bool CGameScreens::ShowExtras(bool showUnlock) {
    if (m_pHost == nullptr) return false;
    CGUIWndExtras screen(*m_pHost);
    // Gives the extras screen this object, so its guide button can open the strategy guide through
    // ShowGuide.
    screen.m_pScreens = this;
    screen.Show(PeekManager(), showUnlock);
    // The play flag is returned rather than the loop result; it is false after a failed load
    // because Show clears it first.
    return screen.m_blPlayBonusChapter;
}

int32_t CGameScreens::ShowAchievements() {
    if (m_pHost == nullptr) return 0;
    CGUIWndAchievements screen(*m_pHost);
    return screen.Show(PeekManager());
}
