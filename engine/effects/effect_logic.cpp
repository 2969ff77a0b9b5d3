/*
 * Gives the effect logic its behaviour: plain variables hold a boolean, and timed variables read
 * true only once a randomly drawn delay has passed since they were set true. Rule heads and
 * time-function procedures save and copy their common fields, and the time function writes A + B
 * f(C t + D) into one slot of the dynamic-parameter block. Each kind saves its base record (class
 * id, version, base fields) before its own versioned record. Load reads in that same order,
 * starting after the class id that the readers consume to pick the kind. CopyFrom copies base
 * fields from any source, but copies kind fields only when the source's class id matches.
 */
#include "engine/effects/effect_logic.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_letters.h"

#include <cfloat>
#include <cmath>

namespace DI20 {

namespace {

// Degrees-to-radians factor: 180 times it gives about 3.14159. Both conversion switches of the
// time function use it.
constexpr float kDegToRad = 0.017453292f;

// Labels for the editor's Flags row, paired by position with kVarFlagValues, so both arrays must
// keep the same order and length.
constexpr const char16_t* kVarFlagNames[] = {u"WantTU", u"Constant", u"External"};
constexpr uint32_t kVarFlagValues[] = {ELVF_WANT_TU, ELVF_CONSTANT, ELVF_EXTERNAL};

// Labels of the Result Field ID enum, paired by position with kResultFieldValues. SetDynParamField
// accepts only ids 2-4 and 6-10, so choosing 0, 1 or 5 writes nothing.
constexpr const char16_t* kResultFieldNames[] = {u"All)",     u"[VECTOR] vPos",   u"vPos.x",      u"vPos.y",
                                                 u"vPos.z",   u"[VECTOR] vScale", u"vScale.x",    u"vScale.y",
                                                 u"vScale.z", u"fAngleZ",         u"fForcedAlpha"};
constexpr int32_t kResultFieldValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Labels for Func ID. Each entry of kFuncValues is the case that Update's switch takes for that
// formula.
constexpr const char16_t* kFuncNames[] = {u"A + B*Sin( C*t + D )", u"A + B*Cos( C*t + D )",
                                          u"A + B*Tan*( C*t + D )", u"A + B*Sqrt( C*t + D )",
                                          u"A + B*( C*t + D )^2"};
constexpr int32_t kFuncValues[] = {0, 1, 2, 3, 4};

// Names shown in the read-only ClassID row, keyed by the same ids that CreateEffectLogicVariable
// takes.
const char16_t* VarClassName(int32_t classId) {
    if (classId == 0) return u"GEffectLogicVariable";
    if (classId == 1) return u"GTimeredEffectLogicVariable";
    return nullptr;
}

// Reports a change of the stored value to the callback of an External variable.
void Report(const CGBasicEffectLogicVariable& var, bool before, bool after, bool reported,
            ExtVarCallback callback, void* context) {
    // Nothing is reported unless the stored flag actually changed, a callback was given and the
    // variable carries External. The value passed is the caller's chosen one, which need not equal
    // after.
    if (before != after && callback && (var.GetFlags() & ELVF_EXTERNAL))
        callback(var.GetName().GetText(), context, reported);
}

} // namespace

// ---- the variable base ----

constinit const CGParamRow CGBasicEffectLogicVariable::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"ClassID").ReadOnly().Get([](CEditParams* self, void* out) {
        // The row has no member of its own; the getter derives the text from the numeric
        // m_nVarClassID on each read.
        static_cast<CGString*>(out)->Assign(
            VarClassName(static_cast<CGBasicEffectLogicVariable*>(self)->m_nVarClassID));
    }),
    ParamRow(u"m_strName", EPT_STRING, u"Name").Member<&CGBasicEffectLogicVariable::m_strName>(),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Flags")
        .Member<&CGBasicEffectLogicVariable::m_nFlags>()
        .Flags(kVarFlagNames, kVarFlagValues),
    ParamSectionEnd(u"__Common properties"),
};
// Root table with no parent. The plain and timed tables chain onto it, so these common rows come
// with theirs.
constinit const CGParamTable CGBasicEffectLogicVariable::s_paramTable = ParamTable(s_paramRows, nullptr);

bool CGBasicEffectLogicVariable::HasName(const char16_t* name) const {
    // Both null checks run before Compare, so a null argument or an unset name yields false.
    return name && m_strName.GetBuffer() && m_strName.Compare(name) == 0;
}

