// Drawing a piece geometry at a point.
#include "engine/minigames/game_piece_draw.h"

#include "engine/core/cg_math.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

void DrawGamePieceAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y, float z,
                     float alpha) {
    // Nothing is pushed on an early return. The push comes before the multiply so the move affects
    // this geometry alone, and the pop restores the caller's matrix.
    if (!renderer || !geometry) return;
    CGMatrix move;
    move.SetTranslation(x, y, z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(move);
    geometry->SetAlpha(alpha);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}

} // namespace DI20
