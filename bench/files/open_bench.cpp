// Opening a data file by an engine name (relative to the current folder, the game's program
// folder), in a data folder of 1,000 entries whose listing the layer already holds (a warm folder),
// at the depth bench/game_folder.h states. Each beside two floors, timed in the same runs:
// - BM_OpenExactName: the name as it stands on disk. "ratio": beside a plain open() and close() of
//   the file's absolute path, what a program that knows the path pays; "ratio_held": beside
//   openat() through a held descriptor of the folder and close(), the least the kernel opens a
//   file for.
// - BM_OpenFoldedName: the name written in other letter case. The floors first look the folded
//   name up in a std::unordered_map of the folder's listing (folded name to name on disk, read
//   beforehand as the layer's listing is), then open as above (joining the path for open()). That
//   is the work a folded open cannot do without; the layer opens through the folder's held
//   descriptor and adds one look at its watches' notices (do the listing and the folder's path
//   still hold).
// Each run makes 100 opens of each. Then the first open in a folder whose listing the layer does
// not hold yet (a cold folder) beside the plain way to find a name in other letter case: one read
// of the folder, the first case variant in byte order opened.
#include "bench/bench_ratio.h"
#include "bench/folded_listing.h"
#include "bench/game_folder.h"
#include "platform/files/ascii_fold.h"
#include "platform/files/files.h"
#include "platform/files/path_resolve.h"
#include "platform/files/paths.h"
#include "platform/files/win_constants.h"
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
// The data folder, below the program folder.
constexpr const char* kDataFolder = "Common/data/textures";

const bool kDepthStated =
    bench::StateDataFileDepth("zarvo_open_bench_XXXXXX/Zarvo/Common/data/textures/Textures_0500.png");

// The data folder: kEntries files, one of them kOnDisk; removed at exit.
struct SBenchFolders {
    std::string program;
    std::string data;
};

const SBenchFolders& BenchFolders() {
    static testsupport::CTempFolder folder;
    static SBenchFolders folders;
    if (folders.program.empty()) {
        folders.program = bench::MakeProgramFolder(folder, "open_bench");
        if (folders.program.empty()) std::abort();
        folders.data = folders.program + "/" + kDataFolder;
        for (int i = 0; i < kEntries; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "Zarvo/%s/Textures_%04d.png", kDataFolder, i);
            folder.MakeFile(name, std::string(name));
        }
    }
    return folders;
}

// A descriptor of a folder, held for a benchmark's length.
class CHeldFolder {
public:
    explicit CHeldFolder(const std::string& dir)
        : m_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~CHeldFolder() {
        if (m_fd >= 0) close(m_fd);
    }
    CHeldFolder(const CHeldFolder&) = delete;
    CHeldFolder& operator=(const CHeldFolder&) = delete;
    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

bool OpenAndClose(const char* name) {
    const int fd = plat::OpenFile(name, GENERIC_READ);
    if (fd < 0) return false;
    plat::CloseFile(fd);
    return true;
}

// open() (at = AT_FDCWD and an absolute path) or openat() through a held folder, then close().
bool PlainOpenAndClose(int at, const char* path) {
    const int fd = openat(at, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// 100 opens of name (relative to the program folder) through the layer beside 100 of each floor:
// floor(at, joined) opens the file by its absolute path (at = AT_FDCWD, joined = true) or through
// the held data folder (at = its descriptor, joined = false). "ratio" is the layer's time / the
// plain open()'s, "ratio_held" the layer's time / the held descriptor's.
template <class TFloor>
void OpenByName(benchmark::State& state, const char* name, TFloor&& floor) {
    const SBenchFolders& folders = BenchFolders();
    const CHeldFolder held(folders.data);
    if (!plat::SetCurrentFolder(folders.program.c_str()) || held.Fd() < 0) {
        state.SkipWithError("no bench folder");
        return;
    }
    const std::string relative = std::string(kDataFolder) + "/" + name;
    bench::CRatio ratio;
    bool ok = OpenAndClose(relative.c_str()); // the layer's listing is read before the timed runs
    const auto floorRuns = [&](int at, bool joined) {
        return [&, at, joined] {
            for (int i = 0; i < 100; ++i)
                ok = ok && floor(at, joined);
        };
    };
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int i = 0; i < 100; ++i)
                    ok = ok && OpenAndClose(relative.c_str());
            },
            floorRuns(AT_FDCWD, true), floorRuns(held.Fd(), false));
    }
    if (!ok) state.SkipWithError("open failed");
    ratio.Report(state);
    ratio.ReportFloor(state, "ratio_held", 2);
    state.SetItemsProcessed(state.iterations() * 100); // opens per second
}

void BM_OpenExactName(benchmark::State& state) {
    const std::string path = BenchFolders().data + '/' + kOnDisk;
    OpenByName(state, kOnDisk,
               [&](int at, bool joined) { return PlainOpenAndClose(at, joined ? path.c_str() : kOnDisk); });
}

void BM_OpenFoldedName(benchmark::State& state) {
    const char* name = "TEXTURES_0500.PNG";
    const std::string& dir = BenchFolders().data;
    const std::unordered_map<std::string, std::string> listing = bench::ReadFoldedListing(dir);
    OpenByName(state, name, [&](int at, bool joined) {
        const auto found = listing.find(bench::Folded(name));
        if (found == listing.end()) return false;
        return PlainOpenAndClose(at, joined ? (dir + '/' + found->second).c_str() : found->second.c_str());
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
    return PlainOpenAndClose(AT_FDCWD, (dir + '/' + best).c_str());
}

// 100 first opens of name in the folder, the layer's listing dropped before each (untimed), beside
// the floor; "ratio" is the layer's time / the floor's.
void BM_OpenColdFolder(benchmark::State& state) {
    const char* name = "TEXTURES_0500.PNG";
    if (!plat::SetCurrentFolder(BenchFolders().data.c_str())) {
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
