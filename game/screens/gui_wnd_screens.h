// The game's screens on the window handler: the pattern they share (load the window, run the
// nested modal loop, close) and the message box and loading screen every other screen relies on.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_handler.h"
#include "game/screens/game_screens_api.h"
#include "game/screens/screen_host_api.h"

#include <cstdint>

namespace DI20 {
class CGUIControl3;
class CGUIManager3;
class CGUIWnd3;
} // namespace DI20

// Window flag sets of the screens.
enum : int32_t {
    kScreenDialogFlags = static_cast<int32_t>(0x80000007u),  // centred, modal, topmost, shade
    kScreenMenuFlags = 0x3,                                  // modal, topmost
    kScreenLoadingFlags = static_cast<int32_t>(0x80000003u), // centred, modal, topmost
    kScreenOverlayFlags = static_cast<int32_t>(0x80000017u), // dialog flags and system topmost
};

// The common part of a screen: its host, its window, its modal loop and its sounds.
class CGUIWndScreen : public DI20::CGUIWndHandler3, public IModalLoopWindow {
public:
    // The host (borrowed) is the one its maker serves; it outlives the screen.
    explicit CGUIWndScreen(IScreenHost& host) : m_pHost(&host) {}
    int32_t GetModalCount() const override { return m_nModalCounter; }

protected:
    // Loads the window file with the flags through the manager and makes it visible; the window
    // (borrowed) or null with a log line naming the screen.
    DI20::CGUIWnd3* LoadScreenWnd(DI20::CGUIManager3* manager, int32_t flags, const char16_t* fileName);
    // The attached window (borrowed), or null.
    DI20::CGUIWnd3* PeekWnd() const;
    // The window's child of that name (borrowed), or null.
    DI20::CGUIControl3* PeekChild(const char16_t* name) const;
    // True while a window is attached and no fade runs on it: Esc closes a screen only then.
    bool IsWndAtRest() const;
    // The host's nested loop over this screen; its last update's result.
    int32_t RunLoop() { return m_pHost->RunScreenLoop(this); }
    // Modal counter 1, the nested loop, then CloseWnd; the loop's last update result.
    int32_t RunModal();
    // Closes with the hide animation when asked, else at once.
    void CloseScreen(bool animate);
    // The click, the answer stored, then CloseScreen.
    void Answer(int32_t& field, int32_t result, bool animate);
    void PlaySound(const char16_t* id) const;
    void PlayClick() const { PlaySound(u"button_click"); }
    // The text key when the language table has its words, else the plain words (a table older
    // than the text).
    const char16_t* KeyOr(const char16_t* key, const char16_t* words) const;

    IScreenHost* const m_pHost; // never null
};

// A screen that closes like a book (the story book, the strategy guide): the click, then the
// scale-out with the book's sound.
class CGUIWndBookScreen : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;

    bool m_blClosing = false;

protected:
    void StartClosing();
    // What every book does first with a message: Esc starts the closing (once) and is taken (1),
    // any other message but a Command is not (0); -1 for a Command, which the book reads on.
    int32_t TakeBookMessage(const DI20::CGUIMessageRecord& message);
};

// The one message box.
class CGUIWndMessageBox : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // Shows text and caption keys with the buttons of the mask (kMsgBox...); the loop's result, 0
    // without showing when the manager or text is missing or the window does not load.
    int32_t Show(DI20::CGUIManager3* manager, const char16_t* caption, const char16_t* text, int32_t buttons,
                 bool smallFont, int32_t wndFlags);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    int32_t m_nResult = 0;
    bool m_blAnimateShow = true;
    bool m_blAnimateHide = true;
};

// The loading screen; its caller drives it and closes it with CloseWnd.
class CGUIWndLoading : public DI20::CGUIWndHandler3 {
public:
    explicit CGUIWndLoading(IScreenHost& host) : m_pHost(&host) {}
    // Shows the window; 0 always (a missing window leaves the callback without a bar).
    int32_t Show(DI20::CGUIManager3* manager);
    // Sets the bar, pumps the window messages and renders one frame each 0.05 reached; -1 when a
    // quit arrived (the load stops), else 0.
    int32_t OnProgress(float progress);
    float GetNextRenderThreshold() const { return m_fNextRender; }

private:
    IScreenHost* const m_pHost; // never null
    float m_fNextRender = 0.0f;
};

// The pause screen of a running level: continue or leave the level (gui_wnd_pause.cpp).
class CGUIWndPause : public CGUIWndScreen {
public:
    enum : int32_t {
        kContinue = 1,
        kExit = 2
    };
    using CGUIWndScreen::CGUIWndScreen;
    // Returns after the screen closed; the caller reads m_nResult (0 when it did not show).
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    int32_t m_nResult = 0;
};
