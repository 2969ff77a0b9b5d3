// The shared bases of an effect's logic: logic variables (plain and timed), rules and time
// functions. The effect tree holds and runs them through these interfaces; the kinds and their
// readers fill them in.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGEffect;
class CGFile;
struct CGEffectEventContext;

// Told when a logic variable flagged External changes: (variable name, context, new value).
using ExtVarCallback = void (*)(const char16_t* name, void* context, bool value);

// Flags of a logic variable's m_nFlags.
enum EGEffectLogicVarFlags : int32_t {
    ELVF_CONSTANT = 0x1,
    ELVF_EXTERNAL = 0x2,
    ELVF_WANT_TU = 0x20000000,
};

class CGBasicEffectLogicVariable : public CEditParams {
public:
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    virtual bool SetValue(bool value, ExtVarCallback callback, void* context) = 0;
    virtual bool GetValue() = 0;
    // SetValue with the negation of GetValue, then GetValue.
    virtual bool Invert(ExtVarCallback callback, void* context);
    CGBasicEffectLogicVariable* Clone() override = 0;
    // The record: class id, version, name, flags (Load starts after the class id).
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    virtual void Reset(ExtVarCallback callback, void* context) = 0;
    virtual void OnTimeUpdate(float dt) { (void)dt; }
    virtual void LogState(const char16_t* logFileName) = 0;
    // Flags and name.
    virtual void CopyFrom(CGBasicEffectLogicVariable* source);

    int32_t GetVarClassID() const { return m_nVarClassID; }
    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    const CGString& GetName() const { return m_strName; }
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    // The name equals the text exactly; false for a null text.
    bool HasName(const char16_t* name) const;

protected:
    explicit CGBasicEffectLogicVariable(int32_t classId) : m_nVarClassID(classId) {}

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nVarClassID = -1;
    int32_t m_nFlags = 0;
    CGString m_strName;
};

using CGEffectLogicVarArray = TRefArray<CGBasicEffectLogicVariable>;

// A rule of an effect or a handler (owned by its array, not counted).
class CGEffectLogicProc {
public:
    CGEffectLogicProc() = default;
    CGEffectLogicProc(const CGEffectLogicProc&) = delete;
    CGEffectLogicProc& operator=(const CGEffectLogicProc&) = delete;
    virtual ~CGEffectLogicProc() = default;

    virtual void Clear() { m_strProcName.Free(); }
    // The head of a rule record: class id, version, initial flags, flags, name (Load starts after
    // the class id).
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    // Flags, initial flags and name.
    virtual void CopyFrom(CGEffectLogicProc* source);
    virtual CGEffectLogicProc* Clone() = 0;
    virtual void Reset() { m_nProcFlags = m_nInitFlags; }
    // True when the rule fired.
    virtual bool Execute(CGEffect* effect, CGEffectLogicVarArray* localVars, CGEffectEventContext* sender,
                         ExtVarCallback callback, void* context) = 0;

    int32_t GetProcClassID() const { return m_nProcClassID; }
    int32_t GetProcFlags() const { return m_nProcFlags; }
    void SetProcFlags(int32_t flags) { m_nInitFlags = m_nProcFlags = flags; }
    const CGString& GetProcName() const { return m_strProcName; }
    void SetProcName(const char16_t* name) { m_strProcName.Assign(name); }

protected:
    int32_t m_nProcClassID = -1;
    int32_t m_nInitFlags = 1;
    int32_t m_nProcFlags = 1;
    CGString m_strProcName;
};

using CGEffectLogicProcArray = TObjectArray<CGEffectLogicProc>;

// The eight floats a time function may write: position x, y, z, scale x, y, z, angle, alpha.
struct SGEffectDynParams {
    float values[8] = {};
};

// A procedure that writes one of an effect's dynamic parameters as a function of its running time.
class CGEffectDynParamProc : public CEditParams {
public:
    CEditParams* GetObjectPtr() override { return this; }
    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    virtual void Clear();
    CGEffectDynParamProc* Clone() override = 0;
    // The record: class id, version, result field, id (Load starts after the class id).
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    virtual const CGString& GetID() { return m_strID; }
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual void Reset() { m_fTime = 0.0f; }
    virtual void Update(float dt, SGEffectDynParams& params) { (void)params, m_fTime += dt; }
    // The result field, and the id with "_clone" appended.
    virtual void CopyFrom(CGEffectDynParamProc* source);

    int32_t GetProcClassID() const { return m_nProcClassID; }
    float GetTime() const { return m_fTime; }
    int32_t GetResultFieldID() const { return m_nResultFieldID; }
    void SetResultFieldID(int32_t id) { m_nResultFieldID = id; }

protected:
    explicit CGEffectDynParamProc(int32_t classId) : m_nProcClassID(classId) {}

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nProcClassID = -1;
    CGString m_strID;
    float m_fTime = 0.0f;
    int32_t m_nResultFieldID = 9;
};

// Writes the value into the block's field of that result id (2 to 10); false for the others.
bool SetDynParamField(SGEffectDynParams& params, int32_t fieldId, float value);

// Readers of the logic records, each starting with its class word: null, with a log line naming
// the class, for a class no reader knows (the record cannot be skipped, so the holder fails).
CGBasicEffectLogicVariable* ReadEffectLogicVariable(CGFile& file);
CGEffectLogicProc* ReadEffectLogicPredicate(CGFile& file);
CGEffectDynParamProc* ReadDynParamProc(CGFile& file);
// A new time function of that kind, or null.
CGEffectDynParamProc* CreateDynParamProc(int32_t kind);

} // namespace DI20
