// Cursor arbiter. SDL shows the device cursor while the device shows it, otherwise the window
// cursor while it is shown, otherwise none. A cursor can be set without an SDL form (SDL drivers
// without cursor support, the null device): the choice is made all the same.
//
// The drawing device (platform/gfx) sets the device cursor; the Win32 cursor calls (win_cursors.h)
// set the window cursor.
#pragma once

struct SDL_Cursor;

namespace plat {

enum class CursorSource {
    None,
    Device,
    Window,
};

void SetDeviceCursor(bool set, SDL_Cursor* cursor);
void ShowDeviceCursor(bool shown);
void SetWindowCursor(bool set, SDL_Cursor* cursor);
void ShowWindowCursor(bool shown);
CursorSource GetCursorSource();

} // namespace plat
