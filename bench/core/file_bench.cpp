// Whole-file reads of a 16 MiB file through CGDiskFile::ReadAll, plain and scrambled, each beside a
// raw read() of the same file into a buffer of its size (and the plain unscrambling loop), and an open
// through nine search folders beside the plain search of nine held listings (below). The files live in a
// fresh folder under $TMPDIR, removed at the end.
#include "bench/bench_ratio.h"
#include "bench/folded_listing.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/win/win_constants.h"
#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kFileBytes = 16u << 20;

struct CBenchFiles {
    std::string folder;
    std::string plain;
    std::string scrambled;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& content, bool scrambled) {
    DI20::CGDiskFile f(0);
    f.SetScrambled(scrambled);
    if (!f.CreateA(path.c_str(), GENERIC_WRITE) ||
        f.Write(content.data(), static_cast<uint32_t>(content.size())) != content.size()) {
        std::abort();
    }
}

const CBenchFiles& Files() {
    static const CBenchFiles files = [] {
        DI20::InitScrambleTag();
        DI20::InitScrambleKey();
        DI20::InitScrambleSignature();
        // Removed at exit: the folder is made before the files, so it goes after them.
        static testsupport::CTempFolder folder;
        const std::string pattern = folder.Make("file_bench");
        if (pattern.empty()) std::abort();
        CBenchFiles f{pattern, pattern + "/plain.bin", pattern + "/scrambled.bin"};
        std::vector<uint8_t> content(kFileBytes);
        for (uint32_t i = 0; i < kFileBytes; ++i)
            content[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        WriteFile(f.plain, content, false);
        WriteFile(f.scrambled, content, true);
        return f;
    }();
    // Registered once the files exist, so it runs before they are destroyed.
    return files;
}

// Reads the whole file with open() and read() into the buffer (as large as the file); its size, 0
// when it does not read.
size_t RawReadAll(const std::string& path, std::vector<uint8_t>& buffer) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return got;
}

// Each run reads the file whole through CGDiskFile::ReadAll (which opens, sizes, reads and, for a
// scrambled file, checks the header and unscrambles the content in place) beside the floor: open()
// and read() of the same file into a buffer of its size and, for the scrambled file, the content
// after the header XORed with a repeating key of the engine's key length in a plain loop. "ratio" is
// ReadAll / floor.
void ReadAllBeside(benchmark::State& state, const std::string& path, bool scrambled) {
    const uint32_t header = scrambled ? DI20::GetScrambleHeaderSize() : 0;
    std::vector<uint8_t> raw(kFileBytes + header);
    uint8_t key[DI20::kScrambleKeySize];
    for (uint32_t k = 0; k < DI20::kScrambleKeySize; ++k)
        key[k] = static_cast<uint8_t>(k * 7 + 1);
    DI20::CGByteBuffer buffer;
    bench::CRatio ratio;
    bool ok = true;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                DI20::CGDiskFile f(0);
                ok = f.OpenA(path.c_str(), GENERIC_READ, false) && f.ReadAll(buffer) && ok;
                benchmark::DoNotOptimize(buffer.GetData());
            },
            [&] {
                ok = RawReadAll(path, raw) == raw.size() && ok;
                uint8_t* content = raw.data() + header;
                for (size_t at = 0; scrambled && at < kFileBytes; at += DI20::kScrambleKeySize) {
                    const size_t n = std::min<size_t>(DI20::kScrambleKeySize, kFileBytes - at);
                    for (size_t k = 0; k < n; ++k)
                        content[at + k] ^= key[k];
                }
                benchmark::DoNotOptimize(raw.data());
            });
    }
    if (!ok || buffer.GetSize() != kFileBytes) {
        state.SkipWithError("a read failed");
        return;
    }
    ratio.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}

void BM_ReadAll_Plain(benchmark::State& state) {
    ReadAllBeside(state, Files().plain, false);
}

