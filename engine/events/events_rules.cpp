/*
 * Implements the rule-params, i-spy, channel-data and target-list events. Each one copies through
 * CopyBaseFrom plus its own fields, saves and loads versioned records through CGRecordWriter and
 * CGRecordReader, and has a property table parented on CGEvent's. The channel-data event keeps one
 * packet in m_pChanelData and leaves cloning, writing and reading it to the holder helpers; the
 * packet is read after the event's own record. The target-list event holds a pointer array of
 * strings. It serves that array to the editor through the array-parameter methods, each of which
 * passes any other name to CGEvent.
 */
#include "engine/events/events_rules.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"

namespace DI20 {

namespace {

// Each name array pairs by index with the value array after it for the Flags and Enum rows. m_nOn
// and m_nOff share the same rule flag list.
constexpr const char16_t* kRuleFlagNames[] = {u"Hint", u"Enable", u"OneTime"};
constexpr uint32_t kRuleFlagValues[] = {EGPF_Hint, EGPF_Enable, EGPF_OneTime};

constexpr const char16_t* kTargetCmdNames[] = {u"Add Target List", u"Del Target List"};
constexpr int32_t kTargetCmdValues[] = {CGTargetListEvent::CmdAddTargetList,
                                        CGTargetListEvent::CmdDelTargetList};

constexpr const char16_t* kPacketName = u"m_pChanelData";
constexpr const char16_t* kTargetsName = u"m_arrTargets";
// The smallest string record: its int32 length.
constexpr uint32_t kMinStringBytes = 4;

// Every array-parameter override uses this test to find the target array; all other names go to
// CGEvent.
bool IsTargets(const char16_t* name) {
    return ParamNamesEqual(name, kTargetsName);
}

} // namespace

// ---- Rule params ----

CGRuleParamsEvent::CGRuleParamsEvent() : CGEvent(EGLEID_RuleParamsEvent) {
    m_strEventName.Assign(u"rule_event_");
}

void CGRuleParamsEvent::CopyFrom(CGEvent* source) {
    const CGRuleParamsEvent* s = CopyBaseFrom<CGRuleParamsEvent>(source);
    if (!s) return;
    // Beyond what CopyBaseFrom handles, only the two flag sets are copied.
    m_nOn = s->m_nOn;
    m_nOff = s->m_nOff;
}

bool CGRuleParamsEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGRuleParamsEvent::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nOn);
    w.WriteInt32(m_nOff);
    return w.Ok();
}

bool CGRuleParamsEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGRuleParamsEvent::Load");
    r.ReadInt32(); // version, any value
    m_nOn = r.ReadInt32();
    m_nOff = r.ReadInt32();
    return r.Ok();
}

constinit const CGParamRow CGRuleParamsEvent::s_paramRows[] = {
    ParamSection(u"Rule properties"),
    ParamRow(u"m_nOn", EPT_FLAGS, u"Flags ON")
        .Member<&CGRuleParamsEvent::m_nOn>()
        .Flags(kRuleFlagNames, kRuleFlagValues),
    ParamRow(u"m_nOff", EPT_FLAGS, u"Flags OFF")
        .Member<&CGRuleParamsEvent::m_nOff>()
        .Flags(kRuleFlagNames, kRuleFlagValues),
    ParamSectionEnd(u"__Rule properties"),
};
constinit const CGParamTable CGRuleParamsEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- I-spy ----

CGISpyEvent::CGISpyEvent() : CGEvent(EGLEID_ISpyEvent) {
    m_strEventName.Assign(u"ispy_event_");
    m_nEventHandler = EGEH_Frame;
}

void CGISpyEvent::CopyFrom(CGEvent* source) {
    const CGISpyEvent* s = CopyBaseFrom<CGISpyEvent>(source);
    if (!s) return;
    m_nSubSetElementsCount = s->m_nSubSetElementsCount;
    m_blGenerateRootStrings = s->m_blGenerateRootStrings;
    m_strISpyContainerID.Assign(s->m_strISpyContainerID);
    m_strTemplateStringName.Assign(s->m_strTemplateStringName);
    m_strNumberObjectID.Assign(s->m_strNumberObjectID);
}

bool CGISpyEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGISpyEvent::Save");
    // Version 4. The fields are saved as flag, template name, count, container ID and number
    // object ID, and LoadKind reads them in the same order.
    w.WriteInt32(4);
    w.WriteBool8(m_blGenerateRootStrings);
    w.WriteString(m_strTemplateStringName);
    w.WriteInt32(m_nSubSetElementsCount);
    w.WriteString(m_strISpyContainerID);
    w.WriteString(m_strNumberObjectID);
    return w.Ok();
}

