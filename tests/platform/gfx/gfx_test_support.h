// Shared pieces of the drawing-layer tests: one hidden GL window for the whole suite (made on
// first use), devices on either backend, log capture, read-back and the engine's 2D quad drawing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/gfx_hooks.h"

namespace gfxtest {

using plat::GfxBackendKind;

// The suite's windows, destroyed when the tests end.
HWND SharedGlWindow();
HWND SharedHeadlessWindow();

std::string BackendName(const testing::TestParamInfo<GfxBackendKind>& info);

// Collects the layer's log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Contains(const std::string& part) const;
    std::vector<std::string> lines;
};

// An object and a device; released (device first) when it goes.
struct Device {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ~Device() { Release(); }
    void Release();
};

D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8);

// A windowed device of the backend on the suite's window for it.
HRESULT MakeDevice(GfxBackendKind kind, UINT width, UINT height, Device* out,
                   D3DFORMAT format = D3DFMT_A8R8G8B8);
// A windowed device of the current backend on `window`.
HRESULT MakeDeviceOn(HWND window, UINT width, UINT height, Device* out, D3DFORMAT format);

D3DMATRIX Identity();
// The game's projection: orthographic, y down, off-centre {0, 0, width, height}, z from -1000 to 1000.
D3DMATRIX GameOrtho(float width, float height);

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The engine's way of drawing 2D: a 131072-byte dynamic buffer locked with discard, FVF 0x142,
// stream 0 with stride 24, one draw per shape.
class QuadDrawer {
public:
    explicit QuadDrawer(IDirect3DDevice9* device);
    ~QuadDrawer();
    // A triangle strip over {left, top, right, bottom} at depth z, texture coordinates u0 v0 .. u1 v1.
    HRESULT Quad(float left, float top, float right, float bottom, float z, uint32_t color, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1);
    HRESULT Draw(const std::vector<Vertex>& vertices, D3DPRIMITIVETYPE type, UINT primitives);
    IDirect3DVertexBuffer9* buffer = nullptr;

private:
    IDirect3DDevice9* m_device;
};

// One pixel of the back buffer (ARGB); 0xDEADBEEF when it cannot be read.
uint32_t Pixel(IDirect3DDevice9* device, int x, int y);

// Channels within `tolerance` of each other.
bool Near(uint32_t a, uint32_t b, int tolerance = 1);
std::string Hex(uint32_t value);

// The texels of a texture level as ARGB words (A8: alpha only), read through a read-only lock.
std::vector<uint32_t> ReadLevel(IDirect3DTexture9* texture, UINT level);

// A managed one-level texture holding `argb` row by row (A8 keeps only the alpha byte); null, with a
// failure, when the device refuses it.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               const std::vector<uint32_t>& argb);

// A GL device of the given size with the engine's quad drawer, hooks reset; the textures made
// through Texture are released with it.
class GlQuadTest : public testing::Test {
protected:
    GlQuadTest(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    void SetUp() override;
    void TearDown() override;
    // MakeTexture on the test's device.
    IDirect3DTexture9* Texture(UINT width, UINT height, D3DFORMAT format, const std::vector<uint32_t>& argb);

    Device dev;
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<QuadDrawer> drawer;
    LogCapture log;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<IDirect3DTexture9*> m_textures;
};

// The parameterised suite that runs on both backends: a 64 x 32 device per test, hooks reset.
class GfxDevice : public testing::TestWithParam<GfxBackendKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    LogCapture log;
    Device dev;
};

} // namespace gfxtest
