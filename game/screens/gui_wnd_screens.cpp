/*
 * Implements the plumbing all screens share, plus the message box and the loading screen. A screen
 * loads its window through the manager with itself as handler. It then runs the host's nested loop
 * while m_nModalCounter is above 0, and RunModal calls CloseWnd once the loop returns. CloseScreen
 * either zeroes the counter at once or starts HideScale(true). The message box takes one answer:
 * once m_nResult is set, later Esc and Commands change nothing. The loading screen runs no loop of
 * its own; its caller feeds OnProgress.
 */
#include "game/screens/gui_wnd_screens.h"

#include "engine/core/engine_log.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/render/img_font_r.h"

using namespace DI20;

// ---- The common part
// ---------------------------------------------------------------------------------------------------

CGUIWnd3* CGUIWndScreen::LoadScreenWnd(CGUIManager3* manager, int32_t flags, const char16_t* fileName) {
    if (manager == nullptr) return nullptr;
    // The screen itself is passed as the window's handler; PeekWnd reads the window back through
    // PeekControl.
    if (!manager->LoadWnd(flags, fileName, this)) {
        WriteLog(u"CGUIWndScreen::LoadScreenWnd(): the window %s did not load", fileName);
        return nullptr;
    }
    CGUIWnd3* wnd = PeekWnd();
    // The first argument lists flags to clear and the second flags to set (SetPicture in the guide
    // uses it both ways), so this only makes the window visible.
    if (wnd != nullptr) wnd->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    return wnd;
}

CGUIWnd3* CGUIWndScreen::PeekWnd() const {
    return static_cast<CGUIWnd3*>(PeekControl());
}

CGUIControl3* CGUIWndScreen::PeekChild(const char16_t* name) const {
    CGUIWnd3* wnd = PeekWnd();
    if (wnd == nullptr) return nullptr;
    CGUIControl3* child = wnd->FindChild(name);
    // FindChild hands out an added reference; it is dropped here, so the caller's pointer is
    // borrowed and stays valid only while the window holds the child.
    if (child != nullptr) child->Release(); // the window keeps it
    return child;
}

bool CGUIWndScreen::IsWndAtRest() const {
    return PeekControl() != nullptr && PeekControl()->GetFadeState() == GUI_FADE_NONE;
}

int32_t CGUIWndScreen::RunModal() {
    // RunScreenLoop stops as soon as GetModalCount is 0, so the counter must be 1 before the loop
    // or it would return at once.
    m_nModalCounter = 1;
    const int32_t result = RunLoop();
    // CloseWnd runs however the loop ended, so no caller sees a window still attached after
    // RunModal.
    CloseWnd();
    return result;
}

void CGUIWndScreen::CloseScreen(bool animate) {
    // With no window there is nothing to animate, so the counter drops to 0 and the loop ends on
    // its next check.
    if (animate && PeekControl() != nullptr) {
        HideScale(true);
    } else {
        m_nModalCounter = 0;
    }
}

void CGUIWndScreen::Answer(int32_t& field, int32_t result, bool animate) {
    // The field is written before CloseScreen so the answer is in place when the loop ends; the
    // message box passes m_nResult, which also blocks a second answer.
    PlayClick();
    field = result;
    CloseScreen(animate);
}

void CGUIWndScreen::PlaySound(const char16_t* id) const {
    // No sound manager means no sound, not a failure.
    if (m_pHost->PeekSoundManager() != nullptr) m_pHost->PeekSoundManager()->PlayFx(id);
}

const char16_t* CGUIWndScreen::KeyOr(const char16_t* key, const char16_t* words) const {
    CGUIManager3* manager = m_pHost->PeekGUIManager();
    // Example: when the table has the key, the key comes back for the control to localise; with no
    // manager or no entry the plain words are shown as they are.
    return manager != nullptr && manager->GetLocStringOrNull(key) != nullptr ? key : words;
}

void CGUIWndBookScreen::StartClosing() {
    PlayClick();
    m_blClosing = true;
    HideScale(true);
    PlaySound(u"close_book");
}

int32_t CGUIWndBookScreen::TakeBookMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // A repeated Esc during the scale-out is still taken, but it starts no second close.
        if (!m_blClosing) StartClosing();
        return 1;
    }
    // -1 tells the book's own handler to go on with the Command; 0 leaves any other message
    // unanswered.
    return message.m_nMsgID == c_nGUIMsg3_Command ? -1 : 0;
}

