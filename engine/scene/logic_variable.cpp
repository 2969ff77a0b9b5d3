/*
 * Implements three kinds of boolean logic variable: a plain flag, a timed flag that reads true
 * only once a random delay has passed since it was armed, and a counter that reads true while its
 * counter lies in one of its intervals. Every kind shares a base record of class id, version 1,
 * name and flags, written by Save, followed by the kind's own versioned part from SaveOwn.
 * ReadLogicVariable reads the class id, builds the matching kind through CreateLogicVariable and
 * hands the rest of the record to Load. Each kind's editor parameter table names the base table as
 * its parent.
 */
#include "engine/scene/logic_variable.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/name_index.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/scene/scene_records.h"

namespace DI20 {

namespace {

// The two arrays are parallel: the name at each index labels the flag bit at the same index in the
// editor's flag list.
constexpr const char16_t* kFlagNames[] = {u"WantTU", u"Constant"};
constexpr uint32_t kFlagValues[] = {LVF_WantTU, LVF_Constant};

// Interval records are two int32 values.
constexpr uint32_t kIntervalBytes = 8;

// Fills the format's two %s slots with the variable's name and TRUE or FALSE, and writes the
// result to the named log file.
void LogVariableState(const char16_t* logFileName, const char16_t* format, const CGString& name, bool value) {
    WriteLog(LogFileName(logFileName), format, name.GetText(), value ? u"TRUE" : u"FALSE");
}

} // namespace

// ---- CGBasicLogicVariable ----

const CGParamTable* CGBasicLogicVariable::GetParamTable() {
    return &s_paramTable;
}

// These rows form the base section. The plain, timed and counter tables name this table as their
// parent, so the section appears for every kind.
constinit const CGParamRow CGBasicLogicVariable::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"ClassID").ReadOnly().Get([](CEditParams* self, void* out) {
        static_cast<CGString*>(out)->Assign(static_cast<CGBasicLogicVariable*>(self)->GetKindName());
    }),
    ParamRow(u"m_strName", EPT_STRING, u"Name")
        .Member<&CGBasicLogicVariable::m_strName>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* v = static_cast<CGBasicLogicVariable*>(self);
            v->m_strName.Assign(*static_cast<const CGString*>(value));
            v->OnBaseParamChanged();
            return true;
        }),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Flags")
        .Member<&CGBasicLogicVariable::m_nFlags>()
        .Flags(kFlagNames, kFlagValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* v = static_cast<CGBasicLogicVariable*>(self);
            // The editor passes flags as int32; the bits are kept unchanged as uint32.
            v->m_nFlags = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            v->OnBaseParamChanged();
            return true;
        }),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGBasicLogicVariable::s_paramTable = ParamTable(s_paramRows, nullptr);

// fileClassId is the tag that Save writes first and that CreateLogicVariable maps back to a kind:
// 0 plain, 1 timed, 2 counter.
CGBasicLogicVariable::CGBasicLogicVariable(int32_t fileClassId, const char16_t* defaultName)
    : m_nFileClassID(fileClassId) {
    m_strName.Assign(defaultName);
}

void UpdateVariableIndex(TNameIndex<CGBasicLogicVariable>& index,
                         const TRefArray<CGBasicLogicVariable>& variables) {
    // Null entries give a null key to the index.
    index.Update(variables, [](CGBasicLogicVariable* v) { return v ? v->GetName().GetText() : nullptr; });
}

bool CGBasicLogicVariable::HasName(const char16_t* name) const {
    // False for a null or empty name and for a variable whose own name is empty, so two empty
    // names never count as equal.
    if (!name || !name[0] || !m_strName.HasText()) return false;
    return m_strName.Compare(name) == 0;
}

bool CGBasicLogicVariable::Invert() {
    // The result is read back through GetValue, so a constant variable returns its unchanged
    // value. On a timed variable that is armed but still waiting, GetValue is false, so
    // SetValue(true) draws a new delay and restarts the wait.
    SetValue(!GetValue());
    return GetValue();
}

