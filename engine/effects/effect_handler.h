// Named handlers of an effect and the event arrays they send. A handler runs when a trigger of its
// effect fires: it sets a variable of its effect or of the parent, sends its events, runs a handler
// of the parent and runs its own small rule set, as its mask says.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/effects/effect_logic_base.h"

#include <cstdint>

namespace DI20 {

class CGEffect;
class CGEffectEvent;
class CGFile;

enum EGEffectHandlerMask : uint32_t {
    EHM_SEND_EVENTS = 0x1,
    EHM_SET_PARENT_VAR = 0x2,
    EHM_SET_VAR = 0x4,
    EHM_EXEC_PROC = 0x8,
    EHM_EXEC_PARENT_PROC = 0x10,
};

class CGEffectEventArray : public CEditParams {
public:
    CGEffectEventArray() { m_arrEvents.SetGrowStep(8); }
    int32_t GetClassID() override { return 4106; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_KIND_LIST_OVERRIDES;

    // The target's events released, then a clone of each source event appended; false for null.
    static bool CopyFrom(CGEffectEventArray* target, CGEffectEventArray* source);
    // Reads an event-array record and appends its events; false, with a log line, when it does not
    // read whole or holds an unknown event type.
    static bool Load(CGFile& file, CGEffectEventArray* array);
    bool Save(CGFile& file);

    int32_t GetCount() const { return static_cast<int32_t>(m_arrEvents.GetCount()); }
    CGEffectEvent* PeekAt(int32_t index) const { return m_arrEvents.GetAt(static_cast<uint32_t>(index)); }
    // Appends with a reference of its own.
    bool Add(CGEffectEvent* event);
    void ReleaseAll() { m_arrEvents.ReleaseAll(); }

private:
    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;
    TRefArray<CGEffectEvent> m_arrEvents;
};

class CGEffectEventHandler : public CEditParams {
public:
    CGEffectEventHandler();
    CGEffectEventHandler(const CGEffectEventHandler&) = delete;
    CGEffectEventHandler& operator=(const CGEffectEventHandler&) = delete;

    int32_t GetClassID() override { return 4107; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    virtual void Clear();
    CGEffectEventHandler* Clone() override;
    virtual const CGString& GetID() { return m_strHandlerID; }
    virtual void SetID(const char16_t* id) { m_strHandlerID.Assign(id); }
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    // Runs the handler for its effect; false only for a null effect.
    virtual bool Exec(CGEffect* effect, CGEffectEventContext* argument, ExtVarCallback callback,
                      void* context);

    uint32_t GetMask() const { return m_nFieldMask; }
    void SetMask(uint32_t mask) { m_nFieldMask = mask; }
    CGEffectEventArray* PeekEvents() const { return m_pArrEvents; }
    void SetVarName(const char16_t* name) { m_strVarName.Assign(name); }
    void SetParentVarName(const char16_t* name) { m_strToParentVarName.Assign(name); }
    void SetParentProcName(const char16_t* name) { m_strParentProcName.Assign(name); }
    int32_t GetExecType() const { return m_nExecType; }
    void SetExecType(int32_t type) { m_nExecType = type; }
    CGEffectLogicVarArray& GetLogicVars() { return m_arrLogicVars; }
    CGEffectLogicProcArray& GetPredicates() { return m_arrPredicates; }

private:
    ~CGEffectEventHandler() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nHandlerClass = 0;
    CGString m_strHandlerID;
    uint32_t m_nFieldMask = 0;
    TRefPtr<CGEffectEventArray> m_pArrEvents;
    CGString m_strVarName;
    CGString m_strToParentVarName;
    CGString m_strParentProcName;
    int32_t m_nExecType = 0;
    CGEffectLogicVarArray m_arrLogicVars;
    CGEffectLogicProcArray m_arrPredicates;
};

// Each event of the array through the effect's ProcessEvent; the OR of the results (false for a
// null effect).
bool SendEffectEvents(CGEffect* effect, CGEffectEventArray* array, CGEffectEventContext* argument);

// Shared by effects and handlers: the variable and rule lists of a record.
bool ReadLogicLists(CGFile& file, CGEffectLogicVarArray& vars, CGEffectLogicProcArray& rules,
                    const char16_t* method);
bool SaveLogicLists(CGFile& file, CGEffectLogicVarArray& vars, CGEffectLogicProcArray& rules);
void CloneLogicLists(CGEffectLogicVarArray& varsTo, CGEffectLogicProcArray& rulesTo,
                     CGEffectLogicVarArray& varsFrom, CGEffectLogicProcArray& rulesFrom);
// Runs the rules by the execution type: 0 until the first fires, 1 every rule, others none.
void RunEffectRules(CGEffectLogicProcArray& rules, int32_t execType, CGEffect* effect,
                    CGEffectLogicVarArray* localVars, CGEffectEventContext* sender, ExtVarCallback callback,
                    void* context);

} // namespace DI20
