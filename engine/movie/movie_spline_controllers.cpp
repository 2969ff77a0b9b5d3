/*
 * Implements key-track controllers: an ordered list of timed keys, where each key's start time is
 * the sum of the earlier key times, and a window of KeysPerSegment consecutive keys (spline type +
 * 2). The window steps by KeysPerSegment - 1, so neighbouring segments share their end key. On
 * each tick StepWindow advances the clock, moves the window until it covers the time and yields a
 * fraction in [0, 1], from which the viewport, vector and float kinds interpolate a camera, a
 * vector or a float and send it to their targets. Every edit of the key list through the array
 * interface, and every load, ends in RecomputeKeyTimes, which rebuilds the start times, the action
 * time and the window. A record is the base controller record, then version, spline type and key
 * count, then each key's time and payload.
 */
#include "engine/movie/movie_spline_controllers.h"

#include "engine/core/record_io.h"
#include "engine/core/wide_format.h"

#include <cmath>

namespace DI20 {

namespace {

// The one array name this class answers to; any other name is refused.
constexpr const char16_t* kPoints = u"m_arrPoints";
constexpr const char16_t* kSplineNames[] = {u"Linear", u"Bezier quadratic", u"Bezier cubic",
                                            u"Bezier quartic"};
constexpr int32_t kSplineValues[] = {0, 1, 2, 3};

constexpr CGParamRow SplineTypeRow() {
    return ParamRow(u"m_nSplineType", EPT_ENUM, u"Spline type")
        .Member<&CGMovieKeyTrackController::m_nSplineType>()
        .Enum(kSplineNames, kSplineValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Going through SetSplineType recomputes the window for the new segment length, which
            // a plain member write would not.
            static_cast<CGMovieKeyTrackController*>(self)->SetSplineType(*static_cast<const int32_t*>(value));
            return true;
        });
}

constexpr CGParamRow KeyTimeRow() {
    return ParamRow(u"m_fKeyTime", EPT_FLOAT, u"Key time").Member<&CGMovieTrackKey::m_fKeyTime>();
}

// The segment's keys k0 ... k(n-1) by value.
template <class T, class Key>
bool SegmentKeys(const CGMovieKeyTrackController& track, T (*payload)(CGMovieTrackKey&), T* out) {
    // Reads the keys from m_nWindowIndex on; false as soon as a key is missing, e.g. for a
    // negative window index.
    const int32_t n = track.KeysPerSegment();
    for (int32_t i = 0; i < n; ++i) {
        CGMovieTrackKey* key = track.PeekKey(track.m_nWindowIndex + i);
        if (!key) return false;
        out[i] = payload(*key);
    }
    return true;
}

// A new key's value: the first bound target's current value of the type, read through its
// storage or else asked by name; untouched when there is no target or it answers another type.
template <class T>
void ReadBoundValue(const CGControllerBinding* link, int32_t type, T CEditParamValue::*field, T& out) {
    // Direct storage is preferred; otherwise the target is asked by name with the type preset, and
    // a reply of another type is ignored.
    if (!link || !link->m_pObject) return;
    if (link->m_pParam) {
        out = *static_cast<const T*>(link->m_pParam);
        return;
    }
    CEditParamValue v;
    v.m_nType = type;
    const TRefPtr<CGControlable> target(link->m_pObject);
    CGString name;
    name.Assign(link->m_strParamName);
    if (target->GetParam(name.GetText(), v) && v.m_nType == type) out = v.*field;
}

CGVec3 VecPayload(CGMovieTrackKey& key) {
    return static_cast<CGMovieVectorSplineController::CGMVSplineKey&>(key).m_vPos;
}

float FloatPayload(CGMovieTrackKey& key) {
    return static_cast<CGMovieFloatSplineController::CGMFSplineKey&>(key).m_fValue;
}

// The vector forms over the segment's keys; false for a spline type outside the table.
bool InterpolateVec3(int32_t type, const CGVec3* k, float f, CGVec3& out) {
    switch (type) {
        case 0:
            // The linear and quadratic helpers take the window's keys from the last one down; the
            // cubic and quartic helpers take them from the first one up.
            out = LerpVector3(k[1], k[0], f);
            return true;
        case 1:
            out.QuadraticBezier(k[2], k[1], k[0], f);
            return true;
        case 2:
            out.CubicBezier(k[0], k[1], k[2], k[3], f);
            return true;
        case 3:
            out.QuarticBezier(k[0], k[1], k[2], k[3], k[4], f);
            return true;
        default:
            // A type outside 0 to 3 leaves out untouched.
            return false;
    }
}

// The Bezier forms over scalars; the linear form is the caller's (two orders are in use).
float BezierScalar(int32_t type, const float* k, float f) {
    switch (type) {
        case 1:
            return QuadraticBezierScalar(k[0], k[1], k[2], f);
        case 2:
            return CubicBezierScalar(k[0], k[1], k[2], k[3], f);
        // Any type other than 1 and 2 takes the quartic form, so callers must pass only 1 to 3.
        default:
            return QuarticBezierScalar(k[0], k[1], k[2], k[3], k[4], f);
    }
}

} // namespace

