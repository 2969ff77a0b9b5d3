#include "game/screens/game_screens.h"

#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_wnd.h"
#include "game/host/main_logic.h"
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

namespace {

DI20::CGUIManager3* PeekManager() {
    return g_pMainLogic != nullptr ? g_pMainLogic->PeekGUIManager() : nullptr;
}

} // namespace

CGameScreens::CGameScreens() {
    m_main.m_pScreens = this;
    m_border.m_pScreens = this;
}

CGameScreens::~CGameScreens() {
    m_main.CloseWnd();
    m_border.CloseWnd();
    CloseLoading();
}

bool CGameScreens::ShowMainMenu(bool fadeIn) {
    if (g_pMainLogic == nullptr) return false;
    m_main.Show(g_pMainLogic->PeekGUIManager(), fadeIn);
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
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndMessageBox box;
    box.Show(g_pMainLogic->PeekGUIManager(), caption, text, buttons, false, wndFlags);
    return box.m_nResult;
}

bool CGameScreens::ShowLoading() {
    if (g_pMainLogic == nullptr) return false;
    CloseLoading();
    m_pLoading = std::make_unique<CGUIWndLoading>();
    m_pLoading->Show(g_pMainLogic->PeekGUIManager());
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
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndPlayers players(this);
    return players.Show(g_pMainLogic->PeekGUIManager());
}

int32_t CGameScreens::ShowEnterName(DI20::CGString& name) {
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndEnterName screen;
    screen.Show(g_pMainLogic->PeekGUIManager());
    name.Assign(screen.m_strName.GetText());
    return screen.m_nResult;
}

bool CGameScreens::ShowBorder(DI20::CGLevelFrame* rootFrame) {
    if (g_pMainLogic == nullptr) return false;
    m_border.Show(g_pMainLogic->PeekGUIManager(), rootFrame);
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
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndPause pause;
    pause.Show(g_pMainLogic->PeekGUIManager());
    return pause.m_nResult;
}

int32_t CGameScreens::ShowOptions() {
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndOptions options;
    return options.Show(g_pMainLogic->PeekGUIManager());
}

int32_t CGameScreens::ShowLanguage(DI20::CGString& folder) {
    if (g_pMainLogic == nullptr) return 0;
    CGUIWndLanguage language;
    language.m_strFolder.Assign(folder.GetText());
    const int32_t result = language.Show(g_pMainLogic->PeekGUIManager());
    folder.Assign(language.m_strFolder.GetText());
    return result;
}

bool CGameScreens::AskDifficulty(int32_t& choice) {
    CGUIWndAdvancedMode screen;
    screen.m_nChoice = 0;
    screen.Show(PeekManager());
    if (screen.m_nResult != CGUIWndAdvancedMode::kOK) return false;
    choice = screen.m_nChoice;
    return true;
}

int32_t CGameScreens::ShowDifficulty() {
    CGUIWndAdvancedMode screen;
    screen.Show(PeekManager());
    return screen.m_nResult;
}

int32_t CGameScreens::ShowMovie(const char16_t* fileName) {
    CGUIWndMovie screen;
    return screen.Show(PeekManager(), fileName);
}

int32_t CGameScreens::ShowEndScreen() {
    CGUIWndSurvey screen;
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMap() {
    CUserProfile* profile = g_pMainLogic != nullptr ? g_pMainLogic->PeekProfile() : nullptr;
    return ShowMap(profile != nullptr && profile->m_blBonusChapter);
}

int32_t CGameScreens::ShowMap(bool bonusChapter) {
    if (bonusChapter) {
        CGUIWndMapWZ screen;
        return screen.Show(PeekManager());
    }
    CGUIWndMap screen;
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowAbout() {
    CGUIWndAbout screen;
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowMoreGames() {
    CGUIWndMoreGames screen;
    return screen.Show(PeekManager());
}

int32_t CGameScreens::ShowStoryBook(bool fromMenu) {
    CGUIWndStoryBook screen;
    return screen.Show(PeekManager(), fromMenu);
}

int32_t CGameScreens::ShowGuide() {
    CGUIWndStrategyGuide screen;
    return screen.Show(PeekManager());
}

bool CGameScreens::ShowExtras(bool showUnlock) {
    CGUIWndExtras screen;
    screen.m_pScreens = this;
    screen.Show(PeekManager(), showUnlock);
    return screen.m_blPlayBonusChapter;
}

int32_t CGameScreens::ShowAchievements() {
    CGUIWndAchievements screen;
    return screen.Show(PeekManager());
}
