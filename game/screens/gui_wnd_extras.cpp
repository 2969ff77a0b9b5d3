/*
 * Runs the extras screen: art and wallpaper galleries, the bonus chapter's play page and saving a
 * wallpaper to the desktop. Show loads the window and restores the pictures last viewed from the
 * profile's numbers. When asked, it also switches to the game page and records in the profile that
 * the unlock was shown, then runs the loop. Arrow commands move a profile's picture number only to
 * a picture whose file loaded. The play command sets m_blPlayBonusChapter and closes, and the
 * caller reads that flag after Show returns.
 */
#include "game/screens/gui_wnd_extras.h"

#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "engine/gui/gui_file_image.h"
#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_wnd.h"
#include "game/profiles/user_profile.h"
#include "game/screens/game_screens_api.h"
#include "game/screens/gui_wnd_movie.h"
#include "game/screens/screen_lookup.h"
#include "platform/files/paths.h"
#include "platform/win/shell.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace DI20;

namespace {

constexpr const char16_t* kPages = u"wnd_extras\\tabctrl_pages";
constexpr const char16_t* kClosedLock = u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock";
constexpr const char16_t* kPicturePaths[2] = {u"wnd_extras\\tabctrl_pages\\container_art\\file_img_back",
                                              u"wnd_extras\\tabctrl_pages\\container_wall\\file_img_back"};

// The decimal text of n in UTF-16; for example, 12 gives u"12".
std::u16string Number(int32_t n) {
    return Utf8ToUtf16(std::to_string(n));
}

// The file of picture n of the kind, found through the search folders.
std::u16string PictureFile(int32_t kind, int32_t n) {
    // Example: art 3 gives a_3.png, while wallpaper 3 gives the preview w_3_16x9.jpg.
    return kind == CGUIWndExtras::kArt ? u"a_" + Number(n) + u".png" : u"w_" + Number(n) + u"_16x9.jpg";
}

int32_t AskYesNo(IScreenHost& host, const char16_t* text, const char16_t* caption) {
    // Callers act only on kMsgBoxYes, so any other answer counts as no.
    return host.ShowMessageBox(text, caption, kMsgBoxYes | kMsgBoxNo, kScreenDialogFlags);
}

} // namespace

// Orders the three wallpaper endings by how close the screen's width/height ratio is to each,
// nearest first; stable_sort keeps the listed order on ties. Example: 1920x1080 gives 1.778, so
// _16x9.jpg (distance 0) comes first, then _16x10.jpg (0.178), then .jpg (0.444). A zero height
// gives ratio 0, which puts .jpg first.
std::array<const char16_t*, 3> WallpaperEndings(float screenWidth, float screenHeight) {
    static const struct {
        const char16_t* ending;
        float aspect;
    } kEndings[3] = {{u".jpg", 1.3333334f}, {u"_16x9.jpg", 1.7777778f}, {u"_16x10.jpg", 1.6f}};
    const float ratio = screenHeight != 0.0f ? screenWidth / screenHeight : 0.0f;
    std::array<int, 3> order = {0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::fabs(ratio - kEndings[a].aspect) < std::fabs(ratio - kEndings[b].aspect);
    });
    return {kEndings[order[0]].ending, kEndings[order[1]].ending, kEndings[order[2]].ending};
}

int32_t CGUIWndExtras::Show(CGUIManager3* manager, bool showUnlock) {
    // Cleared before any early return, so a failed load never reports a request to play.
    m_blPlayBonusChapter = false;
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenFullFlags, u"wnd_extras.wnd");
    if (wnd == nullptr) return 0;
    CUserProfile* profile = m_pHost->PeekProfile();
    if (profile != nullptr) {
        ShowArt(profile->m_nExtrasNumbers[kArt]);
        ShowWallpaperPreview(profile->m_nExtrasNumbers[kWallpaper]);
    }
    if (showUnlock) {
        if (auto* pages = dynamic_cast<CGUITabControl3*>(PeekControlPath(wnd, kPages)))
            pages->SetActiveSheet(u"container_game");
    } else {
        // The lock shows when there is no profile or the chapter is not open; when the unlock is
        // being shown, the lock is left as loaded.
        ShowControlPath(wnd, kClosedLock, profile == nullptr || !profile->m_blBonusOpen);
    }
    // Counted before the fade: a close asked while the screen fades in still ends the loop.
    m_nModalCounter = 1;
    m_pHost->ModalFade(true, true);
    profile = m_pHost->PeekProfile();
    if (showUnlock && profile != nullptr) {
        // The flag is set and written to the profile file before the loop runs.
        profile->m_blBonusUnlockShown = true;
        profile->WriteToFile();
        if (auto* sender = dynamic_cast<IGUICmdSender*>(PeekChild(u"cmd_open_wz_gameplay")))
            sender->SendOnCommands();
        PlaySound(u"extars_content_unlock");
    }
    RunLoop();
    CloseWnd();
    return 0;
}

