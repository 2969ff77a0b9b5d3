/*
 * Implements the circle and spline paths, their editor property rows and their binary record. The
 * base class keeps the flags, the epsilon and the markers sorted by length. It writes and reads
 * the shared part of the record and hands the rest to SaveOwnPart and LoadOwnPart. Load reads
 * everything into locals first and changes the object only when the reader stayed Ok. The spline
 * derives key times and piece lengths in ComputeLength; GetPoint binary-searches those times to
 * find a piece and its parameter u for PiecePoint. ReadVectorFunction reads the type word, creates
 * the kind through CreateVectorFunction and passes the file to Load.
 */
#include "engine/core/vector_function.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

#include <algorithm>

namespace DI20 {

namespace {

// Single-precision 2π; the circle's length is its radius times this.
constexpr float kTwoPi = 6.2831855f;
// The tangent's look-ahead and the sampling step of curved pieces.
constexpr float kStep = 0.1f;
// Marker records: version, empty string, length.
constexpr uint32_t kMinMarkerRecordBytes = 12;
// Key records: version and six floats.
constexpr uint32_t kKeyRecordBytes = 28;
constexpr const char16_t* kMarkersName = u"m_arrMarkers";
constexpr const char16_t* kPointsName = u"m_arrPoints";

// Row callbacks receive self as CEditParams; the base table's rows cast it back to the vector
// function they belong to.
CGBaseVectorFunction* AsFunction(CEditParams* self) {
    return static_cast<CGBaseVectorFunction*>(self);
}

CGVec3 Sub(const CGVec3& a, const CGVec3& b) {
    return CGVec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Distance(const CGVec3& a, const CGVec3& b) {
    return Sub(a, b).Length();
}

// The uniform cubic B-spline on one coordinate.
float BSplineCoord(float p0, float p1, float p2, float p3, float t) {
    // Horner form of one segment, evaluated between p1 and p2. At t = 0 it gives (p0 + 4 p1 + p2)
    // / 6, so p0 = 0, p1 = 6, p2 = 12 start the curve at 6: the curve passes near the control
    // points, not through them.
    return t * ((p2 - p0) / 2.0f +
                t * ((p0 - 2.0f * p1 + p2) / 2.0f + t * ((3.0f * p1 - p0 - 3.0f * p2 + p3) / 6.0f))) +
           (p0 + 4.0f * p1 + p2) / 6.0f;
}

} // namespace

// ---- CGBaseVectorFunction::CGVFMarker ----

constinit const CGParamRow CGBaseVectorFunction::CGVFMarker::s_paramRows[] = {
    ParamRow(u"m_strMarkerID", EPT_STRING, u"MarkerID").Member<&CGVFMarker::m_strMarkerID>(),
    ParamRow(u"m_fLength", EPT_FLOAT).Member<&CGVFMarker::m_fLength>(),
};
// No parent table, so a marker shows only its own two rows.
constinit const CGParamTable CGBaseVectorFunction::CGVFMarker::s_paramTable =
    ParamTable(s_paramRows, nullptr);

CGBaseVectorFunction::CGVFMarker::~CGVFMarker() = default;

// ---- CGBaseVectorFunction ----

constinit const CGParamRow CGBaseVectorFunction::s_paramRows[] = {
    ParamSection(u"Base Vector Function"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"Class ID").Get([](CEditParams* self, void* out) {
        // The class-id row has only a getter: it answers the type name ("Circle" or "Spline") for
        // m_nType, not a number.
        static_cast<CGString*>(out)->Assign(VectorFunctionTypeName(AsFunction(self)->m_nType));
    }),
    ParamRow(u"m_blClosed", EPT_BOOL, u"Closed").Member<&CGBaseVectorFunction::m_blClosed>(),
    ParamRow(u"m_blLoopedMotion", EPT_BOOL, u"LoopedMotion")
        .Member<&CGBaseVectorFunction::m_blLoopedMotion>(),
    ParamRow(u"m_fEpsilon", EPT_FLOAT, u"Epsilon").Member<&CGBaseVectorFunction::m_fEpsilon>(),
    ParamRow(u"m_fLength", EPT_FLOAT, u"Length[ReadOnly]").Get([](CEditParams* self, void* out) {
        *static_cast<float*>(out) = AsFunction(self)->GetLength();
    }),
    ParamRow(kMarkersName, EPT_ARRAY, u"Markers"),
    ParamSectionEnd(u"__Base Vector Function"),
};
constinit const CGParamTable CGBaseVectorFunction::s_paramTable = ParamTable(s_paramRows, nullptr);

// CompareMarkers is handed to the sorted array, so every insert keeps the markers ordered by
// length.
CGBaseVectorFunction::CGBaseVectorFunction(int32_t type) : m_nType(type), m_arrMarkers(CompareMarkers) {}

CGBaseVectorFunction::~CGBaseVectorFunction() = default;

// Both arguments point at marker pointers, so each is dereferenced once before reading m_fLength.
// Lengths 5 and 3 give d = 2 and the answer 1.
int32_t CGBaseVectorFunction::CompareMarkers(const void* pKey, const void* pItem) {
    const CGVFMarker* a = *static_cast<CGVFMarker* const*>(pKey);
    const CGVFMarker* b = *static_cast<CGVFMarker* const*>(pItem);
    const float d = a->m_fLength - b->m_fLength;
    return d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
}

CEditParams* CGBaseVectorFunction::QueryInterface(int32_t interfaceId) {
    // Any other id answers null. For the two accepted ids, NewRef gives the caller a reference of
    // its own.
    if (interfaceId != EPI_OBJECT && interfaceId != EPI_VECTOR_FUNCTION) return nullptr;
    return NewRef(this);
}

int32_t CGBaseVectorFunction::GetArrayElementType(const char16_t* name) {
    if (ParamNamesEqual(name, kMarkersName)) return EPT_OBJECT;
    return CEditParams::GetArrayElementType(name);
}

int32_t CGBaseVectorFunction::GetArraySize(const char16_t* name) {
    // Unlike the other array calls, an unknown name answers -1 here instead of going to
    // CEditParams.
    if (ParamNamesEqual(name, kMarkersName)) return static_cast<int32_t>(m_arrMarkers.GetCount());
    return -1;
}

bool CGBaseVectorFunction::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kMarkersName)) return CEditParams::GetArrayElement(name, index, value);
    // The negative check comes first, so the unsigned cast cannot turn -1 into a huge
    // valid-looking index.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrMarkers.GetCount()) return false;
    value.SetObject(m_arrMarkers.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGBaseVectorFunction::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kMarkersName)) return CEditParams::AddArrayElement(name);
    // The TRefPtr adopts the reference from new. The marker starts at length 0, so it sorts before
    // every marker of positive length. The answer is 1 when Insert accepts it, else 0.
    const auto marker = TRefPtr<CGVFMarker>::Adopt(new CGVFMarker);
    return m_arrMarkers.Insert(marker) ? 1 : 0;
}

