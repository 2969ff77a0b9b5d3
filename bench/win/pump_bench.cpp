// One message-pump pass over SDL's queue: 0 and 100 pushed mouse motions taken into window
// messages and dispatched to a procedure, beside SDL_PollEvent draining the same events (the floor).
#include "platform/win/win_window.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

LRESULT CountingProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

HWND BenchWindow() {
    static HWND window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSW cls{};
        cls.lpfnWndProc = CountingProc;
        cls.lpszClassName = u"ZARVO_BENCH_CLASS";
        RegisterClassW(&cls);
        return CreateWindowW(u"ZARVO_BENCH_CLASS", u"bench", 0, CW_USEDEFAULT, 0, 64, 64, nullptr, nullptr,
                             nullptr, nullptr);
    }();
    return window;
}

void PushMotions(HWND window, int count) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window->sdl);
    for (int i = 0; i < count; ++i) {
        e.motion.x = i;
        e.motion.y = i;
        SDL_PushEvent(&e);
    }
}

using BenchClock = std::chrono::steady_clock;

// Each iteration pushes the motions twice: once drained by SDL_PollEvent (the floor), once taken
// and dispatched as window messages; both halves are timed, the ratio is pump / floor.
void PumpPass(benchmark::State& state) {
    HWND window = BenchWindow();
    if (window == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    const int motions = static_cast<int>(state.range(0));
    double pumpNs = 0;
    double floorNs = 0;
    for (auto _ : state) {
        PushMotions(window, motions);
        auto start = BenchClock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0)
            benchmark::DoNotOptimize(e);
        floorNs += std::chrono::duration<double, std::nano>(BenchClock::now() - start).count();
        PushMotions(window, motions);
        start = BenchClock::now();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        pumpNs += std::chrono::duration<double, std::nano>(BenchClock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pump_ns"] = pumpNs / n;
    state.counters["poll_ns"] = floorNs / n;
    state.counters["ratio"] = floorNs > 0 ? pumpNs / floorNs : 0;
}

BENCHMARK(PumpPass)->Arg(0)->Arg(100);

} // namespace