bool CGUIWndExtras::ShowPicture(int32_t kind, int32_t n) {
    auto* image = dynamic_cast<CGUIFileImage3*>(PeekControlPath(PeekWnd(), kPicturePaths[kind]));
    // False when the control is missing or the file does not load; kind indexes kPicturePaths, so
    // it must be 0 or 1.
    return image != nullptr && image->SetImageFile(PictureFile(kind, n).c_str());
}

bool CGUIWndExtras::ShowArt(int32_t n) {
    return ShowPicture(kArt, n);
}

bool CGUIWndExtras::ShowWallpaperPreview(int32_t n) {
    return ShowPicture(kWallpaper, n);
}

// Example: at picture 5, a next step tries 6; if 6 does not load, picture 5 is shown again and the
// number stays 5. Neither end wraps around.
void CGUIWndExtras::StepPicture(int32_t kind, int32_t step) {
    CUserProfile* profile = m_pHost->PeekProfile();
    if (profile == nullptr) return;
    int32_t& current = profile->m_nExtrasNumbers[kind];
    const int32_t next = current + step;
    if (ShowPicture(kind, next))
        current = next;
    else
        ShowPicture(kind, current);
}

void CGUIWndExtras::PlayBonusChapter() {
    CUserProfile* profile = m_pHost->PeekProfile();
    if (profile == nullptr) return;
    // A closed chapter only gets a message, and nothing is reset or started.
    if (!profile->m_blBonusOpen) {
        m_pHost->ShowMessageBox(u"msgWZ_not_allowed", u"MsgBoxCap_Play", kMsgBoxOK, kScreenDialogFlags);
        return;
    }
    if (profile->m_blBonusCompleted) {
        // A finished chapter is replayed only on Yes, and its progress is reset from the profile
        // folder first.
        if (AskYesNo(*m_pHost, u"msgReplayQuestionWZ", u"MsgBoxCap_Play") != kMsgBoxYes) return;
        profile = m_pHost->PeekProfile();
        if (profile == nullptr) return;
        EnterProfileFolder();
        profile->ResetBonusProgress();
    }
    m_blPlayBonusChapter = true;
    FadeOutAndClose();
}

void CGUIWndExtras::SaveWallpaper() {
    if (AskYesNo(*m_pHost, u"msg_SetWallpaper", u"MsgBoxCap_wallpaper") != kMsgBoxYes) return;
    const CUserProfile* profile = m_pHost->PeekProfile();
    // Without a profile, wallpaper 1 is used.
    const int32_t n = profile != nullptr ? profile->m_nExtrasNumbers[kWallpaper] : 1;
    // The wallpaper of the screen's shape, else the nearest shape there is; never a file that does
    // not exist.
    const std::u16string stem = std::u16string(m_pHost->GetLanguageExtrasFolder()) + u"\\w_" + Number(n);
    for (const char16_t* ending : WallpaperEndings(m_pHost->GetScreenWidth(), m_pHost->GetScreenHeight())) {
        const std::string path = plat::ResolveFileForOpen(Utf16ToUtf8(stem + ending).c_str());
        // An empty path means no such file, so the next ending is tried.
        if (path.empty()) continue;
        // The first existing file ends the search whether or not the desktop took it; a failure is
        // only logged.
        if (plat::SetDesktopWallpaper(path.c_str()) == plat::WallpaperResult::Failed)
            WriteLog(u"CGUIWndExtras::SaveWallpaper(): %s was not taken as the desktop picture",
                     Utf8ToUtf16(path).c_str());
        return;
    }
    WriteLog(u"CGUIWndExtras::SaveWallpaper(): no picture of wallpaper %d; the desktop is unchanged", n);
}

int32_t CGUIWndExtras::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        FadeOutAndClose();
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command) return 0;
    const CGString& id = message.m_strCtrlID;
    static const struct {
        const char16_t* id;
        int32_t kind;
        int32_t step;
    } kArrows[] = {{u"btn_wall_next", kWallpaper, 1},
                   {u"btn_wall_prev", kWallpaper, -1},
                   {u"btn_art_next", kArt, 1},
                   {u"btn_art_prev", kArt, -1}};
    // The four arrow commands share one table, and each entry names the gallery and the step.
    for (const auto& arrow : kArrows) {
        if (id.Compare(arrow.id) == 0) {
            PlayClick();
            StepPicture(arrow.kind, arrow.step);
            return 1;
        }
    }
    if (id.Compare(u"btn_back") == 0) {
        PlayClick();
        FadeOutAndClose();
    } else if (id.Compare(u"btn_extras_play") == 0) {
        PlayClick();
        PlayBonusChapter();
    } else if (id.Compare(u"btn_wall_save") == 0) {
        PlayClick();
        SaveWallpaper();
    } else if (id.Compare(u"btn_guide") == 0) {
        PlayClick();
        // The guide opens only with both a profile and a screens object; otherwise the command
        // still counts as handled.
        if (m_pHost->PeekProfile() != nullptr && m_pScreens != nullptr) m_pScreens->ShowGuide();
    } else {
        // Unknown commands return 0, while every handled command returns 1.
        return 0;
    }
    return 1;
}
