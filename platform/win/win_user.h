// The Win32 window and system calls the renderer makes, over SDL2: window styles, placement and
// frame arithmetic, and the screen and work-area metrics. Main thread only.
//
// Styles map onto SDL as far as the engine uses them: a style with a caption (WS_CAPTION) is a
// bordered SDL window, any other style (the full-screen popup style) a borderless one; WS_VISIBLE
// shows or hides the window. Window sizes and positions are outer sizes as in Win32: the frame
// borders come from SDL (0 while SDL does not know them), so a client area asked for through
// AdjustWindowRectEx comes out exactly. Headless window records have no frame and no position:
// their size is their client size.
//
// Tests replace the screen and the work area (plat::SetScreenOverride); without an override the
// answers are SDL's (display 0), or nothing while SDL video is not running.
#pragma once

#include "platform/win/window.h"

#include <cstdint>

constexpr int GWL_STYLE = -16;

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_CAPTION = 0x00C00000u; // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Z-order markers of SetWindowPos (not windows).
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr UINT SPI_GETWORKAREA = 0x0030;

// TRUE for a live window record that DestroyWindow has not destroyed.
BOOL IsWindow(HWND window);

// GWL_STYLE only: the style last set (0 for a new window). 0 for a dead window or another index.
LONG GetWindowLongW(HWND window, int index);
// GWL_STYLE only: stores the style, makes an SDL window bordered or borderless and shows or hides
// it by WS_VISIBLE. Answers the previous style; 0 for a dead window or another index.
LONG SetWindowLongW(HWND window, int index, LONG value);

// Moves (unless SWP_NOMOVE) and sizes (unless SWP_NOSIZE) the window: x, y and the size are the
// outer rectangle. A window that is placed leaves desktop full screen first. HWND_TOPMOST / HWND_NOTOPMOST
// set or clear always-on-top unless SWP_NOZORDER. SWP_SHOWWINDOW / SWP_HIDEWINDOW show or hide it. Sizes
// below 1 count as 1. FALSE for a dead window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// SetWindowPos without a z-order change; the repaint flag has no effect.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Nothing to paint outside a frame: TRUE for a live window.
BOOL UpdateWindow(HWND window);

// Grows the client rectangle by the frame of the style (a caption style: SDL's borders, 0 while
// unknown; any other style: none). Menus and extended styles add nothing. FALSE for a null rect.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// SPI_GETWORKAREA only: the usable bounds of the display into the RECT at `pvParam`. FALSE when
// they are unknown, for another action or a null pointer.
BOOL SystemParametersInfoW(UINT action, UINT param, void* pvParam, UINT winIni);

// SM_CXSCREEN / SM_CYSCREEN: the desktop mode's size; 0 while unknown and for other indices.
int GetSystemMetrics(int index);

namespace plat {

// A screen for tests: the desktop size and the work area (available or not).
struct ScreenOverride {
    int width = 0;
    int height = 0;
    bool workAreaAvailable = true;
    RECT workArea = {0, 0, 0, 0};
};

// Replaces SDL's screen and work area until called with null.
void SetScreenOverride(const ScreenOverride* screen);

} // namespace plat
