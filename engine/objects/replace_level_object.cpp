// The system-handler and replace level objects.
#include "engine/objects/replace_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"
#include "engine/objects/object_event_lists.h"

namespace DI20 {

namespace {
// Record layouts written after the base class's record: the system handler's version is written
// but never checked on load, while the replace record gates its later fields by version.
constexpr int32_t kSysHandlerVersion = 1;
constexpr int32_t kReplaceVersion = 3;
} // namespace

// ---- System handler ----

CGSysHandlerLevelObject::CGSysHandlerLevelObject() {
    // Load overwrites this prefix with the stored ID, so it only survives on objects that are
    // never loaded or renamed.
    m_nCLSID = EGLevObjCLSID_SysHandler;
    m_strID.Assign(u"sys_");
}

bool CGSysHandlerLevelObject::Save(CGFile& file) {
    // The base record comes first and this one follows it, so Load must read them in the same
    // order; a failed base write stops here before anything of this class is written.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSysHandlerLevelObject::Save");
    w.WriteInt32(kSysHandlerVersion);
    w.WriteString(m_strID);
    // Stored as a 32-bit bool here, while the replace record below stores its bools in 8 bits;
    // Load must use the matching widths.
    w.WriteBool32(m_blEnable);
    return w.Ok();
}

bool CGSysHandlerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGSysHandlerLevelObject::Load");
    // The value is read only to move past it; no layout depends on it.
    r.ReadInt32(); // the version: there has only ever been one layout
    r.ReadString(m_strID);
    // Runs once the stored ID has replaced m_strID, before the remaining fields are read.
    NoteNameChange();
    m_blEnable = r.ReadBool32();
    return r.Ok();
}

void CGSysHandlerLevelObject::CopyFrom(CGLevelObject* source) {
    CGLevelObject::CopyFrom(source);
    CGSysHandlerLevelObject* other = dynamic_cast<CGSysHandlerLevelObject*>(source);
    // A source of another class copies only the base part, and copying onto itself is skipped.
    if (other && other != this) m_blEnable = other->m_blEnable;
}

const CGParamTable* CGSysHandlerLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGSysHandlerLevelObject::s_paramRows[] = {
    ParamSection(u"SysHandler Level Object"),
    ParamRow(u"m_blEnable", EPT_BOOL, u"Enable").Member<&CGSysHandlerLevelObject::m_blEnable>(),
    ParamSectionEnd(u"__SysHandler Level Object"),
};
// The table chains to the level object's table, so name lookups also reach the base class's rows.
constinit const CGParamTable CGSysHandlerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

// ---- Replace object ----

CGReplaceLevelObject::CGReplaceLevelObject() {
    m_nCLSID = EGLevObjCLSID_Replace;
    m_strID.Assign(u"replace_");
}

// The three lists hold references to their events, which are released here.
CGReplaceLevelObject::~CGReplaceLevelObject() {
    m_arrOnStartEvents.ReleaseAll();
    m_arrOnFlyEvents.ReleaseAll();
    m_arrOnDropEvents.ReleaseAll();
}

CGReplaceLevelObject* CGReplaceLevelObject::Clone() {
    // A fresh object's event lists are empty, so CopyFrom's appending leaves exactly clones of
    // this object's events.
    CGReplaceLevelObject* clone = new CGReplaceLevelObject;
    clone->CopyFrom(this);
    return clone;
}

void CGReplaceLevelObject::CopyFrom(CGLevelObject* source) {
    CGSysHandlerLevelObject::CopyFrom(source);
    CGReplaceLevelObject* other = dynamic_cast<CGReplaceLevelObject*>(source);
    if (!other || other == this) return;
    m_arrOnStartEvents.AppendClones(other->m_arrOnStartEvents);
    m_arrOnFlyEvents.AppendClones(other->m_arrOnFlyEvents);
    m_arrOnDropEvents.AppendClones(other->m_arrOnDropEvents);
    m_blFlySin = other->m_blFlySin;
    m_fFlyingSpeed = other->m_fFlyingSpeed;
    m_fAngleSpeed = other->m_fAngleSpeed;
    m_nFlyLOFlagsOn = other->m_nFlyLOFlagsOn;
    m_nFlyLOFlagsOff = other->m_nFlyLOFlagsOff;
    m_nFlyLOAvailableFlagsOn = other->m_nFlyLOAvailableFlagsOn;
    m_nFlyLOAvailableFlagsOff = other->m_nFlyLOAvailableFlagsOff;
    m_blScale = other->m_blScale;
    m_blFly = other->m_blFly;
}

