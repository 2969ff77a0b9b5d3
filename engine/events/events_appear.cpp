/*
 * Implements copying, versioned records and editor property rows for the appear, change-property,
 * show-dialog and set-hint-rule events. Each kind writes a version number and then its fields, and
 * reads them back in the same order, using the version to skip fields that older records lack. The
 * appear event puts its record and rows after the logic event's, so CGLogicEvent handles its base
 * part before its own fields. The other three build directly on CGEvent. The name and value arrays
 * below feed the rows' enum and flag editors and are paired index by index.
 */
#include "engine/events/events_appear.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/events_objects.h"

namespace DI20 {

namespace {

// Names and values are paired by position, so both arrays must keep the same length and order.
constexpr const char16_t* kAppearAddrNames[] = {u"Default", u"By Object ID"};
constexpr int32_t kAppearAddrValues[] = {CGAppearLOEvent::AddrDefault, CGAppearLOEvent::AddrByObjectID};

constexpr const char16_t* kChangeOpNames[] = {u"Set", u"Set if empty"};
constexpr int32_t kChangeOpValues[] = {CGChangePropertyEvent::OpSet, CGChangePropertyEvent::OpSetIfEmpty};
// Each name labels the mask bit at the same index of kChangeFieldValues. That order differs from
// the numeric order of the EGCPF constants (enable modal dialog comes before disable, enable sound
// before disable sound), so a new entry must go into both arrays at the same position.
constexpr const char16_t* kChangeFieldNames[] = {u"Mouse Cur",
                                                 u"Mouse Cur Disable",
                                                 u"Enable Modal Dialog",
                                                 u"Disable Modal Dialog",
                                                 u"OnClose Enable Modal Dialog Var",
                                                 u"OnClose Disable Modal Dialog Var",
                                                 u"Inventory Category",
                                                 u"Enable Sound",
                                                 u"Disable Sound"};
constexpr uint32_t kChangeFieldValues[] = {EGCPF_MouseCur,
                                           EGCPF_MouseCurDisable,
                                           EGCPF_EnableModalDialog,
                                           EGCPF_DisableModalDialog,
                                           EGCPF_EnableModalDlgOnCloseVar,
                                           EGCPF_DisableModalDlgOnCloseVar,
                                           EGCPF_InventoryCategory,
                                           EGCPF_EnableSound,
                                           EGCPF_DisableSound};
constexpr const char16_t* kCategoryNames[] = {
    u"Default",          u"Text Items",           u"Inventory Items",
    u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items",
    u"Character Items"};
// The category values are the indexes 0 to 6 of kCategoryNames.
constexpr int32_t kCategoryValues[] = {0, 1, 2, 3, 4, 5, 6};

constexpr const char16_t* kTemplateObject = u"CGString_TemplateObjectName";
constexpr const char16_t* kObjectName = u"CGString_ObjectName";

} // namespace

// ---- Appear ----

void CGAppearLOEvent::CopyFrom(CGEvent* source) {
    // The logic part is copied first and for any source; the appear fields follow only when
    // SameKindSource finds an appear event.
    CGLogicEvent::CopyFrom(source);
    const CGAppearLOEvent* s = SameKindSource<CGAppearLOEvent>(source);
    if (!s) return;
    m_blAppear = s->m_blAppear;
    m_nSysAppearEffectLOAddr = s->m_nSysAppearEffectLOAddr;
    m_strAppearEffectLOID.Assign(s->m_strAppearEffectLOID);
}

bool CGAppearLOEvent::SaveKind(CGFile& file) {
    // The logic event's record goes first in the stream, then the appear record. If the base part
    // fails, nothing of the appear event's own is written.
    if (!CGLogicEvent::SaveKind(file)) return false;
    CGRecordWriter w(file, u"CGAppearLOEvent::Save");
    // Version 1 is the only layout written: the appear flag, the effect address, then the effect
    // object id.
    w.WriteInt32(1);
    w.WriteBool8(m_blAppear);
    w.WriteInt32(m_nSysAppearEffectLOAddr);
    w.WriteString(m_strAppearEffectLOID);
    return w.Ok();
}

bool CGAppearLOEvent::LoadKind(CGFile& file, int32_t depth) {
    // This mirrors SaveKind: the logic record must be read before the appear record, or every
    // later field would be read from the wrong place.
    if (!CGLogicEvent::LoadKind(file, depth)) return false;
    CGRecordReader r(file, u"CGAppearLOEvent::Load");
    r.ReadInt32(); // version: every field is in every version
    m_blAppear = r.ReadBool8();
    m_nSysAppearEffectLOAddr = r.ReadInt32();
    r.ReadString(m_strAppearEffectLOID);
    return r.Ok();
}

// The rows sit between a section marker and its end marker, whose name carries a leading double
// underscore. The address row offers the AddrDefault and AddrByObjectID names.
constinit const CGParamRow CGAppearLOEvent::s_paramRows[] = {
    ParamSection(u"AppearLO properties"),
    ParamRow(u"m_blAppear", EPT_BOOL, u"Appearance").Member<&CGAppearLOEvent::m_blAppear>(),
    ParamRow(u"m_nSysAppearEffectLOAddr", EPT_ENUM, u"Appear Effect Addr")
        .Member<&CGAppearLOEvent::m_nSysAppearEffectLOAddr>()
        .Enum(kAppearAddrNames, kAppearAddrValues),
    ParamRow(u"m_strAppearEffectLOID", EPT_STRING, u"Appear Effect Name")
        .Member<&CGAppearLOEvent::m_strAppearEffectLOID>(),
    ParamSectionEnd(u"__AppearLO properties"),
};
// The second argument is the parent table: the logic event's here, while the other three kinds
// chain to CGEvent's.
constinit const CGParamTable CGAppearLOEvent::s_paramTable =
    ParamTable(s_paramRows, &CGLogicEvent::s_paramTable);

// ---- Change property ----

void CGChangePropertyEvent::CopyFrom(CGEvent* source) {
    // CopyBaseFrom handles the base part. When it returns null, none of this kind's own fields are
    // copied.
    const CGChangePropertyEvent* s = CopyBaseFrom<CGChangePropertyEvent>(source);
    if (!s) return;
    m_nCmdID = s->m_nCmdID;
    m_nFieldMask = s->m_nFieldMask;
    m_strMouseCur.Assign(s->m_strMouseCur);
    m_strMouseCurDisable.Assign(s->m_strMouseCurDisable);
    m_strEnableModalDialog.Assign(s->m_strEnableModalDialog);
    m_strDisableModalDialog.Assign(s->m_strDisableModalDialog);
    m_strEnableModalDlgOnCloseVarName.Assign(s->m_strEnableModalDlgOnCloseVarName);
    m_strDisableModalDlgOnCloseVarName.Assign(s->m_strDisableModalDlgOnCloseVarName);
    m_strDisableSound.Assign(s->m_strDisableSound);
    m_strEnableSound.Assign(s->m_strEnableSound);
    m_nInventoryCategory = s->m_nInventoryCategory;
}

// The version 5 layout is command, mask, the two cursor strings, the disable and then the enable
// modal-dialog name, the two on-close variable names, the inventory category, then the enable and
// disable sound. This order differs from the declaration order and must match LoadKind exactly.
bool CGChangePropertyEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGChangePropertyEvent::Save");
    w.WriteInt32(5);
    w.WriteInt32(m_nCmdID);
    w.WriteInt32(m_nFieldMask);
    w.WriteString(m_strMouseCur);
    w.WriteString(m_strMouseCurDisable);
    w.WriteString(m_strDisableModalDialog);
    w.WriteString(m_strEnableModalDialog);
    w.WriteString(m_strEnableModalDlgOnCloseVarName);
    w.WriteString(m_strDisableModalDlgOnCloseVarName);
    w.WriteInt32(m_nInventoryCategory);
    w.WriteString(m_strEnableSound);
    w.WriteString(m_strDisableSound);
    return w.Ok();
}

