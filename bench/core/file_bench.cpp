// Whole-file reads of a 16 MiB file through CGDiskFile::ReadAll, plain and scrambled, each beside a
// raw read() of the same file into a buffer of its size (and the plain unscrambling loop), and an open
// through nine search folders beside the plain search of nine held listings (below). The files live in
// a game's folders at the depth bench/game_folder.h states, removed at the end.
#include "bench/bench_ratio.h"
#include "bench/folded_listing.h"
#include "bench/game_folder.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kFileBytes = 16u << 20;

struct CBenchFiles {
    std::string program; // the program folder
    std::string plain;
    std::string scrambled;
};

const bool kDepthStated =
    bench::StateDataFileDepth("zarvo_file_bench_XXXXXX/Zarvo/Common/data/Folder8/Res_850.Dat");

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
        const std::string program = bench::MakeProgramFolder(folder, "file_bench");
        if (program.empty()) std::abort();
        CBenchFiles f{program, program + "/Common/data/plain.bin", program + "/Common/data/scrambled.bin"};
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

// The plain unscrambling loop: the content XORed with a repeating key of the engine's key length.
void XorWithRepeatingKey(uint8_t* content, size_t n) {
    static constexpr auto kKey = [] {
        std::array<uint8_t, DI20::kScrambleKeySize> key{};
        for (uint32_t k = 0; k < key.size(); ++k)
            key[k] = static_cast<uint8_t>(k * 7 + 1);
        return key;
    }();
    for (size_t at = 0; at < n; at += kKey.size()) {
        const size_t length = std::min<size_t>(kKey.size(), n - at);
        for (size_t k = 0; k < length; ++k)
            content[at + k] ^= kKey[k];
    }
}

// Each run reads the file whole through CGDiskFile::ReadAll (which opens, sizes, reads and, for a
// scrambled file, checks the header and unscrambles the content in place) beside the floor: open()
// and read() of the same file into a buffer of its size and, for the scrambled file, the content
// after the header XORed with a repeating key of the engine's key length in a plain loop. Each side
// runs once untimed first, so both buffers are made and their pages in place before the timing.
// "ratio" is ReadAll / floor.
void ReadAllBeside(benchmark::State& state, const std::string& path, bool scrambled) {
    const uint32_t header = scrambled ? DI20::GetScrambleHeaderSize() : 0;
    std::vector<uint8_t> raw(kFileBytes + header);
    DI20::CGByteBuffer buffer;
    bool ok = true;
    const auto readAll = [&] {
        DI20::CGDiskFile f(0);
        ok = f.OpenA(path.c_str(), GENERIC_READ, false) && f.ReadAll(buffer) && ok;
        benchmark::DoNotOptimize(buffer.GetData());
    };
    const auto floor = [&] {
        ok = RawReadAll(path, raw) == raw.size() && ok;
        if (scrambled) XorWithRepeatingKey(raw.data() + header, kFileBytes);
        benchmark::DoNotOptimize(raw.data());
    };
    readAll();
    floor();
    bench::CRatio ratio;
    for (auto _ : state)
        ratio.Run(readAll, floor);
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

// A game's data: nine search folders of 100 files (of 256 bytes) each under the program folder's Common/data,
// named in mixed letter case; the resource sits in the last one and is asked for in other letter
// case. Each run makes 100 opens through the search folders (CGDiskFile::OpenA with the search
// folders, the listings held by the file layer) beside 100 of each floor, the plain search of held
// listings, the same work done the honest way: its nine listings are read beforehand into hash
// maps (folded name to name on disk); each open folds the name, looks it up in each map in order
// until one holds it, opens the file, reads its first four bytes (where the engine's open looks for
// the scrambled-file tag) and closes it. The floors open by the joined absolute path with open()
// ("ratio") or through a held descriptor of the folder with openat() ("ratio_held", the least the
// kernel opens for); "ratio_open_only" sets the search beside the open() floor without the read of
// the tag, though every open must check for the tag. All four are timed in the same runs, in an
// order that turns from run to run.
void BM_Open_NineSearchFolders(benchmark::State& state) {
    static const std::string root = [] {
        const std::string program = Files().program;
        for (int f = 0; f < 9; ++f) {
            const std::string dir = program + "/Common/data/Folder" + std::to_string(f);
            std::filesystem::create_directories(dir);
            for (int i = 0; i < 100; ++i) {
                const std::string name = dir + "/Res_" + std::to_string(f * 100 + i) + ".Dat";
                // Content past the scramble header's length, so every tag read finds bytes.
                const std::string content(256, static_cast<char>('a' + i % 26));
                DI20::CGDiskFile out(0);
                if (!out.CreateA(name.c_str(), GENERIC_WRITE) ||
                    out.Write(content.data(), static_cast<uint32_t>(content.size())) != content.size())
                    std::abort();
            }
        }
        return program;
    }();
    if (!DI20::SetCurrentFolder(DI20::Utf8ToUtf16(root).c_str(), false)) {
        state.SkipWithError("no folder");
        return;
    }
    DI20::ClearSearchFolders();
    std::vector<std::string> folders;
    std::vector<int> held;
    std::vector<std::unordered_map<std::string, std::string>> listings;
    for (int f = 0; f < 9; ++f) {
        DI20::AddSearchFolder(DI20::Utf8ToUtf16("COMMON\\data\\folder" + std::to_string(f)).c_str());
        folders.push_back(root + "/Common/data/Folder" + std::to_string(f));
        held.push_back(open(folders.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        listings.push_back(bench::ReadFoldedListing(folders.back()));
    }
    const char* name = "RES_850.DAT";
    bool ok = std::find(held.begin(), held.end(), -1) == held.end();
    // Opens the file the held listings show (by its joined path, or through the held folder),
    // reads its tag when asked, and closes it.
    const auto plainSearch = [&](bool throughHeld, bool readTag) {
        for (int i = 0; i < 100; ++i) {
            const std::string folded = bench::Folded(name);
            int fd = -1;
            for (size_t f = 0; f < listings.size() && fd < 0; ++f) {
                const auto found = listings[f].find(folded);
                if (found == listings[f].end()) continue;
                fd = throughHeld ? openat(held[f], found->second.c_str(), O_RDONLY | O_CLOEXEC)
                                 : open((folders[f] + '/' + found->second).c_str(), O_RDONLY | O_CLOEXEC);
            }
            ok = ok && fd >= 0;
            if (fd < 0) continue;
            uint8_t tag[4];
            if (readTag) ok = ok && read(fd, tag, sizeof(tag)) >= 0;
            close(fd);
        }
    };
    bench::CRatio ratio;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                for (int i = 0; i < 100; ++i) {
                    DI20::CGDiskFile f(0);
                    ok = ok && f.OpenA(name, GENERIC_READ, true) && f.IsFoundInSearchFolder();
                }
            },
            [&] { plainSearch(false, true); }, [&] { plainSearch(true, true); },
            [&] { plainSearch(false, false); });
    }
    DI20::ClearSearchFolders();
    for (const int fd : held)
        if (fd >= 0) close(fd);
    if (!ok) state.SkipWithError("an open failed");
    ratio.Report(state);
    ratio.ReportFloor(state, "ratio_held", 2);
    ratio.ReportFloor(state, "ratio_open_only", 3);
}

BENCHMARK(BM_Open_NineSearchFolders);
BENCHMARK(BM_ReadAll_Plain);
BENCHMARK(BM_ReadAll_Scrambled);

} // namespace
