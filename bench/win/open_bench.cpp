// Opening a data file by an engine name: the name as it stands on disk beside a name written in
// other letter case, which the layer finds through the folder's (1,000 entries) cached listing.
// Each run makes 100 opens of each.
#include "bench/bench_ratio.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kEntries = 1000;

// A folder of kEntries files under $TMPDIR, one of them "Textures_0500.png"; removed at exit.
const std::string& BenchFolder() {
    static testsupport::CTempFolder folder;
    if (folder.Root().empty()) {
        if (folder.Make("open_bench").empty()) std::abort();
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "Textures_%04d.png", i);
            folder.MakeFile(name, std::string(name));
        }
    }
    return folder.Root();
}

bool OpenAndClose(const char* name) {
    const int fd = plat::OpenFile(name, GENERIC_READ);
    if (fd < 0) return false;
    plat::CloseFile(fd);
    return true;
}

// Opens name beside the exact name's open, the floor; "ratio" is name's time / the exact open's.
void OpenByName(benchmark::State& state, const char* name) {
    if (!plat::SetCurrentFolder(BenchFolder().c_str())) {
        state.SkipWithError("no bench folder");
        return;
    }
    bench::CRatio ratio;
    bool ok = true;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int i = 0; i < 100; ++i)
                    ok = ok && OpenAndClose(name);
            },
            [&] {
                for (int i = 0; i < 100; ++i)
                    ok = ok && OpenAndClose("Textures_0500.png");
            });
    }
    if (!ok) state.SkipWithError("open failed");
    ratio.Report(state);
    state.SetItemsProcessed(state.iterations() * 100); // opens per second
}

void BM_OpenExactName(benchmark::State& state) {
    OpenByName(state, "Textures_0500.png");
}

void BM_OpenFoldedName(benchmark::State& state) {
    OpenByName(state, "TEXTURES_0500.PNG");
}

BENCHMARK(BM_OpenExactName);
BENCHMARK(BM_OpenFoldedName);

} // namespace
