// Opening a data file by an engine name (relative to the current folder), in a folder of 1,000
// entries whose listing the layer already holds (a warm folder):
// - BM_OpenExactName: the name as it stands on disk, beside the floor: a plain open() and close()
//   of the file's absolute path, the least any open of that file costs.
// - BM_OpenFoldedName: the name written in other letter case, beside the floor: the folded name
//   looked up in a std::unordered_map of the folder's listing (folded name to name on disk, read
//   beforehand as the layer's listing is), the path joined, then open() and close(). That is the
//   work a folded open cannot do without; the layer opens through the folder's held descriptor and
//   adds one look at the folder's status (is its listing still true) and the return of the
//   descriptor to blocking mode (it opens without waiting, in case a pipe took the file's place).
// Each run makes 100 opens of each. Then the first open in a folder whose listing the layer does
// not hold yet (a cold folder) beside the plain way to find a name in other letter case: one read
// of the folder, the first case variant in byte order opened.
#include "bench/bench_ratio.h"
#include "bench/folded_listing.h"
#include "platform/win/ascii_fold.h"
#include "platform/win/files.h"
#include "platform/win/path_resolve.h"
#include "platform/win/paths.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 1000;
constexpr const char* kOnDisk = "Textures_0500.png";

// A folder of kEntries files under $TMPDIR, one of them kOnDisk; removed at exit.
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

bool PlainOpenAndClose(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// 100 opens of name through the layer beside 100 of the floor; "ratio" is the layer's time / the
// floor's.
template <class TFloor>
void OpenByName(benchmark::State& state, const char* name, TFloor&& floor) {
    if (!plat::SetCurrentFolder(BenchFolder().c_str())) {
        state.SkipWithError("no bench folder");
        return;
    }
    bench::CRatio ratio;
    bool ok = OpenAndClose(name); // the layer's listing is read before the timed runs
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int i = 0; i < 100; ++i)
                    ok = ok && OpenAndClose(name);
            },
            [&] {
                for (int i = 0; i < 100; ++i)
                    ok = ok && floor();
            });
    }
    if (!ok) state.SkipWithError("open failed");
    ratio.Report(state);
    state.SetItemsProcessed(state.iterations() * 100); // opens per second
}

void BM_OpenExactName(benchmark::State& state) {
    const std::string path = BenchFolder() + '/' + kOnDisk;
    OpenByName(state, kOnDisk, [&] { return PlainOpenAndClose(path.c_str()); });
}

void BM_OpenFoldedName(benchmark::State& state) {
    const char* name = "TEXTURES_0500.PNG";
    const std::string& dir = BenchFolder();
    const std::unordered_map<std::string, std::string> listing = bench::ReadFoldedListing(dir);
    OpenByName(state, name, [&] {
        const auto found = listing.find(bench::Folded(name));
        if (found == listing.end()) return false;
        return PlainOpenAndClose((dir + '/' + found->second).c_str());
    });
}

// The floor of a cold open: the folder read once, the first entry (a regular file) equal to name
// but for ASCII letter case in byte order opened and closed.
bool OpenFirstCaseVariant(const std::string& dir, const char* name) {
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return false;
    std::string best;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_type != DT_REG || !plat::FoldedEqual(entry->d_name, name)) continue;
        if (best.empty() || best.compare(entry->d_name) > 0) best = entry->d_name;
    }
    closedir(folder);
    if (best.empty()) return false;
    const int fd = open((dir + '/' + best).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// 100 first opens of name in the folder, the layer's listing dropped before each (untimed), beside
// the floor; "ratio" is the layer's time / the floor's.
void BM_OpenColdFolder(benchmark::State& state) {
    const char* name = "TEXTURES_0500.PNG";
    if (!plat::SetCurrentFolder(BenchFolder().c_str())) {
        state.SkipWithError("no bench folder");
        return;
    }
    const std::string path = plat::ResolveFileForOpen(name);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        state.SkipWithError("the name does not resolve");
        return;
    }
    const std::string dir = path.substr(0, slash);
    bench::CRatio ratio;
    bool ok = true;
    bool floorFirst = false;
    const auto layer = [&] {
        for (int i = 0; i < 100; ++i) {
            plat::detail::ForgetFolderOf(path);
            ratio.Subject([&] { ok = ok && OpenAndClose(name); });
        }
    };
    const auto floor = [&] {
        ratio.Floor([&] {
            for (int i = 0; i < 100; ++i)
                ok = ok && OpenFirstCaseVariant(dir, name);
        });
    };
    for (auto _ : state) {
        if (floorFirst) floor();
        layer();
        if (!floorFirst) floor();
        floorFirst = !floorFirst;
    }
    if (!ok) state.SkipWithError("open failed");
    ratio.Report(state, static_cast<long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(BM_OpenExactName);
BENCHMARK(BM_OpenFoldedName);
BENCHMARK(BM_OpenColdFolder);

} // namespace
