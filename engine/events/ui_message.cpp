/*
 * Holds the editor-facing data for GUI messages. It supplies the label tables for message ids and
 * system commands and the property rows of a message object. Those rows reach fields inside the
 * object's embedded record through templated getter and setter functions. It also implements the
 * message array's list property, copy, save and load. The editor's list operations on
 * m_arrMessages are served from the array, and any other property name falls through to
 * CEditParams. Load appends to what the array already holds and keeps a message only when all of
 * its fields read cleanly.
 */
#include "engine/events/ui_message.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"

namespace DI20 {

// Entry i names message id i, so the order must follow EGUIMessageID.
constinit const char16_t* const g_szGUIMessageNames[c_nGUIMsg3_Count] = {
    u"c_nGUIMsg3_None",
    u"c_nGUIMsg3_MouseMoved",
    u"c_nGUIMsg3_MouseClicked",
    u"c_nGUIMsg3_MouseRClicked",
    u"c_nGUIMsg3_KeyEsc",
    u"c_nGUIMsg3_KeyReturn",
    u"c_nGUIMsg3_Command",
    u"c_nGUIMsg3_RangeCtrlChangePos",
    u"c_nGUIMsg3_RangeCtrlChangePosMouseUp",
    u"c_nGUIMsg3_MovieCtrlPlayEnd",
    u"c_nGUIMsg3_Anim3DEndCycle",
    u"c_nGUIMsg3_MapOnAddZoomPercent",
    u"c_nGUIMsg3_FillComplete",
    u"c_nGUIMsg3_CloseWnd",
    u"c_nGUIMsg3_CreateWnd",
    u"c_nGUIMsg3_SetText",
    u"c_nGUIMsg3_PlayMusic",
    u"c_nGUIMsg3_PlayFx",
    u"c_nGUIMsg3_StopSound",
};

// Entry i is the editor label of system command i; these are display labels, not the enum
// identifiers.
constinit const char16_t* const g_szGUISysCommandNames[GUISC_Count] = {
    u"None",
    u"UserCommand",
    u"FixHidePanel",
    u"SetTabPanelSheet",
    u"DoFill",
    u"Show",
    u"Hide",
    u"RecalcLayout",
    u"ShowTabPanelSheet",
    u"Set FullScreenRect",
    u"Set NormalRect",
    u"Invert Show//Hide",
    u"Reset",
    u"Scroll Left",
    u"Scroll Right",
    u"Scroll Up",
    u"Scroll Down",
    u"Set Blink Mode On",
    u"Set Blink Mode Off",
    u"Command <On>",
    u"Command <Off>",
    u"Visible",
    u"Enable",
    u"Disable",
    u"AnimStop",
    u"AnimPlay",
    u"AnimReverse",
    u"AnimResetAndPlay",
    u"WantUI_On",
    u"WantUI_Off",
    u"WantTU_On",
    u"WantTU_Off",
    u"Freeze",
    u"UnFreeze",
};

namespace {

// A compile-time table holding 0..N-1, so each enum row maps label i to value i; for example, N =
// 19 gives 0 through 18.
template <size_t N>
struct TIndexValues {
    int32_t values[N];
    // values() zero-initialises the array before the loop fills it, as a constexpr constructor
    // requires.
    constexpr TIndexValues() : values() {
        for (size_t i = 0; i < N; ++i)
            values[i] = static_cast<int32_t>(i);
    }
};
// Both tables are built at compile time so the constinit rows can point at their values.
constexpr TIndexValues<c_nGUIMsg3_Count> kMessageValues;
constexpr TIndexValues<GUISC_Count> kSysCommandValues;

// The int fields of the message record, reached through the row's getter and setter.
template <int32_t CGUIMessageRecord::*F>
void GetMessageInt(CEditParams* self, void* out) {
    *static_cast<int32_t*>(out) = static_cast<CGUIMessage3CPI*>(self)->m_msg.*F;
}
// Stores any int32 as given, including values outside the enum, and always answers true.
template <int32_t CGUIMessageRecord::*F>
bool SetMessageInt(CEditParams* self, const void* value) {
    static_cast<CGUIMessage3CPI*>(self)->m_msg.*F = *static_cast<const int32_t*>(value);
    return true;
}
// Copies into the caller's CGString rather than handing out the record's string.
template <CGString CGUIMessageRecord::*F>
void GetMessageString(CEditParams* self, void* out) {
    static_cast<CGString*>(out)->Assign(static_cast<CGUIMessage3CPI*>(self)->m_msg.*F);
}
template <CGString CGUIMessageRecord::*F>
bool SetMessageString(CEditParams* self, const void* value) {
    (static_cast<CGUIMessage3CPI*>(self)->m_msg.*F).Assign(*static_cast<const CGString*>(value));
    return true;
}

// Every list override checks the property name against this single list property.
bool IsMessagesName(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrMessages");
}

} // namespace

// These fields live in m_msg rather than on the object itself, so the rows use Get/Set functions
// instead of Member.
constinit const CGParamRow CGUIMessage3CPI::s_paramRows[] = {
    ParamRow(u"m_strCtrlID", EPT_STRING, u"Ctrl ID")
        .Get(&GetMessageString<&CGUIMessageRecord::m_strCtrlID>)
        .Set(&SetMessageString<&CGUIMessageRecord::m_strCtrlID>),
    ParamRow(u"m_nMsgID", EPT_ENUM, u"Message ID")
        .Enum(g_szGUIMessageNames, kMessageValues.values)
        .Get(&GetMessageInt<&CGUIMessageRecord::m_nMsgID>)
        .Set(&SetMessageInt<&CGUIMessageRecord::m_nMsgID>),
    ParamRow(u"m_nSysCmdID", EPT_ENUM, u"System Command")
        .Enum(g_szGUISysCommandNames, kSysCommandValues.values)
        .Get(&GetMessageInt<&CGUIMessageRecord::m_nSysCmdID>)
        .Set(&SetMessageInt<&CGUIMessageRecord::m_nSysCmdID>),
    ParamRow(u"m_strUserCmdID", EPT_STRING, u"User Command")
        .Get(&GetMessageString<&CGUIMessageRecord::m_strUserCmdID>)
        .Set(&SetMessageString<&CGUIMessageRecord::m_strUserCmdID>),
    ParamRow(u"m_nFlags", EPT_INT, u"Flags")
        .Get(&GetMessageInt<&CGUIMessageRecord::m_nFlags>)
        .Set(&SetMessageInt<&CGUIMessageRecord::m_nFlags>),
};
constinit const CGParamTable CGUIMessage3CPI::s_paramTable = ParamTable(s_paramRows, nullptr);

const CGParamTable* CGUIMessage3CPI::GetParamTable() {
    return &s_paramTable;
}

// The single row declares the list; its elements are served by the overrides below.
constinit const CGParamRow CGUIMessageArray::s_paramRows[] = {
    ParamRow(u"m_arrMessages", EPT_ARRAY, u"Messages"),
};
constinit const CGParamTable CGUIMessageArray::s_paramTable = ParamTable(s_paramRows, nullptr);

const CGParamTable* CGUIMessageArray::GetParamTable() {
    return &s_paramTable;
}

int32_t CGUIMessageArray::GetArrayElementType(const char16_t* name) {
    return IsMessagesName(name) ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGUIMessageArray::GetArraySize(const char16_t* name) {
    return IsMessagesName(name) ? GetMessageCount() : CEditParams::GetArraySize(name);
}

// An index out of range answers false and leaves value untouched.
bool CGUIMessageArray::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsMessagesName(name)) return CEditParams::GetArrayElement(name, index, value);
    CGUIMessage3CPI* m = GetMessageObject(index);
    if (!m) return false;
    value.SetObject(m);
    return true;
}