void BM_ReadAll_Scrambled(benchmark::State& state) {
    ReadAllBeside(state, Files().scrambled, true);
}

// A game-like data folder: nine search folders of 100 files each under "Data", named in mixed
// letter case; the resource sits in the last one and is asked for in other letter case. Each run
// makes 100 opens through the search folders (CGDiskFile::OpenA with the search folders, the
// listings held by the file layer) beside 100 of the floor: the plain search over held listings,
// the same work done the honest way. Its nine listings are read beforehand into hash maps (folded
// name to name on disk); each open folds the name, looks it up in each map in order until one holds
// it, joins the path, makes one open(), reads the first four bytes (where the engine's open looks
// for the scrambled-file tag) and closes. That is the least a search of folders whose listings are
// held can do; the subject adds the checks that the listings it answered from are still true.
// "ratio" is search / floor; "ratio_open_only" sets the search beside the same floor without the
// read of the tag (timed in the same runs), though the engine's open makes three calls for it.
void BM_Open_NineSearchFolders(benchmark::State& state) {
    static const std::string root = [] {
        const std::string base = Files().folder + "/game";
        for (int f = 0; f < 9; ++f) {
            const std::string dir = base + "/Data/Folder" + std::to_string(f);
            std::filesystem::create_directories(dir);
            for (int i = 0; i < 100; ++i) {
                const std::string name = dir + "/Res_" + std::to_string(f * 100 + i) + ".Dat";
                DI20::CGDiskFile out(0);
                if (!out.CreateA(name.c_str(), GENERIC_WRITE)) std::abort();
            }
        }
        return base;
    }();
    if (!DI20::SetCurrentFolder(DI20::Utf8ToUtf16(root).c_str(), false)) {
        state.SkipWithError("no folder");
        return;
    }
    DI20::ClearSearchFolders();
    std::vector<std::string> folders;
    std::vector<std::unordered_map<std::string, std::string>> listings;
    for (int f = 0; f < 9; ++f) {
        DI20::AddSearchFolder(DI20::Utf8ToUtf16("DATA\\folder" + std::to_string(f)).c_str());
        folders.push_back(root + "/Data/Folder" + std::to_string(f));
        listings.push_back(bench::ReadFoldedListing(folders.back()));
    }
    const char* name = "RES_850.DAT";
    bool ok = true;
    // Opens the file the held listings show, reads its tag when asked, and closes it.
    const auto plainSearch = [&](bool readTag) {
        for (int i = 0; i < 100; ++i) {
            const std::string folded = bench::Folded(name);
            int fd = -1;
            for (size_t f = 0; f < listings.size() && fd < 0; ++f) {
                const auto found = listings[f].find(folded);
                if (found != listings[f].end())
                    fd = open((folders[f] + '/' + found->second).c_str(), O_RDONLY | O_CLOEXEC);
            }
            ok = ok && fd >= 0;
            if (fd < 0) continue;
            uint8_t tag[4];
            if (readTag) ok = ok && read(fd, tag, sizeof(tag)) >= 0;
            close(fd);
        }
    };
    bench::CRatio ratio;
    bench::CRatio openOnly;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int i = 0; i < 100; ++i) {
                    DI20::CGDiskFile f(0);
                    ok = ok && f.OpenA(name, GENERIC_READ, true) && f.IsFoundInSearchFolder();
                }
            },
            [&] { plainSearch(true); });
        openOnly.Floor([&] { plainSearch(false); });
    }
    DI20::ClearSearchFolders();
    if (!ok) state.SkipWithError("an open failed");
    ratio.Report(state);
    state.counters["ratio_open_only"] =
        openOnly.FloorSeconds() > 0 ? ratio.SubjectSeconds() / openOnly.FloorSeconds() : 0.0;
}

BENCHMARK(BM_Open_NineSearchFolders);
BENCHMARK(BM_ReadAll_Plain);
BENCHMARK(BM_ReadAll_Scrambled);

} // namespace
