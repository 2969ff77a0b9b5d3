// DI20::CGEvent: one action of the level scenario (a command, a flag change, a sound, ...), the base
// of the 25 event kinds. An event carries its address (frame-address mode, handler mode, frame
// path, object ids), its record (the base part, then the kind's own part), its property rows, and
// the factory that creates a kind from its type id.
//
// Record of every kind: int32 type id | base part: int32 version (3), int32 LOID-is-variable,
// int32 frame-address mode, int32 handler mode, frame path, object id, event name, int32
// available-for-disabled (version 2 on), int32 count + count x (int32 presence word, string)
// (version 3 on) | the kind's own part, its int32 version first.
//
// Loading is bounded: every loader of a record that may hold further records takes its nesting
// depth (1 for a record read on its own) and refuses a depth above kMaxRecordDepth.
//
// How a kind derives (the header):
//     class CGCounterEvent : public CGEvent {
//     public:
//         CGCounterEvent() : CGEvent(EGLEID_CounterEvent) {}
//         void CopyFrom(CGEvent* source) override; // own fields from CopyBaseFrom<CGCounterEvent>
//         const CGParamTable* GetParamTable() override { return &s_paramTable; }
//     protected:
//         bool SaveKind(CGFile& file) override;               // own part, version first
//         bool LoadKind(CGFile& file, int32_t depth) override; // nested holders get depth + 1
//         static const CGParamRow s_paramRows[];
//         static const CGParamTable s_paramTable;          // ParamTable(rows, &CGEvent::s_paramTable)
//     };
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// Deepest nesting of records (arrays, events, packets, system commands) a loader accepts.
constexpr int32_t kMaxRecordDepth = 16;

// True when a record at depth may be read; else logs the refusal for method and answers false.
bool CheckRecordDepth(int32_t depth, const char16_t* method);

// Event type ids.
enum EGLEID : int32_t {
    EGLEID_CmdEvent = 0,
    EGLEID_LogicEvent = 1,
    EGLEID_SoundEvent = 2,
    EGLEID_AnimationEvent = 3,
    EGLEID_CmdStringEvent = 4,
    EGLEID_CreatePSLOEvent = 5,
    EGLEID_CounterEvent = 6,
    EGLEID_LogicVarEvent = 7,
    EGLEID_MoveEvent = 8,
    EGLEID_CloneTemplateLOEvent = 9,
    EGLEID_ReplaceLOEvent = 10,
    EGLEID_AddToInventoryEvent = 11,
    EGLEID_AppearLOEvent = 12,
    EGLEID_ChangePropertyEvent = 13,
    EGLEID_ShowDialogEvent = 14,
    EGLEID_SetHintRuleEvent = 15,
    EGLEID_AutoReplaceLOEvent = 16,
    EGLEID_AutoAddToInventoryEvent = 17,
    EGLEID_RuleParamsEvent = 18,
    EGLEID_ChanelDataEvent = 19,
    EGLEID_TargetListEvent = 20,
    EGLEID_ISpyEvent = 21,
    EGLEID_ColorEvent = 22,
    EGLEID_SysCommandEvent = 23,
    EGLEID_FrameParamsEvent = 24,
    EGLEID_Count = 25,
};

// Frame-address modes (m_nFrameAddr): where the VM delivers an event.
enum EGEventFrameAddr : int32_t {
    EGEFA_AllTree = 0,
    EGEFA_Current = 1,
    EGEFA_Parent = 2,
    EGEFA_FramePath = 3,
    EGEFA_UserHandler = 4,
    EGEFA_System = 5,
    EGEFA_Inventory = 6,
    EGEFA_LVMHandler = 7,
};

// Handler modes (m_nEventHandler): who receives the event inside a frame.
enum EGEventHandler : int32_t {
    EGEH_All = 0,
    EGEH_LOID = 1,
    EGEH_FirstHandler = 2,
    EGEH_System = 3,
    EGEH_Frame = 4,
    EGEH_CurrentObject = 5,
};

// The address copied out of an event for dispatch.
struct CGEventAddress {
    int32_t nFrameAddr = EGEFA_FramePath;
    int32_t nEventHandler = EGEH_LOID;
    bool blLOIDVariable = false;
    CGString strFrameID;
    CGString strLOID;
};

class CGEvent : public CEditParams {
public:
    // ---- The type table ----
    static int32_t GetEventTypeCount() { return EGLEID_Count; }
    // The editor's name of the kind ("CmdEvent"); null outside 0-24.
    static const char16_t* GetEventTypeName(int32_t typeId);
    // The editor class id of the kind; 0 outside 0-24.
    static int32_t GetEventClassID(int32_t typeId);
    // A new event of the kind with its defaults, reference count 1; null for any other id.
    static CGEvent* CreateEvent(int32_t typeId);
    // Reads the int32 type id, creates the event and loads it. Null (logged) when the file is not
    // open, the id is unknown (its bytes cannot be skipped: the holder must fail), the depth is
    // too deep or the record is bad.
    static CGEvent* ReadEventFromFile(CGFile& file, int32_t depth = 1);

