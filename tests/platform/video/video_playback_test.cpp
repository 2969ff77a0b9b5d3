// The timer, the frame queue and the playback controls of a clip.
#include "tests/platform/video/video_test_support.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace video_test;

namespace {

// Copies stride × height × bytesPerPixel bytes, so the padding beyond the picture is compared too;
// for example, a stride of 64 and a height of 48 at 3 bytes give 9216 bytes.
std::vector<unsigned char> CopyOf(const TheoraVideoFrame* frame, const TheoraVideoClip* clip,
                                  int bytesPerPixel) {
    const size_t n = static_cast<size_t>(clip->getStride()) * clip->getHeight() * bytesPerPixel;
    return {frame->getBuffer(), frame->getBuffer() + n};
}

// The frames of a clip played from the start with the timer stepped by frame.
std::vector<std::vector<unsigned char>> PlayAll(const std::vector<unsigned char>& bytes) {
    std::vector<std::vector<unsigned char>> frames;
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, bytes);
    // A refused clip yields an empty vector; callers assert a size of 24 to catch it.
    if (!clip) return frames;
    // The timer goes to 0.05 s, inside frame 0's slot [0, 0.1); each later step of 0.1 s moves it
    // to the middle of the next slot.
    manager.update(0.05f);
    for (int k = 0; k < clip->getNumFrames(); ++k) {
        TheoraVideoFrame* frame = WaitFrame(clip);
        // A timeout or an out-of-order number ends the play, so index k of the result holds frame
        // k only for frames that came in order.
        if (!frame || frame->getFrameNumber() != k) break;
        // The 3 bytes per pixel match the BGR mode that Open uses by default.
        frames.push_back(CopyOf(frame, clip, 3));
        clip->popFrame();
        manager.update(0.1f);
    }
    return frames;
}

// Plays with the timer stepped by frame until the clip is done; the numbers of the frames shown.
std::vector<int> PlayUntilDone(TheoraVideoManager& manager, TheoraVideoClip* clip) {
    std::vector<int> numbers;
    manager.update(0.05f);
    // The guard caps the play at 1000 frames, so a clip that never reports done still returns.
    for (int guard = 0; guard < 1000; ++guard) {
        TheoraVideoFrame* frame = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // getNextFrame is tried before isDone, so a frame already queued is taken even when the
        // clip is done; done or 5 s without a frame leaves frame null and ends the play.
        while (!(frame = clip->getNextFrame()) && !clip->isDone() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!frame) break;
        numbers.push_back(frame->getFrameNumber());
        clip->popFrame();
        manager.update(0.1f);
    }
    return numbers;
}

// Reads the green of buffer pixel (30, 20) in a 3-byte layout; for the grey ramp B, G and R are
// equal, so green stands for the grey level compared with ExpectedGrey.
int CentreGrey(const TheoraVideoFrame* frame, const TheoraVideoClip* clip) {
    return PixelAt(frame, clip, 3, 30, 20).g;
}

} // namespace

TEST(VideoClipTimer, FreshPausedClipShowsTheFirstFrameOnly) {
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
    ASSERT_NE(clip, nullptr);
    // Pausing before any update leaves the timer at 0 s.
    clip->pause();
    EXPECT_TRUE(clip->isPaused());
    TheoraVideoFrame* frame = WaitFrame(clip); // the workers decode paused clips too
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
    clip->popFrame();
    // After frame 0 is popped, frame 1 at 0.1 s is not due at a timer of 0.
    EXPECT_EQ(clip->getNextFrame(), nullptr);
    // Playing, a full second would make ten frames due; paused, the timer does not move.
    manager.update(1.0f);
    EXPECT_EQ(clip->getNextFrame(), nullptr);
}

TEST(VideoClipTimer, LateFramesAreDroppedAndTheHeadHeldUntilPopped) {
    struct Case {
        float speed;
        float dt;
    };
    // Every case keeps speed × dt at 0.55 s, so the timer lands in frame 5's slot whatever the
    // speed.
    for (const Case c : {Case{1.0f, 0.55f}, Case{2.0f, 0.275f}, Case{0.5f, 1.1f}}) {
        SCOPED_TRACE(c.speed);
        TheoraVideoManager manager(1);
        TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
        ASSERT_NE(clip, nullptr);
        clip->setPlaybackSpeed(c.speed);
        manager.update(c.dt);
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getFrameNumber(), 5); // 0 to 4 are more than 0.1 s late
        // Repeated calls return the same head until it is popped.
        EXPECT_EQ(clip->getNextFrame(), frame);
        EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 5);
        clip->popFrame();
        EXPECT_EQ(clip->getNextFrame(), nullptr); // frame 6 is not due yet
    }
}

