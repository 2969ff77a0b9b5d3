// The engine's video clips: the shared manager and its users, opening clips from files, the
// registry guard, and frames, play, pause, stop and restart by clip.
#include "engine/media/video_clips.h"
#include "tests/engine/media/video_test_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace DI20;
using namespace video_clip_test;

namespace {

// Fragments of log lines that the refused-file cases search for in the engine log.
constexpr char kHeaderError[] = "Error parsing Theora stream headers.";
constexpr char kInvalidStream[] = "invalid theora stream";

// Counts its own acquisitions, so TearDown can give back exactly as many as the test took and then
// expect the shared manager to be gone.
class VideoClipsTest : public VideoFolder {
protected:
    // Releasing every outstanding user must destroy the manager. That happens before VideoFolder's
    // teardown removes the folder holding the clip files.
    void TearDown() override {
        while (m_nUsers > 0)
            Release();
        EXPECT_EQ(GetVideoManager(), nullptr);
        VideoFolder::TearDown();
    }

    void Acquire() {
        AcquireVideoManager();
        ++m_nUsers;
    }
    void Release() {
        ReleaseVideoManager();
        --m_nUsers;
    }

    // Advances the shared manager's clock by dt seconds. The ASSERT only leaves this helper, not
    // the calling test.
    static void Update(float dt) {
        ASSERT_NE(GetVideoManager(), nullptr);
        GetVideoManager()->update(dt);
    }

    // Opens a file holding the plain clip.
    TheoraVideoClip* OpenPlain(bool fourBytePixels = false, const char* name = "plain.ogv") {
        // Writes the plain clip under the given name and returns null when OpenVideoClip refuses
        // it.
        WriteFile(name, PlainClip().bytes);
        CGVideoClipInfo info;
        if (!OpenVideoClip(Wide(name).c_str(), fourBytePixels, info)) return nullptr;
        return info.pClip;
    }

    // The user's closing sequence.
    static bool Close(TheoraVideoClip* clip) {
        // The registration check keeps an unknown or already-closed pointer away from
        // destroyVideoClip. The index is looked up before the clip is destroyed, and then the
        // entry at that index is removed.
        if (!IsVideoClipRegistered(clip) || !GetVideoManager()) return false;
        const int32_t index = FindVideoClip(clip);
        GetVideoManager()->destroyVideoClip(clip);
        return RemoveVideoClipAt(index);
    }

    // The number of the next due frame, -2 when none comes within the wait.
    static int NextFrame(TheoraVideoClip* clip, int bytesPerPixel = 3) {
        // -2 is returned when WaitFrame gives up, and no real frame number has that value (the
        // plain clip's frames are 0 to 23).
        CGVideoFrameInfo frame;
        if (!WaitFrame(clip, frame)) return -2;
        return NameFrame(frame, bytesPerPixel);
    }

    int m_nUsers = 0;
};

// Every field at zero or null: a refused open must wipe whatever the caller put in the info.
bool IsClear(const CGVideoClipInfo& info) {
    return !info.pClip && info.nWidth == 0 && info.nHeight == 0 && info.nFrameCount == 0 &&
           info.nFrameRate == 0 && info.fDuration == 0.0f;
}

// The red frame has its own colour. Any other frame is an even grey rounded from 1.164·8·frame,
// e.g. frame 10 gives 1.164·80 = 93.12, so 93.
Bgr ExpectedColour(int frame) {
    if (frame == kRedFrame) return {0, 0, 254};
    const int grey = static_cast<int>(std::lround(1.164 * 8.0 * frame));
    return {grey, grey, grey};
}

// Compares each of the three channels within the tolerance and labels any failure with the
// position checked.
void ExpectNear(Bgr got, Bgr want, int tolerance, const char* where) {
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
}

} // namespace

