// A picture made a texture: the sample's first logo (1366 x 768 PNG) the engine's way, D3DX's
// file loader into a managed A8R8G8B8 texture (2048 x 1024, the picture at the top left,
// transparent padding) and its upload at the first draw, beside the floor: libpng decoding the same
// file as B, G, R, A bytes into zeroed memory of its own of the same texture size (each side rounded
// up to a power of two, the picture at the top left) and one glTexImage2D of it the way the device
// uploads, B, G, R, A bytes into an unsized GL_RGBA texture that keeps them as sent. The floor is the
// same work done the plain way: the same decode into the same bytes and one upload in the same
// format, so the driver copies in both and converts in neither; what the engine adds (the loader's
// checks, its texture object, the draw that uploads) is what the ratio shows. Each pass releases
// what it made. Large blocks come fresh from the system on every pass, as at start-up (the
// allocator's threshold for mapped blocks is fixed low), the floor's pixels on huge pages as the
// loader's are; "warm" runs keep them in the heap instead. Both end in glFinish and are timed in
// process CPU time. "ratio" is the loader / libpng and one upload of the same size. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <png.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/gfx/bench_device.h"
#include "platform/gfx/d3dx9.h"
#include "platform/win/window.h"

namespace {

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 64;

std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Loads the file as the renderer does and draws one pixel of it, which uploads it.
bool DeviceTexture(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer,
                   const std::vector<uint8_t>& file) {
    device->InvalidateBackendState(); // the floor's GL calls changed the bindings
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()),
                                                   D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                   &info, nullptr, &texture))) {
        return false;
    }
    const Vertex quad[4] = {{-0.5f, 0.5f, 0, 0xFFFFFFFFu, 0, 1},
                            {-0.5f, -0.5f, 0, 0xFFFFFFFFu, 0, 0},
                            {0.5f, 0.5f, 0, 0xFFFFFFFFu, 1, 1},
                            {0.5f, -0.5f, 0, 0xFFFFFFFFu, 1, 0}};
    void* data = nullptr;
    bool ok = SUCCEEDED(buffer->Lock(0, sizeof(quad), &data, D3DLOCK_DISCARD));
    if (ok) {
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        device->BeginScene();
        device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        device->SetTexture(0, texture);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ok = SUCCEEDED(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        device->EndScene();
        glFinish();
        device->SetTexture(0, nullptr);
    }
    texture->Release();
    return ok;
}

uint32_t PowerOfTwoAbove(uint32_t side) {
    uint32_t result = 1;
    while (result < side)
        result <<= 1;
    return result;
}

// Zeroed pixel memory: fresh from the system on huge pages (as the loader maps its texel bytes), or
// from the heap (warm).
class CPixels {
public:
    CPixels(size_t size, bool fresh) {
        if (!fresh) {
            m_pHeap = static_cast<uint8_t*>(std::calloc(size, 1));
            return;
        }
        constexpr size_t kHuge = size_t{2} << 20;
        m_nSpan = size + kHuge;
        m_pMapped = mmap(nullptr, m_nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_pMapped == MAP_FAILED) {
            m_pMapped = nullptr;
            return;
        }
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_pMapped) + kHuge - 1) & ~(kHuge - 1);
        m_pBytes = reinterpret_cast<uint8_t*>(aligned);
        madvise(m_pBytes, size, MADV_HUGEPAGE);
    }
    ~CPixels() {
        std::free(m_pHeap);
        if (m_pMapped != nullptr) munmap(m_pMapped, m_nSpan);
    }
    CPixels(const CPixels&) = delete;
    CPixels& operator=(const CPixels&) = delete;
    uint8_t* Get() const { return m_pHeap != nullptr ? m_pHeap : m_pBytes; }

private:
    uint8_t* m_pHeap = nullptr;
    void* m_pMapped = nullptr;
    uint8_t* m_pBytes = nullptr;
    size_t m_nSpan = 0;
};

// libpng into fresh zeroed memory of the loader's texture size (each side rounded up to a power of
// two), the picture's rows at its top left, then one glTexImage2D of it as the device uploads: the
// bytes B, G, R, A into unsized GL_RGBA (a sized GL_RGBA8 would make the driver reorder every
// texel, work the engine does not do).
bool RawTexture(const std::vector<uint8_t>& file, bool fresh) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    const uint32_t width = PowerOfTwoAbove(image.width);
    const uint32_t height = PowerOfTwoAbove(image.height);
    const CPixels pixels(size_t{width} * height * 4, fresh);
    if (pixels.Get() == nullptr ||
        !png_image_finish_read(&image, nullptr, pixels.Get(), static_cast<png_int_32>(width * 4), nullptr)) {
        return false;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, pixels.Get());
    glFinish();
    glDeleteTextures(1, &texture);
    return true;
}

void BM_PictureToTexture(benchmark::State& state) {
    const bool fresh = state.range(0) == 0;
    // Mapped blocks from 128 KB up, freed at once (fresh); or none below 32 MB, kept (warm).
    mallopt(M_MMAP_THRESHOLD, fresh ? 128 * 1024 : 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, fresh ? 128 * 1024 : 256 * 1024 * 1024);
    const std::vector<uint8_t> file = ReadFile(ZARVO_SAMPLE_DIR "/logo_1.png");
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HWND window = plat::CreateSdlWindow("gfx_texture", kWidth, kHeight);
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device =
        window != nullptr ? bench::OpenGlDevice(window, kWidth, kHeight, &d3d) : nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (device != nullptr) {
        device->CreateVertexBuffer(131072, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                   nullptr);
    }
    bool ok =
        !file.empty() && buffer != nullptr && DeviceTexture(device, buffer, file) && RawTexture(file, fresh);
    bench::CRatio ratio(bench::EClock::Process);
    for (auto _ : state) {
        if (!ok) break;
        ratio.Run([&] { ok = DeviceTexture(device, buffer, file) && ok; },
                  [&] { ok = RawTexture(file, fresh) && ok; });
    }
    if (ok) {
        ratio.Report(state);
    } else {
        state.SkipWithError(file.empty() ? "no sample picture" : "no GL device or a failed load");
    }
    if (buffer != nullptr) buffer->Release();
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
    plat::DestroyWindowRecord(window);
}

BENCHMARK(BM_PictureToTexture)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
