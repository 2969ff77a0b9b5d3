// The achievements screen: a level whose root logic variables, one per achievement, show what the
// player has earned; its objects may press the screen's buttons through command strings.
#pragma once

#include "game/screens/gui_wnd_level_screen.h"

namespace DI20 {
class CGLevel;
} // namespace DI20

class CGUIWndAchievements : public CGUIWndLevelScreen {
public:
    using CGUIWndLevelScreen::CGUIWndLevelScreen;
    // Shows the screen over the caller's fade-out and fades in; closes with a fade-out kept for
    // the caller. 0 always.
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // Detaches from the hosted level as well.
    void CloseWnd() override;

private:
    DI20::CGLevel* PeekAchievementLevel() const;
};
