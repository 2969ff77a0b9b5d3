// The video object on the GL device: the clip's red frame 20 shows at the centre of the output
// rectangle.
#include "engine/core/utf_convert.h"
#include "engine/media/video_clips.h"
#include "engine/objects/video_level_object.h"
#include "tests/engine/objects/test_util.h"
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/render/frame_readback.h"
#include "tests/fixtures/support/file_write.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using DI20::CGVideoLevelObject;

using CObjectsDeviceTest = rendertest::TRegisteredDeviceTest<DI20::RegisterBaseObjectClasses>;

// Fixture for the video pixel tests: before each test it encodes a 64 x 48 Theora clip and writes
// it to clip.ogv under m_strRoot, and it reads single output pixels back from the device.
class VideoPixels : public CObjectsDeviceTest {
protected:
    void SetUpWithRenderer() override {
        video_fixture::Options options;
        // The frame and the picture have the same size and the picture starts at the origin, so
        // the whole encoded frame is visible picture.
        options.frameWidth = options.picWidth = 64;
        options.frameHeight = options.picHeight = 48;
        options.picX = options.picY = 0;
        const video_fixture::Clip clip = video_fixture::Encode(options);
        m_strClip = m_strRoot + "/clip.ogv";
        testsupport::WriteFileBytes(m_strClip, clip.bytes);
    }
    // The pixel at (x, y) after drawing the video over black.
    uint32_t PixelAt(CGVideoLevelObject* video, int x, int y) {
        std::vector<uint32_t> pixels;
        // Draws only the video over the cleared frame and reads back the one-pixel rectangle at
        // (x, y).
        rendertest::DrawAndReadBack(
            m_pRenderer, [&] { video->Render(m_pRenderer); }, {x, y, x + 1, y + 1}, pixels);
        // The mask drops the alpha byte so callers compare RGB only; an empty read-back counts as
        // black (0).
        return pixels.empty() ? 0 : pixels[0] & 0x00FFFFFFu;
    }
    // Like PixelAt at (400, 300), the point SetPos puts the video at, but it also expects Render
    // to succeed on each draw.
    uint32_t CentrePixel(CGVideoLevelObject* video) {
        std::vector<uint32_t> pixels;
        rendertest::DrawAndReadBack(
            m_pRenderer, [&] { EXPECT_TRUE(video->Render(m_pRenderer)); }, {400, 300, 401, 301}, pixels);
        return pixels.empty() ? 0 : pixels[0] & 0x00FFFFFFu;
    }

    // Path of the clip that SetUpWithRenderer writes; each test loads it by this name.
    std::string m_strClip;
};

TEST_P(VideoPixels, FrameTwentyShowsRed) {
    auto* video = new CGVideoLevelObject;
    video->SetServices(m_pRenderer, nullptr);
    video->m_strVideoFile.Assign(DI20::Utf8ToUtf16(m_strClip).c_str());
    // The colour rectangle covers the whole 64 x 48 frame.
    video->m_rcFrameRGB = DI20::CGIntRect{0, 0, 64, 48};
    // Not looped, so the clip's clock does not wrap back to the first frame.
    video->m_blLooped = false;
    video->SetPos(400.0f, 300.0f, 0.0f);
    video->PlayVideo();
    // PlayVideo has already created the texture before any frame is decoded.
    ASSERT_NE(video->PeekTexture(), nullptr);
    // Run the clip's clock to frame 20 (2 s at 10 fps), then let the upload catch up.
    int32_t tick = 0;
    // 41 steps of 0.05 s give 2.05 s of clip time, just past the 2 s at which frame 20 starts; the
    // sleeps leave time between steps.
    for (int32_t i = 0; i < 41; ++i) {
        DI20::GetVideoManager()->update(0.05f);
        video->OnTimeUpdate(++tick, 0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Pausing holds the frame reached; the later updates pass 0 s, so the clock does not move.
    video->PauseVideo();
    bool red = false;
    // Polls up to 500 times, 5 ms apart, for the frame to reach the texture.
    for (int32_t i = 0; i < 500 && !red; ++i) {
        video->OnTimeUpdate(++tick, 0.0f);
        const uint32_t c = CentrePixel(video);
        // Red within codec error: red above 200, green and blue below 40.
        red = ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 40 && (c & 0xFF) < 40;
        if (!red) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(red);
    DI20::CGLevelObject* object = video;
    objects_test::Destroy(object);
}

TEST_P(VideoPixels, SeparateAlphaComesFromTheRightHalf) {
    // 128 x 48 frames: a white picture on the left; on the right its alpha, white (opaque) in the
    // top half and black (transparent) in the bottom half.
    video_fixture::Options options;
    // 128 columns: the left 64 hold the picture, the right 64 hold its alpha.
    options.frameWidth = options.picWidth = 128;
    options.frameHeight = options.picHeight = 48;
    options.picX = options.picY = 0;
    // Luma 235 is video-range white and 16 is video-range black; only the bottom-right quarter (x
    // >= 64, y >= 24) is black. Chroma 128 keeps every pixel grey-scale.
    options.fill = [](int, th_ycbcr_buffer planes) {
        for (int y = 0; y < planes[0].height; ++y)
            for (int x = 0; x < planes[0].width; ++x)
                planes[0].data[y * planes[0].stride + x] = (x >= 64 && y >= 24) ? 16 : 235;
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < planes[p].height; ++y)
                for (int x = 0; x < planes[p].width; ++x)
                    planes[p].data[y * planes[p].stride + x] = 128;
    };
    const video_fixture::Clip clip = video_fixture::Encode(options);
    const std::string path = m_strRoot + "/alpha.ogv";
    testsupport::WriteFileBytes(path, clip.bytes);

    auto* video = new CGVideoLevelObject;
    video->SetServices(m_pRenderer, nullptr);
    video->m_strVideoFile.Assign(DI20::Utf8ToUtf16(path).c_str());
    // With separate alpha, m_rcFrameRGB picks the left 64 x 48 as colour and the alpha is taken
    // from the right half.
    video->m_blSeparateAlpha = true;
    video->m_rcFrameRGB = DI20::CGIntRect{0, 0, 64, 48};
    video->SetPos(400.0f, 300.0f, 0.0f);
    video->PlayVideo();
    ASSERT_NE(video->PeekTexture(), nullptr);
    bool shown = false;
    int32_t tick = 0;
    for (int32_t i = 0; i < 500 && !shown; ++i) {
        DI20::GetVideoManager()->update(0.01f);
        video->OnTimeUpdate(++tick, 0.01f);
        // The low byte is blue; above 200 means the opaque white has been uploaded and drawn.
        shown = (PixelAt(video, 400, 150) & 0xFF) > 200;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(shown);                              // opaque white where the alpha picture is white
    EXPECT_LT(PixelAt(video, 400, 470) & 0xFF, 40u); // the black below it lets the background through
    DI20::CGLevelObject* object = video;
    objects_test::Destroy(object);
}

// GL only, because the tests need real pixels to read back.
INSTANTIATE_TEST_SUITE_P(Gl, VideoPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
