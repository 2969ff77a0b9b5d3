#include "platform/win/window.h"

#include "platform/win/pointer.h"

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

POINT GetClientOrigin(HWND window) {
    POINT origin = {0, 0};
    if (IsLiveWindow(window) && window->sdl != nullptr)
        SDL_GetWindowPosition(window->sdl, &origin.x, &origin.y);
    return origin;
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

} // namespace plat
