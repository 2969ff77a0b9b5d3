/*
 * Implements the shared behaviour of drawn leaf layers and the free helpers for viewport-space
 * placement. The property pointers and the record reader and writer both work on the same five
 * values, and WriteLeafValues and ReadLeafValues must keep one field order so a record reads back
 * into the fields it came from. PushLocalWorld and PushLocalWorldInRect push renderer state that
 * the caller pops. In viewport space, PlaceInViewport and PushLayerPlacement both set the
 * projection through SetTargetProjection.
 */
#include "engine/movie/leaf_movie_layer.h"

#include "engine/render/renderer.h"

namespace DI20 {

CEditParams* CGLeafMovieLayer::QueryInterface(int32_t interfaceId) {
    // Only the object and movie interface IDs are answered, each with a new reference to this
    // layer. Every other ID gets null.
    if (interfaceId != kMovieInterfaceObject && interfaceId != kMovieInterfaceMovie) return nullptr;
    return NewRef(this);
}

// The names match the property rows, but the angle pointer gives the raw radians, while the
// kAngleZ row converts to and from degrees.
void* CGLeafMovieLayer::GetParamPtr(const char16_t* name) {
    if (ParamNamesEqual(name, u"m_vPos")) return &m_vPos;
    if (ParamNamesEqual(name, u"m_vScale")) return &m_vScale;
    if (ParamNamesEqual(name, u"m_fAngleZ")) return &m_fAngleZ;
    if (ParamNamesEqual(name, u"m_nVisible")) return &m_nVisible;
    if (ParamNamesEqual(name, u"m_fAlpha")) return &m_fAlpha;
    return nullptr;
}

void CGLeafMovieLayer::GetLocalMatrix(CGMatrix& out) const {
    BuildLayerMatrix(out, m_vPos, m_vStaticPos, m_vScale, m_fAngleZ);
}

void CGLeafMovieLayer::PushLocalWorld(CGERenderer* renderer) {
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->PushWorldMatrix();
    if (m_blViewportSpace) {
        renderer->SetWorldMatrix(local);
    } else {
        renderer->MultiplyWorldMatrix(local);
    }
}

// Outside viewport space the projection is pushed but left as it is, so the caller still pops both
// matrices on every path.
void CGLeafMovieLayer::PushLocalWorldInRect(CGERenderer* renderer, const CGRect& bounds,
                                            const CGRect& target) {
    CGMatrix local;
    GetLocalMatrix(local);
    renderer->PushWorldMatrix();
    renderer->PushProjectionMatrix();
    if (m_blViewportSpace) {
        PlaceInViewport(*this, renderer, local, bounds, target);
    } else {
        renderer->MultiplyWorldMatrix(local);
    }
}

void CGLeafMovieLayer::CopyLeafFrom(const CGLeafMovieLayer& other) {
    m_vPos = other.m_vPos;
    m_vScale = other.m_vScale;
    m_fAngleZ = other.m_fAngleZ;
    m_nVisible = other.m_nVisible;
    m_fAlpha = other.m_fAlpha;
}

// The ID suffix is added after the base copy so that it lands on the copied ID, for example
// "Title" becomes "Title_clone".
void CGLeafMovieLayer::CopyCloneInto(CGLeafMovieLayer& copy) {
    copy.CopyFrom(*this);
    copy.m_strID.Append(u"_clone");
    copy.CopyLeafFrom(*this);
}

void CGLeafMovieLayer::WriteLeafValues(CGRecordWriter& w) const {
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteInt32(m_nVisible);
    w.WriteFloat(m_fAlpha);
}

void CGLeafMovieLayer::ReadLeafValues(CGRecordReader& r) {
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_nVisible = r.ReadInt32();
    m_fAlpha = r.ReadFloat();
}

void CGLeafMovieLayer::GetParentTransform(CGMatrix& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    CGMatrix above;
    CGMovieLayer::GetParentTransform(above);
    local.MultiplyTo(out, above);
}

void CGLeafMovieLayer::GetWorldPos(CGVec3& out) {
    // Only m_vPos is added to the parent's world position: scale, turn and m_vStaticPos do not
    // move the reported point.
    CGMovieLayer::GetWorldPos(out);
    out.x += m_vPos.x;
    out.y += m_vPos.y;
    out.z += m_vPos.z;
}

float CGLeafMovieLayer::LeafAlpha(float content) {
    CGMovieLayer* parent = PeekParentLayer();
    // With a parent, the product of all three applies, for example 0.5 x 0.8 x 0.5 = 0.2. At the
    // top, the content factor is not used.
    return parent ? parent->GetAlpha() * m_fAlpha * content : m_fAlpha;
}

void PlaceInViewport(CGMovieLayer& layer, CGERenderer* renderer, const CGMatrix& local, CGRect bounds,
                     const CGRect& target) {
    // bounds is taken by value, so turning it into its transformed box leaves the caller's
    // rectangle untouched.
    RectTransformBounds(bounds, local);
    const CGVec2 c = RectCenter(bounds);
    const float s = layer.GetViewportScale(target);
    CGMatrix move;
    // Adding c x (s - 1) after the local matrix moves the centre from c to c x s. For example, c =
    // (100, 50) and s = 2 give a move of (100, 50), and the centre lands on (200, 100).
    move.SetTranslation(c.x * (s - 1.0f), c.y * (s - 1.0f), 0.0f);
    CGMatrix placed;
    local.MultiplyTo(placed, move);
    SetTargetProjection(renderer, target);
    renderer->SetWorldMatrix(placed);
}

void SetTargetProjection(CGERenderer* renderer, const CGRect& target) {
    const float w = target.right - target.left;
    // For an 800 x 600 target, the box runs from -400 to 400 and from -300 to 300, centred on the
    // origin.
    const float h = target.bottom - target.top;
    CGMatrix projection;
    projection.SetOrthoOffCenter(-w / 2, -h / 2, w / 2, h / 2, -1000.0f, 1000.0f);
    renderer->SetProjectionMatrix(projection);
}

void PushLayerPlacement(CGERenderer* renderer, const CGMatrix& local, bool viewportSpace,
                        const CGRect& target) {
    renderer->PushWorldMatrix();
    renderer->PushProjectionMatrix();
    // Unlike PlaceInViewport, no bounds shift is applied here: local becomes the world matrix as
    // it is.
    if (viewportSpace) {
        SetTargetProjection(renderer, target);
        renderer->SetWorldMatrix(local);
    } else {
        renderer->MultiplyWorldMatrix(local);
    }
}

} // namespace DI20
