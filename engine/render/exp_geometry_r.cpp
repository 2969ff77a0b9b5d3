/*
 * Implements the renderable geometry and its render face list. CreateRenderGeometry checks the
 * data's class and calls Create, which shares the data's face list with a new TVFGR and copies the
 * matrix, name and dynamic flag; Build then makes the renderer material from the list's
 * description and, for large static lists, fills a vertex buffer. Each frame Render pushes the
 * world matrix and TVFGR::Draw either draws the static buffer or streams the faces through the
 * renderer's dynamic buffer. Device loss and restore arrive through OnReleaseResources and
 * OnCreateResources, which drop and rebuild only a buffer in the matching pool. Fades, vertex
 * tints and axis swaps change the shared TVFG in place and then refill the buffer, and the
 * parameter table exposes the material, matrix and faces to an editor.
 */
#include "engine/render/exp_geometry_r.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/vertex_buffers.h"

#include <cstring>

namespace DI20 {

namespace {

// 72 bytes: whole faces are the unit for buffer sizes, lock sizes and copies below, so a buffer
// never holds part of a triangle.
constexpr uint32_t kFaceBytes = sizeof(SGFace);

// The world matrix carried under m.
CGMatrix Product(const CGMatrix& world, const CGMatrix& m) {
    // The combined matrix used wherever the geometry is measured under an outside transform
    // (depth, hit test, bounds, fading), with the world matrix on the left of MultiplyTo.
    CGMatrix c;
    world.MultiplyTo(c, m);
    return c;
}

} // namespace

// ---- Render face list ----------------------------------------------------------------------------

TVFGR::TVFGR() = default;

TVFGR::~TVFGR() {
    // Releases the references to the face list, the material and the buffer.
    Reset();
}

// The pool goes to 0 (D3DPOOL_DEFAULT) although a new list starts at 1, so after SetFaces the
// buffer is requested from pool 0 and device events are matched against that pool's resource kind.
void TVFGR::Reset() {
    m_pFaces = nullptr;
    m_pMaterial = nullptr;
    m_pStaticVB = nullptr;
    m_nBufferFaces = 0;
    m_dwColor = 0;
    m_fAlpha = 0.0f;
    m_nPool = 0;
    m_blDynamic = 0;
}

bool TVFGR::SetFaces(TVFG* pFaces, CGERenderer* pRenderer, bool blBuild) {
    // Reset also clears the dynamic flag, so a caller that wants a dynamic list must call
    // SetDynamic after this; a null list leaves the object fully reset.
    Reset();
    if (pFaces == nullptr) return false;
    m_pFaces.Reset(pFaces);
    return blBuild ? Build(pRenderer, true) : true;
}

bool TVFGR::Build(CGERenderer* pRenderer, bool blRemakeMaterial) {
    if (pRenderer == nullptr || m_pFaces == nullptr) return false;
    if (blRemakeMaterial) {
        // Remaking drops the old material first: a list without a description ends with no
        // material, and Draw then refuses to draw.
        m_pMaterial = nullptr;
        if (m_pFaces->GetMaterial() != nullptr)
            m_pMaterial =
                TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(m_pFaces->GetMaterial(), pRenderer, true));
    }
    const uint32_t n = m_pFaces->GetCount();
    // False here is not a failure: the buffer is dropped and Draw streams the faces instead. For
    // example 63 faces, or any count with the dynamic flag, take this path; 64 faces get a
    // 4608-byte buffer.
    if (n < kGERStaticVBMinFaces || m_blDynamic != 0) {
        m_pStaticVB = nullptr;
        m_nBufferFaces = 0;
        return false;
    }
    // An existing buffer with the same face count is reused and only refilled; any other count
    // frees it and asks for n x 72 bytes in the list's pool. The count is set before creation so
    // the failure branch below can zero it.
    if (m_pStaticVB == nullptr || m_nBufferFaces != static_cast<int32_t>(n)) {
        m_pStaticVB = nullptr;
        m_nBufferFaces = static_cast<int32_t>(n);
        m_pStaticVB = TRefPtr<CGERStaticVB>::Adopt(
            pRenderer->CreateStaticVB(n * kFaceBytes, static_cast<D3DPOOL>(m_nPool)));
    }
    if (m_pStaticVB == nullptr) {
        m_nBufferFaces = 0;
        return false;
    }
    void* pData = m_pStaticVB->LockAll();
    if (pData == nullptr) return false;
    // Each face is three CVertexCT1 in a row, so the whole array copies as one block.
    std::memcpy(pData, m_pFaces->GetFaces(), n * kFaceBytes);
    m_pStaticVB->Unlock();
    return true;
}

