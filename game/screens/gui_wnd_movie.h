// The movie screen: plays one of the scenario's cut-scenes or a movie started from a level over
// the whole window, with a close button and a next button.
#pragma once

#include "game/screens/gui_wnd_screens.h"

namespace DI20 {
class IGUIMovieCtrl;
} // namespace DI20

// Window flags of the full-screen screens that draw over everything: modal, topmost, view only.
inline constexpr int32_t kScreenFullFlags = 0xB;

class CGUIWndMovie : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // Plays the file in the window's movie control and returns when it ended or was left; 0 always.
    // A movie that does not load returns at once.
    int32_t Show(DI20::CGUIManager3* manager, const char16_t* fileName);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    bool m_blSkipped = false;
    bool m_blFirstMovie = false;

private:
    DI20::IGUIMovieCtrl* PeekMovieCtrl() const;
};
