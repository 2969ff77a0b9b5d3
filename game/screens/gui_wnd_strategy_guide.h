// The strategy guide: a table of contents and chapter pages of text and up to six pictures, each
// of which the window can enlarge. The document is the game host's, loaded once per run.
#pragma once

#include "game/screens/gui_wnd_screens.h"

namespace DI20 {
class CGStrategyGuideXML;
} // namespace DI20

class CGUIWndStrategyGuide : public CGUIWndBookScreen {
public:
    using CGUIWndBookScreen::CGUIWndBookScreen;
    // Shows the guide where the player left it (the contents for a new player) and stores the
    // place in the profile when it closes; the closing byte, 0 when nothing was shown.
    int32_t Show(DI20::CGUIManager3* manager);
    // The current page: chapter title, pictures, the text list that fits them, arrows, number.
    void ShowChapterPage();
    // The guide's title and the chapter list (value 1 for a chapter without pages).
    void ShowContents();
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

private:
    DI20::CGStrategyGuideXML* m_pGuide = nullptr; // the host's
    bool m_blPageShown = false;
};
