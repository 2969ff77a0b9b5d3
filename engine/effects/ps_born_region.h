// Where a particle system's particles are born: a region with its own position, scale and turn.
// The one kind, the geometry region, picks uniformly distributed points inside the triangles of a
// render geometry, each triangle as likely as its area.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;

enum EGPSBornRegionKind : int32_t {
    EPSR_GEOMETRY = 0,
    EPSR_SPLINE = 1,
};

class CGPSBornRegion : public CEditParams {
public:
    CGPSBornRegion(const CGPSBornRegion&) = delete;
    CGPSBornRegion& operator=(const CGPSBornRegion&) = delete;

    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    virtual void Clear() = 0;
    CGPSBornRegion* Clone() override = 0;
    virtual bool Render(CGERenderer* renderer) = 0;
    virtual CGVec3& GetRandomPoint(CGVec3& out) = 0;
    // The record: kind word, version, position, scale, angle, drawing flag, then the kind's part.
    virtual bool Save(CGFile& file);
    // After the kind word; false, with a log line, on a short read.
    virtual bool Load(CGFile& file, CGERenderer* renderer);
    virtual void CopyFrom(const CGPSBornRegion* source);

    int32_t GetKind() const { return m_nCLSID; }
    const CGMatrix& GetMatrix() const { return m_matRegion; }
    void SetPlacement(const CGVec3& pos, const CGVec3& scale, float angleZ);
    void EnableDrawing(bool enable) { m_blEnableDrawing = enable; }

protected:
    explicit CGPSBornRegion(int32_t kind) : m_nCLSID(kind) {}
    void RebuildMatrix();

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nCLSID = -1;
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGMatrix m_matRegion = kIdentityMatrix;
    bool m_blEnableDrawing = false;
};

class CGGeometryPSBornRegion : public CGPSBornRegion {
public:
    CGGeometryPSBornRegion();
    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_geomTable; }

    void Clear() override;
    CGGeometryPSBornRegion* Clone() override;
    bool Render(CGERenderer* renderer) override;
    CGVec3& GetRandomPoint(CGVec3& out) override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer) override;
    void CopyFrom(const CGPSBornRegion* source) override;

    // Holds the geometry (drawn untextured from now on) and rebuilds the area table; null leaves
    // the region without geometry.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeom; }
    float GetTotalArea() const { return m_fTotalArea; }

private:
    ~CGGeometryPSBornRegion() override;

    static const CGParamRow s_geomRows[];
    static const CGParamTable s_geomTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeom;
    float m_fTotalArea = 0.0f;
    TValueArray<float> m_arrAreas;
};

// 0 a geometry region (one reference for the caller); null for any other kind.
CGPSBornRegion* CreatePSBornRegion(int32_t kind);
// "Geometry", "Spline"; null otherwise.
const char16_t* GetPSBornRegionKindName(int32_t kind);
// A region record, kind word first; null, with a log line, for an unknown kind or a record that
// does not read whole.
CGPSBornRegion* ReadPSBornRegion(CGFile& file, CGERenderer* renderer);

} // namespace DI20
