// The renderer's immediate 2D drawing: lines, outlines, quads, the full-screen colour, the
// fixed-function state sets they use, and the user clip plane. Every draw fills the dynamic vertex
// buffer with format-0 vertices and draws at once.
#include "engine/core/vertex_ct1.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <cstring>

namespace DI20 {

namespace {

// Both components truncated toward zero.
void Vec2Truncate(CGVec2& v) {
    // Truncation happens before the callers' 0.5 shift, so a corner at 10.8 becomes 10 and then
    // 9.5, and -3.7 becomes -3 and then -3.5.
    v.x = static_cast<float>(TruncToInt32(v.x));
    v.y = static_cast<float>(TruncToInt32(v.y));
}

// Unit length; a vector whose squared length is below 0.00001 is left as it is and 0 answered.
float Vec2Normalize(CGVec2& v) {
    const float fSq = v.x * v.x + v.y * v.y;
    // When the two ends of a line are the same point, this returns 0 and leaves n at zero.
    // DrawTexturedLine then builds a quad of zero width with U = 0.
    if (fSq < 0.00001f) return 0.0f;
    const float fLen = SqrtF(fSq);
    v.x /= fLen;
    v.y /= fLen;
    return fLen;
}

CVertexCT1 Vertex(float x, float y, float z, D3DCOLOR colour, float u, float v) {
    CVertexCT1 out;
    out.x = x;
    out.y = y;
    out.z = z;
    out.dwColor = colour;
    out.u = u;
    out.v = v;
    return out;
}

// The stage and blend states of the 2D set; the sampler states when asked.
void ApplyStates2D(IDirect3DDevice9* pDevice, bool blSamplers) {
    // Shaders are cleared so the fixed-function stages below decide the output. Stage 0 multiplies
    // texture by vertex colour for both colour and alpha, and stage 1 is disabled so stage 0 is
    // the last stage. The blend is ordinary source-over alpha.
    pDevice->SetVertexShader(nullptr);
    pDevice->SetPixelShader(nullptr);
    pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // DrawFullScreenColour passes false because it binds no texture.
    if (blSamplers) {
        pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// The four lines of a rect's outline (left, bottom, right, top edges), each coordinate minus 0.5.
CVertexCT1* AddOutline(CVertexCT1* p, float l, float t, float r, float b, float z, D3DCOLOR colour) {
    l -= 0.5f;
    t -= 0.5f;
    r -= 0.5f;
    b -= 0.5f;
    // Each edge is a separate pair of vertices in a line list, so one outline takes 8 vertices and
    // three outlines fill DrawOutlines' 24-vertex array.
    const float aCorners[8][2] = {{l, t}, {l, b}, {l, b}, {r, b}, {r, b}, {r, t}, {r, t}, {l, t}};
    for (const auto& c : aCorners)
        *p++ = Vertex(c[0], c[1], z, colour, 0.0f, 0.0f);
    return p;
}

// The inverse of m computed in double precision (the projection's small scales make the
// determinant tiny); false when it is singular.
bool InvertDouble(const CGMatrix& m, double out[16]) {
    // Gauss-Jordan elimination on the augmented matrix [m | I]. Once the left half has been
    // reduced to I, the right half holds the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.At(r, c);
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Partial pivoting: the row with the largest absolute value in this column, at or below
        // the diagonal, is swapped up to keep the division stable.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if ((a[r][col] < 0 ? -a[r][col] : a[r][col]) >
                (a[pivot][col] < 0 ? -a[pivot][col] : a[pivot][col])) {
                pivot = r;
            }
        }
        // The pivot is already the largest value below the diagonal, so a zero here means that
        // whole part of the column is zero and m is singular. Only an exact zero is caught; a
        // nearly singular matrix still inverts.
        if (a[pivot][col] == 0.0) return false;
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) {
                const double t = a[col][c];
                a[col][c] = a[pivot][c];
                a[pivot][c] = t;
            }
        }
        // The pivot row is scaled so its diagonal becomes 1. Its multiples are then subtracted
        // from every other row, so the column becomes a unit column.
        const double f = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= f;
        for (int r = 0; r < 4; ++r) {
            // Rows that already hold 0 in this column are skipped because the subtraction would
            // change nothing.
            if (r == col || a[r][col] == 0.0) continue;
            const double g = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= g * a[col][c];
        }
    }
    // The right half of the augmented matrix is copied out in row-major order: out[4*r+c] is row
    // r, column c of the inverse.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[r][c + 4];
    }
    return true;
}

} // namespace

