/*
 * Lets the user pick, add or delete a player profile and type the name of a new one.
 * CGUIWndPlayers fills its list from the profile files, or, without a usable user folder, from the
 * session's one profile, and it refills the list after each add or delete. A new player's name is
 * asked for through the enter-name screen of m_pScreens, and CGUIWndEnterName checks the typed
 * name before it answers. Commands the screen posts to itself, cmd_exit and btn_new, drive the
 * next step: a created player closes the screen, while a taken name or an empty list asks again.
 */
#include "game/screens/gui_wnd_players.h"

#include "engine/core/engine_log.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/profile_list.h"
#include "game/profiles/user_files.h"
#include "game/profiles/user_profile.h"
#include "game/screens/game_screens_api.h"
#include "platform/win/win_window.h"

using namespace DI20;

namespace {

void Warn(IScreenHost* host, const char16_t* key) {
    host->ShowMessageBox(key, u"MsgBoxCap_warning", kMsgBoxOK, kScreenDialogFlags);
}

bool Is(const CGUIMessageRecord& message, const char16_t* id) {
    return message.m_strCtrlID.Compare(id) == 0;
}

// Without a usable user folder no profile file is listed or made: the session's one player is the
// current profile, kept in memory until the game ends.
bool IsSessionOnly() {
    return !IsProfileFolderUsable();
}

// A player of the session: a new profile that no file holds.
CUserProfile* NewSessionProfile(const char16_t* name) {
    auto* profile = new CUserProfile();
    profile->m_strName.Assign(name);
    return profile;
}

} // namespace

// ---- Enter name
// ---------------------------------------------------------------------------------------------------

const char16_t* CGUIWndEnterName::CheckName(const char16_t* name) {
    bool blank = true;
    bool alphanumeric = true;
    // A null name is read as empty. Example: "  " gives EmptyName, "A B" gives NonAlphanumChars
    // because the space is not alphanumeric, and "Ann" gives null, meaning the name is accepted.
    for (const char16_t* c = name != nullptr ? name : u""; *c != 0; ++c) {
        if (*c != u' ' && *c != u'\t') blank = false;
        if (!IsCharAlphaNumericW(*c)) alphanumeric = false;
    }
    if (blank) return u"guiname_msg_EmptyName";
    return alphanumeric ? nullptr : u"guiname_msg_NonAlphanumChars";
}

int32_t CGUIWndEnterName::Show(CGUIManager3* manager) {
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenDialogFlags, u"wnd_entername.wnd");
    if (wnd == nullptr) return 0;
    wnd->SetChildText(u"edit_name", u"");
    m_strName.Assign(u"");
    PlaySound(u"win_appear");
    m_nResult = 0;
    ShowScale();
    return RunModal();
}

int32_t CGUIWndEnterName::OnGUIMessage(const CGUIMessageRecord& message) {
    CGUIControl3* wnd = PeekControl();
    switch (message.m_nMsgID) {
        case c_nGUIMsg3_KeyEsc:
            // Escape answers only before any other answer and once the window has stopped fading.
            if (m_nResult == 0 && (wnd == nullptr || wnd->GetFadeState() == GUI_FADE_NONE)) {
                Answer(m_nResult, kMsgBoxEsc, true);
            }
            return 1;
        case c_nGUIMsg3_KeyReturn:
            // Return is turned into a click on btn_yes, so it goes through the same name check.
            PostMessage(u"btn_yes", c_nGUIMsg3_Command, 0, nullptr, 0);
            return 1;
        case c_nGUIMsg3_Command:
            break;
        default:
            return 0;
    }
    if (Is(message, u"btn_yes") || Is(message, u"btn_ok")) {
        if (m_nResult != 0) return 1;
        PlayClick();
        const char16_t* text = wnd != nullptr ? wnd->GetChildText(u"edit_name") : nullptr;
        m_strName.Assign(text != nullptr ? text : u"");
        // A refused name shows its warning and leaves the screen open with no answer, so the user
        // can type again.
        if (const char16_t* refusal = CheckName(m_strName.GetText())) {
            Warn(m_pHost, refusal);
        } else {
            m_nResult = kMsgBoxYes;
            CloseScreen(true);
        }
        return 1;
    }
    if (Is(message, u"btn_no")) {
        Answer(m_nResult, kMsgBoxNo, true);
        return 1;
    }
    return 0;
}

