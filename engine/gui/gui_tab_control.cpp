/*
 * Implements the tab control: children flagged Group are sheets, shown or hidden by their ID.
 * Non-Group buttons of class 5 are switch buttons, reset or disabled by their user command.
 * SetActiveSheet stores the lasting sheet name, and ShowTemporarySheet shows another sheet for a
 * while. Update counts that time down and then restores the stored sheet through SetActiveSheet.
 * GUI messages and command-string channel data drive both paths. Records and data blocks persist
 * the active name, and Load refreshes the sheets once the children are in place.
 */
#include "engine/gui/gui_tab_control.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_button.h"

#include <vector>

namespace DI20 {

namespace {

// Load reads by this number: from 2 the disable flag, from 3 the show time; older records keep the
// member defaults.
constexpr int32_t kTabBlockVersion = 3;
constexpr int32_t kTabDataVersion = 1;
constexpr float kMessageSheetSeconds = 2.0f;
constexpr float kBlinkSpeed = 0.75f;

// The child as a switch button (a button without Group), or null.
CGUIButton3* AsSwitchButton(CGUIControl3* child) {
    // The class check comes first, and Group children are excluded because they are sheets, not
    // switches; callers pass only non-null children.
    if (child->GetCLSID() != 5 || (child->GetGUIFlags() & GUI_FLAG_GROUP)) return nullptr;
    return dynamic_cast<CGUIButton3*>(child);
}

} // namespace

// ---- Data block ----

bool CGUITabControlDataBlock::Save(CGFile& file) {
    // The container's block is written first, so the file holds the container data and then these
    // fields.
    if (!CGUIContainerDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUITabControlDataBlock::Save");
    w.WriteInt32(kTabDataVersion);
    w.WriteString(m_strActiveSheetName);
    return w.Ok();
}

bool CGUITabControlDataBlock::Load(CGFile& file) {
    if (!CGUIContainerDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUITabControlDataBlock::Load");
    // The version is read only to advance the reader.
    r.ReadInt32(); // version, any value
    r.ReadString(m_strActiveSheetName);
    return r.Ok();
}

// ---- Properties ----

constinit const CGParamRow CGUITabControl3::s_paramRows[] = {
    ParamSection(u"TabControl properties"),
    ParamRow(u"m_strActiveSheetName", EPT_STRING, u"ActiveSheet Name")
        .Member<&CGUITabControl3::m_strActiveSheetName>(),
    ParamRow(u"m_blDisableActiveBtn", EPT_BOOL, u"Disable Active Button")
        .Member<&CGUITabControl3::m_blDisableActiveBtn>(),
    ParamRow(u"m_fShowTabSheetTime", EPT_FLOAT, u"Show TabSheet Time")
        .Member<&CGUITabControl3::m_fShowTabSheetTime>(),
    ParamRow(u"str_help", EPT_HELP_TEXT, u"Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(
            u"Контейнерный контрол с вкладками. Для работы загружаем вкладки и кнопки для их переключения. У "
            u"вкладок ставим в TRUE свойство GUICtrlFlags->Group. Реагирует на CmdString ChanelData: Command "
            u"String - имя активной вкладки, Command String2 : {blink} - мигание , {set_active_tab} - "
            u"установка "
            u"активной вкладки, {default} либо ничего не указываем - переключение на временную вкладку");
    }),
    ParamSectionEnd(u"__TabControl properties"),
};
constinit const CGParamTable CGUITabControl3::s_paramTable =
    ParamTable(s_paramRows, &CGUIContainer3::s_paramTable);

// ---- Life ----

CGUITabControl3::CGUITabControl3() {
    // 17 is the class number CopyFrom checks in CopyGUIBaseFrom.
    m_nCLSID = 17;
    m_strID.Empty();
    m_strID.Append(u"tabctrl_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
}

CGUIControl3* CGUITabControl3::Clone() {
    return CloneGUIControl(this);
}

void CGUITabControl3::CopyFrom(const CGUIControl3* other) {
    // A null result leaves the tab fields untouched; only the name and the disable flag are taken
    // over here.
    const auto* t = CopyGUIBaseFrom<CGUIContainer3>(this, other, 17);
    if (!t) return;
    m_strActiveSheetName.Assign(t->m_strActiveSheetName);
    m_blDisableActiveBtn = t->m_blDisableActiveBtn;
}

// ---- Sheets ----

void CGUITabControl3::SetActiveSheet(const char16_t* name) {
    // A first name is stored too, so a control read with an empty name keeps the sheet it is given.
    if (name && *name) m_strActiveSheetName.Assign(name);
    // Any temporary sheet is cancelled, so Update stops counting down.
    m_fTimeLeft = -1.0f;
    m_nSheetMode = GUI_SHEET_ACTIVE;
    CGString shown;
    // A null or empty name reaches UpdateSheets as empty, which hides every sheet and leaves
    // buttons as they are.
    shown.Assign(name);
    UpdateSheets(shown.GetBuffer());
}

bool CGUITabControl3::ShowTemporarySheet(const char16_t* name, float seconds) {
    if (!name || !m_strActiveSheetName.HasText() || m_strActiveSheetName.Compare(name) == 0) return false;
    // Update subtracts each frame's seconds; with 2.0 and 0.5 s frames, the fourth Update restores
    // the active sheet. A time of 0 or less restores it on the next Update.
    m_fTimeLeft = seconds;
    m_nSheetMode = GUI_SHEET_TEMPORARY;
    CGString shown;
    shown.Assign(name);
    UpdateSheets(shown.GetBuffer());
    return true;
}

void CGUITabControl3::UpdateSheets(const char16_t* name) {
    // The reference keeps the control alive while children handle messages. The child list is
    // copied first, so changes to it during those messages do not disturb the loop.
    TRefPtr<CGUITabControl3> keep(this);
    std::vector<TRefPtr<CGUIControl3>> children;
    for (int32_t i = 0, n = GetChildCount(); i < n; ++i)
        children.push_back(TRefPtr<CGUIControl3>::Adopt(GetChild(i)));
    CGString wanted;
    wanted.Assign(name);
    const bool named = wanted.HasText();
    for (const TRefPtr<CGUIControl3>& child : children) {
        if (!child) continue;
        if (child->GetGUIFlags() & GUI_FLAG_GROUP) {
            // A sheet is shown only when its non-empty ID equals the name; several sheets with
            // that ID would all show.
            const bool show =
                named && child->GetID().Compare(wanted.GetText()) == 0 && child->GetID().HasText();
            child->SendMessage(nullptr, c_nGUIMsg3_Command, show ? GUISC_Show : GUISC_Hide, nullptr, 0);
            continue;
        }
        CGUIButton3* button = named ? AsSwitchButton(child.Get()) : nullptr;
        if (!button) continue;
        // Buttons naming another sheet, or none, go back to normal. The matching button is
        // disabled only with m_blDisableActiveBtn; otherwise its state is left as it is.
        if (!button->m_strUserCmdID.HasText() || button->m_strUserCmdID.Compare(wanted.GetText()) != 0) {
            button->SetStateFlags(GUI_STATE_NORMAL);
        } else if (m_blDisableActiveBtn) {
            button->SetStateFlags(GUI_STATE_DISABLED);
        }
    }
}

void CGUITabControl3::Update(float seconds) {
    TRefPtr<CGUITabControl3> keep(this);
    CGUIContainer3::Update(seconds);
    if (m_nSheetMode != GUI_SHEET_TEMPORARY) return;
    m_fTimeLeft -= seconds;
    if (m_fTimeLeft <= 0.0f) {
        CGString active;
        // A private copy is passed because SetActiveSheet assigns into m_strActiveSheetName.
        active.Assign(m_strActiveSheetName);
        SetActiveSheet(active.GetBuffer());
    }
}

bool CGUITabControl3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                    const char16_t* userCmd, int32_t flags) {
    // A null control ID addresses any control; otherwise it must equal this control's ID.
    if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_SetTabPanelSheet) {
        SetActiveSheet(userCmd);
        return true;
    }
    if (msgId == c_nGUIMsg3_Command && sysCmd == GUISC_ShowTabPanelSheet) {
        // The message counts as handled even when ShowTemporarySheet refuses the name.
        ShowTemporarySheet(userCmd, kMessageSheetSeconds);
        return true;
    }
    return CGUIContainer3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

bool CGUITabControl3::OnChannelData(CGChanelData* packet) {
    // Any command-string packet returns true, including one whose second command is unknown.
    if (!packet || packet->GetKind() != EGCDK_CmdString) return false;
    TRefPtr<CGChanelData> hold(packet);
    const auto* cmd = static_cast<CGCmdStringChanelData*>(packet);
    const CGString& c2 = cmd->m_strCmd2;
    if (!c2.HasText() || c2.Compare(u"default") == 0) {
        // A null command becomes empty, which passes the checks whenever an active name exists and
        // hides every sheet for the time. With the default time of -1, the active sheet returns on
        // the next Update.
        ShowTemporarySheet(cmd->m_strCmd.GetBuffer() ? cmd->m_strCmd.GetBuffer() : u"", m_fShowTabSheetTime);
    } else if (c2.Compare(u"set_active_tab") == 0) {
        SetActiveSheet(cmd->m_strCmd.GetBuffer());
    } else if (c2.Compare(u"blink") == 0) {
        TRefPtr<CGUITabControl3> keep(this);
        for (int32_t i = 0, n = GetChildCount(); i < n; ++i) {
            TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(GetChild(i));
            CGUIButton3* button = child ? AsSwitchButton(child.Get()) : nullptr;
            // An empty sheet name compares equal to every name.
            if (button && button->m_strUserCmdID.HasText() &&
                (!cmd->m_strCmd.HasText() || button->m_strUserCmdID.Compare(cmd->m_strCmd.GetText()) == 0))
                button->SetBlinkMode(true, kBlinkSpeed);
        }
    }
    return true;
}

// ---- Records and data blocks ----

bool CGUITabControl3::Save(CGFile& file) {
    if (!CGUIContainer3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUITabControl3::Save");
    w.WriteInt32(kTabBlockVersion);
    w.WriteString(m_strActiveSheetName);
    w.WriteBool8(m_blDisableActiveBtn);
    w.WriteFloat(m_fShowTabSheetTime);
    return w.Ok();
}

bool CGUITabControl3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    // Notifications stay off while children load, so OnChildrenChanged does not refresh the sheets
    // once per child. Both return paths turn them back on.
    EnableChildChangeNotify(false);
    const bool loaded = CGUIContainer3::Load(file, renderer, sound);
    if (!loaded) {
        EnableChildChangeNotify(true);
        return false;
    }
    CGRecordReader r(file, u"CGUITabControl3::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strActiveSheetName);
    if (version >= 2) m_blDisableActiveBtn = r.ReadBool8();
    if (version >= 3) m_fShowTabSheetTime = r.ReadFloat();
    EnableChildChangeNotify(true);
    if (!r.Ok()) return false;
    // Refreshing after the record is read applies the loaded name without changing the sheet mode.
    RefreshSheets();
    return true;
}

CGUIControlDataBlock* CGUITabControl3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_TAB_CONTROL);
}

bool CGUITabControl3::StoreDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIContainer3::StoreDataBlock(block)) return false;
    // The kind check lets the base pass other block kinds through, with only the container's part
    // stored.
    if (block->GetKind() == GUI_BLOCK_TAB_CONTROL)
        static_cast<CGUITabControlDataBlock*>(block)->m_strActiveSheetName.Assign(m_strActiveSheetName);
    return true;
}

bool CGUITabControl3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIContainer3::ApplyDataBlock(block)) return false;
    if (block->GetKind() == GUI_BLOCK_TAB_CONTROL)
        SetActiveSheet(static_cast<CGUITabControlDataBlock*>(block)->m_strActiveSheetName.GetBuffer());
    return true;
}

} // namespace DI20
