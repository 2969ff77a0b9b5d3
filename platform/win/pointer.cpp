#include "platform/win/pointer.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace plat {
namespace {

// The pointer as the windows' own mouse messages last placed it, on the screen.
HWND g_pointerWindow = nullptr;
POINT g_pointer = {0, 0};
int g_pointerHolds = 0;

// SDL's x11 driver reads and moves the pointer on the screen; the others here (offscreen, dummy,
// Wayland) know only the window's own motion.
bool PointerOnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

POINT ScreenPointer() {
    POINT point = {0, 0};
    SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
}

bool SamePoint(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

void NoteWindowPointer(HWND window, int x, int y) {
    if (!IsLiveWindow(window)) return;
    const POINT origin = GetClientOrigin(window);
    g_pointerWindow = window;
    g_pointer = {origin.x + x, origin.y + y};
}

bool GetNotedPointer(POINT* point) {
    if (!IsLiveWindow(g_pointerWindow) || g_pointerWindow->destroyed) return false;
    *point = g_pointer;
    return true;
}

PointerHold::PointerHold(HWND window) : m_window(window) {
    if (g_pointerHolds++ > 0) return;
    m_outermost = true;
    if (!IsLiveWindow(window) || window->sdl == nullptr) return;
    m_origin = GetClientOrigin(window);
    if (PointerOnScreen()) {
        SDL_PumpEvents(); // the pointer's last moves read: SDL answers where it stands now
        m_point = ScreenPointer();
        m_held = true;
        m_onScreen = true;
    } else {
        m_held = GetNotedPointer(&m_point) && g_pointerWindow == window;
    }
}

PointerHold::~PointerHold() {
    --g_pointerHolds;
    if (!m_outermost || !m_held || !IsLiveWindow(m_window) || m_window->destroyed) return;
    SDL_Window* sdl = m_window->sdl;
    const POINT origin = GetClientOrigin(m_window);
    bool moved = false;
    if (m_onScreen) {
        SDL_PumpEvents();
        moved = !SamePoint(ScreenPointer(), m_point);
    }
    if (!moved && SamePoint(origin, m_origin)) return;
    if (m_onScreen) {
        // Back where it stood; over the window it is moved there all the same, so that SDL's own
        // idea of it is measured against the window's new place.
        if (moved || SDL_GetMouseFocus() == sdl) SDL_WarpMouseGlobal(m_point.x, m_point.y);
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEMOTION);
    }
    g_pointerWindow = m_window;
    g_pointer = m_point;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    const int x = m_point.x - origin.x;
    const int y = m_point.y - origin.y;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        // Off the window now. SDL says so when it reads the server's report of the pointer
        // crossing the window's edge; a crossing made while another client held the pointer (a
        // window manager carrying out the change) is never reported, and SDL counts the pointer in
        // the window still: the window hears the leave from here then. While a button is held
        // the window keeps the pointer, and SDL's leave comes with the release.
        if (SDL_GetMouseFocus() == sdl && SDL_GetMouseState(nullptr, nullptr) == 0) {
            SDL_Event leave{};
            leave.type = SDL_WINDOWEVENT;
            leave.window.windowID = SDL_GetWindowID(sdl);
            leave.window.event = SDL_WINDOWEVENT_LEAVE;
            SDL_PushEvent(&leave);
        }
        return;
    }
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(sdl);
    motion.motion.state = SDL_GetMouseState(nullptr, nullptr);
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
}

} // namespace plat
