// The main menu: the first screen after the logos and the screen the game returns to from a
// level. It runs no loop of its own: it stays shown as the host's main-menu state and handles its
// buttons (and the command strings of its animated background level) while the main loop runs.
#pragma once

#include "engine/scene/scene_clients.h"
#include "game/gui_wnd_screens.h"

class CGameScreens;
namespace DI20 {
class CGLevel;
} // namespace DI20

class CGUIWndMain : public CGUIWndScreen, public DI20::IUserHandler {
public:
    // Shows the menu (with its fade-in when asked); 0 always.
    int32_t Show(DI20::CGUIManager3* manager, bool fadeIn);
    // The version and welcome texts.
    void UpdateTexts();
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // Detaches from the background level as well.
    void CloseWnd() override;

    // ---- IUserHandler: command strings of the background level act as the menu's buttons ----
    bool HandleUserEvent(DI20::CGEvent* event) override;
    void OnInsideHint(DI20::CGLevelObject*, bool) override {}
    void OnLevelClick(uint32_t, float, float, uint32_t) override {}
    void OnExecPredicate(DI20::CGLogicPredicate*) override {}
    void OnCurrentFrameChanged(DI20::CGLevelFrame*) override {}
    void OnUILogicChanged(DI20::CGLogicVM*) override {}

    // The screens it opens (the difficulty answer, the players screen); set by their owner.
    CGameScreens* m_pScreens = nullptr;

private:
    // "UserMustExist" without a current profile; true when there is one.
    bool RequireProfile();
    void Play();
    DI20::CGLevel* PeekBackgroundLevel() const;
};
