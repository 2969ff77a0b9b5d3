/*
 * Implements what the push button and the fill button share. The data block carries the button's
 * channel-data packet through saving and loading. The control part builds, clears and copies the
 * shared settings, answers the editor's packet-kind questions for m_pChanelCmd, and keeps the
 * label's colour matched to the state. StoreDataBlock and ApplyDataBlock move the packet between
 * control and block only when the block's kind equals the kind given at construction.
 * OnChannelData lets a button packet show or hide the control or swap its packet.
 */
#include "engine/gui/gui_button_base.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_state_value.h"
#include "engine/gui/gui_static_text.h"

namespace DI20 {

namespace {

constexpr int32_t kButtonDataVersion = 1;
constexpr int32_t kFillButtonDataVersion = 2;
constexpr const char16_t* kChanelCmdName = u"m_pChanelCmd";

} // namespace

// ---- Data block ----

CGUIButtonDataBlock::CGUIButtonDataBlock(int32_t kind) : CGUIControlDataBlock(kind) {}

CGUIButtonDataBlock::~CGUIButtonDataBlock() = default;

bool CGUIButtonDataBlock::Save(CGFile& file) {
    if (!CGUIControlDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIButtonDataBlock::Save");
    const bool fill = GetKind() == GUI_BLOCK_FILL_BUTTON;
    w.WriteInt32(fill ? kFillButtonDataVersion : kButtonDataVersion);
    if (!WriteGUIChanelData(w, file, m_pChanelCmd)) return false;
    if (fill) w.WriteBool8(false); // reserved
    return w.Ok();
}

bool CGUIButtonDataBlock::Load(CGFile& file) {
    if (!CGUIControlDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIButtonDataBlock::Load");
    const int32_t version = r.ReadInt32();
    // The version is only checked for a successful read; any value is accepted before the packet
    // record is read.
    if (!r.Ok() || !ReadGUIChanelData(r, file, m_pChanelCmd)) return false;
    // The reserved byte is read only when the block is a fill block and its version is 2 or
    // higher, so a fill block holding version 1 is read without it.
    if (GetKind() == GUI_BLOCK_FILL_BUTTON && version >= 2) r.ReadBool8(); // reserved
    return r.Ok();
}

// ---- Life ----

CGUIButtonBase3::CGUIButtonBase3(int32_t blockKind) : m_nBlockKind(blockKind) {
    m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags = GUI_STATE_NORMAL;
    m_pOnCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIButtonBase3::~CGUIButtonBase3() = default;

void CGUIButtonBase3::Clear() {
    // The button's own parts are dropped before the base Clear runs.
    m_pOnCmdMsgArray = nullptr;
    m_pChanelCmd = nullptr;
    EnableText(false);
    CGUIControl3::Clear();
}

void CGUIButtonBase3::CopyButtonParts(const CGUIButtonBase3& from) {
    m_blActiveAreaEnable = from.m_blActiveAreaEnable;
    m_blOnlyActiveAreaCollision = from.m_blOnlyActiveAreaCollision;
    m_rcActiveArea = from.m_rcActiveArea;
    m_dwTextColorN = from.m_dwTextColorN;
    m_dwTextColorMO = from.m_dwTextColorMO;
    m_dwTextColorMC = from.m_dwTextColorMC;
    m_dwTextColorDis = from.m_dwTextColorDis;
    m_nSysCmdID = from.m_nSysCmdID;
    m_strUserCmdID.Assign(from.m_strUserCmdID);
    m_strChanelID.Assign(from.m_strChanelID);
    CloneGUILabel(m_pStaticText, this, from.m_pStaticText);
    CloneHeldChanelData(m_pChanelCmd, from.m_pChanelCmd);
    CopyGUIMessageArray(m_pOnCmdMsgArray, from.m_pOnCmdMsgArray);
}

// ---- Packet property ----

int32_t CGUIButtonBase3::GetObjectKindCount(const char16_t* name) {
    // Only the packet property has kinds here; any other name gets -1 without asking the base
    // class, unlike the three methods below.
    return ParamNamesEqual(name, kChanelCmdName) ? kChanelDataKindCount : -1;
}

int32_t CGUIButtonBase3::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kChanelCmdName)) return CGUIControl3::GetObjectKindID(name, index);
    return GetChanelDataKindID(index);
}

const char16_t* CGUIButtonBase3::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kChanelCmdName)) return CGUIControl3::GetObjectKindName(name, index);
    return GetChanelDataKindName(index);
}

