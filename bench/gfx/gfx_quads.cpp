// N textured, alpha-blended quads per frame, each the engine's way through the device (the
// renderer's 128 KB dynamic buffer locked with discard for the quad's 96 bytes, the stream,
// texture and vertex format set, one triangle strip) and the same in plain GL (one program, a
// 128 KB buffer written past the last write, unsynchronized, and orphaned when full; glDrawArrays
// from the quad's first vertex), in the same run. Both draw into the device's back buffer with its
// depth buffer and clear colour and depth the same way. Every frame ends in glFinish and is timed
// on the wall clock (the rasteriser may work on other threads or another processor); the two paths
// alternate. "ratio" is device / plain GL on the wall clock, "cpu_ratio" the same in process CPU
// time. The floor is the same work because it draws the same quads with the same textures, blend,
// clear and buffer size through the same driver, issuing per quad what the device must issue at
// the least (one mapped write of the vertices, one texture bind, one draw); what the device adds
// (its state tracking, its own copy of the vertices, its programs' conventions) is what the ratio
// shows. Freed heap memory is kept in the process for the whole run: the software rasteriser
// allocates and frees its per-draw state blocks (64 KB) with every draw, and handing them back to
// the system and faulting them in again made most of both paths' time and most of the noise,
// work neither path asks for.
// Text: lines of 24 glyphs drawn as the renderer's font does (each line's quads written under one
// discard lock of the bytes they need, one triangle list of one font texture) beside the same
// lines in plain GL, timed the same way.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true; each benchmark
// runs at least a second a repetition (a dozen frames of the most draws on one core).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/gfx/bench_device.h"
#include "bench/gfx/bench_gl_program.h"
#include "platform/gfx/d3d9.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/window.h"

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;
constexpr int kTextures = 8;
constexpr float kQuadSide = 24.0f;
constexpr uint32_t kClearColor = 0xFF000000u;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr UINT kBufferBytes = 131072; // the renderer's dynamic buffer

D3DMATRIX Ortho() {
    D3DMATRIX m{};
    m.m[0][0] = 2.0f / kWidth;
    m.m[1][1] = -2.0f / kHeight;
    m.m[2][2] = 1.0f / 2000.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

void QuadVertices(int index, Vertex* out) {
    const float left = static_cast<float>((index * 37) % static_cast<int>(kWidth - kQuadSide)) - 0.5f;
    const float top = static_cast<float>((index * 53) % static_cast<int>(kHeight - kQuadSide)) - 0.5f;
    const float right = left + kQuadSide;
    const float bottom = top + kQuadSide;
    const uint32_t color = 0xC0FFFFFFu;
    out[0] = {left, bottom, 0.0f, color, 0.0f, 1.0f};
    out[1] = {left, top, 0.0f, color, 0.0f, 0.0f};
    out[2] = {right, bottom, 0.0f, color, 1.0f, 1.0f};
    out[3] = {right, top, 0.0f, color, 1.0f, 0.0f};
}

constexpr int kGlyphs = 24; // per line of text
constexpr float kGlyphWidth = 9.0f;
constexpr float kGlyphHeight = 14.0f;

// A line of text's glyph quads as two triangles each, its glyphs from a 4 x 8 grid of the texture.
void LineVertices(int line, Vertex* out) {
    const float left =
        static_cast<float>((line * 41) % static_cast<int>(kWidth - kGlyphs * kGlyphWidth)) - 0.5f;
    const float top = static_cast<float>((line * 17) % static_cast<int>(kHeight - kGlyphHeight)) - 0.5f;
    const uint32_t color = 0xFFE0D0C0u;
    for (int g = 0; g < kGlyphs; ++g) {
        const int cell = (line * 7 + g * 5) % 32;
        const float u0 = static_cast<float>(cell % 4) / 4.0f;
        const float v0 = static_cast<float>(cell / 4) / 8.0f;
        const float u1 = u0 + 0.25f;
        const float v1 = v0 + 0.125f;
        const float x0 = left + static_cast<float>(g) * kGlyphWidth;
        const float x1 = x0 + kGlyphWidth - 1.0f;
        const float y1 = top + kGlyphHeight;
        Vertex* q = out + 6 * g;
        q[0] = {x0, y1, 0.0f, color, u0, v1};
        q[1] = {x0, top, 0.0f, color, u0, v0};
        q[2] = {x1, y1, 0.0f, color, u1, v1};
        q[3] = {x0, top, 0.0f, color, u0, v0};
        q[4] = {x1, top, 0.0f, color, u1, v0};
        q[5] = {x1, y1, 0.0f, color, u1, v1};
    }
}

// What one draw makes: a quad (a triangle strip, one of the textures in turn) or a line of text (a
// triangle list of its glyphs, all from the first texture, the font).
struct Shape {
    UINT vertices;
    void (*fill)(int draw, Vertex* out);
    D3DPRIMITIVETYPE type;
    UINT primitives;
    GLenum mode;
    bool oneTexture;
    int TextureOf(int draw) const { return oneTexture ? 0 : draw % kTextures; }
};
constexpr Shape kQuad = {4, QuadVertices, D3DPT_TRIANGLESTRIP, 2, GL_TRIANGLE_STRIP, false};
constexpr Shape kLine = {kGlyphs * 6, LineVertices, D3DPT_TRIANGLELIST, 2 * kGlyphs, GL_TRIANGLES, true};
constexpr UINT kMostVertices = kGlyphs * 6;

std::vector<uint32_t> TexturePixels(int which) {
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            pixels[y * 32 + x] = (static_cast<uint32_t>(x * 8) << 24) |
                                 (static_cast<uint32_t>(which * 30) << 16) |
                                 (static_cast<uint32_t>(y * 8) << 8) | 0x40u;
        }
    }
    return pixels;
}

