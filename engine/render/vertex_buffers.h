// Vertex buffers: DI20::CGERBaseVB and its two kinds, the renderer's one dynamic 128 KB buffer
// (DI20::CGERDynamicVB, default pool, refilled with a discard lock for every 2D draw) and the
// static buffers of renderable geometry (DI20::CGERStaticVB). Both are made by the renderer
// (CGERenderer::CreateDynamicVB, CGERenderer::CreateStaticVB).
#pragma once

#include "engine/core/ref_counter.h"
#include "platform/gfx/d3d9.h"
#include "platform/gfx/device_ptr.h"

#include <cstdint>

namespace DI20 {

// The five vertex layouts, all in stream 0:
//   0 position float3, colour, texture coordinate 0 float2                          24 bytes
//   1 position, colour, texture coordinates 0 and 1                                  32 bytes
//   2 position, normal float3, colour, texture coordinate 0                          36 bytes
//   3 position, normal, colour, texture coordinates 0 and 1                          44 bytes
//   4 pre-transformed position float4, colour, texture coordinate 0                  28 bytes
// Format 0 is CVertexCT1 (engine/core/vertex_ct1.h); the fixed-function draws use it as the
// flexible vertex format D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1.
constexpr int32_t kGERVertexFmtCount = 5;
constexpr DWORD kGERFvfCT1 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x142
// The elements of format id (D3DDECL_END included); null outside 0..4.
const D3DVERTEXELEMENT9* GetVertexFmtElements(int32_t nFmt);

// The dynamic buffer's size: 910 glyph quads of six 24-byte vertices.
constexpr uint32_t kGERDynamicVBBytes = 131072;

class CGERBaseVB : public CRefCounter {
public:
    // Locks n bytes from the start with D3DLOCK_DISCARD (the previous contents are gone, so
    // callers fill what they draw every time). n = 0 or more than the capacity locks the whole
    // buffer. The granted size is kept in m_nLockedSize. Null, locked size 0, when there is no
    // Direct3D buffer or the lock fails.
    void* Lock(uint32_t nBytes);
    // Locks the whole buffer without flags and keeps its byte size as the locked size; null,
    // locked size 0, on failure.
    void* LockAll();
    // Locked size 0; false without a Direct3D buffer, else whether the unlock succeeded.
    bool Unlock();

    // Readable by callers (drawing code reads how much room a lock granted).
    uint32_t m_nCapacity = 0;                          // bytes the device reports for the buffer
    uint32_t m_nLockedSize = 0;                        // bytes of the current lock, 0 when not locked
    plat::TDevicePtr<IDirect3DVertexBuffer9> m_pD3DVB; // or null

protected:
    CGERBaseVB() = default;
    ~CGERBaseVB() override;
    // Releases the Direct3D buffer and zeroes the three fields.
    void ReleaseBuffer();
};

class CGERDynamicVB : public CGERBaseVB {
public:
    CGERDynamicVB() = default;

protected:
    ~CGERDynamicVB() override;
};

class CGERStaticVB : public CGERBaseVB {
public:
    CGERStaticVB() = default;

protected:
    ~CGERStaticVB() override;
};

} // namespace DI20
