// Key/value table loading beside the bare whole-file read of the same files (and beside the
// pair-by-pair store the table used to load with): a 4 MiB table of
// 20,000 pairs, and 1 MiB of text without "=" (every unit is part of one over-long key candidate,
// which the parse must still cross in linear time).
#include "bench/bench_ratio.h"
#include "engine/core/byte_buffer.h"
#include "engine/core/disk_file.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/utf_convert.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 20000;
constexpr size_t kTableBytes = 4u << 20;
constexpr size_t kTextBytes = 1u << 20;

struct STableFiles {
    std::string folder;
    std::string table;
    std::string text;
    int64_t tableBytes;
    int64_t textBytes;
};

void WriteUnits(const std::string& path, const std::u16string& units) {
    DI20::CGDiskFile f(0);
    const uint32_t bytes = static_cast<uint32_t>(units.size() * 2);
    if (!f.CreateA(path.c_str(), GENERIC_WRITE) || f.Write(units.data(), bytes) != bytes) std::abort();
}

// 20,000 lines "key_NNNNN=value..." of about 4 MiB together, in a scrambled order.
std::u16string TableText() {
    const size_t lineUnits = kTableBytes / 2 / kPairs;
    std::u16string text;
    text.reserve(kTableBytes / 2 + 64);
    for (int i = 0; i < kPairs; ++i) {
        const int k = static_cast<int>((static_cast<uint32_t>(i) * 7919u) % kPairs);
        std::u16string line = DI20::Utf8ToUtf16("key_" + std::to_string(100000 + k) + "=");
        while (line.size() + 2 < lineUnits)
            line += static_cast<char16_t>(u'a' + (line.size() + static_cast<size_t>(k)) % 26);
        text += line;
        text += u"\r\n";
    }
    return text;
}

// 1 MiB of words and line breaks without "=".
std::u16string PlainText() {
    std::u16string text;
    text.reserve(kTextBytes / 2);
    while (text.size() < kTextBytes / 2)
        text += text.size() % 80 == 78 ? u'\n' : static_cast<char16_t>(u'a' + text.size() % 23);
    return text;
}

const STableFiles& Files() {
    static const STableFiles files = [] {
        // Every run frees its table whole; the heap keeps that memory for the next run instead of
        // handing it back to the system and faulting it in again, so the runs time the loading and
        // not the system's page faults (both sides alike).
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        // Removed at exit: the folder is made before the files, so it goes after them.
        static testsupport::CTempFolder folder;
        const std::string pattern = folder.Make("table_bench");
        if (pattern.empty()) std::abort();
        const std::u16string table = TableText();
        const std::u16string text = PlainText();
        STableFiles f{pattern, pattern + "/table.loc", pattern + "/text.loc",
                      static_cast<int64_t>(table.size() * 2), static_cast<int64_t>(text.size() * 2)};
        WriteUnits(f.table, table);
        WriteUnits(f.text, text);
        return f;
    }();
    return files;
}

bool ReadAll(const std::string& path, DI20::CGByteBuffer& buffer) {
    DI20::CGDiskFile f(0);
    return f.OpenA(path.c_str(), GENERIC_READ, false) && f.ReadAll(buffer);
}

// The file loads through the table's own loader with the number of pairs expected.
bool LoadsPairs(const std::u16string& name, uint32_t expectedPairs) {
    auto* table = new DI20::CStrLocTable;
    const bool ok = table->LoadFile(name.c_str(), false) && table->GetCount() == expectedPairs;
    table->Release();
    return ok;
}

// The load beside its floor, the bare read of the same bytes; "ratio" is load / read.
void LoadTable(benchmark::State& state, const std::string& path, uint32_t expectedPairs) {
    const std::u16string name = DI20::Utf8ToUtf16(path);
    DI20::CGByteBuffer buffer;
    bench::CRatio ratio;
    bool ok = true;
    for (auto _ : state) {
        ratio.Run([&] { ok = ok && LoadsPairs(name, expectedPairs); },
                  [&] {
                      ok = ok && ReadAll(path, buffer);
                      benchmark::DoNotOptimize(buffer.GetData());
                  });
    }
    if (!ok) state.SkipWithError("the load or the read failed");
    ratio.Report(state);
}

// The same bytes stored pair by pair (each pair put at its sorted place as it is read, the way the
// table used to load) beside the load; "ratio" is how many times faster the load is.
void BM_TableLoad_VersusOneByOne(benchmark::State& state) {
    const std::u16string name = DI20::Utf8ToUtf16(Files().table);
    DI20::CGByteBuffer buffer;
    bench::CRatio ratio;
    bool ok = true;
    for (auto _ : state) {
        ratio.Run(
            [&] {
                auto* table = new DI20::CStrLocTable;
                ok = ok && ReadAll(Files().table, buffer);
                const auto* units = reinterpret_cast<const char16_t*>(buffer.GetData());
                const size_t count = buffer.GetSize() / 2;
                std::u16string key, value;
                for (size_t at = 0; at < count;) {
                    size_t equals = at, end = at;
                    while (equals < count && units[equals] != u'=')
                        ++equals;
                    end = equals;
                    while (end < count && units[end] != u'\r')
                        ++end;
                    if (end >= count) break;
                    key.assign(units + at, equals - at);
                    value.assign(units + equals + 1, end - equals - 1);
                    table->SetString(key.c_str(), value.c_str());
                    at = end + 2;
                }
                ok = ok && table->GetCount() == kPairs;
                table->Release();
            },
            [&] { ok = ok && LoadsPairs(name, kPairs); });
    }
    if (!ok) state.SkipWithError("a load failed");
    ratio.Report(state);
}

void BM_TableLoad_Pairs(benchmark::State& state) {
    LoadTable(state, Files().table, kPairs);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Files().tableBytes);
}
void BM_TableLoad_NoEquals(benchmark::State& state) {
    LoadTable(state, Files().text, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Files().textBytes);
}

} // namespace

BENCHMARK(BM_TableLoad_Pairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLoad_NoEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLoad_VersusOneByOne)->Unit(benchmark::kMillisecond);
