// The screens that also answer a level shown inside their window (the main menu, the extras and the
// achievements screens): the level's command strings reach the screen as Commands of its window, so
// the level's objects act as the screen's buttons.
#pragma once

#include "engine/scene/scene_clients.h"
#include "game/screens/gui_wnd_screens.h"

class CGUIWndLevelScreen : public CGUIWndScreen, public DI20::IUserHandler {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // A command-string event is posted to the window as a Command from a control of that ID and
    // marked processed; other events are left alone.
    bool HandleUserEvent(DI20::CGEvent* event) override;
    void OnInsideHint(DI20::CGLevelObject*, bool) override {}
    void OnLevelClick(uint32_t, float, float, uint32_t) override {}
    void OnExecPredicate(DI20::CGLogicPredicate*) override {}
    void OnCurrentFrameChanged(DI20::CGLevelFrame*) override {}
    void OnUILogicChanged(DI20::CGLogicVM*) override {}

protected:
    // The full-screen close: fades out, keeps the fade drawn for the caller's next step and ends
    // the loop at once. Nothing once the loop has ended.
    void FadeOutAndClose();
};
