// The orange frame round a number-and-fill board.
#include "engine/minigames/number_fill/board_outline.h"

#include "engine/core/cg_math.h"
#include "engine/render/renderer.h"

namespace DI20 {

uint32_t BoardOutlineColour(float alpha) {
    uint32_t byte = 0;
    if (alpha >= 1.0f)
        byte = 0xFFu;
    else if (alpha > 0.0f)
        byte = static_cast<uint32_t>(TruncToInt32(alpha * 255.0f));
    return (byte << 24) | 0xFF8040u;
}

// The fixed-function transforms are applied before the frame is drawn. The rect is given in the
// coordinates the caller has set up.
void DrawBoardOutline(CGERenderer* renderer, const CGRect& rect, float alpha) {
    renderer->ApplyFixedFunctionTransforms();
    renderer->DrawRectFrame(rect, BoardOutlineColour(alpha));
}

} // namespace DI20
