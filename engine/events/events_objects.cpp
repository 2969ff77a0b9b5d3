/*
 * Implements copying, record saving and loading, and editor property rows for the
 * create-particle-system, counter, logic-variable, move and clone-template events. Each CopyFrom
 * lets CopyBaseFrom handle the shared event part and then copies the kind's own fields. Each
 * SaveKind writes a version number and then the fields through a CGRecordWriter, and the matching
 * LoadKind reads them back in the same order, skipping any field newer than the record's version.
 * Save and load report the writer's or reader's Ok() state after all steps. Every property table
 * names CGEvent::s_paramTable as its parent.
 */
#include "engine/events/events_objects.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace {

// These are 180/pi and pi/180; the AngleZ property row uses them to convert between the radians
// CGMoveEvent stores and the degrees the editor shows.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;

// Each name array pairs by index with the value array after it for the Enum or Flags rows below,
// so both arrays must keep the same length and order.
constexpr const char16_t* kCounterOpNames[] = {u"Add", u"Set"};
constexpr int32_t kCounterOpValues[] = {CGCounterEvent::OpAdd, CGCounterEvent::OpSet};

// Names follow the editor's list order, not the numeric order of the values: NOT (4) comes before
// XOR (3), and each name still sits beside its own value.
constexpr const char16_t* kLogicVarOpNames[] = {u"Set", u"OR", u"AND", u"NOT", u"XOR"};
constexpr int32_t kLogicVarOpValues[] = {CGLogicVarEvent::OpSet, CGLogicVarEvent::OpOr,
                                         CGLogicVarEvent::OpAnd, CGLogicVarEvent::OpNot,
                                         CGLogicVarEvent::OpXor};

constexpr const char16_t* kMoveOpNames[] = {u"Set", u"Add"};
constexpr int32_t kMoveOpValues[] = {CGMoveEvent::OpSet, CGMoveEvent::OpAdd};
constexpr const char16_t* kMoveFieldNames[] = {u"Pos", u"Scale", u"AngleZ", u"Vibro Time"};
constexpr uint32_t kMoveFieldValues[] = {EGMF_Pos, EGMF_Scale, EGMF_AngleZ, EGMF_VibroTime};

// The emitter property row and SetParam both use this name, so they always match the same
// parameter.
constexpr const char16_t* kEmitterName = u"m_strEmitterFilename";

} // namespace

// ---- Create particle system ----

CGCreatePSLOEvent::CGCreatePSLOEvent() : CGEvent(EGLEID_CreatePSLOEvent) {
    // New particle-system events start with this object ID; CopyFrom and LoadKind both overwrite
    // it.
    m_strCreatedLOID.Assign(u"new PS");
}

void CGCreatePSLOEvent::CopyFrom(CGEvent* source) {
    // When CopyBaseFrom returns null, the kind's own fields are left as they were.
    const CGCreatePSLOEvent* s = CopyBaseFrom<CGCreatePSLOEvent>(source);
    if (!s) return;
    m_strCreatedLOID.Assign(s->m_strCreatedLOID);
    m_strEmitterFilename.Assign(s->m_strEmitterFilename);
    m_nPosSrc = s->m_nPosSrc;
    m_vPos = s->m_vPos;
    m_blPaused = s->m_blPaused;
    m_blSortFrameObjByZ = s->m_blSortFrameObjByZ;
}

// Only string-typed values for the emitter name are taken here, and the result is Assign's. Any
// other name or value type goes to CGEvent::SetParam.
bool CGCreatePSLOEvent::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (value.m_nType == EPT_STRING && ParamNamesEqual(name, kEmitterName))
        return m_strEmitterFilename.Assign(value.m_strValue);
    return CGEvent::SetParam(name, value);
}

bool CGCreatePSLOEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCreatePSLOEvent::Save");
    // Record version 2. LoadKind reads the sort flag only from version 2 on, so adding a field
    // means raising this number and guarding the new read there.
    w.WriteInt32(2);
    w.WriteString(m_strCreatedLOID);
    w.WriteString(m_strEmitterFilename);
    w.WriteInt32(m_nPosSrc);
    w.WriteVec3(m_vPos);
    // Both flags are written as four-byte booleans. CGMoveEvent and CGCloneTemplateLOEvent write
    // their sort flags as one byte, and each LoadKind must read the same widths.
    w.WriteBool32(m_blPaused);
    w.WriteBool32(m_blSortFrameObjByZ);
    return w.Ok();
}

bool CGCreatePSLOEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGCreatePSLOEvent::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strCreatedLOID);
    r.ReadString(m_strEmitterFilename);
    m_nPosSrc = r.ReadInt32();
    m_vPos = r.ReadVec3();
    m_blPaused = r.ReadBool32();
    // A version-1 record ends after the paused flag, so the sort flag keeps its current value,
    // which is false on a newly built event.
    if (version >= 2) m_blSortFrameObjByZ = r.ReadBool32();
    return r.Ok();
}

