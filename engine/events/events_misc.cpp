/*
 * Implements the colour, system-command and frame-params events: their copying, versioned records
 * and editor rows. The colour event holds a reference-counted list of colour elements. It shows
 * that list to the editor as the array property m_arrColors, answers the array operations for that
 * name itself and passes every other name to CGEvent. The system-command event holds an optional
 * CGSysCommand that follows the operation code: the constructor and SetOpCode create it and
 * ExecSubRoutine drops it. Its record is nested between the event's header and string parts. The
 * frame-params event carries one flag set to switch on and one to switch off.
 */
#include "engine/events/events_misc.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/sys_command.h"

namespace DI20 {

namespace {

constexpr const char16_t* kColorsName = u"m_arrColors";
// The smallest element record: version, type, colour and an empty name.
constexpr uint32_t kMinElementBytes = 16;

// Type names and values pair by position; the element's enum row relies on both arrays keeping the
// same length.
constexpr const char16_t* kPropertyTypeNames[] = {u"Normal", u"Over", u"Click", u"Disable", u"Property Name"};
constexpr int32_t kPropertyTypeValues[] = {0, 1, 2, 3, 4};

constexpr const char16_t* kOpNames[] = {u"Set SysCommand", u"Add SysCommandEvents", u"Delete SysCommand",
                                        u"Exec SubRoutine"};
constexpr int32_t kOpValues[] = {CGSysCommandEvent::OpSetSysCommand, CGSysCommandEvent::OpAddSysCommandEvents,
                                 CGSysCommandEvent::OpDeleteSysCommand, CGSysCommandEvent::OpExecSubRoutine};

// Shared by the FlagsOn and FlagsOff rows, so both sets offer the same eight flags.
constexpr const char16_t* kFrameFlagNames[] = {u"AlphaFadeIn",     u"AlphaFadeOut", u"ShowMapEnable",
                                               u"ShowAchievement", u"Discovered",   u"Disable",
                                               u"Objective",       u"LockDiscover"};
constexpr uint32_t kFrameFlagValues[] = {EGFF_AlphaFadeIn,     EGFF_AlphaFadeOut, EGFF_ShowMapEnable,
                                         EGFF_ShowAchievement, EGFF_Discovered,   EGFF_Disable,
                                         EGFF_Objective,       EGFF_LockDiscover};

constexpr const char16_t* kFramePath = u"CGString_FramePath";

bool IsColors(const char16_t* name) {
    return ParamNamesEqual(name, kColorsName);
}

} // namespace

// ---- Colour element ----

CGColorEvent::CGColorEventElement* CGColorEvent::CGColorEventElement::Clone() {
    // The clone is a fresh element copying type, name and colour; the caller decides who holds it.
    CGColorEventElement* clone = new CGColorEventElement;
    clone->m_nPropertyType = m_nPropertyType;
    clone->m_strPropertyName.Assign(m_strPropertyName);
    clone->m_dwColor = m_dwColor;
    return clone;
}

bool CGColorEvent::CGColorEventElement::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGColorEventElement::Save");
    // Version 1 layout: type, colour, then name. Load reads them in the same order.
    w.WriteInt32(1);
    w.WriteInt32(m_nPropertyType);
    w.WriteUInt32(m_dwColor);
    w.WriteString(m_strPropertyName);
    return w.Ok();
}

bool CGColorEvent::CGColorEventElement::Load(CGFile& file) {
    CGRecordReader r(file, u"CGColorEventElement::Load");
    r.ReadInt32(); // version, any value
    m_nPropertyType = r.ReadInt32();
    m_dwColor = r.ReadUInt32();
    r.ReadString(m_strPropertyName);
    return r.Ok();
}

constinit const CGParamRow CGColorEvent::CGColorEventElement::s_paramRows[] = {
    ParamRow(u"m_nPropertyType", EPT_ENUM, u"Property Type")
        .Member<&CGColorEventElement::m_nPropertyType>()
        .Enum(kPropertyTypeNames, kPropertyTypeValues),
    ParamRow(u"m_strPropertyName", EPT_STRING, u"Property Name")
        .Member<&CGColorEventElement::m_strPropertyName>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGColorEventElement::m_dwColor>(),
};
constinit const CGParamTable CGColorEvent::CGColorEventElement::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- Colour event ----

