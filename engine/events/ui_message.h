// GUI messages as data: the plain message record, the reference-counted message the editor and
// message arrays hold, and the message array with its record (int32 version 1, int32 count, then
// per message int32 message id, int32 system command, int32 flags, control id, user command).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGFile;
struct CGParamRow;
struct CGParamTable;

// Message ids (m_nMsgID).
enum EGUIMessageID : int32_t {
    c_nGUIMsg3_None = 0,
    c_nGUIMsg3_MouseMoved = 1,
    c_nGUIMsg3_MouseClicked = 2,
    c_nGUIMsg3_MouseRClicked = 3,
    c_nGUIMsg3_KeyEsc = 4,
    c_nGUIMsg3_KeyReturn = 5,
    c_nGUIMsg3_Command = 6,
    c_nGUIMsg3_RangeCtrlChangePos = 7,
    c_nGUIMsg3_RangeCtrlChangePosMouseUp = 8,
    c_nGUIMsg3_MovieCtrlPlayEnd = 9,
    c_nGUIMsg3_Anim3DEndCycle = 10,
    c_nGUIMsg3_MapOnAddZoomPercent = 11,
    c_nGUIMsg3_FillComplete = 12,
    c_nGUIMsg3_CloseWnd = 13,
    c_nGUIMsg3_CreateWnd = 14,
    c_nGUIMsg3_SetText = 15,
    c_nGUIMsg3_PlayMusic = 16,
    c_nGUIMsg3_PlayFx = 17,
    c_nGUIMsg3_StopSound = 18,
    c_nGUIMsg3_Count = 19,
};

// System commands (m_nSysCmdID, meaningful with c_nGUIMsg3_Command).
enum EGUISysCommand : int32_t {
    GUISC_None = 0,
    GUISC_UserCommand = 1,
    GUISC_FixHidePanel = 2,
    GUISC_SetTabPanelSheet = 3,
    GUISC_DoFill = 4,
    GUISC_Show = 5,
    GUISC_Hide = 6,
    GUISC_RecalcLayout = 7,
    GUISC_ShowTabPanelSheet = 8,
    GUISC_SetFullScreenRect = 9,
    GUISC_SetNormalRect = 10,
    GUISC_InvertShowHide = 11,
    GUISC_Reset = 12,
    GUISC_ScrollLeft = 13,
    GUISC_ScrollRight = 14,
    GUISC_ScrollUp = 15,
    GUISC_ScrollDown = 16,
    GUISC_BlinkModeOn = 17,
    GUISC_BlinkModeOff = 18,
    GUISC_CommandOn = 19,
    GUISC_CommandOff = 20,
    GUISC_Visible = 21,
    GUISC_Enable = 22,
    GUISC_Disable = 23,
    GUISC_AnimStop = 24,
    GUISC_AnimPlay = 25,
    GUISC_AnimReverse = 26,
    GUISC_AnimResetAndPlay = 27,
    GUISC_WantUIOn = 28,
    GUISC_WantUIOff = 29,
    GUISC_WantTUOn = 30,
    GUISC_WantTUOff = 31,
    GUISC_Freeze = 32,
    GUISC_UnFreeze = 33,
    GUISC_Count = 34,
};

// The editor names of the message ids and system commands, indexed by value.
extern const char16_t* const g_szGUIMessageNames[c_nGUIMsg3_Count];
extern const char16_t* const g_szGUISysCommandNames[GUISC_Count];

struct CGUIMessageRecord {
    int32_t m_nMsgID = 0;
    int32_t m_nSysCmdID = 0;
    int32_t m_nFlags = 0;
    CGString m_strCtrlID;
    CGString m_strUserCmdID;
};

class CGUIMessage3CPI : public CEditParams {
public:
    // All numbers 0, both strings empty, reference count 1.
    CGUIMessage3CPI() = default;

    CGUIMessageRecord m_msg;

    // Copies every field of source (null: nothing).
    void CopyFrom(const CGUIMessage3CPI* source);

    int32_t GetClassID() override { return 0x717; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override;

protected:
    ~CGUIMessage3CPI() override = default;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;
};

class CGUIMessageArray : public CEditParams {
public:
    CGUIMessageArray();

    int32_t GetMessageCount() const { return static_cast<int32_t>(m_arrMessages.GetCount()); }
    // Message index, null past the end.
    CGUIMessageRecord* GetMessage(int32_t index) const;
    // The message object index (borrowed), null past the end.
    CGUIMessage3CPI* GetMessageObject(int32_t index) const;
    // Appends message with a new reference; false for null.
    bool AppendMessage(CGUIMessage3CPI* message);
    // Releases every message.
    void Clear();
    // Empties the array, then appends a copy of each of other's messages; false for null.
    bool CopyFrom(const CGUIMessageArray* other);
    bool Save(CGFile& file) const;
    // Reads the record and appends its messages (the array is not emptied first).
    bool Load(CGFile& file);

    int32_t GetClassID() override { return 0x718; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override;

    // The property m_arrMessages (elements are message objects, type 11).
    DI20_EDIT_PARAM_LIST_OVERRIDES;

protected:
    ~CGUIMessageArray() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefArray<CGUIMessage3CPI> m_arrMessages;
};

} // namespace DI20