TEST(VideoClipControls, StopThenPlayStartsFromTheFirstFrame) {
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
    ASSERT_NE(clip, nullptr);
    manager.update(0.05f);
    // Plays frames 0 to 5 before stopping.
    for (int k = 0; k < 6; ++k) {
        ASSERT_NE(WaitFrame(clip), nullptr);
        clip->popFrame();
        manager.update(0.1f);
    }
    clip->stop();
    EXPECT_TRUE(clip->isPaused());
    clip->play();
    TheoraVideoFrame* frame = WaitFrame(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
    // ExpectedGrey(0) is 0, while a stale frame 6 would read about 56, so this tells the rewound
    // picture from a leftover one.
    EXPECT_LE(CentreGrey(frame, clip), 4);
}

TEST(VideoClipControls, RestartRewindsAndKeepsPlayOrPause) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        TheoraVideoManager manager(2);
        TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
        ASSERT_NE(clip, nullptr);
        // A timer of 0.75 s makes frame 7 (at 0.7 s) the first frame kept, since frame 6 at 0.6 s
        // is 0.15 s late.
        manager.update(0.75f);
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getFrameNumber(), 7);
        clip->popFrame();
        // Only the first pass pauses, so restart is checked against both states.
        if (paused) clip->pause();
        clip->restart();
        EXPECT_EQ(clip->isPaused(), paused);
        frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getFrameNumber(), 0);
        clip->popFrame();
        // 0.15 s takes a playing timer past frame 1's time of 0.1 s; a paused timer stays at 0.
        manager.update(0.15f);
        if (paused) {
            EXPECT_EQ(clip->getNextFrame(), nullptr);
        } else {
            frame = WaitFrame(clip);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getFrameNumber(), 1);
        }
    }
}

// A seek shows the frame at its time next, decoded from the keyframe before it: its pixels equal
// those of the same frame played from the start (inter frames need their references).
TEST(VideoClipControls, SeekShowsTheFrameAtItsTime) {
    struct Case {
        float seconds;
        int frame;
    };
    // Each time falls inside its frame's 0.1 s slot, e.g. 1.35 s inside [1.3, 1.4) for frame 13; a
    // negative time clamps to frame 0, and the order mixes forward and backward seeks.
    const Case seeks[] = {{1.35f, 13}, {0.8f, 8},  {0.05f, 0}, {2.35f, 23},
                          {-2.0f, 0},  {1.0f, 10}, {0.35f, 3}};
    for (const video_fixture::Clip* encoded : {&PlainClip(), &TexturedClip(), &VorbisClip()}) {
        // The reference comes from a separate manager playing from the start.
        const auto reference = PlayAll(encoded->bytes);
        ASSERT_EQ(reference.size(), 24u);
        SourceProbe probe; // outlives the workers that read the source
        TheoraVideoManager manager(2);
        TheoraVideoClip* clip = Open(manager, encoded->bytes, kTheoraOutputBGR, &probe);
        ASSERT_NE(clip, nullptr);
        for (const Case& s : seeks) {
            SCOPED_TRACE(s.seconds);
            clip->seek(s.seconds);
            TheoraVideoFrame* frame = WaitFrame(clip);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->getFrameNumber(), s.frame);
            // The whole buffer, padding included, must equal the frame reached by playing.
            EXPECT_EQ(CopyOf(frame, clip, 3), reference[s.frame]);
            clip->popFrame();
        }
        // A seek to a position at or past the end of the data counts as refused, so zero means
        // every seek landed inside the clip.
        EXPECT_EQ(probe.refusedSeeks, 0);
    }
}

