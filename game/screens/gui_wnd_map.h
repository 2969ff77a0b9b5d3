// The map screens of a running level: the main game's map with its two sheets and the bonus
// chapter's map. A click on a discovered place travels there.
#pragma once

#include "game/screens/gui_wnd_screens.h"

// What the two maps share: the show, the closing and the travel.
class CGUIWndMapBase : public CGUIWndScreen {
public:
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    bool m_blClosing = false;

protected:
    struct SMapLayout {
        const char16_t* wndFile;
        const char16_t* objectivesText;
        const char16_t* objectivesPicture;
        char16_t separator;
    };
    CGUIWndMapBase(IScreenHost& host, const SMapLayout& layout) : CGUIWndScreen(host), m_layout(layout) {}

    // Loads the window and hides the objectives in hard mode; the window or null.
    DI20::CGUIWnd3* Open(DI20::CGUIManager3* manager);
    // Refreshes the map at the path from the current level; true when it holds the current place.
    bool RefreshMap(const char16_t* path);
    // Marks the map as opened for the level's logic, plays the appear sound and runs the loop.
    int32_t Present();
    // True when the control is one of this screen's maps.
    virtual bool IsMapID(const DI20::CGString& id) const = 0;

private:
    void StartClosing();

    SMapLayout m_layout;
    bool m_blObjectives = true;
};

class CGUIWndMap : public CGUIWndMapBase {
public:
    explicit CGUIWndMap(IScreenHost& host);
    // The modal loop's result; 0 without showing when the manager is missing or the window does
    // not load.
    int32_t Show(DI20::CGUIManager3* manager);

protected:
    bool IsMapID(const DI20::CGString& id) const override;
};

class CGUIWndMapWZ : public CGUIWndMapBase {
public:
    explicit CGUIWndMapWZ(IScreenHost& host);
    int32_t Show(DI20::CGUIManager3* manager);

protected:
    bool IsMapID(const DI20::CGString& id) const override;
};
