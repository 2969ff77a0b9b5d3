// The window record behind HWND and the Win32 scalar types the platform layer speaks in. Where the
// pointer stands on the screen is in pointer.h; which cursor SDL shows, in cursor_arbiter.h.
//
// A window is either an SDL window made for OpenGL (hidden until shown) or a headless record that
// only knows its client size; the null drawing device runs on the headless kind without SDL video.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using FLOAT = float;
using HANDLE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct SDL_Window;

namespace plat {
struct Window;
} // namespace plat

using HWND = plat::Window*;

namespace plat {

// A window procedure (win_window.h): window, message, wParam, lParam -> result.
using WindowProc = intptr_t (*)(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);

// One window. Fields after `sdl` belong to whoever fills them; the record frees the GL context and
// asks the drawing layer to drop its per-context objects first.
struct Window {
    uint32_t magic = 0;
    SDL_Window* sdl = nullptr; // null for a headless record
    int headlessWidth = 0;     // client size of a headless record
    int headlessHeight = 0;
    uint32_t style = 0; // the window style the engine last set (GWL_STYLE)
    void* glContext = nullptr;
    void* gfxData = nullptr;                      // the drawing layer's objects of that context
    void (*gfxRelease)(Window* window) = nullptr; // frees gfxData while the context is current
    WindowProc proc = nullptr; // the procedure of the window's class (null: messages go nowhere)
    // An SDL window of the "offscreen" video driver draws into a surface that is never shown,
    // keeps its pixels across swaps and keeps the size the window was made with: that size here,
    // 0 x 0 for a window on a display.
    int keptSurfaceWidth = 0;
    int keptSurfaceHeight = 0;
    bool destroyed = false; // DestroyWindow ran: no longer a window, the record stays for the device
};

// SDL's video subsystem, counted: every successful Acquire needs one Release.
bool AcquireVideo();
void ReleaseVideo();

// A hidden SDL window prepared for an OpenGL 3.3 core context. Null when SDL video cannot start
// or the window cannot be made (the reason is in SDL_GetError).
HWND CreateSdlWindow(const char* titleUtf8, int width, int height);

// A window record without SDL: for the null device and tests that need no video.
HWND CreateHeadlessWindow(int width, int height);

// Destroys a window made above (its GL context and the drawing layer's objects with it).
void DestroyWindowRecord(HWND window);

// True for a window made above and not yet destroyed.
bool IsLiveWindow(HWND window);

// The client area in pixels (the drawable size of an SDL window). False for a dead window.
bool GetWindowClientSize(HWND window, int* width, int* height);
// Where the window's client area starts on the screen (headless windows sit at 0, 0).
POINT GetClientOrigin(HWND window);

// Shows or hides an SDL window (headless records ignore it).
void ShowWindowRecord(HWND window, bool shown);

// Desktop full screen on or off for an SDL window. False when SDL refuses. Leaving full screen
// gives the window the frame of its style (a caption style is framed). The pointer keeps its
// screen point (PointerHold, pointer.h).
bool SetWindowFullScreen(HWND window, bool fullScreen);

} // namespace plat
