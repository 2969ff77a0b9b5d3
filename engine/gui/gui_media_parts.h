// What the drawn controls share: drawing under the control's local matrix (or a translation), and
// the media controls' test whether a Command message is addressed to the control.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGUIControl3;

// Pushes the renderer's world matrix and multiplies it by the control's local matrix; pops on
// destruction. Nothing for a null renderer.
class CGUILocalMatrixScope {
public:
    CGUILocalMatrixScope(CGERenderer* renderer, const CGUIControl3* control);
    ~CGUILocalMatrixScope();
    CGUILocalMatrixScope(const CGUILocalMatrixScope&) = delete;
    CGUILocalMatrixScope& operator=(const CGUILocalMatrixScope&) = delete;

private:
    CGERenderer* m_pRenderer;
    bool m_blPushed = false;
};

// Pushes the world matrix and multiplies it by a translation; pops on destruction.
class CGUITranslateScope {
public:
    CGUITranslateScope(CGERenderer* renderer, float x, float y, float z);
    ~CGUITranslateScope();
    CGUITranslateScope(const CGUITranslateScope&) = delete;
    CGUITranslateScope& operator=(const CGUITranslateScope&) = delete;

private:
    CGERenderer* m_pRenderer;
    bool m_blPushed = false;
};

// A Command message (id 6) whose control id is null or equals the control's ID.
bool IsCommandForControl(const CGString& ownId, const char16_t* ctrlId, int32_t msgId);

} // namespace DI20
