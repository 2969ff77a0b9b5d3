#include "platform/win/window.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace plat {
namespace {

constexpr uint32_t kWindowMagic = 0x574E4457u; // "WDNW"
constexpr int kMaxWindows = 64;
constexpr uint32_t kCaptionStyle = 0x00C00000u; // WS_CAPTION: a framed window

// Live windows; a handle is only looked at after it was found here, so a stale or foreign pointer
// is never dereferenced.
Window* g_windows[kMaxWindows];
int g_videoUsers = 0;
bool g_glLibraryHeld = false;

// One source of the pointer's look: a cursor its owner sets, shown or hidden.
struct CursorLayer {
    bool set;
    bool shown;
    SDL_Cursor* cursor;
    bool Active() const { return set && shown; }
};

// The device's cursor wins over the window's.
struct CursorState {
    CursorLayer device;
    CursorLayer window;
};
CursorState g_cursor = {{false, false, nullptr}, {false, true, nullptr}};

// The pointer as the windows' own mouse messages last placed it, on the screen.
HWND g_pointerWindow = nullptr;
POINT g_pointer = {0, 0};
int g_pointerHolds = 0;

bool Register(Window* window) {
    for (Window*& slot : g_windows) {
        if (slot == nullptr) {
            slot = window;
            return true;
        }
    }
    return false;
}

void Unregister(Window* window) {
    for (Window*& slot : g_windows) {
        if (slot == window) slot = nullptr;
    }
}

void ApplyCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Cursor* shown = nullptr;
    switch (GetCursorSource()) {
        case CursorSource::Device:
            shown = g_cursor.device.cursor;
            break;
        case CursorSource::Window:
            shown = g_cursor.window.cursor;
            break;
        case CursorSource::None:
            break;
    }
    if (shown != nullptr) {
        SDL_SetCursor(shown);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void SetLayerCursor(CursorLayer& layer, bool set, SDL_Cursor* cursor) {
    layer.set = set;
    layer.cursor = set ? cursor : nullptr;
    ApplyCursor();
}

void ShowLayer(CursorLayer& layer, bool shown) {
    layer.shown = shown;
    ApplyCursor();
}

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

bool AcquireVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    ++g_videoUsers;
    return true;
}

void ReleaseVideo() {
    if (g_videoUsers <= 0) return;
    --g_videoUsers;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

HWND CreateSdlWindow(const char* titleUtf8, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!AcquireVideo()) return nullptr;
    // Once a GL window was asked for, SDL video and the GL library stay loaded until the process
    // ends: the driver is loaded once, not again for every window.
    if (!g_glLibraryHeld && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_LoadLibrary(nullptr);
        g_glLibraryHeld = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A window on a display shows what the device drew into its own buffers, copied at each
    // present. An offscreen surface keeps its pixels, so the device draws into it directly: it
    // gets the depth and stencil of the device's back buffer.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, offscreen ? 8 : 0);
    SDL_Window* sdl = SDL_CreateWindow(titleUtf8 != nullptr ? titleUtf8 : "", SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (sdl == nullptr) {
        ReleaseVideo();
        return nullptr;
    }
    Window* window = new Window;
    window->magic = kWindowMagic;
    window->sdl = sdl;
    if (offscreen) {
        window->keptSurfaceWidth = width;
        window->keptSurfaceHeight = height;
    }
    if (!Register(window)) {
        SDL_DestroyWindow(sdl);
        delete window;
        ReleaseVideo();
        return nullptr;
    }
    return window;
}

HWND CreateHeadlessWindow(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Window* window = new Window;
    window->magic = kWindowMagic;
    window->headlessWidth = width;
    window->headlessHeight = height;
    if (!Register(window)) {
        delete window;
        return nullptr;
    }
    return window;
}

void DestroyWindowRecord(HWND window) {
    if (!IsLiveWindow(window)) return;
    Unregister(window);
    if (window->sdl != nullptr) {
        if (window->glContext != nullptr) {
            SDL_GL_MakeCurrent(window->sdl, window->glContext);
            if (window->gfxRelease != nullptr) window->gfxRelease(window);
            SDL_GL_MakeCurrent(window->sdl, nullptr);
            SDL_GL_DeleteContext(window->glContext);
        }
        SDL_DestroyWindow(window->sdl);
        ReleaseVideo();
    } else if (window->gfxRelease != nullptr) {
        window->gfxRelease(window);
    }
    window->magic = 0;
    delete window;
}

bool IsLiveWindow(HWND window) {
    if (window == nullptr) return false;
    for (Window* slot : g_windows) {
        if (slot == window) return window->magic == kWindowMagic;
    }
    return false;
}

bool GetWindowClientSize(HWND window, int* width, int* height) {
    if (!IsLiveWindow(window)) return false;
    int w = window->headlessWidth;
    int h = window->headlessHeight;
    if (window->sdl != nullptr) SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return true;
}

void ShowWindowRecord(HWND window, bool shown) {
    if (!IsLiveWindow(window) || window->sdl == nullptr) return;
    if (shown) {
        SDL_ShowWindow(window->sdl);
    } else {
        SDL_HideWindow(window->sdl);
    }
}

bool SetWindowFullScreen(HWND window, bool fullScreen) {
    if (!IsLiveWindow(window)) return false;
    if (window->sdl == nullptr) return true;
    const PointerHold hold(window);
    const bool done =
        SDL_SetWindowFullscreen(window->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    // SDL ignores frame changes while a window is full screen: the frame of the style set in the
    // meantime is applied on the way out.
    if (done && !fullScreen) {
        SDL_SetWindowBordered(window->sdl,
                              (window->style & kCaptionStyle) == kCaptionStyle ? SDL_TRUE : SDL_FALSE);
    }
    return done;
}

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

POINT GetClientOrigin(HWND window) {
    POINT origin = {0, 0};
    if (IsLiveWindow(window) && window->sdl != nullptr)
        SDL_GetWindowPosition(window->sdl, &origin.x, &origin.y);
    return origin;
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

void SetDeviceCursor(bool set, SDL_Cursor* cursor) {
    SetLayerCursor(g_cursor.device, set, cursor);
}

void ShowDeviceCursor(bool shown) {
    ShowLayer(g_cursor.device, shown);
}

void SetWindowCursor(bool set, SDL_Cursor* cursor) {
    SetLayerCursor(g_cursor.window, set, cursor);
}

void ShowWindowCursor(bool shown) {
    ShowLayer(g_cursor.window, shown);
}

CursorSource GetCursorSource() {
    if (g_cursor.device.Active()) return CursorSource::Device;
    if (g_cursor.window.Active()) return CursorSource::Window;
    return CursorSource::None;
}

} // namespace plat
