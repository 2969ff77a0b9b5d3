// Vector functions: paths in the plane. A point P(s) for a distance s along the path, a total
// length, a tangent, and named markers at given distances (kept sorted by distance). The path
// object moves objects along one and fires its marker events.
//
// Two kinds: DI20::CGCircleVectorFinction (a circle around the origin, type word 0) and
// DI20::CGSplineVectorFunction (keys joined by linear, Bezier or B-spline pieces, type word 1).
// Read a saved function with ReadVectorFunction, make a new one with CreateVectorFunction.
//
// Record: int32 type word, int32 version 1, bool8 m_blClosed, bool8 m_blLoopedMotion, float
// m_fEpsilon, int32 marker count and per marker int32 version 1, string m_strMarkerID, float
// m_fLength; then the circle's int32 version 1 and float m_fRadius, or the spline's int32 version
// 1, int32 m_nSplineType, int32 key count and per key int32 version 1, m_vPos and m_vNormal (three
// floats each). Versions are read, not checked.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/core/spline_type.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGRecordReader;
class CGRecordWriter;

// Type words of vector functions.
enum : int32_t {
    VECTOR_FUNCTION_CIRCLE = 0,
    VECTOR_FUNCTION_SPLINE = 1,
};

// The data of one spline key: its position and its normal (kept and stored, not evaluated).
struct CGVectorKeyData {
    CGVec3 vPos;
    CGVec3 vNormal;
};

// The path operations.
class IGVectorFunction {
public:
    virtual void GetPoint(CGVec3& out, float distance) = 0;
    // The normalised difference P(s + 0.1) - P(s).
    virtual void GetTangent(CGVec3& out, float distance) = 0;
    // The cached length, computed first when it is stale.
    virtual float GetLength() = 0;
    virtual bool GetKey(int32_t index, CGVectorKeyData& out) = 0;
    virtual bool SetKey(int32_t index, const CGVectorKeyData& key) = 0;
    virtual bool Save(CGFile& file) = 0;
    virtual bool Load(CGFile& file) = 0;
    virtual void ComputeLength() = 0;
    virtual int32_t GetMarkerCount() = 0;

protected:
    ~IGVectorFunction() = default;
};

class CGBaseVectorFunction : public CEditParams, public IGVectorFunction {
public:
    // A named distance along the path. Class id 1538; rows "m_strMarkerID" and "m_fLength".
    class CGVFMarker : public CEditParams {
    public:
        int32_t GetClassID() override { return 1538; }
        CEditParams* GetObjectPtr() override { return this; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        CGString m_strMarkerID;
        float m_fLength = 0.0f;

    protected:
        ~CGVFMarker() override;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;
    };

    // ---- Property protocol ----
    // Ids 0 and 2 answer this object with a new reference.
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_arrMarkers": elements of type 11 (the markers); -1 as size for names that are no array.
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    // A new marker (empty ID, length 0) at its sorted place; answers 1 (a marker at an equal length
    // already present keeps its place and the new one is dropped).
    int32_t AddArrayElement(const char16_t* name) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;

    // ---- Path ----
    // Base: the origin.
    void GetPoint(CGVec3& out, float distance) override;
    void GetTangent(CGVec3& out, float distance) override;
    // The same as GetTangent.
    void GetDirection(CGVec3& out, float distance) { GetTangent(out, distance); }
    float GetLength() override;
    // Base: no keys.
    bool GetKey(int32_t index, CGVectorKeyData& out) override;
    bool SetKey(int32_t index, const CGVectorKeyData& key) override;
    // Writes the whole record, type word first.
    bool Save(CGFile& file) override;
    // Reads the record after the type word, replacing markers (and keys). False, with the function
    // unchanged, for a closed file, a short record or a count beyond the bytes left.
    bool Load(CGFile& file) override;
    int32_t GetMarkerCount() override;
    // Marker index with a new reference, or null.
    virtual CGVFMarker* GetMarker(int32_t index);

    // The type word: 0 circle, 1 spline.
    int32_t GetType() const { return m_nType; }
    bool IsClosed() const { return m_blClosed; }
    void SetClosed(bool closed);
    bool IsLoopedMotion() const { return m_blLoopedMotion; }
    void SetLoopedMotion(bool looped) { m_blLoopedMotion = looped; }

    // Marker order: the sign of the difference of the lengths (equal lengths compare equal). Both
    // arguments are addresses of marker pointers.
    static int32_t CompareMarkers(const void* pKey, const void* pItem);

protected:
    explicit CGBaseVectorFunction(int32_t type);
    ~CGBaseVectorFunction() override;

