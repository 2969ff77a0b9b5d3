/*
 * Sends timed commands to a target: each key holds a key time and a command, and each command goes
 * out once when the controller's local time reaches the key time plus the start delay. Each key's
 * sent flag is re-armed when time falls back before that point, either during updates or through
 * SetTime. The editor sees the keys as the object array m_arrPoints, and every change recomputes
 * the action time as the latest key time. Records follow the base record: version 1, a key count,
 * then a float time and an int32 command per key.
 */
#include "engine/movie/movie_command_controller.h"

#include "engine/core/record_io.h"
#include "engine/core/wide_format.h"

namespace DI20 {

namespace {

// Array name checked by every array method and listed in the parameter table.
constexpr const char16_t* kPoints = u"m_arrPoints";
// A key's record: key time and command.
constexpr uint32_t kKeyRecordBytes = 8;

} // namespace

constinit const CGParamRow CGMoviePSAnimController::CGMPSAnimKey::s_paramRows[] = {
    ParamRow(u"m_fKeyTime", EPT_FLOAT, u"Key time").Member<&CGMPSAnimKey::m_fKeyTime>(),
    ParamRow(u"m_nCmd", EPT_ENUM, u"Command")
        .Member<&CGMPSAnimKey::m_nCmd>()
        .Enum(kMovieMediaCommandNames, kMovieMediaCommandValues),
};
constinit const CGParamTable CGMoviePSAnimController::CGMPSAnimKey::s_paramTable =
    ParamTable(s_paramRows, nullptr);

const char16_t* CGMoviePSAnimController::CGMPSAnimKey::GetDisplayText() {
    // One buffer for all keys, so each call overwrites the text the previous call returned.
    static char16_t s_szText[96];
    // Commands 1 to 6 index the names 0 to 5, others show no name; e.g. command 2 at 1.5 s gives
    // "1.5 sec " and the second name.
    const char16_t* name = m_nCmd >= 1 && m_nCmd <= 6 ? kMovieMediaCommandNames[m_nCmd - 1] : u"";
    FormatWide(s_szText, 96, u"%g sec %s", m_fKeyTime, name);
    return s_szText;
}

constinit const CGParamRow CGMoviePSAnimController::s_paramRows[] = {
    ParamSection(u"PSAnim Controller"),
    ParamRow(kPoints, EPT_ARRAY, u"Key-points"),
    ParamSectionEnd(u"__PSAnim Spline Controller"),
};
constinit const CGParamTable CGMoviePSAnimController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

CGMoviePSAnimController::CGMoviePSAnimController() : CGMovieParamController(MCK_PS_ANIM) {
    m_arrPoints.SetGrowStep(8);
    m_fActionTime = 0.0f; // no keys yet
}

CGMoviePSAnimController::~CGMoviePSAnimController() {
    m_arrPoints.ReleaseAll();
}

CGMoviePSAnimController::CGMPSAnimKey* CGMoviePSAnimController::PeekKey(int32_t index) const {
    return index >= 0 ? m_arrPoints.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

void CGMoviePSAnimController::RecomputeActionTime() {
    // Starts at 0, so all-negative key times still leave 0; keys at 2.0 and 0.5 give 2.0.
    m_fActionTime = 0.0f;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        if (m_arrPoints.GetAt(i)->m_fKeyTime > m_fActionTime)
            m_fActionTime = m_arrPoints.GetAt(i)->m_fKeyTime;
}

void CGMoviePSAnimController::AddKey(float keyTime, int32_t command) {
    const auto key = TRefPtr<CGMPSAnimKey>::Adopt(new CGMPSAnimKey());
    key->m_fKeyTime = keyTime;
    key->m_nCmd = command;
    m_arrPoints.AppendRef(key);
    RecomputeActionTime();
}

bool CGMoviePSAnimController::UpdateControl(int32_t updateId, float timeStep) {
    // A refusal by the base stops here; a false StepKeyed skips the keys but still answers true.
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    if (!StepKeyed(timeStep)) return true;
    // Keeps the controller alive through the loop even if a sent command drops the other
    // references to it.
    const TRefPtr<CGMoviePSAnimController> self(this);
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMPSAnimKey* key = m_arrPoints.GetAt(i);
        // With a start delay of 0.5, a key at 1.0 fires once local time reaches 1.5 and is
        // re-armed if time later drops below 1.5.
        if (m_fLocalTime >= key->m_fKeyTime + m_fStartDelay) {
            if (key->m_blSent) continue;
            key->m_blSent = true;
            const TRefPtr<CGMPSAnimKey> hold(key);
            SendCommandParam(key->m_nCmd);
        } else {
            key->m_blSent = false;
        }
    }
    return true;
}

void CGMoviePSAnimController::SetTime(float t) {
    SendFloatParam(t);
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMPSAnimKey* key = m_arrPoints.GetAt(i);
        // Keys at or after the new time fire again as time passes them; earlier keys keep their
        // flag, so a seek forward does not replay them.
        if (key->m_fKeyTime + m_fStartDelay >= t) key->m_blSent = false;
    }
    CGMovieParamController::SetTime(t);
}