// ---- Vertices through the dynamic buffer --------------------------------------------------------

HRESULT CGERenderer::UploadVertices2D(const CVertexCT1* pVertices, uint32_t nCount) {
    // Every draw in this file goes through this function: it copies nCount vertices into the
    // dynamic buffer and binds that buffer as the stream source.
    if (!m_pD3DDevice || !m_pDynamicVB) return E_FAIL;
    const uint32_t nBytes = nCount * static_cast<uint32_t>(sizeof(CVertexCT1));
    void* pData = m_pDynamicVB->Lock(nBytes);
    // A lock smaller than requested counts as failure, and the buffer is unlocked first so it is
    // not left locked.
    if (!pData || m_pDynamicVB->m_nLockedSize < nBytes) {
        if (pData) m_pDynamicVB->Unlock();
        return E_FAIL;
    }
    std::memcpy(pData, pVertices, nBytes);
    m_pDynamicVB->Unlock();
    return SetVertexBuffer(m_pDynamicVB);
}

void CGERenderer::SetFvfCT1() {
    m_pD3DDevice->SetFVF(kGERFvfCT1);
    // The flexible format replaces the declaration: the next SetVertexFmt must set one again.
    m_nCurrentVertexFmt = kGERNoVertexFmt;
}

void CGERenderer::BindTexture2D(CGERTexture* pTexture) {
    // A null texture unbinds stage 0 without a MarkUsed call.
    if (pTexture) pTexture->MarkUsed(this);
    m_pD3DDevice->SetTexture(0, pTexture ? pTexture->GetD3DTexture() : nullptr);
}

// ---- Lines and outlines -------------------------------------------------------------------------

HRESULT CGERenderer::DrawLine(const CGVec3& a, const CGVec3& b, D3DCOLOR colour) {
    // Endpoints are used exactly as given, with no truncation or half-pixel shift. Only the
    // texture and shaders are reset, so the stage and blend states are whatever the previous draw
    // left.
    const CVertexCT1 aVerts[2] = {Vertex(a.x, a.y, a.z, colour, 0, 0), Vertex(b.x, b.y, b.z, colour, 0, 0)};
    HRESULT hr = UploadVertices2D(aVerts, 2);
    if (FAILED(hr)) return hr;
    m_pD3DDevice->SetTexture(0, nullptr);
    m_pD3DDevice->SetVertexShader(nullptr);
    m_pD3DDevice->SetPixelShader(nullptr);
    SetFvfCT1();
    return m_pD3DDevice->DrawPrimitive(D3DPT_LINELIST, 0, 1);
}

