/*
 * Groups child movie layers under one transform. Children sit in a reference-counted array in draw
 * order. Adding a child gives it this container's chunk and parent links, and SetChunk passes a
 * new chunk down the tree. Drawing pushes the local matrix and renders children in order, while
 * hit tests and bounds merge the children's answers. Save writes the leaf values and child count,
 * then each child's full record, and Load reads them back under a nesting cap. The parallax kind
 * draws its first child as a reference and shifts the rest by how far the camera has travelled
 * across it.
 */
#include "engine/movie/container_movie_layer.h"

#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/record_io.h"
#include "engine/movie/movie_chunk.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// The deepest chain of containers Load accepts, counted by the static depth counter in Load.
constexpr int32_t kMaxContainerNesting = 32;
// Passed to ReadMovieCount together with the stored child count.
constexpr uint32_t kMinLayerBytes = 8;

} // namespace

constinit const CGParamRow CGContainerMovieLayer::s_paramRows[] = {
    ParamSection(u"Container Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    ParamSectionEnd(u"__Container Movie Layer"),
};
constinit const CGParamTable CGContainerMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGContainerMovieLayer::CGContainerMovieLayer(int32_t layerType) : CGLeafMovieLayer(layerType) {
    // The child array grows eight slots at a time.
    m_arrChildren.SetGrowStep(8);
}

CGContainerMovieLayer::~CGContainerMovieLayer() {
    m_arrChildren.ReleaseAll();
}

// ---- Children ----

CGMovieLayer* CGContainerMovieLayer::GetChild(int32_t index) {
    // A negative index gives null. GetRefAt adds a reference that the caller must release, which
    // is why the parallax draw adopts the result.
    return index >= 0 ? m_arrChildren.GetRefAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGContainerMovieLayer::AddChild(CGMovieLayer* layer) {
    if (!layer) return false;
    // The chunk is passed on only when this container has one, so the child keeps its own chunk
    // otherwise.
    if (PeekChunk()) layer->SetChunk(PeekChunk());
    layer->SetParentLayer(this);
    // The array takes its own reference, and the caller keeps its own. Load and Clone adopt the
    // new child, so the array's reference is the one left.
    return m_arrChildren.AppendRef(layer);
}

bool CGContainerMovieLayer::RemoveChildAt(int32_t index) {
    // GetAt adds no reference. Both links are cleared before RemoveRefAt releases the array's
    // reference, since that release may destroy the child.
    CGMovieLayer* child = index >= 0 ? m_arrChildren.GetAt(static_cast<uint32_t>(index)) : nullptr;
    if (!child) return false;
    child->SetChunk(nullptr);
    child->SetParentLayer(nullptr);
    return m_arrChildren.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGContainerMovieLayer::RemoveChild(CGMovieLayer* layer) {
    // A child that is not found gives an index RemoveChildAt rejects, so the answer is false.
    return RemoveChildAt(IndexOfChild(layer));
}

int32_t CGContainerMovieLayer::IndexOfChild(CGMovieLayer* layer) {
    return IndexOfLayer(m_arrChildren, layer);
}

bool CGContainerMovieLayer::SwapChildren(int32_t i, int32_t j) {
    // Negative indices are turned away before the unsigned cast, which would otherwise make -1 a
    // huge index.
    return i >= 0 && j >= 0 && m_arrChildren.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

CGMovieLayer* CGContainerMovieLayer::PickChildAt(float x, float y, float& depth) {
    return PickLayerAt(m_arrChildren, x, y, depth);
}

// ---- The layer ----

void CGContainerMovieLayer::Clear() {
    // The local reference keeps this layer alive while its children and the base are cleared.
    const TRefPtr<CGMovieLayer> self(this);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->Clear();
    CGMovieLayer::Clear();
}

CGMovieLayer* CGContainerMovieLayer::Clone() {
    // Always builds a plain container, so a parallax layer's clone loses its parallax draw. A
    // child whose Clone gives null is skipped.
    auto* copy = new CGContainerMovieLayer();
    CopyCloneInto(*copy);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        const auto child = TRefPtr<CGMovieLayer>::Adopt(m_arrChildren.GetAt(i)->Clone());
        if (child) copy->AddChild(child);
    }
    return copy;
}

bool CGContainerMovieLayer::SetChunk(CGMovieChunk* chunk) {
    // The base is set first, then every child in order. The answer is the base's only.
    const bool set = CGMovieLayer::SetChunk(chunk);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->SetChunk(chunk);
    return set;
}

void CGContainerMovieLayer::RefreshTexts() {
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->RefreshTexts();
}

bool CGContainerMovieLayer::Render(CGERenderer* renderer) {
    // Written as !(alpha >= min) so that a NaN alpha also draws nothing. Only RenderInRect also
    // checks m_nVisible.
    if (!renderer || !(GetAlpha() >= kMinDrawnAlpha)) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    // Each child draws under this container's matrix composed onto the current world matrix. The
    // pop restores it for the caller's next draw.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(local);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->Render(renderer);
    renderer->PopWorldMatrix();
    return true;
}

bool CGContainerMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    if (!renderer || m_nVisible <= 0 || !(GetAlpha() >= kMinDrawnAlpha)) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    // Pushes both a world and a projection matrix. They are popped in reverse order after the
    // children.
    PushLayerPlacement(renderer, local, m_blViewportSpace, target);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->RenderInRect(renderer, target);
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return true;
}

void CGContainerMovieLayer::Update(float dt) {
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->Update(dt);
}

bool CGContainerMovieLayer::HitTest(float x, float y, float& depth) {
    // The nearest child wins. The point is shifted only by m_vPos x and y, not by the scale or
    // turn. For example, children hit at z 5 and 2 with m_vPos.z 1 give a depth of 3.
    bool hit = false;
    float best = 1e38f;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        float z = 0.0f;
        if (!m_arrChildren.GetAt(i)->HitTest(x - m_vPos.x, y - m_vPos.y, z)) continue;
        if (!hit || z < best) best = z;
        hit = true;
    }
    // Depth is written even when nothing is hit; the result is then 1e38 plus m_vPos.z, and the
    // answer is false.
    depth = best + m_vPos.z;
    return hit;
}

// The union of the children's rects. When no child has a rect, out is left untouched and the
// answer is false.
bool CGContainerMovieLayer::GetBoundingRect(CGRect& out) {
    bool any = false;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGRect r;
        if (!m_arrChildren.GetAt(i)->GetBoundingRect(r)) continue;
        if (!any) {
            out = r;
            any = true;
            continue;
        }
        if (r.left < out.left) out.left = r.left;
        if (r.top < out.top) out.top = r.top;
        if (r.right > out.right) out.right = r.right;
        if (r.bottom > out.bottom) out.bottom = r.bottom;
    }
    return any;
}

