// Scalar functions: editable curves y = f(x) over an x range, with a y range, a cached integral
// and a record of their own. The path object uses one as its speed profile: elapsed time becomes
// distance through the integral (GetIntegral), values come from GetValue.
//
// Two kinds: DI20::CGLinearScalarFinction (y = Kx + B, type word 1) and
// DI20::CGSplineScalarFinction (control points joined by linear, Bezier or B-spline pieces, type
// word 0). Read a saved function with ReadScalarFunction, make a new one with
// CreateScalarFunction.
//
// Record: int32 type word, then int32 version 1, bool8 m_blNormInterval, float m_fMinX, m_fMaxX,
// m_fMinY, m_fMaxY, float m_fIntegralEpsilon, int32 m_nCashSize, then the kind's part (linear:
// int32 version 1, float m_fK, m_fB; spline: int32 version 1, int32 m_nSplineType, bool8
// m_blLooped, int32 point count, six floats per point). Versions are read, not checked.
//
// Degenerate input stays finite and bounded: the cache uses 1 to 10,000 steps whatever
// m_nCashSize says (the record keeps the stored value), an empty range integrates to 0, the
// adaptive integral halves its step at most 16 times (and never below 1/65536 of the x range), and
// zero denominators between points give the piece's start.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/spline_type.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGRecordReader;
class CGRecordWriter;

// Type words of scalar functions.
enum : int32_t {
    SCALAR_FUNCTION_SPLINE = 0,
    SCALAR_FUNCTION_LINEAR = 1,
};

// A control point: x, y, z and three floats that are kept and stored but not evaluated. The editor
// sees a point as a 3D vector (its first three floats).
struct CGScalarKey {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float afExtra[3] = {0.0f, 0.0f, 0.0f};
};

// The curve operations.
class IGScalarFunction {
public:
    virtual float GetValue(float x) = 0;
    // The integral from m_fMinX to x.
    virtual float GetIntegral(float x) = 0;
    // The unit vector of (0.1, f(x + 0.1) - f(x)).
    virtual void GetTangent(CGVec2& out, float x) = 0;
    virtual int32_t GetKeyCount() = 0;
    virtual bool GetKey(int32_t index, CGScalarKey& out) = 0;
    virtual bool SetKey(int32_t index, const CGScalarKey& key) = 0;
    virtual void GetXRange(float& minX, float& maxX) = 0;
    virtual void GetYRange(float& minY, float& maxY) = 0;
    virtual void SetXRange(float minX, float maxX) = 0;
    virtual void SetYRange(float minY, float maxY) = 0;
    virtual bool Save(CGFile& file) = 0;
    virtual bool Load(CGFile& file) = 0;
    virtual float Integrate(float a, float b, float epsilon) = 0;
    virtual void RebuildCache() = 0;
    virtual void RescaleKeysX(float oldMin, float oldMax, float newMin, float newMax) = 0;
    virtual void RescaleKeysY(float oldMin, float oldMax, float newMin, float newMax) = 0;

protected:
    ~IGScalarFunction() = default;
};

class CGBaseScalarFunction : public CEditParams, public IGScalarFunction {
public:
    // ---- Property protocol ----
    // Ids 0 and 3 answer this object with a new reference.
    CEditParams* QueryInterface(int32_t interfaceId) override;
    // -1 for names that are no array of the function.
    int32_t GetArraySize(const char16_t* name) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // ---- Curve ----
    // 0 in the base.
    float GetValue(float x) override;
    // Through the cache of m_nCashSize cumulative steps: 0 below m_fMinX, the whole integral from
    // (within 0.00001 of) m_fMaxX on, else the steps below x plus the adaptive integral of the rest.
    float GetIntegral(float x) override;
    void GetTangent(CGVec2& out, float x) override;
    // Base: no keys.
    int32_t GetKeyCount() override;
    bool GetKey(int32_t index, CGScalarKey& out) override;
    // Base: invalidates the cache and answers false.
    bool SetKey(int32_t index, const CGScalarKey& key) override;
    void GetXRange(float& minX, float& maxX) override;
    // The same as GetXRange.
    void GetRangeX(float& minX, float& maxX) { GetXRange(minX, maxX); }
    void GetYRange(float& minY, float& maxY) override;
    // The maximum becomes max(maxX, minX); the keys' x are rescaled from the old range to the new.
    void SetXRange(float minX, float maxX) override;
    void SetYRange(float minY, float maxY) override;
    // Writes the whole record, type word first.
    bool Save(CGFile& file) override;
    // Reads the record after the type word. False, with the function unchanged, for a closed file,
    // a short record or a point count beyond the bytes left.
    bool Load(CGFile& file) override;
    // Adaptive trapezoids from a to b until two estimates differ by epsilon or less (negated when
    // b < a).
    float Integrate(float a, float b, float epsilon) override;
    void RebuildCache() override;
    // Base: no keys to move.
    void RescaleKeysX(float oldMin, float oldMax, float newMin, float newMax) override;
    void RescaleKeysY(float oldMin, float oldMax, float newMin, float newMax) override;

