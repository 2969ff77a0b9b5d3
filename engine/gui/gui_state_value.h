// The one of four per-state values (text colours, text offsets) that a control's state flags pick.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

// Pressed, else over, else disabled, else normal.
template <class T>
const T& PickGUIStateValue(int32_t stateFlags, const T& normal, const T& over, const T& pressed,
                           const T& disabled) {
    if (stateFlags & GUI_STATE_MOUSE_PRESSED) return pressed;
    if (stateFlags & GUI_STATE_MOUSE_OVER) return over;
    if (stateFlags & GUI_STATE_DISABLED) return disabled;
    return normal;
}

} // namespace DI20
