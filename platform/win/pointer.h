// Where the pointer stands on the screen: noted from each window's own mouse messages, and held on
// its screen point while a window changes place, frame or mode.
#pragma once

#include "platform/win/window.h"

namespace plat {

// The pointer on the screen. Each mouse message of a window places it at the message's client
// point; it is kept in screen coordinates, so a window that moves leaves it where it is.
void NoteWindowPointer(HWND window, int x, int y);
// The screen point where the last mouse message of a window not destroyed put the pointer; false
// when there is none.
bool GetNotedPointer(POINT* point);

// Keeps the pointer on its screen point while the window changes place, frame or mode. SDL moves
// the pointer back to its old place in the window when the window enters or leaves full screen
// (with the window moved already, a jump by the window's origin), and on an X server the motion
// it reports is measured against wherever the window stood when the motion was made. Holds nest;
// the outermost acts when it ends: a pointer SDL moved goes back, on an X server the motion
// measured meanwhile is dropped, the pointer is noted where it stands and, over the window, the
// window gets a mouse move at its new client point (as Windows sends one when a window moves
// under the pointer); off the window, with no button held, a window SDL still counts the pointer
// in gets the pointer's leave. On drivers without a screen pointer (offscreen) the point kept is
// the noted one.
class PointerHold {
public:
    explicit PointerHold(HWND window);
    ~PointerHold();
    PointerHold(const PointerHold&) = delete;
    PointerHold& operator=(const PointerHold&) = delete;

private:
    HWND m_window;
    bool m_outermost = false;
    bool m_held = false;     // there is a point to keep
    bool m_onScreen = false; // read from the X server, not only noted
    POINT m_point = {0, 0};  // the pointer's screen point when the hold began
    POINT m_origin = {0, 0}; // the client area's origin then
};

} // namespace plat
