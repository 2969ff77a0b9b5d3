// The shared bases of an effect's logic: logic variables (plain and timed), rules and time
// functions. The effect tree holds and runs them through these interfaces; the kinds and their
// readers fill them in.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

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
    virtual bool SetValue(bool value, ExtVarCallback callback, void* context) = 0;
    virtual bool GetValue() = 0;
    virtual bool Invert(ExtVarCallback callback, void* context) = 0;
    CGBasicEffectLogicVariable* Clone() override = 0;
    virtual bool Save(CGFile& file) = 0;
    virtual bool Load(CGFile& file) = 0;
    virtual void Reset(ExtVarCallback callback, void* context) = 0;
    virtual void OnTimeUpdate(float dt) { (void)dt; }
    virtual void LogState(const char16_t* logFileName) = 0;
    virtual void CopyFrom(CGBasicEffectLogicVariable* source) = 0;

    int32_t GetFlags() const { return m_nFlags; }
    const CGString& GetName() const { return m_strName; }

protected:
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

    virtual void Clear() = 0;
    virtual bool Save(CGFile& file) = 0;
    virtual bool Load(CGFile& file) = 0;
    virtual void CopyFrom(CGEffectLogicProc* source) = 0;
    virtual CGEffectLogicProc* Clone() = 0;
    virtual void Reset() = 0;
    // True when the rule fired.
    virtual bool Execute(CGEffect* effect, CGEffectLogicVarArray* localVars, CGEffectEventContext* sender,
                         ExtVarCallback callback, void* context) = 0;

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

// A time function of an effect.
class CGEffectDynParamProc : public CEditParams {
public:
    virtual void Clear() = 0;
    CGEffectDynParamProc* Clone() override = 0;
    virtual bool Save(CGFile& file) = 0;
    virtual bool Load(CGFile& file) = 0;
    virtual const CGString& GetID() { return m_strID; }
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual void Reset() { m_fTime = 0.0f; }
    virtual void Update(float dt, SGEffectDynParams& params) = 0;

protected:
    int32_t m_nProcClassID = -1;
    CGString m_strID;
    float m_fTime = 0.0f;
    int32_t m_nResultFieldID = 9;
};

// Readers of the logic records, each starting with its class word: null, with a log line naming
// the class, for a class no reader knows (the record cannot be skipped, so the holder fails).
CGBasicEffectLogicVariable* ReadEffectLogicVariable(CGFile& file);
CGEffectLogicProc* ReadEffectLogicPredicate(CGFile& file);
CGEffectDynParamProc* ReadDynParamProc(CGFile& file);
// A new time function of that kind, or null.
CGEffectDynParamProc* CreateDynParamProc(int32_t kind);

} // namespace DI20