void TVFGR::DrawTriangles(CGERenderer* pRenderer, CGERMaterial* pMaterial, uint32_t nFaces) {
    IDirect3DDevice9* pDevice = pRenderer->PeekDevice();
    // The primitive count is the face count and drawing starts at vertex 0 of whatever stream is
    // bound, so callers bind a buffer with the faces at its start first. With a material, every
    // pass redraws all faces.
    if (pMaterial == nullptr) {
        pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, nFaces);
        return;
    }
    const uint32_t nPasses = pMaterial->Begin();
    for (uint32_t i = 0; i < nPasses; ++i) {
        pMaterial->BeginPass(i);
        pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, nFaces);
        pMaterial->EndPass();
    }
    pMaterial->End();
}

bool TVFGR::StreamFaces(CGERenderer* pRenderer, CGERMaterial* pMaterial) {
    if (m_pFaces == nullptr) return false;
    // Adopt takes over the reference GetDynamicVB returns; the buffer is bound once and refilled
    // for each chunk.
    const auto pBuffer = TRefPtr<CGERDynamicVB>::Adopt(pRenderer->GetDynamicVB());
    if (pBuffer == nullptr) return false;
    pRenderer->SetVertexBuffer(pBuffer);
    uint32_t nRemaining = m_pFaces->GetCount();
    uint32_t nFirst = 0;
    while (nRemaining > 0) {
        // Counted in 64 bits so the product cannot wrap; a request above 32 bits is passed to Lock
        // as 0.
        const uint64_t wanted = uint64_t{nRemaining} * kFaceBytes;
        void* pData = pBuffer->Lock(wanted > 0xFFFFFFFFu ? 0u : static_cast<uint32_t>(wanted));
        if (pData == nullptr) break;
        // Whole faces that fit in what was locked. For example, 200 faces and a lock of 8192 bytes
        // give 113 faces (8136 bytes) in the first chunk; the second asks for 87 x 72 = 6264 bytes
        // and draws 87.
        uint32_t k = pBuffer->m_nLockedSize / kFaceBytes;
        if (k > nRemaining) k = nRemaining;
        // A lock too small for one face would otherwise loop forever, so it ends the drawing.
        if (k == 0) {
            pBuffer->Unlock();
            break;
        }
        std::memcpy(pData, m_pFaces->GetFaces() + nFirst, k * kFaceBytes);
        pBuffer->Unlock();
        DrawTriangles(pRenderer, pMaterial, k);
        nRemaining -= k;
        nFirst += k;
    }
    // True even when a lock failed partway; false only without faces or without a dynamic buffer.
    return true;
}

bool TVFGR::Draw(CGERenderer* pRenderer) {
    // A list without a material draws nothing and answers false; Render does not look at this
    // answer.
    if (pRenderer == nullptr || m_pMaterial == nullptr || pRenderer->PeekDevice() == nullptr) return false;
    pRenderer->SetVertexFmt(0);
    // The static path needs both a buffer and a positive count: the state Build leaves after a
    // good fill and OnReleaseResources clears.
    if (m_pStaticVB != nullptr && m_nBufferFaces > 0) {
        pRenderer->SetVertexBuffer(m_pStaticVB);
        DrawTriangles(pRenderer, m_pMaterial, static_cast<uint32_t>(m_nBufferFaces));
        return true;
    }
    return StreamFaces(pRenderer, m_pMaterial);
}

bool TVFGR::DrawWireframe(CGERenderer* pRenderer, uint32_t dwColor) {
    if (pRenderer == nullptr || pRenderer->PeekDevice() == nullptr) return false;
    // Texture cleared and wireframe states set for either path; SetSolidFill below runs whichever
    // path drew, so later draws are not left in wireframe.
    pRenderer->SetTextureStates2D(nullptr);
    pRenderer->SetWireframeStates(dwColor);
    pRenderer->SetVertexFmt(0);
    bool blDrawn = false;
    if (m_pStaticVB != nullptr && m_nBufferFaces > 0) {
        pRenderer->SetVertexBuffer(m_pStaticVB);
        DrawTriangles(pRenderer, nullptr, static_cast<uint32_t>(m_nBufferFaces));
        blDrawn = true;
    } else {
        blDrawn = StreamFaces(pRenderer, nullptr);
    }
    pRenderer->SetSolidFill();
    return blDrawn;
}

