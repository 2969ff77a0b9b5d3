/*
 * Implements the Win32 cursor calls over a process-wide list of loaded cursor records, a cursor
 * handle being a pointer straight to its record. LoadImageW reads and parses a file into a new
 * record, or with LR_SHARED answers the record already made for the same resolved path. SetCursor
 * makes a record current and restarts its animation, and PumpCursorAnimation moves the current
 * record's step on by timeGetTime and shows the window cursor again when the frame changes. SDL
 * colour cursors are made per frame on first show and freed with the records in FreeAllCursors,
 * which atexit runs once a load has succeeded.
 */
#include "platform/win/win_cursors.h"

#include "platform/win/utf16.h"

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"
#include "platform/win/cursor_arbiter.h"
#include "platform/win/cursor_file.h"
#include "platform/win/pointer.h"
#include "platform/win/wait_clock.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace plat {

// The size and depth GetIconInfo last recorded for one of a cursor's bitmaps. Its address serves
// as the HBITMAP, and bits 0 means none has been handed out yet, which GetObjectW treats as no
// bitmap.
struct BitmapRecord {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// A loaded cursor. step indexes data.sequence, whose entry names a frame in data.frames. stepStart
// is the timeGetTime value at which the current step began. sdl holds one slot per frame, sized in
// LoadImageW.
struct CursorRecord {
    std::string path; // the resolved file it was loaded from (its sharing key)
    CursorFileData data;
    std::vector<SDL_Cursor*> sdl; // per frame, made when first shown
    uint32_t step = 0;
    DWORD stepStart = 0;
    BitmapRecord colour;
    BitmapRecord mask;
};

namespace {

// Every handle LoadImageW answers points at an entry here. It is null before the first successful
// load and again after FreeAllCursors.
std::vector<CursorRecord*>* g_records = nullptr; // made on the first load, freed at exit
HCURSOR g_current = nullptr;
// ShowCursor's counter: the window cursor is shown while it is 0 or more.
int g_displayCount = 0;
bool g_posOverride = false;
POINT g_pos = {0, 0};
CursorLogSink g_logSink = nullptr;
void* g_logUser = nullptr;
// Keeps atexit from being asked more than once.
bool g_exitHandler = false;

void Log(const std::string& line) {
    if (g_logSink != nullptr) {
        g_logSink(line.c_str(), g_logUser);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Compares pointers only, so a handle that is not in the list is turned away before it is
// dereferenced. It is false for null and before any load.
bool IsKnown(HCURSOR cursor) {
    if (cursor == nullptr || g_records == nullptr) return false;
    for (CursorRecord* r : *g_records) {
        if (r == cursor) return true;
    }
    return false;
}

// Needs step to lie below sequence.size(); SetCursor and PumpCursorAnimation keep it there.
const CursorFrame& ShownFrame(const CursorRecord* r) {
    return r->data.frames[r->data.sequence[r->step]];
}

// The SDL form of the frame shown (null without SDL video or cursor support).
SDL_Cursor* SdlFormOf(CursorRecord* r) {
    // Steps that show the same frame share one cached SDL cursor.
    const uint32_t frame = r->data.sequence[r->step];
    if (r->sdl[frame] != nullptr) return r->sdl[frame];
    // Nothing is cached without video, so the form is made on the first call after video starts.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    CursorFrame& f = r->data.frames[frame];
    // Wraps the frame's own ARGB rows (pitch width * 4 bytes) in a surface; the surface is freed
    // once the cursor has been made from it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(f.argb.data(), f.width, f.height, 32,
                                                              f.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    // A null result (a driver without cursors) is stored as null, so the next call tries again.
    r->sdl[frame] = SDL_CreateColorCursor(surface, f.hotX, f.hotY);
    SDL_FreeSurface(surface);
    return r->sdl[frame];
}

// With a cursor set, the window is told a cursor is chosen even when the SDL form is null, so the
// choice survives without SDL support.
void ShowWindowForm() {
    if (g_current == nullptr) {
        SetWindowCursor(false, nullptr);
    } else {
        SetWindowCursor(true, SdlFormOf(g_current));
    }
}

void FreeRecord(CursorRecord* r) {
    // SDL frees its cursors itself when video stops; only live ones are ours to free.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        for (SDL_Cursor* c : r->sdl) {
            if (c != nullptr) SDL_FreeCursor(c);
        }
    }
    delete r;
}

// atexit needs a plain function with no arguments.
void ExitHandler() {
    FreeAllCursors();
}

} // namespace

// Needs rates to have one entry per sequence step, because both are indexed by step. Example:
// rates {6,6,6} give 100 ms per step and a cycle of 300 ms. With elapsed 1000 the skip is
// (1000/300)*300 - 300 = 600, which leaves 400 ms, so the loop then takes four steps.
void PumpCursorAnimation() {
    CursorRecord* r = g_current;
    if (r == nullptr || !r->data.animated) return;
    const DWORD now = timeGetTime();
    const uint32_t before = r->data.sequence[r->step];
    // Steps last rate / 60 s; a long pause moves on by whole cycles first.
    uint64_t cycle = 0;
    for (uint32_t rate : r->data.rates)
        cycle += static_cast<uint64_t>(rate) * 1000 / 60;
    // Unsigned subtraction stays right across the wrap of timeGetTime at 2^32.
    DWORD elapsed = now - r->stepStart;
    if (cycle > 0 && elapsed >= cycle * 2) {
        // The skip leaves between one and two cycles to walk, so the loop below runs a bounded
        // number of times however long the pause.
        const DWORD skip = static_cast<DWORD>((elapsed / cycle) * cycle) - static_cast<DWORD>(cycle);
        r->stepStart += skip;
        elapsed -= skip;
    }
    for (;;) {
        const DWORD duration = static_cast<DWORD>(static_cast<uint64_t>(r->data.rates[r->step]) * 1000 / 60);
        // A step whose rate is 0 holds for ever, and stops the loop from spinning.
        if (elapsed < duration || duration == 0) break;
        r->stepStart += duration;
        elapsed -= duration;
        r->step = (r->step + 1) % static_cast<uint32_t>(r->data.sequence.size());
    }
    // Compares frames, not steps, so two steps that show the same frame do not set the window
    // cursor again.
    if (r->data.sequence[r->step] != before) ShowWindowForm();
}

uint32_t GetCursorFrameIndex(HCURSOR cursor) {
    if (!IsKnown(cursor)) return 0;
    return cursor->data.sequence[cursor->step];
}

const uint32_t* GetCursorPixels(HCURSOR cursor, int* width, int* height) {
    if (!IsKnown(cursor)) return nullptr;
    const CursorFrame& f = ShownFrame(cursor);
    if (width != nullptr) *width = f.width;
    if (height != nullptr) *height = f.height;
    // Points into the record and stays valid until FreeAllCursors.
    return f.argb.data();
}

int GetCursorDisplayCount() {
    return g_displayCount;
}

void FreeAllCursors() {
    // The window lets go of the SDL cursor before the records that own it are freed.
    if (g_current != nullptr) SetWindowCursor(false, nullptr);
    g_current = nullptr;
    g_displayCount = 0;
    ShowWindowCursor(true);
    // With no records loaded, the window cursor and the counter are still reset.
    if (g_records == nullptr) return;
    for (CursorRecord* r : *g_records)
        FreeRecord(r);
    delete g_records;
    g_records = nullptr;
}

void SetCursorPosOverride(const POINT* point) {
    g_posOverride = point != nullptr;
    if (point != nullptr) g_pos = *point;
}

void SetCursorLogSink(CursorLogSink sink, void* user) {
    g_logSink = sink;
    // A null sink also drops the user pointer.
    g_logUser = sink != nullptr ? user : nullptr;
}

} // namespace plat

