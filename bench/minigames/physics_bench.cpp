// Physics2DScene: a colour-muddle scene of 16 circles (a 4 x 4 grid, neighbours touching) and 24
// links (the grid's edges) stepped by 1/60 s, reported as substeps per second. A plain figure,
// printed without a ratio, because no floor does the same work another way: each substep tests
// every pair of its 40 bodies, separates and bounces the overlapping circles, gathers the circles
// touching each link, integrates the bodies and updates the links by the engine's own rules, and a
// loop that did all of that the plain way would be a second physics engine, not a floor; anything
// less does less work, so a slower engine would still pass against it. The figure is read against
// earlier runs of the same benchmark on the same machine. PairScan runs the same number of
// substeps of a loop that only tests every circle pair for overlap: the cost of the pair tests
// alone, a part of the step to read it beside, not a floor.
#include "engine/core/ref_counter.h"
#include "engine/minigames/common/physics_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace DI20;

constexpr int kSide = 4;
constexpr float kSpacing = 19.0f; // radius 10: neighbours overlap a little
constexpr float kFrame = 1.0f / 60.0f;

struct SScene {
    SScene() : engine(new CGGamePhysics2DEngine(0.001f, [] { return int64_t{0}; })) {
        for (int i = 0; i < kSide * kSide; ++i) {
            auto* c = new CGGamePhysics2DObjectCircle();
            c->SetPos(static_cast<float>(i % kSide) * kSpacing, static_cast<float>(i / kSide) * kSpacing);
            c->SetRadius(10.0f);
            c->SetVelocity(static_cast<float>(i % 3) - 1.0f, static_cast<float>(i % 5) - 2.0f);
            engine->AddBody(c);
            c->Release();
        }
        for (int row = 0; row < kSide; ++row) {
            for (int col = 0; col < kSide; ++col) {
                const int i = row * kSide + col;
                for (int j : {col + 1 < kSide ? i + 1 : -1, row + 1 < kSide ? i + kSide : -1}) {
                    if (j < 0) continue;
                    auto* link = new CGGamePhysics2DObjectLink();
                    engine->AddLink(link, i, j);
                    link->Release();
                }
            }
        }
    }
    ~SScene() { engine->Release(); }
    CGGamePhysics2DEngine* engine;
};

void Physics2DScene(benchmark::State& state) {
    SScene scene;
    const int64_t before = scene.engine->GetSubstepCount();
    for (auto _ : state)
        scene.engine->Step(kFrame);
    const double substeps = static_cast<double>(scene.engine->GetSubstepCount() - before);
    state.counters["substeps_per_s"] = benchmark::Counter(substeps, benchmark::Counter::kIsRate);
    state.counters["bodies"] = scene.engine->GetBodyCount();
}
BENCHMARK(Physics2DScene)->Unit(benchmark::kMicrosecond);

void PairScan(benchmark::State& state) {
    std::vector<float> xs, ys;
    for (int i = 0; i < kSide * kSide; ++i) {
        xs.push_back(static_cast<float>(i % kSide) * kSpacing);
        ys.push_back(static_cast<float>(i / kSide) * kSpacing);
    }
    // As many substeps as one Step of a frame runs.
    const int perFrame = static_cast<int>(std::ceil(kFrame / CGGamePhysics2DEngine::kSubstep));
    int64_t substeps = 0;
    for (auto _ : state) {
        int hits = 0;
        for (int s = 0; s < perFrame; ++s) {
            for (size_t j = 0; j + 1 < xs.size(); ++j) {
                for (size_t k = j + 1; k < xs.size(); ++k) {
                    const float dx = xs[j] - xs[k], dy = ys[j] - ys[k];
                    hits += std::sqrt(dx * dx + dy * dy) - 20.0f < 0.00001f ? 1 : 0;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
        substeps += perFrame;
    }
    state.counters["substeps_per_s"] =
        benchmark::Counter(static_cast<double>(substeps), benchmark::Counter::kIsRate);
}
BENCHMARK(PairScan)->Unit(benchmark::kMicrosecond);

} // namespace