void TVFGR::OnCreateResources(CGERenderer* pRenderer, int32_t nResType) {
    if (m_pMaterial != nullptr) m_pMaterial->OnCreateResources(nResType);
    // The material is told first; the buffer is rebuilt only for the resource kind of the list's
    // pool, and without remaking the material, so the material held through the reset is kept.
    if (nResType == GetPoolResourceKind(m_nPool)) Build(pRenderer, false);
}

void TVFGR::OnReleaseResources(int32_t nResType) {
    if (m_pMaterial != nullptr) m_pMaterial->OnReleaseResources(nResType);
    // Only a buffer whose pool matches the released kind is dropped; the count goes to 0 so Draw
    // streams the faces until the matching OnCreateResources rebuilds it.
    if (nResType == GetPoolResourceKind(m_nPool)) {
        m_pStaticVB = nullptr;
        m_nBufferFaces = 0;
    }
}

bool TVFGR::RefreshVertexBuffer() {
    if (m_pFaces == nullptr) return false;
    // When the faces are streamed there is nothing to copy: true. The buffer is never resized
    // here, so after the face count changes only Build (Rebuild) makes it match.
    if (m_pFaces->GetCount() < kGERStaticVBMinFaces || m_pStaticVB == nullptr || m_nBufferFaces <= 0 ||
        m_blDynamic != 0) {
        return true;
    }
    // Copies the smallest of the buffer's face count, the list's count and what the lock gives;
    // for example, 100 buffered faces and 80 in the list copy 80.
    uint32_t n = static_cast<uint32_t>(m_nBufferFaces);
    if (n > m_pFaces->GetCount()) n = m_pFaces->GetCount();
    void* pData = m_pStaticVB->LockAll();
    if (pData == nullptr) return false;
    if (m_pStaticVB->m_nLockedSize / kFaceBytes < n) n = m_pStaticVB->m_nLockedSize / kFaceBytes;
    std::memcpy(pData, m_pFaces->GetFaces(), n * kFaceBytes);
    m_pStaticVB->Unlock();
    return true;
}

CGERMaterial* TVFGR::SetColor(uint32_t dwColor) {
    // The word is kept for SaveAsData; the material keeps its current alpha, so only r, g and b
    // change.
    m_dwColor = dwColor;
    if (m_pMaterial != nullptr) TintMaterial(dwColor, m_pMaterial->GetColor().a);
    return m_pMaterial;
}

void TVFGR::SetAlpha(float fAlpha) {
    // Stored for SaveAsData; the material's r, g and b stay.
    m_fAlpha = fAlpha;
    TintMaterialAlpha(fAlpha);
}

