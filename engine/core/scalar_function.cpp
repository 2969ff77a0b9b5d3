/*
 * Implements scalar functions y = f(x) over an x range [m_fMinX, m_fMaxX]. A base class supplies
 * the editor parameter rows, range setting, a cached running integral and the record layout. Two
 * kinds build on it: a line y = Kx + B and a spline through control points. GetIntegral splits the
 * x range into GetCacheSteps() equal steps and fills m_arrIntegralCache with running sums on first
 * use after a change. It then answers one cached sum plus a single partial integral. SetXRange,
 * SetYRange, SetKey and the spline's point edits clear m_blCacheValid to force that rebuild. Load
 * commits the base fields only after the kind's own part has also been read.
 */
#include "engine/core/scalar_function.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

// GetCacheSteps clamps m_nCashSize into 1..this, so a zero or negative size still yields one step.
constexpr int32_t kMaxCacheSteps = 10000;
// The adaptive integral halves its step at most this often, and not below 1/65536 of the x range:
// a zero, negative or NaN epsilon ends in bounded time, and the cache's N steps together never
// sample finer than one integral over the whole range would.
constexpr int32_t kMaxHalvings = 16;
// For an integral over the whole range the two limits agree: 16 halvings of the full width give
// exactly 1/65536 of it.
constexpr float kFinestStepOfRange = 1.0f / 65536.0f;
// Within this distance of m_fMaxX the cached integral is the whole one.
constexpr float kMaxXTolerance = 0.00001f;
// Point records: six floats.
constexpr uint32_t kPointRecordBytes = 24;
constexpr const char16_t* kPointsName = u"m_arrPoints";

// The parameter callbacks receive the object as CEditParams and use this to reach the scalar
// function's members.
CGBaseScalarFunction* AsFunction(CEditParams* self) {
    return static_cast<CGBaseScalarFunction*>(self);
}

float ReadFloatValue(const void* value) {
    return *static_cast<const float*>(value);
}

// The Bernstein sum of degree k (2 to 4) over the y values p[0..k] at t.
float BernsteinY(const float* p, int32_t k, float t) {
    // Row k holds the binomial coefficients C(k, j). Term j is therefore C(k, j) (1 - t)^(k - j)
    // t^j.
    static const float kBinomials[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    const float u = 1.0f - t;
    float sum = 0.0f;
    for (int32_t j = 0; j <= k; ++j) {
        float term = kBinomials[k][j];
        for (int32_t e = 0; e < k - j; ++e)
            term *= u;
        for (int32_t e = 0; e < j; ++e)
            term *= t;
        // For k 2 and t 0.5 the weights are 0.25, 0.5 and 0.25. The y values 0, 4 and 0 then give
        // 2.
        sum += term * p[j];
    }
    return sum;
}

} // namespace

// ---- CGBaseScalarFunction ----

