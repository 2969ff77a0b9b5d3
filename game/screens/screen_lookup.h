// Controls of a screen's window by path ("wnd_map\\tabctrl_sheets\\container_paris"), the window's
// own ID first, as the window files name them.
#pragma once

#include "engine/gui/gui_control.h"

// The control at the path below the window (borrowed: the window keeps it), or null.
inline DI20::CGUIControl3* PeekControlPath(DI20::CGUIControl3* wnd, const char16_t* path) {
    if (wnd == nullptr) return nullptr;
    DI20::CGUIControl3* found = wnd->FindByPath(path, nullptr);
    if (found != nullptr) found->Release();
    return found;
}

// Shows or hides the control at the path; false when there is none.
inline bool ShowControlPath(DI20::CGUIControl3* wnd, const char16_t* path, bool show) {
    DI20::CGUIControl3* control = PeekControlPath(wnd, path);
    if (control == nullptr) return false;
    control->ModifyGUIFlags(show ? 0 : DI20::GUI_FLAG_VISIBLE, show ? DI20::GUI_FLAG_VISIBLE : 0);
    return true;
}

// Puts the control at the path into the state "Disabled" or out of it; false when there is none.
inline bool DisableControlPath(DI20::CGUIControl3* wnd, const char16_t* path, bool disabled) {
    DI20::CGUIControl3* control = PeekControlPath(wnd, path);
    if (control == nullptr) return false;
    control->ModifyStateFlags(disabled ? 0 : DI20::GUI_STATE_DISABLED,
                              disabled ? DI20::GUI_STATE_DISABLED : 0);
    return true;
}