// ---- Players
// ---------------------------------------------------------------------------------------------------

CGUIStrList3* CGUIWndPlayers::PeekList() const {
    return dynamic_cast<CGUIStrList3*>(PeekChild(u"strlist_players"));
}

uint32_t CGUIWndPlayers::CountPlayers() const {
    // A session has at most one player: the current profile.
    if (IsSessionOnly()) return m_pHost->PeekProfile() != nullptr ? 1 : 0;
    return EnumerateProfiles();
}

uint32_t CGUIWndPlayers::FillList() {
    const uint32_t count = CountPlayers();
    CGUIStrList3* list = PeekList();
    if (list == nullptr) return count;
    // The selection is kept by index, not by name, across the refill.
    const int32_t selected = list->GetSelected();
    list->ClearStrings();
    // The list refuses rows beyond its maximum: it shows that many.
    if (IsSessionOnly()) {
        if (count > 0) list->AddString(m_pHost->PeekProfile()->m_strName.GetText(), 0);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            if (const SProfileEntry* entry = GetProfileEntry(i))
                list->AddString(entry->m_strName.GetText(), 0);
        }
    }
    list->SetSelected(selected);
    return count;
}

int32_t CGUIWndPlayers::Show(CGUIManager3* manager) {
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenDialogFlags, u"wnd_players.wnd");
    if (wnd == nullptr) return 0;
    m_blClosing = false;
    FillList();
    const CUserProfile* current = m_pHost->PeekProfile();
    if (CGUIStrList3* list = PeekList(); list != nullptr && current != nullptr)
        list->SelectString(current->m_strName.GetText());
    // While no profile exists, the window is hidden and a new player is asked for; the loop also
    // stops when the game quits. Example: the first name entered creates a profile and posts
    // cmd_exit, which the loop below handles at once, so the screen closes with that player
    // current.
    while (CountPlayers() == 0 && !m_pHost->IsQuitting() && !m_pHost->IsQuitRequested()) {
        if (CGUIControl3* shown = PeekControl()) shown->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
        if (!NewPlayer()) {
            // Without the enter-name screen no profile can ever be made: the screen closes
            // rather than wait for one.
            WriteLog(u"CGUIWndPlayers: enter-name screen not shown");
            m_blClosing = true;
            break;
        }
    }
    int32_t result = 0;
    // The loop runs only when the screen was not closed above and its window still exists;
    // otherwise the result is 0.
    if (!m_blClosing && PeekControl() != nullptr) {
        PeekControl()->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
        PlaySound(u"win_appear");
        ShowScale();
        m_nModalCounter = 1;
        result = RunLoop();
    }
    CloseWnd();
    return result;
}

