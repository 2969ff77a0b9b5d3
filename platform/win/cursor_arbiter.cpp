/*
 * Keeps two cursor layers, the device's and the window's, in one file-wide state, and pushes the
 * winner to SDL after every change. Each setter or show call updates its layer and then calls
 * ApplyCursor at once, so SDL always reflects the latest call. GetCursorSource picks the device
 * layer when it is both set and shown, then the window layer on the same test, then none. A
 * winning layer whose cursor is null still wins, but the pointer is hidden.
 */
#include "platform/win/cursor_arbiter.h"

#include <SDL2/SDL.h>

namespace plat {
namespace {

// One source of the pointer's look: a cursor its owner sets, shown or hidden.
struct CursorLayer {
    bool set;
    bool shown;
    SDL_Cursor* cursor;
    bool Active() const { return set && shown; }
};

// The device's cursor wins over the window's.
struct CursorState {
    CursorLayer device;
    CursorLayer window;
};
// The device layer starts hidden and the window layer starts shown, so a window cursor set before
// the device does anything is used at once.
CursorState g_cursor = {{false, false, nullptr}, {false, true, nullptr}};

void ApplyCursor() {
    // Before SDL video is up, only the state changes; the next call after init applies it.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Cursor* shown = nullptr;
    switch (GetCursorSource()) {
        case CursorSource::Device:
            shown = g_cursor.device.cursor;
            break;
        case CursorSource::Window:
            shown = g_cursor.window.cursor;
            break;
        case CursorSource::None:
            break;
    }
    if (shown != nullptr) {
        SDL_SetCursor(shown);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

// Unsetting always drops the cursor pointer, so a later set with a null cursor cannot bring back
// an old one.
void SetLayerCursor(CursorLayer& layer, bool set, SDL_Cursor* cursor) {
    layer.set = set;
    layer.cursor = set ? cursor : nullptr;
    ApplyCursor();
}

void ShowLayer(CursorLayer& layer, bool shown) {
    layer.shown = shown;
    ApplyCursor();
}

} // namespace

void SetDeviceCursor(bool set, SDL_Cursor* cursor) {
    SetLayerCursor(g_cursor.device, set, cursor);
}

void ShowDeviceCursor(bool shown) {
    ShowLayer(g_cursor.device, shown);
}

void SetWindowCursor(bool set, SDL_Cursor* cursor) {
    SetLayerCursor(g_cursor.window, set, cursor);
}

void ShowWindowCursor(bool shown) {
    ShowLayer(g_cursor.window, shown);
}

CursorSource GetCursorSource() {
    if (g_cursor.device.Active()) return CursorSource::Device;
    if (g_cursor.window.Active()) return CursorSource::Window;
    return CursorSource::None;
}

} // namespace plat