// In a clip of several pages with inter frames, a seek reads on from the page before the keyframe,
// not from the start.
TEST(VideoClipControls, SeekStartsAtThePageBeforeTheKeyframe) {
    const video_fixture::Clip& encoded = TexturedClip();
    ASSERT_EQ(encoded.videoPages.size(), 10u); // two header pages, then three frames a page
    SourceProbe probe;
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, encoded.bytes, kTheoraOutputBGR, &probe);
    ASSERT_NE(clip, nullptr);
    // Waiting for the first frame has the clip decoding before the seek is made.
    ASSERT_NE(WaitFrame(clip), nullptr);
    clip->seek(1.35f);
    TheoraVideoFrame* frame = WaitFrame(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 13);
    // The lock is taken because workers may still be recording seeks on the probe.
    std::lock_guard lock(probe.mutex);
    ASSERT_FALSE(probe.seeks.empty());
    // Keyframe 12 starts after frame 11, which ends on the sixth page (three frames a page).
    EXPECT_EQ(probe.seeks.back(), encoded.videoPages[5]);
}

TEST(VideoClipControls, SeekPastTheEndClampsToTheEnd) {
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
    ASSERT_NE(clip, nullptr);
    // 9.0 s lies far past frame 23's time of 2.3 s.
    clip->seek(9.0f);
    std::vector<int> numbers;
    ASSERT_TRUE(WaitDone(clip, &numbers));
    // An empty list also passes; only a frame other than 23 fails.
    for (int n : numbers)
        EXPECT_EQ(n, 23);
}

// Seeks land while the workers are decoding the clip: the next frame is always the target.
TEST(VideoClipControls, SeekDuringDecodingNeverShowsAnEarlierFrame) {
    TheoraVideoManager manager(4);
    // Four workers and a queue of 4 frames.
    TheoraVideoClip* clip = Open(manager, TexturedClip().bytes, kTheoraOutputBGR, nullptr, 4);
    ASSERT_NE(clip, nullptr);
    for (int round = 0; round < 60; ++round) {
        // As 7 and 24 share no factor, every 24 rounds visit each frame once; round 5, for
        // example, targets 35 mod 24 = 11.
        const int target = (round * 7) % 24;
        SCOPED_TRACE(target);
        // The extra 0.05 s puts the seek in the middle of the slot, e.g. 1.15 s for frame 11.
        clip->seek(target / 10.0f + 0.05f);
        if (round % 3 == 0) continue; // seek again at once, with decoding under way
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->getFrameNumber(), target);
        clip->popFrame();
        // One step of 0.1 s makes the frame after the target due; frame 23 has none.
        manager.update(0.1f);
        if (target < 23) {
            frame = WaitFrame(clip);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->getFrameNumber(), target + 1);
            clip->popFrame();
        }
    }
}

TEST(VideoClipLooping, AutoRestartRepeatsWithoutAStall) {
    SourceProbe probe; // outlives the workers that read the source
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes, kTheoraOutputBGR, &probe);
    ASSERT_NE(clip, nullptr);
    clip->setAutoRestart(true);
    manager.update(0.05f);
    // 72 steps are three passes over the 24 frames, with the numbers wrapping by step % 24.
    for (int step = 0; step < 72; ++step) {
        SCOPED_TRACE(step);
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->getFrameNumber(), step % 24);
        if (step % 24 != 20) {
            EXPECT_NEAR(CentreGrey(frame, clip), ExpectedGrey(step % 24), 4);
        }
        clip->popFrame();
        // With auto restart the clip never reports done, even after frame 23.
        EXPECT_FALSE(clip->isDone());
        manager.update(0.1f);
    }
    // Every rewind must land inside the data.
    EXPECT_EQ(probe.refusedSeeks, 0);
}

TEST(VideoClipLooping, WithoutAutoRestartDoneOnceTheLastFrameIsPopped) {
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
    ASSERT_NE(clip, nullptr);
    manager.update(0.05f);
    for (int k = 0; k < 24; ++k) {
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->getFrameNumber(), k);
        EXPECT_FALSE(clip->isDone());
        // Frame 23 is kept out, so the clip must not be done yet.
        if (k < 23) clip->popFrame();
        manager.update(0.1f);
    }
    EXPECT_FALSE(clip->isDone()); // the last frame is still out
    clip->popFrame();
    // Popping the last frame lets the clip finish.
    EXPECT_TRUE(WaitDone(clip));
    // Switching looping on afterwards plays on from the start.
    clip->setAutoRestart(true);
    TheoraVideoFrame* frame = WaitFrame(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
}