void TVFGR::TintMaterial(uint32_t dwColor, float fAlpha) {
    if (m_pMaterial == nullptr) return;
    CGColor c;
    // For example 0xFF804020 gives r 128/255 ≈ 0.502, g 64/255 ≈ 0.251 and b 32/255 ≈ 0.125; the
    // top byte is never read.
    c.r = static_cast<float>((dwColor >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((dwColor >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(dwColor & 0xFF) / 255.0f;
    c.a = fAlpha;
    m_pMaterial->SetColor(c);
}

void TVFGR::TintMaterialAlpha(float fAlpha) {
    if (m_pMaterial == nullptr) return;
    CGColor c = m_pMaterial->GetColor();
    c.a = fAlpha;
    m_pMaterial->SetColor(c);
}

void TVFGR::SetMaterial(CGERMaterial* pMaterial) {
    // The face list's description is replaced by the material's own (Adopt takes the reference
    // GetExpMaterial returns), so a saved record carries the material now drawn; a null material
    // leaves the faces with no description.
    m_pMaterial.Reset(pMaterial);
    if (m_pFaces != nullptr) {
        const auto pDesc =
            TRefPtr<CGExpMaterial>::Adopt(pMaterial != nullptr ? pMaterial->GetExpMaterial() : nullptr);
        m_pFaces->SetMaterial(pDesc);
    }
}

// ---- Renderable geometry -------------------------------------------------------------------------

CGExpGeometryR::CGExpGeometryR() = default;

CGExpGeometryR::~CGExpGeometryR() {
    // Qualified call: only the base clearing runs here.
    CGExpGeometryR::Clear();
}

void CGExpGeometryR::Clear() {
    m_strName.Empty();
    m_pRenderer = nullptr;
}

bool CGExpGeometryR::Create(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild) {
    (void)blBuild;
    if (pData == nullptr) return false;
    // The build flag is unused at this level; the derived Create acts on it.
    m_nGeometryClassID = pData->GetClassID();
    m_strName.Empty();
    m_strName.Append(pData->GetName());
    // The renderer is held so that later material creation (CreateObjectOfKind) has one to build
    // with.
    m_pRenderer.Reset(pRenderer);
    return true;
}

void CGExpGeometryR::SetName(const char16_t* szName) {
    m_strName.Empty();
    m_strName.Append(szName);
}

CGExpSimpleGeometryR::~CGExpSimpleGeometryR() = default;

TVFG* CGExpSimpleGeometryR::Faces() const {
    return m_pVFGR != nullptr ? m_pVFGR->GetFaces() : nullptr;
}

void CGExpSimpleGeometryR::Clear() {
    // Releasing the render list drops this geometry's hold on the shared faces; the data object
    // keeps its own.
    m_pVFGR = nullptr;
    m_mtrxWorld = kIdentityMatrix;
    CGExpGeometryR::Clear();
}

bool CGExpSimpleGeometryR::Create(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild) {
    // The class check is what makes the static_cast below valid; a null renderer is also refused.
    if (pRenderer == nullptr || pData == nullptr || pData->GetClassID() != EGEGC_Simple) return false;
    if (!CGExpGeometryR::Create(pData, pRenderer, blBuild)) return false;
    CGExpSimpleGeometry* pSimple = static_cast<CGExpSimpleGeometry*>(pData);
    m_blDynamicVB = pSimple->m_blDynamicVB != 0;
    m_mtrxWorld = pSimple->m_mtrx;
    m_pVFGR = nullptr;
    if (pSimple->PeekFaces() != nullptr) {
        m_pVFGR = TRefPtr<TVFGR>::Adopt(new TVFGR());
        // The list is shared, not copied, so later vertex edits here also change the data object's
        // faces. It is passed without building so that the dynamic flag, which SetFaces' Reset
        // clears, is set before Build decides on a static buffer.
        m_pVFGR->SetFaces(pSimple->PeekFaces(), pRenderer, false);
        m_pVFGR->SetDynamic(m_blDynamicVB);
        // Without the build flag there is no material until Rebuild; OnCreateResources alone does
        // not make one, since it builds without remaking.
        if (blBuild) m_pVFGR->Build(pRenderer, true);
    }
    m_blForceDrawWireframe = false;
    return true;
}

bool CGExpSimpleGeometryR::Rebuild(CGERenderer* pRenderer) {
    if (pRenderer == nullptr || m_pVFGR == nullptr) return false;
    return m_pVFGR->Build(pRenderer, true);
}

void CGExpSimpleGeometryR::OnCreateResources(CGERenderer* pRenderer, int32_t nResType) {
    if (m_pVFGR != nullptr) m_pVFGR->OnCreateResources(pRenderer, nResType);
}

void CGExpSimpleGeometryR::OnReleaseResources(CGERenderer* pRenderer, int32_t nResType) {
    (void)pRenderer;
    if (m_pVFGR != nullptr) m_pVFGR->OnReleaseResources(nResType);
}

bool CGExpSimpleGeometryR::Render(CGERenderer* pRenderer) {
    if (pRenderer == nullptr || m_pVFGR == nullptr) return false;
    // Push, multiply and pop keep the caller's world matrix; the answer is true whether or not the
    // list drew.
    pRenderer->PushWorldMatrix();
    pRenderer->MultiplyWorldMatrix(m_mtrxWorld);
    m_pVFGR->Draw(pRenderer);
    pRenderer->PopWorldMatrix();
    // Drawn after the pop because RenderWireframe pushes and multiplies the world matrix itself.
    if (m_blForceDrawWireframe) RenderWireframe(pRenderer, 0xFF20FF40u);
    return true;
}

bool CGExpSimpleGeometryR::RenderWithAlpha(CGERenderer* pRenderer, float fAlpha) {
    if (m_pVFGR != nullptr) m_pVFGR->TintMaterialAlpha(fAlpha);
    return Render(pRenderer);
}

bool CGExpSimpleGeometryR::RenderTinted(CGERenderer* pRenderer, uint32_t dwColor, float fAlpha) {
    if (m_pVFGR != nullptr) m_pVFGR->TintMaterial(dwColor, fAlpha);
    return Render(pRenderer);
}

bool CGExpSimpleGeometryR::RenderWireframe(CGERenderer* pRenderer, uint32_t dwColor) {
    if (pRenderer == nullptr || m_pVFGR == nullptr) return false;
    pRenderer->PushWorldMatrix();
    pRenderer->MultiplyWorldMatrix(m_mtrxWorld);
    pRenderer->ApplyFixedFunctionTransforms();
    m_pVFGR->DrawWireframe(pRenderer, dwColor);
    pRenderer->PopWorldMatrix();
    return true;
}

float CGExpSimpleGeometryR::GetMinDepthUnder(const CGMatrix& m) {
    // No render list answers kNoDepth, while a render list without faces answers 0, so callers
    // sorting by depth see the two cases differently.
    if (m_pVFGR == nullptr) return kNoDepth;
    if (Faces() == nullptr) return 0.0f;
    const CGMatrix c = Product(m_mtrxWorld, m);
    return Faces()->GetMinDepthUnder(c);
}

float CGExpSimpleGeometryR::GetMinDepth() {
    if (m_pVFGR == nullptr) return kNoDepth;
    if (Faces() == nullptr) return 0.0f;
    return Faces()->GetMinDepthUnder(m_mtrxWorld);
}

bool CGExpSimpleGeometryR::HitTestUnder(float x, float y, float* pDepth, const CGMatrix& m) {
    TVFG* pFaces = Faces();
    if (pFaces == nullptr) return false;
    const CGMatrix c = Product(m_mtrxWorld, m);
    const SGFace* pFace = pFaces->FindFaceAt(x, y, c);
    if (pFace == nullptr) return false;
    if (pDepth != nullptr) {
        float sum = 0.0f;
        // The depth is the mean z of the hit face's corners under the combined matrix; for
        // example, corner z values of 1, 2 and 6 give 3.
        for (const CVertexCT1& v : pFace->v) {
            CGVec3 p;
            CGVec3{v.x, v.y, v.z}.TransformCoordTo(p, c);
            sum += p.z;
        }
        *pDepth = sum / 3.0f;
    }
    return true;
}

bool CGExpSimpleGeometryR::HitTest(float x, float y, float* pDepth) {
    return HitTestUnder(x, y, pDepth, kIdentityMatrix);
}

bool CGExpSimpleGeometryR::GetBoundingRectUnder(CGRect& out, const CGMatrix& m) {
    TVFG* pFaces = Faces();
    if (pFaces == nullptr || pFaces->GetCount() == 0) return false;
    const CGMatrix c = Product(m_mtrxWorld, m);
    // The faces are read as one run of count x 3 vertices, which holds because SGFace is exactly
    // three CVertexCT1 (72 bytes).
    return GetVerticesRect(pFaces->GetFaces()[0].v, pFaces->GetCount() * 3, out, c);
}

bool CGExpSimpleGeometryR::GetBoundingRect(CGRect& out) {
    return GetBoundingRectUnder(out, kIdentityMatrix);
}

void CGExpSimpleGeometryR::SetAlpha(float fAlpha) {
    if (m_pVFGR != nullptr) m_pVFGR->SetAlpha(fAlpha);
}

CGERMaterial* CGExpSimpleGeometryR::SetColor(uint32_t dwColor) {
    return m_pVFGR != nullptr ? m_pVFGR->SetColor(dwColor) : nullptr;
}

void CGExpSimpleGeometryR::SetFiltered(bool blFiltered) {
    if (m_pVFGR != nullptr && m_pVFGR->GetMaterial() != nullptr)
        m_pVFGR->GetMaterial()->SetFiltered(blFiltered);
}

bool CGExpSimpleGeometryR::Intersects(CGExpGeometryR* pOther) {
    if (m_pVFGR == nullptr || pOther == nullptr) return false;
    CGRect own;
    // A side without a rectangle becomes the zero rectangle, a point at the origin; since touching
    // edges count, it still meets any rectangle that covers (0, 0).
    if (!GetBoundingRect(own)) own = CGRect{};
    CGRect other;
    if (!pOther->GetBoundingRect(other)) other = CGRect{};
    return IntersectRect(own, other);
}

bool CGExpSimpleGeometryR::IntersectsUnder(const CGMatrix& m, CGExpGeometryR* pOther,
                                           const CGMatrix& otherM) {
    if (m_pVFGR == nullptr || pOther == nullptr) return false;
    CGRect own;
    if (!GetBoundingRectUnder(own, m)) own = CGRect{};
    CGRect other;
    if (!pOther->GetBoundingRectUnder(other, otherM)) other = CGRect{};
    return IntersectRect(own, other);
}

void CGExpSimpleGeometryR::SetVertexAlpha(float fAlpha) {
    if (Faces() == nullptr) return;
    // The faces are shared with the data, so its vertices change too; the refresh then copies them
    // into a static buffer if one is in use. A non-null Faces() means the render list exists.
    Faces()->SetVertexAlpha(fAlpha);
    m_pVFGR->RefreshVertexBuffer();
}

void CGExpSimpleGeometryR::SetVertexColor(uint32_t dwColor) {
    if (Faces() == nullptr) return;
    Faces()->SetVertexColor(dwColor);
    m_pVFGR->RefreshVertexBuffer();
}

float CGExpSimpleGeometryR::GetMeanVertexAlpha() {
    return Faces() != nullptr ? Faces()->GetMeanVertexAlpha() : 0.0f;
}

bool CGExpSimpleGeometryR::SetTVFGR(TVFGR* pList) {
    // Drops the old list's reference and holds the new one.
    m_pVFGR.Reset(pList);
    return pList != nullptr;
}

TVFGR* CGExpSimpleGeometryR::GetTVFGR() {
    // The caller gets its own reference.
    return m_pVFGR.NewRef();
}

bool CGExpSimpleGeometryR::SaveAsData(CGFile* pFile) {
    // A temporary data object gathers the current state and writes the record; its faces are the
    // same list, shared.
    const auto pData = TRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry());
    pData->m_blDynamicVB = m_blDynamicVB ? 1 : 0;
    pData->m_mtrx = m_mtrxWorld;
    pData->SetName(m_strName.GetText());
    if (m_pVFGR != nullptr) {
        // These are the values last given through SetColor and SetAlpha; a list never given them
        // saves colour 0 and alpha 0, because Reset zeroes both. Without a render list the data
        // defaults (0xFFFFFFFF, 1.0) are written and no faces.
        pData->m_dwColor = m_pVFGR->GetColor();
        pData->m_fAlpha = m_pVFGR->GetAlpha();
        pData->SetFaces(m_pVFGR->GetFaces());
    }
    return pData->Save(pFile);
}

bool CGExpSimpleGeometryR::SaveName(CGFile* pFile) {
    if (pFile == nullptr) return false;
    // The writer takes a label naming this call; the answer is true whenever a file is given.
    CGRecordWriter w(*pFile, u"CGExpSimpleGeometryR::SaveName");
    w.WriteString(m_strName);
    return true;
}

bool CGExpSimpleGeometryR::Swap(int a, int b) {
    TVFG* pFaces = Faces();
    if (pFaces == nullptr) return false;
    // Only these three pairs reach this function, through SwapXY, SwapXZ and SwapYZ.
    if (a == 0 && b == 1) pFaces->SwapXY();
    if (a == 0 && b == 2) pFaces->SwapXZ();
    if (a == 1 && b == 2) pFaces->SwapYZ();
    // s is the identity with rows a and b exchanged; for example Swap(0, 2) sets (0,0) and (2,2)
    // to 0 and (0,2) and (2,0) to 1. Combined into the world matrix, it offsets the vertex
    // exchange.
    CGMatrix s = kIdentityMatrix;
    s.At(a, a) = 0.0f;
    s.At(b, b) = 0.0f;
    s.At(a, b) = 1.0f;
    s.At(b, a) = 1.0f;
    CGMatrix world;
    s.MultiplyTo(world, m_mtrxWorld);
    m_mtrxWorld = world;
    // The vertices changed in place and their count did not, so a static buffer is refilled at its
    // current size.
    m_pVFGR->RefreshVertexBuffer();
    return true;
}

bool CGExpSimpleGeometryR::SwapXY() {
    return Swap(0, 1);
}

bool CGExpSimpleGeometryR::SwapXZ() {
    return Swap(0, 2);
}

bool CGExpSimpleGeometryR::SwapYZ() {
    return Swap(1, 2);
}

float CGExpSimpleGeometryR::Fade(float x, float y, const CGMatrix& m, float r, float k, bool blIn) {
    TVFG* pFaces = Faces();
    if (pFaces == nullptr) return 0.0f;
    if (blIn) {
        pFaces->FadeInNear(x, y, m, r, k);
    } else {
        pFaces->FadeOutNear(x, y, m, r, k);
    }
    m_pVFGR->RefreshVertexBuffer();
    // The total that TVFG reports is discarded.
    return 1.0f;
}

float CGExpSimpleGeometryR::FadeOutNear(float x, float y, float r, float k) {
    // Without an outside matrix, the world matrix alone places the vertices that are compared with
    // (x, y).
    return Fade(x, y, m_mtrxWorld, r, k, false);
}

float CGExpSimpleGeometryR::FadeOutNearUnder(float x, float y, const CGMatrix& m, float r, float k) {
    return Fade(x, y, Product(m_mtrxWorld, m), r, k, false);
}

float CGExpSimpleGeometryR::FadeInNear(float x, float y, float r, float k) {
    return Fade(x, y, m_mtrxWorld, r, k, true);
}

float CGExpSimpleGeometryR::FadeInNearUnder(float x, float y, const CGMatrix& m, float r, float k) {
    return Fade(x, y, Product(m_mtrxWorld, m), r, k, true);
}

// ---- Properties ----------------------------------------------------------------------------------

namespace {

// These names tie the editor rows to the kind and array overrides below, which compare against
// them with ParamNamesEqual; a renamed row must keep matching.
constexpr const char16_t* kMaterialRow = u"m_pVFGR->m_pMaterial";
constexpr const char16_t* kFacesRow = u"m_pVFGR->m_pVFG->m_arrayFaces";

} // namespace

constinit const CGParamRow CGExpSimpleGeometryR::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"Geometry class").Get([](CEditParams* self, void* out) {
        const int32_t id = static_cast<CGExpSimpleGeometryR*>(self)->GetGeometryClassID();
        // Only the class id is shown, as one of two fixed names.
        static_cast<CGString*>(out)->Assign(id == EGEGC_Simple ? u"GExpSimpleGeometry" : u"GExpGeometry");
    }),
    ParamRow(u"m_strID", EPT_STRING, u"Geometry ID").Get([](CEditParams* self, void* out) {
        static_cast<CGString*>(out)->Assign(static_cast<CGExpSimpleGeometryR*>(self)->GetName());
    }),
    ParamSectionEnd(u"__Common properties"),
    ParamSection(u"GExpSimpleGeometryR"),
    ParamRow(u"m_blDynamicVB", EPT_BOOL, u"Dynamic VB").Member<&CGExpSimpleGeometryR::m_blDynamicVB>(),
    ParamRow(u"cmd_delete_material", EPT_COMMAND, u"DELETE Material")
        .Set([](CEditParams* self, const void*) -> bool {
            // Deleting the material also clears the faces' description through TVFGR::SetMaterial,
            // so a saved record has none and the list is no longer drawn.
            TVFGR* pList = static_cast<CGExpSimpleGeometryR*>(self)->PeekTVFGR();
            if (pList != nullptr) pList->SetMaterial(nullptr);
            return true;
        }),
    ParamRow(kMaterialRow, EPT_OBJECT, u"Material").Get([](CEditParams* self, void* out) {
        TVFGR* pList = static_cast<CGExpSimpleGeometryR*>(self)->PeekTVFGR();
        *static_cast<CEditParams**>(out) = pList != nullptr ? pList->GetMaterial() : nullptr;
    }),
    ParamRow(u"m_mtrxWorld", EPT_MATRIX, u"World matrix").Member<&CGExpSimpleGeometryR::m_mtrxWorld>(),
    ParamRow(kFacesRow, EPT_ARRAY, u"Faces"),
    ParamRow(u"cmd_swap_XY", EPT_COMMAND, u"Swap vertex X <-> Y")
        .Set([](CEditParams* self, const void*) -> bool {
            static_cast<CGExpSimpleGeometryR*>(self)->SwapXY();
            return true;
        }),
    ParamRow(u"cmd_swap_XZ", EPT_COMMAND, u"Swap vertex X <-> Z")
        .Set([](CEditParams* self, const void*) -> bool {
            static_cast<CGExpSimpleGeometryR*>(self)->SwapXZ();
            return true;
        }),
    ParamRow(u"cmd_swap_YZ", EPT_COMMAND, u"Swap vertex Y <-> Z")
        .Set([](CEditParams* self, const void*) -> bool {
            static_cast<CGExpSimpleGeometryR*>(self)->SwapYZ();
            return true;
        }),
    ParamRow(u"m_blForceDrawWireframe", EPT_BOOL, u"Draw Wireframe")
        .Member<&CGExpSimpleGeometryR::m_blForceDrawWireframe>(),
    ParamSectionEnd(u"__GExpSimpleGeometryR"),
};

constinit const CGParamTable CGExpSimpleGeometryR::s_paramTable = ParamTable(s_paramRows, nullptr);

const CGParamTable* CGExpSimpleGeometryR::GetParamTable() {
    return &s_paramTable;
}

int32_t CGExpSimpleGeometryR::GetObjectKindCount(const char16_t* name) {
    return ParamNamesEqual(name, kMaterialRow) ? 6 : CGExpGeometryR::GetObjectKindCount(name);
}

int32_t CGExpSimpleGeometryR::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kMaterialRow)) return CGExpGeometryR::GetObjectKindID(name, index);
    // Six material kinds, with ids 1 to 6 for indexes 0 to 5; index 6 or -1 gives 0x7FFFFFFF.
    return index >= 0 && index < 6 ? index + 1 : 0x7FFFFFFF;
}

