// The device viewport a picture is drawn into: a rectangle of device pixels made into a viewport
// the device accepts. A rectangle inside the back buffer is taken as it stands; one that leaves it
// (a layout wider than the screen, a rectangle pushed past an edge) is scaled down uniformly into
// the part of the back buffer it covers and centred there, so the picture keeps its aspect and is
// letter- or pillar-boxed rather than squeezed or refused.
#pragma once

#include "engine/core/cg_math.h"
#include "platform/gfx/d3d9.h"

namespace DI20 {

// The viewport (depths 0 to 1) for the device-pixel rectangle from topLeft to bottomRight in a back
// buffer of backBuffer pixels. Within the back buffer: x = left, y = top, width = right - left,
// height = bottom - top, each truncated. Otherwise the rectangle's size times the largest scale
// that fits the covered part (never above 1), rounded, centred on the covered whole pixels. False
// (out untouched) for a rectangle that is not finite, has no area or covers no whole pixel.
bool FitViewportToBackBuffer(D3DVIEWPORT9& out, const CGVec2& topLeft, const CGVec2& bottomRight,
                             SIZE backBuffer);
// The largest viewport of that aspect (width / height) inside the area, in whole pixels (depths 0 to
// 1): one axis fills the area, the other is centred, its two bars equal within a pixel. A picture
// drawn over the whole client area through it keeps its shape. False (out untouched) for an aspect
// that is not finite and positive or an area without pixels.
bool FitAspectInViewport(D3DVIEWPORT9& out, const D3DVIEWPORT9& area, double aspect);
// The device's back buffer in pixels; {0, 0} without a device.
SIZE GetBackBufferSize(IDirect3DDevice9* device);

} // namespace DI20
