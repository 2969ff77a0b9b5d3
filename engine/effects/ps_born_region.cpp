/*
 * Gives particle births a placed region and samples points inside it. The base region keeps
 * position, scale and Z angle, and folds them into one matrix each time any of them changes,
 * whether through the edit rows, SetPlacement, Load or CopyFrom. The geometry region keeps a
 * running total of its triangles' areas. GetRandomPoint uses that total to pick a triangle, picks
 * a point inside it, and moves the point through the geometry's world matrix and then the region
 * matrix. ReadPSBornRegion reads the kind word, creates the matching class, and lets its Load read
 * the rest of the record.
 */
#include "engine/effects/ps_born_region.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// The edit row shows the angle in degrees, while m_fAngleZ and the matrix use radians.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Half the length of the cross product of (b - a) and (c - a).
float TriangleArea(const CVertexCT1& a, const CVertexCT1& b, const CVertexCT1& c) {
    // For a right triangle with unit legs, the cross product has length 1, so the area is 0.5.
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5f * SqrtF(cx * cx + cy * cy + cz * cz);
}

} // namespace

// ---- base ----

constinit const CGParamRow CGPSBornRegion::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"CLSID").ReadOnly().Get([](CEditParams* self, void* out) {
        // The read-only row shows the kind's name rather than its number.
        static_cast<CGString*>(out)->Assign(
            GetPSBornRegionKindName(static_cast<CGPSBornRegion*>(self)->m_nCLSID));
    }),
    ParamRow(u"m_blEnableDrawing", EPT_BOOL, u"Draw region").Member<&CGPSBornRegion::m_blEnableDrawing>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position")
        .Member<&CGPSBornRegion::m_vPos>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* region = static_cast<CGPSBornRegion*>(self);
            region->m_vPos = *static_cast<const CGVec3*>(value);
            // Each setter rebuilds the matrix after writing the field, so GetRandomPoint and
            // Render use the new placement at once.
            region->RebuildMatrix();
            return true;
        }),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale")
        .Member<&CGPSBornRegion::m_vScale>()
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* region = static_cast<CGPSBornRegion*>(self);
            region->m_vScale = *static_cast<const CGVec3*>(value);
            region->RebuildMatrix();
            return true;
        }),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGPSBornRegion*>(self)->m_fAngleZ * kRadToDeg;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* region = static_cast<CGPSBornRegion*>(self);
            // A typed value of 90 is stored as about 1.5708.
            region->m_fAngleZ = *static_cast<const float*>(value) * kDegToRad;
            region->RebuildMatrix();
            return true;
        }),
    ParamSectionEnd(u"__Common properties"),
};
// The base table has no parent; the geometry table chains to it.
constinit const CGParamTable CGPSBornRegion::s_paramTable = ParamTable(s_paramRows, nullptr);

void CGPSBornRegion::RebuildMatrix() {
    BuildPosScaleAngleMatrix(m_matRegion, m_vPos, m_vScale, m_fAngleZ);
}

void CGPSBornRegion::SetPlacement(const CGVec3& pos, const CGVec3& scale, float angleZ) {
    m_vPos = pos;
    m_vScale = scale;
    m_fAngleZ = angleZ;
    RebuildMatrix();
}

// Save writes the kind word itself, but Load starts after it, because ReadPSBornRegion reads that
// word to choose the class.
bool CGPSBornRegion::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGPSBornRegion::Save");
    w.WriteInt32(m_nCLSID);
    w.WriteInt32(1);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteBool8(m_blEnableDrawing);
    return w.Ok();
}

bool CGPSBornRegion::Load(CGFile& file, CGERenderer*) {
    CGRecordReader r(file, u"CGPSBornRegion::Load");
    r.ReadInt32(); // version
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_blEnableDrawing = r.ReadBool8();
    // The matrix is not stored in the record, so it is rebuilt from the loaded fields.
    RebuildMatrix();
    return r.Ok();
}

