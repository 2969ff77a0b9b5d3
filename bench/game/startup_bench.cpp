// Start-up: the program `zarvo` on the sample folder to its first presented frame (its test script
// closes it at the first loop pass after a frame), beside a bare SDL window with an OpenGL 3.3
// core context doing one clear and one swap; both run as child processes in alternation, on the
// same video and sound drivers, and are timed in their CPU time (user and system, every thread).
// The game keeps its user folder in a temporary folder. "ratio" is zarvo / the bare window.
// A second benchmark times zarvo beside the same window that also shows one picture (one program,
// one texture of the first logo's rounded size, one draw): the GL work any program showing that
// logo does, without the engine.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_ratio.h"
#include "tests/fixtures/support/temp_folder.h"

extern char** environ;

namespace {

// Runs the program to its end; true when it ended with status 0.
bool RunProgram(const char* path, const char* argument = nullptr) {
    char* const argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartUpBeside(benchmark::State& state, const char* floorArgument) {
    testsupport::CTempFolder folder;
    const std::string root = folder.Make("startup_bench");
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // "seconds" counts play time, which runs only in loop passes that step (and draw) a frame.
    const std::string script = folder.Abs("first_frame.txt");
    if (!folder.MakeFile("first_frame.txt", std::string("seconds 0.001 : close\n"))) {
        state.SkipWithError("no script file");
        return;
    }
    setenv("ZARVO_PROGRAM_DIR", ZARVO_SAMPLE_DIR, 1);
    setenv("ZARVO_TEST_SCRIPT", script.c_str(), 1);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZARVO_FORCE_ACTIVE", "1", 1); // the first loop pass draws without a window manager's focus
    // First runs: files and the driver's shader cache warm.
    bool ok = RunProgram(ZARVO_PROGRAM) && RunProgram(ZARVO_BARE_WINDOW, floorArgument);
    bench::CRatio ratio(bench::EClock::Children);
    for (auto _ : state) {
        if (!ok) break;
        ratio.Run([&] { ok = RunProgram(ZARVO_PROGRAM) && ok; },
                  [&] { ok = RunProgram(ZARVO_BARE_WINDOW, floorArgument) && ok; });
    }
    if (ok) {
        ratio.Report(state);
    } else {
        state.SkipWithError("a program failed to start or did not end cleanly");
    }
}

void BM_StartUp(benchmark::State& state) {
    StartUpBeside(state, nullptr);
}

void BM_StartUpBesideOnePicture(benchmark::State& state) {
    StartUpBeside(state, "--picture");
}

BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_StartUpBesideOnePicture)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
