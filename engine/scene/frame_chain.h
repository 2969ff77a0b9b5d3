// The chain of a frame and its ancestors, for the names and paths written from the root down.
#pragma once

#include "engine/scene/level_frame.h"

#include <cstdint>

namespace DI20 {

// Calls visit(frame, last) for each ancestor of frame from the root down, then for frame itself
// (last true). The parent chain is bounded by the tree, which refuses cycles; no more than
// kMaxFrameDepth * 4 frames are visited.
template <class Visit>
void VisitFrameChainFromRoot(CGLevelFrame* frame, Visit&& visit) {
    CGLevelFrame* chain[kMaxFrameDepth * 4];
    int32_t n = 0;
    for (CGLevelFrame* f = frame; f && n < kMaxFrameDepth * 4; f = f->PeekParentFrame())
        chain[n++] = f;
    for (int32_t i = n - 1; i >= 0; --i)
        visit(chain[i], i == 0);
}

} // namespace DI20