// Opening before any user has acquired the manager fails and still clears the info. After that,
// the worker-thread count follows the number of users.
TEST_F(VideoClipsTest, UsersShareOneManagerWithUpToFourThreads) {
    WriteFile("plain.ogv", PlainClip().bytes);
    CGVideoClipInfo info;
    EXPECT_EQ(GetVideoManager(), nullptr);
    EXPECT_FALSE(OpenVideoClip(u"plain.ogv", false, info));
    EXPECT_TRUE(IsClear(info));

    // The fifth user still gets 4 threads: the count stops at four.
    const int threadsByUsers[] = {1, 2, 3, 4, 4};
    for (const int threads : threadsByUsers) {
        Acquire();
        ASSERT_NE(GetVideoManager(), nullptr);
        EXPECT_EQ(GetVideoManager()->getNumWorkerThreads(), threads) << m_nUsers << " users";
    }
    TheoraVideoManager* manager = GetVideoManager();
    // Each release keeps the same manager object, and its threads drop with the user count, from 4
    // users down to 1.
    const int threadsAfterRelease[] = {4, 3, 2, 1};
    for (const int threads : threadsAfterRelease) {
        Release();
        ASSERT_EQ(GetVideoManager(), manager);
        EXPECT_EQ(manager->getNumWorkerThreads(), threads) << m_nUsers << " users";
    }

    // The last user takes the manager and every clip still open with it.
    ASSERT_TRUE(OpenVideoClip(u"plain.ogv", false, info));
    TheoraVideoClip* clip = info.pClip;
    EXPECT_TRUE(IsVideoClipRegistered(clip));
    Release();
    EXPECT_EQ(GetVideoManager(), nullptr);
    EXPECT_FALSE(IsVideoClipRegistered(clip));
    EXPECT_FALSE(PlayVideoClip(clip));
    EXPECT_FALSE(OpenVideoClip(u"plain.ogv", false, info));
    EXPECT_TRUE(IsClear(info));

    // A release without any user leaves the count at 0: the next user is the first again.
    ReleaseVideoManager();
    EXPECT_EQ(GetVideoManager(), nullptr);
    Acquire();
    ASSERT_NE(GetVideoManager(), nullptr);
    EXPECT_EQ(GetVideoManager()->getNumWorkerThreads(), 1);
    // This clip stays open; TearDown's single release is expected to take it together with the
    // manager.
    EXPECT_TRUE(OpenVideoClip(u"plain.ogv", false, info));
}

// Every layout is 60×40 with 24 frames. The frame rate is reported as a whole number: 30000/1001 ≈
// 29.97 becomes 29. The duration is 24 frames over the true rate: 24·1001/30000 ≈ 0.8008 s,
// against 24/10 = 2.4 s for the plain clip.
TEST_F(VideoClipsTest, InfoAndFirstFrameOfEachLayout) {
    video_fixture::Options ntsc;
    ntsc.fpsNum = 30000;
    ntsc.fpsDen = 1001;
    struct Case {
        const char* name;
        const video_fixture::Clip& clip;
        bool fourBytePixels;
        int32_t frameRate;
        float duration;
    };
    // Encoded once before the array, because each Case holds only a reference to its clip.
    const video_fixture::Clip ntscClip = video_fixture::Encode(ntsc);
    const Case cases[] = {
        {"3-byte pixels", PlainClip(), false, 10, 2.4f},
        {"4-byte pixels", PlainClip(), true, 10, 2.4f},
        {"29.97 frames a second", ntscClip, false, 29, 24.0f * 1001.0f / 30000.0f},
    };
    Acquire();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("clip.ogv", c.clip.bytes);
        CGVideoClipInfo info;
        ASSERT_TRUE(OpenVideoClip(u"clip.ogv", c.fourBytePixels, info));
        EXPECT_TRUE(IsVideoClipRegistered(info.pClip));
        EXPECT_EQ(info.nWidth, 60);
        EXPECT_EQ(info.nHeight, 40);
        EXPECT_EQ(info.nFrameCount, 24);
        EXPECT_EQ(info.nFrameRate, c.frameRate);
        EXPECT_NEAR(info.fDuration, c.duration, 1e-4);

        // A new clip plays; its first frame is due at once.
        CGVideoFrameInfo frame;
        ASSERT_TRUE(WaitFrame(info.pClip, frame));
        EXPECT_EQ(frame.nWidth, 60);
        EXPECT_EQ(frame.nHeight, 40);
        // The stride is counted in pixels, not bytes: it is 60 for both the 3-byte and the 4-byte
        // layout.
        EXPECT_EQ(frame.nStride, 60);
        ASSERT_NE(frame.pPixels, nullptr);
        const int bpp = c.fourBytePixels ? 4 : 3;
        EXPECT_EQ(NameFrame(frame, bpp), 0);
        ExpectNear(PixelAt(frame, bpp, 59, 39), ExpectedColour(0), 8, "last pixel");
        if (c.fourBytePixels) {
            // In the 4-byte layout every fourth byte is alpha, and all 2400 pixels must have it at
            // 255.
            int opaque = 0;
            for (int i = 0; i < frame.nStride * frame.nHeight; ++i)
                opaque += frame.pPixels[i * 4 + 3] == 255;
            EXPECT_EQ(opaque, 60 * 40);
        }
        // Hands the frame back and closes the clip, so the next case reopens clip.ogv with a clip
        // of its own.
        EXPECT_TRUE(PopVideoClipFrame(info.pClip));
        EXPECT_TRUE(Close(info.pClip));
    }
}

