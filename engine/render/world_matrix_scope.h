// CGWorldMatrixScope: a draw's own transform on the renderer's world matrix for as long as the
// scope lives. Drawing code that pushes, multiplies, draws and pops in one function holds one of
// these instead of pairing the push and the pop by hand on every return path.
#pragma once

#include "engine/core/cg_math.h"

namespace DI20 {

class CGERenderer;

// The renderer's world matrix multiplied by m for as long as the scope lives: pushed and multiplied on
// construction, popped on destruction. When the push fails (no memory for a node) the matrix is left
// as it was and nothing is popped. Nothing for a null renderer.
class CGWorldMatrixScope {
public:
    CGWorldMatrixScope(CGERenderer* renderer, const CGMatrix& m);
    ~CGWorldMatrixScope();
    CGWorldMatrixScope(const CGWorldMatrixScope&) = delete;
    CGWorldMatrixScope& operator=(const CGWorldMatrixScope&) = delete;

private:
    CGERenderer* m_pRenderer;
    bool m_blPushed = false;
};

} // namespace DI20
