// Every fuzz target in the ordinary suite: the seeds its writers make load, every cut of a seed is
// refused or read without a sanitizer finding, and every saved input under tests/fuzz/crashes/<name>
// (inputs that once found a fault) replays cleanly. Whatever a target draws is drawn inside a scene,
// as the game draws its frames: the device refuses a draw outside one, which would leave the drawing
// code untried and the log full.
#include "platform/gfx/gfx_hooks.h"
#include "tests/fuzz/fuzz_list.h"
#include "tests/fuzz/fuzz_target.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct STarget {
    const char* name;
    void (*setUp)();
    int (*one)(const uint8_t*, size_t);
    void (*seeds)(fuzz::SeedList&);
};

#define ZARVO_FUZZ_ROW(name) {#name, FuzzSetUp_##name, FuzzOne_##name, FuzzSeeds_##name},
const STarget kTargets[] = {ZARVO_FUZZ_TARGET_LIST(ZARVO_FUZZ_ROW)};
#undef ZARVO_FUZZ_ROW

namespace fs = std::filesystem;

constexpr size_t kCutBudget = 25000;

std::atomic<int> g_outOfSceneDraws{0};

// The drawing layer's lines go on to standard error as they would; draws outside a scene are counted.
void CountOutOfSceneDraws(void*, const char* line) {
    if (std::strstr(line, "called outside BeginScene/EndScene")) ++g_outOfSceneDraws;
    std::fprintf(stderr, "%s\n", line);
}

// Each case starts as the target's fuzz program does: its one-time set-up made first.
class FuzzReplay : public testing::TestWithParam<STarget> {
protected:
    void SetUp() override {
        g_outOfSceneDraws = 0;
        plat::SetGfxLogSink(CountOutOfSceneDraws, nullptr);
        GetParam().setUp();
    }
    void TearDown() override {
        plat::SetGfxLogSink(nullptr, nullptr);
        EXPECT_EQ(g_outOfSceneDraws.load(), 0) << GetParam().name << " drew outside a scene";
    }
};

TEST_P(FuzzReplay, SeedsAndTheirCutsReadCleanly) {
    const STarget& target = GetParam();
    fuzz::SeedList seeds;
    target.seeds(seeds);
    ASSERT_FALSE(seeds.empty()) << target.name << " makes no seed";
    // Every cut of a small seed, evenly spaced cuts of a large one; a target with many seeds (a
    // level per registered class) spaces its cuts wider so that it reads at most about
    // kCutBudget of them.
    const auto stepOf = [](const fuzz::Bytes& seed) { return seed.size() <= 2048 ? 1 : seed.size() / 64; };
    size_t cuts = 0;
    for (const fuzz::Bytes& seed : seeds)
        cuts += seed.size() / stepOf(seed);
    const size_t spread = cuts / kCutBudget + 1;
    for (const fuzz::Bytes& seed : seeds) {
        EXPECT_EQ(target.one(seed.data(), seed.size()), 0);
        const size_t step = stepOf(seed) * spread;
        for (size_t cut = 0; cut < seed.size(); cut += step) {
            const fuzz::Bytes part(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(cut));
            target.one(part.data(), part.size());
        }
    }
}

TEST_P(FuzzReplay, SavedInputsReplay) {
    const STarget& target = GetParam();
    const char* source = std::getenv("ZARVO_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "ZARVO_SOURCE_DIR is not set";
    const fs::path folder = fs::path(source) / "tests" / "fuzz" / "crashes" / target.name;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const fuzz::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(target.one(bytes.data(), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<STarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

int main(int argc, char** argv) {
    fuzz::QuietEngine();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