CGColorEvent::CGColorEvent() : CGEvent(EGLEID_ColorEvent) {
    m_strEventName.Assign(u"color_event_");
}

CGColorEvent::CGColorEventElement* CGColorEvent::GetColorAt(int32_t i) const {
    // A negative index gives null before the unsigned cast, so -1 never becomes a huge index.
    return i >= 0 ? m_arrColors.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

bool CGColorEvent::AppendColor(CGColorEventElement* element) {
    // A null element is refused with false instead of being appended.
    return element && m_arrColors.AppendRef(element);
}

void CGColorEvent::CopyFrom(CGEvent* source) {
    const CGColorEvent* s = CopyBaseFrom<CGColorEvent>(source);
    if (!s) return;
    // Only the colour list comes from another colour event; AppendClones adds onto whatever this
    // event already holds.
    m_arrColors.AppendClones(s->m_arrColors);
}

bool CGColorEvent::SaveKind(CGFile& file) {
    // Writes a header record (version 1 and the count), then each element as its own record. The
    // header writer has its own scope so its record is finished before the elements write to the
    // same file.
    const uint32_t n = m_arrColors.GetCount();
    {
        CGRecordWriter w(file, u"CGColorEvent::Save");
        w.WriteInt32(1);
        w.WriteInt32(static_cast<int32_t>(n));
        if (!w.Ok()) return false;
    }
    // Stops at the first element that fails to save; the elements before it stay written.
    for (uint32_t i = 0; i < n; ++i)
        if (!m_arrColors.GetAt(i)->Save(file)) return false;
    return true;
}

bool CGColorEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGColorEvent::Load");
    r.ReadInt32(); // version, any value
    const int32_t n = r.ReadCount(kMinElementBytes);
    // The loop also stops once the reader has failed. For a count of 3 whose second element fails,
    // the first element stays appended, Fail marks the reader, the loop ends and LoadKind returns
    // false.
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        // Adopt takes the new element's first reference, so a failed element is released when this
        // pointer leaves scope, while a loaded one stays held by the list.
        const auto element = TRefPtr<CGColorEventElement>::Adopt(new CGColorEventElement);
        if (!element->Load(file) || !m_arrColors.AppendRef(element)) r.Fail(u"colour element");
    }
    return r.Ok();
}

// Each array operation below checks the name first and passes any other name to CGEvent unchanged.
int32_t CGColorEvent::GetArrayElementType(const char16_t* name) {
    return IsColors(name) ? EPT_OBJECT : CGEvent::GetArrayElementType(name);
}

int32_t CGColorEvent::GetArraySize(const char16_t* name) {
    return IsColors(name) ? GetColorCount() : CGEvent::GetArraySize(name);
}

bool CGColorEvent::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsColors(name)) return CGEvent::GetArrayElement(name, index, value);
    CGColorEventElement* element = GetColorAt(index);
    if (!element) return false;
    value.SetObject(element);
    value.m_nType = EPT_OBJECT;
    return true;
}

int32_t CGColorEvent::AddArrayElement(const char16_t* name) {
    if (!IsColors(name)) return CGEvent::AddArrayElement(name);
    const auto element = TRefPtr<CGColorEventElement>::Adopt(new CGColorEventElement);
    // The new index is the count minus one: appending to a list of 2 gives index 2. The result is
    // -1 when the append fails.
    return m_arrColors.AppendRef(element) ? GetColorCount() - 1 : -1;
}

bool CGColorEvent::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsColors(name)) return CGEvent::RemoveArrayElement(name, index);
    // Negative indexes are refused before the unsigned cast.
    return index >= 0 && m_arrColors.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGColorEvent::ClearArray(const char16_t* name) {
    if (!IsColors(name)) return CGEvent::ClearArray(name);
    m_arrColors.ReleaseItems();
    return true;
}