constinit const CGParamRow CGBaseScalarFunction::s_paramRows[] = {
    ParamSection(u"Base Scalar Function"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"Class ID").Get([](CEditParams* self, void* out) {
        static_cast<CGString*>(out)->Assign(ScalarFunctionTypeName(AsFunction(self)->m_nType));
    }),
    ParamRow(u"m_blNormInterval", EPT_BOOL, u"Norm Interval")
        .Member<&CGBaseScalarFunction::m_blNormInterval>(),
    // A bound that would cross the other one is ignored; the write still succeeds.
    ParamRow(u"m_fMinX", EPT_FLOAT, u"MinX")
        .Member<&CGBaseScalarFunction::m_fMinX>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGBaseScalarFunction* f = AsFunction(self);
            const float v = ReadFloatValue(value);
            // The write goes through SetXRange rather than straight to the member, so spline keys
            // are rescaled and the cache is cleared. With MaxX at 10, a MinX of 10 is taken,
            // giving an empty range.
            if (!(v > f->m_fMaxX)) f->SetXRange(v, f->m_fMaxX);
            return true;
        }),
    ParamRow(u"m_fMaxX", EPT_FLOAT, u"MaxX")
        .Member<&CGBaseScalarFunction::m_fMaxX>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGBaseScalarFunction* f = AsFunction(self);
            const float v = ReadFloatValue(value);
            if (!(v < f->m_fMinX)) f->SetXRange(f->m_fMinX, v);
            return true;
        }),
    ParamRow(u"m_fMinY", EPT_FLOAT, u"MinY")
        .Member<&CGBaseScalarFunction::m_fMinY>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGBaseScalarFunction* f = AsFunction(self);
            const float v = ReadFloatValue(value);
            // The y bounds likewise go through SetYRange, which moves the spline keys' y values
            // into the new range.
            if (!(v > f->m_fMaxY)) f->SetYRange(v, f->m_fMaxY);
            return true;
        }),
    ParamRow(u"m_fMaxY", EPT_FLOAT, u"MaxY")
        .Member<&CGBaseScalarFunction::m_fMaxY>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGBaseScalarFunction* f = AsFunction(self);
            const float v = ReadFloatValue(value);
            if (!(v < f->m_fMinY)) f->SetYRange(f->m_fMinY, v);
            return true;
        }),
    ParamRow(u"m_nCashSize", EPT_INT, u"CashSize")
        .Member<&CGBaseScalarFunction::m_nCashSize>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGBaseScalarFunction* f = AsFunction(self);
            // Stored exactly as written, even when zero or negative. GetCacheSteps clamps it only
            // when the cache is rebuilt.
            f->m_nCashSize = *static_cast<const int32_t*>(value);
            f->m_blCacheValid = false;
            return true;
        }),
    ParamRow(u"m_fIntegralEpsilon", EPT_FLOAT, u"Integral Epsilon")
        .Member<&CGBaseScalarFunction::m_fIntegralEpsilon>(),
    ParamRow(u"m_fIntegral", EPT_FLOAT, u"Integral[Read Only]").Get([](CEditParams* self, void* out) {
        CGBaseScalarFunction* f = AsFunction(self);
        *static_cast<float*>(out) = f->GetIntegral(f->m_fMaxX);
    }),
    ParamSectionEnd(u"__Base Scalar Function"),
};
// The base table has no parent, and the linear and spline tables chain to it.
constinit const CGParamTable CGBaseScalarFunction::s_paramTable = ParamTable(s_paramRows, nullptr);

CGBaseScalarFunction::~CGBaseScalarFunction() = default;

CEditParams* CGBaseScalarFunction::QueryInterface(int32_t interfaceId) {
    // The caller gets a new reference. Any other interface id answers null and leaves the count
    // alone.
    if (interfaceId != EPI_OBJECT && interfaceId != EPI_SCALAR_FUNCTION) return nullptr;
    return NewRef(this);
}

int32_t CGBaseScalarFunction::GetArraySize(const char16_t*) {
    // -1 is the answer for any name this class keeps no array under. The spline falls back here
    // for names other than its points.
    return -1;
}

float CGBaseScalarFunction::GetValue(float) {
    return 0.0f;
}

int32_t CGBaseScalarFunction::GetCacheSteps() const {
    // An m_nCashSize of 0 gives 1 step, and 50000 gives 10000.
    return std::clamp(m_nCashSize, 1, kMaxCacheSteps);
}

float CGBaseScalarFunction::GetIntegral(float x) {
    // The first call after a change pays for integrating every step.
    if (!m_blCacheValid) RebuildCache();
    if (x < m_fMinX) return 0.0f;
    const int32_t steps = static_cast<int32_t>(m_arrIntegralCache.GetCount());
    if (steps == 0) return 0.0f;
    // This is the step width. A range of 0..10 with 100 steps gives d 0.1.
    const float d = (m_fMaxX - m_fMinX) / static_cast<float>(steps);
    // A zero-width range, or one with an infinite or NaN bound, answers 0.
    if (d == 0.0f || !std::isfinite(d)) return 0.0f;
    // At or past the end, within kMaxXTolerance, the last running sum is the whole integral and no
    // further integration is needed.
    if (x > m_fMaxX || std::fabs(x - m_fMaxX) < kMaxXTolerance) return m_arrIntegralCache.GetAt(steps - 1);
    // This is the step holding x. With min 0, d 0.1 and x 0.35, j is 3. The clamp keeps float
    // rounding near the far end inside the cache.
    const int32_t j = std::clamp(TruncToInt32((x - m_fMinX) / d), 0, steps - 1);
    const float below = j > 0 ? m_arrIntegralCache.GetAt(static_cast<uint32_t>(j - 1)) : 0.0f;
    // The result is the sum of the j whole steps below plus the piece of step j up to x. For j 3
    // that is cache[2] plus the integral from 0.3 to 0.35, taken with the full epsilon rather than
    // the per-step share.
    return below + Integrate(m_fMinX + static_cast<float>(j) * d, x, m_fIntegralEpsilon);
}

