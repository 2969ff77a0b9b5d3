// The difficulty question asked before a new game: casual, advanced or hard.
#pragma once

#include "game/screens/gui_wnd_screens.h"

class CGUIWndAdvancedMode : public CGUIWndScreen {
public:
    using CGUIWndScreen::CGUIWndScreen;
    enum : int32_t {
        kOpen = -1,
        kCancel = 0,
        kOK = 1
    };
    // The modal loop's result; the caller reads m_nResult (kOpen also after Esc; kCancel
    // when the window did not load) and m_nChoice.
    int32_t Show(DI20::CGUIManager3* manager);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    int32_t m_nResult = kOpen;
    int32_t m_nChoice = 0; // 0 casual, 1 advanced, 2 hard

private:
    bool IsBoxChecked(const char16_t* id) const;
};