bool CGBaseVectorFunction::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kMarkersName)) return CEditParams::RemoveArrayElement(name, index);
    // A negative index is refused before the cast; an index that is too large is left to
    // RemoveRefAt's answer.
    return index >= 0 && m_arrMarkers.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGBaseVectorFunction::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kMarkersName)) return CEditParams::ClearArray(name);
    m_arrMarkers.ReleaseAll();
    return true;
}

void CGBaseVectorFunction::GetPoint(CGVec3& out, float) {
    // The base has no geometry: every distance maps to the origin.
    out = CGVec3{};
}

// Forward difference over kStep. On a circle of radius 100 at s = 0, the two points differ by
// about (-0.00005, 0.1), which normalises to about (0, 1).
void CGBaseVectorFunction::GetTangent(CGVec3& out, float distance) {
    CGVec3 here;
    GetPoint(here, distance);
    GetPoint(out, distance + kStep);
    out = Sub(out, here);
    out.Normalize();
}

float CGBaseVectorFunction::GetLength() {
    // The length is computed lazily; SetClosed, SetKey and Load clear the flag.
    if (!m_blLengthValid) ComputeLength();
    return m_fLength;
}

bool CGBaseVectorFunction::GetKey(int32_t, CGVectorKeyData&) {
    return false;
}

