// The game-side handler of a control: it receives the control's messages, its updates, drawing
// and device notifications and the end of its animations. The handler is a plain owned object
// (not counted); it holds its control with a reference, and the control points back at it
// without one.
#pragma once

#include "engine/events/ui_message.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGUIControl3;
class CGUIWnd3;

class CGUICtrlHandler3 {
public:
    CGUICtrlHandler3() = default;
    CGUICtrlHandler3(const CGUICtrlHandler3&) = delete;
    CGUICtrlHandler3& operator=(const CGUICtrlHandler3&) = delete;
    // Detaches.
    virtual ~CGUICtrlHandler3();

    virtual void CloseWnd() { Detach(); }
    // Detaches from the previous control, then becomes the control's handler; false for null.
    virtual bool Attach(CGUIControl3* control);
    // Clears the control's handler link and releases the control.
    virtual void Detach();
    // The attached control's PostMessage; false when detached.
    virtual bool PostMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                             int32_t flags);
    // 1 = handled.
    virtual int32_t OnGUIMessage(const CGUIMessageRecord& message) {
        (void)message;
        return 0;
    }
    virtual int32_t OnUpdate(float seconds) {
        (void)seconds;
        return 0;
    }
    virtual void OnLocTableChanged() {}
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind) {
        (void)renderer;
        (void)kind;
    }
    virtual int32_t OnFreeResources(CGERenderer* renderer, int32_t kind) {
        (void)renderer;
        (void)kind;
        return 0;
    }
    virtual void OnRender(CGERenderer* renderer) { (void)renderer; }
    // kind: 0 fade in, 1 fade out, 2 scale in, 3 scale out done.
    virtual void OnAnimDone(int32_t kind) { (void)kind; }

    // The attached control (borrowed), or null.
    CGUIControl3* PeekControl() const { return m_pControl; }

protected:
    TRefPtr<CGUIControl3> m_pControl;
};

// The handler of a top-level window and the base of the game's screens: show and hide animations
// and the end of a modal loop. It accepts only windows, and closes its window when destroyed.
class CGUIWndHandler3 : public CGUICtrlHandler3 {
public:
    // Closes the window.
    ~CGUIWndHandler3() override;

    // The window is detached, then closed through its manager.
    void CloseWnd() override;
    // Only a window (class id 2) is accepted.
    bool Attach(CGUIControl3* control) override;
    // Kinds 1 and 3 (a hide ended) end the modal loop when the hide asked for it.
    void OnAnimDone(int32_t kind) override;

    void ShowFade();
    void HideFade(bool endModal);
    void ShowScale(bool unused = false);
    void HideScale(bool endModal);

    // The attached window with a new reference, or null.
    CGUIWnd3* GetWnd() const;
    int32_t GetModalCounter() const { return m_nModalCounter; }
    void SetModalCounter(int32_t value) { m_nModalCounter = value; }

protected:
    bool m_blEndModalOnHide = false;
    int32_t m_nModalCounter = 0;
};

} // namespace DI20
