/*
 * Runs the achievements screen. It loads the window and writes one boolean per achievement bit
 * from the profile into the hosted level's root logic variables. It then fades in and loops until
 * Esc or the OK command fades it out. While open, the screen is the level's client handler, and
 * CloseWnd removes it so the level keeps no handler past the close.
 */
#include "game/screens/gui_wnd_achievements.h"

#include "engine/gui/gui_screen_interfaces.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "game/profiles/user_profile.h"

using namespace DI20;

namespace {

// Modal, topmost, view only, system topmost.
constexpr int32_t kAchievementsFlags = 0x1B;
// One variable per bit of the mask, bits 0 to 31.
constexpr uint32_t kAchievementCount = 32;

} // namespace

CGLevel* CGUIWndAchievements::PeekAchievementLevel() const {
    auto* host = dynamic_cast<IGUILevelHost*>(PeekChild(u"level_back"));
    return host != nullptr ? host->PeekHostedLevel() : nullptr;
}

int32_t CGUIWndAchievements::Show(CGUIManager3* manager) {
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    if (LoadScreenWnd(manager, kAchievementsFlags, u"wnd_achievements.wnd") == nullptr) return 0;
    if (CGLevel* level = PeekAchievementLevel()) {
        level->SetClientHandler(this);
        const CUserProfile* profile = m_pHost->PeekProfile();
        const uint32_t earned = profile != nullptr ? profile->m_dwAchievements : 0u;
        // Example: with earned = 0b101, bits 0 and 2 set their variables true and every other one
        // false; without a profile all are false.
        for (uint32_t bit = 0; bit < kAchievementCount; ++bit)
            level->SetRootLogicVariable(GetAchievementKey(1u << bit), ((earned >> bit) & 1u) != 0);
    }
    // Counted before the fade: a close asked while the screen fades in still ends the loop.
    m_nModalCounter = 1;
    m_pHost->ModalFade(true, true);
    RunLoop();
    CloseWnd();
    return 0;
}

void CGUIWndAchievements::CloseWnd() {
    if (CGLevel* level = PeekAchievementLevel()) level->SetClientHandler(nullptr);
    CGUIWndLevelScreen::CloseWnd();
}

int32_t CGUIWndAchievements::OnGUIMessage(const CGUIMessageRecord& message) {
    const bool close = message.m_nMsgID == c_nGUIMsg3_KeyEsc || (message.m_nMsgID == c_nGUIMsg3_Command &&
                                                                 message.m_strCtrlID.Compare(u"btn_ok") == 0);
    // Any other message is left unhandled.
    if (!close) return 0;
    PlayClick();
    FadeOutAndClose();
    return 1;
}