bool CGBasicEffectLogicVariable::Invert(ExtVarCallback callback, void* context) {
    // Goes through the virtual SetValue, so a Constant variable keeps its value and the returned
    // value is unchanged. A timed variable inverted to true starts a fresh wait and so may still
    // return false.
    SetValue(!GetValue(), callback, context);
    return GetValue();
}

bool CGBasicEffectLogicVariable::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGBasicEffectLogicVariable::Save");
    // Class id first so a reader can choose the kind; Load therefore starts at the version word.
    w.WriteInt32(m_nVarClassID);
    w.WriteInt32(1);
    w.WriteString(m_strName);
    w.WriteInt32(m_nFlags);
    return w.Ok();
}

bool CGBasicEffectLogicVariable::Load(CGFile& file) {
    CGRecordReader r(file, u"CGBasicEffectLogicVariable::Load");
    // The version is read only to stay in step with the record; its value is not checked.
    r.ReadInt32(); // version
    r.ReadString(m_strName);
    m_nFlags = r.ReadInt32();
    return r.Ok();
}

void CGBasicEffectLogicVariable::CopyFrom(CGBasicEffectLogicVariable* source) {
    // Without the self check, copying onto itself would assign the name from itself.
    if (!source || source == this) return;
    m_nFlags = source->m_nFlags;
    m_strName.Assign(source->m_strName);
}

// ---- plain variable ----

constinit const CGParamRow CGEffectLogicVariable::s_plainRows[] = {
    ParamSection(u"Logic properties"),
    ParamRow(u"m_blInitValue", EPT_BOOL, u"Init Value").Member<&CGEffectLogicVariable::m_blInitValue>(),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGEffectLogicVariable::m_blValue>(),
    ParamSectionEnd(u"__Logic properties"),
};
constinit const CGParamTable CGEffectLogicVariable::s_plainTable =
    ParamTable(s_plainRows, &CGBasicEffectLogicVariable::s_paramTable);

CGEffectLogicVariable::CGEffectLogicVariable() : CGBasicEffectLogicVariable(0) {
    m_strName.Assign(u"var");
}

bool CGEffectLogicVariable::SetValue(bool value, ExtVarCallback callback, void* context) {
    const bool before = m_blValue;
    // Constant blocks the write but Report still runs. Before and after are then equal, so nothing
    // is reported.
    if (!(m_nFlags & ELVF_CONSTANT)) m_blValue = value;
    Report(*this, before, m_blValue, m_blValue, callback, context);
    return true;
}

CGEffectLogicVariable* CGEffectLogicVariable::Clone() {
    return CloneByCopyFrom(this);
}

bool CGEffectLogicVariable::Save(CGFile& file) {
    // Base record first. Load reads in this same order, so the two must stay in step field for
    // field.
    if (!CGBasicEffectLogicVariable::Save(file)) return false;
    CGRecordWriter w(file, u"CGEffectLogicVariable::Save");
    w.WriteInt32(1);
    // Four-byte booleans; Load must read the same width.
    w.WriteBool32(m_blInitValue);
    w.WriteBool32(m_blValue);
    return w.Ok();
}

bool CGEffectLogicVariable::Load(CGFile& file) {
    if (!CGBasicEffectLogicVariable::Load(file)) return false;
    CGRecordReader r(file, u"CGEffectLogicVariable::Load");
    r.ReadInt32(); // version
    m_blInitValue = r.ReadBool32();
    m_blValue = r.ReadBool32();
    return r.Ok();
}

void CGEffectLogicVariable::Reset(ExtVarCallback callback, void* context) {
    // Routes through SetValue, so Constant and External behave as they do for any set.
    SetValue(m_blInitValue, callback, context);
}

void CGEffectLogicVariable::LogState(const char16_t* logFileName) {
    WriteLog(LogFileName(logFileName), u" [var <%s> = %s]", m_strName.GetText(),
             GetValue() ? u"TRUE" : u"FALSE");
}

void CGEffectLogicVariable::CopyFrom(CGBasicEffectLogicVariable* source) {
    if (!source || source == this) return;
    CGBasicEffectLogicVariable::CopyFrom(source);
    // The kind check guards the static_cast. From a timed source only the name and flags come
    // over.
    if (source->GetVarClassID() != 0) return;
    auto* plain = static_cast<CGEffectLogicVariable*>(source);
    m_blInitValue = plain->m_blInitValue;
    m_blValue = plain->m_blValue;
}