    // The type word: 0 spline, 1 linear.
    int32_t GetType() const { return m_nType; }
    void InvalidateCache() { m_blCacheValid = false; }

protected:
    explicit CGBaseScalarFunction(int32_t type) : m_nType(type) {}
    ~CGBaseScalarFunction() override;

    // The kind's part of the record, after the base part.
    virtual void SaveOwnPart(CGRecordWriter& w) = 0;
    // Reads the kind's part; commits it only when the whole record was read (r.Ok()).
    virtual void LoadOwnPart(CGRecordReader& r) = 0;

    // The number of cache steps the computation uses: m_nCashSize within 1..10,000.
    int32_t GetCacheSteps() const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nType;
    bool m_blNormInterval = false; // kept, saved and edited; not used by the curves
    float m_fMinX = 0.0f;
    float m_fMaxX = 1.0f;
    float m_fMinY = 0.0f;
    float m_fMaxY = 1.0f;
    bool m_blCacheValid = false;
    float m_fIntegralEpsilon = 0.1f;
    int32_t m_nCashSize = 10;
    TValueArray<float> m_arrIntegralCache; // c_1 .. c_N, the cumulative integrals
};

// y = Kx + B for every x (no range checks, no clamping). Class id 1541.
class CGLinearScalarFinction : public CGBaseScalarFunction {
public:
    CGLinearScalarFinction() : CGBaseScalarFunction(SCALAR_FUNCTION_LINEAR) {}

    int32_t GetClassID() override { return 1541; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    float GetValue(float x) override;
    // (f(m_fMinX) + f(x)) / 2 x (x - m_fMinX), for every x.
    float GetIntegral(float x) override;

    float GetK() const { return m_fK; }
    float GetB() const { return m_fB; }
    void SetK(float k) { m_fK = k; }
    void SetB(float b) { m_fB = b; }

protected:
    void SaveOwnPart(CGRecordWriter& w) override;
    void LoadOwnPart(CGRecordReader& r) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fK = 1.0f;
    float m_fB = 0.0f;
};

// Control points joined by pieces of m_nSplineType; values outside the x range are 0 (wrapped into
// the range when looped) and values are clamped to the y range. Class id 1540.
//
// The points keep their order by SetKey: the first at m_fMinX, the last at m_fMaxX, every inner
// point strictly between its neighbours.
class CGSplineScalarFinction : public CGBaseScalarFunction {
public:
    CGSplineScalarFinction() : CGBaseScalarFunction(SCALAR_FUNCTION_SPLINE) {}

    int32_t GetClassID() override { return 1540; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The array "m_arrPoints": elements of type 7 (the point's x, y, z). Adding makes a new point:
    // y in the middle of the y range; x = m_fMinX for the first, m_fMaxX for the second (the first
    // moves to m_fMinX), a random x of the range for later ones, which go to their place in x
    // order; it answers the new point's index, -1 when refused.
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    // The same new point at index, through SetKey; false when refused.
    bool InsertArrayElement(const char16_t* name, int32_t index) override;

    float GetValue(float x) override;
    // Looped: one whole-range integral per period passed plus the integral of the wrapped x. The
    // "Linear" kind integrates exactly and keeps no cache.
    float GetIntegral(float x) override;
    int32_t GetKeyCount() override;
    bool GetKey(int32_t index, CGScalarKey& out) override;
    // The first point takes x = m_fMinX, the last x = m_fMaxX; an inner point is taken only when its
    // x lies strictly between its neighbours' (else false, nothing changed).
    bool SetKey(int32_t index, const CGScalarKey& key) override;
    // "Linear" kind: exact trapezoids through the points; the other kinds: the adaptive integral.
    float Integrate(float a, float b, float epsilon) override;
    void RescaleKeysX(float oldMin, float oldMax, float newMin, float newMax) override;
    void RescaleKeysY(float oldMin, float oldMax, float newMin, float newMax) override;

    int32_t GetSplineType() const { return m_nSplineType; }
    void SetSplineType(int32_t type);
    bool IsLooped() const { return m_blLooped; }
    void SetLooped(bool looped) { m_blLooped = looped; }

protected:
    void SaveOwnPart(CGRecordWriter& w) override;
    void LoadOwnPart(CGRecordReader& r) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // Point i, or an all-zero point outside the array.
    CGScalarKey PointAt(int32_t i) const;
    // The exact integral of the "Linear" kind.
    float TrapezoidIntegral(float a, float b);
    // The new point of Add and Insert (x by the count rule).
    CGScalarKey MakeNewPoint();

    int32_t m_nSplineType = SPLINE_LINEAR;
    bool m_blLooped = false;
    TValueArray<CGScalarKey> m_arrPoints;
};

// A new function: spline for 0, linear for 1, null otherwise.
CGBaseScalarFunction* CreateScalarFunction(int32_t type);
// Reads the type word and that kind's record. Null (nothing left behind) when the file is not open,
// the type word is missing or unknown, or the record is refused.
CGBaseScalarFunction* ReadScalarFunction(CGFile& file);
// Object-kind index to type word: 0 -> 0, 1 -> 1, anything else -> 3.
int32_t ScalarFunctionKindID(int32_t kindIndex);
// "Spline" for 0, "Linear" for 1, null otherwise.
const char16_t* ScalarFunctionTypeName(int32_t type);

} // namespace DI20
