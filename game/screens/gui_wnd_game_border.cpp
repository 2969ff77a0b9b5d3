/*
 * Drives the border around a running level. Show loads the border window on the level's root frame
 * and sets up the skip and hint fill buttons for the difficulty; OnGUIMessage routes the border's
 * Commands to the pause, map, book and guide screens, the hint and the exit. The pause and map
 * flows follow one pattern: the cursor object is put back, level logic and fill recharge stop, and
 * m_blModalOpen is set while the nested screen runs; all of it is restored afterwards.
 * m_blModalOpen and m_blMoviePlaying also hold back the achievement pop-ups, and the pause's exit
 * saves the level before switching to the menu state.
 */
#include "game/screens/gui_wnd_game_border.h"

#include "engine/core/cg_string.h"
#include "engine/gui/gui_fill_button.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_vm.h"
#include "game/profiles/user_profile.h"
#include "game/screens/game_screens_api.h"
#include "game/screens/screen_lookup.h"

using namespace DI20;

namespace {

constexpr const char16_t* kSkipPath = u"wnd_border\\container_right\\fillbtn_skip";
constexpr const char16_t* kHintPath = u"wnd_border\\container_right\\fillbtn_hint";
constexpr const char16_t* kMapPath = u"wnd_border\\container_left\\btn_map";

// Guards the pause flow across every border: a click delivered during its nested loop.
bool g_blPauseFlowRunning = false;

// A missing profile counts as not hard; only difficulty 2 disables the fill buttons and their
// recharge.
bool IsHard(const IScreenHost& host) {
    const CUserProfile* profile = host.PeekProfile();
    return profile != nullptr && profile->m_nDifficulty == 2;
}

// Returns the object on the mouse cursor to its place.
void DetachCursorObject(const IScreenHost& host) {
    if (host.PeekLevel() != nullptr) host.PeekLevel()->DetachCursorObject();
}

// Like DetachCursorObject, this does nothing while no level is loaded, so the flows can call both
// unconditionally.
void SetLevelLogic(const IScreenHost& host, bool on) {
    if (host.PeekLevel() != nullptr) host.PeekLevel()->SetLogicActive(on);
}

} // namespace

// Paths are resolved from the border window itself, so each one starts with "wnd_border".
CGUIControl3* CGUIWndGameBorder::PeekPath(const char16_t* path) const {
    return PeekControlPath(PeekWnd(), path);
}

int32_t CGUIWndGameBorder::Show(CGUIManager3* manager, CGLevelFrame* rootFrame) {
    m_blReserved = false;
    // Without a manager nothing loads, and the state flags below keep their previous values.
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    CGUIWnd3* wnd = LoadScreenWnd(manager, 0, u"wnd_border.wnd");
    if (wnd != nullptr) {
        wnd->SetLevelFrame(rootFrame);
        const CUserProfile* profile = m_pHost->PeekProfile();
        const int32_t difficulty = profile != nullptr ? profile->m_nDifficulty : 0;
        // Rows are chosen by difficulty (row 1 for difficulty 1, row 0 for any other non-hard
        // value) and columns by button (0 skip, 1 hint). For example, difficulty 1 gives the hint
        // button a fill time of 90.
        static const float kFillTimes[2][2] = {{60.0f, 55.0f}, {120.0f, 90.0f}}; // skip, hint
        for (int button = 0; button < 2; ++button) {
            auto* fill = dynamic_cast<CGUIFillButton3*>(PeekPath(button == 0 ? kSkipPath : kHintPath));
            if (fill == nullptr) continue;
            // On hard, both buttons are disabled outright and get no fill time.
            if (difficulty == 2)
                fill->ModifyStateFlags(0, GUI_STATE_DISABLED);
            else
                fill->SetFillTime(0.0f, kFillTimes[difficulty == 1 ? 1 : 0][button]);
        }
        // btn_sg is made visible and static_SG hidden on every load, whatever the window file
        // says.
        if (CGUIControl3* sg = PeekPath(u"wnd_border\\container_right\\btn_sg"))
            sg->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
        if (CGUIControl3* sg = PeekPath(u"wnd_border\\container_right\\static_SG"))
            sg->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
        // The map is shown in the bonus chapter or once unlocked; otherwise it keeps the window
        // file's visibility.
        if (profile != nullptr && (profile->m_blBonusChapter || profile->m_blMapUnlocked)) {
            if (CGUIControl3* map = PeekPath(kMapPath)) map->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
        }
    }
    // These flags are reset whether or not the window loaded.
    m_blMoviePlaying = false;
    m_blModalOpen = false;
    m_blMenuRequest = false;
    SetFillRecharge(true);
    return 0;
}

