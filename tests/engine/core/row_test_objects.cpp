/*
 * Defines the row tables of two test classes and the hooks of a test controller. CRowBase's table
 * has no parent and CRowDerived's names CRowBase's as its parent, so a look-up finds the derived
 * m_nShared row before the base one. Each row binds to a member, a setter or a getter, and may add
 * an enumeration, flags, an editor name, an object class, a file filter, or a read-only or
 * controllable mark. CRowBase objects count themselves in g_nLivingRowObjects for the tests' leak
 * checks, and CController counts its updates and resets and writes its output to bound rows.
 */
#include "row_test_objects.h"

namespace core_test {

using namespace DI20;

namespace {

// Names and values pair by index, so Slow is 5. The values are not consecutive, so the stored
// value is the number itself, not its index.
constexpr const char16_t* kModeNames[] = {u"Off", u"Slow", u"Fast"};
constexpr int32_t kModeValues[] = {0, 5, 9};
constexpr const char16_t* kFlagNames[] = {u"Visible", u"Enabled"};
// Pairs by index with kFlagNames, so Enabled is bit 0x40.
constexpr uint32_t kFlagValues[] = {0x1, 0x40};

} // namespace

// ---- CRowBase ----

constinit const CGParamRow CRowBase::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCount", EPT_INT, u"Count").Member<&CRowBase::m_nCount>(),
    ParamRow(u"m_fSpeed", EPT_FLOAT, u"Speed").Member<&CRowBase::m_fSpeed>().Controllable(),
    ParamRow(u"m_blOn", EPT_BOOL, u"On").Member<&CRowBase::m_blOn>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CRowBase::m_dwColor>(),
    ParamRow(u"m_nMode", EPT_ENUM, u"Mode").Member<&CRowBase::m_nMode>().Enum(kModeNames, kModeValues),
    ParamRow(u"m_dwFlags", EPT_FLAGS, u"Flags").Member<&CRowBase::m_dwFlags>().Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_strName", EPT_STRING, u"Name").Member<&CRowBase::m_strName>().Editor(u"CGString_ObjectName"),
    ParamRow(u"m_fTotal", EPT_FLOAT, u"Total[Read Only]").Member<&CRowBase::m_fTotal>(),
    ParamRow(u"m_fSum", EPT_FLOAT, u"Sum[ReadOnly]").Member<&CRowBase::m_fSum>().Controllable(),
    ParamRow(u"m_pChild", EPT_OBJECT, u"Child").Member<&CRowBase::m_pChild>().ObjectClass(768),
    ParamRow(u"m_nShared", EPT_INT).Member<&CRowBase::m_nShared>(),
    ParamRow(u"m_arrItems", EPT_ARRAY, u"Items"),
    ParamSectionEnd(u"__Common properties"),
};
// The null parent ends the chain of tables.
constinit const CGParamTable CRowBase::s_paramTable = ParamTable(s_paramRows, nullptr);

CRowBase::CRowBase(const char16_t* id) {
    m_strID.Assign(id);
    ++g_nLivingRowObjects;
}

CRowBase::~CRowBase() {
    // Drops the reference the m_pChild member holds, if any.
    ReleaseRef(m_pChild);
    --g_nLivingRowObjects;
}

int32_t CRowBase::AddArrayElement(const char16_t* name) {
    // Only m_arrItems is answered here, with whatever the test put in m_nAddResult; any other name
    // goes to CGControlable.
    if (ParamNamesEqual(name, u"m_arrItems")) return m_nAddResult;
    return CGControlable::AddArrayElement(name);
}

// ---- CRowDerived ----

namespace {

constexpr char16_t kImageFilter[] = u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0";

} // namespace

