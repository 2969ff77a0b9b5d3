// The video layer's frame copy on the GL device (headless): one ready 640 x 360 frame of blue,
// green, red bytes loaded into the system-memory texture and copied into the drawn default-pool
// texture, as Update does with every frame, in microseconds per frame, beside a plain copy of the
// same frame's bytes in the same run (counter "ratio" = copy into the textures / plain copy).
#include "bench/bench_ratio.h"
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

#include <cstdlib>
#include <cstring>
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
    std::vector<uint8_t> plain(kFrameBytes);
    DI20::CGVideoFrameInfo frame;
    frame.nWidth = kWidth;
    frame.nHeight = kHeight;
    frame.nStride = kWidth;
    frame.pPixels = pixels.data();
    bench::CRatio ratio;
    for (auto _ : state) {
        ratio.Run([&] { benchmark::DoNotOptimize(layer->CopyFrame(renderer, frame)); },
                  [&] {
                      std::memcpy(plain.data(), pixels.data(), kFrameBytes);
                      benchmark::ClobberMemory();
                  });
    }
    ratio.Report(state);
    state.counters["us_per_frame"] = 1e6 * ratio.SubjectSeconds() / static_cast<double>(state.iterations());
    state.counters["plain_copy_us"] = 1e6 * ratio.FloorSeconds() / static_cast<double>(state.iterations());
    layer->Clear();
    layer->Release();
}
BENCHMARK(BM_VideoLayerFrameCopy)->Unit(benchmark::kMicrosecond);

} // namespace
