/*
 * Implements the Win32 style, placement and metric calls over window records and SDL. A single
 * function-local UserState holds the test screen override and the frame borders SDL last reported
 * for a bordered window. LearnBorders refreshes those borders from the window being styled or
 * placed, and BordersOf answers them for any caption style, so AdjustWindowRectEx adds exactly
 * what SetWindowPos takes away. Style changes and placement keep a PointerHold for the length of
 * the change.
 */
#include "platform/win/win_user.h"

#include "platform/win/pointer.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace plat {
namespace {

struct FrameBorders {
    int left;
    int top;
    int right;
    int bottom;
};

// One border set serves every bordered window, whichever window SDL measured last.
struct UserState {
    bool screenOverridden;
    ScreenOverride screen;
    // The frame of a bordered window as SDL last reported it (0 until then).
    FrameBorders captionBorders;
};

UserState& State() {
    // Starts with no override and zero borders; these are also the answer until SDL reports a
    // frame.
    static UserState state = {false, {}, {0, 0, 0, 0}};
    return state;
}

bool IsBorderedStyle(DWORD style) {
    // Both WS_BORDER and WS_DLGFRAME must be set; WS_BORDER alone counts as borderless.
    return (style & WS_CAPTION) == WS_CAPTION;
}

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Asks SDL for the frame of a bordered window; kept when SDL knows it.
void LearnBorders(HWND window) {
    // Headless and borderless windows leave the stored borders unchanged, and so does a failing
    // SDL query.
    if (window->sdl == nullptr || !IsBorderedStyle(window->style)) return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0) {
        State().captionBorders = FrameBorders{left, top, right, bottom};
    }
}

// Depends only on the style, so it can answer before any window exists.
FrameBorders BordersOf(DWORD style) {
    if (!IsBorderedStyle(style)) return FrameBorders{0, 0, 0, 0};
    return State().captionBorders;
}

} // namespace

void SetScreenOverride(const ScreenOverride* screen) {
    State().screenOverridden = screen != nullptr;
    if (screen != nullptr) State().screen = *screen;
}

} // namespace plat

using plat::IsLiveWindow;

BOOL IsWindow(HWND window) {
    // A destroyed record can still be live, so the other calls here accept it while this one
    // answers FALSE.
    return IsLiveWindow(window) && !window->destroyed ? TRUE : FALSE;
}

LONG GetWindowLongW(HWND window, int index) {
    if (!IsLiveWindow(window) || index != GWL_STYLE) return 0;
    return static_cast<LONG>(window->style);
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    if (!IsLiveWindow(window) || index != GWL_STYLE) return 0;
    const plat::PointerHold hold(window); // a frame that comes or goes moves the client area
    const LONG previous = static_cast<LONG>(window->style);
    window->style = static_cast<DWORD>(value);
    if (window->sdl != nullptr) {
        // The borders are asked for only after the window has been made bordered, since SDL
        // reports the frame it has now.
        SDL_SetWindowBordered(window->sdl, plat::IsBorderedStyle(window->style) ? SDL_TRUE : SDL_FALSE);
        plat::LearnBorders(window);
    }
    // A style without WS_VISIBLE therefore hides the window.
    plat::ShowWindowRecord(window, (window->style & WS_VISIBLE) != 0);
    return previous;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (!IsLiveWindow(window)) return FALSE;
    // A placed window is an ordinary window: desktop full screen is the drawing device's state and
    // ends here (the device enters it again when it is reset for full screen).
    const bool placing = (flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE);
    const plat::PointerHold hold(window);
    if (placing && window->sdl != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
        plat::SetWindowFullScreen(window, false);
    }
    // The borders are refreshed before they are used, so the frame taken off is the current one.
    plat::LearnBorders(window);
    const plat::FrameBorders frame = plat::BordersOf(window->style);
    if ((flags & SWP_NOSIZE) == 0) {
        // Example: an outer 1040 x 807 with borders 8, 31, 8 and 8 (left, top, right, bottom)
        // gives a client area of 1024 x 768. A result below 1 becomes 1.
        const int clientWidth = std::max(width - frame.left - frame.right, 1);
        const int clientHeight = std::max(height - frame.top - frame.bottom, 1);
        if (window->sdl != nullptr) {
            SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
        } else {
            window->headlessWidth = clientWidth;
            window->headlessHeight = clientHeight;
        }
    }
    // SDL positions the client area, so the frame offset is added. A headless window keeps no
    // position.
    if ((flags & SWP_NOMOVE) == 0 && window->sdl != nullptr) {
        SDL_SetWindowPosition(window->sdl, x + frame.left, y + frame.top);
    }
    // Any other insertAfter leaves always-on-top as it is.
    if ((flags & SWP_NOZORDER) == 0 && window->sdl != nullptr) {
        if (insertAfter == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
        if (insertAfter == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(window->sdl, SDL_FALSE);
    }
    // If both flags are given, showing wins.
    if (flags & SWP_SHOWWINDOW) {
        window->style |= WS_VISIBLE;
        plat::ShowWindowRecord(window, true);
    } else if (flags & SWP_HIDEWINDOW) {
        window->style &= ~WS_VISIBLE;
        plat::ShowWindowRecord(window, false);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    (void)repaint;
    // SetWindowPos does not read SWP_NOACTIVATE.
    return SetWindowPos(window, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL UpdateWindow(HWND window) {
    return IsWindow(window);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    (void)menu;
    (void)exStyle;
    if (rect == nullptr) return FALSE;
    // Example: the client {0, 0, 1024, 768} with borders 8, 31, 8 and 8 becomes {-8, -31, 1032,
    // 776}, that is 1040 x 807 outside.
    const plat::FrameBorders frame = plat::BordersOf(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* pvParam, UINT winIni) {
    (void)param;
    (void)winIni;
    if (action != SPI_GETWORKAREA || pvParam == nullptr) return FALSE;
    RECT* area = static_cast<RECT*>(pvParam);
    const plat::UserState& state = plat::State();
    // An override answers without SDL, and an override marked unavailable answers FALSE.
    if (state.screenOverridden) {
        if (!state.screen.workAreaAvailable) return FALSE;
        *area = state.screen.workArea;
        return TRUE;
    }
    SDL_Rect bounds;
    if (!plat::VideoRunning() || SDL_GetDisplayUsableBounds(0, &bounds) != 0) return FALSE;
    *area = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return TRUE;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    const plat::UserState& state = plat::State();
    if (state.screenOverridden) return index == SM_CXSCREEN ? state.screen.width : state.screen.height;
    SDL_DisplayMode mode;
    if (!plat::VideoRunning() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}
