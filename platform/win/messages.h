// The thread's message queue of the Win32 calls the engine makes: posted messages in order, fed
// with what SDL's event queue brings as the window messages of its window (win_window.h tells the
// mapping; SDL_QUIT is WM_CLOSE to the window with a procedure, WM_QUIT while there is none). A
// dispatched message goes to its window's procedure. Main thread only.
#pragma once

#include "platform/win/window.h"

#include <cstddef>
#include <cstdint>

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct MSG {
    HWND hwnd; // null for a message to the thread (WM_QUIT)
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // timeGetTime when posted
    POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

// Button and key flags of the mouse messages' wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// The hit-test code of WM_SETCURSOR's lParam.
constexpr LPARAM HTCLIENT = 1;

inline WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
inline WORD HIWORD(uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The most messages the queue holds; a post beyond it fails.
constexpr size_t kMaxQueuedMessages = 10000;

// Takes in SDL's pending events, then looks for the first queued message that passes the filters:
// `window` null takes any message, (HWND)-1 only thread messages, another window only its own;
// a range of 0, 0 takes every message number. With PM_REMOVE the message leaves the queue. When
// nothing passes and a quit is pending (PostQuitMessage), WM_QUIT with its code comes (and the
// quit stops pending with PM_REMOVE). FALSE (and *msg zeroed) when none is there or msg is null.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// Appends a message for the window (null: for the thread). FALSE for a window that is not alive
// and when the queue is full.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Characters come from SDL's text input as WM_CHAR, never from key messages: FALSE.
BOOL TranslateMessage(const MSG* msg);

// Hands the message to its window's procedure and answers its result; 0 for a thread message or
// a window without a procedure.
LRESULT DispatchMessageW(const MSG* msg);

// Marks a quit as pending with its exit code: WM_QUIT comes once nothing else waits. A quit
// posted with PostMessageW stays an ordinary message in the queue.
void PostQuitMessage(int exitCode);

namespace plat {

// Messages waiting in the queue (SDL's pending events not counted).
size_t GetQueuedMessageCount();
// Empties the queue and drops a pending quit.
void ClearMessageQueue();

// Calls the window's procedure at once (a sent message); 0 for a window without one. A mouse
// message places the mouse (GetCursorPos) at its point, with or without a procedure.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace plat
