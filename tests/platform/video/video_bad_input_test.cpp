// Files the kit refuses: no clip, one log line, and the source left with the caller.
#include "tests/platform/video/video_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace video_test;

namespace {

constexpr char kHeaderError[] = "Error parsing Theora stream headers.";
constexpr char kInvalid[] = "invalid theora stream";

std::vector<unsigned char> Prefix(size_t n) {
    const std::vector<unsigned char>& bytes = PlainClip().bytes;
    return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)};
}

// The plain clip with a header packet changed.
std::vector<unsigned char> Patched(std::function<void(int, std::vector<unsigned char>&)> patch) {
    video_fixture::Options o;
    o.patchHeader = std::move(patch);
    return video_fixture::Encode(o).bytes;
}

// Identification header fields (big-endian): frame width and height in 16-pixel blocks at 10 and
// 12, picture width and height at 14 and 17, picture x and y at 20 and 21, frame-rate numerator and
// denominator at 22 and 26.
std::vector<unsigned char> Ident(std::function<void(std::vector<unsigned char>&)> patch) {
    return Patched([patch](int index, std::vector<unsigned char>& packet) {
        if (index == 0) patch(packet);
    });
}

} // namespace

TEST(VideoClipBadInput, RefusedWithALogLine) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* log;
    };
    const std::vector<unsigned char> garbage = video_fixture::Garbage(5000, 12345);
    video_fixture::Options vorbisOnly;
    vorbisOnly.vorbisOnly = true;
    const std::vector<size_t>& pages = PlainClip().videoPages;
    const Case cases[] = {
        {"empty", {}, kInvalid},
        {"garbage", garbage, kInvalid},
        {"vorbis only", video_fixture::Encode(vorbisOnly).bytes, kInvalid},
        {"cut inside the first page", Prefix(20), kInvalid},
        {"identification header only", Prefix(pages[1]), kHeaderError},
        {"cut inside the setup header", Prefix(pages[1] + 40), kHeaderError},
        {"frame-rate numerator 0", Ident([](auto& p) { video_fixture::PutBits(p, 22, 4, 0); }), kHeaderError},
        {"frame-rate denominator 0", Ident([](auto& p) { video_fixture::PutBits(p, 26, 4, 0); }),
         kHeaderError},
        {"picture outside its frame", Ident([](auto& p) { video_fixture::PutBits(p, 20, 1, 10); }),
         kHeaderError},
        {"picture wider than 2048", Ident([](auto& p) {
             video_fixture::PutBits(p, 10, 2, 130);
             video_fixture::PutBits(p, 14, 3, 2050);
         }),
         kInvalid},
        {"picture taller than 2048", Ident([](auto& p) {
             video_fixture::PutBits(p, 12, 2, 130);
             video_fixture::PutBits(p, 17, 3, 2050);
         }),
         kInvalid},
        {"damaged setup header", Patched([](int index, std::vector<unsigned char>& packet) {
             if (index != 2) return;
             for (size_t i = 7; i < packet.size(); i += 3)
                 packet[i] ^= 0x5a;
         }),
         kHeaderError},
    };
    TheoraVideoManager manager(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLogCapture();
        SourceProbe probe;
        auto* source = new MemorySource(c.bytes, &probe);
        EXPECT_EQ(manager.createVideoClip(source, kTheoraOutputBGR), nullptr);
        EXPECT_EQ(CapturedLog(), std::vector<std::string>{c.log});
        EXPECT_EQ(probe.deleted, 0); // still the caller's
        delete source;
    }
    TheoraVideoManager::setLogFunction(nullptr);
}

TEST(VideoClipBadInput, BadArgumentsAreRefused) {
    TheoraVideoManager manager(1);
    StartLogCapture();
    EXPECT_EQ(manager.createVideoClip(nullptr, kTheoraOutputBGR), nullptr);
    SourceProbe probe;
    MemorySource source(PlainClip().bytes, &probe);
    for (const int mode : {0, 3, 6})
        EXPECT_EQ(manager.createVideoClip(&source, mode), nullptr);
    for (const int precached : {0, -1, 257}) {
        EXPECT_EQ(manager.createVideoClip(&source, kTheoraOutputBGR, precached), nullptr);
    }
    EXPECT_EQ(CapturedLog().size(), 7u);
    EXPECT_EQ(probe.deleted, 0);
    TheoraVideoManager::setLogFunction(nullptr);
}

namespace {

// Opens bytes with 256 frames queued after allowing the process only 256 MiB more address space:
// 0 when the clip was refused with one "no memory" log line.
int OpenUnderAddressLimit(const std::vector<unsigned char>& bytes) {
    TheoraVideoManager manager(1);
    StartLogCapture();
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    limit.rlim_max = RLIM_INFINITY;
    if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    TheoraVideoClip* clip = Open(manager, bytes, kTheoraOutputBGRX, nullptr, 256);
    const std::vector<std::string> log = CapturedLog();
    const bool logged = log.size() == 1 && log[0].find("no memory") != std::string::npos;
    return clip == nullptr && logged ? 0 : 1;
}

} // namespace

// A clip whose frame pool cannot be had (a 2048 x 2048 picture, 256 frames of 16 MiB, in a child
// process) is refused with a log line.
TEST(VideoClipBadInput, FramePoolThatCannotBeHadRefusesTheClip) {
    const std::vector<unsigned char> large = Ident([](auto& p) {
        video_fixture::PutBits(p, 10, 2, 129);
        video_fixture::PutBits(p, 12, 2, 129);
        video_fixture::PutBits(p, 14, 3, 2048);
        video_fixture::PutBits(p, 17, 3, 2048);
        video_fixture::PutBits(p, 20, 1, 0);
        video_fixture::PutBits(p, 21, 1, 0);
    });
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(OpenUnderAddressLimit(large)), testing::ExitedWithCode(0), "");
}
