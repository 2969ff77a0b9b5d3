// The orange frame the number-and-fill boards draw round their cell rect while "Draw Rect" is on.
#pragma once

#include <cstdint>

namespace DI20 {

class CGERenderer;
struct CGRect;

// The frame's colour: orange (0xFF8040) with the alpha byte trunc(alpha x 255); an alpha of 1 or
// more gives 0xFF, one of 0 or less (or NaN) gives 0.
uint32_t BoardOutlineColour(float alpha);
// The rect's one-pixel frame in that colour under the fixed-function transforms.
void DrawBoardOutline(CGERenderer* renderer, const CGRect& rect, float alpha);

} // namespace DI20