constinit const CGParamRow CRowDerived::s_paramRows[] = {
    ParamSection(u"Derived properties"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CRowDerived::m_vPos>().Controllable(),
    ParamRow(u"m_nLevel", EPT_INT, u"Level")
        .Member<&CRowDerived::m_nLevel>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // value points at an int32_t. A negative value is refused and m_nLevel keeps its
            // value, and anything above 10 is clamped, so 25 stores 10.
            const int32_t v = *static_cast<const int32_t*>(value);
            if (v < 0) return false;
            static_cast<CRowDerived*>(self)->m_nLevel = v > 10 ? 10 : v;
            return true;
        })
        .Controllable(),
    ParamRow(u"m_dwTint", EPT_COLOR, u"Tint").Member<&CRowDerived::m_dwTint>().Controllable(),
    ParamRow(u"m_nShared", EPT_FLOAT, u"Shared").Member<&CRowDerived::m_fShared>(),
    ParamRow(u"m_colorLine", EPT_COLOR_LINE, u"Color").Member<&CRowDerived::m_colorLine>(),
    ParamRow(u"m_strFile", EPT_FILE_NAME, u"Picture").Member<&CRowDerived::m_strFile>().Filter(kImageFilter),
    ParamRow(u"m_btnReset", EPT_COMMAND, u"Reset").Set([](CEditParams* self, const void*) -> bool {
        // The value is ignored, and each write counts one reset.
        ++static_cast<CRowDerived*>(self)->m_nResets;
        return true;
    }),
    ParamRow(u"m_colTint", EPT_COLOR, u"Tint 4f").Member<&CRowDerived::m_colTint>(),
    ParamRow(u"m_v2Size", EPT_VEC2, u"Size").Member<&CRowDerived::m_v2Size>(),
    ParamRow(u"m_mWorld", EPT_MATRIX, u"World").Member<&CRowDerived::m_mWorld>(),
    ParamRow(u"m_rcArea", EPT_RECT, u"Area").Member<&CRowDerived::m_rcArea>(),
    ParamRow(u"m_rcCells", EPT_INT_RECT, u"Cells").Member<&CRowDerived::m_rcCells>(),
    ParamRow(u"m_range", EPT_FLOAT_RANGE, u"Range").Member<&CRowDerived::m_range>(),
    ParamRow(u"m_nEnabled", EPT_BOOL, u"Enabled").Member<&CRowDerived::m_nEnabled>(),
    ParamRow(u"m_strHelp", EPT_HELP_TEXT, u"Help").Member<&CRowDerived::m_strHelp>(),
    ParamRow(u"m_fHidden", EPT_FLOAT, u"Hidden").Member<&CRowDerived::m_fHidden>().ReadOnly(),
    ParamRow(u"m_nDouble", EPT_INT, u"Double").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = static_cast<CRowDerived*>(self)->m_nCount * 2;
    }),
    ParamSectionEnd(u"__Derived properties"),
};
// Names the base table as parent, so base rows are reached after the derived ones.
constinit const CGParamTable CRowDerived::s_paramTable = ParamTable(s_paramRows, &CRowBase::s_paramTable);

// ---- CController ----

bool CController::CanControlParamType(int32_t type) {
    // Only these four row types can be driven by this controller.
    return type == EPT_FLOAT || type == EPT_VEC3 || type == EPT_INT || type == EPT_COLOR;
}

bool CController::UpdateControl(int32_t updateId, float timeStep) {
    // When the base update fails, no run is counted and nothing is written.
    if (!CGControlable::UpdateControl(updateId, timeStep)) return false;
    ++m_nRuns;
    if (m_nWriteType != 0) {
        CEditParamValue value;
        // The output goes into the float, vector and integer fields alike, so whichever type
        // m_nWriteType names finds it. The integer cast truncates, so 2.7 gives 2.
        value.m_fValue = m_fOutput;
        value.m_v3Value.Set(m_fOutput, m_fOutput, m_fOutput);
        value.m_nValue = static_cast<int32_t>(m_fOutput);
        value.m_nType = m_nWriteType;
        WriteBoundParams(value);
    }
    if (m_pUnbindOnUpdate) {
        CGControlable* target = m_pUnbindOnUpdate;
        // Cleared before UnbindTarget so the unbinding happens on one update only.
        m_pUnbindOnUpdate = nullptr;
        UnbindTarget(target);
    }
    return true;
}

void CController::ResetControllers() {
    // Counts the reset, then lets CGControlable do its own.
    ++m_nResetsSeen;
    CGControlable::ResetControllers();
}

} // namespace core_test