// ---- The key track ----

CGMovieKeyTrackController::CGMovieKeyTrackController(int32_t kind) : CGMovieParamController(kind) {
    // The array grows eight keys at a time.
    m_arrPoints.SetGrowStep(8);
    m_fActionTime = 0.0f; // the sum of no key times
}

CGMovieKeyTrackController::~CGMovieKeyTrackController() {
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        m_arrPoints.GetAt(i)->ClearKey();
    m_arrPoints.ReleaseAll();
}

CGMovieTrackKey* CGMovieKeyTrackController::PeekKey(int32_t index) const {
    // Negative indices answer null here; higher ones are left to GetAt.
    return index >= 0 ? m_arrPoints.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

int32_t CGMovieKeyTrackController::KeysPerSegment() const {
    // Linear uses 2 keys, quadratic 3, cubic 4 and quartic 5; an unknown type counts as linear.
    return m_nSplineType >= 0 && m_nSplineType <= 3 ? m_nSplineType + 2 : 2;
}

int32_t CGMovieKeyTrackController::LastSegmentStart() const {
    // Negative when there are too few keys, e.g. 2 keys on a cubic track (4 per segment) give -2.
    return GetKeyCount() - KeysPerSegment();
}

void CGMovieKeyTrackController::RecomputeKeyTimes() {
    m_fActionTime = 0.0f;
    // Key times 1, 2 and 3 give start times 0, 1 and 3 and an action time of 6. The last key's own
    // time counts in the total but lies in no segment.
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMovieTrackKey* key = m_arrPoints.GetAt(i);
        key->m_fStartTime = m_fActionTime;
        m_fActionTime += key->m_fKeyTime;
    }
    RecomputeWindow();
}

void CGMovieKeyTrackController::RecomputeWindow() {
    m_fWindowDuration = 0.0f;
    m_fWindowStart = 0.0f;
    const int32_t last = LastSegmentStart();
    // With too few keys the index becomes negative, and StepWindow then refuses to run.
    if (last < 0) {
        m_nWindowIndex = last;
        return;
    }
    if (m_nWindowIndex < 0) m_nWindowIndex = 0;
    if (m_nWindowIndex > last) m_nWindowIndex = last;
    const int32_t n = KeysPerSegment();
    // A window sums all its key times but the last, e.g. a cubic window at index 3 sums the times
    // of keys 3, 4 and 5 and starts at key 3's start time.
    for (int32_t i = m_nWindowIndex; i <= m_nWindowIndex + n - 2; ++i)
        m_fWindowDuration += PeekKey(i)->m_fKeyTime;
    m_fWindowStart = PeekKey(m_nWindowIndex)->m_fStartTime;
}

bool CGMovieKeyTrackController::StepBack() {
    const int32_t last = LastSegmentStart();
    if (last < 0) return false;
    if (m_nWindowIndex < 0) m_nWindowIndex = 0;
    if (m_nWindowIndex > last) m_nWindowIndex = last;
    // Steps of n - 1 keep the end key shared: cubic windows sit at 0, 3, 6 and so on.
    const int32_t next = m_nWindowIndex - (KeysPerSegment() - 1);
    // A step out of range fails, leaving only the clamped index behind.
    if (next < 0 || next > last) return false;
    m_nWindowIndex = next;
    RecomputeWindow();
    return true;
}

