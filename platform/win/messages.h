// The thread's message queue of the Win32 calls the engine makes: posted messages in order, fed
// with what SDL's event queue brings (SDL_QUIT arrives as WM_QUIT). The window procedure and the
// mapping of the input events are the game's; until they exist a dispatched message goes nowhere.
// Main thread only.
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
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The most messages the queue holds; a post beyond it fails.
constexpr size_t kMaxQueuedMessages = 10000;

// Takes in SDL's pending events, then looks for the first queued message that passes the filters:
// `window` null takes any message, (HWND)-1 only thread messages, another window only its own;
// a range of 0, 0 takes every message number. With PM_REMOVE the message leaves the queue. FALSE
// (and *msg zeroed) when none is there or msg is null.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// Appends a message for the window (null: for the thread). FALSE for a window that is not alive
// and when the queue is full.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// No character messages are made from key messages yet: FALSE.
BOOL TranslateMessage(const MSG* msg);

// Hands the message to its window's procedure; without one (as now) nothing happens and 0 is
// answered.
LRESULT DispatchMessageW(const MSG* msg);

namespace plat {

// Messages waiting in the queue (SDL's pending events not counted).
size_t GetQueuedMessageCount();
// Empties the queue.
void ClearMessageQueue();

} // namespace plat