void CGBaseScalarFunction::GetTangent(CGVec2& out, float x) {
    // This is a forward difference over 0.1 in x, scaled to unit length. A rise of 0.1 gives
    // (0.707, 0.707). Because dx is fixed, the length is never zero for finite values.
    const float dx = 0.1f;
    const float dy = GetValue(x + 0.1f) - GetValue(x);
    const float length = SqrtF(dx * dx + dy * dy);
    out.x = dx / length;
    out.y = dy / length;
}

int32_t CGBaseScalarFunction::GetKeyCount() {
    return 0;
}

bool CGBaseScalarFunction::GetKey(int32_t, CGScalarKey&) {
    return false;
}

bool CGBaseScalarFunction::SetKey(int32_t, const CGScalarKey&) {
    // The base has no keys, so the write fails, but the cache is marked stale all the same.
    m_blCacheValid = false;
    return false;
}

void CGBaseScalarFunction::GetXRange(float& minX, float& maxX) {
    minX = m_fMinX;
    maxX = m_fMaxX;
}

void CGBaseScalarFunction::GetYRange(float& minY, float& maxY) {
    minY = m_fMinY;
    maxY = m_fMaxY;
}

void CGBaseScalarFunction::SetXRange(float minX, float maxX) {
    // A max below the min is raised to the min. SetXRange(5, 2) gives the range 5..5.
    const float newMax = std::max(maxX, minX);
    const float oldMin = m_fMinX;
    const float oldMax = m_fMaxX;
    m_fMinX = minX;
    m_fMaxX = newMax;
    // Keys move from the old range to the new one before the cache is invalidated. In the base
    // class the rescale does nothing.
    RescaleKeysX(oldMin, oldMax, minX, newMax);
    m_blCacheValid = false;
}

void CGBaseScalarFunction::SetYRange(float minY, float maxY) {
    const float newMax = std::max(maxY, minY);
    const float oldMin = m_fMinY;
    const float oldMax = m_fMaxY;
    m_fMinY = minY;
    m_fMaxY = newMax;
    RescaleKeysY(oldMin, oldMax, minY, newMax);
    m_blCacheValid = false;
}

bool CGBaseScalarFunction::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGBaseScalarFunction::Save");
    // The type word goes first, so ReadScalarFunction can create the right kind before Load reads
    // the rest.
    w.WriteInt32(m_nType);
    // The base part's version 1 comes next, followed by the fields in the order Load reads them.
    w.WriteInt32(1);
    w.WriteBool8(m_blNormInterval);
    w.WriteFloat(m_fMinX);
    w.WriteFloat(m_fMaxX);
    w.WriteFloat(m_fMinY);
    w.WriteFloat(m_fMaxY);
    w.WriteFloat(m_fIntegralEpsilon);
    w.WriteInt32(m_nCashSize);
    // The kind's own part follows inside the same record and uses the same writer.
    SaveOwnPart(w);
    return w.Ok();
}

bool CGBaseScalarFunction::Load(CGFile& file) {
    // Load expects the stream positioned past the type word, which ReadScalarFunction consumes
    // before calling it.
    CGRecordReader r(file, u"CGBaseScalarFunction::Load");
    r.ReadInt32(); // version, not checked
    const bool normInterval = r.ReadBool8();
    const float minX = r.ReadFloat();
    const float maxX = r.ReadFloat();
    const float minY = r.ReadFloat();
    const float maxY = r.ReadFloat();
    const float epsilon = r.ReadFloat();
    const int32_t cacheSize = r.ReadInt32();
    LoadOwnPart(r); // takes its part only when the whole record was read
    // No base field is assigned until the base fields and the kind's part have all been read. A
    // failed load therefore leaves the function unchanged.
    if (!r.Ok()) return false;
    m_blNormInterval = normInterval;
    m_fMinX = minX;
    m_fMaxX = maxX;
    m_fMinY = minY;
    m_fMaxY = maxY;
    m_fIntegralEpsilon = epsilon;
    m_nCashSize = cacheSize;
    // Loaded bounds skip SetXRange, so keys are not rescaled. The cache is rebuilt on its next
    // use.
    m_blCacheValid = false;
    return true;
}

