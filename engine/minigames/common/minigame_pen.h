// The pen (or brush) picture that follows the pointer in the wiping and painting games: a picture
// drawn as one textured quad centred on its origin, its size the picture's own (not the padded
// texture's) halved by integer division on each side.
#pragma once

#include "engine/core/cg_math.h"

namespace DI20 {

class CGERenderer;
class CGERTexture;

// The quad (-w/2, -h/2, w/2, h/2, depth 0) of the loaded picture, w and h halved by integer
// division, and the part of the texture it covers; false (both unchanged) without a loaded one.
bool MeasurePenPicture(CGERTexture* texture, CGRect& rect, CGVec2& uv);
// Draws the quad with the texture, white with the alpha, texture coordinates (0, 0) to uv, under
// the renderer's current transforms.
void DrawPenPicture(CGERenderer* renderer, CGERTexture* texture, const CGRect& rect, const CGVec2& uv,
                    float alpha);

} // namespace DI20