bool CGBaseVectorFunction::SetKey(int32_t, const CGVectorKeyData&) {
    return false;
}

void CGBaseVectorFunction::SetClosed(bool closed) {
    m_blClosed = closed;
    // Closing or opening adds or removes the piece back to the first key, so the cached length is
    // stale.
    m_blLengthValid = false;
}

int32_t CGBaseVectorFunction::GetMarkerCount() {
    return static_cast<int32_t>(m_arrMarkers.GetCount());
}

CGBaseVectorFunction::CGVFMarker* CGBaseVectorFunction::GetMarker(int32_t index) {
    // Only negative indices are refused here; larger ones are left to GetRefAt.
    return index >= 0 ? m_arrMarkers.GetRefAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGBaseVectorFunction::Save(CGFile& file) {
    // Every write goes through one writer whose Ok() reports whether all writes so far succeeded;
    // the marker loop stops at the first failure.
    CGRecordWriter w(file, u"CGBaseVectorFunction::Save");
    w.WriteInt32(m_nType);
    w.WriteInt32(1);
    w.WriteBool8(m_blClosed);
    w.WriteBool8(m_blLoopedMotion);
    w.WriteFloat(m_fEpsilon);
    w.WriteInt32(static_cast<int32_t>(m_arrMarkers.GetCount()));
    for (uint32_t i = 0; i < m_arrMarkers.GetCount() && w.Ok(); ++i) {
        const CGVFMarker* marker = m_arrMarkers.GetAt(i);
        w.WriteInt32(1);
        w.WriteString(marker->m_strMarkerID);
        w.WriteFloat(marker->m_fLength);
    }
    // The kind's part follows the markers in the same record, through the same writer.
    SaveOwnPart(w);
    return w.Ok();
}

bool CGBaseVectorFunction::Load(CGFile& file) {
    // The type word is not read here: ReadVectorFunction has consumed it, so reading starts at the
    // version word.
    CGRecordReader r(file, u"CGBaseVectorFunction::Load");
    r.ReadInt32(); // version, not checked
    const bool closed = r.ReadBool8();
    const bool loopedMotion = r.ReadBool8();
    const float epsilon = r.ReadFloat();
    // The count is checked against the bytes left at kMinMarkerRecordBytes per marker, so a
    // damaged count fails the reader instead of driving a long loop.
    const int32_t count = r.ReadListCount(kMinMarkerRecordBytes);
    // Markers gather in a local array, so a failed read leaves m_arrMarkers as it was.
    TSortedRefArray<CGVFMarker> markers(CompareMarkers);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto marker = TRefPtr<CGVFMarker>::Adopt(new CGVFMarker);
        r.ReadInt32(); // version, not checked
        r.ReadString(marker->m_strMarkerID);
        marker->m_fLength = r.ReadFloat();
        // A marker is inserted only after all three of its fields were read.
        if (r.Ok() && !markers.Insert(marker)) r.Fail(u"no memory for the markers");
    }
    LoadOwnPart(r); // takes its part only when the whole record was read
    if (!r.Ok()) return false;
    // Only here, after both parts were read without failure, does the object change.
    m_blClosed = closed;
    m_blLoopedMotion = loopedMotion;
    m_fEpsilon = epsilon;
    // The old markers are released, then the read ones are inserted again; they already come in
    // sorted order.
    m_arrMarkers.ReleaseAll();
    m_arrMarkers.Reserve(markers.GetCount());
    for (uint32_t i = 0; i < markers.GetCount(); ++i)
        m_arrMarkers.Insert(markers.GetAt(i));
    m_blLengthValid = false;
    // The length is computed at once, so a spline's key times are fresh right after loading.
    ComputeLength();
    return true;
}

// ---- CGCircleVectorFinction ----

