/*
 * Implements the four flight event kinds and the part they share. Each constructor sets the kind's
 * default ids, and each CopyFrom copies the base through CopyBaseFrom, then the kind's own fields,
 * then the shared fields through CopyFlightFields. Each SaveKind writes a versioned record: the
 * kind's leading fields, the four flight flags, then SaveFlightEvents, whose three event lists go
 * to the file between the writer's fields. LoadKind reads in the same order, and the record's
 * version decides which later parts exist. The property rows come from shared macros, so every
 * kind lists the flight rows in one order.
 */
#include "engine/events/events_transfer.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"

namespace DI20 {

namespace {

// These names serve both as EPT_ARRAY property rows and as the keys FindEventList matches, so
// renaming one constant changes both together.
constexpr const char16_t* kStartListName = u"m_arrOnStartEventsExt";
constexpr const char16_t* kFlyListName = u"m_arrOnFlyEventsExt";
constexpr const char16_t* kDropListName = u"m_arrOnDropEventsExt";

// Each names array pairs index by index with the values array below it, so the two must keep the
// same length and order.
constexpr const char16_t* kExecNames[] = {u"Not Execute", u"Add Events", u"Replace Events"};
constexpr int32_t kExecValues[] = {EGEE_NotExecute, EGEE_AddEvents, EGEE_ReplaceEvents};
constexpr const char16_t* kAddrNames[] = {u"Default", u"By Object ID"};
constexpr int32_t kAddrValues[] = {EGRA_Default, EGRA_ByObjectID};
constexpr const char16_t* kPosTypeNames[] = {u"First", u"Center", u"Last"};
constexpr int32_t kPosTypeValues[] = {EGIP_First, EGIP_Center, EGIP_Last};

// Editor names attached to the id string rows below.
constexpr const char16_t* kObjectName = u"CGString_ObjectName";
constexpr const char16_t* kTemplateObject = u"CGString_TemplateObjectName";

// The destination is emptied before the clones are appended, so it ends with exactly one clone per
// source event, and an empty source leaves it empty.
void CloneEventsInto(TRefArray<CGEvent>& dest, const TRefArray<CGEvent>& source) {
    dest.ReleaseItems();
    dest.AppendClones(source);
}

} // namespace

// The rows every flight event lists after its own leading fields, in this order.
#define DI20_FLIGHT_ROWS(Class)                                                                              \
    ParamRow(u"m_blDelFlyLO", EPT_BOOL, u"Delete Flying Object").Member<&Class::m_blDelFlyLO>(),             \
        ParamRow(u"m_blCloneFlyLO", EPT_BOOL, u"Clone Flying Object").Member<&Class::m_blCloneFlyLO>(),      \
        ParamRow(u"m_blRotateFlyLO", EPT_BOOL, u"Rotate Flying Object").Member<&Class::m_blRotateFlyLO>(),   \
        ParamRow(u"m_blScaleFlyLO", EPT_BOOL, u"Scale Flying Object").Member<&Class::m_blScaleFlyLO>()

// Each exec-type row comes just before its list row. The list rows have no member binding and are
// found by name, matching the names FindEventList resolves.
#define DI20_FLIGHT_LIST_ROWS(Class)                                                                         \
    ParamRow(u"m_nOnStartEventExec", EPT_ENUM, u"Extended OnStartEvents Exec Type")                          \
        .Member<&Class::m_nOnStartEventExec>()                                                               \
        .Enum(kExecNames, kExecValues),                                                                      \
        ParamRow(kStartListName, EPT_ARRAY, u"Extended OnStartEvents"),                                      \
        ParamRow(u"m_nOnFlyEventExec", EPT_ENUM, u"Extended OnFlyEvents Exec Type")                          \
            .Member<&Class::m_nOnFlyEventExec>()                                                             \
            .Enum(kExecNames, kExecValues),                                                                  \
        ParamRow(kFlyListName, EPT_ARRAY, u"Extended OnFlyEvents"),                                          \
        ParamRow(u"m_nOnDropEventExec", EPT_ENUM, u"Extended OnDropEvents Exec Type")                        \
            .Member<&Class::m_nOnDropEventExec>()                                                            \
            .Enum(kExecNames, kExecValues),                                                                  \
        ParamRow(kDropListName, EPT_ARRAY, u"Extended OnDropEvents"),                                        \
        ParamRow(u"m_nSysReplaceLOAddr", EPT_ENUM, u"Sys ReplaceLO Addr")                                    \
            .Member<&Class::m_nSysReplaceLOAddr>()                                                           \
            .Enum(kAddrNames, kAddrValues),                                                                  \
        ParamRow(u"m_strSysReplaceLOID", EPT_STRING, u"SysReplaceLOID")                                      \
            .Member<&Class::m_strSysReplaceLOID>()                                                           \
            .Editor(kTemplateObject)

// The rows of the fields some flight kinds share.
#define DI20_NEW_AND_FLY_ROWS(Class)                                                                         \
    ParamRow(u"m_strNewLOID", EPT_STRING, u"New ObjID").Member<&Class::m_strNewLOID>().Editor(kObjectName),  \
        ParamRow(u"m_strFlyLOID", EPT_STRING, u"Flying ObjID")                                               \
            .Member<&Class::m_strFlyLOID>()                                                                  \
            .Editor(kObjectName)

// Only the two replace kinds have m_blDelReplacedLO, and only the two inventory kinds use
// DI20_INV_POS_ROW below.
#define DI20_DEL_REPLACED_ROW(Class)                                                                         \
    ParamRow(u"m_blDelReplacedLO", EPT_BOOL, u"Delete Replaced Object").Member<&Class::m_blDelReplacedLO>()

#define DI20_INV_POS_ROW(Class)                                                                              \
    ParamRow(u"m_nInvPosType", EPT_ENUM, u"Pos Type")                                                        \
        .Member<&Class::m_nInvPosType>()                                                                     \
        .Enum(kPosTypeNames, kPosTypeValues)

// ---- The shared part ----

CGFlightEvent::CGFlightEvent(int32_t typeId, const char16_t* name) : TEventListArrays(typeId) {
    // The name passed by each kind becomes the event's name, and every flight kind starts in the
    // System handler mode.
    m_strEventName.Assign(name);
    m_nEventHandler = EGEH_System;
    // Each extension list grows eight slots at a time.
    m_arrOnStartEventsExt.SetGrowStep(8);
    m_arrOnFlyEventsExt.SetGrowStep(8);
    m_arrOnDropEventsExt.SetGrowStep(8);
}

CGFlightEvent::~CGFlightEvent() {
    // Drops the references the three lists hold on their events.
    ReleaseEventLists();
}

void CGFlightEvent::ReleaseEventLists() {
    m_arrOnStartEventsExt.ReleaseAll();
    m_arrOnFlyEventsExt.ReleaseAll();
    m_arrOnDropEventsExt.ReleaseAll();
}

// The order of the checks does not matter because the three names differ, and an unknown name gets
// null so the caller can try elsewhere.
TRefArray<CGEvent>* CGFlightEvent::FindEventList(const char16_t* name) {
    if (ParamNamesEqual(name, kStartListName)) return &m_arrOnStartEventsExt;
    if (ParamNamesEqual(name, kFlyListName)) return &m_arrOnFlyEventsExt;
    if (ParamNamesEqual(name, kDropListName)) return &m_arrOnDropEventsExt;
    return nullptr;
}

// Covers only the CGFlightEvent fields. Each kind's CopyFrom copies its own fields and calls this
// after CopyBaseFrom succeeds.
void CGFlightEvent::CopyFlightFields(const CGFlightEvent& source) {
    m_blDelFlyLO = source.m_blDelFlyLO;
    m_blCloneFlyLO = source.m_blCloneFlyLO;
    m_blRotateFlyLO = source.m_blRotateFlyLO;
    m_blScaleFlyLO = source.m_blScaleFlyLO;
    m_nOnStartEventExec = source.m_nOnStartEventExec;
    m_nOnFlyEventExec = source.m_nOnFlyEventExec;
    m_nOnDropEventExec = source.m_nOnDropEventExec;
    CloneEventsInto(m_arrOnStartEventsExt, source.m_arrOnStartEventsExt);
    CloneEventsInto(m_arrOnFlyEventsExt, source.m_arrOnFlyEventsExt);
    CloneEventsInto(m_arrOnDropEventsExt, source.m_arrOnDropEventsExt);
    m_nSysReplaceLOAddr = source.m_nSysReplaceLOAddr;
    // The string is assigned, not shared, so the copy's id can change without touching the source.
    m_strSysReplaceLOID.Assign(source.m_strSysReplaceLOID);
}

bool CGFlightEvent::SaveList(TRefArray<CGEvent>& list, CGFile& file, const char16_t* method) {
    return event_list_params::SaveEvents(list, file, method);
}

bool CGFlightEvent::LoadList(TRefArray<CGEvent>& list, CGFile& file, int32_t depth, const char16_t* method) {
    // Emptying first makes a load replace the list's contents instead of appending to events
    // already there.
    list.ReleaseItems();
    // The list is one level below the event that holds it.
    return event_list_params::LoadEvents(list, file, depth + 1, method);
}

// One byte per flag in the order delete, clone, rotate, scale. ReadFlightFlags must read them in
// the same order.
void CGFlightEvent::WriteFlightFlags(CGRecordWriter& w) const {
    w.WriteBool8(m_blDelFlyLO);
    w.WriteBool8(m_blCloneFlyLO);
    w.WriteBool8(m_blRotateFlyLO);
    w.WriteBool8(m_blScaleFlyLO);
}

void CGFlightEvent::ReadFlightFlags(CGRecordReader& r) {
    m_blDelFlyLO = r.ReadBool8();
    m_blCloneFlyLO = r.ReadBool8();
    m_blRotateFlyLO = r.ReadBool8();
    m_blScaleFlyLO = r.ReadBool8();
}

// Stored order: fly exec, drop exec, fly list, drop list, start exec, start list, replace address,
// replace id. The lists are written to the file directly rather than through w, so w.Ok() is
// checked before each list write, and a failed fly list skips the drop list.
bool CGFlightEvent::SaveFlightEvents(CGRecordWriter& w, CGFile& file, const char16_t* method) {
    w.WriteInt32(m_nOnFlyEventExec);
    w.WriteInt32(m_nOnDropEventExec);
    if (!w.Ok() || !SaveList(m_arrOnFlyEventsExt, file, method) ||
        !SaveList(m_arrOnDropEventsExt, file, method))
        return false;
    w.WriteInt32(m_nOnStartEventExec);
    if (!w.Ok() || !SaveList(m_arrOnStartEventsExt, file, method)) return false;
    w.WriteInt32(m_nSysReplaceLOAddr);
    w.WriteString(m_strSysReplaceLOID);
    return w.Ok();
}

// flyAndDrop gates the fly and drop exec types and lists, and start gates the start exec type,
// start list, address and id. Any part that is skipped keeps its current value, which after
// construction is the default. The fixed kinds pass version > 1 and version > 2, so start never
// comes without fly and drop: a version 2 record reads fly and drop only.
bool CGFlightEvent::LoadFlightEvents(CGRecordReader& r, CGFile& file, int32_t depth, bool flyAndDrop,
                                     bool start, const char16_t* method) {
    if (flyAndDrop) {
        m_nOnFlyEventExec = r.ReadInt32();
        m_nOnDropEventExec = r.ReadInt32();
        if (!r.Ok() || !LoadList(m_arrOnFlyEventsExt, file, depth, method) ||
            !LoadList(m_arrOnDropEventsExt, file, depth, method))
            return false;
    }
    if (start) {
        m_nOnStartEventExec = r.ReadInt32();
        if (!r.Ok() || !LoadList(m_arrOnStartEventsExt, file, depth, method)) return false;
        m_nSysReplaceLOAddr = r.ReadInt32();
        r.ReadString(m_strSysReplaceLOID);
    }
    // Reports the reader's state after the last read, so a failed string read also fails the load.
    return r.Ok();
}

// ---- Replace object ----

CGReplaceLOEvent::CGReplaceLOEvent() : CGFlightEvent(EGLEID_ReplaceLOEvent, u"replace_obj_event_") {
    // Default ids for a new event. A load or copy overwrites them.
    m_strReplacedLOID.Assign(u"Silhouette Object");
    m_strNewLOID.Assign(u"Icon Object");
    m_strFlyLOID.Assign(u"Fly Object");
}

void CGReplaceLOEvent::CopyFrom(CGEvent* source) {
    // A null result returns at once, leaving every field of this event unchanged.
    const CGReplaceLOEvent* s = CopyBaseFrom<CGReplaceLOEvent>(source);
    if (!s) return;
    m_strReplacedLOID.Assign(s->m_strReplacedLOID);
    m_strNewLOID.Assign(s->m_strNewLOID);
    m_strFlyLOID.Assign(s->m_strFlyLOID);
    m_blDelReplacedLO = s->m_blDelReplacedLO;
    CopyFlightFields(*s);
}

bool CGReplaceLOEvent::SaveKind(CGFile& file) {
    constexpr const char16_t* kMethod = u"CGReplaceLOEvent::Save";
    CGRecordWriter w(file, kMethod);
    // Version 3 is always written. A version 1 record ends after the flags, version 2 adds the fly
    // and drop part, and version 3 adds the start part with the replace address.
    w.WriteInt32(3);
    w.WriteString(m_strReplacedLOID);
    w.WriteString(m_strNewLOID);
    w.WriteString(m_strFlyLOID);
    w.WriteBool8(m_blDelReplacedLO);
    WriteFlightFlags(w);
    return SaveFlightEvents(w, file, kMethod);
}

bool CGReplaceLOEvent::LoadKind(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGReplaceLOEvent::Load";
    CGRecordReader r(file, kMethod);
    // Example: version 2 passes flyAndDrop true and start false, so m_nOnStartEventExec, the start
    // list and the replace address keep their prior values.
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strReplacedLOID);
    r.ReadString(m_strNewLOID);
    r.ReadString(m_strFlyLOID);
    m_blDelReplacedLO = r.ReadBool8();
    ReadFlightFlags(r);
    return LoadFlightEvents(r, file, depth, version > 1, version > 2, kMethod);
}

