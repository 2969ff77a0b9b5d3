// The video layer's frame copy on the GL device (headless), beside the same copy in plain GL in the
// same run. Subject: one ready 640 x 360 frame of blue, green, red bytes loaded into the
// system-memory texture and copied into the drawn default-pool texture (CopyFrame, as Update does
// with every frame), then one pixel of the drawn texture drawn, which is when the device sends the
// texture's changed texels to GL. Floor: the same frame widened to blue, green, red, alpha words in
// a plain loop, sent by glTexSubImage2D into a GL texture of the system texture's size and format
// (unsized RGBA holding those bytes as they are, as the device keeps A8R8G8B8), copied once into a
// second such texture (the drawn one) by glCopyImageSubData, and one pixel of that texture drawn.
// Both widen every texel once, send the frame to GL once, copy the picture once into the texture
// that is drawn and draw the same pixel on the same context, and both end in glFinish: the same
// work, the floor doing it with nothing of the engine's. (Sending blue, green, red bytes and
// letting the driver widen them costs more here, so the floor widens them itself.) The clip's
// decoder is paused: its frames are not part of the copy. Timed in process CPU time (the driver may
// work on threads of its own), subject and floor alternated; "ratio" = device / plain GL, with
// microseconds per frame of each. Run pinned to one core with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include "bench/bench_ratio.h"
#include "bench/gfx/bench_gl_program.h"
#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "engine/movie/video_movie_layer.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/win_user.h"
#include "platform/win/window.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 3;

// One renderer on the GL device for the whole run, with a 640 x 360 clip in its data folder.
DI20::CGERenderer* Renderer() {
    static rendertest::CTestRenderHost host;
    static DI20::CGERenderer* renderer = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const std::string root = (std::filesystem::temp_directory_path() / "movie_bench").string();
        std::filesystem::create_directories(root + "/shaders/full_hd");
        std::filesystem::create_directories(root + "/data");
        host.m_strShaderFolder = root + "/shaders";
        host.m_strDataFolder = root + "/data";
        video_fixture::Options o;
        o.frameWidth = kWidth;
        o.frameHeight = 368;
        o.picWidth = kWidth;
        o.picHeight = kHeight;
        o.picX = 0;
        o.picY = 0;
        o.pictures = 4;
        const auto clip = video_fixture::Encode(o);
        std::ofstream(root + "/data/clip.ogv", std::ios::binary)
            .write(reinterpret_cast<const char*>(clip.bytes.data()),
                   static_cast<std::streamsize>(clip.bytes.size()));
        DI20::SetLogFolder(DI20::Utf8ToUtf16(root).c_str());
        DI20::OpenLogFile(u"movie_bench.log", true);
        DI20::InitShippedNameTable();
        plat::SetGfxBackend(plat::GfxBackendKind::GL);
        rendertest::SetHeadlessDesktop(1920, 1080);
        return DI20::GERender_CreateGERenderer(&host, nullptr, rendertest::SharedGlWindow());
    }();
    return renderer;
}

// The floor's objects: a source texture the frame is loaded into, the drawn texture it is copied
// to, and a program that draws one pixel of the drawn texture, all on the device's context.
class CPlainCopy {
public:
    // Call while the device's back buffer is bound.
    bool Open() {
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        m_nFramebuffer = static_cast<GLuint>(bound);
        glGenTextures(2, m_aTextures);
        for (GLuint texture : m_aTextures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        }
        m_bCopyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
        if (!m_bCopyImage) {
            // The copy as a read from a framebuffer holding the source texture.
            glGenFramebuffers(1, &m_nReadFramebuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_nReadFramebuffer);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_aTextures[0],
                                   0);
        }
        const char* vertex =
            "#version 330 core\n"
            "void main() {\n"
            "    vec2 corner = vec2(gl_VertexID == 1 ? 4.0 : 0.0, gl_VertexID == 2 ? 4.0 : 0.0);\n"
            "    gl_Position = vec4(-1.0 + corner / 640.0, 0.0, 1.0);\n"
            "}\n";
        const char* fragment = "#version 330 core\n"
                               "uniform sampler2D picture;\n"
                               "out vec4 result;\n"
                               "void main() { result = texture(picture, vec2(0.5 / 640.0, 0.5 / 360.0)); }\n";
        m_nProgram = bench::LinkGlProgram(vertex, fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_nProgram, GL_LINK_STATUS, &linked);
        glGenVertexArrays(1, &m_nVertexArray);
        return linked == GL_TRUE && glGetError() == GL_NO_ERROR;
    }

    void Frame(const uint8_t* pixels) {
        glBindTexture(GL_TEXTURE_2D, m_aTextures[0]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Widened to blue, green, red, alpha words in a plain loop, then sent as they are stored.
        const uint8_t* from = pixels;
        for (uint32_t& word : m_aWords) {
            word = 0xFF000000u | from[0] | (uint32_t{from[1]} << 8) | (uint32_t{from[2]} << 16);
            from += 3;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, m_aWords.data());
        if (m_bCopyImage) {
            glCopyImageSubData(m_aTextures[0], GL_TEXTURE_2D, 0, 0, 0, 0, m_aTextures[1], GL_TEXTURE_2D, 0, 0,
                               0, 0, kWidth, kHeight, 1);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_nReadFramebuffer);
            glBindTexture(GL_TEXTURE_2D, m_aTextures[1]);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kWidth, kHeight);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(m_nProgram);
        glBindVertexArray(m_nVertexArray);
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_aTextures[1]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    }

    void Close() {
        glDeleteVertexArrays(1, &m_nVertexArray);
        glDeleteProgram(m_nProgram);
        glDeleteFramebuffers(1, &m_nReadFramebuffer);
        glDeleteTextures(2, m_aTextures);
    }