constinit const CGParamRow CGCircleVectorFinction::s_paramRows[] = {
    ParamSection(u"Circle Vector Function"),
    // Reading or writing the radius recomputes the length.
    ParamRow(u"m_fRadius", EPT_FLOAT, u"Radius")
        .Get([](CEditParams* self, void* out) {
            auto* circle = static_cast<CGCircleVectorFinction*>(self);
            // Reading the radius also refreshes the cached length, as a side effect.
            circle->ComputeLength();
            *static_cast<float*>(out) = circle->m_fRadius;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Writing goes through SetRadius, so the length follows the new radius.
            static_cast<CGCircleVectorFinction*>(self)->SetRadius(*static_cast<const float*>(value));
            return true;
        }),
    ParamSectionEnd(u"__Circle Vector Function"),
};
constinit const CGParamTable CGCircleVectorFinction::s_paramTable =
    ParamTable(s_paramRows, &CGBaseVectorFunction::s_paramTable);

void CGCircleVectorFinction::GetPoint(CGVec3& out, float distance) {
    // The angle in radians is arc length over radius. With r = 100 and s = 157.08, the angle is
    // about 1.5708 and the point about (0, 100, 0). Distances past the length wrap through the
    // periodicity of cos and sin.
    const float angle = distance / m_fRadius;
    out.Set(m_fRadius * CosF(angle), m_fRadius * SinF(angle), 0.0f);
}

void CGCircleVectorFinction::ComputeLength() {
    // Radius 100 gives a length of 628.31855.
    m_fLength = m_fRadius * kTwoPi;
    m_blLengthValid = true;
}

void CGCircleVectorFinction::SetRadius(float radius) {
    m_fRadius = radius;
    ComputeLength();
}

void CGCircleVectorFinction::SaveOwnPart(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteFloat(m_fRadius);
}

void CGCircleVectorFinction::LoadOwnPart(CGRecordReader& r) {
    r.ReadInt32(); // version, not checked
    const float radius = r.ReadFloat();
    // The radius is kept only when it was read; base Load decides whether the rest is committed.
    if (!r.Ok()) return;
    m_fRadius = radius;
}

// ---- CGVFVSplineKey ----

constinit const CGParamRow CGVFVSplineKey::s_paramRows[] = {
    // Written by the editor, never read back through the protocol (the path computes it).
    ParamRow(u"m_fKeyTime", EPT_FLOAT, u"Key time").Set([](CEditParams* self, const void* value) -> bool {
        // ComputeLength overwrites whatever the editor writes here with the key's distance along
        // the path.
        static_cast<CGVFVSplineKey*>(self)->m_fKeyTime = *static_cast<const float*>(value);
        return true;
    }),
    ParamRow(u"m_vPos", EPT_VEC3).Member<&CGVFVSplineKey::m_vPos>(),
    ParamRow(u"m_vNormal", EPT_VEC3, u"Normal").Member<&CGVFVSplineKey::m_vNormal>(),
};
constinit const CGParamTable CGVFVSplineKey::s_paramTable = ParamTable(s_paramRows, nullptr);

CGVFVSplineKey::~CGVFVSplineKey() = default;

const char16_t* CGVFVSplineKey::GetDisplayText() {
    // The text is rebuilt on every call into the key's own string, so the returned pointer changes
    // with the next call.
    m_strDisplayText.Assign(u" (");
    m_strDisplayText.AppendFloat(m_vPos.x);
    m_strDisplayText.Append(u", ");
    m_strDisplayText.AppendFloat(m_vPos.y);
    m_strDisplayText.Append(u", ");
    m_strDisplayText.AppendFloat(m_vPos.z);
    m_strDisplayText.Append(u")");
    return m_strDisplayText.GetText();
}

CEditParams* CGVFVSplineKey::Clone() {
    // The computed time and piece length are copied too. The display string is not copied; it is
    // rebuilt on demand.
    auto* copy = new CGVFVSplineKey;
    copy->m_fKeyTime = m_fKeyTime;
    copy->m_fPieceLength = m_fPieceLength;
    copy->m_vPos = m_vPos;
    copy->m_vNormal = m_vNormal;
    return copy;
}

// ---- CGSplineVectorFunction ----