bool CGISpyEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGISpyEvent::Load");
    const int32_t version = r.ReadInt32();
    m_blGenerateRootStrings = r.ReadBool8();
    r.ReadString(m_strTemplateStringName);
    // Versions are compared with >, so a version-1 record has only the flag and template name. A
    // version-3 record has everything except the number object ID, which then keeps its current
    // value.
    if (version > 1) m_nSubSetElementsCount = r.ReadInt32();
    if (version > 2) r.ReadString(m_strISpyContainerID);
    if (version > 3) r.ReadString(m_strNumberObjectID);
    return r.Ok();
}

constinit const CGParamRow CGISpyEvent::s_paramRows[] = {
    ParamSection(u"ISpy properties"),
    ParamRow(u"m_nSubSetElementsCount", EPT_INT, u"Subset Elements Count")
        .Member<&CGISpyEvent::m_nSubSetElementsCount>(),
    ParamRow(u"m_blGenerateRootStrings", EPT_BOOL, u"Generate Root TextString")
        .Member<&CGISpyEvent::m_blGenerateRootStrings>(),
    ParamRow(u"m_strISpyContainerID", EPT_STRING, u"ISpy Container ID")
        .Member<&CGISpyEvent::m_strISpyContainerID>(),
    ParamRow(u"m_strTemplateStringName", EPT_STRING, u"Template TextString Name")
        .Member<&CGISpyEvent::m_strTemplateStringName>(),
    ParamRow(u"m_strNumberObjectID", EPT_STRING, u"Number Object ID")
        .Member<&CGISpyEvent::m_strNumberObjectID>()
        .Editor(u"CGString_ObjectName"),
    ParamSectionEnd(u"__ISpy properties"),
};
constinit const CGParamTable CGISpyEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Channel data ----

CGChanelDataEvent::CGChanelDataEvent() : TChanelDataHolder(EGLEID_ChanelDataEvent) {
    m_strEventName.Assign(u"chanel_event_");
    // These system defaults are set after TChanelDataHolder's constructor has run.
    m_nFrameAddr = EGEFA_System;
    m_nEventHandler = EGEH_System;
}

CGChanelDataEvent::~CGChanelDataEvent() = default;

bool CGChanelDataEvent::IsChanelDataEvent(CGEvent* event) {
    // False for null; otherwise the event ID alone decides.
    return event && event->GetEventID() == EGLEID_ChanelDataEvent;
}

void CGChanelDataEvent::SetChanelData(CGChanelData* packet) {
    // Replaces the held packet. The packet property row uses this as its setter.
    m_pChanelData.Reset(packet);
}

void CGChanelDataEvent::CopyFrom(CGEvent* source) {
    const CGChanelDataEvent* s = CopyBaseFrom<CGChanelDataEvent>(source);
    if (!s) return;
    m_strChanelID.Assign(s->m_strChanelID);
    // Packet handling is left to CloneHeldChanelData, which is given this event's slot and the
    // source's packet.
    CloneHeldChanelData(m_pChanelData, s->m_pChanelData);
}

bool CGChanelDataEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGChanelDataEvent::Save");
    w.WriteInt32(1);
    w.WriteString(m_strChanelID);
    // The packet is written through the same writer while w is still in scope, after the version
    // and channel ID.
    return WriteHeldChanelData(w, file, m_pChanelData);
}

bool CGChanelDataEvent::LoadKind(CGFile& file, int32_t depth) {
    bool present = false;
    {
        // The block ends the reader's lifetime before the packet is read, so the event's own
        // record is finished first. A failed read returns false without touching the packet slot.
        CGRecordReader r(file, u"CGChanelDataEvent::Load");
        r.ReadInt32(); // version, any value
        r.ReadString(m_strChanelID);
        present = r.ReadBool32();
        if (!r.Ok()) return false;
    }
    // The packet is one level below the event; an unknown kind fails the event.
    return ReadHeldChanelData(file, depth, present, m_pChanelData);
}

TRefPtr<CGChanelData>* CGChanelDataEvent::ChanelDataSlot(const char16_t* name) {
    // Returns the packet slot only for the packet property name, and null for any other name.
    return ParamNamesEqual(name, kPacketName) ? &m_pChanelData : nullptr;
}

constinit const CGParamRow CGChanelDataEvent::s_paramRows[] = {
    ParamSection(u"ChanelData properties"),
    ParamRow(u"m_strChanelID", EPT_STRING, u"Chanel ID").Member<&CGChanelDataEvent::m_strChanelID>(),
    ChanelDataRow<&CGChanelDataEvent::GetChanelData, &CGChanelDataEvent::SetChanelData>(kPacketName,
                                                                                        u"Chanel Data", 2048),
    ParamSectionEnd(u"__ChanelData properties"),
};
constinit const CGParamTable CGChanelDataEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Target list ----

CGTargetListEvent::CGTargetListEvent() : CGEvent(EGLEID_TargetListEvent) {
    m_strEventName.Assign(u"targetlist_event_");
}