float CGBaseScalarFunction::Integrate(float a, float b, float epsilon) {
    const float lo = std::min(a, b);
    // Integration runs over the ordered interval, and the sign is flipped at the end when b < a.
    const float hi = std::max(a, b);
    float w = hi - lo;
    // This is the one-trapezoid estimate. Each pass then halves the step and evaluates only the
    // new midpoints.
    float estimate = (GetValue(lo) + GetValue(hi)) / 2.0f * w;
    float refined = estimate;
    // In double and by magnitude: a reversed, tiny (denormal) or NaN range still stops the halving.
    const double finest = std::fabs(static_cast<double>(m_fMaxX) - m_fMinX) * kFinestStepOfRange;
    int32_t m = 1;
    for (int32_t halving = 0; halving < kMaxHalvings; ++halving) {
        w = w / 2.0f;
        float sum = 0.0f;
        for (int32_t i = 0; i < m; ++i)
            sum += GetValue(lo + static_cast<float>(2 * i + 1) * w);
        // This is the trapezoid rule with half the step. For f(x) = x over 0..2, the estimate 2
        // with midpoint f(1) = 1 gives 2/2 + 1 x 1 = 2, equal to the estimate, so the loop stops.
        refined = estimate / 2.0f + w * sum;
        m *= 2;
        // At least one halving always runs, so the answer is never the bare two-point estimate.
        if (std::fabs(estimate - refined) <= epsilon || !(static_cast<double>(w) >= finest)) break;
        estimate = refined;
    }
    return b < a ? -refined : refined;
}

void CGBaseScalarFunction::RebuildCache() {
    // The old sums are cleared first. If Reserve then fails, the cache stays empty and GetIntegral
    // answers 0.
    m_arrIntegralCache.ResetValues();
    const int32_t steps = GetCacheSteps();
    const float d = (m_fMaxX - m_fMinX) / static_cast<float>(steps);
    const bool empty = d == 0.0f || !std::isfinite(d);
    // Each step gets an equal share of the tolerance. An epsilon of 0.01 over 100 steps allows
    // 0.0001 per step.
    const float epsilon = m_fIntegralEpsilon / static_cast<float>(steps);
    if (!m_arrIntegralCache.Reserve(static_cast<uint32_t>(steps))) {
        CoreLogFailure(u"CGBaseScalarFunction::RebuildCache", u"no memory for the cache");
        m_blCacheValid = true; // an empty cache answers 0
        return;
    }
    float sum = 0.0f;
    for (int32_t k = 1; k <= steps; ++k) {
        // A degenerate range still adds one zero per step, so the lookup in GetIntegral sees a
        // full cache of zeros.
        if (!empty) {
            sum += Integrate(m_fMinX + static_cast<float>(k - 1) * d, m_fMinX + static_cast<float>(k) * d,
                             epsilon);
        }
        // Entry k - 1 holds the integral from m_fMinX to m_fMinX + k x d.
        m_arrIntegralCache.Add(sum);
    }
    m_blCacheValid = true;
}

// The base has no keys to move, and the spline overrides both rescales.
void CGBaseScalarFunction::RescaleKeysX(float, float, float, float) {}

void CGBaseScalarFunction::RescaleKeysY(float, float, float, float) {}

// ---- CGLinearScalarFinction ----

constinit const CGParamRow CGLinearScalarFinction::s_paramRows[] = {
    ParamSection(u"Linear Scalar Function"),
    ParamRow(u"m_fK", EPT_FLOAT, u"K [y = Kx + B]").Member<&CGLinearScalarFinction::m_fK>(),
    ParamRow(u"m_fB", EPT_FLOAT, u"B [y = Kx + B]").Member<&CGLinearScalarFinction::m_fB>(),
    ParamSectionEnd(u"__Linear Scalar Function"),
};
constinit const CGParamTable CGLinearScalarFinction::s_paramTable =
    ParamTable(s_paramRows, &CGBaseScalarFunction::s_paramTable);

float CGLinearScalarFinction::GetValue(float x) {
    return m_fK * x + m_fB;
}

// This needs no cache: the integral of a line is the mean of its end values times the width. With
// K 2, B 0, min 0 and x 3 it gives (0 + 6) / 2 x 3 = 9. x is not clamped to the range.
float CGLinearScalarFinction::GetIntegral(float x) {
    return (GetValue(m_fMinX) + GetValue(x)) / 2.0f * (x - m_fMinX);
}

void CGLinearScalarFinction::SaveOwnPart(CGRecordWriter& w) {
    // The own part is version 1, followed by K and B.
    w.WriteInt32(1);
    w.WriteFloat(m_fK);
    w.WriteFloat(m_fB);
}

void CGLinearScalarFinction::LoadOwnPart(CGRecordReader& r) {
    r.ReadInt32(); // version, not checked
    const float k = r.ReadFloat();
    const float b = r.ReadFloat();
    // K and B change only when the whole record, base part included, was read.
    if (!r.Ok()) return;
    m_fK = k;
    m_fB = b;
}

// ---- CGSplineScalarFinction ----

