// Rectangle and quad helpers of the framed text objects (balloons, messages) and the controls that
// paint the same way.
#pragma once

#include "engine/core/cg_math.h"

#include <cstdint>

namespace DI20 {

struct CVertexCT1;

// out = (x - r, y - r, x + r, y + r, depth) around the point.
void SetAroundPoint(CGRect& out, const CGVec2& point, float r, float depth);

// Two triangles covering rect at depth 0 in one colour, every x and y shifted by -0.5 (pixel
// centres): the first (left, bottom) (left, top) (right, bottom), the second (left, top)
// (right, top) (right, bottom), with the texture corners (u0, v0) at the top left and (u1, v1) at
// the bottom right. False (nothing written) when a triangle or the rect is null.
bool BuildQuadTriangles(CVertexCT1* first, CVertexCT1* second, const CGRect* rect, uint32_t colour, float u0,
                        float v0, float u1, float v1);

} // namespace DI20
