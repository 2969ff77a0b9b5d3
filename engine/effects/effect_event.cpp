/*
 * Implements effect events: their editor parameter rows, editing of the address-ID string list,
 * copying, and reading and writing of records, plus a factory keyed by type word. Each subclass's
 * Save first writes the shared base record, whose leading word is the type, and then a small
 * versioned record of its own. Its Load mirrors that order but starts after the type word, which
 * ReadEffectEvent consumes to choose the class to construct. The array-parameter overrides show
 * the address-ID list to the editor: they claim only the parameter named m_arrAddrID and pass
 * every other name to the base.
 */
#include "engine/effects/effect_event.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace {

// The one array parameter this class handles itself; every array override compares names against
// it.
constexpr const char16_t* kAddrIDName = u"m_arrAddrID";

constexpr const char16_t* kAddrTypeNames[] = {u"By ID",     u"By Path",   u"To Self",
                                              u"To Parent", u"To Childs", u"To Childs recursive"};
// The values follow EGEffectAddrType in order, so the enum row stores the enum numbers directly.
constexpr int32_t kAddrTypeValues[] = {0, 1, 2, 3, 4, 5};
constexpr const char16_t* kHandlerTypeNames[] = {u"To Object", u"To External Handler"};
constexpr int32_t kHandlerTypeValues[] = {0, 1};
constexpr const char16_t* kCmdNames[] = {
    u"Complete", u"None",  u"Show",         u"Hide", u"Visible On",  u"Visible Off", u"Reset",
    u"Play",     u"Pause", u"ResetAndPlay", u"Kill", u"ExecHandler", u"EnableBorn",  u"DisableBorn"};
// Display order differs from numeric order: Visible On and Visible Off are listed after Hide but
// store 11 and 12, and Complete stores -1.
constexpr int32_t kCmdValues[] = {-1, 0, 1, 2, 11, 12, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr const char16_t* kPosSrcNames[] = {u"FromContext", u"Coords", u"LastMousePos", u"LastMouseClick",
                                            u"Default"};
// The values start at 1, matching EGEffectPosSrc.
constexpr int32_t kPosSrcValues[] = {1, 2, 3, 4, 5};
constexpr const char16_t* kSndCmdNames[] = {u"Play", u"Stop"};
// Matches EGEffectSndCmd, the two commands a container's palette acts on.
constexpr int32_t kSndCmdValues[] = {1, 2};

bool IsAddrIDs(const char16_t* name) {
    return ParamNamesEqual(name, kAddrIDName);
}

} // namespace

// ---- base ----

constinit const CGParamRow CGEffectEvent::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"CLSID").ReadOnly().Get([](CEditParams* self, void* out) {
        // The read-only row shows the type's name, derived from m_nCLSID, instead of the number.
        static_cast<CGString*>(out)->Assign(
            GetEffectEventTypeName(static_cast<CGEffectEvent*>(self)->m_nCLSID));
    }),
    ParamRow(u"m_strEventName", EPT_STRING, u"Event name").Member<&CGEffectEvent::m_strEventName>(),
    ParamRow(u"m_nAddrType", EPT_ENUM, u"Addres Type")
        .Member<&CGEffectEvent::m_nAddrType>()
        .Enum(kAddrTypeNames, kAddrTypeValues),
    ParamRow(u"m_nEventHandler", EPT_ENUM, u"Handler")
        .Member<&CGEffectEvent::m_nEventHandler>()
        .Enum(kHandlerTypeNames, kHandlerTypeValues),
    ParamRow(u"m_arrAddrID", EPT_ARRAY, u"Addres objects").ObjectClass(EPT_STRING),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGEffectEvent::s_paramTable = ParamTable(s_paramRows, nullptr);

// m_nCLSID is fixed for the object's life and becomes the type word at the head of each saved
// record.
CGEffectEvent::CGEffectEvent(int32_t type, const char16_t* defaultName) : m_nCLSID(type) {
    m_arrAddrID.SetGrowStep(8);
    m_strEventName.Assign(defaultName);
}

const CGString* CGEffectEvent::GetAddrID(int32_t index) const {
    // Negative indices are refused before the unsigned cast.
    if (index < 0) return nullptr;
    return m_arrAddrID.GetAt(static_cast<uint32_t>(index));
}

void CGEffectEvent::AddAddrID(const char16_t* id) {
    CGString* text = new CGString;
    text->Assign(id);
    // Ownership passes to the array only when AddPointer succeeds; otherwise the string is freed
    // here.
    if (!m_arrAddrID.AddPointer(text)) delete text;
}

