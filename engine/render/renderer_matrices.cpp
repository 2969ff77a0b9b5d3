// The renderer's matrices: world, view and projection with their stacks, the product that every
// draw receives, the fixed-function load and the client-to-viewport mapping.
#include "engine/render/renderer.h"
#include "engine/render/world_matrix_scope.h"

#include <cstring>

namespace DI20 {
namespace {

D3DMATRIX ToD3D(const CGMatrix& mat) {
    D3DMATRIX out;
    static_assert(sizeof(out.m) == sizeof(mat.m), "both are 16 floats, row-major");
    std::memcpy(out.m, mat.m, sizeof(out.m));
    return out;
}

} // namespace

void CGERenderer::RecomputeWorldViewProj() {
    CGMatrix worldView;
    m_matWorld.MultiplyTo(worldView, m_matView);
    worldView.MultiplyTo(m_matWorldViewProj, m_matProjection);
}

void CGERenderer::SetWorldMatrix(const CGMatrix& mat) {
    m_matWorld = mat;
    RecomputeWorldViewProj();
}

void CGERenderer::SetViewMatrix(const CGMatrix& mat) {
    m_matView = mat;
    RecomputeWorldViewProj();
}

void CGERenderer::SetProjectionMatrix(const CGMatrix& mat) {
    m_matProjection = mat;
    RecomputeWorldViewProj();
}

void CGERenderer::MultiplyWorldMatrix(const CGMatrix& matA) {
    matA.MultiplyTo(m_matWorld, m_matWorld);
    RecomputeWorldViewProj();
}

SGERMatrixNode* CGERenderer::PushWorldMatrix() {
    return m_stackWorld.Push(m_matWorld);
}

void CGERenderer::PopWorldMatrix() {
    if (m_stackWorld.Pop(m_matWorld)) RecomputeWorldViewProj();
}

CGWorldMatrixScope::CGWorldMatrixScope(CGERenderer* renderer, const CGMatrix& m) : m_pRenderer(renderer) {
    if (!m_pRenderer) return;
    m_blPushed = m_pRenderer->PushWorldMatrix() != nullptr;
    // Without a saved copy the product could not be undone: the draw stays in its parent's space.
    if (m_blPushed) m_pRenderer->MultiplyWorldMatrix(m);
}

CGWorldMatrixScope::~CGWorldMatrixScope() {
    if (m_blPushed) m_pRenderer->PopWorldMatrix();
}

SGERMatrixNode* CGERenderer::PushViewMatrix() {
    return m_stackView.Push(m_matView);
}

void CGERenderer::PopViewMatrix() {
    if (m_stackView.Pop(m_matView)) RecomputeWorldViewProj();
}

SGERMatrixNode* CGERenderer::PushProjectionMatrix() {
    return m_stackProjection.Push(m_matProjection);
}

void CGERenderer::PopProjectionMatrix() {
    if (m_stackProjection.Pop(m_matProjection)) RecomputeWorldViewProj();
}

void CGERenderer::ApplyFixedFunctionTransforms() {
    if (m_pD3DDevice == nullptr) return;
    const D3DMATRIX identity = ToD3D(kIdentityMatrix);
    const D3DMATRIX product = ToD3D(m_matWorldViewProj);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    m_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
    m_pD3DDevice->SetTransform(D3DTS_PROJECTION, &product);
}

void CGERenderer::ClientToViewport(CGVec2& out, const CGVec2& point) const {
    // Float arithmetic: a zero client size gives an infinite or undefined result, not a fault.
    const float x = static_cast<float>(m_gerViewport.Width) * point.x / static_cast<float>(m_sClientSize.cx) +
                    static_cast<float>(m_gerViewport.X);
    const float y =
        static_cast<float>(m_gerViewport.Height) * point.y / static_cast<float>(m_sClientSize.cy) +
        static_cast<float>(m_gerViewport.Y);
    out.x = x;
    out.y = y;
}

} // namespace DI20
