// The libFuzzer entry of one target, chosen at build time by ZARVO_FUZZ_NAME. The target's one-time
// set-up runs here before any input, so that no input (the empty one libFuzzer runs first among
// them) pays for it within its time cap. With ZARVO_FUZZ_WRITE_SEEDS=DIR set, the program writes
// the target's seeds into DIR and exits.
#include "tests/fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define ZARVO_FUZZ_JOIN2(a, b) a##b
#define ZARVO_FUZZ_JOIN(a, b) ZARVO_FUZZ_JOIN2(a, b)

void ZARVO_FUZZ_JOIN(FuzzSetUp_, ZARVO_FUZZ_NAME)();
int ZARVO_FUZZ_JOIN(FuzzOne_, ZARVO_FUZZ_NAME)(const uint8_t* data, size_t size);
void ZARVO_FUZZ_JOIN(FuzzSeeds_, ZARVO_FUZZ_NAME)(fuzz::SeedList& seeds);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    ZARVO_FUZZ_JOIN(FuzzSetUp_, ZARVO_FUZZ_NAME)();
    if (const char* folder = std::getenv("ZARVO_FUZZ_WRITE_SEEDS")) {
        fuzz::SeedList seeds;
        ZARVO_FUZZ_JOIN(FuzzSeeds_, ZARVO_FUZZ_NAME)(seeds);
        for (size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = std::string(folder) + "/seed_" + std::to_string(i);
            FILE* out = std::fopen(path.c_str(), "wb");
            const bool written =
                out && std::fwrite(seeds[i].data(), 1, seeds[i].size(), out) == seeds[i].size();
            if (out) std::fclose(out);
            if (!written) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ZARVO_FUZZ_JOIN(FuzzOne_, ZARVO_FUZZ_NAME)(data, size);
}
