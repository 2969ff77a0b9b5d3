// The environment-geometry element and its records.
#include "engine/minigames/common/env_geometry.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

CGEnvGeometry::~CGEnvGeometry() = default;

void CGEnvGeometry::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeometry.Reset(geometry);
}

constinit const CGParamRow CGEnvGeometry::s_paramRows[] = {
    GameGeometryRow<&CGEnvGeometry::m_pGeometry>(u"m_pGeometry", u"Geometry"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGEnvGeometry::m_vPos>(),
};
constinit const CGParamTable CGEnvGeometry::s_paramTable = ParamTable(s_paramRows, nullptr);

void WriteEnvGeometries(CGRecordWriter& w, EnvGeometryArray& elements, const char16_t* step) {
    // The loop stops as soon as the writer fails. Each element gets a presence word that is true
    // only when both the element and its geometry exist.
    w.WriteInt32(static_cast<int32_t>(elements.GetCount()));
    for (uint32_t i = 0; i < elements.GetCount() && w.Ok(); ++i) {
        CGEnvGeometry* e = elements.GetAt(i);
        CGExpSimpleGeometryR* geometry = e ? e->m_pGeometry : nullptr;
        w.WriteBool32(geometry != nullptr);
        if (!geometry) continue;
        // A missing file or a failed save fails w with the step, yet the position is still written
        // after it.
        if (!w.GetFile() || !geometry->SaveAsData(w.GetFile())) w.Fail(step);
        w.WriteVec3(e->m_vPos);
    }
}

void ReadEnvGeometries(CGRecordReader& r, EnvGeometryArray& elements, CGERenderer* renderer, bool build,
                       const char16_t* step) {
    // The array is emptied first, so a failed read leaves it empty rather than holding a mix of
    // old and new elements.
    elements.ReleaseAll();
    // Each element holds at least its presence word.
    const int32_t count = r.ReadListCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // An element keeps its place without a geometry: owners pick pictures by index.
        const auto e = TRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry());
        if (r.ReadBool32() && r.Ok()) {
            const auto data =
                TRefPtr<CGExpGeometry>::Adopt(r.GetFile() ? ReadExpGeometry(r.GetFile()) : nullptr);
            // When the geometry data does not read, r fails and the element is not appended.
            if (!data) {
                r.Fail(step);
                break;
            }
            // The geometry is built from the data for the renderer. A null result goes to
            // SetGeometry, which leaves the element without a geometry but keeps it in its place.
            e->SetGeometry(TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, build)));
            // The position is read only for a present geometry; otherwise it keeps its default.
            e->m_vPos = r.ReadVec3();
        }
        if (r.Ok()) elements.AppendRef(e);
    }
    // Any failure empties the whole array. For example, with a count of 3 and a second geometry
    // that fails, the array ends empty and not with one element.
    if (!r.Ok()) elements.ReleaseAll();
}

void RenderGeometryAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at, float alpha) {
    if (!geometry) return;
    CGMatrix place;
    place.SetTranslation(at.x, at.y, at.z);
    // The push and pop put the world matrix back as it was, so the translation applies to this
    // geometry alone.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    // A negative alpha leaves the geometry's own alpha untouched.
    if (alpha >= 0.0f) geometry->SetAlpha(alpha);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}

void RenderEnvGeometries(CGERenderer* renderer, EnvGeometryArray& elements, float alpha) {
    // Null elements are skipped here, and RenderGeometryAt skips null geometries.
    for (uint32_t i = 0; i < elements.GetCount(); ++i)
        if (CGEnvGeometry* e = elements.GetAt(i))
            RenderGeometryAt(renderer, e->m_pGeometry, e->m_vPos, alpha);
}

void RecreateEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < elements.GetCount(); ++i) {
        CGEnvGeometry* e = elements.GetAt(i);
        // Elements and geometries that are null are skipped; OnCreateResources goes to each one
        // that is present.
        if (e && e->m_pGeometry) e->m_pGeometry->OnCreateResources(renderer, kind);
    }
}

void FreeEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < elements.GetCount(); ++i) {
        CGEnvGeometry* e = elements.GetAt(i);
        // This passes OnReleaseResources with the same skipping as RecreateEnvGeometries.
        if (e && e->m_pGeometry) e->m_pGeometry->OnReleaseResources(renderer, kind);
    }
}

void BuildEnvGeometries(EnvGeometryArray& elements, CGERenderer* renderer) {
    for (uint32_t i = 0; i < elements.GetCount(); ++i) {
        CGEnvGeometry* e = elements.GetAt(i);
        // The precache rebuilds each present geometry for the renderer.
        if (e && e->m_pGeometry) e->m_pGeometry->Rebuild(renderer);
    }
}

} // namespace DI20