bool CGBasicLogicVariable::Save(CGFile& file) {
    // The header holds the class id, version 1, the name and the flags. SaveOwn runs only if the
    // header writes succeeded.
    CGRecordWriter w(file, u"CGBasicLogicVariable::Save");
    w.WriteInt32(m_nFileClassID);
    w.WriteInt32(1);
    w.WriteString(m_strName);
    w.WriteUInt32(m_nFlags);
    if (w.Ok()) SaveOwn(w);
    return w.Ok();
}

bool CGBasicLogicVariable::Load(CGFile& file) {
    // The class id is not read here: ReadLogicVariable has already consumed it.
    CGRecordReader r(file, u"CGBasicLogicVariable::Load");
    r.ReadVersion(1);
    CGString name;
    r.ReadString(name);
    const uint32_t flags = r.ReadUInt32();
    // The header is read into locals first, so a failed read leaves name and flags untouched.
    if (r.Failed()) return false;
    m_strName.Assign(name.GetText());
    NoteNameChange();
    m_nFlags = flags;
    // A failure inside LoadOwn is reported through r.Ok, after the name and flags have already
    // been replaced.
    LoadOwn(r);
    return r.Ok();
}

// The base kind ignores ticks; only the timed kind counts time.
void CGBasicLogicVariable::OnTimeUpdate(uint32_t tickId, float dt) {
    (void)tickId;
    (void)dt;
}

// ---- CGLogicVariable ----

const CGParamTable* CGLogicVariable::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGLogicVariable::s_paramRows[] = {
    ParamSection(u"Logic properties"),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGLogicVariable::m_blValue>(),
    ParamSectionEnd(u"__Logic properties"),
};
constinit const CGParamTable CGLogicVariable::s_paramTable =
    ParamTable(s_paramRows, &CGBasicLogicVariable::s_paramTable);

CGLogicVariable::CGLogicVariable() : CGBasicLogicVariable(0, u"var_") {}

void CGLogicVariable::SetValue(bool value) {
    // While the variable is constant, its value is kept as it is.
    if (!IsConstant()) m_blValue = value;
}

bool CGLogicVariable::Or(bool value) {
    if (!IsConstant()) m_blValue = m_blValue || value;
    return m_blValue;
}

bool CGLogicVariable::And(bool value) {
    if (!IsConstant()) m_blValue = m_blValue && value;
    return m_blValue;
}

bool CGLogicVariable::Xor(bool value) {
    // On bools, != is exclusive or: true xor true gives false.
    if (!IsConstant()) m_blValue = m_blValue != value;
    return m_blValue;
}

void CGLogicVariable::LogState(const char16_t* logFileName) {
    LogVariableState(logFileName, u" [var <%s> = %s]", m_strName, GetValue());
}

void CGLogicVariable::SaveOwn(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteBool32(m_blValue);
}

void CGLogicVariable::LoadOwn(CGRecordReader& r) {
    r.ReadVersion(1);
    const bool value = r.ReadBool32();
    if (r.Ok()) m_blValue = value;
}

// ---- CGTimeredLogicVariable ----

namespace {

// The setter of the lower (isMin) or upper delay bound: the other bound kept, a new current delay
// drawn.
template <bool isMin>
bool SetDelayBound(CEditParams* self, const void* value) {
    auto* v = static_cast<CGTimeredLogicVariable*>(self);
    const float bound = *static_cast<const float*>(value);
    // Setting the lower bound to 2 while the upper bound is 5 calls SetDelayRange(2, 5), which
    // also draws a fresh current delay.
    v->SetDelayRange(isMin ? bound : v->GetDelayMin(), isMin ? v->GetDelayMax() : bound);
    return true;
}

} // namespace