// ---- timed variable ----

constinit const CGParamRow CGTimeredEffectLogicVariable::s_timedRows[] = {
    ParamSection(u"Timer properties"),
    ParamRow(u"m_blValue", EPT_BOOL, u"Value").Member<&CGTimeredEffectLogicVariable::m_blValue>(),
    ParamRow(u"m_blInitValue", EPT_BOOL, u"Init Value")
        .Member<&CGTimeredEffectLogicVariable::m_blInitValue>(),
    ParamRow(u"m_fDelayMin", EPT_FLOAT, u"Delay min (s)")
        .Member<&CGTimeredEffectLogicVariable::m_fDelayMin>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* var = static_cast<CGTimeredEffectLogicVariable*>(self);
            var->m_fDelayMin = *static_cast<const float*>(value);
            // Redraws at once so the edited range takes effect on the current wait.
            var->DrawDelay();
            return true;
        }),
    ParamRow(u"m_fDelayMax", EPT_FLOAT, u"Delay max (s)")
        .Member<&CGTimeredEffectLogicVariable::m_fDelayMax>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* var = static_cast<CGTimeredEffectLogicVariable*>(self);
            var->m_fDelayMax = *static_cast<const float*>(value);
            var->DrawDelay();
            return true;
        }),
    ParamSectionEnd(u"__Timer properties"),
};
constinit const CGParamTable CGTimeredEffectLogicVariable::s_timedTable =
    ParamTable(s_timedRows, &CGBasicEffectLogicVariable::s_paramTable);

CGTimeredEffectLogicVariable::CGTimeredEffectLogicVariable() : CGBasicEffectLogicVariable(1) {
    m_strName.Assign(u"timevar");
    // Timed variables need OnTimeUpdate calls to advance their elapsed time.
    m_nFlags |= ELVF_WANT_TU;
}

bool CGTimeredEffectLogicVariable::SetParam(const char16_t* name, const CEditParamValue& value) {
    const bool result = CGBasicEffectLogicVariable::SetParam(name, value);
    // Re-added after every edit, since the Flags row can write the whole mask and clear WantTU.
    m_nFlags |= ELVF_WANT_TU;
    return result;
}

void CGTimeredEffectLogicVariable::DrawDelay() {
    // Example: min 1, max 3 and a RandomUnit result of 0.5 give a delay of 2. When min equals max,
    // the span is zero and the delay is min.
    m_fDelay = m_fDelayMin + (m_fDelayMax - m_fDelayMin) * RandomUnit();
}

void CGTimeredEffectLogicVariable::SetDelays(float min, float max) {
    m_fDelayMin = min;
    m_fDelayMax = max;
    DrawDelay();
}

bool CGTimeredEffectLogicVariable::SetValue(bool value, ExtVarCallback callback, void* context) {
    const bool before = m_blValue;
    if (!(m_nFlags & ELVF_CONSTANT)) {
        m_blValue = value;
        // Only a set to true restarts the wait with a fresh delay and zero elapsed. Setting false
        // keeps both.
        if (value) {
            DrawDelay();
            m_fElapsed = 0.0f;
        }
    }
    // The change is judged on the stored flag, but the callback gets GetValue(). Setting true with
    // a delay of 1 reports false, since 0 elapsed is below the delay.
    Report(*this, before, m_blValue, GetValue(), callback, context);
    return true;
}

void CGTimeredEffectLogicVariable::OnTimeUpdate(float dt) {
    // Time counts only while the stored flag is true. With a delay of 2 and dt of 0.5, GetValue
    // turns true on the fourth update; this method reports nothing when it does.
    if (m_blValue) m_fElapsed += dt;
}

CGTimeredEffectLogicVariable* CGTimeredEffectLogicVariable::Clone() {
    return CloneByCopyFrom(this);
}

bool CGTimeredEffectLogicVariable::Save(CGFile& file) {
    if (!CGBasicEffectLogicVariable::Save(file)) return false;
    CGRecordWriter w(file, u"CGTimeredEffectLogicVariable::Save");
    w.WriteInt32(1);
    // Elapsed time and the drawn delay are saved too, so a loaded variable resumes mid-wait.
    w.WriteFloat(m_fElapsed);
    w.WriteFloat(m_fDelay);
    w.WriteFloat(m_fDelayMin);
    w.WriteFloat(m_fDelayMax);
    w.WriteBool32(m_blInitValue);
    w.WriteBool32(m_blValue);
    return w.Ok();
}