void CGUIWndGameBorder::SetFillRecharge(bool on) {
    // ModifyGUIFlags takes flags to remove, then flags to add. Turning recharge on adds
    // GUI_FLAG_WANT_TU and turning it off removes it; hard forces it off.
    on = on && !IsHard(*m_pHost);
    for (const char16_t* path : {kSkipPath, kHintPath}) {
        if (CGUIControl3* fill = PeekPath(path))
            fill->ModifyGUIFlags(on ? 0 : GUI_FLAG_WANT_TU, on ? GUI_FLAG_WANT_TU : 0);
    }
}

// The unlock is written to the profile file at once; without a profile, only the button is shown.
void CGUIWndGameBorder::EnableMapButton() {
    if (m_pHost->PeekProfile() != nullptr) {
        m_pHost->PeekProfile()->m_blMapUnlocked = true;
        m_pHost->PeekProfile()->WriteToFile();
    }
    if (CGUIControl3* map = PeekPath(kMapPath)) map->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
}

void CGUIWndGameBorder::ShowAchievementPanel(
    const char16_t* panelName, uint32_t mask,
    const std::initializer_list<std::pair<const char16_t*, const char16_t*>>& texts, const char16_t* sound) {
    CGUIControl3* panel = PeekChild(panelName);
    // A missing panel skips everything, including the sound.
    if (panel == nullptr) return;
    panel->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    // The key names both the image container and the text keys. For a key K with suffix "_h", the
    // container "container_K" is shown and the text gets "ach_K_h".
    const char16_t* name = GetAchievementKey(mask);
    if (auto images = TRefPtr<CGUIControl3>::Adopt(panel->FindChild(u"container_img"))) {
        // Every image is hidden first, so only this achievement's container stays visible after
        // ShowChild.
        for (int32_t i = 0; i < images->GetChildCount(); ++i) {
            if (auto child = TRefPtr<CGUIControl3>::Adopt(images->GetChild(i)))
                child->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
        }
        CGString shown;
        shown.Assign(u"container_");
        shown.Append(name);
        images->ShowChild(shown.GetText(), true);
    }
    for (const auto& [textId, suffix] : texts) {
        CGString key;
        key.Assign(u"ach_");
        key.Append(name);
        key.Append(suffix);
        auto text = TRefPtr<CGUIControl3>::Adopt(panel->FindChild(textId));
        // Texts that are missing or are not static texts are skipped.
        if (auto* label = dynamic_cast<CGUIStaticText3*>(text.Get())) label->SetLocText(key.GetText());
    }
    PlaySound(sound);
    // Panels without the hide-panel interface are only made visible, as above.
    if (auto* hide = dynamic_cast<IGUIHidePanel*>(panel)) hide->ShowPanel();
}

void CGUIWndGameBorder::ShowAchievement(uint32_t mask) {
    if (PeekChild(u"hidepanel_achievements") == nullptr) return;
    // The mask is kept only when the small panel exists; btn_show_achiev later reopens it in the
    // big panel.
    m_nLastAchievement = static_cast<int32_t>(mask);
    ShowAchievementPanel(u"hidepanel_achievements", mask, {{u"stext_title", u"_h"}},
                         u"Sound\\GetAchievement");
}

void CGUIWndGameBorder::ShowBigAchievement(uint32_t mask) {
    ShowAchievementPanel(u"hidepanel_big_achievements", mask,
                         {{u"stext_caption", u"_h"}, {u"stext_text", u"_f"}}, u"Sound\\achiev_show");
}

bool CGUIWndGameBorder::CanShowAchievement() {
    if (m_blMoviePlaying || m_blModalOpen) return false;
    for (const char16_t* name :
         {u"hidepanel_achievements", u"hidepanel_big_achievements", u"hidepanel_black_btm"}) {
        CGUIControl3* panel = PeekChild(name);
        if (panel == nullptr) continue;
        auto* hide = dynamic_cast<IGUIHidePanel*>(panel);
        // Hide panels report their own visibility; other controls fall back to the visible flag.
        const bool visible =
            hide != nullptr ? hide->IsPanelVisible() : (panel->GetGUIFlags() & GUI_FLAG_VISIBLE) != 0;
        if (visible) return false;
    }
    return true;
}