const char16_t* CGEffectEvent::GetParamEditorType(const char16_t* name) {
    if (!IsAddrIDs(name)) return CEditParams::GetParamEditorType(name);
    // Only the by-ID and by-path address types get a dedicated editor for the ID list; the others
    // get null.
    if (m_nAddrType == EAT_BY_ID) return u"CGStringArray_AddrFullID";
    if (m_nAddrType == EAT_BY_PATH) return u"CGStringArray_AddrPath";
    return nullptr;
}

int32_t CGEffectEvent::GetArrayElementType(const char16_t* name) {
    return IsAddrIDs(name) ? EPT_STRING : CEditParams::GetArrayElementType(name);
}

int32_t CGEffectEvent::GetArraySize(const char16_t* name) {
    return IsAddrIDs(name) ? GetAddrIDCount() : CEditParams::GetArraySize(name);
}

bool CGEffectEvent::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsAddrIDs(name)) return CEditParams::SetArrayElement(name, index, value);
    // Only string values at an index inside the current range are accepted.
    if (value.m_nType != EPT_STRING || index < 0 || index >= GetAddrIDCount()) return false;
    return m_arrAddrID.GetAt(static_cast<uint32_t>(index))->Assign(value.m_strValue);
}

bool CGEffectEvent::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsAddrIDs(name)) return CEditParams::GetArrayElement(name, index, value);
    const CGString* id = GetAddrID(index);
    if (!id) return false;
    value.SetString(id->GetText());
    value.m_nType = EPT_STRING;
    return true;
}

int32_t CGEffectEvent::AddArrayElement(const char16_t* name) {
    if (!IsAddrIDs(name)) return CEditParams::AddArrayElement(name);
    const int32_t before = GetAddrIDCount();
    AddAddrID(u"");
    // Returns the new element's index, which equals the old count: with 2 IDs, the new empty ID
    // sits at 2. The result is -1 when the array did not grow.
    return GetAddrIDCount() > before ? before : -1;
}

bool CGEffectEvent::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsAddrIDs(name)) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrAddrID.DeleteAt(static_cast<uint32_t>(index));
}

bool CGEffectEvent::ClearArray(const char16_t* name) {
    if (!IsAddrIDs(name)) return CEditParams::ClearArray(name);
    m_arrAddrID.Clear();
    return true;
}

bool CGEffectEvent::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsAddrIDs(name)) return CEditParams::SwapArrayElements(name, i, j);
    return i >= 0 && j >= 0 && m_arrAddrID.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

bool CGEffectEvent::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectEvent::Save");
    // Record layout: type word, version 1, name, address type, handler, then the ID count and, for
    // each ID, a true flag followed by the string.
    w.WriteUInt32(static_cast<uint32_t>(m_nCLSID));
    w.WriteUInt32(1);
    w.WriteString(m_strEventName);
    w.WriteInt32(m_nAddrType);
    w.WriteInt32(m_nEventHandler);
    w.WriteUInt32(m_arrAddrID.GetCount());
    for (uint32_t i = 0; i < m_arrAddrID.GetCount(); ++i) {
        w.WriteBool32(true);
        w.WriteString(*m_arrAddrID.GetAt(i));
    }
    return w.Ok();
}

bool CGEffectEvent::Load(CGFile& file) {
    CGRecordReader r(file, u"CGEffectEvent::Load");
    // Reading starts at the version word because ReadEffectEvent has already consumed the type
    // word.
    r.ReadInt32(); // version
    r.ReadString(m_strEventName);
    m_nAddrType = r.ReadInt32();
    m_nEventHandler = r.ReadInt32();
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // An entry whose flag is false carries no string and is skipped, so the loaded list may be
        // shorter than count.
        if (!r.ReadBool32()) continue;
        CGString* id = new CGString;
        r.ReadString(*id);
        if (!m_arrAddrID.AddPointer(id)) delete id;
    }
    return r.Ok();
}

// IDs are appended to any the target already holds; the type and the processed flag are not
// copied.
void CGEffectEvent::CopyFrom(CGEffectEvent* source) {
    if (!source || source == this) return;
    m_strEventName.Assign(source->m_strEventName);
    m_nAddrType = source->m_nAddrType;
    m_nEventHandler = source->m_nEventHandler;
    for (int32_t i = 0; i < source->GetAddrIDCount(); ++i)
        AddAddrID(source->GetAddrID(i)->GetText());
}

// ---- commands ----

constinit const CGParamRow CGCmdEffectEvent::s_cmdRows[] = {
    ParamSection(u"Command params"),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Command")
        .Member<&CGCmdEffectEvent::m_nCmdID>()
        .Enum(kCmdNames, kCmdValues),
    ParamRow(u"m_strArg1", EPT_STRING, u"Arg 1").Member<&CGCmdEffectEvent::m_strArg1>(),
    ParamRow(u"str_help", EPT_HELP_TEXT, u"Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(u"ExecHandler: Arg 1 = <Handler ID> ");
    }),
    ParamSectionEnd(u"__Command params"),
};
constinit const CGParamTable CGCmdEffectEvent::s_cmdTable =
    ParamTable(s_cmdRows, &CGEffectEvent::s_paramTable);