bool CGMovieKeyTrackController::StepForward() {
    const int32_t last = LastSegmentStart();
    if (last < 0) return false;
    if (m_nWindowIndex < 0) m_nWindowIndex = 0;
    if (m_nWindowIndex > last) m_nWindowIndex = last;
    // With 4 keys on a linear track the index moves 0 to 1 to 2, and 3 is refused because it
    // exceeds the last start, 2.
    const int32_t next = m_nWindowIndex + (KeysPerSegment() - 1);
    if (next < 0 || next > last) return false;
    m_nWindowIndex = next;
    RecomputeWindow();
    return true;
}

void CGMovieKeyTrackController::SetSplineType(int32_t type) {
    m_nSplineType = type;
    RecomputeWindow();
}

bool CGMovieKeyTrackController::FindWindow(float t) {
    const int32_t last = LastSegmentStart();
    auto inRange = [&] { return m_nWindowIndex >= 0 && m_nWindowIndex <= last; };
    // The window moves back until it starts at or before t, or forward until it ends at or after
    // t. Past the last window it stays there, and WindowFraction then clamps to 1.
    if (t < m_fWindowStart) {
        while (m_fWindowStart > t && inRange() && StepBack()) {}
    } else if (t > m_fWindowStart + m_fWindowDuration) {
        while (m_fWindowStart + m_fWindowDuration < t && inRange() && StepForward()) {}
    }
    return inRange();
}

float CGMovieKeyTrackController::WindowFraction(float t) const {
    // A zero, negative or non-finite duration counts as finished and gives 1.
    if (!(m_fWindowDuration > 0.0f) || !std::isfinite(m_fWindowDuration)) return 1.0f;
    const float f = (t - m_fWindowStart) / m_fWindowDuration;
    if (!std::isfinite(f) || f > 1.0f) return 1.0f;
    // Start 2 and duration 4 at t = 3 give 0.25; earlier times clamp to 0.
    return f < 0.0f ? 0.0f : f;
}

bool CGMovieKeyTrackController::StepWindow(float dt, bool byLocalTime, float& f) {
    // When false, f is left untouched and the callers skip their output.
    if (m_nWindowIndex < 0 || m_nWindowIndex > LastSegmentStart()) return false;
    if (!StepKeyed(dt)) return false;
    // The viewport kind runs on local time; the vector and float kinds run on elapsed time.
    const float t = byLocalTime ? m_fLocalTime : m_fElapsedTime;
    if (!FindWindow(t)) return false;
    f = WindowFraction(t);
    return true;
}

void CGMovieKeyTrackController::RewindTrack() {
    CGMovieParamController::ResetControllers();
    m_fLocalTime = 0.0f;
    m_fElapsedTime = 0.0f;
    // The window returns to the first segment before the times are rebuilt.
    m_nWindowIndex = 0;
    RecomputeKeyTimes();
}

bool CGMovieKeyTrackController::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Refused because RecomputeKeyTimes derives this value.
    if (ParamNamesEqual(name, u"m_fActionTime")) return false; // always the sum of the key times
    return CGMovieParamController::SetParam(name, value);
}

void CGMovieKeyTrackController::Clear() {
    m_fWindowDuration = 0.0f;
    m_fWindowStart = 0.0f;
    // The spline type falls back to linear; m_fActionTime is not reset here.
    m_nSplineType = 0;
    m_nWindowIndex = 0;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        m_arrPoints.GetAt(i)->ClearKey();
    m_arrPoints.ReleaseAll();
}

// ---- The key list ----

int32_t CGMovieKeyTrackController::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kPoints) ? EPT_OBJECT : EPT_NONE;
}

int32_t CGMovieKeyTrackController::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kPoints) ? GetKeyCount() : 0;
}

bool CGMovieKeyTrackController::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    CGMovieTrackKey* key = ParamNamesEqual(name, kPoints) ? PeekKey(index) : nullptr;
    if (!key) return false;
    value.SetObject(key);
    return true;
}

bool CGMovieKeyTrackController::SetArrayElement(const char16_t* name, int32_t index,
                                                const CEditParamValue& value) {
    CGMovieTrackKey* key = ParamNamesEqual(name, kPoints) ? PeekKey(index) : nullptr;
    // Only an object of this track's key class is taken, and its contents are copied into the
    // existing key, which is not replaced.
    if (!key || value.m_nType != EPT_OBJECT) return false;
    const TRefPtr<CEditParams> given = TRefPtr<CEditParams>::Adopt(value.GetObject());
    if (!given || given->GetClassID() != KeyClassID()) return false;
    CopyKey(*key, static_cast<CGMovieTrackKey&>(*given));
    RecomputeKeyTimes();
    return true;
}

