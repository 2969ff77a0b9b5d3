/*
 * Runs the main menu. Show loads the menu window, hooks the background level to this screen, asks
 * for a profile when none exists and fades in; OnGUIMessage then dispatches each button. Play and
 * a bonus play from the extras both end in StartChapter, which marks a scenario step due and
 * switches to the scenario state. Most screens opened from the menu run between a fade-out and a
 * fade-in of the menu, and CloseWnd unhooks the background level before the window goes.
 */
#include "game/screens/gui_wnd_main.h"

#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/scene/level.h"
#include "game/profiles/user_profile.h"
#include "game/screens/game_screens_api.h"

using namespace DI20;

namespace {
constexpr const char16_t* kVersionText = u"v.1.35";
} // namespace

int32_t CGUIWndMain::Show(CGUIManager3* manager, bool fadeIn) {
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenMenuFlags, u"wnd_mainmenu.wnd");
    if (wnd == nullptr) return 0;
    // The hosted level's events reach HandleUserEvent through this handler; CloseWnd clears it
    // again.
    if (CGLevel* level = PeekBackgroundLevel()) level->SetClientHandler(this);
    // The language button is hidden on every show.
    wnd->ShowChild(u"btn_language", false);
    UpdateTexts();
    // The flag is cleared before the box, so a missing sound card is reported only once.
    if (m_pHost->IsNoSound()) {
        m_pHost->SetNoSound(false);
        m_pHost->ShowMessageBox(u"guimsg_NoSoundCard", u"MsgBoxCap_warning", kMsgBoxOK, kScreenDialogFlags);
    }
    if (m_pHost->PeekProfile() == nullptr) {
        // When ChooseProfile(false) returns true, the corrupt-file warning follows. If there is
        // still no profile, btn_player is posted so the profile choice runs as if pressed.
        if (m_pHost->ChooseProfile(false))
            m_pHost->ShowMessageBox(u"CorruptUserFile", u"MsgBoxCap_warning", kMsgBoxOK, kScreenDialogFlags);
        if (m_pHost->PeekProfile() == nullptr && PeekControl() != nullptr)
            PostMessage(u"btn_player", c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    m_pHost->RestartScreenTimer();
    if (fadeIn && PeekControl() != nullptr) {
        CGUIControl3* control = PeekControl();
        // The window is locked against input during the fade-in. It is unlocked only if the same
        // control is still in place afterwards.
        control->SetHandlerFlags(control->GetHandlerFlags() | GUI_HANDLER_LOCK);
        m_pHost->ModalFade(true, true);
        if (PeekControl() == control)
            control->SetHandlerFlags(control->GetHandlerFlags() & ~GUI_HANDLER_LOCK);
    }
    return 0;
}

void CGUIWndMain::UpdateTexts() {
    CGUIWnd3* wnd = PeekWnd();
    if (wnd == nullptr) return;
    wnd->SetChildText(u"stext_version", kVersionText);
    const auto welcome = TRefPtr<CGUIControl3>::Adopt(
        wnd->FindByPath(u"wnd_mainmenu\\container_buttons\\stext_welcome", nullptr));
    if (auto* text = dynamic_cast<CGUIStaticText3*>(welcome.Get())) {
        CUserProfile* profile = m_pHost->PeekProfile();
        // The welcome text is the player's name, or the localized guest text when there is no
        // profile.
        text->SetLocText(profile != nullptr ? profile->m_strName.GetText()
                                            : wnd->GetLocString(u"WELCOME_GUEST"));
    }
}

void CGUIWndMain::CloseWnd() {
    // Unhooked before closing, so the level no longer calls back into this screen.
    if (CGLevel* level = PeekBackgroundLevel()) level->SetClientHandler(nullptr);
    CGUIWndScreen::CloseWnd();
}

CGLevel* CGUIWndMain::PeekBackgroundLevel() const {
    auto* host = dynamic_cast<IGUILevelHost*>(PeekChild(u"level_back_new"));
    return host != nullptr ? host->PeekHostedLevel() : nullptr;
}

bool CGUIWndMain::RequireProfile() {
    if (m_pHost->PeekProfile() != nullptr) return true;
    m_pHost->ShowMessageBox(u"UserMustExist", u"MsgBoxCap_warning", kMsgBoxOK, kScreenDialogFlags);
    return false;
}

void CGUIWndMain::Play() {
    if (!RequireProfile()) return;
    CUserProfile* profile = m_pHost->PeekProfile();
    // A completed game is replayed only after a yes. The profile is read again after the box, and
    // its progress is reset inside its folder.
    if (profile->m_blGameCompleted) {
        if (m_pHost->ShowMessageBox(u"msgReplayQuestion", u"MsgBoxCap_Play", kMsgBoxYes | kMsgBoxNo,
                                    kScreenDialogFlags) != kMsgBoxYes)
            return;
        profile = m_pHost->PeekProfile();
        if (profile == nullptr) return;
        EnterProfileFolder();
        profile->ResetGameProgress();
    }
    // The difficulty is asked once per profile; a cancelled choice leaves the menu open and
    // unfaded.
    if (profile->m_blDifficultyNotChosen) {
        int32_t choice = 0;
        if (m_pScreens == nullptr || !m_pScreens->AskDifficulty(choice)) return;
        profile = m_pHost->PeekProfile();
        if (profile == nullptr) return;
        profile->m_nDifficulty = choice;
        profile->m_blDifficultyNotChosen = false;
    }
    // The menu fades out and stays faded for the scenario state.
    m_pHost->ModalFade(false, true);
    StartChapter(profile, false);
}

void CGUIWndMain::StartChapter(CUserProfile* profile, bool bonusChapter) {
    // The step is marked due even when the state is already GS_ScenarioStep; the state is cleaned
    // and changed only when it differs.
    m_pHost->SetScenarioStepDue(true);
    profile->m_blBonusChapter = bonusChapter;
    if (m_pHost->GetGameState() != GS_ScenarioStep) {
        m_pHost->CleanCurGameState();
        m_pHost->SetGameState(GS_ScenarioStep);
    }
}

void CGUIWndMain::ShowExtras() {
    // Menu sounds and the background level are paused under the extras screen and resumed after
    // it.
    CGSndManager* sound = m_pHost->PeekSoundManager();
    if (sound != nullptr) sound->PauseAll();
    const TRefPtr<CGLevel> background(PeekBackgroundLevel());
    if (background) {
        background->Pause();
        background->SetLogicActive(false);
    }
    m_pHost->ModalFade(false, true);
    const CUserProfile* profile = m_pHost->PeekProfile();
    // The unlock is announced only when the bonus is open and its announcement has not yet been
    // shown.
    const bool showUnlock = profile != nullptr && profile->m_blBonusOpen && !profile->m_blBonusUnlockShown;
    const bool play = m_pScreens != nullptr && m_pScreens->ShowExtras(showUnlock);
    m_pHost->OnMouseMove(1, 1, 0); // no button keeps its hover state
    if (background) {
        background->Resume();
        background->SetLogicActive(true);
    }
    // The menu music is restarted on every return, even before a bonus play.
    if (sound != nullptr) sound->PlayMusic(u"Music\\music_block_menu.xml");
    CUserProfile* player = m_pHost->PeekProfile();
    // A bonus play skips resuming the paused sounds and the menu's fade-in.
    if (play && player != nullptr) {
        // The extras screen has faded out already.
        StartChapter(player, true);
        return;
    }
    if (sound != nullptr) sound->ResumeAll();
    m_pHost->ModalFade(true, true);
}

void CGUIWndMain::ShowAchievements() {
    m_pHost->ModalFade(false, true);
    if (m_pScreens != nullptr) m_pScreens->ShowAchievements();
    m_pHost->ModalFade(true, true);
}

int32_t CGUIWndMain::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_CreateWnd) return 1;
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    const CGString& id = message.m_strCtrlID;
    // Both need a profile; without one, the warning is shown and the Command still counts as
    // handled.
    if (id.Compare(u"btn_extras") == 0 || id.Compare(u"btn_achievements") == 0) {
        PlayClick();
        if (!RequireProfile()) return 1;
        if (id.Compare(u"btn_extras") == 0)
            ShowExtras();
        else
            ShowAchievements();
        return 1;
    }
    if (id.Compare(u"btn_play") == 0) {
        PlayClick();
        Play();
    } else if (id.Compare(u"btn_player") == 0) {
        PlayClick();
        m_pHost->ChooseProfile(true);
    } else if (id.Compare(u"btn_story") == 0) {
        PlayClick();
        if (RequireProfile() && m_pScreens != nullptr) m_pScreens->ShowStoryBook(true);
    } else if (id.Compare(u"btn_options") == 0) {
        PlayClick();
        if (m_pScreens != nullptr) m_pScreens->ShowOptions();
    } else if (id.Compare(u"btn_language") == 0) {
        PlayClick();
        // The language screen edits a copy of the current folder name. That name is applied and
        // the texts are refreshed even when m_pScreens is null.
        CGString folder;
        folder.Assign(m_pHost->GetLanguageFolderName());
        if (m_pScreens != nullptr) m_pScreens->ShowLanguage(folder);
        m_pHost->SetLanguage(folder.GetText());
        UpdateTexts();
    } else if (id.Compare(u"btn_about") == 0) {
        PlayClick();
        m_pHost->ModalFade(false, true);
        if (m_pScreens != nullptr) m_pScreens->ShowAbout();
        m_pHost->OnMouseMove(1, 1, 0); // no button keeps its hover state
        m_pHost->ModalFade(true, true);
    } else if (id.Compare(u"btn_more_games") == 0) {
        // No fade-out comes before more games here, only the fade-in after it.
        PlayClick();
        if (m_pScreens != nullptr) m_pScreens->ShowMoreGames();
        m_pHost->ModalFade(true, true);
    } else if (id.Compare(u"btn_exit") == 0) {
        PlayClick();
        // The game quits only on yes.
        if (m_pHost->ShowMessageBox(u"msgExitQuestion", u"MsgBoxCap_Exit", kMsgBoxYes | kMsgBoxNo,
                                    kScreenDialogFlags) == kMsgBoxYes)
            m_pHost->QuitWithFade();
    } else {
        return 0;
    }
    return 1;
}
