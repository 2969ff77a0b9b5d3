// Small pieces the renderer's suites and the effect suite share: an owner that releases a counted
// object, a picture of one colour written as a PNG, the colour under a client point, and a white
// quad drawn the way the engine draws 2D.
#pragma once

#include "engine/core/vertex_ct1.h"
#include "engine/render/renderer.h"
#include "tests/fixtures/gfx/image_writers.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rendertest {

// Releases the object it was given (one reference) when it goes.
template <class T>
struct TRef {
    explicit TRef(T* p = nullptr) : ptr(p) {}
    ~TRef() {
        if (ptr != nullptr) ptr->Release();
    }
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    T* operator->() const { return ptr; }
    T* ptr;
};

// The picture as an RGBA PNG at `path`.
inline void WritePngFile(const std::string& path, const gfxfix::Picture& picture) {
    testsupport::WriteFileBytes(path, gfxfix::WritePng(picture, gfxfix::PngKind::Rgba8));
}

// An RGBA PNG of one colour at `path`.
inline void WriteSolidPng(const std::string& path, uint32_t argb, int width = 4, int height = 4) {
    gfxfix::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.assign(static_cast<size_t>(width * height), argb);
    WritePngFile(path, picture);
}

// The back-buffer colour (without alpha) under a client point; 0xDEAD when it cannot be read.
inline uint32_t ClientPixel(DI20::CGERenderer* renderer, float x, float y) {
    DI20::CGVec2 p;
    renderer->ClientToViewport(p, DI20::CGVec2{x, y});
    std::vector<uint32_t> pixel;
    const RECT rect = {static_cast<LONG>(p.x), static_cast<LONG>(p.y), static_cast<LONG>(p.x) + 1,
                       static_cast<LONG>(p.y) + 1};
    if (FAILED(renderer->PeekDevice()->ReadBackBuffer(&rect, &pixel)) || pixel.size() != 1) return 0xDEAD;
    return pixel[0] & 0x00FFFFFFu;
}

// A white quad over the client rectangle in a scene of its own, through the dynamic buffer and the
// fixed-function path.
inline void DrawWhiteQuad(DI20::CGERenderer& r, float left, float top, float right, float bottom) {
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    DI20::CGERDynamicVB* vb = r.GetDynamicVB();
    ASSERT_NE(vb, nullptr);
    const DI20::CVertexCT1 quad[4] = {{left, bottom, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                      {left, top, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                      {right, bottom, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                      {right, top, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f}};
    void* data = vb->Lock(sizeof(quad));
    ASSERT_NE(data, nullptr);
    std::memcpy(data, quad, sizeof(quad));
    vb->Unlock();
    r.SetVertexFmt(0);
    ASSERT_EQ(r.SetVertexBuffer(vb), D3D_OK);
    vb->Release();
    r.ApplyFixedFunctionTransforms();
    ASSERT_EQ(r.PeekDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(r.EndScene(), D3D_OK);
}

} // namespace rendertest