int32_t CGMovieKeyTrackController::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kPoints)) return -1;
    const TRefPtr<CGMovieTrackKey> key = TRefPtr<CGMovieTrackKey>::Adopt(NewKey());
    // A new key is seeded from the bound target's current value; InsertArrayElement below does not
    // seed.
    PrepareNewKey(*key);
    if (!m_arrPoints.AppendRef(key.Get())) return -1;
    RecomputeKeyTimes();
    return GetKeyCount() - 1;
}

bool CGMovieKeyTrackController::InsertArrayElement(const char16_t* name, int32_t index) {
    // index equal to the key count appends.
    if (!ParamNamesEqual(name, kPoints) || index < 0 || index > GetKeyCount()) return false;
    const TRefPtr<CGMovieTrackKey> key = TRefPtr<CGMovieTrackKey>::Adopt(NewKey());
    if (!m_arrPoints.InsertAt(static_cast<uint32_t>(index), key.Get())) return false;
    RecomputeKeyTimes();
    return true;
}

bool CGMovieKeyTrackController::RemoveArrayElement(const char16_t* name, int32_t index) {
    CGMovieTrackKey* key = ParamNamesEqual(name, kPoints) ? PeekKey(index) : nullptr;
    if (!key) return false;
    // The key drops what it holds before the list releases it.
    key->ClearKey();
    m_arrPoints.RemoveRefAt(static_cast<uint32_t>(index));
    RecomputeKeyTimes();
    return true;
}

bool CGMovieKeyTrackController::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kPoints)) return false;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        m_arrPoints.GetAt(i)->ClearKey();
    m_arrPoints.ReleaseAll();
    RecomputeKeyTimes();
    return true;
}

bool CGMovieKeyTrackController::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kPoints) || !PeekKey(i) || !PeekKey(j)) return false;
    m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    RecomputeKeyTimes();
    return true;
}

// ---- Records ----

bool CGMovieKeyTrackController::Save(CGFile& file) {
    // The base controller record comes first, then this header, written in its own writer scope.
    if (!CGMovieParamController::Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGMovieKeyTrackController::Save");
        w.WriteInt32(1);
        w.WriteInt32(m_nSplineType);
        w.WriteInt32(GetKeyCount());
        if (!w.Ok()) return false;
    }
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMovieTrackKey* key = m_arrPoints.GetAt(i);
        CGRecordWriter w(file, u"CGMovieKeyTrackController::Save");
        w.WriteFloat(key->m_fKeyTime);
        // Writing stops at the first failing key, leaving a partial record.
        if (!w.Ok() || !SaveKeyPayload(file, *key)) return false;
    }
    return true;
}

bool CGMovieKeyTrackController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieKeyTrackController::Load");
    r.ReadInt32(); // version, not checked
    const int32_t type = r.ReadInt32();
    const int32_t count = r.ReadCount(KeyRecordBytes());
    // Loaded keys are appended after any keys already held, and room is reserved for both.
    if (!r.Ok() || !m_arrPoints.Reserve(m_arrPoints.GetCount() + static_cast<uint32_t>(count))) return false;
    m_nSplineType = type;
    for (int32_t i = 0; i < count; ++i) {
        const TRefPtr<CGMovieTrackKey> key = TRefPtr<CGMovieTrackKey>::Adopt(NewKey());
        key->m_fKeyTime = r.ReadFloat();
        if (!r.Ok() || !LoadKeyPayload(file, *key)) {
            // Keys read before a failure stay in the list, and the spline type is already set.
            key->ClearKey();
            return false;
        }
        m_arrPoints.AppendRef(key.Get());
    }
    // The window restarts at the first segment.
    m_nWindowIndex = 0;
    RecomputeKeyTimes();
    return true;
}

// ---- Viewport keys and the camera controller ----

constinit const CGParamRow CGMovieViewportController::CGMVPSplineKey::s_paramRows[] = {
    KeyTimeRow(),
    ParamRow(u"m_pVP", EPT_OBJECT, u"Viewport").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGMVPSplineKey*>(self)->m_pVP;
    }),
};
constinit const CGParamTable CGMovieViewportController::CGMVPSplineKey::s_paramTable =
    ParamTable(s_paramRows, nullptr);

CGMovieViewportController::CGMVPSplineKey::CGMVPSplineKey()
    : m_pVP(TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport())) {}