HRESULT CGERenderer::DrawTexturedLine(CGERTexture* pTexture, const CGVec2& a, const CGVec2& b,
                                      D3DCOLOR colour, float fWidth, float fRepeat) {
    // n is the direction b - a turned by 90 degrees, then normalized and scaled to half the width.
    // For a=(0,0), b=(10,0), width 4: n = (0,10), then (0,1) with length 10, then (0,2).
    CGVec2 n = {-(b.y - a.y), b.x - a.x};
    const float fLength = Vec2Normalize(n);
    n.x *= fWidth * 0.5f;
    n.y *= fWidth * 0.5f;
    CGVec2 aCorners[4] = {
        {a.x - n.x, a.y - n.y}, {a.x + n.x, a.y + n.y}, {b.x - n.x, b.y - n.y}, {b.x + n.x, b.y + n.y}};
    // The corners are truncated and then moved by -0.5. In the example, a-n = (0,-2) becomes
    // (-0.5,-2.5) and b+n = (10,2) becomes (9.5,1.5).
    for (CGVec2& c : aCorners) {
        Vec2Truncate(c);
        c.x -= 0.5f;
        c.y -= 0.5f;
    }
    // U grows with the line's length in units of fRepeat. With length 10 and fRepeat 5, u runs
    // from 0 at a to 2 at b, while v is 1 on the -n side and 0 on the +n side.
    const float U = fLength / fRepeat;
    // The strip order a-n, a+n, b-n, b+n makes two triangles that cover the band.
    const CVertexCT1 aVerts[4] = {Vertex(aCorners[0].x, aCorners[0].y, 0, colour, 0, 1),
                                  Vertex(aCorners[1].x, aCorners[1].y, 0, colour, 0, 0),
                                  Vertex(aCorners[2].x, aCorners[2].y, 0, colour, U, 1),
                                  Vertex(aCorners[3].x, aCorners[3].y, 0, colour, U, 0)};
    HRESULT hr = UploadVertices2D(aVerts, 4);
    if (FAILED(hr)) return hr;
    BindTexture2D(pTexture);
    ApplyStates2D(m_pD3DDevice, true);
    SetFvfCT1();
    return m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

HRESULT CGERenderer::DrawOutlines(const CGRect& rc, const D3DCOLOR* pColours, const float* pGrow,
                                  uint32_t nCount) {
    CVertexCT1 aVerts[24];
    CVertexCT1* p = aVerts;
    // At most three outlines fit in aVerts, and any count beyond three is ignored. Each pGrow
    // value moves all four edges outward, or inward when negative.
    for (uint32_t i = 0; i < nCount && i < 3; ++i) {
        const float g = pGrow[i];
        p = AddOutline(p, rc.left - g, rc.top - g, rc.right + g, rc.bottom + g, rc.z, pColours[i]);
    }
    const uint32_t nVerts = static_cast<uint32_t>(p - aVerts);
    HRESULT hr = UploadVertices2D(aVerts, nVerts);
    if (FAILED(hr)) return hr;
    m_pD3DDevice->SetTexture(0, nullptr);
    m_pD3DDevice->SetVertexShader(nullptr);
    m_pD3DDevice->SetPixelShader(nullptr);
    SetFvfCT1();
    // Each line in a line list takes two vertices, so one outline is 4 primitives and three
    // outlines are 12.
    return m_pD3DDevice->DrawPrimitive(D3DPT_LINELIST, 0, nVerts / 2);
}

HRESULT CGERenderer::DrawRectFrame(const CGRect& rc, D3DCOLOR colour) {
    const float aGrow[1] = {0.0f};
    return DrawOutlines(rc, &colour, aGrow, 1);
}

HRESULT CGERenderer::DrawRectFrame2(const CGRect& rc, D3DCOLOR colour, D3DCOLOR outerColour) {
    const D3DCOLOR aColours[2] = {colour, outerColour};
    // The second outline sits one pixel outside the first. For a rect spanning 10 to 20, the outer
    // outline spans 9 to 21.
    const float aGrow[2] = {0.0f, 1.0f};
    return DrawOutlines(rc, aColours, aGrow, 2);
}

HRESULT CGERenderer::DrawRectFrame3(const CGRect& rc, D3DCOLOR innerColour, D3DCOLOR colour,
                                    D3DCOLOR outerColour) {
    // The colours are reordered to match the grow values: outerColour goes with +1 and innerColour
    // with -1. A rect spanning 10 to 20 gets outlines at 10..20, 9..21 and, drawn last, 11..19.
    const D3DCOLOR aColours[3] = {colour, outerColour, innerColour};
    const float aGrow[3] = {0.0f, 1.0f, -1.0f};
    return DrawOutlines(rc, aColours, aGrow, 3);
}

// ---- Quads --------------------------------------------------------------------------------------

HRESULT CGERenderer::DrawTexturedRect(CGERTexture* pTexture, const CGRect& rc, D3DCOLOR colour, float u0,
                                      float v0, float u1, float v1) {
    // Each edge is truncated and then shifted by -0.5, so a left edge of 10.9 becomes 9.5.
    const float l = static_cast<float>(TruncToInt32(rc.left)) - 0.5f;
    const float t = static_cast<float>(TruncToInt32(rc.top)) - 0.5f;
    const float r = static_cast<float>(TruncToInt32(rc.right)) - 0.5f;
    const float b = static_cast<float>(TruncToInt32(rc.bottom)) - 0.5f;
    // Strip order is bottom-left, top-left, bottom-right, top-right. v0 maps to the top edge and
    // v1 to the bottom edge.
    const CVertexCT1 aVerts[4] = {Vertex(l, b, rc.z, colour, u0, v1), Vertex(l, t, rc.z, colour, u0, v0),
                                  Vertex(r, b, rc.z, colour, u1, v1), Vertex(r, t, rc.z, colour, u1, v0)};
    HRESULT hr = UploadVertices2D(aVerts, 4);
    if (FAILED(hr)) return hr;
    m_pD3DDevice->SetVertexShader(nullptr);
    m_pD3DDevice->SetPixelShader(nullptr);
    BindTexture2D(pTexture);
    ApplyStates2D(m_pD3DDevice, true);
    SetFvfCT1();
    return m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

HRESULT CGERenderer::DrawRectWithMaterial(CGERMaterial* pMaterial, const CGRect& rc, D3DCOLOR colour,
                                          float u0, float v0, float u1, float v1) {
    // A null material fails before any vertices are uploaded.
    if (!pMaterial) return E_FAIL;
    // Truncated, then moved by +0.5 (the effects place their texels so).
    const float l = static_cast<float>(TruncToInt32(rc.left)) + 0.5f;
    const float t = static_cast<float>(TruncToInt32(rc.top)) + 0.5f;
    const float r = static_cast<float>(TruncToInt32(rc.right)) + 0.5f;
    const float b = static_cast<float>(TruncToInt32(rc.bottom)) + 0.5f;
    const CVertexCT1 aVerts[4] = {Vertex(l, b, rc.z, colour, u0, v1), Vertex(l, t, rc.z, colour, u0, v0),
                                  Vertex(r, b, rc.z, colour, u1, v1), Vertex(r, t, rc.z, colour, u1, v0)};
    HRESULT hr = UploadVertices2D(aVerts, 4);
    if (FAILED(hr)) return hr;
    // This path uses the vertex declaration rather than the FVF. SetFvfCT1 clears the cached
    // format, so this call sets the declaration again after any FVF draw.
    SetVertexFmt(0);
    // Begin returns the number of passes, and the quad is drawn once per pass. hr is the result of
    // the last pass, and zero passes give E_FAIL even though nothing went wrong.
    const uint32_t nPasses = pMaterial->Begin();
    for (uint32_t i = 0; i < nPasses; ++i) {
        pMaterial->BeginPass(i);
        hr = m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        pMaterial->EndPass();
    }
    pMaterial->End();
    return nPasses == 0 ? E_FAIL : hr;
}

HRESULT CGERenderer::DrawFullScreenColour(D3DCOLOR colour) {
    // The quad spans the whole client area from (0,0) to (w,h) with no half-pixel shift. Its
    // texture coordinates are unused because no texture is bound.
    const float w = static_cast<float>(m_sClientSize.cx);
    const float h = static_cast<float>(m_sClientSize.cy);
    const CVertexCT1 aVerts[4] = {Vertex(0, h, 0, colour, 0, 0), Vertex(0, 0, 0, colour, 0, 0),
                                  Vertex(w, h, 0, colour, 0, 0), Vertex(w, 0, 0, colour, 0, 0)};
    HRESULT hr = UploadVertices2D(aVerts, 4);
    if (FAILED(hr)) return hr;
    ApplyStates2D(m_pD3DDevice, false);
    m_pD3DDevice->SetTexture(0, nullptr);
    // Over everything drawn before it, and the depth test is given back as it was found: what is
    // drawn after the fade must not depend on whether a fade ran.
    const CGDepthTestOff depthTestOff(this);
    SetFvfCT1();
    // World and view both identity: the host's view shift (a pillar-box offset) must not move the
    // quad, or a band of the viewport stays uncovered by the fade.
    PushWorldMatrix();
    PushViewMatrix();
    SetWorldMatrix(kIdentityMatrix);
    SetViewMatrix(kIdentityMatrix);
    ApplyFixedFunctionTransforms();
    hr = m_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The matrices are popped in reverse order of pushing, so both stacks return to the caller's
    // matrices. The depth state is restored afterwards, when depthTestOff goes out of scope at the
    // return.
    PopViewMatrix();
    PopWorldMatrix();
    return hr;
}

// ---- State sets and the clip plane --------------------------------------------------------------

void CGERenderer::SetTextureStates2D(CGERTexture* pTexture) {
    if (!m_pD3DDevice) return;
    // Only states are set here; the caller issues the draw.
    ApplyStates2D(m_pD3DDevice, true);
    BindTexture2D(pTexture);
}

void CGERenderer::SetWireframeStates(D3DCOLOR colour) {
    if (!m_pD3DDevice) return;
    m_pD3DDevice->SetVertexShader(nullptr);
    m_pD3DDevice->SetPixelShader(nullptr);
    m_pD3DDevice->SetTexture(0, nullptr);
    m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Colour is the constant colour times the vertex colour, and alpha is texture times vertex
    // colour with no texture bound.
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_CONSTANT, colour);
    m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pD3DDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Wireframe fill stays on for every later draw until SetSolidFill is called.
    m_pD3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
}

void CGERenderer::SetSolidFill() {
    if (!m_pD3DDevice) return;
    m_pD3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

bool CGERenderer::SetClipPlaneFromRect(const CGRect* pRect) {
    if (!m_pD3DDevice) return false;
    // A null rect disables all user clip planes, while a non-null rect enables only plane 0.
    if (!pRect) return SUCCEEDED(m_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0));
    // In world space: through the middle of the bottom edge, the normal pointing to the centre,
    // so only what lies at or above the bottom edge (y <= bottom) is kept.
    const double px = (pRect->left + pRect->right) * 0.5, py = pRect->bottom;
    // The plane evaluates to ny*(y - bottom). With top 100 and bottom 300, ny is -100, so y=200
    // gives 10000 and is kept, while y=400 gives -10000 and is clipped.
    const double ny = (static_cast<double>(pRect->top) - pRect->bottom) * 0.5;
    const double aWorld[4] = {0.0, ny, 0.0, -(ny * py + 0.0 * px)};
    // The device takes the plane in clip space: the plane times the inverse of view x projection,
    // applied as a column.
    CGMatrix matVP;
    m_matView.MultiplyTo(matVP, m_matProjection);
    double aInv[16];
    // If the inversion fails, the plane stays all zero. Every point then evaluates to 0, which is
    // not negative, so nothing is clipped.
    float aClip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (InvertDouble(matVP, aInv)) {
        for (int i = 0; i < 4; ++i) {
            double s = 0.0;
            for (int j = 0; j < 4; ++j)
                s += aInv[4 * i + j] * aWorld[j];
            aClip[i] = static_cast<float>(s);
        }
    }
    m_pD3DDevice->SetClipPlane(0, aClip);
    return SUCCEEDED(m_pD3DDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 1));
}

} // namespace DI20