TEST(VideoClipStreams, DuplicateFramesTakeNumbersButNoQueueEntry) {
    video_fixture::Options o;
    o.duplicates = {{5, 2}, {9, 1}}; // frames 6, 7 repeat 5; frame 12 repeats 11
    const video_fixture::Clip encoded = video_fixture::Encode(o);
    const std::vector<int> expected = encoded.frameNumbers;
    // 24 frames plus three repeats give 27 numbers.
    ASSERT_EQ(encoded.frames, 27);

    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, encoded.bytes);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getNumFrames(), 27);
    manager.update(0.05f);
    std::vector<int> shown;
    // One timer step is taken per frame number, repeats included, but a frame is waited for only
    // at numbers that carry a picture.
    for (int step = 0; step < 27; ++step) {
        const bool pictured = std::find(expected.begin(), expected.end(), step) != expected.end();
        if (pictured) {
            TheoraVideoFrame* frame = WaitFrame(clip);
            ASSERT_NE(frame, nullptr);
            shown.push_back(frame->getFrameNumber());
            if (step != 20) {
                EXPECT_NEAR(CentreGrey(frame, clip), ExpectedGrey(step), 4);
            }
            clip->popFrame();
        }
        manager.update(0.1f);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(WaitDone(clip));

    // A seek onto a repeated frame shows the picture it repeats.
    clip->seek(0.65f);
    TheoraVideoFrame* frame = WaitFrame(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 6);
    EXPECT_NEAR(CentreGrey(frame, clip), ExpectedGrey(5), 4);
}

TEST(VideoClipStreams, VorbisStreamBesideTheVideoChangesNoFrame) {
    const auto plain = PlayAll(PlainClip().bytes);
    ASSERT_EQ(plain.size(), 24u);
    // The frames must be byte-identical with and without the multiplexed Vorbis stream.
    EXPECT_EQ(PlayAll(VorbisClip().bytes), plain);
}

TEST(VideoClipStreams, FileCutInTheDataPlaysTheFramesPresent) {
    const video_fixture::Clip& encoded = TexturedClip();
    ASSERT_GE(encoded.videoPages.size(), 8u);
    for (const size_t page : {size_t{3}, size_t{6}}) {
        SCOPED_TRACE(page);
        // The file ends 200 bytes into the given video page.
        std::vector<unsigned char> cut(encoded.bytes.begin(),
                                       encoded.bytes.begin() + encoded.videoPages[page] + 200);
        TheoraVideoManager manager(1);
        TheoraVideoClip* clip = Open(manager, cut);
        ASSERT_NE(clip, nullptr);
        const int frames = clip->getNumFrames();
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, 24);
        // Only the frames present, numbered from 0 in order with none skipped, must come out.
        std::vector<int> expected(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            expected[i] = i;
        EXPECT_EQ(PlayUntilDone(manager, clip), expected);
        EXPECT_TRUE(clip->isDone());
    }
}

// A last page that claims more frames than the stream holds changes the reported numbers only.
TEST(VideoClipStreams, LyingLastGranuleChangesNumbersOnly) {
    struct Case {
        int64_t granule;
        int frames;
    };
    // In the first case the stored granule, 1000 shifted left by 6, is reported as 1000 frames; in
    // the second the count exceeds the int range and is reported as INT32_MAX.
    for (const Case c : {Case{int64_t{1000} << 6, 1000}, Case{int64_t{1} << 62, INT32_MAX}}) {
        SCOPED_TRACE(c.frames);
        std::vector<unsigned char> bytes = PlainClip().bytes;
        video_fixture::SetPageGranule(bytes, PlainClip().videoPages.back(), c.granule);
        TheoraVideoManager manager(1);
        TheoraVideoClip* clip = Open(manager, bytes);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getNumFrames(), c.frames);
        const std::vector<int> shown = PlayUntilDone(manager, clip);
        // The reported count does not change playback: exactly the 24 real frames come out,
        // starting at 0.
        ASSERT_EQ(shown.size(), 24u);
        EXPECT_EQ(shown.front(), 0);
    }
}
