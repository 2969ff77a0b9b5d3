// Start-up: the program `zarvo` on the sample folder to its first presented frame (its test script
// closes it at the first loop pass after a frame), beside floors that bare_gl_window runs; all run
// as child processes in alternation, on the same video and sound drivers, and are timed in their CPU
// time (user and system, every thread). The game keeps its user folder in a temporary folder.
// "ratio" is zarvo / the floor.
//
// BM_StartUp's floor is a bare SDL window with an OpenGL 3.3 core context of the desktop's size
// doing one clear and one swap: what any program that draws with GL on this machine pays (loading
// SDL, the GL driver and its compiler, making a context) before it draws anything. It shows no
// picture, so it does less than the game must: its ratio is a figure to read (how much of the
// start-up is the GL stack's own), not a goal.
//
// BM_StartUpBesideOnePicture's floor shows the game's first logo and nothing else: it decodes the
// sample's "logo_1.png" with libpng into memory of the size the game's texture loader rounds it up
// to (2048 x 1024), makes one texture of it as the game's device uploads, builds one program, draws
// the picture over a desktop-sized window (the game starts full screen there) and swaps once. The
// game must do all of that to show the logo; everything it does beyond (its own libraries, the
// device's programs and state, the frames the renderer flushes after setting its viewport, the
// first frame's fade, the data it reads to start) is what the ratio weighs.
//
// A first run of each fills the files' pages and the GL driver's shader cache, so both are timed
// warm, as a player's second start is; ten runs of each make one repetition.
//
// Instruction counts say the same warm against warm: under valgrind --tool=callgrind, on the
// offscreen driver, with the environment this benchmark sets, the game takes 398 M instructions to
// its first frame and the picture floor 289 M (1.38), counted from the third start of each, when the
// count no longer changes from start to start. Colder starts cost more on both sides (the first:
// 872 M and 493 M), so a count of one side's cold start against the other's warm one compares
// nothing.
//
// Run pinned to one core, e.g.
//   taskset -c 3 startup_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_ratio.h"
#include "tests/fixtures/support/temp_folder.h"

extern char** environ;

namespace {

// Runs the program to its end; true when it ended with status 0. A picture is shown with
// "--picture FILE".
bool RunProgram(const char* path, const char* picture = nullptr) {
    char* const argv[] = {const_cast<char*>(path),
                          const_cast<char*>(picture != nullptr ? "--picture" : nullptr),
                          const_cast<char*>(picture), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartUpBeside(benchmark::State& state, const char* picture) {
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
    bool ok = RunProgram(ZARVO_PROGRAM) && RunProgram(ZARVO_BARE_WINDOW, picture);
    bench::CRatio ratio(bench::EClock::Children);
    for (auto _ : state) {
        if (!ok) break;
        ratio.Run([&] { ok = RunProgram(ZARVO_PROGRAM) && ok; },
                  [&] { ok = RunProgram(ZARVO_BARE_WINDOW, picture) && ok; });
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
    const std::string logo = std::string(ZARVO_SAMPLE_DIR) + "/logo_1.png";
    StartUpBeside(state, logo.c_str());
}

BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUpBesideOnePicture)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
