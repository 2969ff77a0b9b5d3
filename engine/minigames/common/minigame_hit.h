// The mouse pick the games with overlapping pieces share: of the pieces that hold a point, the
// nearest (smallest depth) is taken.
#pragma once

#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

// The index of the nearest of count pieces that hold the point, or -1. hit(i, &depth) answers
// whether piece i holds it and may write its depth (kLevObjNoDepth when it writes none); of equal
// depths the first wins.
template <class Hit>
int32_t FindNearestGameHit(int32_t count, Hit hit) {
    int32_t found = -1;
    float best = kLevObjNoDepth;
    for (int32_t i = 0; i < count; ++i) {
        float depth = kLevObjNoDepth;
        if (hit(i, &depth) && depth < best) {
            best = depth;
            found = i;
        }
    }
    return found;
}

} // namespace DI20
