// The extras screen: the bonus chapter (its unlock, play and replay), the concept art and the
// wallpapers with their previews, and the strategy guide.
#pragma once

#include "game/screens/gui_wnd_level_screen.h"

#include <array>

class IGameScreens;

// The wallpaper endings (".jpg" for 4:3, "_16x9.jpg", "_16x10.jpg") ordered for a screen: the
// ending whose aspect is nearest first (on equal distances the earlier of the three), then the
// other two by distance.
std::array<const char16_t*, 3> WallpaperEndings(float screenWidth, float screenHeight);

class CGUIWndExtras : public CGUIWndLevelScreen {
public:
    using CGUIWndLevelScreen::CGUIWndLevelScreen;
    // Which of the profile's two extras numbers each picture kind uses.
    enum : int32_t {
        kArt = 0,
        kWallpaper = 1
    };
    // Shows the screen, with the bonus chapter's unlock announced when asked; 0 always. The caller
    // reads m_blPlayBonusChapter.
    int32_t Show(DI20::CGUIManager3* manager, bool showUnlock);
    // Loads concept art n ("a_" + n + ".png") or the preview of wallpaper n ("w_" + n +
    // "_16x9.jpg") into its picture; true when it loaded.
    bool ShowArt(int32_t n);
    bool ShowWallpaperPreview(int32_t n);
    int32_t OnGUIMessage(const DI20::CGUIMessageRecord& message) override;

    // Set when the screen closed through its play button: the caller starts the bonus chapter.
    bool m_blPlayBonusChapter = false;
    // The screens it opens (the strategy guide); set by its owner.
    IGameScreens* m_pScreens = nullptr;

private:
    bool ShowPicture(int32_t kind, int32_t n);
    // The next or previous picture of the kind; the number stays where no picture loads.
    void StepPicture(int32_t kind, int32_t step);
    void PlayBonusChapter();
    void SaveWallpaper();
};
