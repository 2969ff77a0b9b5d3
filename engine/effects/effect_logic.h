// The logic variables of effects and handlers (plain and timed) and the time function, with their
// factories; and the look-up of a variable by name and value that effects and frames share.
#pragma once

#include "engine/effects/effect_logic_base.h"

namespace DI20 {

class CGEffectLogicVariable : public CGBasicEffectLogicVariable {
public:
    CGEffectLogicVariable();
    int32_t GetClassID() override { return 0x1000; }
    const CGParamTable* GetParamTable() override { return &s_plainTable; }

    bool SetValue(bool value, ExtVarCallback callback, void* context) override;
    bool GetValue() override { return m_blValue; }
    CGEffectLogicVariable* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void Reset(ExtVarCallback callback, void* context) override;
    void LogState(const char16_t* logFileName) override;
    void CopyFrom(CGBasicEffectLogicVariable* source) override;

    void SetInitValue(bool value) { m_blInitValue = value; }

private:
    static const CGParamRow s_plainRows[];
    static const CGParamTable s_plainTable;

    bool m_blInitValue = false;
    bool m_blValue = false;
};

class CGTimeredEffectLogicVariable : public CGBasicEffectLogicVariable {
public:
    CGTimeredEffectLogicVariable();
    int32_t GetClassID() override { return 0x1001; }
    const CGParamTable* GetParamTable() override { return &s_timedTable; }
    // Whatever the rows do, the variable keeps WantTU.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    bool SetValue(bool value, ExtVarCallback callback, void* context) override;
    bool GetValue() override { return m_blValue && m_fDelay <= m_fElapsed; }
    CGTimeredEffectLogicVariable* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void Reset(ExtVarCallback callback, void* context) override;
    void OnTimeUpdate(float dt) override;
    void LogState(const char16_t* logFileName) override;
    void CopyFrom(CGBasicEffectLogicVariable* source) override;

    void SetInitValue(bool value) { m_blInitValue = value; }
    void SetDelays(float min, float max);
    float GetDelay() const { return m_fDelay; }
    float GetElapsed() const { return m_fElapsed; }

private:
    void DrawDelay();

    static const CGParamRow s_timedRows[];
    static const CGParamTable s_timedTable;

    bool m_blInitValue = false;
    bool m_blValue = false;
    float m_fDelayMin = 1.0f;
    float m_fDelayMax = 1.0f;
    float m_fDelay = 1.0f;
    float m_fElapsed = 0.0f;
};

// y = A + B f(C t + D), f chosen by m_nFuncID.
class CGEffectDynParamProcTimeFunc : public CGEffectDynParamProc {
public:
    CGEffectDynParamProcTimeFunc();
    const CGParamTable* GetParamTable() override { return &s_funcTable; }

    void Clear() override;
    CGEffectDynParamProcTimeFunc* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void Update(float dt, SGEffectDynParams& params) override;
    void CopyFrom(CGEffectDynParamProc* source) override;

    void SetFunction(int32_t funcId, float a, float b, float c, float d) {
        m_nFuncID = funcId;
        m_fA = a;
        m_fB = b;
        m_fC = c;
        m_fD = d;
    }
    void SetConversions(bool argToRadians, bool resultToRadians) {
        m_blConvertArgToRradians = argToRadians;
        m_blConvertResultToRradians = resultToRadians;
    }

private:
    static const CGParamRow s_funcRows[];
    static const CGParamTable s_funcTable;

    bool m_blConvertArgToRradians = false;
    bool m_blConvertResultToRradians = false;
    int32_t m_nFuncID = 0;
    float m_fA = 0.0f;
    float m_fB = 1.0f;
    float m_fC = 1.0f;
    float m_fD = 0.0f;
};

// 0 a plain, 1 a timed variable (one reference for the caller); null otherwise.
CGBasicEffectLogicVariable* CreateEffectLogicVariable(int32_t classId);

// The first variable of the array whose name is the text and whose value is the one asked for,
// with a new reference; null for a null name or none. T offers HasName and GetValue.
template <class T>
T* FindLogicVariableWithValue(const TRefArray<T>& variables, const char16_t* name, bool value) {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < variables.GetCount(); ++i) {
        T* v = variables.GetAt(i);
        if (v->HasName(name) && v->GetValue() == value) return variables.GetRefAt(i);
    }
    return nullptr;
}

// The effect searches of its own variables (letters walk the ancestors with them).
CGBasicEffectLogicVariable* FindTrueLogicVariable(CGEffect* owner, const char16_t* name);
CGBasicEffectLogicVariable* FindFalseLogicVariable(CGEffect* owner, const char16_t* name);

} // namespace DI20