CGCmdEffectEvent::CGCmdEffectEvent() : CGEffectEvent(EEV_CMD, u"cmd_event_") {}

CGCmdEffectEvent* CGCmdEffectEvent::Clone() {
    return CloneByCopyFrom(this);
}

bool CGCmdEffectEvent::Save(CGFile& file) {
    // The command record follows the base record in the same file.
    if (!CGEffectEvent::Save(file)) return false;
    CGRecordWriter w(file, u"CGCmdEffectEvent::Save");
    w.WriteUInt32(2);
    w.WriteInt32(m_nCmdID);
    w.WriteString(m_strArg1);
    return w.Ok();
}

bool CGCmdEffectEvent::Load(CGFile& file) {
    if (!CGEffectEvent::Load(file)) return false;
    CGRecordReader r(file, u"CGCmdEffectEvent::Load");
    const int32_t version = r.ReadInt32();
    m_nCmdID = r.ReadInt32();
    // Version 1 records carry no argument, so m_strArg1 keeps its current value.
    if (version >= 2) r.ReadString(m_strArg1);
    return r.Ok();
}

void CGCmdEffectEvent::CopyFrom(CGEffectEvent* source) {
    CGEffectEvent::CopyFrom(source);
    // The base part is copied from any event type, but the command fields only from a command
    // event, checked by type before the cast.
    if (!source || source == this || source->GetEventID() != EEV_CMD) return;
    auto* cmd = static_cast<CGCmdEffectEvent*>(source);
    m_nCmdID = cmd->m_nCmdID;
    m_strArg1.Assign(cmd->m_strArg1);
}

// ---- clones ----

