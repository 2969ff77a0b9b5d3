/*
 * A leaf movie layer that draws one simple render geometry at the leaf alpha times a static alpha.
 * The geometry is set through the "m_pGeometry" param row, shared by clones, and handed every
 * colour, alpha, bounds, hit-test and resource call; with no geometry, drawing, bounds and
 * resource creation report false. Save writes the base layer, then a versioned record of leaf
 * values, static alpha and a presence flag, then the geometry data; Load reads them back in that
 * order and builds a render geometry from the data. Kind MLT_SIMPLE is registered with a factory.
 */
#include "engine/movie/simple_movie_layer.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Null clears the geometry. An object of another class ID is ignored but still reported as
// handled, so the current geometry stays.
bool SetGeometryParam(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    auto* layer = static_cast<CGSimpleMovieLayer*>(self);
    if (object && object->GetClassID() != CGExpSimpleGeometryR::kClassID) return true;
    layer->SetGeometry(static_cast<CGExpSimpleGeometryR*>(object));
    return true;
}

} // namespace

constinit const CGParamRow CGSimpleMovieLayer::s_paramRows[] = {
    ParamSection(u"Simple Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    ParamRow(u"m_fStaticAlpha", EPT_FLOAT, u"Static Alpha").Member<&CGSimpleMovieLayer::m_fStaticAlpha>(),
    leaf_rows::kAlpha,
    ParamRow(u"m_pGeometry", EPT_OBJECT, u"Geometry")
        .ObjectClass(CGExpSimpleGeometryR::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGSimpleMovieLayer*>(self)->PeekGeometry();
        })
        .Set(&SetGeometryParam),
    ParamSectionEnd(u"__Simple Movie Layer"),
};
constinit const CGParamTable CGSimpleMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGSimpleMovieLayer::CGSimpleMovieLayer() : CGLeafMovieLayer(MLT_SIMPLE) {}

CGSimpleMovieLayer::~CGSimpleMovieLayer() = default;

void CGSimpleMovieLayer::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeometry.Reset(geometry);
}

void CGSimpleMovieLayer::Clear() {
    // Holds a reference to this layer while its geometry and leaf state are cleared.
    const TRefPtr<CGMovieLayer> self(this);
    m_pGeometry = nullptr;
    CGLeafMovieLayer::Clear();
}

CGMovieLayer* CGSimpleMovieLayer::Clone() {
    auto* copy = new CGSimpleMovieLayer();
    CopyCloneInto(*copy);
    copy->m_fStaticAlpha = m_fStaticAlpha;
    // The copy gets the same geometry object, not a copy of it, so content colour or alpha set on
    // one layer shows on both.
    copy->SetGeometry(m_pGeometry);
    return copy;
}

float CGSimpleMovieLayer::GetAlpha() {
    // If LeafAlpha(1.0f) gives 0.8 and m_fStaticAlpha is 0.5, the layer is drawn at 0.4.
    return LeafAlpha(1.0f) * m_fStaticAlpha;
}

void CGSimpleMovieLayer::SetContentAlpha(float alpha) {
    if (m_pGeometry) m_pGeometry->SetAlpha(alpha);
}

void CGSimpleMovieLayer::SetContentColor(uint32_t argb) {
    if (m_pGeometry) m_pGeometry->SetColor(argb);
}

bool CGSimpleMovieLayer::CanDraw(CGERenderer* renderer, float& alpha) {
    if (!renderer || m_nVisible == 0 || !m_pGeometry) return false;
    alpha = GetAlpha();
    // A visible layer whose alpha falls below kMinDrawnAlpha is skipped and reports false.
    return alpha >= kMinDrawnAlpha;
}

bool CGSimpleMovieLayer::DrawGeometry(CGERenderer* renderer, float alpha) {
    // The drawn alpha overwrites any alpha given earlier through SetContentAlpha.
    m_pGeometry->SetAlpha(alpha);
    return m_pGeometry->Render(renderer);
}

bool CGSimpleMovieLayer::Render(CGERenderer* renderer) {
    float alpha = 0.0f;
    if (!CanDraw(renderer, alpha)) return false;
    PushLocalWorld(renderer);
    const bool drawn = DrawGeometry(renderer, alpha);
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGSimpleMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    float alpha = 0.0f;
    if (!CanDraw(renderer, alpha)) return false;
    CGRect bounds;
    // A layer without bounds maps an empty default rect into the target.
    if (!GetBoundingRect(bounds)) bounds = CGRect{};
    PushLocalWorldInRect(renderer, bounds, target);
    const bool drawn = DrawGeometry(renderer, alpha);
    // This path pops a projection matrix as well as the world matrix, unlike Render.
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGSimpleMovieLayer::HitTest(float x, float y, float& depth) {
    if (!m_pGeometry) return false;
    CGMatrix full;
    GetParentTransform(full);
    return m_pGeometry->HitTestUnder(x, y, &depth, full);
}

bool CGSimpleMovieLayer::GetBoundingRect(CGRect& out) {
    return m_pGeometry && m_pGeometry->GetBoundingRect(out);
}

bool CGSimpleMovieLayer::CreateResources(CGERenderer* renderer) {
    return m_pGeometry && m_pGeometry->Rebuild(renderer);
}

void CGSimpleMovieLayer::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pGeometry) m_pGeometry->OnCreateResources(renderer, kind);
}

void CGSimpleMovieLayer::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (m_pGeometry) m_pGeometry->OnReleaseResources(renderer, kind);
}

bool CGSimpleMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGSimpleMovieLayer::Save");
        // Version 2 added the static alpha; Load reads it only for version 2 or later, so older
        // records keep the current m_fStaticAlpha.
        w.WriteInt32(2);
        WriteLeafValues(w);
        w.WriteFloat(m_fStaticAlpha);
        // The geometry data follows this record only when the flag is 1; Load treats any nonzero
        // flag as present.
        w.WriteUInt32(m_pGeometry ? 1u : 0u);
        if (!w.Ok()) return false;
    }
    return !m_pGeometry || m_pGeometry->SaveAsData(&file);
}

bool CGSimpleMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    uint32_t present = 0;
    {
        CGRecordReader r(file, u"CGSimpleMovieLayer::Load");
        const int32_t version = r.ReadInt32();
        ReadLeafValues(r);
        if (version >= 2) m_fStaticAlpha = r.ReadFloat();
        present = r.ReadUInt32();
        if (!r.Ok()) return false;
    }
    if (present == 0) return true;
    // Unreadable geometry data fails the whole load after a log line; the flag said the data would
    // be there.
    const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
    if (!data) {
        WriteLog(u"CGSimpleMovieLayer::Load: the geometry of '%s' could not be read\n", m_strID.GetText());
        return false;
    }
    SetGeometry(TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, true)));
    return true;
}

void RegisterSimpleMovieLayerType() {
    RegisterMovieLayerType(
        MLT_SIMPLE, []() -> CGMovieLayer* { return new CGSimpleMovieLayer(); }, u"Simple_Movie_Layer");
}

} // namespace DI20