void CGUIWndGameBorder::UpdateMapButton(CGLevelFrame* frame) {
    CGUIControl3* map = PeekPath(kMapPath);
    if (map == nullptr) return;
    CGLevel* level = m_pHost->PeekLevel();
    const CGLogicVM* vm = level != nullptr ? level->PeekLogicVM() : nullptr;
    const bool enable = frame != nullptr && (frame->m_nFlags & EGFrameFlags_ShowMapEnable) != 0 &&
                        vm != nullptr && vm->IsUILogicEnabled();
    // Enabling removes GUI_STATE_DISABLED and disabling adds it, as in Show's hard case.
    map->ModifyStateFlags(enable ? GUI_STATE_DISABLED : 0, enable ? 0 : GUI_STATE_DISABLED);
}

// The on commands are sent here; the off commands follow when anim_add_book_sheet ends its cycle
// in OnGUIMessage.
void CGUIWndGameBorder::AddBookSheet() {
    if (auto* sender = dynamic_cast<IGUICmdSender*>(PeekChild(u"cmd_add_book_sheet")))
        sender->SendOnCommands();
}

void CGUIWndGameBorder::ShowNoHintMessage(const char16_t* key) {
    // Nothing happens while there is no level or while it is completing.
    if (m_pHost->PeekLevel() == nullptr || m_pHost->IsLevelCompleting()) return;
    // The level is held by reference through the modal box, and its logic is paused while the box
    // is up.
    const TRefPtr<CGLevel> level(m_pHost->PeekLevel());
    level->SetLogicActive(false);
    PlaySound(u"hint_fail");
    // A null or empty key falls back to msgNoHint.
    m_pHost->ShowMessageBox(key != nullptr && key[0] != 0 ? key : u"msgNoHint", u"MsgBoxCap_Hint", kMsgBoxOK,
                            kScreenLoadingFlags);
    level->SetLogicActive(true);
}

bool CGUIWndGameBorder::RequestExit() {
    // The exit is posted, so it runs through the btn_exit branch of OnGUIMessage.
    return PeekControl() != nullptr && PostMessage(u"btn_exit", c_nGUIMsg3_Command, 0, nullptr, 0);
}

void CGUIWndGameBorder::PauseFlow() {
    // A second call from inside the pause screen's loop returns at once; the flag is cleared at
    // the end on every other path.
    if (g_blPauseFlowRunning) return;
    g_blPauseFlowRunning = true;
    PlayClick();
    DetachCursorObject(*m_pHost);
    CGUIManager3* manager = m_pHost->PeekGUIManager();
    // When the level is completing or a border screen is already modal, only the click and the
    // cursor detach happen.
    if (!m_pHost->IsLevelCompleting() && !m_blModalOpen) {
        SetLevelLogic(*m_pHost, false);
        if (manager != nullptr) manager->EnableLevelUpdate(false);
        m_blModalOpen = true;
        SetFillRecharge(false);
        // Without m_pScreens the result is 0, so the exit branch is not taken.
        const int32_t result = m_pScreens != nullptr ? m_pScreens->ShowPause() : 0;
        m_blModalOpen = false;
        SetFillRecharge(true);
        if (manager != nullptr) manager->EnableLevelUpdate(true);
        SetLevelLogic(*m_pHost, true);
        // SaveBeforeLeaving runs only for kExit; when it returns false, the player stays in the
        // level with everything above restored.
        if (result == CGUIWndPause::kExit && SaveBeforeLeaving()) {
            m_pHost->ModalFade(false, true);
            m_pHost->SetFadeActive(true);
            // The menu state plays the menu music, selects the default cursor and shows the menu
            // with its fade-in before it becomes the main menu.
            if (m_pHost->GetGameState() != GS_MainMenuEnter) m_pHost->SetGameState(GS_MainMenuEnter);
        }
    }
    g_blPauseFlowRunning = false;
}