// The rows run from a section start to its matching end. The table passes CGEvent's table as its
// second argument.
constinit const CGParamRow CGReplaceLOEvent::s_paramRows[] = {
    ParamSection(u"ReplaceLO properties"),
    ParamRow(u"m_strReplacedLOID", EPT_STRING, u"Replaced ObjID")
        .Member<&CGReplaceLOEvent::m_strReplacedLOID>()
        .Editor(kObjectName),
    DI20_NEW_AND_FLY_ROWS(CGReplaceLOEvent),
    DI20_DEL_REPLACED_ROW(CGReplaceLOEvent),
    DI20_FLIGHT_ROWS(CGReplaceLOEvent),
    DI20_FLIGHT_LIST_ROWS(CGReplaceLOEvent),
    ParamSectionEnd(u"__ReplaceLO properties"),
};
constinit const CGParamTable CGReplaceLOEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Auto replace object ----

CGAutoReplaceLOEvent::CGAutoReplaceLOEvent()
    : CGFlightEvent(EGLEID_AutoReplaceLOEvent, u"autoreplace_obj_event_") {
    // Default suffix texts. A load or copy overwrites them.
    m_strReplacedLOIDSuff.Assign(u"Silhouette Suffix");
    m_strNewLOIDSuff.Assign(u"Icon Suffix");
}