bool CGChangePropertyEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGChangePropertyEvent::Load");
    // Fields newer than the record's version keep their current values. For a version 3 record,
    // the reader takes command, mask, both cursor strings, the disable and enable dialog names and
    // both on-close names, then stops. The inventory category and the sound strings stay as they
    // were, 0 and empty on a new event.
    const int32_t version = r.ReadInt32();
    m_nCmdID = r.ReadInt32();
    m_nFieldMask = r.ReadInt32();
    r.ReadString(m_strMouseCur);
    r.ReadString(m_strMouseCurDisable);
    r.ReadString(m_strDisableModalDialog);
    // Version 1 records end their string part with the disable-dialog name, which is why it is
    // read before the enable name.
    if (version >= 2) r.ReadString(m_strEnableModalDialog);
    if (version >= 3) {
        r.ReadString(m_strEnableModalDlgOnCloseVarName);
        r.ReadString(m_strDisableModalDlgOnCloseVarName);
    }
    if (version >= 4) m_nInventoryCategory = r.ReadInt32();
    if (version >= 5) {
        r.ReadString(m_strEnableSound);
        r.ReadString(m_strDisableSound);
    }
    return r.Ok();
}

// The rows follow an editing order, not the record order; the field-mask row uses the parallel
// flag arrays above.
constinit const CGParamRow CGChangePropertyEvent::s_paramRows[] = {
    ParamSection(u"Change properties"),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Operation")
        .Member<&CGChangePropertyEvent::m_nCmdID>()
        .Enum(kChangeOpNames, kChangeOpValues),
    ParamRow(u"m_nFieldMask", EPT_FLAGS, u"Field Mask")
        .Member<&CGChangePropertyEvent::m_nFieldMask>()
        .Flags(kChangeFieldNames, kChangeFieldValues),
    ParamRow(u"m_strMouseCur", EPT_STRING, u"Mouse Cur").Member<&CGChangePropertyEvent::m_strMouseCur>(),
    ParamRow(u"m_strMouseCurDisable", EPT_STRING, u"Mouse Cur Disable")
        .Member<&CGChangePropertyEvent::m_strMouseCurDisable>(),
    ParamRow(u"m_strEnableModalDialog", EPT_STRING, u"Enable Modal Dialog")
        .Member<&CGChangePropertyEvent::m_strEnableModalDialog>()
        .Editor(kTemplateObject),
    ParamRow(u"m_strDisableModalDialog", EPT_STRING, u"Disable Modal Dialog")
        .Member<&CGChangePropertyEvent::m_strDisableModalDialog>()
        .Editor(kTemplateObject),
    ParamRow(u"m_strEnableModalDlgOnCloseVarName", EPT_STRING, u"OnClose Enable Modal Dialog Var ")
        .Member<&CGChangePropertyEvent::m_strEnableModalDlgOnCloseVarName>()
        .Editor(kObjectName),
    ParamRow(u"m_strDisableModalDlgOnCloseVarName", EPT_STRING, u"OnClose Disable Modal Dialog Var")
        .Member<&CGChangePropertyEvent::m_strDisableModalDlgOnCloseVarName>()
        .Editor(kObjectName),
    ParamRow(u"m_strEnableSound", EPT_STRING, u"Enable Sound")
        .Member<&CGChangePropertyEvent::m_strEnableSound>()
        .Editor(kObjectName),
    ParamRow(u"m_strDisableSound", EPT_STRING, u"Disable Sound")
        .Member<&CGChangePropertyEvent::m_strDisableSound>()
        .Editor(kObjectName),
    ParamRow(u"m_nInventoryCategory", EPT_ENUM, u"Inventory Category")
        .Member<&CGChangePropertyEvent::m_nInventoryCategory>()
        .Enum(kCategoryNames, kCategoryValues),
    ParamSectionEnd(u"__Change properties"),
};
// Chained to CGEvent's table, as are the show-dialog and set-hint-rule tables.
constinit const CGParamTable CGChangePropertyEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Show dialog ----

