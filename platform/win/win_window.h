// The Win32 window-class and window calls the game's entry makes, over SDL2: window classes with
// their procedure, the main window, the string and accelerator resources, and the mapping of SDL's
// input and window events onto the window messages the procedure was written for. Main thread only.
//
// Events become messages for the window with a procedure (the one whose SDL window they name, else
// the last made):
//   key down, mapped key      WM_KEYDOWN (VK; lParam 1 | scancode << 16 | 1 << 30 on a repeat),
//                             WM_SYSKEYDOWN with Alt held (also bit 29); unmapped keys give nothing
//   text input                one WM_CHAR per UTF-16 unit (invalid UTF-8 dropped)
//   motion                    WM_SETCURSOR, then WM_MOUSEMOVE
//   left / right button       WM_LBUTTONDOWN / UP, WM_RBUTTONDOWN / UP
//   mouse leaves              WM_MOUSELEAVE
//   focus gained / lost,      WM_ACTIVATE 1 / 0, only when the state changes
//   minimised
//   exposed                   WM_PAINT
//   close, SDL_QUIT           WM_CLOSE (SDL_QUIT is WM_QUIT while no window has a procedure)
// Mouse messages: wParam MK_ flags, lParam (x & 0xFFFF) | y << 16 in drawable pixels.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/win_cursors.h"

#include <cstdint>

using ATOM = WORD;
using HBRUSH = void*;
using HMENU = void*;
using WNDPROC = plat::WindowProc;

union SDL_Event;

namespace plat {
struct AccelTable;
} // namespace plat
using HACCEL = plat::AccelTable*;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr int BLACK_BRUSH = 4;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F12 = 0x7B;

// String resources: the window title and the company word.
constexpr UINT IDS_APP_TITLE = 103;
constexpr UINT IDS_COMPANY = 104;
// The accelerator table (Alt+Enter) and its command.
constexpr UINT IDR_ACCELERATORS = 109;
constexpr WORD IDM_TOGGLE_FULLSCREEN = 32771;
// The icon resource the class names (the program carries none).
constexpr UINT IDI_MAIN_ICON = 111;

// WM_GETMINMAXINFO's record (the message is never sent here; the game host fills it on request).
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
};

// Registers a class by name; 0 for a null class, a null name or procedure, or a name in use.
ATOM RegisterClassW(const WNDCLASSW* windowClass);

// A hidden SDL window of a registered class, never resizable, with the title (UTF-16) and the
// style stored for GWL_STYLE. CW_USEDEFAULT sizes give 1024 x 768. Null for an unknown class or
// when SDL video cannot make the window.
HWND CreateWindowW(const char16_t* className, const char16_t* title, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);

// SW_HIDE hides; SW_MINIMIZE minimises; every other command shows the window (SW_RESTORE also
// restores a minimised one). With plat::SetForceActive on, the first show posts WM_ACTIVATE 1;
// without it, the first show of the last made window on SDL's offscreen driver (which never gives
// the focus) says so once, naming ZARVO_FORCE_ACTIVE, on standard error and through the window log
// sink (the one set then, or the next one set). Answers whether the window was visible before.
BOOL ShowWindow(HWND window, int command);

// Sends WM_DESTROY to the procedure, hides the window and ends it as a window (IsWindow is FALSE
// from then on); the SDL window and its GL context stay until the drawing device lets them go.
BOOL DestroyWindow(HWND window);

// WM_CLOSE destroys the window; everything else is answered 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL SetWindowTextW(HWND window, const char16_t* text);

// Nothing is ever invalid: TRUE for a window.
BOOL ValidateRect(HWND window, const RECT* rect);

// No icon resources: null.
HICON LoadIconW(HINSTANCE instance, const char16_t* name);
// A stock object token (never null for BLACK_BRUSH).
HGDIOBJ GetStockObject(int object);

// Copies string resource id (at most max - 1 units and a NUL) into buffer; answers the units
// copied, 0 for an unknown id, a null buffer or max < 1.
int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int max);

// Table 109 (MAKEINTRESOURCEW); null for any other.
HACCEL LoadAcceleratorsW(HINSTANCE instance, const char16_t* name);
// Alt+Enter (WM_SYSKEYDOWN of VK_RETURN, not an auto-repeat) sends WM_COMMAND (32771, 1) to the
// window's procedure and answers 1; anything else 0.
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg);

// A .cur or .ani cursor file (the LoadImageW path); null for a missing or refused file.
HCURSOR LoadCursorFromFileW(const char16_t* name);

// Letters and digits of any script (the C library's UTF-8 classification); surrogates are not.
BOOL IsCharAlphaNumericW(char16_t ch);

namespace plat {

// Where window and process lines go (default: standard error). Null restores the default.
using WindowLogSink = void (*)(const char* line, void* user);
void SetWindowLogSink(WindowLogSink sink, void* user);
void LogWindowLine(const char* line);

// Offscreen video gives no focus: with this on, the first shown window counts as active at once
// (one WM_ACTIVATE 1) and losses of focus are ignored.
void SetForceActive(bool on);

// The window that takes SDL's events: the last made live window with a procedure, else null.
HWND GetEventWindow();

// Restores a minimised window, shows it and raises it above the others.
void RaiseWindow(HWND window);

// Puts an SDL event into the message queue as the messages above (messages.cpp calls it).
void PostSdlEvent(const SDL_Event& event);

} // namespace plat