void CGAutoReplaceLOEvent::CopyFrom(CGEvent* source) {
    const CGAutoReplaceLOEvent* s = CopyBaseFrom<CGAutoReplaceLOEvent>(source);
    if (!s) return;
    m_strReplacedLOIDSuff.Assign(s->m_strReplacedLOIDSuff);
    m_strNewLOIDSuff.Assign(s->m_strNewLOIDSuff);
    m_blCutPrefix = s->m_blCutPrefix;
    m_blDelReplacedLO = s->m_blDelReplacedLO;
    m_strISpyListContainerID.Assign(s->m_strISpyListContainerID);
    CopyFlightFields(*s);
}

bool CGAutoReplaceLOEvent::SaveKind(CGFile& file) {
    constexpr const char16_t* kMethod = u"CGAutoReplaceLOEvent::Save";
    CGRecordWriter w(file, kMethod);
    // Unlike the fixed replace kind, this record always holds the full flight event part. The
    // version governs only the two trailing fields.
    w.WriteInt32(3);
    w.WriteString(m_strReplacedLOIDSuff);
    w.WriteString(m_strNewLOIDSuff);
    w.WriteBool8(m_blDelReplacedLO);
    WriteFlightFlags(w);
    // A failed flight part returns before the trailing fields, so they are written only after all
    // three lists.
    if (!SaveFlightEvents(w, file, kMethod)) return false;
    w.WriteBool8(m_blCutPrefix);
    w.WriteString(m_strISpyListContainerID);
    return w.Ok();
}