using plat::CursorRecord;

HANDLE LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int cx, int cy, UINT flags) {
    (void)instance;
    (void)cx;
    (void)cy;
    // Any name whose value fits in 16 bits counts as a resource id.
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr; // no cursor resources
    if (type != IMAGE_CURSOR || (flags & LR_LOADFROMFILE) == 0) return nullptr;
    const std::string asked = plat::ToUtf8(name);
    const std::string path = plat::ResolveFileForOpen(asked.c_str());
    if (path.empty()) {
        plat::Log("LoadImageW() ->> cursor file not found: " + asked);
        return nullptr;
    }
    // The lookup runs after the path is resolved, so two spellings of one file share a record.
    // Without LR_SHARED every load makes a new record, even for a file already loaded.
    if ((flags & LR_SHARED) != 0 && plat::g_records != nullptr) {
        for (CursorRecord* r : *plat::g_records) {
            if (r->path == path) return r;
        }
    }
    const int fd = plat::OpenFile(path.c_str(), GENERIC_READ);
    if (fd < 0) {
        plat::Log("LoadImageW() ->> cursor file does not open: " + asked);
        return nullptr;
    }
    // Cursor files are small: anything beyond 16 MiB is refused unread.
    const int64_t size = plat::GetFileSize(fd);
    std::vector<uint8_t> bytes;
    // A size of 0, a negative size (an error) or one above 16 << 20 = 16,777,216 bytes is refused.
    // A short read is refused as well.
    bool read = size > 0 && size <= (16 << 20);
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = plat::ReadFile(fd, bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
    }
    // The file is closed before parsing, whatever the read gave.
    plat::CloseFile(fd);
    if (!read) {
        plat::Log("LoadImageW() ->> cursor file unreadable or too large: " + asked);
        return nullptr;
    }
    auto* record = new CursorRecord;
    std::string why;
    if (!plat::ReadCursorFile(bytes.data(), bytes.size(), &record->data, &why)) {
        plat::Log("LoadImageW() ->> cursor file refused (" + why + "): " + asked);
        delete record;
        return nullptr;
    }
    record->path = path;
    // One null slot per frame; SdlFormOf fills them on demand.
    record->sdl.assign(record->data.frames.size(), nullptr);
    if (plat::g_records == nullptr) plat::g_records = new std::vector<CursorRecord*>;
    plat::g_records->push_back(record);
    if (!plat::g_exitHandler) {
        plat::g_exitHandler = true;
        std::atexit(plat::ExitHandler);
    }
    return record;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = plat::g_current;
    // An unknown handle is treated as null, so the window cursor is hidden.
    if (cursor != nullptr && !plat::IsKnown(cursor)) cursor = nullptr;
    // Setting the cursor that is already current keeps its animation position. A different one
    // restarts at step 0 from now.
    if (cursor != previous && cursor != nullptr) {
        cursor->step = 0;
        cursor->stepStart = timeGetTime();
    }
    plat::g_current = cursor;
    plat::ShowWindowForm();
    return previous;
}