constinit const CGParamRow CGSplineScalarFinction::s_paramRows[] = {
    ParamSection(u"Spline Scalar Function"),
    ParamRow(u"m_nSplineType", EPT_ENUM, u"Spline Type")
        .Member<&CGSplineScalarFinction::m_nSplineType>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Going through SetSplineType marks the cache stale.
            static_cast<CGSplineScalarFinction*>(self)->SetSplineType(*static_cast<const int32_t*>(value));
            return true;
        })
        .Enum(g_szSplineTypeNames, g_nSplineTypeValues),
    ParamRow(u"m_blLooped", EPT_BOOL, u"Looped").Member<&CGSplineScalarFinction::m_blLooped>(),
    ParamRow(kPointsName, EPT_ARRAY, u"Control Points"),
    ParamSectionEnd(u"__Spline Scalar Function"),
};
constinit const CGParamTable CGSplineScalarFinction::s_paramTable =
    ParamTable(s_paramRows, &CGBaseScalarFunction::s_paramTable);

void CGSplineScalarFinction::SetSplineType(int32_t type) {
    m_nSplineType = type;
    m_blCacheValid = false;
}

CGScalarKey CGSplineScalarFinction::PointAt(int32_t i) const {
    // A negative index answers a default key instead of indexing the array. The B-spline asks for
    // point s - 1 when s is 0.
    return i >= 0 ? m_arrPoints.GetAt(static_cast<uint32_t>(i)) : CGScalarKey{};
}

int32_t CGSplineScalarFinction::GetArrayElementType(const char16_t* name) {
    // In the editor each point is a 3-vector of its x, y and z.
    if (ParamNamesEqual(name, kPointsName)) return EPT_VEC3;
    return CGBaseScalarFunction::GetArrayElementType(name);
}

int32_t CGSplineScalarFinction::GetArraySize(const char16_t* name) {
    if (ParamNamesEqual(name, kPointsName)) return static_cast<int32_t>(m_arrPoints.GetCount());
    return CGBaseScalarFunction::GetArraySize(name);
}

bool CGSplineScalarFinction::SetArrayElement(const char16_t* name, int32_t index,
                                             const CEditParamValue& value) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::SetArrayElement(name, index, value);
    CGScalarKey key;
    // The current key is read first, so its other fields survive. SetKey then enforces the x order
    // and pins the end points.
    if (value.m_nType != EPT_VEC3 || !GetKey(index, key)) return false;
    key.x = value.m_v3Value.x;
    key.y = value.m_v3Value.y;
    key.z = value.m_v3Value.z;
    return SetKey(index, key);
}

bool CGSplineScalarFinction::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::GetArrayElement(name, index, value);
    CGScalarKey key;
    if (!GetKey(index, key)) return false;
    value.m_v3Value.Set(key.x, key.y, key.z);
    value.m_nType = EPT_VEC3;
    return true;
}

CGScalarKey CGSplineScalarFinction::MakeNewPoint() {
    CGScalarKey p;
    // A new point starts halfway up the y range.
    p.y = (m_fMinY + m_fMaxY) / 2.0f;
    const uint32_t n = m_arrPoints.GetCount();
    if (n == 0) {
        p.x = m_fMinX;
    } else if (n == 1) {
        m_arrPoints.GetItemPtr(0)->x = m_fMinX;
        p.x = m_fMaxX;
    } else {
        p.x = m_fMinX + RandomUnit() * (m_fMaxX - m_fMinX);
    }
    return p;
}

int32_t CGSplineScalarFinction::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::AddArrayElement(name);
    const uint32_t n = m_arrPoints.GetCount();
    const CGScalarKey p = MakeNewPoint();
    uint32_t index = n;
    // With fewer than two points the new one is appended as the first or last point, which SetKey
    // pins to a range end.
    if (n >= 2) {
        // An inner point: its place in x order, between the first and the last point.
        index = 1;
        // This finds the first inner slot whose x exceeds the new one. For points at 0, 4 and 10
        // and a new x of 6, index 1 is passed and the point goes in at 2.
        while (index < n - 1 && !(p.x < m_arrPoints.GetAt(index).x))
            ++index;
    }
    if (!m_arrPoints.InsertAt(index, p)) return -1;
    // SetKey refuses an x equal to a neighbour's. The insert is then undone, so the list is
    // unchanged on failure.
    if (!SetKey(static_cast<int32_t>(index), p)) {
        m_arrPoints.EraseAt(index);
        return -1;
    }
    return static_cast<int32_t>(index);
}

