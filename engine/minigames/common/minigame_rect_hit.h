// The hit tests of the games whose pointer rect is not the plane they are drawn in: a rect moved by
// the position, or the game's bounding rect, takes the point, and the depth reported is the game's
// own.
#pragma once

#include "engine/objects/level_object.h"

namespace DI20 {

// True when rc moved by pos holds the point; depth (when given) is then set to z. Off the rect:
// false, depth untouched.
inline bool HitRectAtDepth(const CGRect& rc, const CGVec3& pos, float x, float y, float z, float* depth) {
    if (!HitTestRectAt(rc, pos, x, y, nullptr)) return false;
    if (depth) *depth = z;
    return true;
}

// True when the object's bounding rect (GetBoundingRect, in the world or in its own space) holds the
// point, edges included; depth (when given) is then set to z.
inline bool HitBoundsAtDepth(CGLevelObject& object, bool world, float x, float y, float z, float* depth) {
    CGRect rc;
    object.GetBoundingRect(&rc, world);
    if (!(x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom)) return false;
    if (depth) *depth = z;
    return true;
}

} // namespace DI20