CGShowDialogEvent::CGShowDialogEvent() : CGEvent(EGLEID_ShowDialogEvent) {
    // A new dialog event starts with this template name rather than an empty one; a loaded record
    // overwrites it.
    m_strTemplateDlgName.Assign(u"blmsg_default");
}

void CGShowDialogEvent::CopyFrom(CGEvent* source) {
    // Copies position source, position, appendix flag and the three strings, but only when the
    // source is another show-dialog event.
    const CGShowDialogEvent* s = CopyBaseFrom<CGShowDialogEvent>(source);
    if (!s) return;
    m_nPosSrc = s->m_nPosSrc;
    m_vPos = s->m_vPos;
    m_blPosByAppendix = s->m_blPosByAppendix;
    m_strLocID.Assign(s->m_strLocID);
    m_strOnCloseVarName.Assign(s->m_strOnCloseVarName);
    m_strTemplateDlgName.Assign(s->m_strTemplateDlgName);
}

bool CGShowDialogEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGShowDialogEvent::Save");
    // Version 2 adds the appendix flag after the three strings; version 1 records end at the
    // template name.
    w.WriteInt32(2);
    w.WriteInt32(m_nPosSrc);
    w.WriteVec3(m_vPos);
    w.WriteString(m_strLocID);
    w.WriteString(m_strOnCloseVarName);
    w.WriteString(m_strTemplateDlgName);
    w.WriteBool8(m_blPosByAppendix);
    return w.Ok();
}