CGMovieViewportController::CGMVPSplineKey::~CGMVPSplineKey() = default;

void CGMovieViewportController::CGMVPSplineKey::ClearKey() {
    m_pVP = nullptr;
}

const char16_t* CGMovieViewportController::CGMVPSplineKey::GetDisplayText() {
    // A single buffer serves every key, so the text lasts only until the next call.
    static char16_t s_szText[160];
    const CGVec3 c = m_pVP ? m_pVP->m_vCenterPoint : CGVec3{};
    const float width = m_pVP ? m_pVP->m_fWidth : 0.0f;
    FormatWide(s_szText, 160, u" (%g, %g, %g) %g - %g sec", c.x, c.y, c.z, width, m_fKeyTime);
    return s_szText;
}

CEditParams* CGMovieViewportController::CGMVPSplineKey::Clone() {
    auto* key = CloneTimes(new CGMVPSplineKey());
    // The camera is copied into the clone's own viewport, not shared.
    if (m_pVP) key->m_pVP->CopyCamera(*m_pVP);
    return key;
}

constinit const CGParamRow CGMovieViewportController::s_paramRows[] = {
    ParamSection(u"Viewport Controller"),
    SplineTypeRow(),
    ParamRow(kPoints, EPT_ARRAY, u"Key-points"),
    ParamSectionEnd(u"__Viewport Controller"),
};
constinit const CGParamTable CGMovieViewportController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

CGMovieViewportController::CGMovieViewportController()
    : CGMovieKeyTrackController(MCK_VIEWPORT),
      m_pCurrent(TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport())) {}

CGMovieViewportController::~CGMovieViewportController() = default;

void CGMovieViewportController::Clear() {
    CGMovieKeyTrackController::Clear();
    m_pCurrent = nullptr;
}

void CGMovieViewportController::CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) {
    auto& to = static_cast<CGMVPSplineKey&>(dst);
    auto& from = static_cast<CGMVPSplineKey&>(src);
    to.m_fKeyTime = from.m_fKeyTime;
    // Camera values are copied; each key keeps its own viewport object.
    if (to.m_pVP && from.m_pVP) to.m_pVP->CopyCamera(*from.m_pVP);
}

bool CGMovieViewportController::SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGMovieViewport* vp = static_cast<CGMVPSplineKey&>(key).m_pVP;
    if (vp) return vp->Save(file);
    // A key without a viewport writes a blank one, so every key record keeps the same layout.
    const TRefPtr<CGMovieViewport> blank = TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport());
    return blank->Save(file);
}

bool CGMovieViewportController::LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGMovieViewport* vp = static_cast<CGMVPSplineKey&>(key).m_pVP;
    // A key without a viewport cannot be loaded.
    return vp && vp->Load(file);
}

bool CGMovieViewportController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    float f = 0.0f;
    if (!StepWindow(timeStep, true, f)) return true;
    if (m_pCurrent && m_nSplineType >= 0 && m_nSplineType <= 3) {
        CGMovieViewport* k[5] = {};
        const int32_t n = KeysPerSegment();
        for (int32_t i = 0; i < n; ++i) {
            auto* key = static_cast<CGMVPSplineKey*>(PeekKey(m_nWindowIndex + i));
            k[i] = key ? key->m_pVP.Get() : nullptr;
            // A missing viewport skips this tick, and nothing is sent.
            if (!k[i]) return true;
        }
        auto scalar = [&](float CGMovieViewport::*field) {
            float v[5];
            for (int32_t i = 0; i < n; ++i)
                v[i] = k[i]->*field;
            // Widths 10 and 20 at f = 0.25 give 12.5.
            if (m_nSplineType == 0) return f * v[1] + (1.0f - f) * v[0];
            return BezierScalar(m_nSplineType, v, f);
        };
        m_pCurrent->m_fAngleZ = scalar(&CGMovieViewport::m_fAngleZ);
        m_pCurrent->m_fAspectRatio = scalar(&CGMovieViewport::m_fAspectRatio);
        m_pCurrent->m_fWidth = scalar(&CGMovieViewport::m_fWidth);
        CGVec3 centres[5];
        for (int32_t i = 0; i < n; ++i)
            centres[i] = k[i]->m_vCenterPoint;
        InterpolateVec3(m_nSplineType, centres, f, m_pCurrent->m_vCenterPoint);
    }
    // Also reached for a spline type outside 0 to 3, and then the camera is sent unchanged.
    SendToSetters(m_pCurrent);
    return true;
}