bool CGAutoReplaceLOEvent::LoadKind(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGAutoReplaceLOEvent::Load";
    CGRecordReader r(file, kMethod);
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strReplacedLOIDSuff);
    r.ReadString(m_strNewLOIDSuff);
    m_blDelReplacedLO = r.ReadBool8();
    ReadFlightFlags(r);
    // Passes true for both parts whatever the version, because every version of this record stores
    // them.
    if (!LoadFlightEvents(r, file, depth, true, true, kMethod)) return false;
    // Example: in a version 1 record neither trailing field is read, so m_blCutPrefix keeps its
    // default true and the container id stays as it was.
    if (version > 1) m_blCutPrefix = r.ReadBool8();
    if (version > 2) r.ReadString(m_strISpyListContainerID);
    return r.Ok();
}

// The ISpy container row comes after the flight list rows, which puts the newest field last in the
// property table.
constinit const CGParamRow CGAutoReplaceLOEvent::s_paramRows[] = {
    ParamSection(u"AutoReplaceLO properties"),
    ParamRow(u"m_strReplacedLOIDSuff", EPT_STRING, u"Replaced Obj Suffix")
        .Member<&CGAutoReplaceLOEvent::m_strReplacedLOIDSuff>(),
    ParamRow(u"m_strNewLOIDSuff", EPT_STRING, u"New Obj Suffix")
        .Member<&CGAutoReplaceLOEvent::m_strNewLOIDSuff>(),
    ParamRow(u"m_blCutPrefix", EPT_BOOL, u"Cut Prefix").Member<&CGAutoReplaceLOEvent::m_blCutPrefix>(),
    DI20_DEL_REPLACED_ROW(CGAutoReplaceLOEvent),
    DI20_FLIGHT_ROWS(CGAutoReplaceLOEvent),
    DI20_FLIGHT_LIST_ROWS(CGAutoReplaceLOEvent),
    ParamRow(u"m_strISpyListContainerID", EPT_STRING, u"ISpyList Container")
        .Member<&CGAutoReplaceLOEvent::m_strISpyListContainerID>()
        .Editor(kObjectName),
    ParamSectionEnd(u"__AutoReplaceLO properties"),
};
constinit const CGParamTable CGAutoReplaceLOEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Add to inventory ----

