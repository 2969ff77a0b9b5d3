/*
 * Sets up what the drawing-layer tests share: two windows made on first use and destroyed by a
 * global gtest environment, devices created through Direct3DCreate9, a log sink that copies each
 * layer line into a LogCapture, the engine's dynamic-buffer quad path, and helpers that read
 * pixels and texels back. MakeDevice picks the backend before choosing a window, then MakeDeviceOn
 * drops whatever the Device held and creates a new one. GlQuadTest and GfxDevice reset the layer's
 * hooks before making the device and again after releasing it, so hooks set in one test never
 * reach the next. Textures made through GlQuadTest::Texture are released before the drawer and the
 * device.
 */
#include "tests/platform/gfx/gfx_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/window.h"

namespace gfxtest {
namespace {

// Created by the first SharedGlWindow call and kept for later tests; set back to null when the
// environment tears down.
HWND g_glWindow = nullptr;
HWND g_headlessWindow = nullptr;

// Registered as a global environment, so gtest calls its TearDown once, after the last test, and
// the shared windows outlive every fixture.
class WindowsEnvironment : public testing::Environment {
public:
    void TearDown() override {
        plat::DestroyWindowRecord(g_glWindow);
        plat::DestroyWindowRecord(g_headlessWindow);
        // With the handles nulled, a later Shared*Window call makes a new window instead of
        // handing out a destroyed one.
        g_glWindow = nullptr;
        g_headlessWindow = nullptr;
    }
};

// Initialising this namespace-scope constant registers the environment during static
// initialisation, before any test runs. gtest owns the object from here on.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// Sink callback. `user` is the LogCapture given to SetGfxLogSink, and each line is copied into a
// new string at the end of its vector.
void Collect(void* user, const char* line) {
    static_cast<LogCapture*>(user)->lines.emplace_back(line);
}

} // namespace

HWND SharedGlWindow() {
    // Both shared windows are 160 x 120. Devices made on them choose their own back-buffer size,
    // such as GfxDevice's 64 x 32.
    if (g_glWindow == nullptr) g_glWindow = plat::CreateSdlWindow("gfx tests", 160, 120);
    return g_glWindow;
}

HWND SharedHeadlessWindow() {
    if (g_headlessWindow == nullptr) g_headlessWindow = plat::CreateHeadlessWindow(160, 120);
    return g_headlessWindow;
}

std::string BackendName(const testing::TestParamInfo<GfxBackendKind>& info) {
    // Any kind other than Null is named GL, so the parameterised test names carry only these two
    // suffixes.
    return info.param == GfxBackendKind::Null ? "Null" : "GL";
}

LogCapture::LogCapture() {
    // The destructor clears the sink again, so the layer never calls back into a LogCapture that
    // is gone.
    plat::SetGfxLogSink(Collect, this);
}

LogCapture::~LogCapture() {
    plat::SetGfxLogSink(nullptr, nullptr);
}

// A substring match over every captured line. An empty capture gives false.
bool LogCapture::Contains(const std::string& part) const {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

void Device::Release() {
    // The device goes before the object that made it. Nulling both makes a second Release, or the
    // destructor after an explicit Release, do nothing.
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
    device = nullptr;
    d3d = nullptr;
}

D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT format) {
    // Zero-initialised, so fields not set below keep their zero defaults. hDeviceWindow is left
    // null here and filled by MakeDeviceOn.
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = format;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24X8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

HRESULT MakeDevice(GfxBackendKind kind, UINT width, UINT height, Device* out, D3DFORMAT format) {
    // The backend is a global setting of the layer that CreateDevice reads inside MakeDeviceOn, so
    // it has to be set first. Null gets the headless window, GL the SDL one.
    plat::SetGfxBackend(kind);
    HWND window = kind == GfxBackendKind::Null ? SharedHeadlessWindow() : SharedGlWindow();
    return MakeDeviceOn(window, width, height, out, format);
}

HRESULT MakeDeviceOn(HWND window, UINT width, UINT height, Device* out, D3DFORMAT format) {
    // Anything already in `out` is released first, so a reused Device does not keep its old
    // objects. If CreateDevice fails, `out` keeps a d3d object with no device, and the destructor
    // releases it.
    out->Release();
    out->d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (out->d3d == nullptr) return E_FAIL;
    D3DPRESENT_PARAMETERS params = WindowedParams(width, height, format);
    params.hDeviceWindow = window;
    return out->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &out->device);
}

D3DMATRIX Identity() {
    // A zero matrix with ones on the diagonal.
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

D3DMATRIX GameOrtho(float width, float height) {
    // Worked for 64 x 32, with row vectors: x 0 maps to -1 and x 64 to 2*64/64 - 1 = 1. y 0 maps
    // to +1 and y 32 to -1, so y grows downwards. z maps as z/2000 + 0.5, giving 0 for -1000, 0.5
    // for 0 and 0.55 for 100.
    D3DMATRIX m{};
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = -2.0f / height;
    m.m[2][2] = 1.0f / 2000.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

QuadDrawer::QuadDrawer(IDirect3DDevice9* device) : m_device(device) {
    // 131072 bytes hold 5461 whole 24-byte vertices. If creation fails, `buffer` stays null; Draw
    // then returns E_FAIL and GlQuadTest::SetUp fails its assert.
    device->CreateVertexBuffer(131072, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                               nullptr);
}

QuadDrawer::~QuadDrawer() {
    if (buffer != nullptr) buffer->Release();
}

// Every call locks from offset 0 with discard, so a draw always starts at vertex 0 of new
// contents. The FVF and stream are set on each call because tests also bind the buffer with other
// strides between draws.
HRESULT QuadDrawer::Draw(const std::vector<Vertex>& vertices, D3DPRIMITIVETYPE type, UINT primitives) {
    if (buffer == nullptr) return E_FAIL;
    void* data = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    HRESULT hr = buffer->Lock(0, bytes, &data, D3DLOCK_DISCARD);
    if (FAILED(hr)) return hr;
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    return m_device->DrawPrimitive(type, 0, primitives);
}

HRESULT QuadDrawer::Quad(float left, float top, float right, float bottom, float z, uint32_t color, float u0,
                         float v0, float u1, float v1) {
    // Vertex order is bottom-left, top-left, bottom-right, top-right. The first triangle turns
    // clockwise on the y-down screen, so the default culling keeps the quad. v1 pairs with the
    // bottom edge and v0 with the top.
    return Draw({{left, bottom, z, color, u0, v1},
                 {left, top, z, color, u0, v0},
                 {right, bottom, z, color, u1, v1},
                 {right, top, z, color, u1, v0}},
                D3DPT_TRIANGLESTRIP, 2);
}

uint32_t Pixel(IDirect3DDevice9* device, int x, int y) {
    std::vector<uint32_t> argb;
    // A one-pixel rectangle; right and bottom are exclusive in RECT.
    const RECT rect = {x, y, x + 1, y + 1};
    if (FAILED(device->ReadBackBuffer(&rect, &argb)) || argb.size() != 1) return 0xDEADBEEFu;
    return argb[0];
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Each byte is compared on its own. Example: 0xFF7F7F7F against 0xFF808080 differs by 1 in
    // each colour byte and 0 in alpha, so it passes at the default tolerance; 0xFF7D8080 fails on
    // red.
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

std::string Hex(uint32_t value) {
    char text[16];
    // "0x" plus eight digits plus the terminator is 11 bytes, within the 16-byte buffer.
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

std::vector<uint32_t> ReadLevel(IDirect3DTexture9* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    std::vector<uint32_t> texels;
    // An empty result means the level description or the lock failed.
    if (FAILED(texture->GetLevelDesc(level, &desc))) return texels;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return texels;
    const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by the lock's pitch, which may be larger than width times texel size.
        const uint8_t* row = bits + static_cast<size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            if (desc.Format == D3DFMT_A8) {
                // The A8 byte moves to bits 24..31 with the colour bits zero, matching how
                // MakeTexture stores A8.
                texels.push_back(uint32_t{row[x]} << 24);
            } else {
                // Every format other than A8 is read as four bytes per texel, in native byte
                // order.
                uint32_t word;
                std::memcpy(&word, row + x * 4, 4);
                texels.push_back(word);
            }
        }
    }
    texture->UnlockRect(level);
    return texels;
}

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               const std::vector<uint32_t>& argb) {
    IDirect3DTexture9* texture = nullptr;
    // EXPECT records the failure without leaving the function, so a refused texture returns null
    // below and the caller keeps running.
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (texture == nullptr) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < width; ++x) {
            // `argb` is row-major and must hold at least width * height words.
            const uint32_t value = argb[y * width + x];
            if (format == D3DFMT_A8) {
                // Only the top byte is kept, e.g. 0x80000000 stores 0x80.
                row[x] = static_cast<uint8_t>(value >> 24);
            } else {
                std::memcpy(row + x * 4, &value, 4);
            }
        }
    }
    texture->UnlockRect(0);
    return texture;
}

