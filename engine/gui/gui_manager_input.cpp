// The manager's input routing: the level objects drawn over the GUI first, then the active
// (possibly modal) window, then the window under the pointer, and last the hosted level, which
// gets the event as its own or is told that the GUI took it. Every event holds the windows and
// the level it reaches for its whole run: a handler may close a window from inside.
#include "engine/gui/gui_manager.h"

#include "engine/gui/gui_wnd.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level.h"
#include "engine/scene/logic_vm.h"

#include <utility>

namespace DI20 {

namespace {

// Only the GUI_HIT_CAUGHT bit stops routing; a window answer with other bits set but not this one
// lets the event go on to other windows and the level.
bool Caught(int32_t code) {
    return (code & GUI_HIT_CAUGHT) != 0;
}

bool IsModal(const CGUIWnd3* wnd) {
    return (wnd->GetWndFlags() & GUI_WND_MODAL) != 0;
}

} // namespace

// The pointer is moved out before OnDeactivate runs, so m_pActiveWnd is already null during the
// call, and the local reference keeps the old window alive even if its handler closes it.
void CGUIManager3::DeactivateActiveWnd() {
    TRefPtr<CGUIWnd3> old = std::move(m_pActiveWnd);
    if (old) old->OnDeactivate();
}

bool CGUIManager3::OnMouseMove(const CGVec2& pos, uint32_t keys) {
    const float x = pos.x, y = pos.y;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGLevel> level(m_pLevel);
    const bool levelInput = level && (m_nFlags & GUI_MGR_LEVEL_INPUT);
    // The level's top layer is asked first; when it takes the move, no window sees it and the
    // level body is skipped.
    bool top = levelInput && level->OnMouseMoveTopLayer(pos, keys);
    int32_t r = 0;
    TRefPtr<CGUIWnd3> target;
    bool modal = false;
    // The active window gets the move first; a modal active window keeps every other window and
    // the level from seeing it, whatever it answers.
    if ((m_nFlags & GUI_MGR_WINDOW_INPUT) && !top) {
        TRefPtr<CGUIWnd3> active(m_pActiveWnd);
        if (active) {
            r = active->OnMouseMove(x, y, keys);
            target = active;
            modal = IsModal(active.Get());
        }
        if (!modal && !Caught(r)) {
            target = TRefPtr<CGUIWnd3>::Adopt(WndAt(x, y));
            if (!target) {
                // The pointer is over no window, so the active window loses its activation.
                DeactivateActiveWnd();
            } else if (target.Get() != m_pActiveWnd) {
                FocusWnd(target.Get());
                r = target->OnMouseMove(x, y, keys);
            }
        }
    }
    bool levelTook = false;
    // A caught move still reaches the level as an under-GUI move, and the logic VM's mouse
    // position is still updated, so level scripts follow the pointer over windows.
    if (!modal && levelInput && !top) {
        if (!Caught(r)) {
            levelTook = level->OnMouseMove(pos, keys);
        } else {
            level->OnMouseMoveUnderGUI(pos, keys);
            if (CGLogicVM* vm = level->PeekLogicVM()) vm->SetMousePos(x, y);
        }
    }
    // The cursor is chosen with the window that got the move: the active one, the one under the
    // pointer, or null when there is none.
    UpdateMouseCursor(target.Get(), pos, keys);
    return top || levelTook || Caught(r);
}

bool CGUIManager3::OnMouseLBtnDown(const CGVec2& pos, uint32_t keys) {
    const float x = pos.x, y = pos.y;
    TRefPtr<CGUIManager3> keep(this);
    TRefPtr<CGLevel> level(m_pLevel);
    const bool levelInput = level && (m_nFlags & GUI_MGR_LEVEL_INPUT);
    // The cursor object is sampled before anything handles the press, so a pick-up made by the top
    // layer, a window or the level can be told apart below.
    TRefPtr<CGLevelObject> before;
    bool top = false;
    if (levelInput) {
        before = TRefPtr<CGLevelObject>::Adopt(level->GetCursorObject());
        top = level->OnMouseLBtnDownTopLayer(pos, keys);
    }
    int32_t r = 0;
    if ((m_nFlags & GUI_MGR_WINDOW_INPUT) && !top) {
        TRefPtr<CGUIWnd3> active(m_pActiveWnd);
        if (active) {
            r = active->OnMouseLBtnDown(x, y, keys);
            // A modal active window ends the press here: no other window, the level and the
            // cursor-object sound are all skipped.
            if (IsModal(active.Get())) return Caught(r);
        }
        if (!Caught(r)) {
            TRefPtr<CGUIWnd3> target = TRefPtr<CGUIWnd3>::Adopt(WndAt(x, y));
            if (!target) {
                DeactivateActiveWnd();
            } else if (target.Get() != m_pActiveWnd) {
                ActivateWnd(target.Get());
                r = target->OnMouseLBtnDown(x, y, keys);
            }
        }
    }
    if (levelInput) {
        if (!top) {
            if (!Caught(r)) {
                level->OnMouseLBtnDown(pos, keys);
            } else {
                level->OnMouseLBtnDownUnderGUI(pos, keys);
            }
        }
        TRefPtr<CGLevelObject> now = TRefPtr<CGLevelObject>::Adopt(level->GetCursorObject());
        // The sound plays only when the press leaves a non-null cursor object different from the
        // one before. Null to A plays; A to A or A to null does not. This check runs even when the
        // top layer took the press.
        if (now && now.Get() != before.Get()) level->PlaySetToCursorSound(now.Get());
    }
    return top || Caught(r);
}

// Releases and right presses have no hit test: only the active window and the level are tried. The
// answer is the level's when the level is reached, and the active window's caught bit when that
// window is modal.
bool CGUIManager3::RouteToActive(const CGVec2& pos, uint32_t keys,
                                 int32_t (CGUIControl3::*wndCall)(float, float, uint32_t),
                                 bool (CGLevel::*levelCall)(const CGVec2&, uint32_t)) {
    TRefPtr<CGUIManager3> keep(this);
    int32_t r = 0;
    TRefPtr<CGUIWnd3> active(m_pActiveWnd);
    if ((m_nFlags & GUI_MGR_WINDOW_INPUT) && active) {
        r = (active.Get()->*wndCall)(pos.x, pos.y, keys);
        if (IsModal(active.Get())) return Caught(r);
    }
    TRefPtr<CGLevel> level(m_pLevel);
    if (level && (m_nFlags & GUI_MGR_LEVEL_INPUT) && !Caught(r)) return (level.Get()->*levelCall)(pos, keys);
    return false;
}

bool CGUIManager3::OnMouseLBtnUp(const CGVec2& pos, uint32_t keys) {
    return RouteToActive(pos, keys, &CGUIControl3::OnMouseLBtnUp, &CGLevel::OnMouseLBtnUp);
}

bool CGUIManager3::OnMouseRBtnDown(const CGVec2& pos, uint32_t keys) {
    return RouteToActive(pos, keys, &CGUIControl3::OnMouseRBtnDown, &CGLevel::OnMouseRBtnDown);
}

bool CGUIManager3::OnMouseRBtnUp(const CGVec2& pos, uint32_t keys) {
    return RouteToActive(pos, keys, &CGUIControl3::OnMouseRBtnUp, &CGLevel::OnMouseRBtnUp);
}

bool CGUIManager3::UpdateMouseCursor(CGUIWnd3* wnd, const CGVec2& pos, uint32_t keys) {
    TRefPtr<CGUIWnd3> keepWnd(wnd);
    TRefPtr<CGLevel> level(m_pLevel);
    const bool levelInput = level && (m_nFlags & GUI_MGR_LEVEL_INPUT);
    int32_t c = 0;
    // The level's top layer takes precedence; its choice is reported as GUI_HIT_CURSOR.
    if (levelInput && level->UpdateMouseCursorTopLayer(pos, keys)) c = GUI_HIT_CURSOR;
    if ((m_nFlags & GUI_MGR_WINDOW_INPUT) && wnd && !(c & GUI_HIT_CURSOR))
        c = wnd->UpdateMouseCursor(pos.x, pos.y, keys);
    // The level is asked only when level input is on and neither the top layer nor the window
    // chose a cursor.
    if (!levelInput || (c & GUI_HIT_CURSOR)) return (c & GUI_HIT_CURSOR) != 0;
    return level->UpdateMouseCursor(pos, keys);
}

bool CGUIManager3::OnChar(uint32_t character, uint32_t repeat, uint32_t keys) {
    TRefPtr<CGUIWnd3> wnd(m_pKeyboardWnd);
    // Characters and key presses go only to the keyboard window, never to the level or the active
    // window.
    return (m_nFlags & GUI_MGR_WINDOW_INPUT) && wnd && wnd->OnChar(character, repeat, keys);
}

bool CGUIManager3::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t keys) {
    TRefPtr<CGUIWnd3> wnd(m_pKeyboardWnd);
    return (m_nFlags & GUI_MGR_WINDOW_INPUT) && wnd && wnd->OnKeyDown(key, repeat, keys);
}

} // namespace DI20
