// Must abort under AddressSanitizer with the suites' allocation cap: a test that allocates 1 GiB.
// Tests that claim a huge size is refused before allocating rely on this.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(Canary, AllocatesOneGibibyte) {
    volatile size_t size = size_t{1} << 30;
    std::vector<uint8_t> block(size);
    block[size - 1] = 1;
    EXPECT_EQ(block[size - 1], 1);
}
