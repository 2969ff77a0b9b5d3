// The decoding workers: their number, their processor mask, and clips destroyed, restarted or
// handed out while the workers run.
#include "tests/platform/video/video_test_support.h"

#include "platform/win/threads.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>

using namespace video_test;

TEST(VideoWorkers, PoolGrowsAndShrinksAtRunTime) {
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = Open(manager, PlainClip().bytes);
    ASSERT_NE(clip, nullptr);
    clip->pause();
    struct Step {
        int asked;
        int running;
    };
    for (const Step s :
         {Step{1, 1}, Step{4, 4}, Step{2, 2}, Step{3, 3}, Step{0, 1}, Step{99, 16}, Step{1, 1}}) {
        SCOPED_TRACE(s.asked);
        manager.setNumWorkerThreads(s.asked);
        EXPECT_EQ(manager.getNumWorkerThreads(), s.running);
        clip->restart(); // the remaining workers still decode
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getFrameNumber(), 0);
        clip->popFrame();
    }
}

// The main thread is pinned to one processor; the workers it starts must not inherit the pin.
TEST(VideoWorkers, RunOnTheWholeProcessMask) {
    const uint64_t processMask = plat::GetProcessAffinityMask();
    if (std::popcount(processMask) < 2) GTEST_SKIP() << "one processor only";
    ASSERT_GE(plat::PinThreadToLowestCpu(), 0);
    SourceProbe probe;
    {
        TheoraVideoManager manager(2);
        TheoraVideoClip* clip = Open(manager, PlainClip().bytes, kTheoraOutputBGR, &probe);
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(WaitFrame(clip), nullptr);
    }
    plat::RestoreThreadAffinity();
    std::lock_guard lock(probe.mutex);
    ASSERT_FALSE(probe.workerMasks.empty());
    for (uint64_t mask : probe.workerMasks)
        EXPECT_EQ(mask, processMask);
}

// Clips opened and destroyed at once, restarted and seeked, while four workers decode them.
TEST(VideoWorkers, ClipsDestroyedWhileDecoding) {
    SourceProbe probe; // outlives the workers that read the source
    TheoraVideoManager manager(4);
    const video_fixture::Clip* encoded[] = {&PlainClip(), &TexturedClip(), &VorbisClip(), &TexturedClip()};
    for (int round = 0; round < 200; ++round) {
        TheoraVideoClip* clips[4];
        for (int i = 0; i < 4; ++i) {
            clips[i] =
                Open(manager, encoded[i]->bytes, i % 2 ? kTheoraOutputBGRX : kTheoraOutputBGR, &probe, 4);
            ASSERT_NE(clips[i], nullptr);
        }
        if (round % 4 == 1) clips[1]->seek(1.35f);
        if (round % 4 == 2) clips[3]->restart();
        if (round % 4 == 3) manager.update(0.5f);
        for (TheoraVideoClip* clip : clips)
            manager.destroyVideoClip(clip);
    }
    EXPECT_EQ(probe.deleted, 800);
}

// With two slots, one handed out and detached by a seek, the worker decodes only into the other.
TEST(VideoWorkers, HandedOutBufferIsNeverWritten) {
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = Open(manager, TexturedClip().bytes, kTheoraOutputBGR, nullptr, 2);
    ASSERT_NE(clip, nullptr);
    TheoraVideoFrame* first = WaitFrame(clip);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getFrameNumber(), 0);
    const size_t bytes = static_cast<size_t>(clip->getStride()) * clip->getHeight() * 3;
    const std::vector<unsigned char> copy(first->getBuffer(), first->getBuffer() + bytes);
    const unsigned char* held = first->getBuffer();

    clip->seek(0.85f);
    TheoraVideoFrame* next = WaitFrame(clip);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getFrameNumber(), 8);
    EXPECT_NE(next->getBuffer(), held);
    manager.update(0.1f); // frame 9 is due but has no free slot
    EXPECT_EQ(std::memcmp(held, copy.data(), bytes), 0);

    clip->popFrame(); // hands back both
    manager.update(0.0f);
    TheoraVideoFrame* after = WaitFrame(clip);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getFrameNumber(), 9);
}

TEST(VideoWorkers, ClipsOwnTheirSources) {
    SourceProbe probe;
    {
        TheoraVideoManager manager(1);
        TheoraVideoClip* clips[3];
        for (TheoraVideoClip*& clip : clips) {
            clip = Open(manager, PlainClip().bytes, kTheoraOutputBGR, &probe);
            ASSERT_NE(clip, nullptr);
        }
        manager.destroyVideoClip(clips[0]);
        EXPECT_EQ(probe.deleted, 1);

        // A clip of another manager is not this one's to destroy.
        TheoraVideoManager other(1);
        StartLogCapture();
        other.destroyVideoClip(clips[1]);
        EXPECT_EQ(CapturedLog().size(), 1u);
        TheoraVideoManager::setLogFunction(nullptr);
        EXPECT_EQ(probe.deleted, 1);
    }
    EXPECT_EQ(probe.deleted, 3); // the manager's destructor took the rest
}