constinit const CGParamRow CGCreatePSLOEvent::s_paramRows[] = {
    ParamSection(u"CreatePSLO properties"),
    ParamRow(u"m_strCreatedLOID", EPT_STRING, u"Created Object ID")
        .Member<&CGCreatePSLOEvent::m_strCreatedLOID>(),
    ParamRow(kEmitterName, EPT_FILE_NAME, u"Emitter filename")
        .Member<&CGCreatePSLOEvent::m_strEmitterFilename>()
        .Filter(u"PS Emitter *.psf2\0*.psf2\0"),
    ParamRow(u"m_nPosSrc", EPT_ENUM, u"Position source")
        .Member<&CGCreatePSLOEvent::m_nPosSrc>()
        .Enum(kPosSrcNames, kPosSrcValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGCreatePSLOEvent::m_vPos>(),
    ParamRow(u"m_blPaused", EPT_BOOL, u"Paused").Member<&CGCreatePSLOEvent::m_blPaused>(),
    ParamRow(u"m_blSortFrameObjByZ", EPT_BOOL, u"Resort Frame Objects By Z")
        .Member<&CGCreatePSLOEvent::m_blSortFrameObjByZ>(),
    ParamSectionEnd(u"__CreatePSLO properties"),
};
constinit const CGParamTable CGCreatePSLOEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Counter ----

void CGCounterEvent::CopyFrom(CGEvent* source) {
    const CGCounterEvent* s = CopyBaseFrom<CGCounterEvent>(source);
    if (!s) return;
    m_nOpCode = s->m_nOpCode;
    m_nValue = s->m_nValue;
}

bool CGCounterEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCounterEvent::Save");
    w.WriteInt32(2);
    // The value is written before the operation, and LoadKind reads them in that order.
    w.WriteInt32(m_nValue);
    w.WriteInt32(m_nOpCode);
    return w.Ok();
}

bool CGCounterEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGCounterEvent::Load");
    const int32_t version = r.ReadInt32();
    m_nValue = r.ReadInt32();
    // Version-1 records hold only the value, so m_nOpCode keeps its current value, which is OpAdd
    // on a new event.
    if (version >= 2) m_nOpCode = r.ReadInt32();
    return r.Ok();
}

constinit const CGParamRow CGCounterEvent::s_paramRows[] = {
    ParamSection(u"CounterEvent properties"),
    ParamRow(u"m_nOpCode", EPT_ENUM, u"Operation")
        .Member<&CGCounterEvent::m_nOpCode>()
        .Enum(kCounterOpNames, kCounterOpValues),
    ParamRow(u"m_nValue", EPT_INT, u"Value").Member<&CGCounterEvent::m_nValue>(),
    ParamSectionEnd(u"__CounterEvent properties"),
};
constinit const CGParamTable CGCounterEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Logic variable ----

void CGLogicVarEvent::CopyFrom(CGEvent* source) {
    const CGLogicVarEvent* s = CopyBaseFrom<CGLogicVarEvent>(source);
    if (!s) return;
    m_nCmdID = s->m_nCmdID;
    m_blValue = s->m_blValue;
}

bool CGLogicVarEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGLogicVarEvent::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nCmdID);
    w.WriteBool32(m_blValue);
    return w.Ok();
}

bool CGLogicVarEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGLogicVarEvent::Load");
    r.ReadInt32(); // version: both fields are in every version
    m_nCmdID = r.ReadInt32();
    m_blValue = r.ReadBool32();
    return r.Ok();
}

constinit const CGParamRow CGLogicVarEvent::s_paramRows[] = {
    ParamSection(u"LogicVar properties"),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Operation")
        .Member<&CGLogicVarEvent::m_nCmdID>()
        .Enum(kLogicVarOpNames, kLogicVarOpValues),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGLogicVarEvent::m_blValue>(),
    ParamSectionEnd(u"__LogicVar properties"),
};
constinit const CGParamTable CGLogicVarEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Move ----

void CGMoveEvent::CopyFrom(CGEvent* source) {
    const CGMoveEvent* s = CopyBaseFrom<CGMoveEvent>(source);
    if (!s) return;
    m_nCmdID = s->m_nCmdID;
    m_nFieldMask = s->m_nFieldMask;
    m_vPos = s->m_vPos;
    m_vScale = s->m_vScale;
    m_fAngleZ = s->m_fAngleZ;
    m_fVibroTime = s->m_fVibroTime;
    m_blSortByZ = s->m_blSortByZ;
}

bool CGMoveEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGMoveEvent::Save");
    // Version 3. The angle and vibration time are four-byte floats, and the sort flag is a single
    // byte.
    w.WriteInt32(3);
    w.WriteInt32(m_nCmdID);
    w.WriteInt32(m_nFieldMask);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    // The angle is written in radians, as stored; only the property row converts it to degrees.
    w.WriteFloat(m_fAngleZ);
    w.WriteFloat(m_fVibroTime);
    w.WriteBool8(m_blSortByZ);
    return w.Ok();
}