bool CGSplineScalarFinction::InsertArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::InsertArrayElement(name, index);
    // index may equal the count, which appends.
    if (index < 0 || static_cast<uint32_t>(index) > m_arrPoints.GetCount()) return false;
    const CGScalarKey p = MakeNewPoint();
    if (!m_arrPoints.InsertAt(static_cast<uint32_t>(index), p)) return false;
    // A random x that does not fall between the neighbours at index fails SetKey, and the insert
    // is undone.
    if (!SetKey(index, p)) {
        m_arrPoints.EraseAt(static_cast<uint32_t>(index));
        return false;
    }
    return true;
}

bool CGSplineScalarFinction::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::RemoveArrayElement(name, index);
    if (index < 0 || !m_arrPoints.EraseAt(static_cast<uint32_t>(index))) return false;
    m_blCacheValid = false;
    return true;
}

bool CGSplineScalarFinction::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::ClearArray(name);
    m_arrPoints.FreeBuffer();
    m_blCacheValid = false;
    return true;
}

bool CGSplineScalarFinction::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseScalarFunction::SwapArrayElements(name, i, j);
    if (i < 0 || j < 0 || !m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j))) return false;
    m_blCacheValid = false;
    return true;
}

float CGSplineScalarFinction::GetValue(float x) {
    // Left of the range the value is 0. Right of it the value is also 0 unless the curve is
    // looped, in which case whole periods are removed: range 0..4 and x 9 give 9 - 4 x 2 = 1.
    if (x < m_fMinX) return 0.0f;
    if (x > m_fMaxX) {
        if (!m_blLooped) return 0.0f;
        const float r = m_fMaxX - m_fMinX;
        if (r != 0.0f) x = x - r * static_cast<float>(TruncToInt32(x / r));
    }
    const int32_t n = static_cast<int32_t>(m_arrPoints.GetCount());
    if (n == 0) return 0.0f;
    float y = 0.0f;
    if (n == 1) {
        // A single point gives a flat curve at its y.
        y = PointAt(0).y;
    } else {
        const int32_t size = SplinePieceSize(m_nSplineType);
        int32_t lo = 0;
        int32_t hi = n - 1;
        // This is a binary search for the piece holding x. It keeps lo on a multiple of size so lo
        // starts a piece, and stops once hi - lo is at most one piece.
        while (hi - lo > size) {
            // With size 3, lo 0 and hi 9, the midpoint 4 rounds down to 3.
            int32_t mid = (lo + hi) / 2 / size * size;
            // When rounding lands on lo, the search steps one piece ahead so the range keeps
            // narrowing.
            if (mid == lo) mid = lo + size;
            if (PointAt(mid).x < x) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        const int32_t s = lo;
        switch (m_nSplineType) {
            case SPLINE_BEZIER_QUADRATIC:
            case SPLINE_BEZIER_CUBIC:
            case SPLINE_BEZIER_QUARTIC: {
                float py[5];
                for (int32_t j = 0; j <= size; ++j)
                    py[j] = PointAt(s + j).y;
                const float x0 = PointAt(s).x;
                const float span = PointAt(s + size).x - x0;
                // t runs from 0 to 1 across the piece's x span. A zero span evaluates at the start
                // of the piece.
                const float t = span != 0.0f ? (x - x0) / span : 0.0f;
                y = BernsteinY(py, size, t);
                break;
            }
            case SPLINE_BSPLINE: {
                const CGScalarKey k0 = PointAt(s - 1);
                const CGScalarKey k1 = PointAt(s);
                const CGScalarKey k2 = PointAt(s + 1);
                const CGScalarKey k3 = PointAt(s + 2);
                const float span = k2.x - k1.x;
                const float t = span != 0.0f ? (x - k1.x) / span : 0.0f;
                const float p0 = k0.y;
                const float p1 = k1.y;
                const float p2 = k2.y;
                const float p3 = k3.y;
                // This is a uniform cubic B-spline segment between k1 and k2 in powers of t. At t
                // 0 it gives (p0 + 4p1 + p2) / 6, not p1.
                y = t * ((p2 - p0) / 2.0f + t * ((p0 - 2.0f * p1 + p2) / 2.0f +
                                                 t * ((3.0f * p1 - p0 - 3.0f * p2 + p3) / 6.0f))) +
                    (p0 + 4.0f * p1 + p2) / 6.0f;
                break;
            }
            default: { // "Linear", and kinds this program does not know
                const CGScalarKey k0 = PointAt(s);
                const CGScalarKey k1 = PointAt(s + 1);
                const float span = k1.x - k0.x;
                const float t = span != 0.0f ? (x - k0.x) / span : 0.0f;
                // Points (0, 2) and (4, 6) at x 1 give t 0.25 and y 3.
                y = (1.0f - t) * k0.y + t * k1.y;
                break;
            }
        }
    }
    // Every kind, including the single point, is clamped to the y range.
    if (y < m_fMinY) y = m_fMinY;
    if (y > m_fMaxY) y = m_fMaxY;
    return y;
}

float CGSplineScalarFinction::TrapezoidIntegral(float a, float b) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float fLo = GetValue(lo);
    const float fHi = GetValue(hi);
    float sum = 0.0f;
    float prevX = lo;
    float prevY = fLo;
    bool inner = false;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        const CGScalarKey& p = *m_arrPoints.GetItemPtr(i);
        if (!(p.x > lo && p.x < hi)) continue;
        sum += (p.x - prevX) * (prevY + p.y) / 2.0f;
        prevX = p.x;
        prevY = p.y;
        inner = true;
    }
    // With no point strictly inside the interval, a single trapezoid spans it.
    const float result = inner ? sum + (hi - prevX) * (prevY + fHi) / 2.0f : (hi - lo) * (fLo + fHi) / 2.0f;
    return b < a ? -result : result;
}