HCURSOR GetCursor() {
    return plat::g_current;
}

int ShowCursor(BOOL show) {
    // The counter has no bounds: two hides and then one show leave -1, so the cursor stays hidden.
    plat::g_displayCount += show != FALSE ? 1 : -1;
    plat::ShowWindowCursor(plat::g_displayCount >= 0);
    return plat::g_displayCount;
}

BOOL GetCursorInfo(CURSORINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(CURSORINFO)) return FALSE;
    info->flags = plat::g_displayCount >= 0 && plat::g_current != nullptr ? CURSOR_SHOWING : 0;
    info->hCursor = plat::g_current;
    GetCursorPos(&info->ptScreenPos);
    return TRUE;
}

// The sizes are written into the record's own BitmapRecords, so the addresses handed out work with
// GetObjectW for as long as the cursor lives.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (info == nullptr || !plat::IsKnown(icon)) return FALSE;
    const plat::CursorFrame& f = plat::ShownFrame(icon);
    info->fIcon = FALSE;
    info->xHotspot = static_cast<DWORD>(f.hotX);
    info->yHotspot = static_cast<DWORD>(f.hotY);
    if (f.bitsPerPixel == 1) {
        // A monochrome frame gets a single mask of double height, its AND and XOR halves stacked
        // as in Win32.
        icon->mask = {f.width, f.height * 2, 1};
        info->hbmColor = nullptr;
    } else {
        icon->mask = {f.width, f.height, 1};
        icon->colour = {f.width, f.height, 32};
        info->hbmColor = &icon->colour;
    }
    info->hbmMask = &icon->mask;
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    if (object == nullptr || plat::g_records == nullptr || buffer == nullptr ||
        size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    // Searches every record for the address, because an HBITMAP does not say which cursor owns it.
    for (CursorRecord* r : *plat::g_records) {
        const plat::BitmapRecord* b = nullptr;
        if (object == &r->colour && r->colour.bits != 0) b = &r->colour;
        if (object == &r->mask && r->mask.bits != 0) b = &r->mask;
        if (b == nullptr) continue;
        BITMAP* out = static_cast<BITMAP*>(buffer);
        out->bmType = 0;
        out->bmWidth = b->width;
        out->bmHeight = b->height;
        // Rounds each row up to a whole number of 16-bit words. Examples: 32 px at 1 bit gives 4
        // bytes, 33 px at 1 bit gives 6, and 32 px at 32 bits gives 128.
        out->bmWidthBytes = ((b->width * b->bits + 15) / 16) * 2;
        out->bmPlanes = 1;
        out->bmBitsPixel = static_cast<WORD>(b->bits);
        out->bmBits = nullptr;
        return static_cast<int>(sizeof(BITMAP));
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    // Nothing is freed: the bitmaps are part of their cursor record.
    return object != nullptr ? TRUE : FALSE;
}

// The sources are tried in order: the test override, the pointer a window noted, SDL's global
// mouse state, then 0, 0. The answer is TRUE for any non-null point.
BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    if (plat::g_posOverride) {
        *point = plat::g_pos;
        return TRUE;
    }
    if (plat::GetNotedPointer(point)) return TRUE;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        *point = {x, y};
    } else {
        *point = {0, 0};
    }
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (point == nullptr || !plat::IsLiveWindow(window)) return FALSE;
    // With the test override set, screen and client coincide, so the point is left as it is.
    if (!plat::g_posOverride) {
        const POINT origin = plat::GetClientOrigin(window);
        point->x -= origin.x;
        point->y -= origin.y;
    }
    return TRUE;
}