// Returns the new message's index; for example, with 3 messages held it returns 3, or -1 if the
// append fails. The local pointer drops its own reference on return, leaving the array's
// reference.
int32_t CGUIMessageArray::AddArrayElement(const char16_t* name) {
    if (!IsMessagesName(name)) return CEditParams::AddArrayElement(name);
    const auto m = TRefPtr<CGUIMessage3CPI>::Adopt(new CGUIMessage3CPI);
    return AppendMessage(m) ? GetMessageCount() - 1 : -1;
}

bool CGUIMessageArray::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsMessagesName(name)) return CEditParams::RemoveArrayElement(name, index);
    // Negative indices are rejected before the unsigned cast, which would otherwise turn -1 into a
    // huge index.
    return index >= 0 && m_arrMessages.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGUIMessageArray::ClearArray(const char16_t* name) {
    if (!IsMessagesName(name)) return CEditParams::ClearArray(name);
    Clear();
    return true;
}

bool CGUIMessageArray::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsMessagesName(name)) return CEditParams::SwapArrayElements(name, i, j);
    // Both indices get the same negative check before the cast.
    return i >= 0 && j >= 0 && m_arrMessages.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

void CGUIMessage3CPI::CopyFrom(const CGUIMessage3CPI* source) {
    if (!source || source == this) return;
    m_msg.m_nMsgID = source->m_msg.m_nMsgID;
    m_msg.m_nSysCmdID = source->m_msg.m_nSysCmdID;
    m_msg.m_nFlags = source->m_msg.m_nFlags;
    m_msg.m_strCtrlID.Assign(source->m_msg.m_strCtrlID);
    m_msg.m_strUserCmdID.Assign(source->m_msg.m_strUserCmdID);
}

