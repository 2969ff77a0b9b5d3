// The GUI manager: the open windows and what they share. This part holds what the controls ask of
// it: the screen rectangle, mouse cursors, and finding and sending to a control by path.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGUIControl3;

class CGUIManager3 : public CRefCounter {
public:
    CGUIManager3();

    // The first control found by FindByPath (path, name) in the windows in list order, with a
    // new reference; null when none.
    CGUIControl3* FindControl(const char16_t* path, const char16_t* name);
    // Finds the control at the path and gives it the message with its own ID as target. True when
    // a control was found; false without a path, when nothing was found, or while another send
    // runs (one flag for the program).
    bool SendToControl(const char16_t* path, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags);
    // Shows the cursor of that name through the renderer; nothing without one.
    void SetMouseCursor(const char16_t* cursorId);
    void GetScreenRect(CGRect& out) const { out = m_rcScreen; }
    void SetScreenRect(const CGRect& rect) { m_rcScreen = rect; }

protected:
    ~CGUIManager3() override;

    CGERenderer* m_pRenderer = nullptr; // counted
    TRefArray<CGUIControl3> m_arrWindows;
    CGRect m_rcScreen;
};

} // namespace DI20
