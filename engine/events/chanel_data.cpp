/*
 * Builds, copies, saves and loads channel data packets of four kinds, each chosen by an integer
 * kind id through CreateChanelData. A saved packet starts with its kind id and a common header
 * (send method, handler, address path and object), followed by the part its kind writes in
 * SaveKind. ReadChanelData reads the id and builds the packet, then LoadAtDepth reads the header
 * and calls LoadKind. A button packet can hold a nested return packet, read through
 * ReadHeldChanelData one depth level deeper and checked by CheckRecordDepth. Each kind's property
 * table chains to the base table.
 */
#include "engine/events/chanel_data.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/ui_message.h"

#include <utility>

namespace DI20 {

namespace {

// Names and values pair by index for the editor's enum and flag rows.
constexpr const char16_t* kMethodNames[] = {u"Do Noting", u"Method Send", u"Method Post"};
constexpr int32_t kMethodValues[] = {0, 1, 2};
constexpr const char16_t* kHandlerNames[] = {u"To System", u"To Object"};
constexpr int32_t kHandlerValues[] = {0, 1};
constexpr const char16_t* kCmdFlagNames[] = {u"Set Visible", u"Set Chanel Data", u"Reset"};
constexpr uint32_t kCmdFlagValues[] = {EGCDF_SetVisible, EGCDF_SetChanelData, EGCDF_Reset};
// Listed in index order; GetChanelDataKindID turns index i into id i + 1.
constexpr const char16_t* kKindNames[] = {u"LVM Events", u"GUI Button", u"Command String", u"GUI Message"};

constexpr const char16_t* kEventsName = u"m_arrEvents";
constexpr const char16_t* kReturnName = u"m_pReturnChanelData";

bool IsEvents(const char16_t* name) {
    return ParamNamesEqual(name, kEventsName);
}

} // namespace

// An index outside 0 to kChanelDataKindCount - 1 gives null.
const char16_t* GetChanelDataKindName(int32_t index) {
    return index >= 0 && index < kChanelDataKindCount ? kKindNames[index] : nullptr;
}

// An out-of-range index gives -1; for example, index 0 gives 1.
int32_t GetChanelDataKindID(int32_t index) {
    return index >= 0 && index < kChanelDataKindCount ? index + 1 : -1;
}

// The new packet is built before the slot is touched, so an unknown classId returns false and
// leaves the slot as it was. Adopt takes the factory's reference.
bool ReplaceWithNewChanelData(TRefPtr<CGChanelData>& slot, int32_t classId) {
    TRefPtr<CGChanelData> packet = TRefPtr<CGChanelData>::Adopt(CreateChanelData(classId));
    if (!packet) return false;
    slot = std::move(packet);
    return true;
}

bool ReplaceWithNewChanelData(CGChanelData*& slot, int32_t classId) {
    // The slot's reference is taken over for the call and handed back by Detach. The slot ends up
    // with the new packet on success and its old pointer on failure.
    TRefPtr<CGChanelData> held = TRefPtr<CGChanelData>::Adopt(slot);
    const bool replaced = ReplaceWithNewChanelData(held, classId);
    slot = held.Detach();
    return replaced;
}

bool ReadHeldChanelData(CGFile& file, int32_t depth, bool present, TRefPtr<CGChanelData>& slot) {
    // The slot is cleared first, so an absent packet and a failed read both leave it empty. The
    // nested read runs one level deeper.
    slot.Reset();
    if (!present) return true;
    slot = TRefPtr<CGChanelData>::Adopt(ReadChanelData(file, depth + 1));
    return slot != nullptr;
}

bool WriteHeldChanelData(CGRecordWriter& w, CGFile& file, CGChanelData* packet) {
    // The presence flag comes first, matching the `present` value LoadKind reads. The packet
    // itself is saved only when it exists and the flag was written.
    w.WriteBool32(packet != nullptr);
    return w.Ok() && (!packet || packet->Save(file));
}

void CloneHeldChanelData(TRefPtr<CGChanelData>& slot, CGChanelData* source) {
    // A null source empties the slot; otherwise the slot adopts a fresh clone, so the two holders
    // do not share the packet.
    slot = TRefPtr<CGChanelData>::Adopt(source ? source->Clone() : nullptr);
}

CGChanelData* CreateChanelData(int32_t kind) {
    switch (kind) {
        case EGCDK_LVMEvents:
            return new CGLVMEventChanelData;
        case EGCDK_GUIButton:
            return new CGGUIButtonChanelData;
        case EGCDK_CmdString:
            return new CGCmdStringChanelData;
        case EGCDK_GUIMessage:
            return new CGGUIMsgChanelData;
        default:
            return nullptr;
    }
}

// Any failure returns null, and the TRefPtr releases the half-built packet. On success, Detach
// hands its reference to the caller.
CGChanelData* ReadChanelData(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"ReadChanelData";
    if (!CheckRecordDepth(depth, kMethod)) return nullptr;
    CGRecordReader r(file, kMethod);
    const int32_t kind = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    auto packet = TRefPtr<CGChanelData>::Adopt(CreateChanelData(kind));
    if (!packet) {
        // An unknown kind id fails the reader with a message.
        r.Fail(u"unknown packet kind");
        return nullptr;
    }
    if (!packet->LoadAtDepth(file, depth)) return nullptr;
    return packet.Detach();
}

// ---- Base ----

bool CGChanelData::CopyFrom(CGChanelData* source) {
    // A null source fails, and copying onto itself succeeds without changes. Only the header is
    // copied; the target keeps its own kind.
    if (!source) return false;
    if (source == this) return true;
    m_nMethod = source->m_nMethod;
    m_nHdl = source->m_nHdl;
    m_strAddrPath.Assign(source->m_strAddrPath);
    m_strAddrObj.Assign(source->m_strAddrObj);
    return true;
}

// Only the address strings are emptied; method and handler keep their values.
void CGChanelData::Clear() {
    m_strAddrPath.Empty();
    m_strAddrObj.Empty();
}

// The clone is built by kind, so an unknown kind returns null. The caller receives the new
// packet's reference.
CGChanelData* CGChanelData::Clone() {
    CGChanelData* clone = CreateChanelData(m_nKind);
    if (clone) clone->CopyFrom(this);
    return clone;
}

bool CGChanelData::Save(CGFile& file) {
    {
        // This writer's block ends before SaveKind writes the kind part to the same file. The two
        // 1s are the header version and the kind part version.
        CGRecordWriter w(file, u"CGChanelData::Save");
        w.WriteInt32(m_nKind);
        w.WriteInt32(1);
        w.WriteInt32(m_nMethod);
        w.WriteInt32(m_nHdl);
        w.WriteString(m_strAddrPath);
        w.WriteString(m_strAddrObj);
        w.WriteInt32(1);
        if (!w.Ok()) return false;
    }
    return SaveKind(file);
}

bool CGChanelData::LoadAtDepth(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGChanelData::Load";
    if (!CheckRecordDepth(depth, kMethod)) return false;
    {
        CGRecordReader r(file, kMethod);
        // Values go into locals and are stored only once the reader reports success, so a failed
        // header leaves the packet unchanged. Both version numbers are skipped, whatever they
        // hold.
        r.ReadInt32(); // version, any value
        const int32_t method = r.ReadInt32();
        const int32_t hdl = r.ReadInt32();
        CGString path, obj;
        r.ReadString(path);
        r.ReadString(obj);
        r.ReadInt32(); // kind part version, any value
        if (!r.Ok()) return false;
        m_nMethod = method;
        m_nHdl = hdl;
        m_strAddrPath = static_cast<CGString&&>(path);
        m_strAddrObj = static_cast<CGString&&>(obj);
    }
    return LoadKind(file, depth);
}

constinit const CGParamRow CGChanelData::s_paramRows[] = {
    ParamSection(u"Chanel Data"),
    ParamRow(u"m_nMethod", EPT_ENUM, u"Send Method")
        .Member<&CGChanelData::m_nMethod>()
        .Enum(kMethodNames, kMethodValues),
    ParamRow(u"m_nHdl", EPT_ENUM, u"Chanel Handler")
        .Member<&CGChanelData::m_nHdl>()
        .Enum(kHandlerNames, kHandlerValues),
    ParamRow(u"m_strAddrPath", EPT_STRING, u"Address Path").Member<&CGChanelData::m_strAddrPath>(),
    ParamRow(u"m_strAddrObj", EPT_STRING, u"Address Object").Member<&CGChanelData::m_strAddrObj>(),
    ParamSectionEnd(u"__Chanel Data"),
};
constinit const CGParamTable CGChanelData::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Kind 1: level events ----

CGLVMEventChanelData::~CGLVMEventChanelData() {
    m_arrEvents.ReleaseAll();
}

bool CGLVMEventChanelData::CopyFrom(CGChanelData* source) {
    if (!CGChanelData::CopyFrom(source)) return false;
    // A source of another kind gets only the header copy and still reports success.
    if (source == this || source->GetKind() != m_nKind) return true;
    // The events are shared, not cloned.
    const CGLVMEventChanelData* s = static_cast<const CGLVMEventChanelData*>(source);
    // Null entries are skipped, and events already held stay in front of the appended ones.
    for (uint32_t i = 0; i < s->m_arrEvents.GetCount(); ++i) {
        CGEvent* event = s->m_arrEvents.GetAt(i);
        if (event) m_arrEvents.AppendRef(event);
    }
    return true;
}

void CGLVMEventChanelData::Clear() {
    m_arrEvents.ReleaseItems();
    CGChanelData::Clear();
}

bool CGLVMEventChanelData::SaveKind(CGFile& file) {
    return event_list_params::SaveEvents(m_arrEvents, file, u"CGLVMEventChanelData::Save");
}

bool CGLVMEventChanelData::LoadKind(CGFile& file, int32_t depth) {
    // The depth is passed on to the event loader.
    return event_list_params::LoadEvents(m_arrEvents, file, depth, u"CGLVMEventChanelData::Load");
}

constinit const CGParamRow CGLVMEventChanelData::s_paramRows[] = {
    ParamSection(u"EventChanelData properties"),
    ParamRow(u"m_arrEvents", EPT_ARRAY, u"Events"),
    ParamSectionEnd(u"__EventChanelData properties"),
};
constinit const CGParamTable CGLVMEventChanelData::s_paramTable =
    ParamTable(s_paramRows, &CGChanelData::s_paramTable);

TRefArray<CGEvent>* CGLVMEventChanelData::FindEventList(const char16_t* name) {
    // Only the name m_arrEvents has an event list.
    return IsEvents(name) ? &m_arrEvents : nullptr;
}

// ---- Kind 2: GUI button ----

CGGUIButtonChanelData::~CGGUIButtonChanelData() = default;

void CGGUIButtonChanelData::SetReturnChanelData(CGChanelData* packet) {
    // Passing the packet itself is ignored, so a packet never holds a reference to itself.
    if (packet == this) return;
    m_pReturnChanelData.Reset(packet);
}

bool CGGUIButtonChanelData::CopyFrom(CGChanelData* source) {
    if (!CGChanelData::CopyFrom(source)) return false;
    if (source == this) return true;
    // A source of another kind fails after the header has already been copied. The return packet
    // is cloned, unlike the events of kind 1.
    if (source->GetKind() != m_nKind) return false;
    const CGGUIButtonChanelData* s = static_cast<const CGGUIButtonChanelData*>(source);
    m_nCmdFlags = s->m_nCmdFlags;
    m_blVisible = s->m_blVisible;
    CloneHeldChanelData(m_pReturnChanelData, s->m_pReturnChanelData);
    return true;
}

void CGGUIButtonChanelData::Clear() {
    // Only the return packet is dropped.
    m_pReturnChanelData.Reset();
}

bool CGGUIButtonChanelData::SaveKind(CGFile& file) {
    // Layout: channel id, command flags, visible byte, presence flag, then the return packet as a
    // full nested record.
    CGRecordWriter w(file, u"CGGUIButtonChanelData::Save");
    w.WriteString(m_strChanelID);
    w.WriteInt32(m_nCmdFlags);
    w.WriteBool8(m_blVisible);
    return WriteHeldChanelData(w, file, m_pReturnChanelData);
}

bool CGGUIButtonChanelData::LoadKind(CGFile& file, int32_t depth) {
    bool present = false;
    {
        CGRecordReader r(file, u"CGGUIButtonChanelData::Load");
        CGString id;
        r.ReadString(id);
        const int32_t flags = r.ReadInt32();
        const bool visible = r.ReadBool8();
        present = r.ReadBool32();
        // The three fields are stored only after every read in this record succeeds.
        if (!r.Ok()) return false;
        m_strChanelID = static_cast<CGString&&>(id);
        m_nCmdFlags = flags;
        m_blVisible = visible;
    }
    // The return packet is read one level deeper, so CheckRecordDepth sees each nesting level.
    return ReadHeldChanelData(file, depth, present, m_pReturnChanelData);
}

TRefPtr<CGChanelData>* CGGUIButtonChanelData::ChanelDataSlot(const char16_t* name) {
    // The editor finds the return packet's slot by the name m_pReturnChanelData; other names give
    // null.
    return ParamNamesEqual(name, kReturnName) ? &m_pReturnChanelData : nullptr;
}

constinit const CGParamRow CGGUIButtonChanelData::s_paramRows[] = {
    ParamSection(u"GUIBtnChanelData properties"),
    ParamRow(u"m_strChanelID", EPT_STRING, u"Chanel ID").Member<&CGGUIButtonChanelData::m_strChanelID>(),
    ParamRow(u"m_nCmdFlags", EPT_FLAGS, u"Command Flags")
        .Member<&CGGUIButtonChanelData::m_nCmdFlags>()
        .Flags(kCmdFlagNames, kCmdFlagValues),
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&CGGUIButtonChanelData::m_blVisible>(),
    ParamRow(u"cmd_del_chanel", EPT_COMMAND, u"Del Return Canel Data")
        .Set([](CEditParams* self, const void*) {
            static_cast<CGGUIButtonChanelData*>(self)->m_pReturnChanelData.Reset();
            return true;
        }),
    ChanelDataRow<&CGGUIButtonChanelData::GetReturnChanelData, &CGGUIButtonChanelData::SetReturnChanelData>(
        kReturnName, u"Return Chanel Data", 2048),
    ParamSectionEnd(u"__GUIBtnChanelData properties"),
};
constinit const CGParamTable CGGUIButtonChanelData::s_paramTable =
    ParamTable(s_paramRows, &CGChanelData::s_paramTable);

// ---- Kind 3: command strings ----

bool CGCmdStringChanelData::CopyFrom(CGChanelData* source) {
    if (!CGChanelData::CopyFrom(source)) return false;
    if (source == this) return true;
    // A source of another kind fails after the header copy.
    if (source->GetKind() != m_nKind) return false;
    const CGCmdStringChanelData* s = static_cast<const CGCmdStringChanelData*>(source);
    m_strCmd.Assign(s->m_strCmd);
    m_strCmd2.Assign(s->m_strCmd2);
    return true;
}

void CGCmdStringChanelData::Clear() {
    m_strCmd.Empty();
    m_strCmd2.Empty();
    CGChanelData::Clear();
}

bool CGCmdStringChanelData::SaveKind(CGFile& file) {
    CGRecordWriter w(file, u"CGCmdStringChanelData::Save");
    w.WriteString(m_strCmd);
    w.WriteString(m_strCmd2);
    return w.Ok();
}

bool CGCmdStringChanelData::LoadKind(CGFile& file, int32_t) {
    // The depth is unused because command strings hold no nested packets. The two strings are
    // stored only when both reads succeed.
    CGRecordReader r(file, u"CGCmdStringChanelData::Load");
    CGString cmd, cmd2;
    r.ReadString(cmd);
    r.ReadString(cmd2);
    if (!r.Ok()) return false;
    m_strCmd = static_cast<CGString&&>(cmd);
    m_strCmd2 = static_cast<CGString&&>(cmd2);
    return true;
}

constinit const CGParamRow CGCmdStringChanelData::s_paramRows[] = {
    ParamSection(u"Command string properties"),
    ParamRow(u"m_strCmd", EPT_STRING, u"Command String").Member<&CGCmdStringChanelData::m_strCmd>(),
    ParamRow(u"m_strCmd2", EPT_STRING, u"Command String 2").Member<&CGCmdStringChanelData::m_strCmd2>(),
    ParamSectionEnd(u"__Command string properties"),
};
constinit const CGParamTable CGCmdStringChanelData::s_paramTable =
    ParamTable(s_paramRows, &CGChanelData::s_paramTable);

// ---- Kind 4: GUI messages ----

CGGUIMsgChanelData::CGGUIMsgChanelData()
    : CGChanelData(EGCDK_GUIMessage), m_parrGUIMsg(TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray)) {}

