#include "platform/win/messages.h"

#include "platform/win/pointer.h"
#include "platform/win/single_instance.h"
#include "platform/win/wait_clock.h"
#include "platform/win/win_cursors.h"
#include "platform/win/win_window.h"

#include <SDL2/SDL.h>

#include <deque>

namespace plat {
namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

struct PendingQuit {
    bool pending;
    int code;
};
PendingQuit g_quit = {false, 0};

// While SDL's events are taken in, their messages share one time stamp (read once per batch).
struct EventBatch {
    bool open;
    DWORD time;
};
EventBatch g_batch = {false, 0};

// The window filter (HWND)-1: thread messages only.
bool IsThreadFilter(HWND window) {
    return reinterpret_cast<intptr_t>(window) == -1;
}

bool Append(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::deque<MSG>& queue = Queue();
    if (queue.size() >= kMaxQueuedMessages) return false;
    const DWORD time = g_batch.open ? g_batch.time : timeGetTime();
    queue.push_back(MSG{window, message, wParam, lParam, time, POINT{0, 0}});
    return true;
}

// Moves SDL's pending events into the queue as messages.
void TakeSdlEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        PostSdlEvent(event);
}

bool Passes(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (IsThreadFilter(window)) {
        if (msg.hwnd != nullptr) return false;
    } else if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool TakeQueued(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    std::deque<MSG>& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Passes(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (removeFlags & PM_REMOVE) {
            if (it == queue.begin()) {
                queue.pop_front();
            } else {
                queue.erase(it);
            }
        }
        return true;
    }
    return false;
}

} // namespace

size_t GetQueuedMessageCount() {
    return Queue().size();
}

void ClearMessageQueue() {
    Queue().clear();
    g_quit = PendingQuit{false, 0};
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsLiveWindow(window) || window->destroyed) return 0;
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Coordinates are signed 16-bit: a pointer held beyond the left or top edge is negative.
            NoteWindowPointer(window, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))),
                              static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam))));
            break;
        default:
            break;
    }
    if (window->proc == nullptr) return 0;
    return window->proc(window, message, wParam, lParam);
}

} // namespace plat

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) return FALSE;
    *msg = MSG{};
    plat::PumpCursorAnimation(); // animated cursors move on with every pump pass
    // What waits already comes first: SDL's events (and a second start's request) are taken in
    // only when nothing queued passes, so a burst of input costs one SDL pump, not one per message.
    if (plat::TakeQueued(msg, window, filterMin, filterMax, removeFlags)) return TRUE;
    plat::TakeSdlEvents();
    plat::PollSingleInstance(); // a second start's request to raise the window
    if (plat::TakeQueued(msg, window, filterMin, filterMax, removeFlags)) return TRUE;
    // A pending quit is a message to the thread: any window filter other than a real window takes it.
    const bool threadVisible = window == nullptr || plat::IsThreadFilter(window);
    const bool inRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (plat::g_quit.pending && threadVisible && inRange) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(plat::g_quit.code), 0, timeGetTime(), POINT{0, 0}};
        if (removeFlags & PM_REMOVE) plat::g_quit.pending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && (!plat::IsLiveWindow(window) || window->destroyed)) return FALSE;
    return plat::Append(window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    (void)msg;
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return plat::SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    plat::g_quit = plat::PendingQuit{true, exitCode};
}