bool CGUIWndPlayers::NewPlayer() {
    DI20::CGString name;
    const int32_t answer = m_pScreens != nullptr ? m_pScreens->ShowEnterName(name) : 0;
    // 0 means the enter-name screen was not shown. A cancelled or declined name still reaches the
    // count check below and returns true.
    if (answer == 0) return false;
    if (answer == kMsgBoxYes) {
        if (name.GetLength() == 0) {
            Warn(m_pHost, u"UserNotCreated");
        } else if (IsProfileNameFree(name.GetText())) {
            CUserProfile* profile =
                IsSessionOnly() ? NewSessionProfile(name.GetText()) : CreateProfile(name.GetText());
            if (profile != nullptr) {
                m_pHost->SetCurrentProfile(profile);
                PostMessage(u"cmd_exit", c_nGUIMsg3_Command, 0, nullptr, 0);
            } else {
                Warn(m_pHost, u"UserNotCreated");
            }
        } else {
            Warn(m_pHost, u"guiplayers_msg_DuplicatedName");
            PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
        }
    }
    // With no players left after the answer, the current profile is cleared and the screen is told
    // to close.
    if (CountPlayers() == 0) {
        m_pHost->SetCurrentProfile(nullptr);
        PostMessage(u"cmd_exit", c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    return true;
}

int32_t CGUIWndPlayers::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        if (!m_blClosing) {
            PlayClick();
            HideScale(true);
            m_blClosing = true;
        }
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    if (Is(message, u"cmd_exit")) {
        if (!m_blClosing) {
            m_nModalCounter = 0;
            m_blClosing = true;
        }
        return 1;
    }
    if (Is(message, u"btn_new")) {
        PlayClick();
        const CGUIStrList3* list = PeekList();
        // A full list refuses before any name is asked.
        if (list != nullptr && !list->CanAddString()) {
            Warn(m_pHost, u"TooManyUsers");
            return 1;
        }
        // A new player only when the name was asked: re-posting without it would never end.
        const bool asked = NewPlayer();
        // The name is asked for again while the list stays empty, but only when the enter-name
        // screen was shown.
        if (FillList() == 0 && asked) PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
        return 1;
    }
    if (Is(message, u"btn_ok")) {
        PlayClick();
        ChooseSelected();
        return 1;
    }
    if (Is(message, u"btn_del")) {
        PlayClick();
        DeleteSelected();
        return 1;
    }
    return 0;
}

void CGUIWndPlayers::ChooseSelected() {
    const CGUIStrList3* list = PeekList();
    const char16_t* row = list != nullptr ? list->GetSelectedString() : nullptr;
    CGString name;
    name.Assign(row != nullptr ? row : u"");
    if (IsSessionOnly()) {
        // The one row is the session's player, current already: it has no file to load.
        m_blClosing = true;
        HideScale(true);
        return;
    }
    CUserProfile* profile = nullptr;
    if (name.HasText()) {
        bool failed = false;
        bool damaged = false;
        profile = LoadProfileByName(name.GetText(), failed, damaged);
        // A damaged profile is put aside by the load: the list shows the players that are left.
        if (damaged) {
            Warn(m_pHost, u"CorruptUserFile");
            FillList();
            // The screen stays open after the refill so that another player can be chosen.
            return;
        }
    }
    // An empty selection, or a row that loads no profile, clears the current profile before the
    // screen closes.
    m_pHost->SetCurrentProfile(profile);
    m_blClosing = true;
    HideScale(true);
}

void CGUIWndPlayers::DeleteSelected() {
    const CGUIStrList3* list = PeekList();
    const char16_t* row = list != nullptr ? list->GetSelectedString() : nullptr;
    // With nothing selected, no question is asked.
    if (row == nullptr) return;
    CGString name;
    name.Assign(row);
    // The name is shown as it stands: the question is text, never a format.
    CGString question;
    CGUIControl3* wnd = PeekControl();
    // Without the window, the key itself begins the question. Example: for the player Ann, the box
    // reads the localised text followed by "Ann"?.
    question.Assign(wnd != nullptr ? wnd->GetLocString(u"DelUserConfirmation") : u"DelUserConfirmation");
    question.Append(u" \"");
    question.Append(name);
    question.Append(u"\"?");
    if (m_pHost->ShowMessageBox(question.GetText(), u"MsgBoxCap_delete", kMsgBoxYes | kMsgBoxNo,
                                kScreenDialogFlags) != kMsgBoxYes)
        return;
    // The session's player has no file: it goes with the current profile below.
    if (!IsSessionOnly() && !DeleteProfile(name.GetText())) {
        // A file that cannot be deleted keeps the player listed and current.
        Warn(m_pHost, u"CantDelUser");
        return;
    }
    const CUserProfile* current = m_pHost->PeekProfile();
    // Deleting the current player clears the current profile.
    if (current != nullptr && current->m_strName.Compare(name.GetText()) == 0)
        m_pHost->SetCurrentProfile(nullptr);
    // When the last player is gone, a new one is asked for at once.
    if (FillList() == 0) {
        m_pHost->SetCurrentProfile(nullptr);
        PostMessage(u"btn_new", c_nGUIMsg3_Command, 0, nullptr, 0);
    }
}
