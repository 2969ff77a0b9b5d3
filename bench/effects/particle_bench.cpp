// Particles: Update and Render (null device) of a general system with 10,000 alive particles, in
// ns per particle. These are plain figures, printed without a ratio, because no floor does the same
// work another way: an update moves, spins, grows, fades, ages and rebirths every particle by the
// emitter's own rules (random ranges, life cycles, size limits, clip), and a render turns each into
// two triangles of a material's texture frame; a loop that did all of that the plain way would be a
// second particle system, not a floor, and anything less (a copy of the vertex bytes, a loop that
// only moves points) does less work, so a slower system would still pass against it. The figures
// are read against earlier runs of the same benchmark on the same machine. BM_VertexMemcpy copies
// the 1.44 MB of vertices a render writes: the memory's own speed, a scale to read the render
// beside, not a floor.
#include "engine/core/engine_log.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/effect.h"
#include "engine/effects/general_particle_system.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/win_user.h"
#include "platform/win/window.h"
#include "tests/engine/render/test_render_host.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kParticles = 10000;
constexpr size_t kVertexBytes = static_cast<size_t>(kParticles) * 6 * 24;

// One renderer on the null device for the whole run, made by the renderer suite's test host.
DI20::CGERenderer* Renderer() {
    static rendertest::CTestRenderHost host;
    static DI20::CGERenderer* renderer = [] {
        const std::string root = (std::filesystem::temp_directory_path() / "effects_bench").string();
        std::filesystem::create_directories(root + "/shaders/full_hd");
        std::filesystem::create_directories(root + "/data");
        for (const char* name : {"one_tex_common.fxo", "one_tex_adv.fxo", "particle.fxo"})
            std::ofstream(root + "/shaders/" + name).put('\0');
        host.m_strShaderFolder = root + "/shaders";
        host.m_strDataFolder = root + "/data";
        DI20::SetLogFolder(DI20::Utf8ToUtf16(root).c_str());
        DI20::OpenLogFile(u"effects_bench.log", true);
        plat::SetGfxBackend(plat::GfxBackendKind::Null);
        rendertest::SetHeadlessDesktop(1920, 1080);
        DI20::RegisterEffectClasses();
        return DI20::GERender_CreateGERenderer(&host, nullptr, plat::CreateHeadlessWindow(640, 480));
    }();
    return renderer;
}

DI20::CGeneralParticleSystem* MakeSystem() {
    auto* ps = new DI20::CGeneralParticleSystem(Renderer());
    ps->Emitter().m_nParticlesCount = kParticles;
    ps->Emitter().m_fLifeTime = {1000.0f, 1000.0f};
    ps->Emitter().m_nEnableSmallSizeDead = 0;
    ps->CreateObjectOfKind(u"m_pMaterial", 2);
    ps->Reset();
    ps->Update(0.01f, nullptr, nullptr);
    return ps;
}

// The time per particle of the run, in nanoseconds.
void CountPerParticle(benchmark::State& state) {
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kParticles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DropSystem(DI20::CGeneralParticleSystem* ps) {
    ps->Clear();
    ps->Release();
}

void BM_ParticleUpdate(benchmark::State& state) {
    DI20::CGeneralParticleSystem* ps = MakeSystem();
    for (auto _ : state)
        benchmark::DoNotOptimize(ps->Update(0.001f, nullptr, nullptr));
    CountPerParticle(state);
    DropSystem(ps);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticleRender(benchmark::State& state) {
    DI20::CGeneralParticleSystem* ps = MakeSystem();
    Renderer()->BeginScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(ps->Render());
    Renderer()->EndScene();
    CountPerParticle(state);
    DropSystem(ps);
}
BENCHMARK(BM_ParticleRender)->Unit(benchmark::kMicrosecond);

// The memory's speed for the vertex bytes a render writes (a scale, not a floor).
void BM_VertexMemcpy(benchmark::State& state) {
    std::vector<unsigned char> from(kVertexBytes, 1), to(kVertexBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kVertexBytes);
        benchmark::ClobberMemory();
    }
    CountPerParticle(state);
}
BENCHMARK(BM_VertexMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