bool CGColorEvent::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsColors(name)) return CGEvent::SwapArrayElements(name, i, j);
    // Both indexes are checked against 0 and the count before the unsigned cast.
    if (i < 0 || j < 0 || i >= GetColorCount() || j >= GetColorCount()) return false;
    return m_arrColors.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

constinit const CGParamRow CGColorEvent::s_paramRows[] = {
    ParamSection(u"Color Event"),
    ParamRow(kColorsName, EPT_ARRAY, u"Colors").ObjectClass(1074),
    ParamSectionEnd(u"__Color Event"),
};
constinit const CGParamTable CGColorEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- System-command event ----

CGSysCommandEvent::CGSysCommandEvent()
    : CGEvent(EGLEID_SysCommandEvent), m_pSysCmd(TRefPtr<CGSysCommand>::Adopt(new CGSysCommand)) {
    // New system-command events start with this name prefix, the system frame address and the
    // system handler.
    m_strEventName.Assign(u"syscmd_event_");
    m_nFrameAddr = EGEFA_System;
    m_nEventHandler = EGEH_System;
}

CGSysCommandEvent::~CGSysCommandEvent() {
    DropSysCommand();
}

void CGSysCommandEvent::DropSysCommand() {
    // CleanUp runs on a held command before the reference is dropped; the pointer is empty
    // afterwards either way.
    if (m_pSysCmd) m_pSysCmd->CleanUp();
    m_pSysCmd.Reset();
}

void CGSysCommandEvent::SetOpCode(int32_t opCode) {
    m_nOpCode = opCode;
    // Keeps the command in step with the operation. ExecSubRoutine drops it; any other operation
    // creates one only when none is held, so an existing command survives a switch between the
    // other operations.
    if (opCode == OpExecSubRoutine) {
        DropSysCommand();
    } else if (!m_pSysCmd) {
        m_pSysCmd = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    }
}

void CGSysCommandEvent::CopyFrom(CGEvent* source) {
    const CGSysCommandEvent* s = CopyBaseFrom<CGSysCommandEvent>(source);
    if (!s) return;
    // The current command is dropped first. A clone replaces it only when the source holds a
    // command, so copying from a source without one leaves this event without one.
    DropSysCommand();
    m_nOpCode = s->m_nOpCode;
    if (s->m_pSysCmd) m_pSysCmd = TRefPtr<CGSysCommand>::Adopt(s->m_pSysCmd->Clone());
    m_strSubRoutineFrame.Assign(s->m_strSubRoutineFrame);
    m_strSubRoutineID.Assign(s->m_strSubRoutineID);
    m_strCallFrame.Assign(s->m_strCallFrame);
}

bool CGSysCommandEvent::SaveKind(CGFile& file) {
    constexpr const char16_t* kMethod = u"CGSysCommandEvent::Save";
    {
        CGRecordWriter w(file, kMethod);
        // Version 2 header: the operation code and a 32-bit presence flag. The command's record
        // follows only when it is present, then the strings in the order subroutine id, call
        // frame, subroutine frame.
        w.WriteInt32(2);
        w.WriteInt32(m_nOpCode);
        w.WriteBool32(m_pSysCmd != nullptr);
        if (!w.Ok()) return false;
    }
    if (m_pSysCmd && !m_pSysCmd->Save(file)) return false;
    CGRecordWriter w(file, kMethod);
    w.WriteString(m_strSubRoutineID);
    w.WriteString(m_strCallFrame);
    w.WriteString(m_strSubRoutineFrame);
    return w.Ok();
}