// ---- Keys ----

int32_t CGMoviePSAnimController::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kPoints) ? EPT_OBJECT : EPT_NONE;
}

int32_t CGMoviePSAnimController::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kPoints) ? GetKeyCount() : 0;
}

bool CGMoviePSAnimController::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    CGMPSAnimKey* key = ParamNamesEqual(name, kPoints) ? PeekKey(index) : nullptr;
    if (!key) return false;
    value.SetObject(key);
    return true;
}

bool CGMoviePSAnimController::SetArrayElement(const char16_t* name, int32_t index,
                                              const CEditParamValue& value) {
    CGMPSAnimKey* key = ParamNamesEqual(name, kPoints) ? PeekKey(index) : nullptr;
    if (!key || value.m_nType != EPT_OBJECT) return false;
    // The reference returned by GetObject is adopted and released on return.
    const TRefPtr<CEditParams> given = TRefPtr<CEditParams>::Adopt(value.GetObject());
    // Only a key object is accepted; its values are copied into the existing key, which stays in
    // place.
    if (!given || given->GetClassID() != CGMoviePSAnimController::CGMPSAnimKey::kClassID) return false;
    key->m_fKeyTime = static_cast<CGMPSAnimKey*>(given.Get())->m_fKeyTime;
    key->m_nCmd = static_cast<CGMPSAnimKey*>(given.Get())->m_nCmd;
    RecomputeActionTime();
    return true;
}

int32_t CGMoviePSAnimController::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kPoints)) return -1;
    // A new key starts at 1 s with the play command and is appended at the end.
    AddKey(1.0f, MMC_PLAY);
    return GetKeyCount() - 1;
}

bool CGMoviePSAnimController::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kPoints) || index < 0) return false;
    if (!m_arrPoints.RemoveRefAt(static_cast<uint32_t>(index))) return false;
    RecomputeActionTime();
    return true;
}

bool CGMoviePSAnimController::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kPoints)) return false;
    m_arrPoints.ReleaseAll();
    RecomputeActionTime();
    return true;
}

bool CGMoviePSAnimController::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    // PeekKey turns a negative or out-of-range index into null, so both indices are checked before
    // the swap.
    if (!ParamNamesEqual(name, kPoints) || !PeekKey(i) || !PeekKey(j)) return false;
    return m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Records ----

bool CGMoviePSAnimController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMoviePSAnimController::Save");
    w.WriteInt32(1);
    w.WriteInt32(GetKeyCount());
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        w.WriteFloat(m_arrPoints.GetAt(i)->m_fKeyTime);
        w.WriteInt32(m_arrPoints.GetAt(i)->m_nCmd);
    }
    return w.Ok();
}

bool CGMoviePSAnimController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMoviePSAnimController::Load");
    r.ReadInt32(); // version, not checked
    const int32_t count = r.ReadCount(kKeyRecordBytes);
    // Loaded keys are appended after any existing keys rather than replacing them.
    if (!r.Ok() || !m_arrPoints.Reserve(m_arrPoints.GetCount() + static_cast<uint32_t>(count))) return false;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const float time = r.ReadFloat();
        const int32_t command = r.ReadInt32();
        // A short record ends the loop; the keys read so far stay and the method answers false.
        if (!r.Ok()) break;
        const auto key = TRefPtr<CGMPSAnimKey>::Adopt(new CGMPSAnimKey());
        key->m_fKeyTime = time;
        key->m_nCmd = command;
        m_arrPoints.AppendRef(key);
    }
    RecomputeActionTime();
    return r.Ok();
}

void RegisterCommandMovieControllerKind() {
    RegisterMovieControllerKind(MCK_PS_ANIM,
                                []() -> CGMovieParamController* { return new CGMoviePSAnimController(); });
}

} // namespace DI20