bool CGTimeredEffectLogicVariable::Load(CGFile& file) {
    if (!CGBasicEffectLogicVariable::Load(file)) return false;
    CGRecordReader r(file, u"CGTimeredEffectLogicVariable::Load");
    r.ReadInt32(); // version
    // No DrawDelay here, so the saved delay is kept as it was.
    m_fElapsed = r.ReadFloat();
    m_fDelay = r.ReadFloat();
    m_fDelayMin = r.ReadFloat();
    m_fDelayMax = r.ReadFloat();
    m_blInitValue = r.ReadBool32();
    m_blValue = r.ReadBool32();
    return r.Ok();
}

void CGTimeredEffectLogicVariable::Reset(ExtVarCallback callback, void* context) {
    SetValue(m_blInitValue, callback, context);
}

void CGTimeredEffectLogicVariable::LogState(const char16_t* logFileName) {
    WriteLog(LogFileName(logFileName), u" [timevar <%s> = %s]", m_strName.GetText(),
             GetValue() ? u"TRUE" : u"FALSE");
}

void CGTimeredEffectLogicVariable::CopyFrom(CGBasicEffectLogicVariable* source) {
    if (!source || source == this) return;
    CGBasicEffectLogicVariable::CopyFrom(source);
    if (source->GetVarClassID() != 1) return;
    auto* timed = static_cast<CGTimeredEffectLogicVariable*>(source);
    m_blInitValue = timed->m_blInitValue;
    m_blValue = timed->m_blValue;
    m_fDelayMin = timed->m_fDelayMin;
    m_fDelayMax = timed->m_fDelayMax;
    // The drawn delay and elapsed time are copied as well, so the copy continues the same wait.
    m_fDelay = timed->m_fDelay;
    m_fElapsed = timed->m_fElapsed;
}

CGBasicEffectLogicVariable* CreateEffectLogicVariable(int32_t classId) {
    // These ids match VarClassName and the class id each variable writes at the head of its
    // record.
    if (classId == 0) return new CGEffectLogicVariable;
    if (classId == 1) return new CGTimeredEffectLogicVariable;
    return nullptr;
}

CGBasicEffectLogicVariable* FindTrueLogicVariable(CGEffect* owner, const char16_t* name) {
    // Searches only the owner's own variables. A null owner gives null without any search.
    return owner ? FindLogicVariableWithValue(owner->GetLogicVars(), name, true) : nullptr;
}

CGBasicEffectLogicVariable* FindFalseLogicVariable(CGEffect* owner, const char16_t* name) {
    return owner ? FindLogicVariableWithValue(owner->GetLogicVars(), name, false) : nullptr;
}

// ---- rule head ----

bool CGEffectLogicProc::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectLogicProc::Save");
    // Class id first for the reader, then the version, the initial and current flags, and the
    // name.
    w.WriteInt32(m_nProcClassID);
    w.WriteInt32(1);
    w.WriteInt32(m_nInitFlags);
    w.WriteInt32(m_nProcFlags);
    w.WriteString(m_strProcName);
    return w.Ok();
}

bool CGEffectLogicProc::Load(CGFile& file) {
    CGRecordReader r(file, u"CGEffectLogicProc::Load");
    // Both flag words are restored, so a later Reset returns to the saved initial flags.
    r.ReadInt32(); // version
    m_nInitFlags = r.ReadInt32();
    m_nProcFlags = r.ReadInt32();
    r.ReadString(m_strProcName);
    return r.Ok();
}

void CGEffectLogicProc::CopyFrom(CGEffectLogicProc* source) {
    // The class id is not copied; each object keeps its own.
    if (!source || source == this) return;
    m_nInitFlags = source->m_nInitFlags;
    m_nProcFlags = source->m_nProcFlags;
    m_strProcName.Assign(source->m_strProcName);
}

// ---- time functions ----

