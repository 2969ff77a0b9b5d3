/*
 * Creates, copies, stores and edits level events, with kEventTypes as the per-kind table of type
 * name, class id, default name prefix, frame address and handler. CreateEvent builds the first
 * five kinds itself and the rest through CreateMoreEventKind. Save writes the type id, a version
 * word and the base fields, then the kind's fields through SaveKind. ReadEventFromFile consumes
 * that type id and creates the event, so LoadAtDepth starts at the version word and ends with
 * LoadKind. The editor reaches the fields through s_paramRows, while the object-id list goes
 * through the array overrides matched by IsLOIDs.
 */
#include "engine/events/event.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/events/event_kinds.h"
#include "engine/events/event_kinds_more.h"

namespace DI20 {

namespace {

// One row of kEventTypes; the row index is the event type id, so the table must follow the EGLEID_
// order.
struct CEventTypeInfo {
    const char16_t* szTypeName;
    int32_t nClassID;
    const char16_t* szPrefix; // null: the kind's constructor names it
    int32_t nFrameAddr;
    int32_t nEventHandler;
};

// Kinds whose prefix is null set their name and address in their own constructors.
constexpr CEventTypeInfo kEventTypes[EGLEID_Count] = {
    {u"CmdEvent", 1052, u"cmd_event_", EGEFA_System, EGEH_System},
    {u"LogicEvent", 1053, u"logic_event_", EGEFA_FramePath, EGEH_LOID},
    {u"SoundEvent", 1054, u"snd_event_", EGEFA_System, EGEH_System},
    {u"AnimationEvent", 1055, u"anim_event_", EGEFA_FramePath, EGEH_LOID},
    {u"CmdStringEvent", 1056, u"cmdstr_event_", EGEFA_FramePath, EGEH_LOID},
    {u"CreatePSLOEvent", 1057, u"create_ps_event_", EGEFA_FramePath, EGEH_System},
    {u"CounterEvent", 1058, u"counter_event_", EGEFA_FramePath, EGEH_LOID},
    {u"LogicVarEvent", 1059, u"logicvar_event_", EGEFA_FramePath, EGEH_Frame},
    {u"MoveEvent", 1060, u"move_event_", EGEFA_FramePath, EGEH_LOID},
    {u"CloneTemplateLOEvent", 1064, u"clone_obj_event_", EGEFA_FramePath, EGEH_System},
    {u"ReplaceLOEvent", 1065, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"AddToInventoryEvent", 1067, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"AppearLO Event", 1069, u"appear_", EGEFA_FramePath, EGEH_LOID},
    {u"ChangePropertyEvent", 1061, u"change_event_", EGEFA_FramePath, EGEH_LOID},
    {u"ShowDialogEvent", 1062, u"show_dialog_event_", EGEFA_System, EGEH_System},
    {u"SetHintRuleEvent", 1063, u"hint_event_", EGEFA_FramePath, EGEH_System},
    {u"AutoReplaceLOEvent", 1066, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"AutoAddToInventoryEvent", 1068, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"RuleParamsEvent", 1070, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"ChanelDataEvent", 1071, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"TargetList Event", 1072, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"ISpy Event", 1070, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"Color Event", 1073, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"SysCommand Event", 1077, nullptr, EGEFA_FramePath, EGEH_LOID},
    {u"FrameParams Event", 1078, nullptr, EGEFA_FramePath, EGEH_LOID},
};

// Type ids are the indices 0 to EGLEID_Count - 1 of kEventTypes.
bool IsEventType(int32_t typeId) {
    return typeId >= 0 && typeId < EGLEID_Count;
}

// The newest base-record layout: version 2 adds the disabled-object flag and version 3 the
// object-id list.
constexpr int32_t kBaseVersion = 3;
constexpr const char16_t* kLOIDsName = u"m_arrStrLOIDS";

// Names and values pair by index, and the display order is not the value order: "Inventory" is
// entry 1 but stores 6.
constexpr const char16_t* kFrameAddrNames[] = {u"All Tree",   u"Inventory",    u"Current", u"Parent",
                                               u"Frame Path", u"User Handler", u"System",  u"LVM Handler"};
constexpr int32_t kFrameAddrValues[] = {0, 6, 1, 2, 3, 4, 5, 7};
// Paired by index as above; for example "First Handler" stores 2 and "LOID" stores 1.
constexpr const char16_t* kHandlerNames[] = {u"All",    u"First Handler", u"LOID",
                                             u"System", u"Frame",         u"Current Object"};
constexpr int32_t kHandlerValues[] = {0, 2, 1, 3, 4, 5};

bool IsLOIDs(const char16_t* name) {
    return ParamNamesEqual(name, kLOIDsName);
}

} // namespace

// Shared by the nested readers; a depth of 0 or above kMaxRecordDepth is logged against method and
// refused.
bool CheckRecordDepth(int32_t depth, const char16_t* method) {
    if (depth >= 1 && depth <= kMaxRecordDepth) return true;
    CoreLogFailure(method, u"records nested too deep");
    return false;
}

// ---- The type table ----

const char16_t* CGEvent::GetEventTypeName(int32_t typeId) {
    return IsEventType(typeId) ? kEventTypes[typeId].szTypeName : nullptr;
}

// Returns 0 when the type id is out of range.
int32_t CGEvent::GetEventClassID(int32_t typeId) {
    return IsEventType(typeId) ? kEventTypes[typeId].nClassID : 0;
}

CGEvent* CGEvent::CreateEvent(int32_t typeId) {
    switch (typeId) {
        case EGLEID_CmdEvent:
            return new CGCmdEvent;
        case EGLEID_LogicEvent:
            return new CGLogicEvent;
        case EGLEID_SoundEvent:
            return new CGSoundEvent;
        case EGLEID_AnimationEvent:
            return new CGAnimationEvent;
        case EGLEID_CmdStringEvent:
            return new CGCmdStringEvent;
        default:
            break;
    }
    // Any type not handled above must still be a valid index before it is handed to the other
    // factory.
    if (!IsEventType(typeId)) return nullptr;
    auto event = TRefPtr<CGEvent>::Adopt(CreateMoreEventKind(typeId));
    // A kind whose id differs from the one asked for is refused, and the adopted pointer releases
    // it on return.
    if (event && event->GetEventID() != typeId) return nullptr;
    return event.Detach();
}

CGEvent* CGEvent::ReadEventFromFile(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGEvent::ReadEventFromFile";
    if (!CheckRecordDepth(depth, kMethod)) return nullptr;
    CGRecordReader r(file, kMethod);
    const int32_t typeId = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    // An unknown id is fatal because the record's remaining bytes cannot be told apart from what
    // follows.
    if (!IsEventType(typeId)) {
        r.Fail(u"unknown event type id");
        return nullptr;
    }
    auto event = TRefPtr<CGEvent>::Adopt(CreateEvent(typeId));
    if (!event) {
        r.Fail(u"event kind not available");
        return nullptr;
    }
    if (!event->LoadAtDepth(file, depth)) return nullptr;
    return event.Detach();
}

// ---- The event ----

CGEvent::CGEvent(int32_t typeId) : m_nEventID(typeId) {
    // Type ids outside the table keep the members' own defaults.
    m_arrStrLOIDS.SetGrowStep(8);
    if (IsEventType(typeId)) {
        const CEventTypeInfo& info = kEventTypes[typeId];
        if (info.szPrefix) m_strEventName.Assign(info.szPrefix);
        m_nFrameAddr = info.nFrameAddr;
        m_nEventHandler = info.nEventHandler;
    }
}

CGEvent::~CGEvent() = default;

// The kind comes from CreateEvent, since CopyFrom leaves m_nEventID alone; the result is null when
// the kind cannot be created.
CGEvent* CGEvent::Clone() {
    CGEvent* clone = CreateEvent(m_nEventID);
    if (clone) clone->CopyFrom(this);
    return clone;
}

bool CGEvent::Save(CGFile& file) {
    {
        CGRecordWriter w(file, u"CGEvent::Save");
        w.WriteInt32(m_nEventID);
        w.WriteInt32(kBaseVersion);
        w.WriteBool32(m_blLOIDVariable);
        w.WriteInt32(m_nFrameAddr);
        w.WriteInt32(m_nEventHandler);
        w.WriteString(m_strFrameID);
        w.WriteString(m_strLOID);
        w.WriteString(m_strEventName);
        w.WriteBool32(m_blAvailableForDisabledLO);
        // The list is written as a count followed by a true presence word and a string for each
        // entry, and the loop stops once the writer fails.
        const uint32_t n = m_arrStrLOIDS.GetCount();
        w.WriteInt32(static_cast<int32_t>(n));
        for (uint32_t i = 0; i < n && w.Ok(); ++i) {
            w.WriteBool32(true);
            w.WriteString(*m_arrStrLOIDS.GetAt(i));
        }
        if (!w.Ok()) return false;
    }
    // Called after the writer's block has closed, so the kind's fields follow the base record.
    return SaveKind(file);
}

bool CGEvent::LoadAtDepth(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGEvent::Load";
    if (!CheckRecordDepth(depth, kMethod)) return false;
    {
        CGRecordReader r(file, kMethod);
        // A newer version is read with the layout of version 3, the newest one known here.
        int32_t version = r.ReadInt32();
        if (version > kBaseVersion) version = kBaseVersion;
        const bool variable = r.ReadBool32();
        const int32_t frameAddr = r.ReadInt32();
        const int32_t handler = r.ReadInt32();
        CGString frameID, loid, name;
        r.ReadString(frameID);
        r.ReadString(loid);
        r.ReadString(name);
        // Records older than version 2 have no flag, so the event counts as available.
        bool available = true;
        if (version >= 2) available = r.ReadBool32();
        CGStringArray ids;
        if (version >= 3) {
            // Each entry is at least its presence word.
            const int32_t n = r.ReadCount(4);
            for (int32_t i = 0; i < n && r.Ok(); ++i) {
                // An entry whose presence word is false is skipped and adds no string.
                if (!r.ReadBool32()) continue;
                CGString* s = new CGString;
                if (!r.ReadString(*s) || !ids.AddPointer(s)) {
                    delete s;
                    r.Fail(u"object id");
                }
            }
        }
        // Everything was read into locals, so on a bad record the event's base fields stay as they
        // were.
        if (!r.Ok()) return false;
        m_blLOIDVariable = variable;
        m_nFrameAddr = frameAddr;
        m_nEventHandler = handler;
        m_strFrameID = static_cast<CGString&&>(frameID);
        m_strLOID = static_cast<CGString&&>(loid);
        m_strEventName = static_cast<CGString&&>(name);
        m_blAvailableForDisabledLO = available;
        // The read strings move into m_arrStrLOIDS, and ids is then emptied with EraseAt rather
        // than Clear.
        m_arrStrLOIDS.Clear();
        for (uint32_t i = 0; i < ids.GetCount(); ++i)
            m_arrStrLOIDS.AddPointer(ids.GetAt(i));
        while (ids.GetCount())
            ids.EraseAt(ids.GetCount() - 1);
    }
    // A freshly loaded event starts unprocessed before its kind reads its own fields.
    m_blProcessed = false;
    return LoadKind(file, depth);
}

bool CGEvent::SaveKind(CGFile&) {
    return true;
}

bool CGEvent::LoadKind(CGFile&, int32_t) {
    return true;
}

void CGEvent::CopyFrom(CGEvent* source) {
    // Copying from itself or from null leaves the event unchanged.
    if (!source || source == this) return;
    m_nFrameAddr = source->m_nFrameAddr;
    m_nEventHandler = source->m_nEventHandler;
    m_blLOIDVariable = source->m_blLOIDVariable;
    m_strEventName.Assign(source->m_strEventName);
    m_strFrameID.Assign(source->m_strFrameID);
    m_strLOID.Assign(source->m_strLOID);
    m_blAvailableForDisabledLO = source->m_blAvailableForDisabledLO;
    m_nLVMHandlerIndex = source->m_nLVMHandlerIndex;
    // Source's ids are added as new strings after any ids this event already holds.
    const uint32_t n = source->m_arrStrLOIDS.GetCount();
    for (uint32_t i = 0; i < n; ++i)
        AddLOID(source->m_arrStrLOIDS.GetAt(i)->GetText());
}

// Fills out with only the address fields; the name and the id list are not part of it.
void CGEvent::GetAddress(CGEventAddress& out) const {
    out.nFrameAddr = m_nFrameAddr;
    out.nEventHandler = m_nEventHandler;
    out.blLOIDVariable = m_blLOIDVariable;
    out.strFrameID.Assign(m_strFrameID);
    out.strLOID.Assign(m_strLOID);
}

// Points the event at one fixed object in the inventory: frame path empty, handler LOID and a
// non-variable id.
void CGEvent::SetInventoryObjectAddress(const char16_t* objectId) {
    m_nFrameAddr = EGEFA_Inventory;
    m_nEventHandler = EGEH_LOID;
    m_strFrameID.Empty();
    m_strLOID.Assign(objectId);
    m_blLOIDVariable = false;
}

// A negative index gives null; other indices are passed to the array.
const CGString* CGEvent::GetLOIDAt(int32_t i) const {
    return i >= 0 ? m_arrStrLOIDS.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

// The string is freed again when the array refuses it, so false leaves the list unchanged.
bool CGEvent::AddLOID(const char16_t* id) {
    CGString* s = new CGString;
    s->Assign(id);
    if (m_arrStrLOIDS.AddPointer(s)) return true;
    delete s;
    return false;
}

void CGEvent::ClearLOIDs() {
    m_arrStrLOIDS.Clear();
}

// ---- Properties ----

constinit const CGParamRow CGEvent::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nEventID", EPT_STRING, u"CLSID").ReadOnly().Get([](CEditParams* self, void* out) {
        // The read-only CLSID row shows the kind's type name, empty for an id outside the table.
        const char16_t* name = GetEventTypeName(static_cast<CGEvent*>(self)->m_nEventID);
        static_cast<CGString*>(out)->Assign(name ? name : u"");
    }),
    ParamRow(u"m_strEventName", EPT_STRING, u"Event name").Member<&CGEvent::m_strEventName>(),
    ParamRow(u"m_nFrameAddr", EPT_ENUM, u"Frame Address")
        .Member<&CGEvent::m_nFrameAddr>()
        .Enum(kFrameAddrNames, kFrameAddrValues),
    ParamRow(u"m_nEventHandler", EPT_ENUM, u"Event Handler")
        .Member<&CGEvent::m_nEventHandler>()
        .Enum(kHandlerNames, kHandlerValues),
    ParamRow(u"m_strFrameID", EPT_STRING, u"Frame Path")
        .Member<&CGEvent::m_strFrameID>()
        .Editor(u"CGString_FramePath"),
    ParamRow(u"m_strLOID", EPT_STRING, u"Address ObjectID")
        .Member<&CGEvent::m_strLOID>()
        .Editor(u"CGString_ObjectName"),
    ParamRow(u"m_arrStrLOIDS", EPT_ARRAY, u"Array of AddrObjID").Editor(u"CGStringArray_ObjectsName"),
    ParamRow(u"m_blLOIDVariable", EPT_BOOL, u"Is AddressObjectID variable")
        .Member<&CGEvent::m_blLOIDVariable>(),
    ParamRow(u"m_blAvailableForDisabledLO", EPT_BOOL, u"Available For Disabled LO")
        .Member<&CGEvent::m_blAvailableForDisabledLO>(),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGEvent::s_paramTable = ParamTable(s_paramRows, nullptr);

