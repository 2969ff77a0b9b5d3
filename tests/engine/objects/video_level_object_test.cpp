// The video object over clips written by the Theora fixture: opening paused or playing from its
// record, frame uploads, texture coordinates, the end report, hiding, separate alpha, clones and
// its records.
#include "engine/core/mem_file.h"
#include "engine/events/event_kinds.h"
#include "engine/media/video_clips.h"
#include "engine/objects/video_level_object.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "platform/gfx/gfx_hooks.h"
#include "tests/engine/media/video_test_folder.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace DI20;
using namespace objects_test;
using namespace video_clip_test;

namespace {

// Frame and picture sizes are equal, with no offset, so the picture fills the coded frame. The
// default size is 64 × 48.
video_fixture::Options FullFrame(int width = 64, int height = 48) {
    video_fixture::Options options;
    options.frameWidth = options.picWidth = width;
    options.frameHeight = options.picHeight = height;
    options.picX = options.picY = 0;
    return options;
}

class VideoObjectTest : public VideoFolder {
protected:
    void SetUp() override {
        VideoFolder::SetUp();
        RegisterBaseObjectClasses();
        ASSERT_NE(m_host.Get(), nullptr);
        // The clip is written before Make, so every test's m_video points at a real file. The
        // frame then keeps the only reference, and m_video is borrowed.
        WriteFile("clip.ogv", video_fixture::Encode(FullFrame()).bytes);
        m_frame = new CTestFrame;
        m_video = Make(u"clip.ogv");
        m_frame->AddChild(m_video);
        m_video->Release();
        // m_end counts in m_nSets how often the object reports the clip's end.
        m_end = m_frame->AddVariable(u"video_.OnVideoEnd");
    }
    void TearDown() override {
        m_frame->Clear();
        m_frame->Release();
        plat::SetGfxRecording(false);
        VideoFolder::TearDown();
    }
    CGVideoLevelObject* Make(const char16_t* file) {
        auto* video = new CGVideoLevelObject;
        // The file name becomes an absolute path in wide form before it is stored.
        video->m_strVideoFile.Assign(Wide(Abs(Utf16ToUtf8(file))).c_str());
        video->SetServices(m_host.Get(), nullptr);
        // The RGB frame rectangle matches the default 64 × 48 clip.
        video->m_rcFrameRGB = CGIntRect{0, 0, 64, 48};
        return video;
    }
    // One frame step of the renderer's video clock, then the object's tick; a short wait lets the
    // decoding threads fill the queue.
    void Tick(CGVideoLevelObject* video, float dt = 0.1f) {
        // The manager updates first, when there is one, so the object's tick sees the frames
        // decoded for this step.
        if (GetVideoManager()) GetVideoManager()->update(dt);
        video->OnTimeUpdate(++m_nTick, dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Ticks until the clip is done (at most 10 s of clip time); true when it ended.
    bool PlayToEnd(CGVideoLevelObject* video) {
        for (int32_t i = 0; i < 1000; ++i) {
            Tick(video, 0.05f);
            if (video->HasKnownClip() && video->PeekClip()->isDone()) {
                // One more tick after the clip is done lets the object's own update see the end
                // and report it.
                Tick(video, 0.05f);
                return true;
            }
        }
        return false;
    }
    static int32_t CountCalls(const char* name) {
        int32_t n = 0;
        for (const plat::GfxCall& call : plat::GetGfxCalls())
            n += call.name == name;
        return n;
    }

    CNullRendererHost m_host;
    CTestFrame* m_frame = nullptr;
    CGVideoLevelObject* m_video = nullptr; // held by the frame
    CTestLogicVariable* m_end = nullptr;
    int32_t m_nTick = 0;
};

TEST_F(VideoObjectTest, RecordOpensPausedOrPlaying) {
    // Opening with true leaves the clip paused. The clip info gives 64 wide and 24 frames.
    ASSERT_TRUE(m_video->OpenVideo(true));
    EXPECT_TRUE(m_video->PeekClip()->isPaused());
    EXPECT_EQ(m_video->GetClipInfo().nWidth, 64);
    EXPECT_EQ(m_video->GetClipInfo().nFrameCount, 24);
    // A record saved while paused reads back paused.
    CGLevelObject* copy = LevelRoundTrip(m_video, m_host.Get());
    ASSERT_NE(copy, nullptr);
    auto* read = static_cast<CGVideoLevelObject*>(copy);
    ASSERT_TRUE(read->HasKnownClip());
    EXPECT_TRUE(read->PeekClip()->isPaused());
    Destroy(copy);

    // After PlayVideo, the record reads back playing.
    m_video->PlayVideo();
    copy = ReadBytesWith(SaveBytes(m_video), m_host.Get(), nullptr);
    ASSERT_NE(copy, nullptr);
    read = static_cast<CGVideoLevelObject*>(copy);
    ASSERT_TRUE(read->HasKnownClip());
    EXPECT_FALSE(read->PeekClip()->isPaused());
    Destroy(copy);

    // Version 1 has no paused byte: it counts as paused.
    std::vector<uint8_t> bytes = SaveBytes(m_video);
    // The first byte after the base part is set to 1 and the final byte is dropped. This forms a
    // version-1 record without its paused byte.
    bytes[BaseBytes(m_video).size()] = 1;
    bytes.pop_back();
    copy = ReadBytesWith(bytes, m_host.Get(), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<CGVideoLevelObject*>(copy)->PeekClip()->isPaused());
    Destroy(copy);

    // The state round trip only has to succeed.
    copy = StateRoundTrip(m_video, m_host.Get());
    Destroy(copy);
    ExpectEveryCutRefused(m_video);
}

TEST_F(VideoObjectTest, TicksUploadFramesWhileVisible) {
    m_video->PlayVideo();
    ASSERT_NE(m_video->PeekTexture(), nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(m_video->PeekTexture()->GetLevelDesc(&desc));
    // The texture can be larger than the clip, so the coordinates cover only 64 / width and 48 /
    // height of it.
    const CGRect uv = m_video->GetTexCoords();
    EXPECT_FLOAT_EQ(uv.right, 64.0f / static_cast<float>(desc.Width));
    EXPECT_FLOAT_EQ(uv.bottom, 48.0f / static_cast<float>(desc.Height));

    plat::SetGfxRecording(true);
    plat::ClearGfxCalls();
    // Decoding runs on threads, so the loop ticks up to 50 times until the first texture upload is
    // recorded.
    for (int32_t i = 0; i < 50 && CountCalls("UpdateTexture") == 0; ++i)
        Tick(m_video);
    EXPECT_GT(CountCalls("UpdateTexture"), 0);

    // Hidden: nothing is copied, the clip's clock goes on.
    m_video->m_nFlags &= ~EGLevObjFlags_Visible;
    plat::ClearGfxCalls();
    for (int32_t i = 0; i < 5; ++i)
        Tick(m_video);
    EXPECT_EQ(CountCalls("UpdateTexture"), 0);
    EXPECT_FALSE(m_video->PeekClip()->isPaused());
}

TEST_F(VideoObjectTest, NonLoopingEndIsReportedOncePerRewind) {
    m_video->m_blLooped = false;
    m_video->PlayVideo();
    ASSERT_TRUE(PlayToEnd(m_video));
    EXPECT_EQ(m_end->m_nSets, 1);
    Tick(m_video);
    EXPECT_EQ(m_end->m_nSets, 1);
    // A plain play does not allow a second report; stop, reset and reset-and-play do.
    m_video->PlayVideo();
    Tick(m_video);
    EXPECT_EQ(m_end->m_nSets, 1);
    // Stop, reset and reset-and-play each allow one more report when the clip reaches its end
    // again.
    for (int32_t command : {GAnim_Cmd_Stop, GAnim_Cmd_Reset, GAnim_Cmd_ResetAndPlay}) {
        const int32_t before = m_end->m_nSets;
        EXPECT_TRUE(SendAnimCommand(m_video, command));
        m_video->PlayVideo();
        ASSERT_TRUE(PlayToEnd(m_video)) << command;
        EXPECT_EQ(m_end->m_nSets, before + 1) << command;
    }
    // Reverse is not handled by the video object.
    EXPECT_FALSE(SendAnimCommand(m_video, GAnim_Cmd_Reverse));
}

TEST_F(VideoObjectTest, SeparateAlphaHalvesTheTextureAndClonesStartClosed) {
    WriteFile("wide.ogv", video_fixture::Encode(FullFrame(128, 48)).bytes);
    CGVideoLevelObject* wide = Make(u"wide.ogv");
    // With separate alpha, the 128-wide clip still needs a texture of only 64 × 48 at least.
    wide->m_blSeparateAlpha = true;
    ASSERT_TRUE(wide->OpenVideo(true));
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(wide->PeekTexture()->GetLevelDesc(&desc));
    EXPECT_GE(desc.Width, 64u);
    EXPECT_GE(desc.Height, 48u);
    plat::SetGfxRecording(true);
    wide->PlayVideo();
    for (int32_t i = 0; i < 50 && CountCalls("UpdateTexture") == 0; ++i)
        Tick(wide);
    EXPECT_GT(CountCalls("UpdateTexture"), 0);

    // The clone opens a clip of its own, paused, and has no texture until PlayVideo creates one.
    CGVideoLevelObject* clone = wide->Clone();
    ASSERT_TRUE(clone->HasKnownClip());
    EXPECT_NE(clone->PeekClip(), wide->PeekClip());
    EXPECT_TRUE(clone->PeekClip()->isPaused());
    EXPECT_EQ(clone->PeekTexture(), nullptr);
    clone->PlayVideo();
    EXPECT_NE(clone->PeekTexture(), nullptr);
    CGLevelObject* object = clone;
    Destroy(object);
    object = wide;
    Destroy(object);

    // A missing file leaves the object closed: nothing drawn, animation events ignored.
    CGVideoLevelObject* missing = Make(u"missing.ogv");
    EXPECT_FALSE(missing->OpenVideo(true));
    EXPECT_FALSE(missing->Render(m_host.Get()));
    EXPECT_FALSE(SendAnimCommand(missing, GAnim_Cmd_Play));
    object = missing;
    Destroy(object);
}

} // namespace
