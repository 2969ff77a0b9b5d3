/*
 * Turns a floating-point pixel rectangle into a Direct3D 9 viewport, and fits an aspect ratio
 * inside an existing viewport. Both fitting cases go through CentredFit, which scales a picture
 * uniformly, rounds to whole pixels and centres it in a room. FitViewportToBackBuffer uses it only
 * when the rectangle leaves the back buffer, with the scale capped at 1. FitAspectInViewport uses
 * it with no cap.
 */
#include "engine/render/viewport_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace DI20 {

namespace {

// A picture of fullX x fullY scaled by the largest factor (at most maxScale) that fits the room, in
// whole pixels and centred in it: one axis fills the room, the other keeps the aspect and is
// centred, its two bars equal within a pixel.
D3DVIEWPORT9 CentredFit(double roomLeft, double roomTop, double roomX, double roomY, double fullX,
                        double fullY, double maxScale) {
    // Example: room 1000 x 600, picture 1024 x 768, cap 1: scale 0.78125, fit 800 x 600, left
    // offset floor(200 / 2) = 100.
    const double scale = std::min({roomX / fullX, roomY / fullY, maxScale});
    // Clamping keeps each side at least one pixel and no wider than the room after rounding.
    const double fitX = std::clamp(std::round(fullX * scale), 1.0, roomX);
    const double fitY = std::clamp(std::round(fullY * scale), 1.0, roomY);
    return D3DVIEWPORT9{static_cast<DWORD>(roomLeft + std::floor((roomX - fitX) / 2.0)),
                        static_cast<DWORD>(roomTop + std::floor((roomY - fitY) / 2.0)),
                        static_cast<DWORD>(fitX),
                        static_cast<DWORD>(fitY),
                        0.0f,
                        1.0f};
}

} // namespace

bool FitViewportToBackBuffer(D3DVIEWPORT9& out, const CGVec2& topLeft, const CGVec2& bottomRight,
                             SIZE backBuffer) {
    const double left = topLeft.x;
    const double top = topLeft.y;
    const double right = bottomRight.x;
    const double bottom = bottomRight.y;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return false;
    const int32_t x = TruncToInt32(left);
    const int32_t y = TruncToInt32(top);
    const int32_t width = TruncToInt32(right - left);
    const int32_t height = TruncToInt32(bottom - top);
    if (x == INT32_MIN || y == INT32_MIN || width <= 0 || height <= 0) return false;
    const int64_t bufferWidth = backBuffer.cx;
    const int64_t bufferHeight = backBuffer.cy;
    // The sums are taken in 64 bits so that x + width cannot overflow.
    if (x >= 0 && y >= 0 && int64_t{x} + width <= bufferWidth && int64_t{y} + height <= bufferHeight) {
        out = D3DVIEWPORT9{static_cast<DWORD>(x),
                           static_cast<DWORD>(y),
                           static_cast<DWORD>(width),
                           static_cast<DWORD>(height),
                           0.0f,
                           1.0f};
        return true;
    }

    // The whole pixels of the back buffer the rectangle covers.
    const double coveredLeft = std::ceil(std::max(left, 0.0));
    // Left and top round up and are at least 0; right and bottom round down and stop at the buffer
    // edge.
    const double coveredTop = std::ceil(std::max(top, 0.0));
    const double coveredRight = std::floor(std::min(right, static_cast<double>(bufferWidth)));
    const double coveredBottom = std::floor(std::min(bottom, static_cast<double>(bufferHeight)));
    const double roomX = coveredRight - coveredLeft;
    const double roomY = coveredBottom - coveredTop;
    if (roomX < 1.0 || roomY < 1.0) return false;
    // Example: (-128, 0) to (1152, 768) in a 1024 x 768 buffer gives room 1024 x 768, scale 0.8,
    // fit 1024 x 614 and top 77.
    out = CentredFit(coveredLeft, coveredTop, roomX, roomY, right - left, bottom - top, 1.0);
    return true;
}

bool FitAspectInViewport(D3DVIEWPORT9& out, const D3DVIEWPORT9& area, double aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0 || area.Width == 0 || area.Height == 0) return false;
    // A picture of aspect x 1 with no cap takes scale min(W / aspect, H): 1920 x 1080 at 4/3 gives
    // 1440 x 1080 placed at X + 240.
    out = CentredFit(area.X, area.Y, area.Width, area.Height, aspect, 1.0,
                     std::numeric_limits<double>::infinity());
    return true;
}

SIZE GetBackBufferSize(IDirect3DDevice9* device) {
    UINT width = 0;
    UINT height = 0;
    if (device != nullptr) device->GetBackBufferSize(&width, &height);
    return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
}

} // namespace DI20
