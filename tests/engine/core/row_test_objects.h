// A two-level class that declares its properties as row tables (one member or function of every
// kind the rows reach), and a controller that drives them.
#pragma once

#include "engine/core/controlable.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace core_test {

// Objects of these classes alive now.
inline int g_nLivingRowObjects = 0;

// "Common properties": the first level.
class CRowBase : public DI20::CGControlable {
public:
    explicit CRowBase(const char16_t* id = u"base");

    int32_t GetClassID() override { return 9001; }
    DI20::CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetControlID() override { return m_strID.GetText(); }
    const DI20::CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_arrItems" answers m_nAddResult.
    int32_t AddArrayElement(const char16_t* name) override;

    DI20::CGString m_strID;
    int32_t m_nCount = 0;
    float m_fSpeed = 0.0f;
    bool m_blOn = false;
    uint32_t m_dwColor = 0; // ARGB
    int32_t m_nMode = 0;
    uint32_t m_dwFlags = 0;
    DI20::CGString m_strName;
    float m_fTotal = 0.0f;
    float m_fSum = 0.0f;
    DI20::CEditParams* m_pChild = nullptr; // held
    int32_t m_nShared = 0;
    int32_t m_nAddResult = -1;

protected:
    ~CRowBase() override;

    static const DI20::CGParamRow s_paramRows[];
    static const DI20::CGParamTable s_paramTable;
};

// "Derived properties": the second level.
class CRowDerived : public CRowBase {
public:
    explicit CRowDerived(const char16_t* id = u"derived") : CRowBase(id) {}

    const DI20::CGParamTable* GetParamTable() override { return &s_paramTable; }

    DI20::CGVec3 m_vPos;    // controllable: storage
    int32_t m_nLevel = 0;   // controllable: setter clamping to 0..10
    uint32_t m_dwTint = 0;  // controllable ARGB colour: no storage, no setter
    float m_fShared = 0.0f; // named "m_nShared" like a base row
    DI20::CGColorLine m_colorLine;
    DI20::CGString m_strFile;
    int32_t m_nResets = 0;
    DI20::CGColor m_colTint;
    DI20::CGVec2 m_v2Size;
    DI20::CGMatrix m_mWorld;
    DI20::CGRect m_rcArea;
    DI20::CGIntRect m_rcCells;
    DI20::CGFloatRange m_range;
    int32_t m_nEnabled = 0; // a boolean kept in an int32
    DI20::CGString m_strHelp;
    float m_fHidden = 0.0f;

protected:
    static const DI20::CGParamRow s_paramRows[];
    static const DI20::CGParamTable s_paramTable;
};

// A controller over float, 3D-vector and integer properties that counts its runs and writes
// m_fOutput (or m_vOutput, or m_nOutput) into its targets when it runs.
class CController : public CRowDerived {
public:
    explicit CController(const char16_t* id = u"ctrl") : CRowDerived(id) {}

    bool CanControlParamType(int32_t type) override;
    bool UpdateControl(int32_t updateId, float timeStep) override;
    void ResetControllers() override;
    // Writes value into the targets as an update does.
    void Write(const DI20::CEditParamValue& value) { WriteBoundParams(value); }

    int32_t m_nRuns = 0;
    int32_t m_nResetsSeen = 0;
    int32_t m_nWriteType = 0; // 0: nothing; else the type code written on update
    float m_fOutput = 0.0f;
    // Unbound (all its links) during the next update; not held.
    DI20::CGControlable* m_pUnbindOnUpdate = nullptr;
};

} // namespace core_test
