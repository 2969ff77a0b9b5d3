/*
 * Both map screens load their window, hide the objectives on hard difficulty, refresh each
 * interactive map from the host's current level and run a modal loop until they close. Open,
 * RefreshMap and Present run in that order in each Show, because RefreshMap finds its map inside
 * the window that Open loaded. m_blClosing is shared by the Escape key, the close buttons, the
 * manager's close and a place click, so only the first of them starts the hiding scale and the
 * later ones are swallowed. A click on a place closes the screen and sends the host to that
 * place's frame.
 */
#include "game/screens/gui_wnd_map.h"

#include "engine/gui/gui_interactive_map.h"
#include "engine/gui/gui_tab_control.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "game/profiles/user_profile.h"
#include "game/screens/screen_lookup.h"

using namespace DI20;

namespace {

constexpr int32_t kHardDifficulty = 2;

} // namespace

// ---- Common part
// ---------------------------------------------------------------------------------------------------

CGUIWnd3* CGUIWndMapBase::Open(CGUIManager3* manager) {
    CGUIWnd3* wnd = LoadScreenWnd(manager, kScreenOverlayFlags, m_layout.wndFile);
    if (wnd == nullptr) return nullptr;
    m_blClosing = false;
    CUserProfile* profile = m_pHost->PeekProfile();
    // Objectives show unless a profile is set to the hard difficulty; with no profile at all they
    // show as well.
    m_blObjectives = profile == nullptr || profile->m_nDifficulty != kHardDifficulty;
    if (!m_blObjectives) {
        ShowControlPath(wnd, m_layout.objectivesText, false);
        ShowControlPath(wnd, m_layout.objectivesPicture, false);
    }
    return wnd;
}

bool CGUIWndMapBase::RefreshMap(const char16_t* path) {
    auto* map = dynamic_cast<CGUIInteractiveMap3*>(PeekControlPath(PeekWnd(), path));
    if (map == nullptr) return false;
    map->UpdateFromLevel(m_pHost->PeekLevel(), m_layout.separator, m_blObjectives, false);
    // A negative current place means the level stands on none of this map's places, so its sheet
    // is not chosen.
    return map->GetCurrentPlace() >= 0;
}

int32_t CGUIWndMapBase::Present() {
    // Without a level the logic variable is skipped and the map still shows.
    if (CGLevel* level = m_pHost->PeekLevel()) level->SetRootLogicVariable(u"uservar_MapOpened", true);
    PlaySound(u"map_appear");
    ShowScale();
    return RunModal();
}

void CGUIWndMapBase::StartClosing() {
    m_blClosing = true;
    HideScale(true);
}

int32_t CGUIWndMapBase::OnGUIMessage(const CGUIMessageRecord& message) {
    switch (message.m_nMsgID) {
        case c_nGUIMsg3_KeyEsc:
            // Escape is ignored while the screen already closes or is still scaling, so a second
            // press plays no second sound.
            if (!m_blClosing && IsWndAtRest()) {
                PlaySound(u"map_out");
                StartClosing();
            }
            return 1;
        case c_nGUIMsg3_CloseWnd:
            // A close from the manager ends the loop at once, without the hiding scale.
            m_nModalCounter = 0;
            m_blClosing = true;
            return 1;
        case c_nGUIMsg3_Command:
            break;
        default:
            return 0;
    }
    const CGString& id = message.m_strCtrlID;
    if (id.Compare(u"btn_close") == 0 || id.Compare(u"btn_left_close") == 0 ||
        id.Compare(u"btn_right_close") == 0) {
        if (!m_blClosing) {
            PlaySound(u"map_out");
            StartClosing();
        }
        return 1;
    }
    if (!IsMapID(id)) return 0;
    if (m_blClosing || !message.m_strUserCmdID.HasText()) return 1;
    // The place's name is its frame path with the map's separator between the frame names.
    CGString path;
    path.Assign(message.m_strUserCmdID.GetText());
    // Example on the main map, whose separator is '*': the command a*b becomes the path a\b; the
    // bonus map uses '#' in the same way.
    path.ReplaceWithBackslash(m_layout.separator);
    // Closing starts before the travel, so the check above swallows further clicks made during the
    // scale.
    StartClosing();
    m_pHost->GoToFrame(path.GetText());
    return 1;
}

// ---- Main map
// ---------------------------------------------------------------------------------------------------

CGUIWndMap::CGUIWndMap(IScreenHost& host)
    : CGUIWndMapBase(host,
                     {u"wnd_map.wnd", u"wnd_map\\stext_objectives", u"wnd_map\\static_objectives", u'*'}) {}

int32_t CGUIWndMap::Show(CGUIManager3* manager) {
    CGUIWnd3* wnd = Open(manager);
    if (wnd == nullptr) return 0;
    const bool onParis = RefreshMap(u"wnd_map\\tabctrl_sheets\\container_paris\\imap_paris");
    const bool onAldmere = RefreshMap(u"wnd_map\\tabctrl_sheets\\container_aldmere\\imap_aldmere");
    if (auto* sheets = dynamic_cast<CGUITabControl3*>(PeekControlPath(wnd, u"wnd_map\\tabctrl_sheets"))) {
        // When both maps hold the current place, the Aldmere sheet wins because it is selected
        // last; when neither holds it, the sheet stays as the window loaded it.
        if (onParis) sheets->SetActiveSheet(u"container_paris");
        if (onAldmere) sheets->SetActiveSheet(u"container_aldmere");
    }
    return Present();
}

bool CGUIWndMap::IsMapID(const CGString& id) const {
    return id.Compare(u"imap_paris") == 0 || id.Compare(u"imap_aldmere") == 0;
}

// ---- Bonus-chapter map
// ---------------------------------------------------------------------------------------------------

CGUIWndMapWZ::CGUIWndMapWZ(IScreenHost& host)
    : CGUIWndMapBase(host, {u"wnd_map_wz.wnd", u"wnd_map_wz\\stext_objectives",
                            u"wnd_map_wz\\static_objectives", u'#'}) {}

int32_t CGUIWndMapWZ::Show(CGUIManager3* manager) {
    if (Open(manager) == nullptr) return 0;
    // One sheet only: the current place is asked for and not used.
    RefreshMap(u"wnd_map_wz\\container_al\\imap_al");
    return Present();
}

bool CGUIWndMapWZ::IsMapID(const CGString& id) const {
    return id.Compare(u"imap_al") == 0;
}