const CGString* CGTargetListEvent::GetTargetAt(int32_t i) const {
    // A negative index gives null before the array is reached; any other index goes to GetAt.
    return i >= 0 ? m_arrTargets.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

bool CGTargetListEvent::AddTarget(const char16_t* id) {
    // The array takes ownership only when AddPointer succeeds. Otherwise the new string is deleted
    // and false is returned.
    CGString* s = new CGString;
    s->Assign(id);
    if (m_arrTargets.AddPointer(s)) return true;
    delete s;
    return false;
}

void CGTargetListEvent::CopyFrom(CGEvent* source) {
    const CGTargetListEvent* s = CopyBaseFrom<CGTargetListEvent>(source);
    if (!s) return;
    m_nCmd = s->m_nCmd;
    // Source targets are appended after any targets this event already holds; the array is not
    // cleared first.
    const uint32_t n = s->m_arrTargets.GetCount();
    for (uint32_t i = 0; i < n; ++i)
        AddTarget(s->m_arrTargets.GetAt(i)->GetText());
}

bool CGTargetListEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGTargetListEvent::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nCmd);
    const uint32_t n = m_arrTargets.GetCount();
    w.WriteInt32(static_cast<int32_t>(n));
    // The count is written as an int32 before the strings. The loop stops at the first failed
    // write, and the writer's state is returned.
    for (uint32_t i = 0; i < n && w.Ok(); ++i)
        w.WriteString(*m_arrTargets.GetAt(i));
    return w.Ok();
}

bool CGTargetListEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGTargetListEvent::Load");
    r.ReadInt32(); // version, any value
    m_nCmd = r.ReadInt32();
    // Loaded strings are appended to any targets already held, and the loop ends once the reader
    // fails.
    const int32_t n = r.ReadCount(kMinStringBytes);
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        CGString* s = new CGString;
        // When a string read or add fails, the string is deleted and the reader is marked failed.
        // That ends the loop and makes LoadKind return false.
        if (!r.ReadString(*s) || !m_arrTargets.AddPointer(s)) {
            delete s;
            r.Fail(u"target");
        }
    }
    return r.Ok();
}

int32_t CGTargetListEvent::GetArrayElementType(const char16_t* name) {
    return IsTargets(name) ? EPT_STRING : CGEvent::GetArrayElementType(name);
}

int32_t CGTargetListEvent::GetArraySize(const char16_t* name) {
    return IsTargets(name) ? GetTargetCount() : CGEvent::GetArraySize(name);
}

bool CGTargetListEvent::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsTargets(name)) return CGEvent::SetArrayElement(name, index, value);
    // Non-string values and indexes outside 0..count-1 are rejected before the array is touched.
    if (value.m_nType != EPT_STRING || index < 0 || index >= GetTargetCount()) return false;
    return m_arrTargets.GetAt(static_cast<uint32_t>(index))->Assign(value.m_strValue);
}

bool CGTargetListEvent::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsTargets(name)) return CGEvent::GetArrayElement(name, index, value);
    const CGString* s = GetTargetAt(index);
    if (!s) return false;
    value.SetString(s->GetText());
    return true;
}

int32_t CGTargetListEvent::AddArrayElement(const char16_t* name) {
    if (!IsTargets(name)) return CGEvent::AddArrayElement(name);
    // Returns the new element's index, for example 3 when three targets were held, or -1 when
    // adding fails. New targets start empty.
    return AddTarget(u"") ? GetTargetCount() - 1 : -1;
}

bool CGTargetListEvent::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsTargets(name)) return CGEvent::RemoveArrayElement(name, index);
    // A negative index fails here; the upper bound is left to DeleteAt.
    return index >= 0 && m_arrTargets.DeleteAt(static_cast<uint32_t>(index));
}

bool CGTargetListEvent::ClearArray(const char16_t* name) {
    if (!IsTargets(name)) return CGEvent::ClearArray(name);
    // Always succeeds for the target array, even when it is already empty.
    m_arrTargets.Clear();
    return true;
}

bool CGTargetListEvent::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsTargets(name)) return CGEvent::SwapArrayElements(name, i, j);
    // Both indexes must lie in 0..count-1.
    if (i < 0 || j < 0 || i >= GetTargetCount() || j >= GetTargetCount()) return false;
    return m_arrTargets.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// The target array row has no member binding; the targets are served through the array-parameter
// overrides above.
constinit const CGParamRow CGTargetListEvent::s_paramRows[] = {
    ParamSection(u"TargetList properties"),
    ParamRow(u"m_nCmd", EPT_ENUM, u"Command")
        .Member<&CGTargetListEvent::m_nCmd>()
        .Enum(kTargetCmdNames, kTargetCmdValues),
    ParamRow(kTargetsName, EPT_ARRAY, u"TargetList"),
    ParamSectionEnd(u"__TargetList properties"),
};
constinit const CGParamTable CGTargetListEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

} // namespace DI20