const char16_t* CGExpSimpleGeometryR::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kMaterialRow)) return CGExpGeometryR::GetObjectKindName(name, index);
    return GetExpMaterialKindName(index);
}

bool CGExpSimpleGeometryR::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kMaterialRow)) return CGExpGeometryR::CreateObjectOfKind(name, classId);
    if (m_pVFGR == nullptr) return false;
    // A new description of the chosen kind, then a renderer material made from it with the
    // renderer held since Create; SetMaterial gives the list both the material and its
    // description.
    const auto pDesc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(classId));
    if (pDesc == nullptr) return false;
    const auto pMaterial = TRefPtr<CGERMaterial>::Adopt(CreateERMaterial(pDesc, m_pRenderer, true));
    if (pMaterial == nullptr) return false;
    m_pVFGR->SetMaterial(pMaterial);
    return true;
}

int32_t CGExpSimpleGeometryR::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kFacesRow) ? EPT_FACE : CGExpGeometryR::GetArrayElementType(name);
}

int32_t CGExpSimpleGeometryR::GetArraySize(const char16_t* name) {
    if (!ParamNamesEqual(name, kFacesRow)) return CGExpGeometryR::GetArraySize(name);
    return Faces() != nullptr ? static_cast<int32_t>(Faces()->GetCount()) : 0;
}

