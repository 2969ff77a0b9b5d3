#include "game/screens/game_screens.h"

#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/user_profile.h"
#include "game/screens/gui_wnd_achievements.h"
#include "game/screens/gui_wnd_advanced_mode.h"
#include "game/screens/gui_wnd_extras.h"
#include "game/screens/gui_wnd_full_screens.h"
#include "game/screens/gui_wnd_map.h"
#include "game/screens/gui_wnd_movie.h"
#include "game/screens/gui_wnd_options.h"
#include "game/screens/gui_wnd_players.h"
#include "game/screens/gui_wnd_story_book.h"
#include "game/screens/gui_wnd_strategy_guide.h"

CGameScreens::CGameScreens() {
    m_main.m_pScreens = this;
    m_border.m_pScreens = this;
}

void CGameScreens::AttachHost(IScreenHost* host) {
    m_pHost = host;
    m_main.AttachHost(host);
    m_border.AttachHost(host);
}

DI20::CGUIManager3* CGameScreens::PeekManager() const {
    return m_pHost != nullptr ? m_pHost->PeekGUIManager() : nullptr;
}

CGameScreens::~CGameScreens() {
    m_main.CloseWnd();
    m_border.CloseWnd();
    CloseLoading();
}

bool CGameScreens::ShowMainMenu(bool fadeIn) {
    if (m_pHost == nullptr) return false;
    m_main.Show(m_pHost->PeekGUIManager(), fadeIn);
    return m_main.PeekControl() != nullptr;
}

void CGameScreens::CloseMainMenu() {
    m_main.CloseWnd();
}

void CGameScreens::UpdateMainMenuTexts() {
    m_main.UpdateTexts();
}

int32_t CGameScreens::ShowMessageBox(const char16_t* text, const char16_t* caption, int32_t buttons,
                                     int32_t wndFlags) {
    if (m_pHost == nullptr) return 0;
    CGUIWndMessageBox box(m_pHost);
    box.Show(m_pHost->PeekGUIManager(), caption, text, buttons, false, wndFlags);
    return box.m_nResult;
}

bool CGameScreens::ShowLoading() {
    if (m_pHost == nullptr) return false;
    CloseLoading();
    m_pLoading = std::make_unique<CGUIWndLoading>(m_pHost);
    m_pLoading->Show(m_pHost->PeekGUIManager());
    return m_pLoading->PeekControl() != nullptr;
}

bool CGameScreens::SetLoadingProgress(float progress) {
    if (m_pLoading == nullptr) return true;
    return m_pLoading->OnProgress(progress) == 0;
}

void CGameScreens::CloseLoading() {
    if (m_pLoading == nullptr) return;
    m_pLoading->CloseWnd();
    m_pLoading.reset();
}

int32_t CGameScreens::ShowPlayers() {
    if (m_pHost == nullptr) return 0;
    CGUIWndPlayers players(m_pHost, this);
    return players.Show(m_pHost->PeekGUIManager());
}

int32_t CGameScreens::ShowEnterName(DI20::CGString& name) {
    if (m_pHost == nullptr) return 0;
    CGUIWndEnterName screen(m_pHost);
    screen.Show(m_pHost->PeekGUIManager());
    name.Assign(screen.m_strName.GetText());
    return screen.m_nResult;
}

bool CGameScreens::ShowBorder(DI20::CGLevelFrame* rootFrame) {
    if (m_pHost == nullptr) return false;
    m_border.Show(m_pHost->PeekGUIManager(), rootFrame);
    return m_border.PeekControl() != nullptr;
}

void CGameScreens::CloseBorder() {
    m_border.CloseWnd();
}

DI20::CGUIControlDataBlock* CGameScreens::TakeBorderDataBlock() {
    DI20::CGUIControl3* wnd = m_border.PeekControl();
    return wnd != nullptr ? wnd->CreateDataBlock() : nullptr;
}

bool CGameScreens::ApplyBorderDataBlock(DI20::CGUIControlDataBlock* block) {
    DI20::CGUIControl3* wnd = m_border.PeekControl();
    return wnd != nullptr && block != nullptr && wnd->ApplyDataBlock(block);
}

int32_t CGameScreens::ShowPause() {
    if (m_pHost == nullptr) return 0;
    CGUIWndPause pause(m_pHost);
    pause.Show(m_pHost->PeekGUIManager());
    return pause.m_nResult;
}

int32_t CGameScreens::ShowOptions() {
    if (m_pHost == nullptr) return 0;
    CGUIWndOptions options(m_pHost);
    return options.Show(m_pHost->PeekGUIManager());
}

int32_t CGameScreens::ShowLanguage(DI20::CGString& folder) {
    if (m_pHost == nullptr) return 0;
    CGUIWndLanguage language(m_pHost);
    language.m_strFolder.Assign(folder.GetText());
    const int32_t result = language.Show(m_pHost->PeekGUIManager());
    folder.Assign(language.m_strFolder.GetText());
    return result;
}

bool CGameScreens::AskDifficulty(int32_t& choice) {
    CGUIWndAdvancedMode screen(m_pHost);
    screen.m_nChoice = 0;
    screen.Show(PeekManager());
    if (screen.m_nResult != CGUIWndAdvancedMode::kOK) return false;
    choice = screen.m_nChoice;
    return true;
}

int32_t CGameScreens::ShowDifficulty() {
    CGUIWndAdvancedMode screen(m_pHost);
    screen.Show(PeekManager());
    return screen.m_nResult;
}

int32_t CGameScreens::ShowMovie(const char16_t* fileName) {
    CGUIWndMovie screen(m_pHost);
    return screen.Show(PeekManager(), fileName);
}

int32_t CGameScreens::ShowEndScreen() {
    CGUIWndSurvey screen(m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMap() {
    CUserProfile* profile = m_pHost != nullptr ? m_pHost->PeekProfile() : nullptr;
    return ShowMap(profile != nullptr && profile->m_blBonusChapter);
}

int32_t CGameScreens::ShowMap(bool bonusChapter) {
    if (bonusChapter) {
        CGUIWndMapWZ screen(m_pHost);
        return screen.Show(PeekManager());
    }
    CGUIWndMap screen(m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowAbout() {
    CGUIWndAbout screen(m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMoreGames() {
    CGUIWndMoreGames screen(m_pHost);
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowStoryBook(bool fromMenu) {
    CGUIWndStoryBook screen(m_pHost);
    return screen.Show(PeekManager(), fromMenu);
}

int32_t CGameScreens::ShowGuide() {
    CGUIWndStrategyGuide screen(m_pHost);
    return screen.Show(PeekManager());
}

bool CGameScreens::ShowExtras(bool showUnlock) {
    CGUIWndExtras screen(m_pHost);
    screen.m_pScreens = this;
    screen.Show(PeekManager(), showUnlock);
    return screen.m_blPlayBonusChapter;
}

int32_t CGameScreens::ShowAchievements() {
    CGUIWndAchievements screen(m_pHost);
    return screen.Show(PeekManager());
}
