/*
 * Builds, resets, copies, saves and loads a system command and declares its editor properties. The
 * command's header (version, id, flags, presence word) and its event array are separate records.
 * Save writes the header and then has the array write its own record; LoadAtDepth reads in the
 * same order and uses the presence word to decide whether an array record follows. CleanUp can
 * leave the command without an array, so CopyFrom and LoadAtDepth create one when they need it.
 */
#include "engine/events/sys_command.h"

#include "engine/core/cg_file.h"
#include "engine/core/clone_by_copy.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"

namespace DI20 {

namespace {
// Names and values are paired by index for the Flags row, so both arrays must keep the same length
// and order.
constexpr const char16_t* kFlagNames[] = {u"OneTime", u"Disabled"};
constexpr uint32_t kFlagValues[] = {EGSCF_OneTime, EGSCF_Disabled};
} // namespace

// Adopt takes over the new array's initial reference, so the command holds exactly one.
CGSysCommand::CGSysCommand() : m_pEventsArray(TRefPtr<CGEventArray>::Adopt(new CGEventArray)) {
    m_strCmdID.Assign(u"SysCmd_");
}

CGSysCommand::~CGSysCommand() = default;

// After this the array pointer is null: Execute answers false and Save writes a presence word of
// false and no array record.
void CGSysCommand::CleanUp() {
    if (m_pEventsArray) m_pEventsArray->Clear();
    m_pEventsArray.Reset();
    m_strCmdID.Empty();
    m_nCmdFlags = 0;
}

bool CGSysCommand::CopyFrom(CGSysCommand* source) {
    if (!source) return false;
    // Self-copy answers true before anything is touched.
    if (source == this) return true;
    m_nCmdFlags = source->m_nCmdFlags;
    m_strCmdID.Assign(source->m_strCmdID);
    // Recreates the array that CleanUp released, so a copy always ends up holding one.
    if (!m_pEventsArray) m_pEventsArray = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    if (source->m_pEventsArray) {
        m_pEventsArray->CopyFrom(source->m_pEventsArray);
    } else {
        m_pEventsArray->Clear();
    }
    return true;
}

CGSysCommand* CGSysCommand::Clone() {
    return CloneByCopyFrom(this);
}

bool CGSysCommand::Save(CGFile& file) {
    {
        // The writer's block closes before the array writes to the same file.
        CGRecordWriter w(file, u"CGSysCommand::Save");
        w.WriteInt32(1);
        w.WriteString(m_strCmdID);
        w.WriteUInt32(m_nCmdFlags);
        w.WriteBool32(m_pEventsArray != nullptr);
        if (!w.Ok()) return false;
    }
    // A command without an array counts as saved.
    return !m_pEventsArray || m_pEventsArray->Save(file);
}

bool CGSysCommand::LoadAtDepth(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGSysCommand::Load";
    if (!CheckRecordDepth(depth, kMethod)) return false;
    bool present = false;
    {
        CGRecordReader r(file, kMethod);
        // The version is read but not checked.
        r.ReadInt32(); // version, any value
        CGString id;
        r.ReadString(id);
        const uint32_t flags = r.ReadUInt32();
        present = r.ReadBool32();
        // The id and flags are stored only after the whole header has been read, so a failed read
        // leaves the command unchanged.
        if (!r.Ok()) return false;
        m_strCmdID = static_cast<CGString&&>(id);
        m_nCmdFlags = flags;
    }
    if (!present) return true;
    if (!m_pEventsArray) m_pEventsArray = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    // The array loads one level deeper, so CheckRecordDepth sees the nesting.
    return m_pEventsArray->LoadAtDepth(file, depth + 1);
}

// The event-array row has only a getter; the id and flags rows bind their members directly.
constinit const CGParamRow CGSysCommand::s_paramRows[] = {
    ParamSection(u"SysCmd properties"),
    ParamRow(u"m_strCmdID", EPT_STRING, u"Command ID").Member<&CGSysCommand::m_strCmdID>(),
    ParamRow(u"m_nCmdFlags", EPT_FLAGS, u"Flags")
        .Member<&CGSysCommand::m_nCmdFlags>()
        .Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_pEventsArray", EPT_OBJECT, u"Events Array")
        .ObjectClass(1075)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGSysCommand*>(self)->m_pEventsArray;
        }),
    ParamSectionEnd(u"__SysCmd properties"),
};
constinit const CGParamTable CGSysCommand::s_paramTable = ParamTable(s_paramRows, nullptr);

} // namespace DI20
