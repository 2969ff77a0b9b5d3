#include "engine/movie/leaf_movie_layer.h"

namespace DI20 {

CEditParams* CGLeafMovieLayer::QueryInterface(int32_t interfaceId) {
    if (interfaceId != kMovieInterfaceObject && interfaceId != kMovieInterfaceMovie) return nullptr;
    AddRef();
    return this;
}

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

void CGLeafMovieLayer::CopyLeafFrom(const CGLeafMovieLayer& other) {
    m_vPos = other.m_vPos;
    m_vScale = other.m_vScale;
    m_fAngleZ = other.m_fAngleZ;
    m_nVisible = other.m_nVisible;
    m_fAlpha = other.m_fAlpha;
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
    CGMovieLayer::GetWorldPos(out);
    out.x += m_vPos.x;
    out.y += m_vPos.y;
    out.z += m_vPos.z;
}

float CGLeafMovieLayer::LeafAlpha(float content) {
    CGMovieLayer* parent = PeekParentLayer();
    return parent ? parent->GetAlpha() * m_fAlpha * content : m_fAlpha;
}

} // namespace DI20
