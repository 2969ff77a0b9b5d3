// The main menu: the first screen after the logos and the screen the game returns to from a
// level. It runs no loop of its own: it stays shown as the host's main-menu state and handles its
// buttons (and the command strings of its animated background level) while the main loop runs.
#pragma once

#include "game/screens/gui_wnd_level_screen.h"

class IGameScreens;
class CUserProfile;
namespace DI20 {
class CGLevel;
} // namespace DI20

class CGUIWndMain : public CGUIWndLevelScreen {
public:
    using CGUIWndLevelScreen::CGUIWndLevelScreen;
    // Shows the menu (with its fade-in when asked); 0 always.
    int32_t Show(DI20::CGUIManager3* manager, bool fadeIn);
    // The version and welcome texts.
    void UpdateTexts();
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // Detaches from the background level as well.
    void CloseWnd() override;

    // The screens it opens (the difficulty answer, the players screen); set by their owner.
    IGameScreens* m_pScreens = nullptr;

private:
    // "UserMustExist" without a current profile; true when there is one.
    bool RequireProfile();
    void Play();
    // Starts the main game or the bonus chapter where the profile stands (the scenario step due).
    void StartChapter(CUserProfile* profile, bool bonusChapter);
    void ShowExtras();
    void ShowAchievements();
    DI20::CGLevel* PeekBackgroundLevel() const;
};
