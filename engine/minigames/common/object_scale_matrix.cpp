// The object's own scale in the world matrix.
#include "engine/minigames/common/object_scale_matrix.h"

#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"

namespace DI20 {

void MultiplyObjectScale(CGERenderer* renderer, CGLevelObject& object) {
    CGVec3 scale;
    object.GetScale(scale);
    CGMatrix scaling;
    scaling.SetScaling(scale.x, scale.y, 1.0f);
    renderer->MultiplyWorldMatrix(scaling);
    renderer->ApplyFixedFunctionTransforms();
}

} // namespace DI20