CGUIMessageArray::CGUIMessageArray() {
    // The array grows its storage 8 slots at a time.
    m_arrMessages.SetGrowStep(8);
}

CGUIMessageArray::~CGUIMessageArray() = default;

CGUIMessageRecord* CGUIMessageArray::GetMessage(int32_t index) const {
    CGUIMessage3CPI* m = GetMessageObject(index);
    return m ? &m->m_msg : nullptr;
}

CGUIMessage3CPI* CGUIMessageArray::GetMessageObject(int32_t index) const {
    // A negative index answers null instead of being cast to unsigned.
    return index >= 0 ? m_arrMessages.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGUIMessageArray::AppendMessage(CGUIMessage3CPI* message) {
    return message && m_arrMessages.AppendRef(message);
}

void CGUIMessageArray::Clear() {
    m_arrMessages.ReleaseItems();
}

bool CGUIMessageArray::CopyFrom(const CGUIMessageArray* other) {
    // Self-copy returns first, since Clear would otherwise empty the source too.
    if (other == this) return true;
    Clear();
    // Because Clear comes first, a null source leaves this array empty and answers false.
    if (!other) return false;
    for (uint32_t i = 0; i < other->m_arrMessages.GetCount(); ++i) {
        // Each message is a new object, so the two arrays share no messages.
        const auto copy = TRefPtr<CGUIMessage3CPI>::Adopt(new CGUIMessage3CPI);
        copy->CopyFrom(other->m_arrMessages.GetAt(i));
        m_arrMessages.AppendRef(copy);
    }
    return true;
}

bool CGUIMessageArray::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CGUIMessageArray::Save");
    w.WriteInt32(1);
    const uint32_t n = m_arrMessages.GetCount();
    // The count is written up front; the loop stops writing messages once the writer fails.
    w.WriteInt32(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n && w.Ok(); ++i) {
        const CGUIMessageRecord& m = m_arrMessages.GetAt(i)->m_msg;
        w.WriteInt32(m.m_nMsgID);
        w.WriteInt32(m.m_nSysCmdID);
        w.WriteInt32(m.m_nFlags);
        w.WriteString(m.m_strCtrlID);
        w.WriteString(m.m_strUserCmdID);
    }
    return w.Ok();
}

bool CGUIMessageArray::Load(CGFile& file) {
    CGRecordReader r(file, u"CGUIMessageArray::Load");
    r.ReadInt32(); // version, any value
    // A message is at least three numbers and two string counts.
    const int32_t n = r.ReadCount(20);
    // Messages are appended after any already held. The smallest message is three int32 numbers
    // (12 bytes) plus two string counts (8), hence the 20 passed to ReadCount.
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        const auto m = TRefPtr<CGUIMessage3CPI>::Adopt(new CGUIMessage3CPI);
        m->m_msg.m_nMsgID = r.ReadInt32();
        m->m_msg.m_nSysCmdID = r.ReadInt32();
        m->m_msg.m_nFlags = r.ReadInt32();
        r.ReadString(m->m_msg.m_strCtrlID);
        r.ReadString(m->m_msg.m_strUserCmdID);
        // A message whose fields did not all read is dropped, and the failed reader also ends the
        // loop.
        if (r.Ok()) m_arrMessages.AppendRef(m);
    }
    return r.Ok();
}

} // namespace DI20
