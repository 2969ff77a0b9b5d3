// What the drawn controls share: drawing under the control's local matrix (or a translation), and
// the media controls' test whether a Command message is addressed to the control.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/render/world_matrix_scope.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGUIControl3;

// The world matrix multiplied by the control's local matrix while the scope lives. Nothing for a null
// renderer or control.
class CGUILocalMatrixScope : private CGWorldMatrixScope {
public:
    CGUILocalMatrixScope(CGERenderer* renderer, const CGUIControl3* control);
};

// The world matrix multiplied by a translation while the scope lives.
class CGUITranslateScope : private CGWorldMatrixScope {
public:
    CGUITranslateScope(CGERenderer* renderer, float x, float y, float z);
};

// A Command message (id 6) whose control id is null or equals the control's ID.
bool IsCommandForControl(const CGString& ownId, const char16_t* ctrlId, int32_t msgId);

} // namespace DI20
