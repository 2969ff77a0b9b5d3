// The engine's quicksort beside std::sort on 1,000,000 int32 keys (random, sorted, all equal), each
// run timing both on a fresh copy. (The engine's CRC-32 is zlib's own: it has no benchmark here.)
#include "bench/bench_ratio.h"
#include "engine/core/quick_sort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr size_t kSortKeys = 1000000;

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
