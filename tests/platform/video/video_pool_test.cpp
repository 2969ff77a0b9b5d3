// Frame memory handed from a destroyed clip to the next one: only to a clip of the same frame
// layout, whose frames then come out byte for byte as in memory fresh from the system (the padding
// of a power-of-two stride blank).
#include "tests/platform/video/video_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace video_test;

namespace {

struct SLayout {
    int mode;
    int precached;
    bool pow2Stride;
};

size_t FrameBytes(const TheoraVideoClip* clip, int mode) {
    return static_cast<size_t>(clip->getStride()) * clip->getHeight() * (mode == kTheoraOutputBGRX ? 4 : 3);
}

// The whole first frame (padding included) of the textured clip opened in manager; where, its address.
std::vector<unsigned char> FirstFrame(TheoraVideoManager& manager, const SLayout& layout,
                                      const unsigned char** where = nullptr) {
    TheoraVideoClip* clip = manager.createVideoClip(new MemorySource(TexturedClip().bytes), layout.mode,
                                                    layout.precached, layout.pow2Stride);
    if (!clip) return {};
    std::vector<unsigned char> bytes;
    if (TheoraVideoFrame* frame = WaitFrame(clip)) {
        bytes.assign(frame->getBuffer(), frame->getBuffer() + FrameBytes(clip, layout.mode));
        if (where) *where = frame->getBuffer();
        clip->popFrame();
    }
    manager.destroyVideoClip(clip);
    return bytes;
}

} // namespace

TEST(VideoFramePool, NextClipGetsTheMemoryOnlyOfItsOwnLayout) {
    // 60 x 40 pictures: 16 frames of 180-byte rows fill as many bytes as 15 of padded 192-byte rows,
    // and 16 of 192 as many as 12 of 256.
    const struct {
        SLayout first, second;
        bool sameLayout;
    } cases[] = {
        {{kTheoraOutputBGR, 16, false}, {kTheoraOutputBGR, 16, false}, true},
        {{kTheoraOutputBGRX, 4, true}, {kTheoraOutputBGRX, 4, true}, true},
        {{kTheoraOutputBGR, 16, false}, {kTheoraOutputBGR, 15, true}, false},
        {{kTheoraOutputBGR, 16, true}, {kTheoraOutputBGRX, 12, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("modes " + std::to_string(c.first.mode) + " " + std::to_string(c.second.mode) +
                     " frames " + std::to_string(c.first.precached) + " " +
                     std::to_string(c.second.precached));
        TheoraVideoManager fresh(1);
        const std::vector<unsigned char> want = FirstFrame(fresh, c.second);
        ASSERT_FALSE(want.empty());

        // The first clip writes its frames through its slots, then is destroyed.
        TheoraVideoManager manager(1);
        const unsigned char* firstSlot = nullptr;
        TheoraVideoClip* first = manager.createVideoClip(new MemorySource(TexturedClip().bytes), c.first.mode,
                                                         c.first.precached, c.first.pow2Stride);
        ASSERT_NE(first, nullptr);
        TheoraVideoFrame* frame = WaitFrame(first);
        ASSERT_NE(frame, nullptr);
        firstSlot = frame->getBuffer();
        first->popFrame();
        manager.update(10.0f); // every frame due: the worker goes on through the slots
        ASSERT_TRUE(WaitDone(first));
        manager.destroyVideoClip(first);

        const unsigned char* where = nullptr;
        EXPECT_EQ(FirstFrame(manager, c.second, &where), want);
        if (c.sameLayout) {
            EXPECT_EQ(where, firstSlot); // the same memory
        }
    }
}
