/*
 * Runs the strategy guide as a modal overlay over the host's guide document, switching one window
 * between a contents view and a chapter page view. Show seeds the document's position from the
 * profile and opens the contents when no chapter is set, a page otherwise. After the loop it
 * writes the position back only if some page was shown. The arrows, the contents list and the back
 * button move the position and redraw the matching view, while Esc and btn_close start the
 * closing.
 */
#include "game/screens/gui_wnd_strategy_guide.h"

#include "engine/core/strategy_guide.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/user_profile.h"
#include "game/screens/screen_lookup.h"

#include <string>

using namespace DI20;

namespace {

// Picture place paths end in one digit, 0 to 5; a page with more than three pictures uses the
// six-picture text list.
constexpr int32_t kPicturePlaces = 6;
constexpr uint32_t kPicturesOfSmallLayout = 3;
constexpr const char16_t* kPage = u"wnd_strategyguide\\container_ch\\";
constexpr const char16_t* kBigPicture =
    u"wnd_strategyguide\\container_ch\\hidepanel_big_img\\tabctrl_imgs\\blcont_img_";

std::u16string PlacePath(int32_t n) {
    // One digit is appended, so n must be 0 to 9; callers pass only 0 to 5. Example: PlacePath(2)
    // ends in file_img_place_2.
    return std::u16string(kPage) + u"file_img_place_" + static_cast<char16_t>(u'0' + n);
}

std::u16string BigPicturePath(int32_t n) {
    // Example: BigPicturePath(4) ends in blcont_img_4\file_img_big.
    return std::u16string(kBigPicture) + static_cast<char16_t>(u'0' + n) + u"\\file_img_big";
}

// Shows the picture file in the image at the path (hides and clears it for null); true when a
// picture is shown.
bool SetPicture(CGUIControl3* wnd, const std::u16string& path, const char16_t* file) {
    auto* image = dynamic_cast<CGUIFileImage3*>(PeekControlPath(wnd, path.c_str()));
    if (image == nullptr) return false;
    // SetImageFile is called even for null, which clears the image; the picture counts as shown
    // only when a file was given and it loaded.
    const bool shown = image->SetImageFile(file) && file != nullptr;
    // Clears the visible flag when nothing is shown and sets it otherwise.
    image->ModifyGUIFlags(shown ? 0 : GUI_FLAG_VISIBLE, shown ? GUI_FLAG_VISIBLE : 0);
    return shown;
}

} // namespace

int32_t CGUIWndStrategyGuide::Show(CGUIManager3* manager) {
    if (manager == nullptr) return 0;
    // The document belongs to the host and is not released here; it can be null.
    m_pGuide = m_pHost->GetGuideDocument();
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenOverlayFlags, u"wnd_strategyguide.wnd");
    if (wnd == nullptr || m_pGuide == nullptr) {
        // The window is closed even when it loaded and only the document is missing, so no empty
        // guide stays on screen.
        CloseWnd();
        return 0;
    }
    m_blClosing = false;
    m_blPageShown = false;
    CGSGPosition position;
    // Without a profile the position stays as it was constructed.
    if (CUserProfile* profile = m_pHost->PeekProfile()) position.Assign(profile->m_guide);
    m_pGuide->SetPosition(position);
    // A negative chapter means no page was chosen yet, so the contents open.
    if (position.GetChapter() < 0)
        ShowContents();
    else
        ShowChapterPage();
    PlaySound(u"open_book");
    ShowScale();
    m_nModalCounter = 1;
    RunLoop();
    // Closed on the contents of a guide never opened at a page: the "no page yet" place stays (the
    // document's clamped place would open a page the player never chose).
    if (m_blPageShown) m_pHost->SetGuidePosition(m_pGuide->GetPosition());
    CloseWnd();
    // Only StartClosing sets m_blClosing, so 1 means Esc or btn_close closed the guide, and 0
    // means the loop ended otherwise.
    return m_blClosing ? 1 : 0;
}