// The id-list row has no member binding, so each array override below answers for kLOIDsName and
// passes every other name to the base class.
int32_t CGEvent::GetArrayElementType(const char16_t* name) {
    return IsLOIDs(name) ? EPT_STRING : CEditParams::GetArrayElementType(name);
}

int32_t CGEvent::GetArraySize(const char16_t* name) {
    return IsLOIDs(name) ? GetLOIDCount() : CEditParams::GetArraySize(name);
}

bool CGEvent::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsLOIDs(name)) return CEditParams::SetArrayElement(name, index, value);
    // Only string values within 0 to count - 1 are stored.
    if (value.m_nType != EPT_STRING || index < 0 || index >= GetLOIDCount()) return false;
    return m_arrStrLOIDS.GetAt(static_cast<uint32_t>(index))->Assign(value.m_strValue);
}

bool CGEvent::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsLOIDs(name)) return CEditParams::GetArrayElement(name, index, value);
    const CGString* s = GetLOIDAt(index);
    if (!s) return false;
    value.SetString(s->GetText());
    return true;
}

int32_t CGEvent::AddArrayElement(const char16_t* name) {
    if (!IsLOIDs(name)) return CEditParams::AddArrayElement(name);
    // The new empty id goes at the end, so its index is count - 1: with two ids it is 2. -1 means
    // the add failed.
    return AddLOID(u"") ? GetLOIDCount() - 1 : -1;
}

bool CGEvent::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsLOIDs(name)) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrStrLOIDS.DeleteAt(static_cast<uint32_t>(index));
}

bool CGEvent::ClearArray(const char16_t* name) {
    if (!IsLOIDs(name)) return CEditParams::ClearArray(name);
    m_arrStrLOIDS.Clear();
    return true;
}

bool CGEvent::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsLOIDs(name)) return CEditParams::SwapArrayElements(name, i, j);
    // Both indices must lie within 0 to count - 1 before the array swaps them.
    if (i < 0 || j < 0 || i >= GetLOIDCount() || j >= GetLOIDCount()) return false;
    return m_arrStrLOIDS.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

} // namespace DI20