constinit const CGParamRow CGEffectDynParamProc::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"ClassID").ReadOnly().Get([](CEditParams* self, void* out) {
        // Derived from m_nProcClassID on each read through GetDynProcKindName.
        static_cast<CGString*>(out)->Assign(
            GetDynProcKindName(static_cast<CGEffectDynParamProc*>(self)->m_nProcClassID));
    }),
    ParamRow(u"m_strID", EPT_STRING, u"ID")
        .Member<&CGEffectDynParamProc::m_strID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Goes through the virtual SetID, so a kind that overrides it also sees editor edits.
            static_cast<CGEffectDynParamProc*>(self)->SetID(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_nResultFieldID", EPT_ENUM, u"Result Field ID")
        .Member<&CGEffectDynParamProc::m_nResultFieldID>()
        .Enum(kResultFieldNames, kResultFieldValues),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGEffectDynParamProc::s_paramTable = ParamTable(s_paramRows, nullptr);

void CGEffectDynParamProc::Clear() {
    // Result field 9 is the angle slot.
    m_nResultFieldID = 9;
    m_fTime = 0.0f;
}

bool CGEffectDynParamProc::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectDynParamProc::Save");
    w.WriteInt32(m_nProcClassID);
    w.WriteInt32(1);
    w.WriteInt32(m_nResultFieldID);
    w.WriteString(m_strID);
    return w.Ok();
}

bool CGEffectDynParamProc::Load(CGFile& file) {
    CGRecordReader r(file, u"CGEffectDynParamProc::Load");
    r.ReadInt32(); // version
    m_nResultFieldID = r.ReadInt32();
    r.ReadString(m_strID);
    // Running time is not saved, so a loaded procedure restarts its function at t = 0.
    m_fTime = 0.0f;
    return r.Ok();
}

void CGEffectDynParamProc::CopyFrom(CGEffectDynParamProc* source) {
    if (!source || source == this) return;
    m_nResultFieldID = source->m_nResultFieldID;
    m_strID.Assign(source->m_strID);
    // The suffix keeps the copy's id distinct from the source's. Copying a copy appends it again,
    // and the running time is not copied.
    m_strID.Append(u"_clone");
}

bool SetDynParamField(SGEffectDynParams& params, int32_t fieldId, float value) {
    // Ids 2-4 the position, 6-8 the scale, 9 the angle, 10 the alpha.
    static constexpr int8_t kSlot[] = {-1, -1, 0, 1, 2, -1, 3, 4, 5, 6, 7};
    // The bounds test runs before indexing, so kSlot is never read outside 0-10. Id 6 maps to slot
    // 3 (scale x); ids 0, 1 and 5 return false and leave params untouched.
    if (fieldId < 0 || fieldId > 10 || kSlot[fieldId] < 0) return false;
    params.values[kSlot[fieldId]] = value;
    return true;
}

constinit const CGParamRow CGEffectDynParamProcTimeFunc::s_funcRows[] = {
    ParamSection(u"TimeFunc properties"),
    ParamRow(u"m_nFuncID", EPT_ENUM, u"Func ID")
        .Member<&CGEffectDynParamProcTimeFunc::m_nFuncID>()
        .Enum(kFuncNames, kFuncValues),
    ParamRow(u"m_fA", EPT_FLOAT, u"A").Member<&CGEffectDynParamProcTimeFunc::m_fA>(),
    ParamRow(u"m_fB", EPT_FLOAT, u"B").Member<&CGEffectDynParamProcTimeFunc::m_fB>(),
    ParamRow(u"m_fC", EPT_FLOAT, u"C").Member<&CGEffectDynParamProcTimeFunc::m_fC>(),
    ParamRow(u"m_fD", EPT_FLOAT, u"D").Member<&CGEffectDynParamProcTimeFunc::m_fD>(),
    ParamRow(u"m_blConvertArgToRradians", EPT_BOOL, u"Convert Arg To Rradians")
        .Member<&CGEffectDynParamProcTimeFunc::m_blConvertArgToRradians>(),
    ParamRow(u"m_blConvertResultToRradians", EPT_BOOL, u"Convert Result To Rradians")
        .Member<&CGEffectDynParamProcTimeFunc::m_blConvertResultToRradians>(),
    ParamSectionEnd(u"__TimeFunc properties"),
};
constinit const CGParamTable CGEffectDynParamProcTimeFunc::s_funcTable =
    ParamTable(s_funcRows, &CGEffectDynParamProc::s_paramTable);

CGEffectDynParamProcTimeFunc::CGEffectDynParamProcTimeFunc() : CGEffectDynParamProc(0) {}