void CGMovieViewportController::ResetControllers() {
    RewindTrack();
    auto* first = static_cast<CGMVPSplineKey*>(PeekKey(0));
    // The current camera takes the first key's values, so the targets see the start before any
    // tick.
    if (first && first->m_pVP && m_pCurrent) m_pCurrent->CopyCamera(*first->m_pVP);
    SendToSetters(m_pCurrent);
}

// ---- Vector spline ----

constinit const CGParamRow CGMovieVectorSplineController::CGMVSplineKey::s_paramRows[] = {
    KeyTimeRow(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Key point").Member<&CGMVSplineKey::m_vPos>(),
};
constinit const CGParamTable CGMovieVectorSplineController::CGMVSplineKey::s_paramTable =
    ParamTable(s_paramRows, nullptr);

const char16_t* CGMovieVectorSplineController::CGMVSplineKey::GetDisplayText() {
    static char16_t s_szText[128];
    FormatWide(s_szText, 128, u" (%g, %g, %g) - %g sec", m_vPos.x, m_vPos.y, m_vPos.z, m_fKeyTime);
    return s_szText;
}

CEditParams* CGMovieVectorSplineController::CGMVSplineKey::Clone() {
    auto* key = CloneTimes(new CGMVSplineKey());
    key->m_vPos = m_vPos;
    return key;
}

constinit const CGParamRow CGMovieVectorSplineController::s_paramRows[] = {
    ParamSection(u"Vector Spline Controller"),
    SplineTypeRow(),
    ParamRow(kPoints, EPT_ARRAY, u"Key-points"),
    ParamSectionEnd(u"__Vector Spline Controller"),
};
constinit const CGParamTable CGMovieVectorSplineController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

void CGMovieVectorSplineController::CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) {
    dst.m_fKeyTime = src.m_fKeyTime;
    static_cast<CGMVSplineKey&>(dst).m_vPos = static_cast<CGMVSplineKey&>(src).m_vPos;
}

void CGMovieVectorSplineController::PrepareNewKey(CGMovieTrackKey& key) {
    // The new key takes the first bound target's current vector.
    ReadBoundValue(GetBoundParamEntry(0), EPT_VEC3, &CEditParamValue::m_v3Value,
                   static_cast<CGMVSplineKey&>(key).m_vPos);
}

bool CGMovieVectorSplineController::SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGRecordWriter w(file, u"CGMovieVectorSplineController::Save");
    w.WriteVec3(static_cast<CGMVSplineKey&>(key).m_vPos);
    return w.Ok();
}

bool CGMovieVectorSplineController::LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGRecordReader r(file, u"CGMovieVectorSplineController::Load");
    static_cast<CGMVSplineKey&>(key).m_vPos = r.ReadVec3();
    return r.Ok();
}

bool CGMovieVectorSplineController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    float f = 0.0f;
    if (!StepWindow(timeStep, false, f)) return true;
    CGVec3 k[5];
    CGVec3 value;
    // With a missing key or an unknown type the zero vector is still written.
    if (SegmentKeys<CGVec3, CGMVSplineKey>(*this, &VecPayload, k))
        InterpolateVec3(m_nSplineType, k, f, value);
    WriteVec3(value);
    return true;
}

void CGMovieVectorSplineController::ResetControllers() {
    RewindTrack();
    CGMovieTrackKey* first = PeekKey(0);
    // Without keys the targets receive the zero vector.
    WriteVec3(first ? VecPayload(*first) : CGVec3{});
}

// ---- Float spline ----

constinit const CGParamRow CGMovieFloatSplineController::CGMFSplineKey::s_paramRows[] = {
    KeyTimeRow(),
    ParamRow(u"m_fValue", EPT_FLOAT, u"Key point").Member<&CGMFSplineKey::m_fValue>(),
};
constinit const CGParamTable CGMovieFloatSplineController::CGMFSplineKey::s_paramTable =
    ParamTable(s_paramRows, nullptr);

const char16_t* CGMovieFloatSplineController::CGMFSplineKey::GetDisplayText() {
    static char16_t s_szText[96];
    FormatWide(s_szText, 96, u" ( %g ) - %g sec", m_fValue, m_fKeyTime);
    return s_szText;
}

CEditParams* CGMovieFloatSplineController::CGMFSplineKey::Clone() {
    auto* key = CloneTimes(new CGMFSplineKey());
    key->m_fValue = m_fValue;
    return key;
}

