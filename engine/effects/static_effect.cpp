/*
 * Gives the still effect its editor surface, its resource and draw passes, and its record form.
 * The array overrides send the name "m_arrGeom" to the geometry list and every other name to
 * CGEffect, and the two command rows only act through their Set lambdas. The resource, draw,
 * hit-test and bounds passes walk the list through SnapshotRefs and act on each geometry in turn.
 * Save writes a version word, the count and each geometry's data after the base record, and Load
 * reads that shape back, building a render geometry from each piece of data.
 */
#include "engine/effects/static_effect.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect_snapshot.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/world_matrix_scope.h"

#include <cmath>

namespace DI20 {

namespace {

constexpr const char16_t* kGeomName = u"m_arrGeom";

// Every array override checks this first to choose between the geometry list and the base effect.
bool IsGeom(const char16_t* name) {
    return ParamNamesEqual(name, kGeomName);
}

// Both command rows read back as a true bool through GetParam instead of going to the base table.
bool IsButton(const char16_t* name) {
    return ParamNamesEqual(name, u"btn_remove_all") || ParamNamesEqual(name, u"btn_sort_by_z");
}

} // namespace

constinit const CGParamRow CGStaticEffect::s_staticRows[] = {
    ParamSection(u"Static Effect"),
    ParamRow(u"m_arrGeom", EPT_ARRAY, u"Geometries").ObjectClass(EPT_OBJECT),
    ParamRow(u"btn_remove_all", EPT_COMMAND, u"Remove All").Set([](CEditParams* self, const void*) -> bool {
        // Drops every geometry reference; the list is left empty.
        static_cast<CGStaticEffect*>(self)->m_arrGeom.ReleaseItems();
        return true;
    }),
    // Accepted; nothing sorts the geometries.
    ParamRow(u"btn_sort_by_z", EPT_COMMAND, u"Sort By Z").Set([](CEditParams*, const void*) -> bool {
        return true;
    }),
    ParamSectionEnd(u"__Static Effect"),
};
// The base effect's table is the parent, so the base parameters stay editable next to these rows.
constinit const CGParamTable CGStaticEffect::s_staticTable =
    ParamTable(s_staticRows, &CGEffect::s_paramTable);

CGStaticEffect::CGStaticEffect() : CGEffect(EFFECT_STATIC, u"static_") {
    m_arrGeom.SetGrowStep(8);
}

bool CGStaticEffect::GetParam(const char16_t* name, CEditParamValue& value) {
    // Any other name falls through to CGEffect.
    if (!IsButton(name)) return CGEffect::GetParam(name, value);
    value.m_nType = EPT_BOOL;
    value.m_blValue = true;
    return true;
}

const char16_t* CGStaticEffect::GetParamEditorType(const char16_t* name) {
    return IsGeom(name) ? u"Array_Geometries" : CGEffect::GetParamEditorType(name);
}

int32_t CGStaticEffect::GetArrayElementType(const char16_t* name) {
    return IsGeom(name) ? EPT_OBJECT : CGEffect::GetArrayElementType(name);
}

int32_t CGStaticEffect::GetArraySize(const char16_t* name) {
    return IsGeom(name) ? GetGeometryCount() : CGEffect::GetArraySize(name);
}

bool CGStaticEffect::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsGeom(name)) return CGEffect::SetArrayElement(name, index, value);
    // Only an object value at a non-negative index is taken.
    if (value.m_nType != EPT_OBJECT || index < 0) return false;
    // Adopt takes over the reference that GetObject returns, and it is dropped when object goes
    // out of scope.
    TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
    auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(object.Get());
    if (!geometry) return false;
    // An index at or past the end appends instead. For example, with 3 geometries, index 5 becomes
    // item 3.
    if (index >= GetGeometryCount()) return m_arrGeom.AppendRef(geometry);
    // Replacing removes the old reference and then inserts at the same index, so the other items
    // keep their order.
    m_arrGeom.RemoveRefAt(static_cast<uint32_t>(index));
    return m_arrGeom.InsertAt(static_cast<uint32_t>(index), geometry);
}

bool CGStaticEffect::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsGeom(name)) return CGEffect::GetArrayElement(name, index, value);
    CGExpSimpleGeometryR* geometry = PeekGeometry(index);
    if (!geometry) return false;
    value.SetObject(geometry);
    value.m_nType = EPT_OBJECT;
    return true;
}

int32_t CGStaticEffect::AddArrayElement(const char16_t* name) {
    if (!IsGeom(name)) return CGEffect::AddArrayElement(name);
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    // Returns the new item's index. For example, with 3 geometries the new one is at 3. A failed
    // append returns -1. The list keeps its own reference, and the creating one is dropped with
    // geometry.
    return AddGeometry(geometry.Get()) ? GetGeometryCount() - 1 : -1;
}

bool CGStaticEffect::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsGeom(name)) return CGEffect::RemoveArrayElement(name, index);
    // A negative index is rejected before the unsigned cast; other out-of-range values are left to
    // RemoveRefAt.
    return index >= 0 && m_arrGeom.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGStaticEffect::ClearArray(const char16_t* name) {
    if (!IsGeom(name)) return CGEffect::ClearArray(name);
    m_arrGeom.ReleaseItems();
    return true;
}