bool CGShowDialogEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGShowDialogEvent::Load");
    const int32_t version = r.ReadInt32();
    m_nPosSrc = r.ReadInt32();
    m_vPos = r.ReadVec3();
    r.ReadString(m_strLocID);
    r.ReadString(m_strOnCloseVarName);
    r.ReadString(m_strTemplateDlgName);
    // A version 1 record leaves m_blPosByAppendix at its prior value, which is true on a freshly
    // built event.
    if (version >= 2) m_blPosByAppendix = r.ReadBool8();
    return r.Ok();
}

// The position rows come before the text rows; the two name strings use the shared editor names.
constinit const CGParamRow CGShowDialogEvent::s_paramRows[] = {
    ParamSection(u"ShowDialog properties"),
    ParamRow(u"m_nPosSrc", EPT_ENUM, u"Position source")
        .Member<&CGShowDialogEvent::m_nPosSrc>()
        .Enum(kPosSrcNames, kPosSrcValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGShowDialogEvent::m_vPos>(),
    ParamRow(u"m_blPosByAppendix", EPT_BOOL, u"Pos By Appendix")
        .Member<&CGShowDialogEvent::m_blPosByAppendix>(),
    ParamRow(u"m_strLocID", EPT_STRING, u"Loc String ID").Member<&CGShowDialogEvent::m_strLocID>(),
    ParamRow(u"m_strOnCloseVarName", EPT_STRING, u"OnClose Var Name")
        .Member<&CGShowDialogEvent::m_strOnCloseVarName>()
        .Editor(kObjectName),
    ParamRow(u"m_strTemplateDlgName", EPT_STRING, u"Template Dialog Name")
        .Member<&CGShowDialogEvent::m_strTemplateDlgName>()
        .Editor(kTemplateObject),
    ParamSectionEnd(u"__ShowDialog properties"),
};
constinit const CGParamTable CGShowDialogEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

// ---- Set hint rule ----

void CGSetHintRuleEvent::CopyFrom(CGEvent* source) {
    // The single value is copied only when the source is also a set-hint-rule event.
    const CGSetHintRuleEvent* s = CopyBaseFrom<CGSetHintRuleEvent>(source);
    if (s) m_blValue = s->m_blValue;
}

bool CGSetHintRuleEvent::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGSetHintRuleEvent::Save");
    w.WriteInt32(1);
    w.WriteBool8(m_blValue);
    return w.Ok();
}

bool CGSetHintRuleEvent::LoadKind(CGFile& file, int32_t) {
    CGRecordReader r(file, u"CGSetHintRuleEvent::Load");
    r.ReadInt32(); // version: the value is in every version
    m_blValue = r.ReadBool8();
    return r.Ok();
}

constinit const CGParamRow CGSetHintRuleEvent::s_paramRows[] = {
    ParamSection(u"SetHintRule properties"),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGSetHintRuleEvent::m_blValue>(),
    ParamSectionEnd(u"__SetHintRule properties"),
};
constinit const CGParamTable CGSetHintRuleEvent::s_paramTable =
    ParamTable(s_paramRows, &CGEvent::s_paramTable);

} // namespace DI20
