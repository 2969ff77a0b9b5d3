// The in-game border: the frame around a running level with its panels, the skip and hint fill
// buttons, the map, book, guide and menu buttons and the two achievement pop-ups. It runs no loop of
// its own: it stays shown during the level and opens the pause and map screens from its handler.
#pragma once

#include "game/screens/gui_wnd_screens.h"

#include <initializer_list>
#include <utility>

class IGameScreens;
namespace DI20 {
class CGLevelFrame;
} // namespace DI20

class CGUIWndGameBorder : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // Shows the border on the level's root frame; 0 always (a missing window shows nothing).
    int32_t Show(DI20::CGUIManager3* manager, DI20::CGLevelFrame* rootFrame);
    // The level's "show_map": the profile's map unlocked (written) and the map button shown.
    void EnableMapButton();
    void ShowAchievement(uint32_t mask);
    void ShowBigAchievement(uint32_t mask);
    // No movie over the level, no modal screen from the border, no pop-up or black bar visible.
    bool CanShowAchievement();
    // The map button is enabled only for a frame flagged for it while the level's UI logic is on.
    void UpdateMapButton(DI20::CGLevelFrame* frame);
    void AddBookSheet();
    void ShowNoHintMessage(const char16_t* key);
    // Posts "btn_exit" to the border; false when it has no window.
    bool RequestExit();
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    // The screens it opens (pause, maps); set by their owner.
    IGameScreens* m_pScreens = nullptr;
    bool m_blMenuRequest = false;
    bool m_blModalOpen = false;
    bool m_blMoviePlaying = false;
    bool m_blReserved = false;
    int32_t m_nLastAchievement = -1;

private:
    DI20::CGUIControl3* PeekPath(const char16_t* path) const;
    // Lets both fill buttons recharge, unless the difficulty is hard.
    void SetFillRecharge(bool on);
    // Fills the panel's texts and pictures for the achievement and starts showing it.
    void ShowAchievementPanel(const char16_t* panelName, uint32_t mask,
                              const std::initializer_list<std::pair<const char16_t*, const char16_t*>>& texts,
                              const char16_t* sound);
    void PauseFlow();
    // Saves the level before the pause's exit leaves it; a save that fails is said and the player
    // stays (false), unless the pause's question already said that the last save had failed.
    bool SaveBeforeLeaving();
    void MapFlow();
};