CGAddToInventoryEvent::CGAddToInventoryEvent()
    : CGFlightEvent(EGLEID_AddToInventoryEvent, u"add_to_inv_obj_event_") {
    // Default ids for a new event. A load or copy overwrites them.
    m_strNewLOID.Assign(u"Icon Object");
    m_strFlyLOID.Assign(u"Fly Object");
}

void CGAddToInventoryEvent::CopyFrom(CGEvent* source) {
    const CGAddToInventoryEvent* s = CopyBaseFrom<CGAddToInventoryEvent>(source);
    if (!s) return;
    m_strNewLOID.Assign(s->m_strNewLOID);
    m_strFlyLOID.Assign(s->m_strFlyLOID);
    m_nInvPosType = s->m_nInvPosType;
    CopyFlightFields(*s);
}

bool CGAddToInventoryEvent::SaveKind(CGFile& file) {
    constexpr const char16_t* kMethod = u"CGAddToInventoryEvent::Save";
    CGRecordWriter w(file, kMethod);
    // Stored order: new id, fly id, the flags, the position type, then the flight event part. It
    // differs from the replace kind, which writes the flags last among its own fields.
    w.WriteInt32(3);
    w.WriteString(m_strNewLOID);
    w.WriteString(m_strFlyLOID);
    WriteFlightFlags(w);
    w.WriteInt32(m_nInvPosType);
    return SaveFlightEvents(w, file, kMethod);
}

bool CGAddToInventoryEvent::LoadKind(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGAddToInventoryEvent::Load";
    CGRecordReader r(file, kMethod);
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strNewLOID);
    r.ReadString(m_strFlyLOID);
    ReadFlightFlags(r);
    // The position type is read as a raw int32 with no check against the EGIP values.
    m_nInvPosType = r.ReadInt32();
    return LoadFlightEvents(r, file, depth, version > 1, version > 2, kMethod);
}