constinit const CGParamRow CGSplineVectorFunction::s_paramRows[] = {
    ParamSection(u"Spline Vector Function"),
    ParamRow(u"m_nSplineType", EPT_ENUM, u"Spline Type")
        .Member<&CGSplineVectorFunction::m_nSplineType>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Member<> supplies the getter; setting goes through SetSplineType so that the piece
            // layout and length are recomputed.
            static_cast<CGSplineVectorFunction*>(self)->SetSplineType(*static_cast<const int32_t*>(value));
            return true;
        })
        .Enum(g_szSplineTypeNames, g_nSplineTypeValues),
    ParamRow(kPointsName, EPT_ARRAY, u"Control Points"),
    ParamSectionEnd(u"__Spline Vector Function"),
};
constinit const CGParamTable CGSplineVectorFunction::s_paramTable =
    ParamTable(s_paramRows, &CGBaseVectorFunction::s_paramTable);

CGSplineVectorFunction::CGSplineVectorFunction() : CGBaseVectorFunction(VECTOR_FUNCTION_SPLINE) {
    // The base defaults to closed; a spline starts open.
    m_blClosed = false;
}

CGSplineVectorFunction::~CGSplineVectorFunction() = default;

void CGSplineVectorFunction::SetSplineType(int32_t type) {
    m_nSplineType = type;
    ComputeLength();
}

int32_t CGSplineVectorFunction::GetArrayElementType(const char16_t* name) {
    if (ParamNamesEqual(name, kPointsName)) return EPT_OBJECT;
    return CGBaseVectorFunction::GetArrayElementType(name);
}

int32_t CGSplineVectorFunction::GetArraySize(const char16_t* name) {
    if (ParamNamesEqual(name, kPointsName)) return GetKeyCount();
    return CGBaseVectorFunction::GetArraySize(name);
}

bool CGSplineVectorFunction::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::GetArrayElement(name, index, value);
    if (index < 0 || index >= GetKeyCount()) return false;
    value.SetObject(m_arrPoints.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGSplineVectorFunction::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::AddArrayElement(name);
    // The count before appending is the index the new key gets.
    const uint32_t n = m_arrPoints.GetCount();
    const auto key = TRefPtr<CGVFVSplineKey>::Adopt(new CGVFVSplineKey);
    // The first two keys stay at the origin. From the third on, a key starts 100 units right of
    // the last key: a last key at (50, 20, 0) gives (150, 20, 0).
    if (n >= 2) {
        const CGVFVSplineKey* last = m_arrPoints.GetAt(n - 1);
        key->m_vPos = last->m_vPos;
        key->m_vPos.x += 100.0f;
        key->m_vNormal = last->m_vNormal;
    }
    // On failure the answer is -1 and the length is not recomputed.
    if (!m_arrPoints.AppendRef(key)) return -1;
    ComputeLength();
    return static_cast<int32_t>(n);
}

bool CGSplineVectorFunction::InsertArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::InsertArrayElement(name, index);
    if (index < 0) return false;
    const auto key = TRefPtr<CGVFVSplineKey>::Adopt(new CGVFVSplineKey);
    // A range check beyond negative indices is left to InsertAt.
    if (!m_arrPoints.InsertAt(static_cast<uint32_t>(index), key)) return false;
    ComputeLength();
    return true;
}

bool CGSplineVectorFunction::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::RemoveArrayElement(name, index);
    if (index < 0 || !m_arrPoints.RemoveRefAt(static_cast<uint32_t>(index))) return false;
    ComputeLength();
    return true;
}

bool CGSplineVectorFunction::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::ClearArray(name);
    m_arrPoints.ReleaseAll();
    ComputeLength();
    return true;
}

bool CGSplineVectorFunction::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kPointsName)) return CGBaseVectorFunction::SwapArrayElements(name, i, j);
    // The swap does not recompute the length; the editor's later OnParamsChanged does.
    return i >= 0 && j >= 0 && m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

void CGSplineVectorFunction::OnParamsChanged() {
    ComputeLength();
}