// ---- Message box
// ---------------------------------------------------------------------------------------------------

int32_t CGUIWndMessageBox::Show(CGUIManager3* manager, const char16_t* caption, const char16_t* text,
                                int32_t buttons, bool smallFont, int32_t wndFlags) {
    if (manager == nullptr || text == nullptr) return 0;
    CGUIWnd3* wnd = LoadScreenWnd(manager, wndFlags, u"wnd_msgbox.wnd");
    if (wnd == nullptr) return 0;
    wnd->SetChildText(u"stext_caption", caption);
    // A missing stext_msgbox, or a child of another type, gets no font and no text; the buttons
    // are still set.
    if (auto* message = dynamic_cast<CGUIStaticText3*>(PeekChild(u"stext_msgbox"))) {
        // The manager hands out a new reference; the text keeps its own.
        const TRefPtr<CGImgFontR> font =
            TRefPtr<CGImgFontR>::Adopt(manager->GetFont(smallFont ? u"Font_small" : u"Font_big"));
        message->SetFont(font.Get());
        message->SetLocText(text);
    }
    // Example: buttons = kMsgBoxYes | kMsgBoxNo shows btn_yes and btn_no and hides btn_ok.
    wnd->ShowChild(u"btn_ok", (buttons & kMsgBoxOK) != 0);
    wnd->ShowChild(u"btn_yes", (buttons & kMsgBoxYes) != 0);
    wnd->ShowChild(u"btn_no", (buttons & kMsgBoxNo) != 0);
    if (m_blAnimateShow) ShowScale();
    PlaySound(u"win_appear");
    // Reset so that a reused box takes an answer again, because OnGUIMessage ignores input while
    // this is nonzero.
    m_nResult = 0;
    return RunModal();
}

int32_t CGUIWndMessageBox::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Esc counts as an answer (kMsgBoxEsc) only when no button answered first; it is taken
        // either way.
        if (m_nResult == 0) Answer(m_nResult, kMsgBoxEsc, m_blAnimateHide);
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command || m_nResult != 0) return 0;
    static const struct {
        const char16_t* id;
        int32_t result;
    } kButtons[] = {{u"btn_ok", kMsgBoxOK}, {u"btn_yes", kMsgBoxYes}, {u"btn_no", kMsgBoxNo}};
    for (const auto& button : kButtons) {
        // Control ids must match exactly; a Command from any other control stays unanswered (0).
        if (message.m_strCtrlID.Compare(button.id) == 0) {
            Answer(m_nResult, button.result, m_blAnimateHide);
            return 1;
        }
    }
    return 0;
}

// ---- Loading screen
// ---------------------------------------------------------------------------------------------------

int32_t CGUIWndLoading::Show(CGUIManager3* manager) {
    // Reset first, so the next OnProgress renders on its first call (any progress of 0 or more
    // reaches 0), even when Show fails.
    m_fNextRender = 0.0f;
    if (manager == nullptr) return 0;
    m_pHost->EnterDataFolder();
    if (!manager->LoadWnd(kScreenLoadingFlags, u"wnd_loading.wnd", this)) return 0;
    CGUIControl3* wnd = PeekControl();
    // Adopt takes over the reference FindChild adds, so it is released when child goes out of
    // scope.
    const auto child = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"progress_bar"));
    if (auto* bar = dynamic_cast<CGUIProgressBar3*>(child.Get())) bar->SetCurFillPercent(0.0f);
    wnd->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);
    return 0;
}

int32_t CGUIWndLoading::OnProgress(float progress) {
    if (CGUIControl3* wnd = PeekControl()) {
        const auto child = TRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"progress_bar"));
        if (auto* bar = dynamic_cast<CGUIProgressBar3*>(child.Get())) bar->SetCurFillPercent(progress);
    }
    // Messages are pumped on every call, so a quit is seen even between rendered frames.
    if (m_pHost->PumpScreenMessages() < 0) return -1;
    if (progress >= m_fNextRender) {
        // The threshold moves by a fixed 0.05 per render, not to progress + 0.05. From 0, a call
        // at 0.12 renders and sets 0.05. A call at 0.13 renders again and sets 0.10, and so on
        // until the threshold passes the progress.
        m_fNextRender += 0.05f;
        m_pHost->RenderFrame();
    }
    return 0;
}