bool CGUIButtonBase3::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kChanelCmdName)) return CGUIControl3::CreateObjectOfKind(name, classId);
    // Replaces the held packet with a new one of the given class; the result is the helper's.
    return ReplaceWithNewChanelData(m_pChanelCmd, classId);
}

void CGUIButtonBase3::SetChanelCmd(CGChanelData* packet) {
    m_pChanelCmd.Reset(packet);
}

bool CGUIButtonBase3::OnChannelData(CGChanelData* packet) {
    // Anything but a button packet, or null, is left unhandled and gives false.
    if (!packet || packet->GetKind() != EGCDK_GUIButton) return false;
    auto* command = static_cast<CGGUIButtonChanelData*>(packet);
    // Visible true passes (0, GUI_FLAG_VISIBLE) and false passes (GUI_FLAG_VISIBLE, 0). A single
    // packet may carry both commands; visibility is applied first.
    if (command->m_nCmdFlags & EGCDF_SetVisible)
        ModifyGUIFlags(command->m_blVisible ? 0 : GUI_FLAG_VISIBLE,
                       command->m_blVisible ? GUI_FLAG_VISIBLE : 0);
    // If the packet returns null, the button's packet is removed.
    if (command->m_nCmdFlags & EGCDF_SetChanelData) SetChanelCmd(command->GetReturnChanelData());
    return true;
}

// ---- Label ----

void CGUIButtonBase3::EnableText(bool enable) {
    EnableGUILabel(m_pStaticText, this, enable);
}

bool CGUIButtonBase3::SetText(const char16_t* text) {
    // False when there is no label.
    return m_pStaticText && m_pStaticText->SetLocText(text);
}

const char16_t* CGUIButtonBase3::GetText() {
    return m_pStaticText ? m_pStaticText->GetText() : nullptr;
}

uint32_t CGUIButtonBase3::GetStateTextColor() const {
    return PickGUIStateValue(m_nCtrlStateFlags, m_dwTextColorN, m_dwTextColorMO, m_dwTextColorMC,
                             m_dwTextColorDis);
}

void CGUIButtonBase3::UpdateTextColor() {
    // Call after the state flags change so the label shows the state's colour.
    if (m_pStaticText) m_pStaticText->m_dwFontColor = GetStateTextColor();
}

void CGUIButtonBase3::OnLocTableChanged() {
    // The label is refreshed before the base control.
    if (m_pStaticText) m_pStaticText->OnLocTableChanged();
    CGUIControl3::OnLocTableChanged();
}

// ---- Data blocks ----

CGUIControlDataBlock* CGUIButtonBase3::CreateDataBlock() {
    return MakeStoredDataBlock(this, m_nBlockKind);
}

bool CGUIButtonBase3::StoreDataBlock(CGUIControlDataBlock* block) {
    // The base part is stored before the kind check, so a mismatched block still holds the base
    // data when false is returned.
    if (!CGUIControl3::StoreDataBlock(block) || block->GetKind() != m_nBlockKind) return false;
    // The block holds the same packet through a counted pointer.
    static_cast<CGUIButtonDataBlock*>(block)->m_pChanelCmd = m_pChanelCmd;
    return true;
}

bool CGUIButtonBase3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIControl3::ApplyDataBlock(block) || block->GetKind() != m_nBlockKind) return false;
    auto* button = static_cast<CGUIButtonDataBlock*>(block);
    // A block without a packet leaves the current packet in place rather than clearing it.
    if (button->m_pChanelCmd) SetChanelCmd(button->m_pChanelCmd);
    return true;
}

} // namespace DI20