    virtual void SaveOwnPart(CGRecordWriter& w) = 0;
    // Reads the kind's part; commits it only when the whole record was read (r.Ok()).
    virtual void LoadOwnPart(CGRecordReader& r) = 0;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nType;
    bool m_blClosed = true;
    bool m_blLoopedMotion = false;
    bool m_blLengthValid = false;
    float m_fLength = 0.0f;
    float m_fEpsilon = 0.1f;
    TSortedRefArray<CGVFMarker> m_arrMarkers;
};

// A circle of m_fRadius around the origin: P(s) = (r cos(s / r), r sin(s / r), 0), length
// r x 6.2831855. Class id 1536.
class CGCircleVectorFinction : public CGBaseVectorFunction {
public:
    CGCircleVectorFinction() : CGBaseVectorFunction(VECTOR_FUNCTION_CIRCLE) {}

    int32_t GetClassID() override { return 1536; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void GetPoint(CGVec3& out, float distance) override;
    void ComputeLength() override;

    float GetRadius() const { return m_fRadius; }
    // Stores the radius and recomputes the length.
    void SetRadius(float radius);

protected:
    void SaveOwnPart(CGRecordWriter& w) override;
    void LoadOwnPart(CGRecordReader& r) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fRadius = 100.0f;
};

// A key of a spline path. Class id 1537; rows "m_fKeyTime" (written, never read), "m_vPos",
// "m_vNormal".
class CGVFVSplineKey : public CEditParams {
public:
    int32_t GetClassID() override { return 1537; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // " (x, y, z)" of the position, each "%g"; valid until the next call on this key.
    const char16_t* GetDisplayText() override;
    // A new key with the same fields.
    CEditParams* Clone() override;

    float m_fKeyTime = 0.0f;     // distance at which this key's piece starts (computed)
    float m_fPieceLength = 0.0f; // length of the piece that starts here (computed)
    CGVec3 m_vPos;
    CGVec3 m_vNormal; // kept and stored, not evaluated

protected:
    ~CGVFVSplineKey() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    CGString m_strDisplayText;
};

// Keys joined by pieces of m_nSplineType (the kinds of the scalar splines); z of every point is 0.
// An open path (the default) repeats its end keys where a piece reaches past them, a closed one
// wraps around. Class id 1539.
class CGSplineVectorFunction : public CGBaseVectorFunction {
public:
    CGSplineVectorFunction();

    int32_t GetClassID() override { return 1539; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The array "m_arrPoints": elements of type 11 (the keys). Adding appends a key (the first two
    // at the origin, later ones at the last key's position plus 100 in x with its normal),
    // recomputes the length and answers the new key's index. Swapping two keys leaves the length
    // alone (OnParamsChanged recomputes it).
    DI20_EDIT_PARAM_LIST_OVERRIDES;
    // A key at the origin at index; the length is recomputed.
    bool InsertArrayElement(const char16_t* name, int32_t index) override;
    // Recomputes the length.
    void OnParamsChanged() override;

    // The point at distance s; past the end it wraps (looped motion) or stays at the end. The origin
    // without keys.
    void GetPoint(CGVec3& out, float distance) override;
    // Key index (wrapped when closed, clamped when open); false without keys.
    bool GetKey(int32_t index, CGVectorKeyData& out) override;
    // Sets key index's position and normal when the index is in range.
    bool SetKey(int32_t index, const CGVectorKeyData& key) override;
    // Key times, piece lengths and the total; 0 without keys.
    void ComputeLength() override;

    int32_t GetKeyCount() const { return static_cast<int32_t>(m_arrPoints.GetCount()); }
    int32_t GetSplineType() const { return m_nSplineType; }
    // Stores the kind and recomputes the length.
    void SetSplineType(int32_t type);

protected:
    ~CGSplineVectorFunction() override;

    void SaveOwnPart(CGRecordWriter& w) override;
    void LoadOwnPart(CGRecordReader& r) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nSplineType = 0;
    TRefArray<CGVFVSplineKey> m_arrPoints;

private:
    // Control point j of the piece starting at key s (through GetKey).
    CGVec3 KeyPos(int32_t index);
    // The piece at s at parameter u.
    CGVec3 PiecePoint(int32_t s, float u);
    float PieceLength(int32_t s);
};

// A new function: circle for 0, spline for 1, null otherwise.
CGBaseVectorFunction* CreateVectorFunction(int32_t type);
// Reads the type word and that kind's record. Null (nothing left behind) when the file is not open,
// the type word is missing or unknown, or the record is refused.
CGBaseVectorFunction* ReadVectorFunction(CGFile& file);
// "Circle" for 0, "Spline" for 1, null otherwise.
const char16_t* VectorFunctionTypeName(int32_t type);

} // namespace DI20
