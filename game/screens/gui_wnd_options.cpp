/*
 * The options screen reads the current volumes and display settings into its sliders and check
 * boxes on Show. It then applies each change as it arrives: to the sound manager or the renderer,
 * into the settings table, and then it saves the settings. kRanges ties each slider to its volume
 * group, settings key and test sample, so OnRange finds the row by control ID. The language screen
 * lists the languages with the row of m_strFolder selected. On OK it writes the chosen folder back
 * into m_strFolder; Escape leaves it as it was.
 */
#include "game/screens/gui_wnd_options.h"

#include "engine/core/lang_list.h"
#include "engine/core/str_loc_table.h"
#include "engine/gui/gui_check_box.h"
#include "engine/gui/gui_range_ctrl.h"
#include "engine/gui/gui_str_list.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"

#include <bit>

using namespace DI20;

namespace {

// The sliders: control, volume group, settings key and the sample played on release.
struct SVolumeRange {
    const char16_t* id;
    int32_t group;
    const char16_t* key;
    const char16_t* sample;
    bool voice;
};
constexpr SVolumeRange kRanges[] = {
    {u"range_music", 1, u"SoundMusic", nullptr, false},
    {u"range_sound", 2, u"SoundFX", u"volume", false},
    {u"range_voices", 4, u"SoundVoice", u"volume_voice", true},
};

// A slider at its left end may report a little more than 0.
constexpr float kSilentVolume = 0.0155f;

// Checks or unchecks without the box's own command.
void SetCheckState(CGUIControl3* box, bool checked) {
    // The call takes the mask to clear first and the mask to set second, so checking passes
    // GUI_STATE_CHECKED as the second mask and unchecking passes it as the first.
    if (box != nullptr)
        box->ModifyStateFlags(checked ? 0 : GUI_STATE_CHECKED, checked ? GUI_STATE_CHECKED : 0);
}

} // namespace

// ---- Options
// ---------------------------------------------------------------------------------------------------

int32_t CGUIWndOptions::Show(CGUIManager3* manager) {
    if (LoadScreenWnd(manager, kScreenOverlayFlags, u"wnd_options.wnd") == nullptr) return 0;
    if (CGSndManager* sound = m_pHost->PeekSoundManager()) {
        for (const SVolumeRange& range : kRanges) {
            // Each slider takes the sound manager's current master volume for its group; without a
            // sound manager the sliders stay as the window loaded them.
            if (auto* slider = dynamic_cast<CGUIRangeCtrl3*>(PeekChild(range.id)))
                slider->m_fPos = sound->GetMasterVolume(range.group);
        }
    }
    if (CGERenderer* renderer = m_pHost->PeekRenderer()) {
        CGERDisplaySettings settings;
        renderer->GetDisplaySettings(&settings);
        SetCheckState(PeekChild(u"chkbox_fullscr"), !settings.m_blWindowed);
        CGUIControl3* wide = PeekChild(u"chkbox_widescr");
        SetCheckState(wide, settings.m_blWideScreenCorrection);
        // By the same mask order the box is enabled on a wide desktop and disabled otherwise,
        // while its check still shows the stored setting.
        if (wide != nullptr)
            wide->ModifyStateFlags(settings.m_blWideDesktop ? GUI_STATE_DISABLED : 0,
                                   settings.m_blWideDesktop ? 0 : GUI_STATE_DISABLED);
        SetCheckState(PeekChild(u"chkbox_cursor"), settings.m_blCustomMouseCursor);
    }
    PlaySound(u"win_appear");
    ShowScale();
    m_blClosing = false;
    return RunModal();
}

void CGUIWndOptions::StartClosing() {
    PlayClick();
    m_blClosing = true;
    CloseScreen(true);
}

bool CGUIWndOptions::OnCheckBox(const CGString& id, bool checked) {
    CStrLocTable* settings = m_pHost->PeekSettings();
    CGERenderer* renderer = m_pHost->PeekRenderer();
    if (id.Compare(u"chkbox_fullscr") == 0) {
        const bool windowed = !checked;
        if (settings != nullptr) settings->SetInt(u"WindowedScreenMode", windowed ? 1 : 0);
        if (renderer != nullptr) {
            if (!windowed) {
                renderer->SwitchToFullscreen();
            } else if (m_pHost->CanUseWindowedMode()) {
                renderer->SwitchToWindowed();
            } else {
                // When windowed mode cannot be used, the box is checked again and a warning is
                // shown; the handler still reports a change, so the settings are saved.
                SetCheckState(PeekChild(u"chkbox_fullscr"), true);
                m_pHost->ShowMessageBox(u"msgLowResError", u"MsgBoxCap_warning", kMsgBoxOK,
                                        kScreenOverlayFlags);
            }
        }
    } else if (id.Compare(u"chkbox_widescr") == 0) {
        if (settings != nullptr) settings->SetInt(u"WideScreenCorrection", checked ? 1 : 0);
        if (renderer != nullptr) renderer->SetWideScreenCorrection(checked);
    } else if (id.Compare(u"chkbox_cursor") == 0) {
        if (settings != nullptr) settings->SetInt(u"CustomMouseCursor", checked ? 1 : 0);
        if (renderer != nullptr) renderer->EnableCustomCursor(checked);
    } else {
        return false;
    }
    return true;
}

