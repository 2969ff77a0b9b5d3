// The plain full-screen screens: about, more games and the end screen shown when the story is
// over. Each fades in, waits for its buttons or Esc, and fades out.
#pragma once

#include "game/screens/gui_wnd_screens.h"

// What the three share: result 0 while open, 8 after Esc.
class CGUIWndPlainScreen : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    int32_t m_nResult = 0;

protected:
    // Loads the window file, fades in, runs the loop, fades out and closes; the loop's result, 0
    // when the window does not load.
    int32_t ShowPlain(DI20::CGUIManager3* manager, const char16_t* fileName);
    // Esc while open: result 8 and close (with the click when asked); always handled.
    int32_t OnEsc(bool click);
    // Closes at once with that result.
    void Finish(int32_t result, bool click);
    // A screen with one button that closes it: Esc as OnEsc, the button closes with result 1 (both
    // with the click when asked); other messages are not handled.
    int32_t OnOneButtonMessage(const DI20::CGUIMessageRecord& message, const char16_t* button, bool click);
};

class CGUIWndAbout : public CGUIWndPlainScreen {
public:
    using CGUIWndPlainScreen::CGUIWndPlainScreen;
    int32_t Show(DI20::CGUIManager3* manager) { return ShowPlain(manager, u"wnd_about.wnd"); }
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
};

class CGUIWndMoreGames : public CGUIWndPlainScreen {
public:
    using CGUIWndPlainScreen::CGUIWndPlainScreen;
    int32_t Show(DI20::CGUIManager3* manager) { return ShowPlain(manager, u"wnd_moregames.wnd"); }
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
};

// The end screen; its caller quits the game after it.
class CGUIWndSurvey : public CGUIWndPlainScreen {
public:
    using CGUIWndPlainScreen::CGUIWndPlainScreen;
    int32_t Show(DI20::CGUIManager3* manager) { return ShowPlain(manager, u"wnd_survey_screen.wnd"); }
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
};
