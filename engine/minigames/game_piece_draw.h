// Drawing a game's piece geometry at a point of the game's own space: the world matrix is pushed,
// moved to the point, the geometry drawn with the alpha, and popped. Nothing for a null geometry.
#pragma once

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;

void DrawGamePieceAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y, float z,
                     float alpha);

} // namespace DI20