const CGParamTable* CGTimeredLogicVariable::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGTimeredLogicVariable::s_paramRows[] = {
    ParamSection(u"Timer properties"),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGTimeredLogicVariable::m_blValue>(),
    ParamRow(u"m_fDelayMin", EPT_FLOAT, u"Delay min (s)")
        .Member<&CGTimeredLogicVariable::m_fDelayMin>()
        .Set(&SetDelayBound<true>),
    ParamRow(u"m_fDelayMax", EPT_FLOAT, u"Delay max (s)")
        .Member<&CGTimeredLogicVariable::m_fDelayMax>()
        .Set(&SetDelayBound<false>),
    ParamSectionEnd(u"__Timer properties"),
};
constinit const CGParamTable CGTimeredLogicVariable::s_paramTable =
    ParamTable(s_paramRows, &CGBasicLogicVariable::s_paramTable);

CGTimeredLogicVariable::CGTimeredLogicVariable() : CGBasicLogicVariable(1, u"timevar_") {
    // A timed variable starts with LVF_WantTU set; the other kinds do not.
    m_nFlags |= LVF_WantTU;
}

void CGTimeredLogicVariable::DrawDelay() {
    const float r = RandomUnit();
    // The delay is a linear blend between the bounds: with min 2, max 5 and a draw of 0.5, the
    // delay is 3.5 seconds.
    m_fDelay = m_fDelayMin + (m_fDelayMax - m_fDelayMin) * r;
}

void CGTimeredLogicVariable::SetDelayRange(float delayMin, float delayMax) {
    m_fDelayMin = delayMin;
    m_fDelayMax = delayMax;
    DrawDelay();
}

void CGTimeredLogicVariable::SetValue(bool value) {
    // Setting true, even when the variable is already true, draws a new delay and restarts the
    // wait. Setting false keeps the delay and the elapsed time; they matter again only once the
    // variable is re-armed.
    if (IsConstant()) return;
    m_blValue = value;
    if (value) {
        DrawDelay();
        m_fElapsed = 0.0f;
    }
}

bool CGTimeredLogicVariable::GetValue() {
    // True only when the variable is armed and the elapsed time has reached the delay. With a
    // delay of 3.5 and an elapsed time of 3.0 it reads false.
    return m_blValue && m_fDelay <= m_fElapsed;
}

bool CGTimeredLogicVariable::Or(bool value) {
    // The visible value is combined and the result goes through SetValue. So Or(false) on a
    // variable that is armed but still waiting stores false and disarms it, while Or(true) re-arms
    // it and restarts the wait.
    if (!IsConstant()) SetValue(GetValue() || value);
    return GetValue();
}

bool CGTimeredLogicVariable::And(bool value) {
    if (!IsConstant()) SetValue(GetValue() && value);
    return GetValue();
}

bool CGTimeredLogicVariable::Xor(bool value) {
    if (!IsConstant()) SetValue(GetValue() != value);
    return GetValue();
}

void CGTimeredLogicVariable::OnTimeUpdate(uint32_t tickId, float dt) {
    const int32_t tick = static_cast<int32_t>(tickId);
    // A second call with the same tick id adds nothing.
    if (tick == m_nLastTickID) return;
    m_nLastTickID = tick;
    // Elapsed time grows only while the variable is armed.
    if (m_blValue) m_fElapsed += dt;
}

void CGTimeredLogicVariable::LogState(const char16_t* logFileName) {
    LogVariableState(logFileName, u" [timevar <%s> = %s]", m_strName, GetValue());
}

void CGTimeredLogicVariable::SaveOwn(CGRecordWriter& w) {
    // Writes version 2: delay, armed flag, lower bound, upper bound. The elapsed time is not
    // written.
    w.WriteInt32(2);
    w.WriteFloat(m_fDelay);
    w.WriteBool32(m_blValue);
    w.WriteFloat(m_fDelayMin);
    w.WriteFloat(m_fDelayMax);
}

