// Rectangle and quad helpers.
#include "engine/objects/rect_helpers.h"

#include "engine/core/vertex_ct1.h"

namespace DI20 {

void SetAroundPoint(CGRect& out, const CGVec2& point, float r, float depth) {
    out.SetFromCenter(point, r, r, depth);
}

bool BuildQuadTriangles(CVertexCT1* first, CVertexCT1* second, const CGRect* rect, uint32_t colour, float u0,
                        float v0, float u1, float v1) {
    if (!first || !second || !rect) return false;
    // The -0.5 shift puts each corner on a pixel centre: a rect with left 10 and right 20 gives x
    // 9.5 and 19.5, and top and bottom shift the same way.
    const float l = rect->left - 0.5f;
    const float t = rect->top - 0.5f;
    const float r = rect->right - 0.5f;
    const float b = rect->bottom - 0.5f;
    // Both triangles share the diagonal from (l, t) to (r, b), so together they cover the rect
    // once with no gap along it.
    first[0] = CVertexCT1{l, b, 0.0f, colour, u0, v1};
    first[1] = CVertexCT1{l, t, 0.0f, colour, u0, v0};
    first[2] = CVertexCT1{r, b, 0.0f, colour, u1, v1};
    second[0] = CVertexCT1{l, t, 0.0f, colour, u0, v0};
    second[1] = CVertexCT1{r, t, 0.0f, colour, u1, v0};
    second[2] = CVertexCT1{r, b, 0.0f, colour, u1, v1};
    return true;
}

} // namespace DI20