CGGUIMsgChanelData::~CGGUIMsgChanelData() = default;

bool CGGUIMsgChanelData::CopyFrom(CGChanelData* source) {
    if (!CGChanelData::CopyFrom(source)) return false;
    if (source == this) return true;
    if (source->GetKind() != m_nKind) return false;
    const CGGUIMsgChanelData* s = static_cast<const CGGUIMsgChanelData*>(source);
    // The array is recreated if Clear dropped it. A source without an array leaves this array
    // empty; otherwise the result is the array's own copy.
    if (!m_parrGUIMsg) m_parrGUIMsg = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    if (s->m_parrGUIMsg) return m_parrGUIMsg->CopyFrom(s->m_parrGUIMsg);
    m_parrGUIMsg->Clear();
    return true;
}

void CGGUIMsgChanelData::Clear() {
    // After Clear the array is null. CopyFrom and LoadKind make a new one when needed, and
    // SaveKind records it as absent.
    if (m_parrGUIMsg) m_parrGUIMsg->Clear();
    m_parrGUIMsg.Reset();
    CGChanelData::Clear();
}

bool CGGUIMsgChanelData::SaveKind(CGFile& file) {
    {
        CGRecordWriter w(file, u"CGGUIMsgChanelData::Save");
        // The presence flag comes first; the array saves itself after the header record's block
        // ends.
        w.WriteBool32(m_parrGUIMsg != nullptr);
        if (!w.Ok()) return false;
    }
    return !m_parrGUIMsg || m_parrGUIMsg->Save(file);
}

bool CGGUIMsgChanelData::LoadKind(CGFile& file, int32_t) {
    bool present = false;
    {
        CGRecordReader r(file, u"CGGUIMsgChanelData::Load");
        present = r.ReadBool32();
        if (!r.Ok()) return false;
    }
    // An absent flag leaves the current array as it is.
    if (!present) return true;
    if (!m_parrGUIMsg) m_parrGUIMsg = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    return m_parrGUIMsg->Load(file);
}

constinit const CGParamRow CGGUIMsgChanelData::s_paramRows[] = {
    ParamSection(u"GUIMsg properties"),
    ParamRow(u"m_parrGUIMsg", EPT_OBJECT, u"GUI Message Array")
        .ObjectClass(0x718)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGGUIMsgChanelData*>(self)->m_parrGUIMsg;
        }),
    ParamSectionEnd(u"__GUIMsg properties"),
};
constinit const CGParamTable CGGUIMsgChanelData::s_paramTable =
    ParamTable(s_paramRows, &CGChanelData::s_paramTable);

} // namespace DI20
