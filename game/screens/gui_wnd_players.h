// The players screen (choose or create a player) and the enter-name screen it opens.
#pragma once

#include "engine/core/cg_string.h"
#include "game/screens/gui_wnd_screens.h"

class IGameScreens;
namespace DI20 {
class CGUIStrList3;
} // namespace DI20

class CGUIWndEnterName : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // The loop's result; the caller reads m_nResult and m_strName. 0 when the window did not load.
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // The message key that rejects the name, or null for a valid one.
    static const char16_t* CheckName(const char16_t* name);

    int32_t m_nResult = 0;
    DI20::CGString m_strName;
};

class CGUIWndPlayers : public CGUIWndScreen {
public:
    CGUIWndPlayers(IScreenHost& host, IGameScreens* screens) : CGUIWndScreen(host), m_pScreens(screens) {}
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;
    // Re-reads the profile list into the list, keeping the selected row; the profile count.
    uint32_t FillList();
    // The players there are: the profiles of the user folder (enumerated anew), or, when no user
    // file can be kept, the session's player (the current profile) when there is one.
    uint32_t CountPlayers() const;
    // The new-player flow; false when the enter-name screen did not show (nothing to wait for).
    bool NewPlayer();

    bool IsClosing() const { return m_blClosing; }

private:
    DI20::CGUIStrList3* PeekList() const;
    // Makes the selected row's profile current and closes; a corrupt one is refused.
    void ChooseSelected();
    // Asks, then deletes the selected row's profile.
    void DeleteSelected();

    IGameScreens* m_pScreens;
    bool m_blClosing = false;
};