float CGSplineScalarFinction::Integrate(float a, float b, float epsilon) {
    // Linear splines integrate exactly, and the other kinds fall back to the adaptive rule.
    if (m_nSplineType == SPLINE_LINEAR) return TrapezoidIntegral(a, b);
    return CGBaseScalarFunction::Integrate(a, b, epsilon);
}

float CGSplineScalarFinction::GetIntegral(float x) {
    // For a looped curve past m_fMaxX, the answer is whole periods times the full-range integral
    // plus the integral up to the wrapped x. Range 0..4 and x 9 give 2 x whole + the integral over
    // 0..1.
    int32_t periods = 0;
    if (m_blLooped && x > m_fMaxX) {
        const float r = m_fMaxX - m_fMinX;
        if (r != 0.0f) {
            periods = TruncToInt32(x / r);
            x = x - r * static_cast<float>(periods);
        }
    }
    float result = 0.0f;
    float whole = 0.0f;
    if (m_nSplineType == SPLINE_LINEAR) {
        // No cache: the exact integral, which stays at the whole range's from m_fMaxX on.
        if (!(x < m_fMinX)) result = TrapezoidIntegral(m_fMinX, std::min(x, m_fMaxX));
        // This is the first call for the cached kinds, so the wrapped x's lookup builds the cache
        // that the whole-range lookup then reuses.
        if (periods != 0) whole = TrapezoidIntegral(m_fMinX, m_fMaxX);
    } else {
        result = CGBaseScalarFunction::GetIntegral(x);
        if (periods != 0) whole = CGBaseScalarFunction::GetIntegral(m_fMaxX);
    }
    if (periods != 0) result += static_cast<float>(periods) * whole;
    return result;
}

int32_t CGSplineScalarFinction::GetKeyCount() {
    return static_cast<int32_t>(m_arrPoints.GetCount());
}

bool CGSplineScalarFinction::GetKey(int32_t index, CGScalarKey& out) {
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrPoints.GetCount()) return false;
    out = m_arrPoints.GetAt(static_cast<uint32_t>(index));
    return true;
}

bool CGSplineScalarFinction::SetKey(int32_t index, const CGScalarKey& key) {
    const int32_t n = static_cast<int32_t>(m_arrPoints.GetCount());
    // The first key's x always becomes m_fMinX and the last key's x becomes m_fMaxX, whatever was
    // asked for, and a single point is pinned to MinX. An inner key must lie strictly between its
    // neighbours, so a duplicate x is refused.
    if (index < 0 || index >= n) return false;
    CGScalarKey p = key;
    if (index == 0) {
        p.x = m_fMinX;
    } else if (index == n - 1) {
        p.x = m_fMaxX;
    } else if (!(PointAt(index - 1).x < p.x && p.x < PointAt(index + 1).x)) {
        return false;
    }
    *m_arrPoints.GetItemPtr(static_cast<uint32_t>(index)) = p;
    m_blCacheValid = false;
    return true;
}

void CGSplineScalarFinction::RescaleKeysX(float oldMin, float oldMax, float newMin, float newMax) {
    const float oldRange = oldMax - oldMin;
    // A zero-width old range cannot be mapped, so the keys stay where they are.
    if (oldRange == 0.0f) return;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGScalarKey* p = m_arrPoints.GetItemPtr(i);
        // Each x is mapped linearly. Going from 0..10 to 0..20, an x of 5 becomes 10.
        p->x = newMin + (p->x - oldMin) / oldRange * (newMax - newMin);
    }
    m_blCacheValid = false;
}

