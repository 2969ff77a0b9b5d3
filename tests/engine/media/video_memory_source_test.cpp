// The engine's in-memory data source for video clips.
#include "engine/core/disk_file.h"
#include "engine/media/sfv_memory_data_source.h"
#include "platform/files/win_constants.h"
#include "tests/engine/media/video_test_folder.h"

#include <gtest/gtest.h>

#include <numeric>

using DI20::CSFVMemoryDataSource;
using video_clip_test::Bytes;

namespace {

Bytes Counting(size_t n, unsigned char first = 0) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

Bytes ReadAllFrom(CSFVMemoryDataSource& source) {
    // Asks for 8 bytes more than the size so that a read stopping at the end of the data shows,
    // then trims to the count read. It reads from the current position, so callers load or seek to
    // 0 first.
    Bytes out(source.size() + 8);
    const int n = source.read(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Gives each test a fresh current folder, so the relative names passed to WriteFile and to Open
// refer to the same files.
class VideoMemorySourceFileTest : public video_clip_test::VideoFolder {};

} // namespace

TEST(VideoMemorySourceTest, ReadsSeeksAndDescribesItself) {
    CSFVMemoryDataSource source;
    // Counting(10, 100) gives 100..109, so offset 9 holds 109 for the check further down.
    const Bytes bytes = Counting(10, 100);
    ASSERT_TRUE(source.LoadFromMemory(bytes.data(), 10));
    EXPECT_EQ(source.repr(), "SFVMEM:");
    EXPECT_EQ(source.size(), 10u);
    EXPECT_EQ(source.tell(), 0u);

    unsigned char buffer[16] = {};
    EXPECT_EQ(source.read(buffer, 4), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(source.tell(), 4u);
    // A count beyond the bytes left gives the rest, then nothing.
    EXPECT_EQ(source.read(buffer, 16), 6);
    EXPECT_EQ(Bytes(buffer, buffer + 6), Bytes(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(source.read(buffer, 16), 0);
    EXPECT_EQ(source.tell(), 10u);

    source.seek(3);
    EXPECT_EQ(source.tell(), 3u);
    // The size itself, and anything beyond it, is refused.
    for (const uint64_t refused : {uint64_t{10}, uint64_t{11}, uint64_t{1} << 32, ~uint64_t{0}}) {
        source.seek(refused);
        EXPECT_EQ(source.tell(), 3u) << refused;
    }
    source.seek(9);
    EXPECT_EQ(source.read(buffer, 16), 1);
    EXPECT_EQ(buffer[0], 109);

    source.seek(0);
    EXPECT_EQ(source.read(buffer, 0), 0);
    // A negative count or a null buffer reads nothing and leaves the position where it was.
    EXPECT_EQ(source.read(buffer, -5), 0);
    EXPECT_EQ(source.read(nullptr, 5), 0);
    EXPECT_EQ(source.tell(), 0u);
}

TEST(VideoMemorySourceTest, LoadFromMemoryCopiesExactlyTheCount) {
    CSFVMemoryDataSource source;
    const Bytes first = Counting(32, 1);
    ASSERT_TRUE(source.LoadFromMemory(first.data(), 32));
    source.seek(20);

    // A shorter load replaces everything: exactly n bytes, read from the start.
    const Bytes second = Counting(8, 200);
    // Only 5 of the 8 bytes are taken. The position goes back to 0 even though it was 20 before.
    ASSERT_TRUE(source.LoadFromMemory(second.data(), 5));
    EXPECT_EQ(source.size(), 5u);
    EXPECT_EQ(source.tell(), 0u);
    EXPECT_EQ(ReadAllFrom(source), Bytes(second.begin(), second.begin() + 5));

    // The failed load still empties the source rather than keeping the 5 bytes.
    EXPECT_FALSE(source.LoadFromMemory(nullptr, 4));
    EXPECT_EQ(source.size(), 0u);
    EXPECT_TRUE(source.LoadFromMemory(second.data(), 0));
    EXPECT_EQ(source.size(), 0u);
    unsigned char byte = 0;
    EXPECT_EQ(source.read(&byte, 1), 0);
}

TEST_F(VideoMemorySourceFileTest, LoadFromFileReadsTheWholeFile) {
    const Bytes content = Counting(3000, 7);
    WriteFile("clip.ogv", content);
    WriteFile("empty.ogv", {});

    CSFVMemoryDataSource source;
    DI20::CGDiskFile closed(FILE_SHARE_READ);
    // A file that was never opened is refused.
    EXPECT_FALSE(source.LoadFromFile(closed));

    const Bytes old = Counting(16);
    ASSERT_TRUE(source.LoadFromMemory(old.data(), 16));
    DI20::CGDiskFile file(FILE_SHARE_READ);
    ASSERT_TRUE(file.Open(u"clip.ogv", GENERIC_READ, false));
    ASSERT_TRUE(source.LoadFromFile(file));
    EXPECT_EQ(source.size(), content.size());
    EXPECT_EQ(ReadAllFrom(source), content);

    DI20::CGDiskFile empty(FILE_SHARE_READ);
    ASSERT_TRUE(empty.Open(u"empty.ogv", GENERIC_READ, false));
    // An empty file is refused, and the 3000 bytes loaded before are dropped all the same.
    EXPECT_FALSE(source.LoadFromFile(empty));
    EXPECT_EQ(source.size(), 0u);
}