constinit const CGParamRow CGAddToInventoryEvent::s_paramRows[] = {
    ParamSection(u"AddToInventory properties"),   DI20_NEW_AND_FLY_ROWS(CGAddToInventoryEvent),
    DI20_FLIGHT_ROWS(CGAddToInventoryEvent),      DI20_INV_POS_ROW(CGAddToInventoryEvent),
    DI20_FLIGHT_LIST_ROWS(CGAddToInventoryEvent), ParamSectionEnd(u"__AddToInventory properties"),
};
constinit const CGParamTable CGAddToInventoryEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Auto add to inventory ----

CGAutoAddToInventoryEvent::CGAutoAddToInventoryEvent()
    : CGFlightEvent(EGLEID_AutoAddToInventoryEvent, u"autoadd_to_inv_obj_event_") {
    // Default suffix for a new event. A load or copy overwrites it.
    m_strNewLOIDSuff.Assign(u"Icon Obj Suffix");
}

void CGAutoAddToInventoryEvent::CopyFrom(CGEvent* source) {
    const CGAutoAddToInventoryEvent* s = CopyBaseFrom<CGAutoAddToInventoryEvent>(source);
    if (!s) return;
    m_strNewLOIDSuff.Assign(s->m_strNewLOIDSuff);
    m_nInvPosType = s->m_nInvPosType;
    CopyFlightFields(*s);
}

bool CGAutoAddToInventoryEvent::SaveKind(CGFile& file) {
    constexpr const char16_t* kMethod = u"CGAutoAddToInventoryEvent::Save";
    CGRecordWriter w(file, kMethod);
    // This kind writes version 1, and its reader accepts the full layout for any version.
    w.WriteInt32(1);
    w.WriteString(m_strNewLOIDSuff);
    WriteFlightFlags(w);
    w.WriteInt32(m_nInvPosType);
    return SaveFlightEvents(w, file, kMethod);
}

bool CGAutoAddToInventoryEvent::LoadKind(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGAutoAddToInventoryEvent::Load";
    CGRecordReader r(file, kMethod);
    r.ReadInt32(); // version: the record is read whole whatever it says
    r.ReadString(m_strNewLOIDSuff);
    ReadFlightFlags(r);
    m_nInvPosType = r.ReadInt32();
    // Both flight parts are always read, matching the unconditional SaveFlightEvents in SaveKind.
    return LoadFlightEvents(r, file, depth, true, true, kMethod);
}

// Unlike the replace kinds, this kind's suffix row uses the object-name editor.
constinit const CGParamRow CGAutoAddToInventoryEvent::s_paramRows[] = {
    ParamSection(u"AutoAddToInventory properties"),
    ParamRow(u"m_strNewLOIDSuff", EPT_STRING, u"New Obj Suffix")
        .Member<&CGAutoAddToInventoryEvent::m_strNewLOIDSuff>()
        .Editor(kObjectName),
    DI20_FLIGHT_ROWS(CGAutoAddToInventoryEvent),
    DI20_INV_POS_ROW(CGAutoAddToInventoryEvent),
    DI20_FLIGHT_LIST_ROWS(CGAutoAddToInventoryEvent),
    ParamSectionEnd(u"__AutoAddToInventory properties"),
};
// Chained to CGEvent's table in the same way as the other three kinds.
constinit const CGParamTable CGAutoAddToInventoryEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

#undef DI20_FLIGHT_ROWS
#undef DI20_FLIGHT_LIST_ROWS
#undef DI20_NEW_AND_FLY_ROWS
#undef DI20_DEL_REPLACED_ROW
#undef DI20_INV_POS_ROW

// Example: for id "a_b_c" the last '_' is at 3, which leaves "a_b", and with cut the last '_' of
// that is at 1, which leaves "b". For id "abc" both searches fail and the result stays "abc".
void CGAutoReplaceLOEvent::MakeBaseID(CGString& out, const char16_t* id, bool cut) {
    out.Assign(id);
    const int32_t last = out.ReverseFind(u'_');
    // Drops the last '_' itself along with everything after it.
    if (last >= 0) out.Truncate(last);
    if (!cut) return;
    const int32_t prefix = out.ReverseFind(u'_');
    // With no second '_', the truncated id is kept whole.
    if (prefix < 0) return;
    CGString rest;
    // The tail is first copied into rest, so out is not assigned from its own text.
    rest.Assign(out.GetText() + prefix + 1);
    out.Assign(rest);
}

} // namespace DI20