void CGTimeredLogicVariable::LoadOwn(CGRecordReader& r) {
    const int32_t version = r.ReadVersion(2);
    const float delay = r.ReadFloat();
    const bool armed = r.ReadBool32();
    float delayMin = m_fDelayMin;
    float delayMax = m_fDelayMax;
    // Version 1 records lack the bounds, so the variable keeps its current ones.
    if (version >= 2) {
        delayMin = r.ReadFloat();
        delayMax = r.ReadFloat();
    }
    // All fields are read before any is assigned, so a failed read changes nothing.
    if (r.Failed()) return;
    m_fDelay = delay;
    m_blValue = armed;
    m_fDelayMin = delayMin;
    m_fDelayMax = delayMax;
    // The time already waited is not stored: a loaded armed variable waits its delay again.
    m_fElapsed = 0.0f;
}

// ---- CGRefCounterLogicVariable ----

const CGParamTable* CGRefCounterLogicVariable::CInterval::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGRefCounterLogicVariable::CInterval::s_paramRows[] = {
    ParamRow(u"m_nMin", EPT_INT, u"Min").Member<&CGRefCounterLogicVariable::CInterval::m_nMin>(),
    ParamRow(u"m_nMax", EPT_INT, u"Max").Member<&CGRefCounterLogicVariable::CInterval::m_nMax>(),
};
constinit const CGParamTable CGRefCounterLogicVariable::CInterval::s_paramTable =
    ParamTable(s_paramRows, nullptr);

const CGParamTable* CGRefCounterLogicVariable::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGRefCounterLogicVariable::s_paramRows[] = {
    ParamSection(u"Logic properties"),
    ParamRow(u"m_nCounter", EPT_INT, u"Counter").Member<&CGRefCounterLogicVariable::m_nCounter>(),
    ParamRow(u"m_arrTrueIntervals", EPT_ARRAY, u"True Intervals"),
    ParamRow(u"VALUE", EPT_BOOL, u"Value [Read Only]").Get([](CEditParams* self, void* out) {
        *static_cast<bool*>(out) = static_cast<CGRefCounterLogicVariable*>(self)->GetValue();
    }),
    ParamSectionEnd(u"__Logic properties"),
};
constinit const CGParamTable CGRefCounterLogicVariable::s_paramTable =
    ParamTable(s_paramRows, &CGBasicLogicVariable::s_paramTable);

namespace {
bool IsIntervalArray(const char16_t* name) {
    CGString s;
    s.Assign(u"m_arrTrueIntervals");
    return name && s.Compare(name) == 0;
}
} // namespace

CGRefCounterLogicVariable::CGRefCounterLogicVariable() : CGBasicLogicVariable(2, u"refvar_") {}

bool CGRefCounterLogicVariable::GetValue() {
    // True when any interval contains the counter. With no intervals the value is always false.
    for (uint32_t i = 0; i < m_arrTrueIntervals.GetCount(); ++i) {
        CInterval* in = m_arrTrueIntervals.GetAt(i);
        if (in && in->Contains(m_nCounter)) return true;
    }
    return false;
}

bool CGRefCounterLogicVariable::Or(bool value) {
    (void)value;
    return GetValue();
}

bool CGRefCounterLogicVariable::And(bool value) {
    (void)value;
    return GetValue();
}

bool CGRefCounterLogicVariable::Xor(bool value) {
    (void)value;
    return GetValue();
}

bool CGRefCounterLogicVariable::AddInterval(int32_t nMin, int32_t nMax) {
    // The interval array holds the reference that Adopt takes over from the new interval.
    return m_arrTrueIntervals.AppendRef(TRefPtr<CInterval>::Adopt(new CInterval(nMin, nMax)));
}

void CGRefCounterLogicVariable::LogState(const char16_t* logFileName) {
    LogVariableState(logFileName, u" [refvar <%s> = %s]", m_strName, GetValue());
}

void CGRefCounterLogicVariable::SaveOwn(CGRecordWriter& w) {
    // Writes version 1, the counter, the interval count, then a min and max pair for each
    // interval.
    w.WriteInt32(1);
    w.WriteInt32(m_nCounter);
    w.WriteInt32(static_cast<int32_t>(m_arrTrueIntervals.GetCount()));
    for (uint32_t i = 0; i < m_arrTrueIntervals.GetCount(); ++i) {
        CInterval* in = m_arrTrueIntervals.GetAt(i);
        w.WriteInt32(in->m_nMin);
        w.WriteInt32(in->m_nMax);
    }
}

