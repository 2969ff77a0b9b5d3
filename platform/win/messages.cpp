#include "platform/win/messages.h"

#include "platform/win/wait_clock.h"
#include "platform/win/win_cursors.h"

#include <SDL2/SDL.h>

#include <deque>

namespace plat {
namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

// The window filter (HWND)-1: thread messages only.
bool IsThreadFilter(HWND window) {
    return reinterpret_cast<intptr_t>(window) == -1;
}

bool Append(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::deque<MSG>& queue = Queue();
    if (queue.size() >= kMaxQueuedMessages) return false;
    queue.push_back(MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}});
    return true;
}

// Moves SDL's pending events into the queue as messages. Only the request to quit has a message
// so far; the game's input mapping adds the others.
void TakeSdlEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) Append(nullptr, WM_QUIT, 0, 0);
    }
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

} // namespace

size_t GetQueuedMessageCount() {
    return Queue().size();
}

void ClearMessageQueue() {
    Queue().clear();
}

} // namespace plat

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) return FALSE;
    *msg = MSG{};
    plat::TakeSdlEvents();
    plat::PumpCursorAnimation(); // animated cursors move on with every pump pass
    std::deque<MSG>& queue = plat::Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!plat::Passes(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (removeFlags & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !plat::IsLiveWindow(window)) return FALSE;
    return plat::Append(window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    (void)msg;
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    (void)msg;
    return 0;
}
