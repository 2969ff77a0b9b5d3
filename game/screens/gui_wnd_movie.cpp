/*
 * Loads the movie window, starts the file in its movie control and runs the loop until the movie
 * ends, the close button is pressed, or there is no chunk or marker left to skip to. Show resets
 * both flags before each play. OnGUIMessage sets m_blSkipped on every skip, next or close, so the
 * achievement is queued only when the first movie reaches its end with none of these on the way.
 */
#include "game/screens/gui_wnd_movie.h"

#include "engine/core/ascii_case.h"
#include "engine/core/engine_log.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_wnd.h"
#include "game/screens/screen_lookup.h"

using namespace DI20;

namespace {

// The first movie of the story earns its achievement when watched to the end.
bool IsFirstMovie(const char16_t* fileName) {
    return EqualsAsciiNoCase(fileName, u"m0.vs");
}

constexpr uint32_t kFirstMovieAchievement = 0x800;

} // namespace

IGUIMovieCtrl* CGUIWndMovie::PeekMovieCtrl() const {
    return dynamic_cast<IGUIMovieCtrl*>(PeekChild(u"movie_2"));
}

int32_t CGUIWndMovie::Show(CGUIManager3* manager, const char16_t* fileName) {
    if (manager == nullptr || fileName == nullptr) return 0;
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenFullFlags, u"wnd_movie.wnd");
    if (wnd == nullptr) return 0;
    ShowControlPath(wnd, u"wnd_movie\\c_right\\btn_next", false);
    ShowControlPath(wnd, u"wnd_movie\\c_left\\btn_x", true);
    m_blSkipped = false;
    m_blFirstMovie = false;
    m_pHost->EnterDataFolder();
    bool loaded = false;
    if (IGUIMovieCtrl* movie = PeekMovieCtrl()) {
        loaded = movie->PlayMovieFile(fileName);
        if (loaded) movie->ResetMovieViewportSize();
    }
    if (!loaded) WriteLog(u"CGUIWndMovie::Show(): the movie %s did not load", fileName);
    m_blFirstMovie = IsFirstMovie(fileName);
    if (loaded) {
        // Counted before the fade: an end told while the screen fades in still closes it.
        m_nModalCounter = 1;
        m_pHost->ModalFade(true, true);
        RunLoop();
        m_pHost->ModalFade(false, true);
    }
    // The window closes on both paths, including when the movie did not load and no loop ran.
    CloseWnd();
    return 0;
}

int32_t CGUIWndMovie::OnGUIMessage(const CGUIMessageRecord& message) {
    switch (message.m_nMsgID) {
        case c_nGUIMsg3_KeyEsc:
            if (IGUIMovieCtrl* movie = PeekMovieCtrl()) {
                m_blSkipped = true;
                // Escape skips one chunk; when there is nothing left to skip, the loop ends.
                if (!movie->SkipMovieChunk()) m_nModalCounter = 0;
            }
            return 1;
        case c_nGUIMsg3_MovieCtrlPlayEnd:
            m_nModalCounter = 0;
            if (m_blFirstMovie && !m_blSkipped) m_pHost->QueueAchievement(kFirstMovieAchievement, 2.0f);
            return 1;
        case c_nGUIMsg3_Command:
            break;
        default:
            return 0;
    }
    if (message.m_strCtrlID.Compare(u"btn_x") == 0) {
        PlayClick();
        m_nModalCounter = 0;
        m_blSkipped = true;
        return 1;
    }
    if (message.m_strCtrlID.Compare(u"btn_next") == 0 || message.m_strCtrlID.Compare(u"movie_scr") == 0) {
        PlayClick();
        m_blSkipped = true;
        IGUIMovieCtrl* movie = PeekMovieCtrl();
        // The next button and a click on the movie jump to the next marker; with no marker left or
        // no movie control, the loop ends.
        if (movie == nullptr || !movie->NextMovieMarker()) m_nModalCounter = 0;
        return 1;
    }
    return 0;
}
