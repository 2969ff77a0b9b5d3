// The engine's CRC-32 beside zlib's on the same 1 MiB buffer, and its quicksort beside std::sort on
// 1,000,000 int32 keys (random, sorted, all equal), each run timing both (the sorts on a fresh copy).
#include "bench/bench_ratio.h"
#include "engine/core/crc32.h"
#include "engine/core/quick_sort.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr size_t kCrcBytes = 1 << 20;
constexpr size_t kSortKeys = 1000000;

const std::vector<unsigned char>& CrcBuffer() {
    static const std::vector<unsigned char> buffer = [] {
        std::vector<unsigned char> b(kCrcBytes);
        std::mt19937 rng(1);
        for (auto& x : b)
            x = static_cast<unsigned char>(rng());
        return b;
    }();
    return buffer;
}

// Each run checksums the buffer with the engine's CRC-32 and with zlib's crc32, the floor (the same
// polynomial, table-driven, as every program that needs the sum calls it); "ratio" is engine / zlib.
void BM_Crc32(benchmark::State& state) {
    const auto& b = CrcBuffer();
    bench::CRatio ratio;
    uint32_t engine = 0;
    uLong zlib = 0;
    for (auto _ : state) {
        ratio.Run([&] { engine = DI20::Crc32(b.data(), static_cast<int32_t>(b.size())); },
                  [&] { zlib = crc32(0L, b.data(), static_cast<uInt>(b.size())); });
        benchmark::DoNotOptimize(engine);
        benchmark::DoNotOptimize(zlib);
    }
    if (engine != zlib) state.SkipWithError("the sums differ");
    ratio.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

enum EKeys {
    KEYS_RANDOM = 0,
    KEYS_SORTED = 1,
    KEYS_EQUAL = 2
};

std::vector<int32_t> MakeKeys(int64_t kind) {
    std::vector<int32_t> keys(kSortKeys);
    if (kind == KEYS_RANDOM) {
        std::mt19937 rng(2);
        for (auto& k : keys)
            k = static_cast<int32_t>(rng());
    } else if (kind == KEYS_SORTED) {
        std::iota(keys.begin(), keys.end(), 0);
    } else {
        std::fill(keys.begin(), keys.end(), 7);
    }
    return keys;
}

int32_t CompareKeys(const void* a, const void* b) {
    const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Each run sorts a fresh copy with the engine's quicksort and with std::sort, the floor; "ratio"
// is the quicksort's time over std::sort's.
template <class TSort>
void SortBesideStdSort(benchmark::State& state, TSort sort) {
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    std::vector<int32_t> work;
    bench::CRatio ratio;
    for (auto _ : state) {
        work = keys;
        ratio.Subject([&] {
            sort(work);
            benchmark::DoNotOptimize(work.data());
        });
        work = keys;
        ratio.Floor([&] {
            std::sort(work.begin(), work.end());
            benchmark::DoNotOptimize(work.data());
        });
    }
    ratio.Report(state, static_cast<long>(state.iterations()));
}

// The typed entry point, comparator inlined.
void BM_Sort_QuickSort(benchmark::State& state) {
    SortBesideStdSort(state, [](std::vector<int32_t>& v) {
        DI20::QuickSortItems(v.data(), v.size(),
                             [](int32_t x, int32_t y) { return x < y ? -1 : (x > y ? 1 : 0); });
    });
}

// The void* entry point, comparator through a function pointer.
void BM_Sort_QuickSortPointer(benchmark::State& state) {
    SortBesideStdSort(state, [](std::vector<int32_t>& v) {
        DI20::QuickSort(v.data(), v.size(), sizeof(int32_t), CompareKeys);
    });
}

} // namespace

BENCHMARK(BM_Crc32);
BENCHMARK(BM_Sort_QuickSort)
    ->ArgName("keys")
    ->Arg(KEYS_RANDOM)
    ->Arg(KEYS_SORTED)
    ->Arg(KEYS_EQUAL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_QuickSortPointer)
    ->ArgName("keys")
    ->Arg(KEYS_RANDOM)
    ->Arg(KEYS_SORTED)
    ->Arg(KEYS_EQUAL)
    ->Unit(benchmark::kMillisecond);