void CGRefCounterLogicVariable::LoadOwn(CGRecordReader& r) {
    r.ReadVersion(1);
    const int32_t counter = r.ReadInt32();
    // The count is read with each interval's 8-byte size. A failure here returns before anything
    // is changed.
    const int32_t n = ReadListCount(r, kIntervalBytes);
    if (r.Failed()) return;
    m_nCounter = counter;
    // Existing intervals are not cleared; the loaded ones are appended after them.
    m_arrTrueIntervals.Reserve(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t nMin = r.ReadInt32();
        const int32_t nMax = r.ReadInt32();
        // A short read stops the loop. The counter has already been replaced, and the intervals
        // read so far are kept.
        if (r.Failed()) return;
        AddInterval(nMin, nMax);
    }
}

int32_t CGRefCounterLogicVariable::GetArrayElementType(const char16_t* name) {
    // These array hooks handle only the interval array, matched by name; every other name is
    // passed to the base class.
    return IsIntervalArray(name) ? EPT_OBJECT : CGBasicLogicVariable::GetArrayElementType(name);
}

int32_t CGRefCounterLogicVariable::GetArraySize(const char16_t* name) {
    return IsIntervalArray(name) ? GetIntervalCount() : CGBasicLogicVariable::GetArraySize(name);
}

bool CGRefCounterLogicVariable::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsIntervalArray(name)) return CGBasicLogicVariable::GetArrayElement(name, index, value);
    CInterval* in = m_arrTrueIntervals.GetAt(static_cast<uint32_t>(index));
    if (!in) return false;
    value.SetObject(in);
    return true;
}

int32_t CGRefCounterLogicVariable::AddArrayElement(const char16_t* name) {
    if (!IsIntervalArray(name)) return CGBasicLogicVariable::AddArrayElement(name);
    // An interval added from the editor defaults to 0 and 1. The call returns the new interval's
    // index, or -1 when appending fails.
    if (!AddInterval(0, 1)) return -1;
    return GetIntervalCount() - 1;
}

bool CGRefCounterLogicVariable::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsIntervalArray(name)) return CGBasicLogicVariable::RemoveArrayElement(name, index);
    return m_arrTrueIntervals.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGRefCounterLogicVariable::ClearArray(const char16_t* name) {
    if (!IsIntervalArray(name)) return CGBasicLogicVariable::ClearArray(name);
    m_arrTrueIntervals.ReleaseAll();
    return true;
}

bool CGRefCounterLogicVariable::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsIntervalArray(name)) return CGBasicLogicVariable::SwapArrayElements(name, i, j);
    return m_arrTrueIntervals.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Factory ----

CGBasicLogicVariable* CreateLogicVariable(int32_t fileClassId) {
    switch (fileClassId) {
        case 0:
            return new CGLogicVariable();
        case 1:
            return new CGTimeredLogicVariable();
        case 2:
            return new CGRefCounterLogicVariable();
        default:
            return nullptr;
    }
}

// Returns a new variable holding the reference that Detach hands over. It returns null for a
// closed file, an unknown class id or a failed load.
CGBasicLogicVariable* ReadLogicVariable(CGFile& file) {
    if (!file.IsOpen()) {
        CoreLogFailure(u"ReadLogicVariable", u"file not open");
        return nullptr;
    }
    CGRecordReader r(file, u"ReadLogicVariable");
    const int32_t classId = r.ReadInt32();
    if (r.Failed()) return nullptr;
    // Holding the new variable in a TRefPtr releases it on each early return, including after a
    // failed Load.
    auto v = TRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(classId));
    if (!v) {
        WriteLog(u"ReadLogicVariable: unknown variable class id %d\n", classId);
        return nullptr;
    }
    if (!v->Load(file)) return nullptr;
    return v.Detach();
}

} // namespace DI20
