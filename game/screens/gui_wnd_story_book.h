// The story book: the pages of "story.xml" within the chapters the player has unlocked, each page
// laid out on the sheet of the chapters' tab control that the page names as its template.
#pragma once

#include "game/screens/gui_wnd_screens.h"

namespace DI20 {
class CGBook;
} // namespace DI20

class CGUIWndStoryBook : public CGUIWndBookScreen {
public:
    using CGUIWndBookScreen::CGUIWndBookScreen;
    ~CGUIWndStoryBook() override;
    CGUIWndStoryBook(const CGUIWndStoryBook&) = delete;
    CGUIWndStoryBook& operator=(const CGUIWndStoryBook&) = delete;

    // Shows the book from the menu or from a level and writes the reader's place into the
    // profile when it closes; the result field, 0 when nothing was shown (no player: a message).
    int32_t Show(DI20::CGUIManager3* manager, bool fromMenu);
    // Lays out the current page and the arrows.
    void ShowPage();
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // Cleans up and releases the book, then closes the window.
    void CloseWnd() override;

    DI20::CGBook* PeekBook() const { return m_pBook; }

    int32_t m_nResult = 0;

private:
    void ReleaseBook();

    DI20::TRefPtr<DI20::CGBook> m_pBook;
};