// The device path.
struct DevicePath {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DTexture9* textures[kTextures] = {};

    bool Open(HWND window) {
        device = bench::OpenGlDevice(window, kWidth, kHeight, &d3d);
        if (device == nullptr) return false;
        device->CreateVertexBuffer(kBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                   &buffer, nullptr);
        for (int i = 0; i < kTextures; ++i) {
            device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i], nullptr);
            D3DLOCKED_RECT locked{};
            textures[i]->LockRect(0, &locked, nullptr, 0);
            const std::vector<uint32_t> pixels = TexturePixels(i);
            for (int y = 0; y < 32; ++y) {
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * 32], 32 * 4);
            }
            textures[i]->UnlockRect(0);
        }
        return buffer != nullptr;
    }

    // The states of every frame, and the clear.
    void BeginFrame() {
        device->InvalidateBackendState();
        const D3DMATRIX projection = Ortho();
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    }

    void Frame(const Shape& shape, int draws) {
        BeginFrame();
        device->BeginScene();
        for (int i = 0; i < draws; ++i) {
            // The renderer's draw: its vertices copied in under a discard lock of their bytes, then
            // the state.
            Vertex vertices[kMostVertices];
            shape.fill(i, vertices);
            const UINT bytes = shape.vertices * sizeof(Vertex);
            void* data = nullptr;
            if (FAILED(buffer->Lock(0, bytes, &data, D3DLOCK_DISCARD))) break;
            std::memcpy(data, vertices, bytes);
            buffer->Unlock();
            device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
            device->SetTexture(0, textures[shape.TextureOf(i)]);
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            device->DrawPrimitive(shape.type, 0, shape.primitives);
        }
        device->EndScene();
        glFinish();
    }

    void Close() {
        for (IDirect3DTexture9* texture : textures) {
            if (texture != nullptr) texture->Release();
        }
        if (buffer != nullptr) buffer->Release();
        if (device != nullptr) device->Release();
        if (d3d != nullptr) d3d->Release();
    }
};

// The same picture in plain GL, on the device's context and into its back buffer (colour and
// depth), with objects of its own otherwise.
struct RawPath {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLuint framebuffer = 0; // the device's
    GLuint textures[kTextures] = {};
    GLintptr written = 0; // the end of the last write since the storage was orphaned