void GlQuadTest::SetUp() {
    // Hooks are reset before the device is made, so a device never starts with hooks left by an
    // earlier test.
    plat::ResetGfxHooks();
    // A fatal assert here only stops SetUp. Subclasses such as Raster check HasFatalFailure before
    // they touch `device`.
    ASSERT_EQ(MakeDevice(GfxBackendKind::GL, static_cast<UINT>(m_nWidth), static_cast<UINT>(m_nHeight), &dev),
              D3D_OK);
    device = dev.device;
    // The drawer's vertex buffer belongs to this device, so TearDown resets the drawer before
    // releasing `dev`.
    drawer = std::make_unique<QuadDrawer>(device);
    ASSERT_NE(drawer->buffer, nullptr);
}

void GlQuadTest::TearDown() {
    // Child resources go first: textures, then the drawer's buffer, then the device and its
    // object.
    for (IDirect3DTexture9* texture : m_textures)
        texture->Release();
    drawer.reset();
    dev.Release();
    plat::ResetGfxHooks();
}

IDirect3DTexture9* GlQuadTest::Texture(UINT width, UINT height, D3DFORMAT format,
                                       const std::vector<uint32_t>& argb) {
    IDirect3DTexture9* texture = MakeTexture(device, width, height, format, argb);
    // Only non-null textures are tracked, so TearDown never calls Release on null.
    if (texture != nullptr) m_textures.push_back(texture);
    return texture;
}

void GfxDevice::SetUp() {
    plat::ResetGfxHooks();
    // Each parameterised test gets a new 64 x 32 device on its backend.
    ASSERT_EQ(MakeDevice(GetParam(), 64, 32, &dev), D3D_OK);
}

void GfxDevice::TearDown() {
    dev.Release();
    plat::ResetGfxHooks();
    // Turns recording off and empties the recorded calls, so a test that recorded leaves nothing
    // behind for the next.
    plat::SetGfxRecording(false);
    plat::ClearGfxCalls();
}

} // namespace gfxtest