constinit const CGParamRow CGMovieFloatSplineController::s_paramRows[] = {
    ParamSection(u"Float Spline Controller"),
    ParamRow(u"Add_Text_Template", EPT_COMMAND, u"Add_Text_Template")
        .Set([](CEditParams* self, const void*) -> bool {
            static_cast<CGMovieFloatSplineController*>(self)->AddTextTemplate();
            return true;
        }),
    SplineTypeRow(),
    ParamRow(kPoints, EPT_ARRAY, u"Key-points"),
    ParamSectionEnd(u"__Float Spline Controller"),
};
constinit const CGParamTable CGMovieFloatSplineController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

bool CGMovieFloatSplineController::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Setting the command by name runs the same template as the editor button.
    if (ParamNamesEqual(name, u"Add_Text_Template")) {
        AddTextTemplate();
        return true;
    }
    return CGMovieKeyTrackController::SetParam(name, value);
}

void CGMovieFloatSplineController::AddTextTemplate() {
    // Pairs of key time and value. On a linear track the value rises from 0 to 1 over 0.25 s,
    // holds 1 for 5.5 s and falls to 0 over 0.25 s, for an action time of 6 s.
    const float keys[4][2] = {{0.25f, 0.0f}, {5.5f, 1.0f}, {0.25f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& [time, value] : keys) {
        const auto key = TRefPtr<CGMFSplineKey>::Adopt(new CGMFSplineKey());
        key->m_fKeyTime = time;
        key->m_fValue = value;
        m_arrPoints.AppendRef(key);
    }
    // The template keys are appended after any keys already held, and the window returns to the
    // first segment.
    m_nWindowIndex = 0;
    RecomputeKeyTimes();
}

void CGMovieFloatSplineController::CopyKey(CGMovieTrackKey& dst, CGMovieTrackKey& src) {
    dst.m_fKeyTime = src.m_fKeyTime;
    static_cast<CGMFSplineKey&>(dst).m_fValue = static_cast<CGMFSplineKey&>(src).m_fValue;
}

void CGMovieFloatSplineController::PrepareNewKey(CGMovieTrackKey& key) {
    ReadBoundValue(GetBoundParamEntry(0), EPT_FLOAT, &CEditParamValue::m_fValue,
                   static_cast<CGMFSplineKey&>(key).m_fValue);
}

bool CGMovieFloatSplineController::SaveKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGRecordWriter w(file, u"CGMovieFloatSplineController::Save");
    w.WriteFloat(static_cast<CGMFSplineKey&>(key).m_fValue);
    return w.Ok();
}

bool CGMovieFloatSplineController::LoadKeyPayload(CGFile& file, CGMovieTrackKey& key) {
    CGRecordReader r(file, u"CGMovieFloatSplineController::Load");
    static_cast<CGMFSplineKey&>(key).m_fValue = r.ReadFloat();
    return r.Ok();
}

bool CGMovieFloatSplineController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    float f = 0.0f;
    if (!StepWindow(timeStep, false, f)) return true;
    float k[5] = {};
    float value = 0.0f;
    // An unknown type or a missing key writes 0.
    if (m_nSplineType >= 0 && m_nSplineType <= 3 &&
        SegmentKeys<float, CGMFSplineKey>(*this, &FloatPayload, k))
        value = m_nSplineType == 0 ? (1.0f - f) * k[0] + f * k[1] : BezierScalar(m_nSplineType, k, f);
    WriteFloat(value);
    return true;
}

void CGMovieFloatSplineController::ResetControllers() {
    RewindTrack();
    CGMovieTrackKey* first = PeekKey(0);
    WriteFloat(first ? FloatPayload(*first) : 0.0f);
}

void RegisterSplineMovieControllerKinds() {
    // Registers the viewport, vector spline and float spline kinds with their factories.
    RegisterMovieControllerKind(MCK_VIEWPORT,
                                []() -> CGMovieParamController* { return new CGMovieViewportController(); });
    RegisterMovieControllerKind(
        MCK_VECTOR_SPLINE, []() -> CGMovieParamController* { return new CGMovieVectorSplineController(); });
    RegisterMovieControllerKind(
        MCK_FLOAT_SPLINE, []() -> CGMovieParamController* { return new CGMovieFloatSplineController(); });
}

} // namespace DI20