bool CGUIWndGameBorder::SaveBeforeLeaving() {
    // The pause asked knowing that the last save had failed: the player leaves whatever comes.
    const bool known = m_pHost->IsLevelSaveFailed();
    // The player leaves in three cases: the save succeeds, it fails without the host recording a
    // failure, or a failure was already known. For example, failed before and failed again means
    // leave; saved before and now failing means warn and stay.
    if (m_pHost->UserSaveCurLevel() || !m_pHost->IsLevelSaveFailed() || known) return true;
    // Logic is paused only around the warning box.
    SetLevelLogic(*m_pHost, false);
    m_pHost->ShowMessageBox(KeyOr(u"msgLevelNotSaved",
                                  u"The level could not be saved (the disk may be full). "
                                  u"You are back in the level; your saved games are as "
                                  u"they were."),
                            u"MsgBoxCap_warning", kMsgBoxOK, kScreenOverlayFlags);
    SetLevelLogic(*m_pHost, true);
    return false;
}

void CGUIWndGameBorder::MapFlow() {
    // The cursor object is put back even when the map does not open.
    DetachCursorObject(*m_pHost);
    if (m_pHost->IsLevelCompleting() || m_blModalOpen) return;
    SetLevelLogic(*m_pHost, false);
    m_blModalOpen = true;
    SetFillRecharge(false);
    PlaySound(u"map_click");
    const CUserProfile* profile = m_pHost->PeekProfile();
    // The map opens in its bonus-chapter form when the profile is in that chapter.
    if (m_pScreens != nullptr) m_pScreens->ShowMap(profile != nullptr && profile->m_blBonusChapter);
    m_blModalOpen = false;
    SetFillRecharge(true);
    SetLevelLogic(*m_pHost, true);
}

int32_t CGUIWndGameBorder::OnGUIMessage(const CGUIMessageRecord& message) {
    const CGString& id = message.m_strCtrlID;
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // m_blMenuRequest stops repeated Esc presses from posting btn_menu again until a btn_menu,
        // btn_show_achiev or btn_map Command clears it.
        if (!m_blMenuRequest) {
            m_blMenuRequest = true;
            PostMessage(u"btn_menu", c_nGUIMsg3_Command, 0, nullptr, 0);
        }
        return 1;
    }
    if (message.m_nMsgID == c_nGUIMsg3_Anim3DEndCycle) {
        // Only anim_add_book_sheet turns the book-sheet commands off, but every end-of-cycle
        // message is taken.
        if (id.Compare(u"anim_add_book_sheet") == 0) {
            if (auto* sender = dynamic_cast<IGUICmdSender*>(PeekChild(u"cmd_add_book_sheet")))
                sender->SendOffCommands();
        }
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    if (id.Compare(u"btn_menu") == 0) {
        PauseFlow();
        m_blMenuRequest = false;
    } else if (id.Compare(u"btn_show_achiev") == 0) {
        if (m_nLastAchievement != -1) ShowBigAchievement(static_cast<uint32_t>(m_nLastAchievement));
        m_blMenuRequest = false;
    } else if (id.Compare(u"btn_map") == 0) {
        MapFlow();
        m_blMenuRequest = false;
    } else if (id.Compare(u"fillbtn_skip") == 0) {
        // The skip is recorded in the profile when m_nSysCmdID is 0; returning 0 passes the
        // Command on to other handlers.
        if (message.m_nSysCmdID == 0 && m_pHost->PeekProfile() != nullptr)
            m_pHost->PeekProfile()->m_blSkipUsedInMiniGame = true;
        return 0;
    } else if (id.Compare(u"fillbtn_hint") == 0) {
        // The cursor object is put back before the host uses a hint.
        DetachCursorObject(*m_pHost);
        m_pHost->UseHint();
    } else if (id.Compare(u"btn_exit") == 0) {
        m_pHost->ExitLevelAndQuit();
    } else if (id.Compare(u"btn_book") == 0 || id.Compare(u"btn_guide") == 0) {
        // Book and guide share the click and the cursor detach. Neither opens without a profile,
        // while a border screen is modal, or without m_pScreens.
        PlayClick();
        DetachCursorObject(*m_pHost);
        if (m_pHost->PeekProfile() != nullptr && !m_blModalOpen && m_pScreens != nullptr) {
            if (id.Compare(u"btn_book") == 0)
                m_pScreens->ShowStoryBook(false);
            else
                m_pScreens->ShowGuide();
        }
    } else {
        return 0;
    }
    return 1;
}