bool CGSysCommandEvent::LoadKind(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGSysCommandEvent::Load";
    int32_t version = 0;
    bool present = false;
    {
        CGRecordReader r(file, kMethod);
        version = r.ReadInt32();
        m_nOpCode = r.ReadInt32();
        present = r.ReadBool32();
        if (!r.Ok()) return false;
    }
    if (present) {
        if (!m_pSysCmd) m_pSysCmd = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
        // The command is one level below the event.
        if (!m_pSysCmd->LoadAtDepth(file, depth + 1)) return false;
    }
    // Version 1 records end after the command, leaving the three subroutine strings at their
    // current values.
    if (version <= 1) return true;
    CGRecordReader r(file, kMethod);
    r.ReadString(m_strSubRoutineID);
    r.ReadString(m_strCallFrame);
    r.ReadString(m_strSubRoutineFrame);
    return r.Ok();
}

constinit const CGParamRow CGSysCommandEvent::s_paramRows[] = {
    ParamSection(u"SysCmd properties"),
    ParamRow(u"m_nOpCode", EPT_ENUM, u"Operation")
        .Member<&CGSysCommandEvent::m_nOpCode>()
        .Enum(kOpNames, kOpValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Editor writes to the operation go through SetOpCode rather than the raw member, so
            // the command is created or dropped along with the new value; this setter always
            // reports success.
            static_cast<CGSysCommandEvent*>(self)->SetOpCode(*static_cast<const int32_t*>(value));
            return true;
        }),
    ParamRow(u"m_pSysCmd", EPT_OBJECT, u"SysCommand").ObjectClass(1076).Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGSysCommandEvent*>(self)->m_pSysCmd;
    }),
    ParamRow(u"m_strSubRoutineFrame", EPT_STRING, u"SubRoutine Frame")
        .Member<&CGSysCommandEvent::m_strSubRoutineFrame>()
        .Editor(kFramePath),
    ParamRow(u"m_strSubRoutineID", EPT_STRING, u"SubRoutineID")
        .Member<&CGSysCommandEvent::m_strSubRoutineID>()
        .Editor(u"CGString_SelectSubRoutine"),
    ParamRow(u"m_strCallFrame", EPT_STRING, u"Call Frame")
        .Member<&CGSysCommandEvent::m_strCallFrame>()
        .Editor(kFramePath),
    ParamSectionEnd(u"__SysCmd properties"),
};
constinit const CGParamTable CGSysCommandEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Frame params ----

CGFrameParamsEvent::CGFrameParamsEvent() : CGEvent(EGLEID_FrameParamsEvent) {
    // New frame-params events start with this name prefix, the frame-path address and the frame
    // handler.
    m_strEventName.Assign(u"frame_event_");
    m_nFrameAddr = EGEFA_FramePath;
    m_nEventHandler = EGEH_Frame;
}

void CGFrameParamsEvent::CopyFrom(CGEvent* source) {
    const CGFrameParamsEvent* s = CopyBaseFrom<CGFrameParamsEvent>(source);
    if (!s) return;
    // Only the two flag sets are copied, and only from another frame-params event.
    m_nFlags = s->m_nFlags;
    m_nFlagsOff = s->m_nFlagsOff;
}

bool CGFrameParamsEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGFrameParamsEvent::Save");
    w.WriteInt32(2);
    w.WriteInt32(m_nFlags);
    w.WriteInt32(m_nFlagsOff);
    return w.Ok();
}

bool CGFrameParamsEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGFrameParamsEvent::Load");
    const int32_t version = r.ReadInt32();
    m_nFlags = r.ReadInt32();
    // A version 1 record carries only the on flags; m_nFlagsOff keeps its prior value.
    if (version > 1) m_nFlagsOff = r.ReadInt32();
    return r.Ok();
}

constinit const CGParamRow CGFrameParamsEvent::s_paramRows[] = {
    ParamSection(u"Frame properties"),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"FlagsOn")
        .Member<&CGFrameParamsEvent::m_nFlags>()
        .Flags(kFrameFlagNames, kFrameFlagValues),
    ParamRow(u"m_nFlagsOff", EPT_FLAGS, u"FlagsOff")
        .Member<&CGFrameParamsEvent::m_nFlagsOff>()
        .Flags(kFrameFlagNames, kFrameFlagValues),
    ParamSectionEnd(u"__Frame properties"),
};
constinit const CGParamTable CGFrameParamsEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

} // namespace DI20