bool CGExpSimpleGeometryR::SetArrayElement(const char16_t* name, int32_t index,
                                           const CEditParamValue& value) {
    if (!ParamNamesEqual(name, kFacesRow)) return CGExpGeometryR::SetArrayElement(name, index, value);
    TVFG* pFaces = Faces();
    // Only existing faces are edited; the list never grows or shrinks through the editor.
    if (pFaces == nullptr || index < 0 || static_cast<uint32_t>(index) >= pFaces->GetCount()) return false;
    SGFace face;
    for (int k = 0; k < 3; ++k)
        face.v[k] = value.m_vtxFace[k];
    // CopyFace writes into the stored face in place.
    CopyFace(*pFaces->GetFace(static_cast<uint32_t>(index)), face);
    return true;
}

bool CGExpSimpleGeometryR::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kFacesRow)) return CGExpGeometryR::GetArrayElement(name, index, value);
    TVFG* pFaces = Faces();
    if (pFaces == nullptr || index < 0 || static_cast<uint32_t>(index) >= pFaces->GetCount()) return false;
    const SGFace* pFace = pFaces->GetFace(static_cast<uint32_t>(index));
    for (int k = 0; k < 3; ++k)
        value.m_vtxFace[k] = pFace->v[k];
    value.m_nType = EPT_FACE;
    return true;
}