TEST_F(VideoClipsTest, FramesComeInOrderWithTheirColours) {
    Acquire();
    for (const bool fourBytePixels : {false, true}) {
        SCOPED_TRACE(fourBytePixels ? "4-byte pixels" : "3-byte pixels");
        const int bpp = fourBytePixels ? 4 : 3;
        TheoraVideoClip* clip = OpenPlain(fourBytePixels);
        ASSERT_NE(clip, nullptr);
        // After this step the clock reads 0.05 + 0.1k when frame k is awaited, halfway between k's
        // due time and the next one's. That keeps each check clear of a frame boundary.
        Update(0.05f); // frame k is due from 0.1 k on: the timer stays between two frames
        for (int k = 0; k < 24; ++k) {
            SCOPED_TRACE(k);
            CGVideoFrameInfo frame;
            ASSERT_TRUE(WaitFrame(clip, frame));
            ASSERT_EQ(NameFrame(frame, bpp), k);
            // The picture's edges show the frame too, never the white outside it.
            ExpectNear(PixelAt(frame, bpp, 0, 20), ExpectedColour(k), 8, "left edge");
            ExpectNear(PixelAt(frame, bpp, 59, 20), ExpectedColour(k), 8, "right edge");
            ExpectNear(PixelAt(frame, bpp, 30, 0), ExpectedColour(k), 8, "top edge");
            ExpectNear(PixelAt(frame, bpp, 30, 39), ExpectedColour(k), 8, "bottom edge");
            // The same frame until it is handed back.
            CGVideoFrameInfo again;
            ASSERT_TRUE(GetVideoClipFrame(clip, again));
            // Asking again before the pop returns the same pixel buffer, not a newer frame.
            EXPECT_EQ(again.pPixels, frame.pPixels);
            ASSERT_TRUE(PopVideoClipFrame(clip));
            Update(0.1f);
        }
        // Once all 24 frames are popped, nothing else is queued.
        CGVideoFrameInfo none;
        EXPECT_FALSE(GetVideoClipFrame(clip, none));
        EXPECT_TRUE(Close(clip));
    }
}

TEST_F(VideoClipsTest, UnknownAndClosedClipsAreRefusedWithoutTouchingThem) {
    Acquire();
    TheoraVideoClip* closed = OpenPlain();
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(Close(closed));
    TheoraVideoClip* open = OpenPlain();
    ASSERT_NE(open, nullptr);
    // The closed clip has left the registry, so the one open clip is at index 0.
    EXPECT_EQ(FindVideoClip(open), 0);

    // Touching any of these would crash or trip the address checker.
    TheoraVideoClip* const refused[] = {closed, reinterpret_cast<TheoraVideoClip*>(uintptr_t{0x10}), nullptr};
    // Each call is paired with its name for the failure message. The lambdas wrap the calls that
    // need an out parameter or cannot be named directly as a function pointer.
    const std::pair<const char*, std::function<bool(TheoraVideoClip*)>> calls[] = {
        {"GetVideoClipFrame",
         [](TheoraVideoClip* c) {
             CGVideoFrameInfo frame;
             return GetVideoClipFrame(c, frame);
         }},
        {"PopVideoClipFrame", PopVideoClipFrame},
        {"PlayVideoClip", PlayVideoClip},
        {"PauseVideoClip", PauseVideoClip},
        {"StopVideoClip", StopVideoClip},
        {"RestartVideoClip", RestartVideoClip},
        {"IsVideoClipRegistered", [](TheoraVideoClip* c) { return IsVideoClipRegistered(c); }},
    };
    for (TheoraVideoClip* clip : refused) {
        for (const auto& [name, call] : calls)
            EXPECT_FALSE(call(clip)) << name;
        EXPECT_EQ(FindVideoClip(clip), -1);
    }
    // There is a single entry, so index 1 is already past the end.
    EXPECT_FALSE(RemoveVideoClipAt(1));
    EXPECT_FALSE(RemoveVideoClipAt(-1));
    EXPECT_TRUE(IsVideoClipRegistered(open));
    EXPECT_TRUE(Close(open));
}