bool CGUIWndOptions::OnRange(const CGString& id, int32_t msgId, float position) {
    CGSndManager* sound = m_pHost->PeekSoundManager();
    if (sound == nullptr) return false;
    for (const SVolumeRange& range : kRanges) {
        if (id.Compare(range.id) != 0) continue;
        // Positions at or below kSilentVolume count as silence: 0.01 sets volume 0, while 0.5 sets
        // 0.5. The same value goes to both the sound manager and the settings.
        const float volume = position <= kSilentVolume ? 0.0f : position;
        sound->SetVolume(range.group, volume);
        if (CStrLocTable* settings = m_pHost->PeekSettings()) settings->SetFloat(range.key, volume);
        // A sample plays only on mouse release, not while dragging, and the music slider has none;
        // the voices slider plays its sample through the voice call.
        if (msgId == c_nGUIMsg3_RangeCtrlChangePosMouseUp && range.sample != nullptr) {
            if (range.voice)
                sound->PlayVoice(range.sample);
            else
                sound->PlayFx(range.sample);
        }
        return true;
    }
    return false;
}

int32_t CGUIWndOptions::OnGUIMessage(const CGUIMessageRecord& message) {
    bool changed = false;
    switch (message.m_nMsgID) {
        case c_nGUIMsg3_KeyEsc:
            if (!m_blClosing && IsWndAtRest()) StartClosing();
            return 1;
        case c_nGUIMsg3_CloseWnd:
            m_nModalCounter = 0;
            m_blClosing = true;
            return 1;
        case c_nGUIMsg3_Command:
            if (message.m_strCtrlID.Compare(u"btn_ok") == 0) {
                // A second OK while closing is left unhandled.
                if (m_blClosing) return 0;
                StartClosing();
                return 1;
            }
            // Every other command is tried as a check box, with a nonzero m_nFlags meaning
            // checked; unknown IDs change nothing.
            changed = OnCheckBox(message.m_strCtrlID, message.m_nFlags != 0);
            break;
        case c_nGUIMsg3_RangeCtrlChangePos:
        case c_nGUIMsg3_RangeCtrlChangePosMouseUp:
            // Range messages carry the slider position as the float bits of m_nFlags.
            changed = OnRange(message.m_strCtrlID, message.m_nMsgID, std::bit_cast<float>(message.m_nFlags));
            break;
        default:
            return 0;
    }
    // Settings are saved after every handled check box or slider message, so dragging a slider
    // saves on each position message.
    if (!changed) return 0;
    m_pHost->SaveSettings();
    return 1;
}

// ---- Language
// ---------------------------------------------------------------------------------------------------

int32_t CGUIWndLanguage::Show(CGUIManager3* manager) {
    CLangXmlParser* languages = m_pHost->PeekLanguages();
    if (languages == nullptr) return 0;
    if (LoadScreenWnd(manager, kScreenDialogFlags, u"wnd_language.wnd") == nullptr) return 0;
    if (auto* list = dynamic_cast<CGUIStrList3*>(PeekChild(u"strlist_lang"))) {
        list->ClearStrings();
        int32_t selected = 0;
        for (uint32_t i = 0; i < languages->GetLanguageCount(); ++i) {
            const CLang* lang = languages->GetLanguage(i);
            if (lang == nullptr) continue;
            list->AddString(lang->m_strTitle.GetText(), 0);
            // The row whose folder equals m_strFolder is preselected; row 0 is selected when none
            // matches.
            if (lang->m_strFolder.Compare(m_strFolder.GetText()) == 0) selected = static_cast<int32_t>(i);
        }
        list->SetSelected(selected);
    }
    m_blClosing = false;
    PlaySound(u"win_appear");
    ShowScale();
    return RunModal();
}

int32_t CGUIWndLanguage::OnGUIMessage(const CGUIMessageRecord& message) {
    if (message.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        // Escape closes without touching m_strFolder, which keeps the folder it held on entry.
        if (!m_blClosing) {
            PlayClick();
            m_blClosing = true;
            CloseScreen(true);
        }
        return 1;
    }
    if (message.m_nMsgID != c_nGUIMsg3_Command || m_blClosing || message.m_strCtrlID.Compare(u"btn_ok") != 0)
        return 0;
    PlayClick();
    // The folder is emptied first, so with no language list, no list control or no selected row,
    // the screen returns an empty folder.
    m_strFolder.Empty();
    CLangXmlParser* languages = m_pHost->PeekLanguages();
    auto* list = dynamic_cast<CGUIStrList3*>(PeekChild(u"strlist_lang"));
    if (languages != nullptr && list != nullptr && list->GetSelected() >= 0) {
        if (const CLang* lang = languages->GetLanguage(static_cast<uint32_t>(list->GetSelected())))
            m_strFolder.Assign(lang->m_strFolder.GetText());
    }
    m_blClosing = true;
    CloseScreen(true);
    return 1;
}