    // Call after a device frame, while the device's back buffer is bound.
    void Open() {
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        framebuffer = static_cast<GLuint>(bound);
        const char* vertex =
            "#version 330 core\n"
            "layout(location = 0) in vec3 position;\n"
            "layout(location = 1) in vec4 color;\n"
            "layout(location = 2) in vec2 uv;\n"
            "uniform mat4 wvp;\n"
            "out vec4 vColor;\n"
            "out vec2 vUv;\n"
            "void main() { vColor = color; vUv = uv; gl_Position = wvp * vec4(position, 1.0); }\n";
        const char* fragment = "#version 330 core\n"
                               "uniform sampler2D picture;\n"
                               "in vec4 vColor;\n"
                               "in vec2 vUv;\n"
                               "out vec4 result;\n"
                               "void main() { result = texture(picture, vUv) * vColor; }\n";
        program = bench::LinkGlProgram(vertex, fragment);
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, kBufferBytes, nullptr, GL_STREAM_DRAW);
        glGenTextures(kTextures, textures);
        for (int i = 0; i < kTextures; ++i) {
            const std::vector<uint32_t> pixels = TexturePixels(i);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
    }

    void Frame(const Shape& shape, int draws) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // The device's clear: colour and depth, limited to the viewport by the scissor.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kWidth, kHeight);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, static_cast<float>(kClearColor >> 24) / 255.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        const D3DMATRIX projection = Ortho();
        glUniformMatrix4fv(glGetUniformLocation(program, "wvp"), 1, GL_FALSE, &projection.m[0][0]);
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
        const GLintptr bytes = static_cast<GLintptr>(shape.vertices * sizeof(Vertex));
        for (int i = 0; i < draws; ++i) {
            Vertex vertices[kMostVertices];
            shape.fill(i, vertices);
            if (written + bytes > static_cast<GLintptr>(kBufferBytes)) {
                glBufferData(GL_ARRAY_BUFFER, kBufferBytes, nullptr, GL_STREAM_DRAW);
                written = 0;
            }
            void* data = glMapBufferRange(GL_ARRAY_BUFFER, written, bytes,
                                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
            std::memcpy(data, vertices, static_cast<size_t>(bytes));
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glBindTexture(GL_TEXTURE_2D, textures[shape.TextureOf(i)]);
            glDrawArrays(shape.mode, static_cast<GLint>(written / static_cast<GLintptr>(sizeof(Vertex))),
                         static_cast<GLsizei>(shape.vertices));
            written += bytes;
        }
        glFinish();
    }

    void Close() {
        glDeleteTextures(kTextures, textures);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
    }
};

// N draws of a shape per frame through the device beside plain GL.
void RunShape(benchmark::State& state, const Shape& shape) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HWND window = plat::CreateSdlWindow("gfx_quads", kWidth, kHeight);
    DevicePath device;
    if (window == nullptr || !device.Open(window)) {
        state.SkipWithError("no GL device");
        device.Close();
        plat::DestroyWindowRecord(window);
        return;
    }
    const int draws = static_cast<int>(state.range(0));
    device.Frame(shape, draws); // warm both paths up
    RawPath raw;
    raw.Open();
    raw.Frame(shape, draws);
    // Process CPU time beside: the rasteriser's threads' work, whatever else shares the machine.
    bench::CRatio ratio(bench::EClock::Wall);
    double cpu[2] = {0.0, 0.0};
    auto timed = [&cpu](int which, auto&& frame) {
        return [&cpu, which, frame] {
            const double start = bench::CpuSeconds(bench::EClock::Process);
            frame();
            cpu[which] += bench::CpuSeconds(bench::EClock::Process) - start;
        };
    };
    for (auto _ : state)
        ratio.Run(timed(0, [&] { device.Frame(shape, draws); }), timed(1, [&] { raw.Frame(shape, draws); }));
    ratio.Report(state);
    state.counters["cpu_ratio"] = cpu[1] > 0 ? cpu[0] / cpu[1] : 0.0;
    raw.Close();
    device.Close();
    plat::DestroyWindowRecord(window);
}

void BM_Quads(benchmark::State& state) {
    RunShape(state, kQuad);
}

void BM_Text(benchmark::State& state) {
    RunShape(state, kLine);
}

constexpr double kMinSeconds = 1.0;

BENCHMARK(BM_Quads)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);
BENCHMARK(BM_Text)->ArgName("lines")->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

} // namespace
