// The hit test of the games whose pointer rect is not the plane they are drawn in: a rect moved by
// the position takes the point, and the depth reported is the game's own.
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

} // namespace DI20