bool CGSplineVectorFunction::GetKey(int32_t index, CGVectorKeyData& out) {
    const int32_t k = GetKeyCount();
    if (k == 0) return false;
    if (m_blClosed) {
        // C++ % keeps the sign, so with k = 4 an index of -1 gives -1 and then 3; an index of 5
        // gives 1.
        index %= k;
        if (index < 0) index += k;
    } else {
        // An open path clamps: -1 reads key 0 and k reads key k - 1, so pieces that reach past an
        // end repeat the end key.
        index = std::clamp(index, 0, k - 1);
    }
    const CGVFVSplineKey* key = m_arrPoints.GetAt(static_cast<uint32_t>(index));
    out.vPos = key->m_vPos;
    out.vNormal = key->m_vNormal;
    return true;
}

bool CGSplineVectorFunction::SetKey(int32_t index, const CGVectorKeyData& data) {
    if (index < 0 || index >= GetKeyCount()) return false;
    CGVFVSplineKey* key = m_arrPoints.GetAt(static_cast<uint32_t>(index));
    key->m_vPos = data.vPos;
    key->m_vNormal = data.vNormal;
    // Only the flag is cleared; GetPoint's call to GetLength recomputes key times before they are
    // read.
    m_blLengthValid = false;
    return true;
}

CGVec3 CGSplineVectorFunction::KeyPos(int32_t index) {
    CGVectorKeyData data;
    // Without keys GetKey fails and the position stays at its default.
    GetKey(index, data);
    return data.vPos;
}

