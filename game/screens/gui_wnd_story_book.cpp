/*
 * Runs the story book as a modal overlay. Show loads a fresh CGBook, copies the profile's progress
 * into it, lays out the current page and runs the host's loop. After the loop, the book's progress
 * goes back to the host and CloseWnd releases the book. The two arrows page through Commands, each
 * followed by ShowPage, while Esc and the three ok buttons start the closing. ReleaseBook is
 * reached from Show, CloseWnd and the destructor, and returns at once once m_pBook is null.
 */
#include "game/screens/gui_wnd_story_book.h"

#include "engine/core/engine_log.h"
#include "engine/core/story_book.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "game/profiles/user_profile.h"
#include "game/screens/screen_lookup.h"

using namespace DI20;

namespace {

// Paths from the window down; ShowPage appends a page's template name to kChapters to reach that
// page's sheet.
constexpr const char16_t* kChapters = u"wnd_story\\tabctrl_tabs\\container_story\\tabctrl_chapters";
constexpr const char16_t* kLeft = u"wnd_story\\tabctrl_tabs\\container_story\\btn_left";
constexpr const char16_t* kRight = u"wnd_story\\tabctrl_tabs\\container_story\\btn_right";

} // namespace

CGUIWndStoryBook::~CGUIWndStoryBook() {
    ReleaseBook();
}

void CGUIWndStoryBook::ReleaseBook() {
    if (m_pBook == nullptr) return;
    // CleanUp runs before the reference is dropped; the null then makes later calls return at
    // once.
    m_pBook->CleanUp();
    m_pBook = nullptr;
}

void CGUIWndStoryBook::CloseWnd() {
    ReleaseBook();
    CGUIWndScreen::CloseWnd();
}

int32_t CGUIWndStoryBook::Show(CGUIManager3* manager, bool fromMenu) {
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    CUserProfile* profile = m_pHost->PeekProfile();
    // Without a player there is no progress to open at or to store, so only the message box shows
    // and the result is 0.
    if (profile == nullptr) {
        m_pHost->ShowMessageBox(u"BookStory_closed", u"MsgBoxCap_story", kMsgBoxOK, kScreenDialogFlags);
        return 0;
    }
    // A book left from an earlier Show is released before a new one is made.
    ReleaseBook();
    m_pHost->EnterDataFolder();
    m_pBook = TRefPtr<CGBook>::Adopt(new CGBook());
    // A missing or unreadable book stays empty: the window opens on no page.
    if (!m_pBook->Load()) WriteLog(u"CGUIWndStoryBook::Show(): story.xml did not load; the book is empty");
    m_blClosing = false;
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenOverlayFlags, u"wnd_story.gui3");
    if (wnd == nullptr) {
        // The book loaded for this Show is dropped together with the failed window.
        ReleaseBook();
        return 0;
    }
    if (!fromMenu) {
        // Opened from a level, the window is tied to the level's root frame; opened from the menu,
        // it is not.
        if (CGLevel* level = m_pHost->PeekLevel()) wnd->SetLevelFrame(level->PeekRootFrame());
    }
    // The window's cmd_show_from_menu control sends its on commands for the menu case and its off
    // commands for the level case.
    if (auto* sender = dynamic_cast<IGUICmdSender*>(PeekChild(u"cmd_show_from_menu"))) {
        if (fromMenu)
            sender->SendOnCommands();
        else
            sender->SendOffCommands();
    }
    CBookProgress progress;
    progress.Assign(profile->m_book);
    m_pBook->SetProgress(progress);
    ShowPage();
    PlaySound(u"open_book");
    ShowScale();
    // The loop is run directly instead of through RunModal because the book's progress must be
    // read after the loop and before CloseWnd.
    m_nModalCounter = 1;
    RunLoop();
    // The book may be gone by now, since CloseWnd releases it; then no progress is stored.
    if (m_pBook != nullptr) {
        progress.Assign(m_pBook->GetProgress());
        m_pHost->SetBookProgress(progress);
    }
    CloseWnd();
    return m_nResult;
}

void CGUIWndStoryBook::ShowPage() {
    CGUIWnd3* wnd = PeekWnd();
    if (m_pBook == nullptr || wnd == nullptr) return;
    // The template attribute names both the tab sheet to activate and the last step of the path to
    // that sheet; a page without one fills no text, but the arrows are still updated.
    const char16_t* page = m_pBook->GetCurPageAttribute(u"template");
    if (auto* tabs = dynamic_cast<CGUITabControl3*>(PeekControlPath(wnd, kChapters)))
        tabs->SetActiveSheet(page);
    if (page != nullptr) {
        CGString path;
        path.Assign(kChapters);
        path.AppendChar(u'\\');
        path.Append(page);
        if (CGUIControl3* sheet = PeekControlPath(wnd, path.GetText())) {
            sheet->SetChildText(u"stext_chapter", m_pBook->GetCurPageAttribute(u"title"));
            for (uint32_t i = 0; i < m_pBook->GetCurPageTextCount(); ++i) {
                const char16_t* id = m_pBook->GetCurPageTextCtrlID(i);
                // Texts with a null control id are skipped; each other text goes into the sheet's
                // child of that id.
                if (id != nullptr) sheet->SetChildText(id, m_pBook->GetCurPageText(i));
            }
        }
    }
    // Example: on the first page HasPrevPage is false, so btn_left is disabled.
    DisableControlPath(wnd, kLeft, !m_pBook->HasPrevPage());
    DisableControlPath(wnd, kRight, !m_pBook->HasNextPage());
}

int32_t CGUIWndStoryBook::OnGUIMessage(const CGUIMessageRecord& message) {
    // TakeBookMessage settles Esc and every message that is not a Command, so only Commands get
    // past this line.
    if (const int32_t taken = TakeBookMessage(message); taken >= 0) return taken;
    // The Commands are taken even while the book scales out.
    const CGString& id = message.m_strCtrlID;
    if (id.Compare(u"btn_right_ok") == 0 || id.Compare(u"btn_btm_ok") == 0 ||
        id.Compare(u"btn_left_ok") == 0) {
        StartClosing();
        return 1;
    }
    const bool left = id.Compare(u"btn_left") == 0;
    // Any other Command is left to the manager (0).
    if (!left && id.Compare(u"btn_right") != 0) return 0;
    PlayClick();
    // The click plays and the arrow's Command is taken even with no book.
    if (m_pBook != nullptr) {
        if (left)
            m_pBook->PrevPage();
        else
            m_pBook->NextPage();
        ShowPage();
    }
    return 1;
}