private:
    std::vector<uint32_t> m_aWords = std::vector<uint32_t>(size_t{kWidth} * kHeight);
    GLuint m_aTextures[2] = {0, 0};
    GLuint m_nFramebuffer = 0; // the device's back buffer
    GLuint m_nReadFramebuffer = 0;
    GLuint m_nProgram = 0;
    GLuint m_nVertexArray = 0;
    bool m_bCopyImage = false;
};

// The layer's copy of the frame, then one pixel of the drawn texture drawn through the renderer.
bool DeviceFrame(DI20::CGERenderer* renderer, DI20::CGVideoMovieLayer* layer,
                 const DI20::CGVideoFrameInfo& frame) {
    renderer->PeekDevice()->InvalidateBackendState(); // the floor's GL calls changed the bindings
    bool ok = layer->CopyFrame(renderer, frame);
    renderer->BeginScene();
    renderer->ApplyFixedFunctionTransforms();
    const float u = 1.0f / static_cast<float>(kWidth);
    const float v = 1.0f / static_cast<float>(kHeight);
    ok = SUCCEEDED(renderer->DrawTexturedRect(layer->PeekDisplayTexture(),
                                              DI20::CGRect{0.0f, 0.0f, 1.0f, 1.0f, 0.0f}, 0xFFFFFFFFu, 0.0f,
                                              0.0f, u, v)) &&
         ok;
    renderer->EndScene();
    glFinish();
    return ok;
}

void BM_VideoLayerFrameCopy(benchmark::State& state) {
    DI20::CGERenderer* renderer = Renderer();
    auto* layer = new DI20::CGVideoMovieLayer();
    layer->m_strVideoFile.Assign(u"clip.ogv");
    if (!renderer || !layer->CreateResources(renderer)) {
        state.SkipWithError("no GL device or the clip did not open");
        layer->Release();
        return;
    }
    std::vector<uint8_t> pixels(kFrameBytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    DI20::CGVideoFrameInfo frame;
    frame.nWidth = kWidth;
    frame.nHeight = kHeight;
    frame.nStride = kWidth;
    frame.pPixels = pixels.data();
    // The drawn rect {0, 0, 1, 1} (moved by half a pixel) a pixel wide and high around the middle.
    DI20::CGMatrix projection;
    projection.SetScaling(1.0f / 1024.0f, 1.0f / 1024.0f, 1.0f);
    renderer->SetProjectionMatrix(projection);
    // The clip's decoder stays idle: its frames are not part of the copy.
    DI20::PauseVideoClip(layer->GetClipInfo().pClip);
    bool ok = DeviceFrame(renderer, layer, frame); // warms both up; the floor takes the bound target
    CPlainCopy plain;
    ok = plain.Open() && ok;
    bench::CRatio ratio(bench::EClock::Process);
    for (auto _ : state) {
        if (!ok) break;
        ratio.Run([&] { ok = DeviceFrame(renderer, layer, frame) && ok; },
                  [&] { plain.Frame(pixels.data()); });
    }
    if (ok) {
        ratio.Report(state);
        const double frames = static_cast<double>(state.iterations());
        state.counters["us_per_frame"] = 1e6 * ratio.SubjectSeconds() / frames;
        state.counters["plain_gl_us"] = 1e6 * ratio.FloorSeconds() / frames;
    } else {
        state.SkipWithError("the frame copy or the plain GL objects failed");
    }
    plain.Close();
    layer->Clear();
    layer->Release();
}
BENCHMARK(BM_VideoLayerFrameCopy)->Unit(benchmark::kMicrosecond);

} // namespace