void CGSplineScalarFinction::RescaleKeysY(float oldMin, float oldMax, float newMin, float newMax) {
    const float oldRange = oldMax - oldMin;
    if (oldRange == 0.0f) return;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGScalarKey* p = m_arrPoints.GetItemPtr(i);
        p->y = newMin + (p->y - oldMin) / oldRange * (newMax - newMin);
    }
    m_blCacheValid = false;
}

void CGSplineScalarFinction::SaveOwnPart(CGRecordWriter& w) {
    // The own part is version 1, the type, the looped flag and the count, then each point as x, y,
    // z and its extra floats.
    w.WriteInt32(1);
    w.WriteInt32(m_nSplineType);
    w.WriteBool8(m_blLooped);
    w.WriteInt32(static_cast<int32_t>(m_arrPoints.GetCount()));
    for (uint32_t i = 0; i < m_arrPoints.GetCount() && w.Ok(); ++i) {
        const CGScalarKey& p = *m_arrPoints.GetItemPtr(i);
        w.WriteFloat(p.x);
        w.WriteFloat(p.y);
        w.WriteFloat(p.z);
        for (float extra : p.afExtra)
            w.WriteFloat(extra);
    }
}

void CGSplineScalarFinction::LoadOwnPart(CGRecordReader& r) {
    r.ReadInt32(); // version, not checked
    const int32_t type = r.ReadInt32();
    const bool looped = r.ReadBool8();
    // A negative count, or one whose points cannot fit in the bytes left, fails the record before
    // anything is reserved.
    const int32_t count = r.ReadListCount(kPointRecordBytes);
    // Points load into a local array and replace m_arrPoints only after every read succeeded, so a
    // failed load keeps the old points.
    TValueArray<CGScalarKey> points;
    if (r.Ok() && !points.Reserve(static_cast<uint32_t>(count))) r.Fail(u"no memory for the points");
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGScalarKey p;
        p.x = r.ReadFloat();
        p.y = r.ReadFloat();
        p.z = r.ReadFloat();
        for (float& extra : p.afExtra)
            extra = r.ReadFloat();
        points.Add(p);
    }
    if (!r.Ok()) return;
    // Reserving before ResetValues means that running out of memory also keeps the old points.
    if (!m_arrPoints.Reserve(points.GetCount())) {
        r.Fail(u"no memory for the points");
        return;
    }
    m_arrPoints.ResetValues();
    for (uint32_t i = 0; i < points.GetCount(); ++i)
        m_arrPoints.Add(points.GetAt(i));
    // The type and looped flag are set without touching the cache. The base Load clears it after
    // this part returns.
    m_nSplineType = type;
    m_blLooped = looped;
}

// ---- Free functions ----

CGBaseScalarFunction* CreateScalarFunction(int32_t type) {
    // The caller gets a new object holding its one starting reference, or null for a type with no
    // kind here.
    switch (type) {
        case SCALAR_FUNCTION_SPLINE:
            return new CGSplineScalarFinction;
        case SCALAR_FUNCTION_LINEAR:
            return new CGLinearScalarFinction;
        default:
            return nullptr;
    }
}

CGBaseScalarFunction* ReadScalarFunction(CGFile& file) {
    if (!file.IsOpen()) return nullptr;
    CGRecordReader r(file, u"ReadScalarFunction");
    const int32_t type = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    // The starting reference is adopted, so every early return below releases the object.
    auto function = TRefPtr<CGBaseScalarFunction>::Adopt(CreateScalarFunction(type));
    if (!function) {
        r.Fail(u"unknown type word");
        return nullptr;
    }
    // Load opens its own reader on the same file and continues after the type word read here.
    if (!function->Load(file)) return nullptr;
    // Detach passes the one reference on to the caller.
    return function.Detach();
}

int32_t ScalarFunctionKindID(int32_t kindIndex) {
    // Kind index 0 maps to 0 and 1 maps to 1, while any other index maps to 3.
    if (kindIndex == 0) return 0;
    if (kindIndex == 1) return 1;
    return 3;
}

// Types with no kind here answer null.
const char16_t* ScalarFunctionTypeName(int32_t type) {
    switch (type) {
        case SCALAR_FUNCTION_SPLINE:
            return u"Spline";
        case SCALAR_FUNCTION_LINEAR:
            return u"Linear";
        default:
            return nullptr;
    }
}

} // namespace DI20