bool CGMoveEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGMoveEvent::Load");
    const int32_t version = r.ReadInt32();
    m_nCmdID = r.ReadInt32();
    m_nFieldMask = r.ReadInt32();
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    // A version-1 record has neither the vibration time nor the sort flag, and a version-2 record
    // lacks only the sort flag. Missing fields keep their current values.
    if (version >= 2) m_fVibroTime = r.ReadFloat();
    if (version >= 3) m_blSortByZ = r.ReadBool8();
    return r.Ok();
}

constinit const CGParamRow CGMoveEvent::s_paramRows[] = {
    ParamSection(u"LogicVar properties"),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Operation")
        .Member<&CGMoveEvent::m_nCmdID>()
        .Enum(kMoveOpNames, kMoveOpValues),
    ParamRow(u"m_nFieldMask", EPT_FLAGS, u"Field Mask")
        .Member<&CGMoveEvent::m_nFieldMask>()
        .Flags(kMoveFieldNames, kMoveFieldValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGMoveEvent::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGMoveEvent::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGMoveEvent*>(self)->m_fAngleZ * kRadiansToDegrees;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Entering degrees stores radians, so 180 becomes about 3.14159. The getter above
            // multiplies back, so 1.5708 shows as about 90. The setter always reports success.
            static_cast<CGMoveEvent*>(self)->m_fAngleZ =
                *static_cast<const float*>(value) * kDegreesToRadians;
            return true;
        }),
    ParamRow(u"m_fVibroTime", EPT_FLOAT, u"Vibro Time").Member<&CGMoveEvent::m_fVibroTime>(),
    ParamRow(u"m_blSortByZ", EPT_BOOL, u"Sort By Z").Member<&CGMoveEvent::m_blSortByZ>(),
    ParamSectionEnd(u"__LogicVar properties"),
};
constinit const CGParamTable CGMoveEvent::s_paramTable = ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Clone template ----

CGCloneTemplateLOEvent::CGCloneTemplateLOEvent() : CGEvent(EGLEID_CloneTemplateLOEvent) {
    // New clone events start with this object ID; CopyFrom and LoadKind overwrite it.
    m_strCreatedLOID.Assign(u"Cloned Object");
}

void CGCloneTemplateLOEvent::CopyFrom(CGEvent* source) {
    const CGCloneTemplateLOEvent* s = CopyBaseFrom<CGCloneTemplateLOEvent>(source);
    if (!s) return;
    m_strCreatedLOID.Assign(s->m_strCreatedLOID);
    m_strTemplateID.Assign(s->m_strTemplateID);
    m_nPosSrc = s->m_nPosSrc;
    m_blSortFrameObjByZ = s->m_blSortFrameObjByZ;
    m_vPos = s->m_vPos;
}

bool CGCloneTemplateLOEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCloneTemplateLOEvent::Save");
    // Version 2 adds the trailing one-byte sort flag. m_vPos is written before the flag, even
    // though the class declares the flag first.
    w.WriteInt32(2);
    w.WriteString(m_strCreatedLOID);
    w.WriteString(m_strTemplateID);
    w.WriteInt32(m_nPosSrc);
    w.WriteVec3(m_vPos);
    w.WriteBool8(m_blSortFrameObjByZ);
    return w.Ok();
}

bool CGCloneTemplateLOEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGCloneTemplateLOEvent::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strCreatedLOID);
    r.ReadString(m_strTemplateID);
    m_nPosSrc = r.ReadInt32();
    m_vPos = r.ReadVec3();
    // Version-1 records stop after the position, so the sort flag keeps its current value.
    if (version >= 2) m_blSortFrameObjByZ = r.ReadBool8();
    return r.Ok();
}

constinit const CGParamRow CGCloneTemplateLOEvent::s_paramRows[] = {
    ParamSection(u"CloneTemplateObj properties"),
    ParamRow(u"m_strCreatedLOID", EPT_STRING, u"Created Object ID")
        .Member<&CGCloneTemplateLOEvent::m_strCreatedLOID>(),
    ParamRow(u"m_strTemplateID", EPT_STRING, u"Template Object ID")
        .Member<&CGCloneTemplateLOEvent::m_strTemplateID>()
        .Editor(u"CGString_TemplateObjectName"),
    ParamRow(u"m_nPosSrc", EPT_ENUM, u"Position source")
        .Member<&CGCloneTemplateLOEvent::m_nPosSrc>()
        .Enum(kPosSrcNames, kPosSrcValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGCloneTemplateLOEvent::m_vPos>(),
    ParamRow(u"m_blSortFrameObjByZ", EPT_BOOL, u"Resort Frame Objects By Z")
        .Member<&CGCloneTemplateLOEvent::m_blSortFrameObjByZ>(),
    ParamSectionEnd(u"__CloneTemplateObj properties"),
};
constinit const CGParamTable CGCloneTemplateLOEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

} // namespace DI20