// Per the cases, a request for name.ogv also finds a file stored as name.vd, both directly and
// inside the "videos" search folder added before the manager is acquired.
TEST_F(VideoClipsTest, FilesOpenByNameShippedNameOrSearchFolder) {
    struct Case {
        const char* name;
        const char* written; // null: nothing written
        const char16_t* opened;
        bool found;
    };
    const Case cases[] = {
        {"as written", "intro.ogv", u"intro.ogv", true},
        {"shipped name only", "movie.vd", u"movie.ogv", true},
        {"in a search folder", "videos/scene.ogv", u"scene.ogv", true},
        {"shipped name in a search folder", "videos/hub.vd", u"hub.ogv", true},
        {"missing", nullptr, u"missing.ogv", false},
        {"empty name", nullptr, u"", false},
        {"no name", nullptr, nullptr, false},
    };
    ASSERT_TRUE(AddSearchFolder(u"videos"));
    Acquire();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written) WriteFile(c.written, PlainClip().bytes);
        CGVideoClipInfo info;
        // Set to a non-zero value, so a failed open is seen to clear it and a successful one to
        // overwrite it with 60.
        info.nWidth = 7;
        EXPECT_EQ(OpenVideoClip(c.opened, false, info), c.found);
        if (!c.found) {
            EXPECT_TRUE(IsClear(info));
            continue;
        }
        EXPECT_EQ(info.nWidth, 60);
        EXPECT_EQ(NextFrame(info.pClip), 0);
        EXPECT_TRUE(Close(info.pClip));
    }
    // Only the missing-file case is checked for its message, which quotes the requested name.
    EXPECT_NE(LogText().find("OpenVideoClip: cannot open \"missing.ogv\""), std::string::npos) << LogText();
}

TEST_F(VideoClipsTest, RefusedFilesLeaveTheInfoClearAndSayWhy) {
    const Bytes garbage = video_fixture::Garbage(5000, 99);
    video_fixture::Options vorbisOnly;
    vorbisOnly.vorbisOnly = true;
    const Bytes& plain = PlainClip().bytes;
    // The plain clip cut at the offset videoPages[1], which ends in the "Error parsing Theora
    // stream headers." message instead of an invalid stream.
    const Bytes headerCut(plain.begin(), plain.begin() + static_cast<ptrdiff_t>(PlainClip().videoPages[1]));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* log;
    };
    const Case cases[] = {
        {"empty", {}, "OpenVideoClip: cannot read \"bad.ogv\""},
        {"garbage", garbage, kInvalidStream},
        {"vorbis only", video_fixture::Encode(vorbisOnly).bytes, kInvalidStream},
        {"headers cut short", headerCut, kHeaderError},
    };
    Acquire();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenLogFile(u"video.log", true)); // a fresh log for each case
        WriteFile("bad.ogv", c.bytes);
        CGVideoClipInfo info;
        // Non-zero values in several fields, so IsClear shows that the refusal reset them.
        info.pClip = reinterpret_cast<TheoraVideoClip*>(uintptr_t{0x10});
        info.nFrameCount = 5;
        info.fDuration = 1.0f;
        EXPECT_FALSE(OpenVideoClip(u"bad.ogv", true, info));
        EXPECT_TRUE(IsClear(info));
        const std::string log = LogText();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
}