    // ---- Virtual operations ----
    // A new event of the same kind copied through CopyFrom; the processed flag is false.
    CGEvent* Clone() override;
    virtual int32_t GetEventID() const { return m_nEventID; }
    // The whole record, type id first.
    virtual bool Save(CGFile& file);
    // The base part and the kind's part (the type id was read before).
    virtual bool Load(CGFile& file) { return LoadAtDepth(file, 1); }
    virtual bool SetProcessed(bool processed) {
        m_blProcessed = processed;
        return true;
    }
    virtual bool IsProcessed() const { return m_blProcessed; }
    virtual bool ResetProcessed() {
        m_blProcessed = false;
        return true;
    }
    // Copies the base fields (appending the source's object ids to its own); each kind then copies
    // its own fields when the source is of its kind. A null source does nothing.
    virtual void CopyFrom(CGEvent* source);

    // Load with the record's nesting depth.
    bool LoadAtDepth(CGFile& file, int32_t depth);

    // ---- Address ----
    void GetAddress(CGEventAddress& out) const;
    // Addresses one object of the root frame: "Inventory" / "LOID", no frame path, not a variable.
    void SetInventoryObjectAddress(const char16_t* objectId);

    int32_t GetFrameAddr() const { return m_nFrameAddr; }
    void SetFrameAddr(int32_t mode) { m_nFrameAddr = mode; }
    int32_t GetEventHandler() const { return m_nEventHandler; }
    void SetEventHandler(int32_t mode) { m_nEventHandler = mode; }
    bool IsLOIDVariable() const { return m_blLOIDVariable; }
    void SetLOIDVariable(bool variable) { m_blLOIDVariable = variable; }
    const CGString& GetFrameID() const { return m_strFrameID; }
    void SetFrameID(const char16_t* path) { m_strFrameID.Assign(path); }
    const CGString& GetLOID() const { return m_strLOID; }
    void SetLOID(const char16_t* id) { m_strLOID.Assign(id); }
    const CGString& GetEventName() const { return m_strEventName; }
    void SetEventName(const char16_t* name) { m_strEventName.Assign(name); }
    bool IsAvailableForDisabledLO() const { return m_blAvailableForDisabledLO; }
    void SetAvailableForDisabledLO(bool available) { m_blAvailableForDisabledLO = available; }
    // The further object ids.
    int32_t GetLOIDCount() const { return static_cast<int32_t>(m_arrStrLOIDS.GetCount()); }
    // Id i, null out of range.
    const CGString* GetLOIDAt(int32_t i) const;
    bool AddLOID(const char16_t* id);
    void ClearLOIDs();
    // The index of the running VM handler the event belongs to (-1 none); not stored.
    int32_t GetLVMHandlerIndex() const { return m_nLVMHandlerIndex; }
    void SetLVMHandlerIndex(int32_t index) { m_nLVMHandlerIndex = index; }

    // ---- Property protocol ----
    int32_t GetClassID() override { return GetEventClassID(m_nEventID); }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;

    // The base rows ("Common properties"); each kind chains its table to this one.
    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    // Sets the type id, the kind's name prefix and default address from the type table.
    explicit CGEvent(int32_t typeId);
    ~CGEvent() override;

    // The source as this kind's class T when it is another event of the same kind; null otherwise.
    template <class T>
    const T* SameKindSource(const CGEvent* source) const {
        if (!source || source == this || source->GetEventID() != GetEventID()) return nullptr;
        return static_cast<const T*>(source);
    }
    // The start of a kind's CopyFrom: copies the base fields, then answers SameKindSource<T>.
    template <class T>
    const T* CopyBaseFrom(CGEvent* source) {
        CGEvent::CopyFrom(source);
        return SameKindSource<T>(source);
    }

    // The kind's own record part (its version word first). The base writes and reads nothing.
    virtual bool SaveKind(CGFile& file);
    virtual bool LoadKind(CGFile& file, int32_t depth);

    int32_t m_nEventID = -1;
    bool m_blProcessed = false;
    int32_t m_nFrameAddr = EGEFA_FramePath;
    int32_t m_nEventHandler = EGEH_LOID;
    CGString m_strEventName;
    bool m_blLOIDVariable = false;
    CGString m_strFrameID;
    CGString m_strLOID;
    CGStringArray m_arrStrLOIDS;
    bool m_blAvailableForDisabledLO = true;
    int32_t m_nLVMHandlerIndex = -1;
};

} // namespace DI20
