// The object's own scale in the world matrix, for the games that draw about their place scaled.
#pragma once

namespace DI20 {

class CGERenderer;
class CGLevelObject;

// Multiplies the renderer's world matrix by the object's x and y scale (z kept) and applies the
// transforms; the caller has pushed the matrix and moved it to the place drawn about.
void MultiplyObjectScale(CGERenderer* renderer, CGLevelObject& object);

} // namespace DI20