void CGEffectDynParamProcTimeFunc::Clear() {
    CGEffectDynParamProc::Clear();
    m_fA = 0.0f;
    m_fB = 1.0f;
    m_fC = 1.0f;
    m_fD = 0.0f;
    // With A 0, B 1, C 1, D 0 and function 0, the defaults give y = sin(t).
    m_nFuncID = 0;
    m_blConvertArgToRradians = false;
    m_blConvertResultToRradians = false;
}

CGEffectDynParamProcTimeFunc* CGEffectDynParamProcTimeFunc::Clone() {
    return CloneByCopyFrom(this);
}

bool CGEffectDynParamProcTimeFunc::Save(CGFile& file) {
    if (!CGEffectDynParamProc::Save(file)) return false;
    CGRecordWriter w(file, u"CGEffectDynParamProcTimeFunc::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nFuncID);
    w.WriteFloat(m_fA);
    w.WriteFloat(m_fB);
    w.WriteFloat(m_fC);
    w.WriteFloat(m_fD);
    // The conversion flags are one-byte booleans, unlike the four-byte ones of variables; Load
    // must read the same widths.
    w.WriteBool8(m_blConvertArgToRradians);
    w.WriteBool8(m_blConvertResultToRradians);
    return w.Ok();
}

bool CGEffectDynParamProcTimeFunc::Load(CGFile& file) {
    if (!CGEffectDynParamProc::Load(file)) return false;
    CGRecordReader r(file, u"CGEffectDynParamProcTimeFunc::Load");
    r.ReadInt32(); // version
    m_nFuncID = r.ReadInt32();
    m_fA = r.ReadFloat();
    m_fB = r.ReadFloat();
    m_fC = r.ReadFloat();
    m_fD = r.ReadFloat();
    m_blConvertArgToRradians = r.ReadBool8();
    m_blConvertResultToRradians = r.ReadBool8();
    return r.Ok();
}

void CGEffectDynParamProcTimeFunc::Update(float dt, SGEffectDynParams& params) {
    // Time advances before evaluation, so the first update with dt 0.1 evaluates at t = 0.1.
    m_fTime += dt;
    float x = m_fC * m_fTime + m_fD;
    // The conversion covers the whole argument, D included.
    if (m_blConvertArgToRradians) x = x * kDegToRad;
    const double arg = x;
    // An unknown func id keeps f at 1, so the result is A + B.
    double f = 1.0;
    switch (m_nFuncID) {
        case 0:
            f = std::sin(arg);
            break;
        case 1:
            f = std::cos(arg);
            break;
        case 2:
            f = std::tan(arg);
            break;
        case 3:
            // A negative argument gives 0 instead of a square root.
            f = arg >= 0.0 ? std::sqrt(arg) : 0.0; // NaN fails the test too
            break;
        case 4:
            f = arg * arg;
            break;
        default:
            break;
    }
    // A result beyond the float range becomes an infinity of its sign (no overflowing conversion).
    const float stored = std::fabs(f) > FLT_MAX ? (f > 0.0 ? INFINITY : -INFINITY) : static_cast<float>(f);
    // Example: function 0, A 1, B 2, C 90, D 0, argument conversion on, t 1. Then x is 90, becomes
    // about 1.5708, sin gives 1, and y is 3.
    float y = m_fB * stored + m_fA;
    // Applied after A and B, so the whole result is scaled.
    if (m_blConvertResultToRradians) y = y * kDegToRad;
    // The return value is ignored, so a field id without a slot leaves params unchanged.
    SetDynParamField(params, m_nResultFieldID, y);
}

void CGEffectDynParamProcTimeFunc::CopyFrom(CGEffectDynParamProc* source) {
    if (!source || source == this) return;
    CGEffectDynParamProc::CopyFrom(source);
    // The kind check guards the static_cast. From another kind only the result field and the id
    // come over.
    if (source->GetProcClassID() != 0) return;
    auto* func = static_cast<CGEffectDynParamProcTimeFunc*>(source);
    m_nFuncID = func->m_nFuncID;
    m_fA = func->m_fA;
    m_fB = func->m_fB;
    m_fC = func->m_fC;
    m_fD = func->m_fD;
    m_blConvertArgToRradians = func->m_blConvertArgToRradians;
    m_blConvertResultToRradians = func->m_blConvertResultToRradians;
}

} // namespace DI20