constinit const CGParamRow CGCloneEffectEvent::s_cloneRows[] = {
    ParamSection(u"CloneEffect properties"),
    ParamRow(u"m_nTemplateSrcAddrType", EPT_ENUM, u"Template Addres Type")
        .Member<&CGCloneEffectEvent::m_nTemplateSrcAddrType>()
        .Enum(kAddrTypeNames, kAddrTypeValues),
    ParamRow(u"m_strTemplateSrcID", EPT_STRING, u"Template Object ID")
        .Member<&CGCloneEffectEvent::m_strTemplateSrcID>()
        .Editor(u"CGString_TemplateEffectName"),
    ParamRow(u"m_strCreatedObjectID", EPT_STRING, u"Created Object ID")
        .Member<&CGCloneEffectEvent::m_strCreatedObjectID>(),
    ParamRow(u"m_nPosSrc", EPT_ENUM, u"Position source")
        .Member<&CGCloneEffectEvent::m_nPosSrc>()
        .Enum(kPosSrcNames, kPosSrcValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGCloneEffectEvent::m_vPos>(),
    ParamRow(u"m_blSortEffectsByZ", EPT_BOOL, u"Resort Frame Objects By Z")
        .Member<&CGCloneEffectEvent::m_blSortEffectsByZ>(),
    ParamSectionEnd(u"__CloneEffect properties"),
};
constinit const CGParamTable CGCloneEffectEvent::s_cloneTable =
    ParamTable(s_cloneRows, &CGEffectEvent::s_paramTable);

CGCloneEffectEvent::CGCloneEffectEvent() : CGEffectEvent(EEV_CLONE, u"clone_obj_event_") {
    m_strCreatedObjectID.Assign(u"Cloned Object");
}

CGCloneEffectEvent* CGCloneEffectEvent::Clone() {
    return CloneByCopyFrom(this);
}

bool CGCloneEffectEvent::Save(CGFile& file) {
    if (!CGEffectEvent::Save(file)) return false;
    CGRecordWriter w(file, u"CGCloneEffectEvent::Save");
    // Field order here (created ID, then template ID, then address type) differs from the editor
    // rows; Load reads in this same order.
    w.WriteUInt32(1);
    w.WriteString(m_strCreatedObjectID);
    w.WriteString(m_strTemplateSrcID);
    w.WriteInt32(m_nTemplateSrcAddrType);
    w.WriteInt32(m_nPosSrc);
    w.WriteVec3(m_vPos);
    w.WriteBool8(m_blSortEffectsByZ);
    return w.Ok();
}

bool CGCloneEffectEvent::Load(CGFile& file) {
    if (!CGEffectEvent::Load(file)) return false;
    CGRecordReader r(file, u"CGCloneEffectEvent::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strCreatedObjectID);
    r.ReadString(m_strTemplateSrcID);
    m_nTemplateSrcAddrType = r.ReadInt32();
    m_nPosSrc = r.ReadInt32();
    m_vPos = r.ReadVec3();
    m_blSortEffectsByZ = r.ReadBool8();
    return r.Ok();
}

void CGCloneEffectEvent::CopyFrom(CGEffectEvent* source) {
    CGEffectEvent::CopyFrom(source);
    // As with commands, the clone fields are copied only from a clone event.
    if (!source || source == this || source->GetEventID() != EEV_CLONE) return;
    auto* clone = static_cast<CGCloneEffectEvent*>(source);
    m_nTemplateSrcAddrType = clone->m_nTemplateSrcAddrType;
    m_strTemplateSrcID.Assign(clone->m_strTemplateSrcID);
    m_strCreatedObjectID.Assign(clone->m_strCreatedObjectID);
    m_nPosSrc = clone->m_nPosSrc;
    m_blSortEffectsByZ = clone->m_blSortEffectsByZ;
    m_vPos = clone->m_vPos;
}

// ---- sounds ----

constinit const CGParamRow CGSoundEffectEvent::s_soundRows[] = {
    ParamSection(u"Sound properties"),
    ParamRow(u"m_strSoundID", EPT_STRING, u"Sound ID").Member<&CGSoundEffectEvent::m_strSoundID>(),
    ParamRow(u"m_nCmdID", EPT_ENUM, u"Command")
        .Member<&CGSoundEffectEvent::m_nCmdID>()
        .Enum(kSndCmdNames, kSndCmdValues),
    ParamSectionEnd(u"__Sound properties"),
};
constinit const CGParamTable CGSoundEffectEvent::s_soundTable =
    ParamTable(s_soundRows, &CGEffectEvent::s_paramTable);

CGSoundEffectEvent::CGSoundEffectEvent() : CGEffectEvent(EEV_SOUND, u"snd_event_") {}

CGSoundEffectEvent* CGSoundEffectEvent::Clone() {
    return CloneByCopyFrom(this);
}

bool CGSoundEffectEvent::Save(CGFile& file) {
    if (!CGEffectEvent::Save(file)) return false;
    CGRecordWriter w(file, u"CGSoundEffectEvent::Save");
    w.WriteUInt32(1);
    // The command comes before the sound ID, and Load reads them in that order.
    w.WriteInt32(m_nCmdID);
    w.WriteString(m_strSoundID);
    return w.Ok();
}

bool CGSoundEffectEvent::Load(CGFile& file) {
    if (!CGEffectEvent::Load(file)) return false;
    CGRecordReader r(file, u"CGSoundEffectEvent::Load");
    r.ReadInt32(); // version
    m_nCmdID = r.ReadInt32();
    r.ReadString(m_strSoundID);
    return r.Ok();
}

void CGSoundEffectEvent::CopyFrom(CGEffectEvent* source) {
    CGEffectEvent::CopyFrom(source);
    // The sound fields are copied only from a sound event.
    if (!source || source == this || source->GetEventID() != EEV_SOUND) return;
    auto* sound = static_cast<CGSoundEffectEvent*>(source);
    m_strSoundID.Assign(sound->m_strSoundID);
    m_nCmdID = sound->m_nCmdID;
}

// ---- factory ----

CGEffectEvent* CreateEffectEvent(int32_t type) {
    // The cases follow EGEffectEventType, the type word that each Save writes first.
    switch (type) {
        case EEV_CMD:
            return new CGCmdEffectEvent;
        case EEV_CLONE:
            return new CGCloneEffectEvent;
        case EEV_SOUND:
            return new CGSoundEffectEvent;
        default:
            return nullptr;
    }
}

const char16_t* GetEffectEventTypeName(int32_t type) {
    switch (type) {
        case EEV_CMD:
            return u"CmdEvent";
        case EEV_CLONE:
            return u"CloneEffectEvent";
        case EEV_SOUND:
            return u"SoundEvent";
        default:
            return nullptr;
    }
}

CGEffectEvent* ReadEffectEvent(CGFile& file) {
    int32_t type = -1;
    {
        // The type reader lives in its own block, so it ends before the event's Load opens its own
        // reader on the same file.
        CGRecordReader r(file, u"ReadEffectEvent");
        type = r.ReadInt32();
        if (!r.Ok()) return nullptr;
    }
    // Adopted, so the event is released on the failure paths below.
    auto event = TRefPtr<CGEffectEvent>::Adopt(CreateEffectEvent(type));
    if (!event) {
        WriteLog(u"ReadEffectEvent: unknown event type %d", type);
        return nullptr;
    }
    if (!event->Load(file)) {
        WriteLog(u"ReadEffectEvent: the event of type %d does not read", type);
        return nullptr;
    }
    // Detach passes the reference to the caller.
    return event.Detach();
}

} // namespace DI20