CGVec3 CGSplineVectorFunction::PiecePoint(int32_t s, float u) {
    switch (m_nSplineType) {
        case SPLINE_BEZIER_QUADRATIC: {
            CGVec3 p;
            p.QuadraticBezier(KeyPos(s + 2), KeyPos(s + 1), KeyPos(s), u);
            return p;
        }
        case SPLINE_BEZIER_CUBIC:
        case SPLINE_BEZIER_QUARTIC: {
            // Each weight is C(degree, j) (1 - u)^(degree - j) u^j. The rows cover degrees up to
            // 4. For degree 3 at u = 0.5, the weights are 0.125, 0.375, 0.375 and 0.125, summing
            // to 1.
            static const float kBinomials[5][5] = {
                {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
            const int32_t degree = SplinePieceSize(m_nSplineType);
            const float v = 1.0f - u;
            CGVec3 p;
            for (int32_t j = 0; j <= degree; ++j) {
                float weight = kBinomials[degree][j];
                for (int32_t e = 0; e < degree - j; ++e)
                    weight *= v;
                for (int32_t e = 0; e < j; ++e)
                    weight *= u;
                const CGVec3 key = KeyPos(s + j);
                p.x += weight * key.x;
                p.y += weight * key.y;
                p.z += weight * key.z;
            }
            return p;
        }
        case SPLINE_BSPLINE: {
            // The piece at s also uses the key before it. At s = 0 this clamps to key 0 on an open
            // path and wraps to the last key on a closed one.
            const CGVec3 p0 = KeyPos(s - 1);
            const CGVec3 p1 = KeyPos(s);
            const CGVec3 p2 = KeyPos(s + 1);
            const CGVec3 p3 = KeyPos(s + 2);
            return CGVec3{BSplineCoord(p0.x, p1.x, p2.x, p3.x, u), BSplineCoord(p0.y, p1.y, p2.y, p3.y, u),
                          BSplineCoord(p0.z, p1.z, p2.z, p3.z, u)};
        }
        default: { // "Linear", and kinds this program does not know
            // Keys (0, 0) and (10, 0) at u = 0.25 give (2.5, 0).
            const CGVec3 a = KeyPos(s);
            const CGVec3 b = KeyPos(s + 1);
            const float v = 1.0f - u;
            return CGVec3{a.x * v + b.x * u, a.y * v + b.y * u, a.z * v + b.z * u};
        }
    }
}

float CGSplineVectorFunction::PieceLength(int32_t s) {
    switch (m_nSplineType) {
        case SPLINE_BEZIER_QUADRATIC:
        case SPLINE_BEZIER_CUBIC:
        case SPLINE_BEZIER_QUARTIC:
        case SPLINE_BSPLINE: {
            // Chords from the piece's first control point through samples at u = 0, 0.1, ... while
            // u <= 1 (in single precision the samples end at 0.9). The first sum is the length, also
            // when it stays below m_fEpsilon (two keys at one point): sampling again cannot reach
            // the bound.
            CGVec3 previous = KeyPos(m_nSplineType == SPLINE_BSPLINE ? s - 1 : s);
            // The first chord runs from a control point (the key before s for the B-spline), not
            // from PiecePoint(s, 0).
            float sum = 0.0f;
            for (float u = 0.0f; u <= 1.0f; u += kStep) {
                const CGVec3 p = PiecePoint(s, u);
                sum += Distance(p, previous);
                previous = p;
            }
            return sum;
        }
        default:
            // On an open path, the last key's piece compares the key with itself (clamped) and
            // measures 0.
            return Distance(KeyPos(s + 1), KeyPos(s));
    }
}

void CGSplineVectorFunction::ComputeLength() {
    const int32_t k = GetKeyCount();
    const int32_t size = SplinePieceSize(m_nSplineType);
    float running = 0.0f;
    // Pieces start every size keys; only those keys get a time and a piece length.
    for (int32_t s = 0; s < k; s += size) {
        CGVFVSplineKey* key = m_arrPoints.GetAt(static_cast<uint32_t>(s));
        key->m_fKeyTime = running;
        key->m_fPieceLength = PieceLength(s);
        // Only a piece starting exactly at the last key is left out of an open total. With size 1
        // and keys at x = 0, 10, 30 the times are 0, 10, 30, the lengths 10, 20, 0 and the total
        // 30. Closed, the last piece back to key 0 measures 30 and the total is 60.
        if (m_blClosed || s != k - 1) running += key->m_fPieceLength;
    }
    // Without keys the loop does not run and the length is 0.
    m_fLength = running;
    m_blLengthValid = true;
}

void CGSplineVectorFunction::GetPoint(CGVec3& out, float distance) {
    out = CGVec3{};
    const int32_t k = GetKeyCount();
    if (k == 0) return;
    // GetLength comes first, so key times made stale by SetKey are recomputed before they are read
    // below.
    const float total = GetLength();
    const int32_t size = SplinePieceSize(m_nSplineType);
    // The start of the last piece: k = 7 with size 3 gives 6; k = 6 gives 3.
    const int32_t last = (k - 1) / size * size;
    const CGVFVSplineKey* lastKey = m_arrPoints.GetAt(static_cast<uint32_t>(last));
    // The farthest reachable distance: a closed path includes its last piece, an open one ends at
    // the last key's time.
    const float end = m_blClosed ? lastKey->m_fKeyTime + lastKey->m_fPieceLength : lastKey->m_fKeyTime;
    float s = distance;
    if (s > end) {
        if (!m_blLoopedMotion) {
            s = total;
        } else if (total > 0.0f) {
            // With looped motion and a total of 60, s = 130 becomes 130 - 60 × 2 = 10. A value
            // between end and total is left for the clamp below.
            if (s >= total) s = s - total * static_cast<float>(TruncToInt32(s / total));
        } else {
            s = 0.0f; // an empty length has nowhere to wrap to
        }
        if (s > end) s = end; // searched again at most once
    }
    int32_t piece = 0;
    // Past the last key's time on a closed path, the piece is the last one, which the search range
    // below does not include.
    if (m_blClosed && s > lastKey->m_fKeyTime) {
        piece = last;
    } else {
        int32_t lo = 0;
        int32_t hi = last;
        while (hi - lo > size) {
            // The midpoint is rounded down to a multiple of size, so it is always a piece start.
            // With times 0, 10, 30 (size 1) and s = 15, mid 1 has time 10 < 15, so lo becomes 1
            // and the search stops at piece 1.
            const int32_t mid = (lo + hi) / 2 / size * size;
            if (s > m_arrPoints.GetAt(static_cast<uint32_t>(mid))->m_fKeyTime) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        piece = lo;
    }
    const CGVFVSplineKey* start = m_arrPoints.GetAt(static_cast<uint32_t>(piece));
    // A zero-length piece uses u = 0 instead of dividing by zero. In the example, u = (15 - 10) /
    // 20 = 0.25, so the linear point lies at x = 15.
    const float u = start->m_fPieceLength != 0.0f ? (s - start->m_fKeyTime) / start->m_fPieceLength : 0.0f;
    out = PiecePoint(piece, u);
    // The path stays in the plane, whatever z the keys carry.
    out.z = 0.0f;
}

void CGSplineVectorFunction::SaveOwnPart(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteInt32(m_nSplineType);
    w.WriteInt32(GetKeyCount());
    for (uint32_t i = 0; i < m_arrPoints.GetCount() && w.Ok(); ++i) {
        const CGVFVSplineKey* key = m_arrPoints.GetAt(i);
        w.WriteInt32(1);
        w.WriteVec3(key->m_vPos);
        w.WriteVec3(key->m_vNormal);
    }
}

void CGSplineVectorFunction::LoadOwnPart(CGRecordReader& r) {
    r.ReadInt32(); // version, not checked
    const int32_t type = r.ReadInt32();
    // The count is checked against the bytes left at kKeyRecordBytes per key.
    const int32_t count = r.ReadListCount(kKeyRecordBytes);
    TRefArray<CGVFVSplineKey> keys;
    // Space is reserved before the loop; a failure here marks the reader failed, so nothing is
    // read or committed.
    if (r.Ok() && !keys.Reserve(static_cast<uint32_t>(count))) r.Fail(u"no memory for the keys");
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto key = TRefPtr<CGVFVSplineKey>::Adopt(new CGVFVSplineKey);
        r.ReadInt32(); // version, not checked
        key->m_vPos = r.ReadVec3();
        key->m_vNormal = r.ReadVec3();
        keys.AppendRef(key);
    }
    // A failed read leaves the current keys and type untouched.
    if (!r.Ok()) return;
    // Reserving before releasing means a failure here still leaves the old keys in place.
    if (!m_arrPoints.Reserve(keys.GetCount())) {
        r.Fail(u"no memory for the keys");
        return;
    }
    m_arrPoints.ReleaseItems();
    for (uint32_t i = 0; i < keys.GetCount(); ++i)
        m_arrPoints.AppendRef(keys.GetAt(i));
    // Key times are not computed here; base Load calls ComputeLength after this part is committed.
    m_nSplineType = type;
}

// ---- Free functions ----

CGBaseVectorFunction* CreateVectorFunction(int32_t type) {
    // Only the two known type words make an object; any other value gives null.
    switch (type) {
        case VECTOR_FUNCTION_CIRCLE:
            return new CGCircleVectorFinction;
        case VECTOR_FUNCTION_SPLINE:
            return new CGSplineVectorFunction;
        default:
            return nullptr;
    }
}

CGBaseVectorFunction* ReadVectorFunction(CGFile& file) {
    if (!file.IsOpen()) return nullptr;
    CGRecordReader r(file, u"ReadVectorFunction");
    const int32_t type = r.ReadInt32();
    if (!r.Ok()) return nullptr;
    // The TRefPtr adopts the factory's reference. Every early return below frees the half-made
    // function, so a null answer leaves nothing behind.
    auto function = TRefPtr<CGBaseVectorFunction>::Adopt(CreateVectorFunction(type));
    if (!function) {
        r.Fail(u"unknown type word");
        return nullptr;
    }
    // Load is given the file and reads on from just after the type word.
    if (!function->Load(file)) return nullptr;
    // Detach hands the single reference to the caller.
    return function.Detach();
}

const char16_t* VectorFunctionTypeName(int32_t type) {
    // Names match the class-id row's display; an unknown type gives null, not an empty string.
    switch (type) {
        case VECTOR_FUNCTION_CIRCLE:
            return u"Circle";
        case VECTOR_FUNCTION_SPLINE:
            return u"Spline";
        default:
            return nullptr;
    }
}

} // namespace DI20