bool CGExpSimpleGeometryR::RemoveArrayElement(const char16_t* name, int32_t index) {
    // The faces row refuses removal, clearing and swapping (false); other names go to the base.
    if (ParamNamesEqual(name, kFacesRow)) return false;
    return CGExpGeometryR::RemoveArrayElement(name, index);
}

bool CGExpSimpleGeometryR::ClearArray(const char16_t* name) {
    if (ParamNamesEqual(name, kFacesRow)) return false;
    return CGExpGeometryR::ClearArray(name);
}

bool CGExpSimpleGeometryR::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (ParamNamesEqual(name, kFacesRow)) return false;
    return CGExpGeometryR::SwapArrayElements(name, i, j);
}

// ---- Factory -------------------------------------------------------------------------------------

CGExpSimpleGeometryR* CreateRenderGeometry(CGExpGeometry* pData, CGERenderer* pRenderer, bool blBuild) {
    // Create's answer is not checked: with a null renderer the returned object holds no render
    // list, and Render answers false.
    if (pData == nullptr || pData->GetClassID() != EGEGC_Simple) return nullptr;
    CGExpSimpleGeometryR* pGeometry = new CGExpSimpleGeometryR();
    pGeometry->Create(pData, pRenderer, blBuild);
    return pGeometry;
}

} // namespace DI20
