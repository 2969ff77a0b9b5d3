// Vertex formats, the declaration table and the vertex buffers.
#include "engine/render/vertex_buffers.h"

#include "engine/core/engine_log.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {
namespace {

// Every element is on stream 0 and uses the default method. Only the offset, type, usage and usage
// index vary.
constexpr D3DVERTEXELEMENT9 Element(WORD offset, D3DDECLTYPE type, D3DDECLUSAGE usage, BYTE index = 0) {
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// The stride is 24 bytes: position 12, colour 4, texcoord 8.
constexpr D3DVERTEXELEMENT9 kFmt0[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kFmt1[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    D3DDECL_END(),
};
// The stride is 36 bytes: position 12, normal 12, colour 4, texcoord 8. kFmt3 adds a second
// texcoord, giving 44 bytes.
constexpr D3DVERTEXELEMENT9 kFmt2[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kFmt3[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    Element(36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
    D3DDECL_END(),
};
// Uses pre-transformed positions (POSITIONT, four floats). The stride is 28 bytes.
constexpr D3DVERTEXELEMENT9 kFmt4[] = {
    Element(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT),
    Element(16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(20, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
    D3DDECL_END(),
};

// The stride SetVertexBuffer binds: vertex format 0.
constexpr UINT kStreamStride = 24;

} // namespace

// Gives the element table for formats 0 to 4, or null for any other number.
const D3DVERTEXELEMENT9* GetVertexFmtElements(int32_t nFmt) {
    switch (nFmt) {
        case 0:
            return kFmt0;
        case 1:
            return kFmt1;
        case 2:
            return kFmt2;
        case 3:
            return kFmt3;
        case 4:
            return kFmt4;
        default:
            return nullptr;
    }
}

// ---- Buffers -----------------------------------------------------------------------------------

CGERBaseVB::~CGERBaseVB() {
    ReleaseBuffer();
}

// Dropping m_pD3DVB releases the device buffer. Zeroing the sizes makes later Lock calls fail at
// the null check.
void CGERBaseVB::ReleaseBuffer() {
    m_nCapacity = 0;
    m_nLockedSize = 0;
    m_pD3DVB = nullptr;
}

CGERDynamicVB::~CGERDynamicVB() {
    ReleaseBuffer();
}

CGERStaticVB::~CGERStaticVB() {
    ReleaseBuffer();
}

void* CGERBaseVB::Lock(uint32_t nBytes) {
    if (m_pD3DVB == nullptr) return nullptr;
    m_nLockedSize = nBytes;
    UINT lockSize = nBytes;
    // A size of 0, or one above the capacity, locks the whole buffer. Example: with capacity 4096,
    // a request of 5000 locks 0 bytes (meaning the whole buffer) and records 4096 as the locked
    // size.
    if (nBytes == 0 || nBytes > m_nCapacity) {
        lockSize = 0; // the whole buffer
        m_nLockedSize = m_nCapacity;
    }
    void* data = nullptr;
    // D3DLOCK_DISCARD throws away the earlier contents, so the caller must rewrite every byte it
    // draws.
    if (FAILED(m_pD3DVB->Lock(0, lockSize, &data, D3DLOCK_DISCARD)) || data == nullptr) {
        m_nLockedSize = 0;
        return nullptr;
    }
    return data;
}

void* CGERBaseVB::LockAll() {
    if (m_pD3DVB == nullptr) return nullptr;
    void* data = nullptr;
    // Flags 0 keeps the existing contents, unlike Lock.
    if (FAILED(m_pD3DVB->Lock(0, 0, &data, 0)) || data == nullptr) {
        m_nLockedSize = 0;
        return nullptr;
    }
    m_nLockedSize = m_nCapacity;
    return data;
}

bool CGERBaseVB::Unlock() {
    // The locked size is cleared even when there is no buffer or Unlock fails.
    m_nLockedSize = 0;
    if (m_pD3DVB == nullptr) return false;
    return SUCCEEDED(m_pD3DVB->Unlock());
}

// ---- The renderer's declarations and buffers ---------------------------------------------------

void CGERenderer::CreateVertexDeclarations() {
    // Releasing first means a second call does not add a second set of entries.
    ReleaseVertexDeclarations();
    if (m_pD3DDevice == nullptr) return;
    m_arrVertexDecls.Reserve(kGERVertexFmtCount);
    for (int32_t fmt = 0; fmt < kGERVertexFmtCount; ++fmt) {
        // A failed creation leaves a null declaration in its entry.
        SGERVertexDecl* entry = new SGERVertexDecl{fmt, {}};
        if (FAILED(m_pD3DDevice->CreateVertexDeclaration(GetVertexFmtElements(fmt), entry->pDecl.Out())))
            entry->pDecl = nullptr;
        // If the array cannot take the entry, it is freed here and that format has no entry at
        // all.
        if (!m_arrVertexDecls.AddPointer(entry)) delete entry;
    }
}

void CGERenderer::ReleaseVertexDeclarations() {
    // Resetting the current format means the next SetVertexFmt cannot be skipped as already set.
    m_nCurrentVertexFmt = kGERNoVertexFmt;
    m_arrVertexDecls.Clear();
    if (m_pD3DDevice != nullptr) {
        m_pD3DDevice->SetVertexDeclaration(nullptr);
        m_pD3DDevice->SetFVF(0);
    }
}

bool CGERenderer::SetVertexFmt(int32_t nFmt) {
    // Returns false for a format that is already current as well as on failure. Only a failure
    // writes a log line.
    if (nFmt == m_nCurrentVertexFmt) return false;
    if (m_pD3DDevice != nullptr) {
        for (uint32_t i = 0; i < m_arrVertexDecls.GetCount(); ++i) {
            const SGERVertexDecl* entry = m_arrVertexDecls.GetAt(i);
            // An entry whose creation failed is skipped. That format then fails and is logged.
            if (entry->nFmt != nFmt || entry->pDecl == nullptr) continue;
            m_pD3DDevice->SetVertexDeclaration(entry->pDecl);
            m_nCurrentVertexFmt = nFmt;
            return true;
        }
    }
    WriteLog(u"CGERenderer::SetVertexFmt() ->> failed: n_fmt = %d", nFmt);
    return false;
}

HRESULT CGERenderer::SetVertexBuffer(CGERBaseVB* pBuffer) {
    if (m_pD3DDevice == nullptr || pBuffer == nullptr || pBuffer->m_pD3DVB == nullptr) return E_FAIL;
    // Stream 0 is always bound with kStreamStride, whatever format the buffer holds.
    return m_pD3DDevice->SetStreamSource(0, pBuffer->m_pD3DVB, 0, kStreamStride);
}

CGERDynamicVB* CGERenderer::CreateDynamicVB() {
    if (m_pD3DDevice == nullptr) return nullptr;
    plat::TDevicePtr<IDirect3DVertexBuffer9> buffer;
    const HRESULT hr = m_pD3DDevice->CreateVertexBuffer(
        kGERDynamicVBBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, buffer.Out(), nullptr);
    if (FAILED(hr) || buffer == nullptr) return nullptr;
    CGERDynamicVB* vb = new CGERDynamicVB;
    vb->m_pD3DVB = std::move(buffer);
    vb->m_nCapacity = kGERDynamicVBBytes;
    D3DVERTEXBUFFER_DESC desc = {};
    // Capacity starts at the requested size and is replaced by the size the device reports when
    // GetDesc succeeds.
    if (SUCCEEDED(vb->m_pD3DVB->GetDesc(&desc))) vb->m_nCapacity = desc.Size;
    return vb;
}

CGERStaticVB* CGERenderer::CreateStaticVB(uint32_t nBytes, D3DPOOL pool) {
    // A request for zero bytes returns null without calling the device.
    if (m_pD3DDevice == nullptr || nBytes == 0) return nullptr;
    plat::TDevicePtr<IDirect3DVertexBuffer9> buffer;
    const HRESULT hr =
        m_pD3DDevice->CreateVertexBuffer(nBytes, D3DUSAGE_WRITEONLY, 0, pool, buffer.Out(), nullptr);
    if (FAILED(hr) || buffer == nullptr) return nullptr;
    CGERStaticVB* vb = new CGERStaticVB;
    vb->m_pD3DVB = std::move(buffer);
    vb->m_nCapacity = nBytes;
    D3DVERTEXBUFFER_DESC desc = {};
    if (SUCCEEDED(vb->m_pD3DVB->GetDesc(&desc))) vb->m_nCapacity = desc.Size;
    return vb;
}

CGERDynamicVB* CGERenderer::GetDynamicVB() {
    return m_pDynamicVB.NewRef();
}

} // namespace DI20