void CGPSBornRegion::CopyFrom(const CGPSBornRegion* source) {
    // A null source or a copy onto itself does nothing. The kind word is never copied.
    if (!source || source == this) return;
    m_vPos = source->m_vPos;
    m_vScale = source->m_vScale;
    m_fAngleZ = source->m_fAngleZ;
    m_blEnableDrawing = source->m_blEnableDrawing;
    RebuildMatrix();
}

// ---- geometry region ----

constinit const CGParamRow CGGeometryPSBornRegion::s_geomRows[] = {
    ParamSection(u"Geometry Region"),
    ParamRow(u"m_pGeom", EPT_OBJECT, u"Geometry")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGGeometryPSBornRegion*>(self)->m_pGeom;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(*static_cast<CEditParams* const*>(value));
            if (geometry) static_cast<CGGeometryPSBornRegion*>(self)->SetGeometry(geometry);
            return true;
        }),
    ParamSectionEnd(u"__Geometry Region"),
};
constinit const CGParamTable CGGeometryPSBornRegion::s_geomTable =
    ParamTable(s_geomRows, &CGPSBornRegion::s_paramTable);

CGGeometryPSBornRegion::CGGeometryPSBornRegion() : CGPSBornRegion(EPSR_GEOMETRY) {
    m_arrAreas.SetGrowStep(8);
}

CGGeometryPSBornRegion::~CGGeometryPSBornRegion() = default;

void CGGeometryPSBornRegion::Clear() {
    m_pGeom = nullptr;
    m_fTotalArea = 0.0f;
    m_arrAreas.FreeBuffer();
}

void CGGeometryPSBornRegion::SetGeometry(CGExpSimpleGeometryR* geometry) {
    // The reference is reset before the null check, so passing null drops the held geometry and
    // leaves the old area table in place.
    m_pGeom.Reset(geometry); // the same geometry may be set again
    if (!geometry) return;
    TRefPtr<TVFGR> list = TRefPtr<TVFGR>::Adopt(geometry->GetTVFGR());
    if (list) list->SetMaterial(nullptr);
    m_arrAreas.ResetValues();
    m_fTotalArea = 0.0f;
    const TVFG* faces = list ? list->GetFaces() : nullptr;
    for (uint32_t i = 0; faces && i < faces->GetCount(); ++i) {
        const SGFace& f = faces->GetFaces()[i];
        // m_arrAreas holds running totals: triangle areas 2, 3 and 5 give the table 2, 5, 10 and a
        // total of 10.
        m_fTotalArea += TriangleArea(f.v[0], f.v[1], f.v[2]);
        m_arrAreas.Add(m_fTotalArea);
    }
}

CGVec3& CGGeometryPSBornRegion::GetRandomPoint(CGVec3& out) {
    CGVec3 local;
    TVFGR* list = m_pGeom ? m_pGeom->PeekTVFGR() : nullptr;
    const TVFG* faces = list ? list->GetFaces() : nullptr;
    if (m_pGeom) {
        // The loop takes the first running total that is at least r. With the table 2, 5, 10 and r
        // = 4, it picks index 1, so each triangle is chosen in proportion to its area. When
        // nothing matches, index stays 0.
        const float r = RandomUnit() * m_fTotalArea;
        uint32_t index = 0;
        for (uint32_t i = 0; i < m_arrAreas.GetCount(); ++i) {
            if (m_arrAreas.GetAt(i) >= r) {
                index = i;
                break;
            }
        }
        // Without faces, or with an index past the face count, local keeps its default value and
        // only the region matrix is applied to it.
        if (faces && index < faces->GetCount()) {
            float a = RandomUnit();
            float b = RandomUnit();
            // A pair with a + b > 1 lies outside the triangle and is mirrored back into it. For
            // example, a = 0.7 and b = 0.6 become a = 0.4 and b = 0.3, which keeps points uniform
            // over the triangle.
            if (a + b > 1.0f) {
                const float a2 = 1.0f - b;
                b = 1.0f - a;
                a = a2;
            }
            const SGFace& f = faces->GetFaces()[index];
            local.Set(f.v[0].x + a * (f.v[1].x - f.v[0].x) + b * (f.v[2].x - f.v[0].x),
                      f.v[0].y + a * (f.v[1].y - f.v[0].y) + b * (f.v[2].y - f.v[0].y),
                      f.v[0].z + a * (f.v[1].z - f.v[0].z) + b * (f.v[2].z - f.v[0].z));
            // The point goes into the geometry's world space first, then through the region matrix
            // on the return line.
            local.TransformCoord(m_pGeom->m_mtrxWorld);
        }
    }
    return local.TransformCoordTo(out, m_matRegion);
}

