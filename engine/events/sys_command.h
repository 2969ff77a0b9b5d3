// DI20::CGSysCommand: a named list of events the level runs on request (the GUI's skip, help and
// back buttons and the commands a scenario defines). Record: int32 version 1, the id, uint32
// flags, int32 presence word (written as 1), then the event-array record when present.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/events/event_array.h"

#include <cstdint>

namespace DI20 {

class CGEventArray;
class CGFile;

// System-command flags (m_nCmdFlags).
enum : uint32_t {
    EGSCF_OneTime = 0x1,
    EGSCF_Disabled = 0x80000000u,
};

class CGSysCommand : public CEditParams {
public:
    // Flags 0, id "SysCmd_", a new empty event array; reference count 1.
    CGSysCommand();

    // Releases the array, empties the id and clears the flags.
    void CleanUp();
    // Copies flags and id and makes its array a clone of source's; false for null.
    bool CopyFrom(CGSysCommand* source);
    CGSysCommand* Clone() override;
    bool Save(CGFile& file);
    bool Load(CGFile& file) { return LoadAtDepth(file, 1); }
    bool LoadAtDepth(CGFile& file, int32_t depth);

    // The events (borrowed), or null after CleanUp.
    CGEventArray* GetEventsArray() const { return m_pEventsArray; }
    // Sends every event of the array through the VM with frame as sender; false without an array,
    // else whether any send succeeded. The array is held meanwhile: an event may delete the command.
    bool Execute(IGLogicVM* vm, IGLevelFrame* frame) {
        const TRefPtr<CGEventArray> events(m_pEventsArray);
        return events && events->SendEvents(vm, frame);
    }
    const CGString& GetCmdID() const { return m_strCmdID; }
    void SetCmdID(const char16_t* id) { m_strCmdID.Assign(id); }
    uint32_t GetCmdFlags() const { return m_nCmdFlags; }
    void SetCmdFlags(uint32_t flags) { m_nCmdFlags = flags; }

    int32_t GetClassID() override { return 1076; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSysCommand() override;

    uint32_t m_nCmdFlags = 0;
    CGString m_strCmdID;
    TRefPtr<CGEventArray> m_pEventsArray;
};

} // namespace DI20
