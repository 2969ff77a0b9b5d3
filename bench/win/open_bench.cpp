// Opening a data file by an engine name: the name as it stands on disk beside a name written in
// other letter case, which makes the layer scan the folder (1,000 entries) for a folded match.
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

void OpenByName(benchmark::State& state, const char* name) {
    if (!plat::SetCurrentFolder(BenchFolder().c_str())) {
        state.SkipWithError("no bench folder");
        return;
    }
    for (auto _ : state) {
        const int fd = plat::OpenFile(name, GENERIC_READ);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        plat::CloseFile(fd);
    }
    state.SetItemsProcessed(state.iterations()); // opens per second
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