bool CGStaticEffect::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsGeom(name)) return CGEffect::SwapArrayElements(name, i, j);
    return i >= 0 && j >= 0 && m_arrGeom.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

bool CGStaticEffect::AddGeometry(CGExpSimpleGeometryR* geometry) {
    return m_arrGeom.AppendRef(geometry);
}

CGExpSimpleGeometryR* CGStaticEffect::PeekGeometry(int32_t index) const {
    return index < 0 ? nullptr : m_arrGeom.GetAt(static_cast<uint32_t>(index));
}

void CGStaticEffect::Clear() {
    // The geometries are dropped before the base state is cleared.
    m_arrGeom.ReleaseAll();
    CGEffect::Clear();
}

void CGStaticEffect::OnRecreateResources(int32_t kind) {
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom))
        geometry->OnCreateResources(m_pRenderer, kind);
}

void CGStaticEffect::OnFreeResources(int32_t kind) {
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom))
        geometry->OnReleaseResources(m_pRenderer, kind);
}

bool CGStaticEffect::CreateResources() {
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom))
        geometry->Rebuild(m_pRenderer);
    return true;
}

bool CGStaticEffect::IsDrawable() {
    if (!CGEffect::IsDrawable()) return false;
    // Holds a reference to this effect while the geometries render.
    TRefPtr<CGEffect> hold(this);
    // The effect's local matrix stays the renderer's world matrix until the scope ends.
    const CGWorldMatrixScope world(m_pRenderer, LocalMatrix());
    const float alpha = GetAlpha();
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom)) {
        // Each geometry gets the effect's alpha right before it renders.
        geometry->SetAlpha(alpha);
        geometry->Render(m_pRenderer);
    }
    return true;
}

// Stops at the first geometry hit. The depth reported is the effect's z, and the geometry's own
// hitDepth goes unused.
bool CGStaticEffect::HitTest(float x, float y, float& depth) {
    CGMatrix local;
    BuildLocalMatrix(local, this);
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom)) {
        float hitDepth = 0.0f;
        if (geometry->HitTestUnder(x, y, &hitDepth, local)) {
            depth = m_vPos.z;
            return true;
        }
    }
    return false;
}

// Returns true even when there are no geometries; the merged rect goes to FinishBounds together
// with the world flag.
bool CGStaticEffect::GetBoundingRect(CGRect& out, bool world) {
    CGRect bounds;
    bool first = true;
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry : SnapshotRefs(m_arrGeom)) {
        CGRect rect;
        geometry->GetBoundingRect(rect);
        MergeBounds(bounds, rect, first);
    }
    FinishBounds(out, bounds, world);
    return true;
}

CGStaticEffect* CGStaticEffect::Clone() {
    return CloneByCopyFrom(this);
}

void CGStaticEffect::CopyFrom(CGEffect* source) {
    // A null source or self-copy does nothing. The base state is copied from any effect, but
    // geometries only come from another static effect.
    if (!source || source == this) return;
    CGEffect::CopyFrom(source);
    if (source->GetTypeWord() != EFFECT_STATIC) return;
    // The copy shares the geometry objects.
    for (const TRefPtr<CGExpSimpleGeometryR>& geometry :
         SnapshotRefs(static_cast<CGStaticEffect*>(source)->m_arrGeom))
        m_arrGeom.AppendRef(geometry.Get());
}

bool CGStaticEffect::Save(CGFile& file) {
    if (!CGEffect::Save(file)) return false;
    CGRecordWriter w(file, u"CGStaticEffect::Save");
    // Record layout: version 1, the geometry count, then each geometry as data.
    w.WriteUInt32(1);
    w.WriteUInt32(m_arrGeom.GetCount());
    for (uint32_t i = 0; i < m_arrGeom.GetCount() && w.Ok(); ++i) {
        // The first geometry that fails to save ends the record with false.
        if (!m_arrGeom.GetAt(i)->SaveAsData(&file)) return false;
    }
    return w.Ok();
}

bool CGStaticEffect::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager,
                          bool createResources) {
    if (!CGEffect::Load(file, renderer, sndManager, createResources)) return false;
    CGRecordReader r(file, u"CGStaticEffect::Load");
    // The version is read and not used.
    r.ReadInt32(); // version
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGExpGeometry> data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
        TRefPtr<CGExpSimpleGeometryR> geometry;
        if (data)
            geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(
                CreateRenderGeometry(data.Get(), renderer, createResources));
        // A geometry that fails to read or build logs its index and the effect ID and fails the
        // load, and the geometries already appended stay in the list.
        if (!geometry) {
            WriteLog(u"CGStaticEffect::Load: geometry %d of \"%s\" does not read", i, m_strID.GetText());
            return false;
        }
        m_arrGeom.AppendRef(geometry.Get());
    }
    // A read error stops the loop early and makes the result false.
    return r.Ok();
}

} // namespace DI20