TEST_F(VideoClipsTest, OneFileOpenedTwiceGivesTwoIndependentClips) {
    Acquire();
    // Two users, so by the first test the manager runs two worker threads for the two clips.
    Acquire();
    TheoraVideoClip* paused = OpenPlain();
    TheoraVideoClip* playing = OpenPlain();
    ASSERT_NE(paused, nullptr);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(paused, playing);
    EXPECT_NE(FindVideoClip(paused), FindVideoClip(playing));

    for (TheoraVideoClip* clip : {paused, playing}) {
        EXPECT_EQ(NextFrame(clip), 0);
        EXPECT_TRUE(PopVideoClipFrame(clip));
    }
    // Only paused is held. The updates below add 0.05 + 4·0.1 = 0.45 s.
    EXPECT_TRUE(PauseVideoClip(paused));
    Update(0.05f);
    for (int i = 0; i < 4; ++i)
        Update(0.1f);
    // 0.45 s: frames 1 to 3 are dropped, 4 is due.
    EXPECT_EQ(NextFrame(playing), 4);

    // The paused clip's timer stayed at 0: once resumed, 0.15 s bring frame 1.
    CGVideoFrameInfo frame;
    EXPECT_FALSE(GetVideoClipFrame(paused, frame));
    EXPECT_TRUE(PlayVideoClip(paused));
    // The paused clip's timer goes from 0 to 0.15: frame 1 (due at 0.1) is ready, frame 2 (due at
    // 0.2) is not.
    Update(0.15f);
    EXPECT_EQ(NextFrame(paused), 1);

    EXPECT_TRUE(Close(paused));
    EXPECT_TRUE(IsVideoClipRegistered(playing));
    EXPECT_TRUE(Close(playing));
}

TEST_F(VideoClipsTest, StopAndRestartGoBackToTheFirstFrameAndWait) {
    const std::pair<const char*, bool (*)(TheoraVideoClip*)> operations[] = {
        {"StopVideoClip", StopVideoClip},
        {"RestartVideoClip", RestartVideoClip},
    };
    Acquire();
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        TheoraVideoClip* clip = OpenPlain();
        ASSERT_NE(clip, nullptr);
        // 0.05 + 5·0.1 = 0.55 s: frame 5 (due at 0.5) is current and frame 6 (0.6) is not yet due.
        Update(0.05f);
        for (int i = 0; i < 5; ++i)
            Update(0.1f);
        // 0.55 s: frame 5, left handed out across the operation.
        ASSERT_EQ(NextFrame(clip), 5);

        // Applied while frame 5 is still handed out.
        EXPECT_TRUE(operation(clip));
        EXPECT_TRUE(clip->isPaused());
        EXPECT_EQ(NextFrame(clip), 0); // never a frame queued before
        EXPECT_TRUE(PopVideoClipFrame(clip));
        // A paused clip gets no new frame even after a whole second.
        Update(1.0f);
        CGVideoFrameInfo frame;
        EXPECT_FALSE(GetVideoClipFrame(clip, frame));

        EXPECT_TRUE(PlayVideoClip(clip));
        // 0.15 s of play after the reset: frame 1 is due, frame 2 is not.
        Update(0.05f);
        Update(0.1f);
        EXPECT_EQ(NextFrame(clip), 1);
        EXPECT_TRUE(Close(clip));
    }
}

// Four users give four worker threads. Each of 50 rounds opens four clips of the same file,
// alternating 3- and 4-byte pixels, and closes them again. Odd rounds advance 0.35 s first, so
// workers are decoding while the clips are destroyed.
TEST_F(VideoClipsTest, OpeningAndClosingWhileWorkersDecode) {
    for (int i = 0; i < 4; ++i)
        Acquire();
    WriteFile("plain.ogv", PlainClip().bytes);
    for (int round = 0; round < 50; ++round) {
        TheoraVideoClip* clips[4] = {};
        for (int i = 0; i < 4; ++i) {
            CGVideoClipInfo info;
            ASSERT_TRUE(OpenVideoClip(u"plain.ogv", (i & 1) != 0, info));
            clips[i] = info.pClip;
        }
        if (round % 2) Update(0.35f);
        for (TheoraVideoClip* clip : clips)
            ASSERT_TRUE(Close(clip));
        // After closing, no clip's address is found in the registry.
        for (TheoraVideoClip* clip : clips)
            EXPECT_EQ(FindVideoClip(clip), -1);
    }
}
