// The options screen (volumes and display settings, stored in the settings at once) and the
// language screen (one of the languages of the game's list).
#pragma once

#include "engine/core/cg_string.h"
#include "game/screens/gui_wnd_screens.h"

class CGUIWndOptions : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // The loop's result; 0 without showing when the window does not load.
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    bool IsClosing() const { return m_blClosing; }

private:
    // A check box's command; false when it is none of the three.
    bool OnCheckBox(const DI20::CGString& id, bool checked);
    // A range's position; false when it is none of the three.
    bool OnRange(const DI20::CGString& id, int32_t msgId, float position);
    void StartClosing();

    bool m_blClosing = false;
};

class CGUIWndLanguage : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    // The loop's result; 0 without showing when the game has no language list or the window does
    // not load. m_strFolder selects the row on entry and holds the chosen folder on return
    // (unchanged when cancelled).
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    DI20::CGString m_strFolder;

private:
    bool m_blClosing = false;
};