void CGUIWndStrategyGuide::ShowChapterPage() {
    CGUIWnd3* wnd = PeekWnd();
    if (wnd == nullptr || m_pGuide == nullptr) return;
    // Set here, so Show stores the position once any page was laid out, even if the player then
    // went back to the contents.
    m_blPageShown = true;
    wnd->ShowChild(u"container_ch", true);
    wnd->ShowChild(u"container_toc", false);
    if (CGUIControl3* title = PeekControlPath(wnd, (std::u16string(kPage) + u"stext_chapter").c_str()))
        title->SetText(m_pGuide->GetCurChapterTitle());
    // All six places, small and big, are hidden first so that pictures from the previous page do
    // not remain.
    for (int32_t n = 0; n < kPicturePlaces; ++n) {
        SetPicture(wnd, PlacePath(n), nullptr);
        SetPicture(wnd, BigPicturePath(n), nullptr);
    }
    const uint32_t pictures = m_pGuide->GetCurPageImageCount();
    for (uint32_t i = 0; i < pictures; ++i) {
        const char16_t* file = m_pGuide->GetCurPageImageAttribute(i, u"src");
        const char16_t* place = m_pGuide->GetCurPageImageAttribute(i, u"position");
        if (file == nullptr || place == nullptr) continue;
        CGString number;
        number.Assign(place);
        // The position attribute is parsed as a number; -1 when it does not parse.
        const int32_t n = number.ToInt(-1);
        // A place outside the six, or a file that does not load, leaves that place hidden.
        if (n < 0 || n >= kPicturePlaces) continue;
        SetPicture(wnd, PlacePath(n), file);
        SetPicture(wnd, BigPicturePath(n), file);
    }
    // The layout follows the page's picture count, not the pictures that loaded. Example: four
    // entries, one with a bad place, still choose the six-picture text list.
    const bool six = pictures > kPicturesOfSmallLayout;
    const std::u16string shown =
        std::u16string(kPage) + (six ? u"multistrlist_text_6" : u"multistrlist_text_3");
    const std::u16string hidden =
        std::u16string(kPage) + (six ? u"multistrlist_text_3" : u"multistrlist_text_6");
    // The other list is hidden before the chosen one is shown.
    ShowControlPath(wnd, hidden.c_str(), false);
    ShowControlPath(wnd, shown.c_str(), true);
    if (auto* list = dynamic_cast<CGUIMultiStrList3*>(PeekControlPath(wnd, shown.c_str()))) {
        list->ClearStrings();
        for (uint32_t i = 0; i < m_pGuide->GetCurPageTextCount(); ++i)
            list->AddString(m_pGuide->GetCurPageText(i));
    }
    DisableControlPath(wnd, u"wnd_strategyguide\\container_ch\\btn_prev", !m_pGuide->HasPrevPage());
    DisableControlPath(wnd, u"wnd_strategyguide\\container_ch\\btn_next", !m_pGuide->HasNextPage());
    if (CGUIControl3* number = PeekControlPath(wnd, (std::u16string(kPage) + u"stext_pagenum").c_str())) {
        CGString text;
        // Page indexes start at 0 and are shown from 1.
        text.AppendInt(m_pGuide->GetCurPageNumber() + 1);
        number->SetText(text.GetText());
    }
}

void CGUIWndStrategyGuide::ShowContents() {
    CGUIWnd3* wnd = PeekWnd();
    if (wnd == nullptr || m_pGuide == nullptr) return;
    wnd->ShowChild(u"container_ch", false);
    wnd->ShowChild(u"container_toc", true);
    if (CGUIControl3* title = PeekControlPath(wnd, u"wnd_strategyguide\\container_toc\\stext_toc"))
        title->SetText(m_pGuide->GetTitle().GetText());
    auto* list = dynamic_cast<CGUIStrList3*>(
        PeekControlPath(wnd, u"wnd_strategyguide\\container_toc\\strlist_content"));
    if (list == nullptr) return;
    list->ClearStrings();
    for (uint32_t i = 0; i < m_pGuide->GetChapterCount(); ++i)
        list->AddString(m_pGuide->GetChapterTitle(i), m_pGuide->GetChapterPageCount(i) > 0 ? 0 : 1);
    // Clears any selection left from an earlier view of the contents.
    list->ClearSelection();
}

int32_t CGUIWndStrategyGuide::OnGUIMessage(const CGUIMessageRecord& message) {
    if (const int32_t taken = TakeBookMessage(message); taken >= 0) return taken;
    // The Commands are taken even while the guide scales out.
    const CGString& id = message.m_strCtrlID;
    if (id.Compare(u"btn_close") == 0) {
        StartClosing();
    } else if (id.Compare(u"btn_prev") == 0 || id.Compare(u"btn_next") == 0) {
        PlayClick();
        if (m_pGuide != nullptr) {
            if (id.Compare(u"btn_prev") == 0)
                m_pGuide->PrevPage();
            else
                m_pGuide->NextPage();
        }
        // The page is redrawn after either arrow, so the text, pictures and arrow states follow
        // the new position.
        ShowChapterPage();
    } else if (id.Compare(u"btn_back_toc") == 0) {
        PlayClick();
        ShowContents();
    } else if (id.Compare(u"strlist_content") == 0) {
        // The picked row arrives in m_nFlags. An empty m_strUserCmdID, a negative row or a chapter
        // without pages opens nothing, but the Command is still taken (1).
        const int32_t chapter = message.m_nFlags;
        if (m_pGuide != nullptr && message.m_strUserCmdID.HasText() && chapter >= 0 &&
            m_pGuide->GetChapterPageCount(static_cast<uint32_t>(chapter)) > 0) {
            CGSGPosition position;
            // Only the chapter is replaced, in a copy of the current position; the document then
            // takes the whole position.
            position.Assign(m_pGuide->GetPosition());
            position.SetChapter(chapter);
            m_pGuide->SetPosition(position);
            ShowChapterPage();
        }
    } else {
        // Commands from other controls are left to the manager.
        return 0;
    }
    return 1;
}