bool CGContainerMovieLayer::CreateResources(CGERenderer* renderer) {
    // The children's results are not checked. Any non-null renderer gives true.
    if (!renderer) return false;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->CreateResources(renderer);
    return true;
}

void CGContainerMovieLayer::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (!renderer) return;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->OnRecreateResources(renderer, kind);
}

void CGContainerMovieLayer::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (!renderer) return;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        m_arrChildren.GetAt(i)->OnFreeResources(renderer, kind);
}

// ---- Records ----

bool CGContainerMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    {
        // The writer lives in its own block, so it is done with the file before each child writes
        // its full record after it. Layout: version 1, the leaf values, and the child count.
        CGRecordWriter w(file, u"CGContainerMovieLayer::Save");
        w.WriteInt32(1);
        WriteLeafValues(w);
        w.WriteUInt32(m_arrChildren.GetCount());
        if (!w.Ok()) return false;
    }
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (!m_arrChildren.GetAt(i)->Save(file)) return false;
    return true;
}

bool CGContainerMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer,
                                 CGSndManager* sound) {
    // Counts Load calls that are running one inside another. The scope object undoes its count
    // when the call returns, on every path.
    static int32_t s_nDepth = 0; // containers being read, one inside the other (main thread only)
    const CNestingScope depth(s_nDepth, kMaxContainerNesting);
    if (depth.TooDeep()) {
        WriteLog(u"CGContainerMovieLayer::Load: containers nested deeper than %d\n", kMaxContainerNesting);
        return false;
    }
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    CGRecordReader r(file, u"CGContainerMovieLayer::Load");
    // Consumed so the leaf values line up. Its value is not checked.
    r.ReadInt32(); // version, not checked
    ReadLeafValues(r);
    const int32_t count = ReadMovieCount(r, kMinLayerBytes);
    // Space is reserved for the children already present plus the new ones, since loaded children
    // are appended.
    if (!r.Ok() || !m_arrChildren.Reserve(m_arrChildren.GetCount() + static_cast<uint32_t>(count)))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // Reads the type word and the child's record. A failed child aborts the load, but the
        // children read before it stay.
        const auto child = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(file, chunk, renderer, sound));
        if (!child) return false;
        // Gives the child this container's chunk and parent links.
        AddChild(child);
    }
    return true;
}