bool CGGeometryPSBornRegion::Render(CGERenderer* renderer) {
    // Returns false and draws nothing when there is no renderer, drawing is off, or there is no
    // geometry.
    if (!renderer || !m_blEnableDrawing || !m_pGeom) return false;
    // The push and pop leave the caller's world matrix as it was.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(m_matRegion);
    renderer->ApplyFixedFunctionTransforms();
    m_pGeom->RenderWireframe(renderer, 0xFF00FF00u);
    renderer->PopWorldMatrix();
    return true;
}

CGGeometryPSBornRegion* CGGeometryPSBornRegion::Clone() {
    return CloneByCopyFrom(this);
}

void CGGeometryPSBornRegion::CopyFrom(const CGPSBornRegion* source) {
    if (!source || source == this) return;
    CGPSBornRegion::CopyFrom(source);
    // Only a geometry source passes on its geometry. The same object is then held and its area
    // table is rebuilt here.
    if (source->GetKind() == EPSR_GEOMETRY)
        SetGeometry(static_cast<const CGGeometryPSBornRegion*>(source)->m_pGeom);
}

// The record is the base record, then version 1 and a has-geometry flag, then the geometry data
// only when the flag is set.
bool CGGeometryPSBornRegion::Save(CGFile& file) {
    if (!CGPSBornRegion::Save(file)) return false;
    CGRecordWriter w(file, u"CGGeometryPSBornRegion::Save");
    w.WriteInt32(1);
    w.WriteBool32(m_pGeom != nullptr);
    if (!w.Ok()) return false;
    return !m_pGeom || m_pGeom->SaveAsData(&file);
}

bool CGGeometryPSBornRegion::Load(CGFile& file, CGERenderer* renderer) {
    if (!CGPSBornRegion::Load(file, renderer)) return false;
    CGRecordReader r(file, u"CGGeometryPSBornRegion::Load");
    r.ReadInt32(); // version
    if (!r.ReadBool32()) return r.Ok();
    TRefPtr<CGExpGeometry> data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
    if (!data) {
        WriteLog(u"CGGeometryPSBornRegion::Load: the geometry does not read");
        return false;
    }
    TRefPtr<CGExpSimpleGeometryR> geometry =
        TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data.Get(), renderer, false));
    SetGeometry(geometry.Get());
    return true;
}

CGPSBornRegion* CreatePSBornRegion(int32_t kind) {
    // Kind 1 has a name, but no class is created for it here, so it gets null.
    return kind == EPSR_GEOMETRY ? new CGGeometryPSBornRegion : nullptr;
}

const char16_t* GetPSBornRegionKindName(int32_t kind) {
    if (kind == EPSR_GEOMETRY) return u"Geometry";
    if (kind == EPSR_SPLINE) return u"Spline";
    return nullptr;
}

CGPSBornRegion* ReadPSBornRegion(CGFile& file, CGERenderer* renderer) {
    int32_t kind = -1;
    {
        // A short read of the kind word returns null before any region is made.
        CGRecordReader r(file, u"ReadPSBornRegion");
        kind = r.ReadInt32();
        if (!r.Ok()) return nullptr;
    }
    // Adopt takes the creation reference, so each failing return releases the region. Detach hands
    // that reference to the caller.
    auto region = TRefPtr<CGPSBornRegion>::Adopt(CreatePSBornRegion(kind));
    if (!region) {
        WriteLog(u"ReadPSBornRegion: unknown region kind %d", kind);
        return nullptr;
    }
    if (!region->Load(file, renderer)) {
        WriteLog(u"ReadPSBornRegion: the region of kind %d does not read", kind);
        return nullptr;
    }
    return region.Detach();
}

} // namespace DI20
