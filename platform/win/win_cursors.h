// The Win32 cursor calls the engine makes, over the cursor reader (cursor_file.h) and the cursor
// arbiter (cursor_arbiter.h): cursors loaded from .cur and .ani files, the window cursor, Windows'
// display counter, and the cursor's bitmaps as GetIconInfo hands them out. Main thread only.
//
// Loaded cursors are shared by file (as LR_SHARED): loading the same file again answers the same
// handle. The platform owns them: they live until the process ends (or plat::FreeAllCursors), and
// nobody destroys them. A load by resource id answers null: the program carries no cursor
// resources. SDL colour cursors are made from the frames when SDL video runs; without it (or with
// a driver that has no cursors) the choice is still made and can be asked for.
//
// An animated cursor advances while it is the window cursor: every message-pump pass
// (plat::PumpCursorAnimation, called by PeekMessageW) moves it on by the millisecond clock
// (timeGetTime), each step lasting its rate in 1/60 s.
#pragma once

#include "platform/win/window.h"

#include <cstdint>

namespace plat {
struct CursorRecord;
struct BitmapRecord;
} // namespace plat

using HCURSOR = plat::CursorRecord*;
using HICON = plat::CursorRecord*;
using HBITMAP = plat::BitmapRecord*;
using HGDIOBJ = void*;
using HINSTANCE = HANDLE;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_SHARED = 0x8000;
constexpr DWORD CURSOR_SHOWING = 0x00000001;

// A resource id in place of a name.
inline const char16_t* MAKEINTRESOURCEW(uint16_t id) {
    return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char16_t* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

struct CURSORINFO {
    DWORD cbSize;
    DWORD flags;
    HCURSOR hCursor;
    POINT ptScreenPos;
};

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// IMAGE_CURSOR with LR_LOADFROMFILE: the .cur or .ani file that name resolves to (relative to the
// current folder; backslashes and case are matched as in files.h), shared by file. The size
// arguments are ignored (the reader picks the image nearest 32 x 32). Null, with a log line, for a
// missing or refused file; null for a resource id or another image type (no log line for ids).
HANDLE LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int cx, int cy, UINT flags);

// Makes the cursor the window cursor (null: none); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Windows' display counter: +1 or -1; the window cursor shows while it is 0 or more. Answers the
// new count.
int ShowCursor(BOOL show);
// flags CURSOR_SHOWING while the counter is 0 or more and a cursor is set; the window cursor and
// the mouse position on the screen. FALSE for null or a wrong cbSize.
BOOL GetCursorInfo(CURSORINFO* info);
// The cursor's hot spot and bitmaps: a colour cursor has a colour bitmap (w x h, 32 bits) and a
// mask (w x h, 1 bit); a monochrome one only the mask (w x 2h, 1 bit). The bitmaps belong to the
// cursor (DeleteObject on them is harmless). FALSE for null. Animated cursors answer for the frame
// shown.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// For a bitmap and a BITMAP-sized buffer: fills it (bmBits null) and answers its size; 0 otherwise.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
// Bitmaps handed out by GetIconInfo stay with their cursor: TRUE for any non-null object.
BOOL DeleteObject(HGDIOBJ object);

// The mouse on the screen, and screen to client coordinates of a window (the window's position
// is subtracted; headless windows sit at 0, 0). The mouse is where the last mouse message a window
// received put it (plat::NoteWindowPointer), the point the window's procedure saw: SDL's own motion,
// a warped pointer and a message posted to the window alike. It stays on its screen point when the
// window moves (a display-mode switch). Before any mouse message (or once that window is gone) it
// is SDL's global mouse state.
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);

namespace plat {

// Advances the window cursor's animation by the millisecond clock.
void PumpCursorAnimation();
// The frame an animated cursor shows now (0 for a static one or null).
uint32_t GetCursorFrameIndex(HCURSOR cursor);
// The ARGB pixels (rows top-down) and size of the frame the cursor shows; null for null.
const uint32_t* GetCursorPixels(HCURSOR cursor, int* width, int* height);
// The Windows display counter (0 at start).
int GetCursorDisplayCount();
// Frees every loaded cursor (the handles become invalid) and resets the window cursor and the
// counter. Runs at exit by itself.
void FreeAllCursors();

// Replaces the mouse position GetCursorPos answers until called with null (tests); meanwhile
// ScreenToClient leaves points as they are (screen and client coincide).
void SetCursorPosOverride(const POINT* point);

// Where refusals are logged (default: standard error). Null restores the default.
using CursorLogSink = void (*)(const char* line, void* user);
void SetCursorLogSink(CursorLogSink sink, void* user);

} // namespace plat