// ---- Parallax ----

bool CGParallaxMovieLayer::Render(CGERenderer* renderer) {
    CGMovieChunk* chunk = PeekChunk();
    CGMovieViewport* viewport = chunk ? chunk->PeekViewport() : nullptr;
    // Needs a viewport from the chunk, a drawable alpha and at least one child. Otherwise nothing
    // is drawn.
    if (!renderer || !viewport || !(GetAlpha() >= kMinDrawnAlpha) || GetChildCount() == 0) return false;
    // Adopt releases the reference GetChild added when first goes out of scope.
    const TRefPtr<CGMovieLayer> first = TRefPtr<CGMovieLayer>::Adopt(GetChild(0));
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(local);
    CGRect r0;
    if (!first->GetBoundingRect(r0)) r0 = CGRect{};
    // The first child draws with no shift, as the reference for the others.
    first->Render(renderer);
    const float w0 = r0.right - r0.left;
    // How far the camera can travel across the first child. For example, a first child 2000 wide
    // and a viewport 800 wide give a range of 1200.
    const float range = w0 - viewport->m_fWidth;
    CGRect v;
    GetMovieViewportRect(v, viewport->GetView());
    v.left += viewport->m_vCenterPoint.x;
    // The camera's left edge measured from the first child's left edge, clamped into the range. A
    // range of 0 clamps it to 0, and 0/0 is then reset to 0 below.
    float off = v.left - r0.left;
    if (off < 0.0f) {
        off = 0.0f;
    } else if (off > range) {
        off = range;
    }
    // A first child no wider than the camera leaves no travel: everything stays at its start.
    float t = off / range;
    if (!std::isfinite(t)) t = 0.0f;
    for (int32_t i = 1; i < GetChildCount(); ++i) {
        const TRefPtr<CGMovieLayer> child = TRefPtr<CGMovieLayer>::Adopt(GetChild(i));
        renderer->PushWorldMatrix();
        CGRect ri;
        if (!child->GetBoundingRect(ri)) ri = CGRect{};
        const float wi = ri.right - ri.left;
        // With w0 2000, range 1200 and an offset of 600, t is 0.5. A child 1400 wide with the same
        // left edge then gets a shift of |600| x 0.5 = 300. Because of fabs, a narrower child also
        // moves left. At t = 0 every left edge is drawn at r0.left.
        const float shift = ri.left + std::fabs(w0 - wi) * t - r0.left;
        CGMatrix move;
        // The translation is negated, so a positive shift moves the child left.
        move.SetTranslation(-shift, 0.0f, 0.0f);
        renderer->MultiplyWorldMatrix(move);
        child->Render(renderer);
        renderer->PopWorldMatrix();
    }
    renderer->PopWorldMatrix();
    return false;
}

bool CGParallaxMovieLayer::Save(CGFile& file) {
    if (!CGContainerMovieLayer::Save(file)) return false;
    CGRecordWriter w(file, u"CGParallaxMovieLayer::Save");
    // The parallax layer's own version word, written after the whole container record.
    w.WriteInt32(1);
    return w.Ok();
}

bool CGParallaxMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer,
                                CGSndManager* sound) {
    if (!CGContainerMovieLayer::Load(file, chunk, renderer, sound)) return false;
    CGRecordReader r(file, u"CGParallaxMovieLayer::Load");
    r.ReadInt32(); // written as 1, not checked
    return r.Ok();
}

void RegisterContainerMovieLayerType() {
    // Each factory is registered under its layer type and its name.
    RegisterMovieLayerType(
        MLT_CONTAINER, []() -> CGMovieLayer* { return new CGContainerMovieLayer(); },
        u"Container_Movie_Layer");
    RegisterMovieLayerType(
        MLT_PARALLAX, []() -> CGMovieLayer* { return new CGParallaxMovieLayer(); }, u"Parallax_Movie_Layer");
}

} // namespace DI20