bool CGReplaceLevelObject::Save(CGFile& file) {
    if (!CGSysHandlerLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGReplaceLevelObject::Save");
    // Write order must match Load field for field: the three event lists, then the flight fields,
    // with m_blScale and m_blFly last because later layouts added them.
    w.WriteInt32(kReplaceVersion);
    object_event_lists::Write(w, file, m_arrOnStartEvents);
    object_event_lists::Write(w, file, m_arrOnFlyEvents);
    object_event_lists::Write(w, file, m_arrOnDropEvents);
    w.WriteBool8(m_blFlySin);
    w.WriteFloat(m_fFlyingSpeed);
    w.WriteFloat(m_fAngleSpeed);
    w.WriteUInt32(m_nFlyLOFlagsOn);
    w.WriteUInt32(m_nFlyLOFlagsOff);
    w.WriteUInt32(m_nFlyLOAvailableFlagsOn);
    w.WriteUInt32(m_nFlyLOAvailableFlagsOff);
    w.WriteBool8(m_blScale);
    w.WriteBool8(m_blFly);
    return w.Ok();
}

bool CGReplaceLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGSysHandlerLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGReplaceLevelObject::Load");
    // Version 1 ends after the four flag words, 2 adds m_blScale and 3 adds m_blFly; a field
    // missing from an older record keeps its current value, which on a freshly built object is the
    // default true.
    const int32_t version = r.ReadVersion(kReplaceVersion);
    object_event_lists::Read(r, file, m_arrOnStartEvents);
    object_event_lists::Read(r, file, m_arrOnFlyEvents);
    object_event_lists::Read(r, file, m_arrOnDropEvents);
    m_blFlySin = r.ReadBool8();
    m_fFlyingSpeed = r.ReadFloat();
    m_fAngleSpeed = r.ReadFloat();
    m_nFlyLOFlagsOn = r.ReadUInt32();
    m_nFlyLOFlagsOff = r.ReadUInt32();
    m_nFlyLOAvailableFlagsOn = r.ReadUInt32();
    m_nFlyLOAvailableFlagsOff = r.ReadUInt32();
    if (version >= 2) m_blScale = r.ReadBool8();
    if (version >= 3) m_blFly = r.ReadBool8();
    return r.Ok();
}

bool CGReplaceLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Only this class's own flag sets: the base's flag words have setters of their own.
    const CGParamRow* row = FindParamRow(&s_paramTable, name);
    // The row is found in the chained table, so a row of the system handler or level object lies
    // outside this class's array and falls through to the base's SetParam even if it is a flag
    // set.
    const bool own = row >= s_paramRows && row < s_paramRows + s_paramTable.nCount;
    // An int is rewrapped as a flags value with the same bits (int 5 becomes flags 5) so that
    // WriteParamRow accepts it for the flag row.
    if (own && row->nType == EPT_FLAGS && value.m_nType == EPT_INT) {
        CEditParamValue flags;
        flags.m_nType = EPT_FLAGS;
        flags.m_nValue = value.m_nValue;
        return WriteParamRow(this, *row, flags);
    }
    return CGSysHandlerLevelObject::SetParam(name, value);
}

// ---- Event-list array operations ----

TRefArray<CGEvent>* CGReplaceLevelObject::FindEventList(const char16_t* name) {
    // These names match the three EPT_ARRAY rows, which have no Member binding, so the array
    // operations reach the lists only through this lookup.
    if (ParamNamesEqual(name, u"m_arrOnStartEvents")) return &m_arrOnStartEvents;
    if (ParamNamesEqual(name, u"m_arrOnFlyEvents")) return &m_arrOnFlyEvents;
    if (ParamNamesEqual(name, u"m_arrOnDropEvents")) return &m_arrOnDropEvents;
    return nullptr;
}

// ---- Properties ----

const CGParamTable* CGReplaceLevelObject::GetParamTable() {
    return &s_paramTable;
}

// This section's rows come before the chained rows of the system handler and level object.
constinit const CGParamRow CGReplaceLevelObject::s_paramRows[] = {
    ParamSection(u"Replace Level Object"),
    ParamRow(u"m_arrOnStartEvents", EPT_ARRAY, u"Array of start events"),
    ParamRow(u"m_arrOnFlyEvents", EPT_ARRAY, u"Array of flight events"),
    ParamRow(u"m_arrOnDropEvents", EPT_ARRAY, u"Array of drop events"),
    ParamRow(u"m_blFlySin", EPT_BOOL, u"Sin change speed").Member<&CGReplaceLevelObject::m_blFlySin>(),
    ParamRow(u"m_fFlyingSpeed", EPT_FLOAT, u"Flying Speed").Member<&CGReplaceLevelObject::m_fFlyingSpeed>(),
    ParamRow(u"m_fAngleSpeed", EPT_FLOAT, u"Angle Speed").Member<&CGReplaceLevelObject::m_fAngleSpeed>(),
    ParamRow(u"m_blScale", EPT_BOOL, u"Enable Scale State").Member<&CGReplaceLevelObject::m_blScale>(),
    ParamRow(u"m_blFly", EPT_BOOL, u"Enable Fly State").Member<&CGReplaceLevelObject::m_blFly>(),
    ParamRow(u"m_nFlyLOFlagsOn", EPT_FLAGS, u"On Drop FlyLO flags ON")
        .Member<&CGReplaceLevelObject::m_nFlyLOFlagsOn>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"m_nFlyLOFlagsOff", EPT_FLAGS, u"On Drop FlyLO flags OFF")
        .Member<&CGReplaceLevelObject::m_nFlyLOFlagsOff>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"m_nFlyLOAvailableFlagsOn", EPT_FLAGS, u"On Drop FlyLO available flags ON")
        .Member<&CGReplaceLevelObject::m_nFlyLOAvailableFlagsOn>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"m_nFlyLOAvailableFlagsOff", EPT_FLAGS, u"On Drop FlyLO available flags OFF")
        .Member<&CGReplaceLevelObject::m_nFlyLOAvailableFlagsOff>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"str_help", EPT_HELP_TEXT, u"Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(u"Имя по умолчанию replace_default");
    }),
    ParamSectionEnd(u"__Replace Level Object"),
};
// The chain runs from here to the system handler's table and then to the level object's.
constinit const CGParamTable CGReplaceLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGSysHandlerLevelObject::s_paramTable);

} // namespace DI20
