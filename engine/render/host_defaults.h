// What every host of the renderer (the game's and the tests') answers alike to the renderer's
// callbacks: the desktop's part of the display choices, the default render states with the view
// and projection over the client, and the resource ids of the game's named cursors. Defined beside
// the display defaults in render_callback.cpp.
#pragma once

#include "engine/render/render_callback.h"

#include <cstdint>

namespace DI20 {

// The choices the desktop decides: the style of the renderer's window (else of fallbackWindow)
// and the renderer's desktop size (0 x 0 without a renderer); the player's three flags are false.
SDisplayChoices DesktopDisplayChoices(const CGERenderer* pRenderer, HWND fallbackWindow);
// The game's render states, then a view that centres the widest layout on a narrower client and
// an orthographic projection over the client, from the renderer's display settings.
void ApplyDefaultRenderStates(CGERenderer* pRenderer);
// The module resource id of a named game cursor ("default", "hand", ...), 0 for another name.
int32_t GetGameCursorResourceID(const char16_t* szCursorName);

} // namespace DI20
