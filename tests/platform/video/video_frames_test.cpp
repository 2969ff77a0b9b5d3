// What a clip reports and the pixels of its frames.
#include "tests/platform/video/video_test_support.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace video_test;

namespace {

// Encodes the default clip with only the options that change sets, so each case differs from the
// plain clip in that one respect.
video_fixture::Clip Variant(void (*change)(video_fixture::Options&)) {
    video_fixture::Options o;
    change(o);
    return video_fixture::Encode(o);
}

} // namespace

// Duration is frames over frame rate: 24 at 10 fps gives 2.4 s, 24 at 30000/1001 fps gives 24 ×
// 1001 / 30000 = 0.8008 s, and the duplicates add 2 + 1 frames, so 27 frames at 10 fps give 2.7 s.
TEST(VideoClipProperties, MatchTheStream) {
    struct Case {
        const char* name;
        video_fixture::Clip clip;
        int frames;
        float fps;
        float duration;
    };
    const Case cases[] = {
        {"plain", PlainClip(), 24, 10.0f, 2.4f},
        {"30000/1001 fps", Variant([](video_fixture::Options& o) {
             o.fpsNum = 30000;
             o.fpsDen = 1001;
         }),
         24, 29.97003f, 0.8008f},
        {"with vorbis", VorbisClip(), 24, 10.0f, 2.4f},
        {"duplicates", Variant([](video_fixture::Options& o) {
             o.duplicates = {{5, 2}, {9, 1}};
         }),
         27, 10.0f, 2.7f},
    };
    TheoraVideoManager manager(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideoClip* clip = Open(manager, c.clip.bytes);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getWidth(), 60);
        EXPECT_EQ(clip->getHeight(), 40);
        // Without the power-of-two option the stride equals the 60-pixel picture width in every
        // case.
        EXPECT_EQ(clip->getStride(), 60);
        EXPECT_EQ(clip->getNumFrames(), c.frames);
        EXPECT_NEAR(clip->getFPS(), c.fps, 1e-4);
        EXPECT_NEAR(clip->getDuration(), c.duration, 1e-5);
        EXPECT_FALSE(clip->isPaused()); // a new clip plays
        EXPECT_FALSE(clip->isDone());
        // Each clip is destroyed before the next case, so the one manager never holds two clips.
        manager.destroyVideoClip(clip);
    }
}

// Every frame in order; its grey names it over the whole picture (tighter at the centre), frame 20
// is red, mode 5 carries 255 in every fourth byte. A crop that reached outside the picture or a
// wrong row length would break the edge pixels.
TEST(VideoClipFrames, ComeInOrderWithTheirColours) {
    struct Case {
        const char* name;
        const video_fixture::Clip& clip;
        int mode;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {"plain, 3 bytes", PlainClip(), kTheoraOutputBGR, 3},
        {"plain, 4 bytes", PlainClip(), kTheoraOutputBGRX, 4},
        {"with vorbis, 3 bytes", VorbisClip(), kTheoraOutputBGR, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideoManager manager(2);
        TheoraVideoClip* clip = Open(manager, c.clip.bytes, c.mode);
        ASSERT_NE(clip, nullptr);
        // The row length in bytes, stride times bytes per pixel: 180 for three-byte output, 240
        // for four-byte output.
        EXPECT_EQ(clip->getStride() * c.bytesPerPixel, 60 * c.bytesPerPixel);
        manager.update(0.05f);
        for (int k = 0; k < 24; ++k) {
            SCOPED_TRACE(k);
            TheoraVideoFrame* frame = WaitFrame(clip);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->getFrameNumber(), k);
            const double grey = ExpectedGrey(k);
            int worst = 0;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) {
                    const Bgr p = PixelAt(frame, clip, c.bytesPerPixel, x, y);
                    // Red is expected near 254 with blue and green near 0, so 254 - r, b and g all
                    // count as error.
                    if (k == 20) {
                        worst = std::max({worst, p.b, p.g, 254 - p.r});
                    } else {
                        // Every other frame is grey: each channel's distance from ExpectedGrey(k),
                        // rounded.
                        worst = std::max({worst, static_cast<int>(std::lround(std::fabs(p.b - grey))),
                                          static_cast<int>(std::lround(std::fabs(p.g - grey))),
                                          static_cast<int>(std::lround(std::fabs(p.r - grey)))});
                    }
                    if (c.bytesPerPixel == 4) {
                        // The fourth byte is read through the stride, not the width, so a wrong
                        // row length shows up here too.
                        ASSERT_EQ(frame->getBuffer()[(y * clip->getStride() + x) * 4 + 3], 255);
                    }
                }
            }
            // The whole picture may be off by 8 levels; the centre pixel below must be within 4.
            EXPECT_LE(worst, 8);
            const Bgr centre = PixelAt(frame, clip, c.bytesPerPixel, 30, 20);
            if (k == 20) {
                EXPECT_LE(centre.b, 4);
                EXPECT_LE(centre.g, 4);
                EXPECT_NEAR(centre.r, 254, 4);
            } else {
                EXPECT_NEAR(centre.b, grey, 4);
                EXPECT_NEAR(centre.g, grey, 4);
                EXPECT_NEAR(centre.r, grey, 4);
            }
            // Popping frees the frame, and 0.1 s is one frame period at these clips' 10 fps, so
            // the next frame falls due.
            clip->popFrame();
            manager.update(0.1f);
        }
        // Only after all 24 frames have been popped must the clip report done.
        EXPECT_TRUE(WaitDone(clip));
    }
}

namespace {

// A picture of three regions, placed away from the frame's centre so that a crop from the wrong
// corner, a flipped vertical offset or chroma read at the wrong place all land in the wrong region:
// picture x < 20 light blue, else y < 12 dark red, else grey.
constexpr int kMarkX = 6, kMarkY = 12, kMarkW = 50, kMarkH = 30;

// The region number indexes kY, kCb and kCr in FillMarker and kExpected in the test: 0 is the left
// strip, 1 the top right and 2 the bottom right.
int MarkerRegion(int px, int py) {
    if (px < 20) return 0;
    return py < 12 ? 1 : 2;
}

// Each sample is mapped to picture coordinates by scaling it up by its plane's subsampling and
// subtracting the picture offset. Samples outside the picture get luma 235 and neutral chroma 128.
// For example, in 4:2:0 chroma column 13 is frame column 26, which is picture column 20, so it
// lies in region 1 or 2.
void FillMarker(th_pixel_fmt format, th_ycbcr_buffer planes) {
    static constexpr unsigned char kY[] = {200, 60, 120}, kCb[] = {200, 128, 128}, kCr[] = {128, 200, 128};
    // 4:2:2 and 4:2:0 halve the chroma columns; only 4:2:0 halves the chroma rows.
    const int xs = format == TH_PF_444 ? 0 : 1;
    const int ys = format == TH_PF_420 ? 1 : 0;
    for (int p = 0; p < 3; ++p) {
        const int sx = p ? xs : 0, sy = p ? ys : 0;
        for (int y = 0; y < planes[p].height; ++y) {
            for (int x = 0; x < planes[p].width; ++x) {
                const int px = (x << sx) - kMarkX, py = (y << sy) - kMarkY;
                unsigned char v = p ? 128 : 235;
                if (px >= 0 && py >= 0 && px < kMarkW && py < kMarkH) {
                    const int r = MarkerRegion(px, py);
                    v = p == 0 ? kY[r] : (p == 1 ? kCb[r] : kCr[r]);
                }
                planes[p].data[y * planes[p].stride + x] = v;
            }
        }
    }
}

} // namespace

TEST(VideoClipFrames, CropAndChromaFollowThePictureRegion) {
    // (blue, green, red) of the three regions by the BT.601 video-range formulas.
    static constexpr Bgr kExpected[] = {{255, 186, 214}, {51, 0, 166}, {121, 121, 121}};
    struct Case {
        const char* name;
        th_pixel_fmt format;
        int mode;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {"4:2:0", TH_PF_420, kTheoraOutputBGR, 3},
        {"4:2:2", TH_PF_422, kTheoraOutputBGRX, 4},
        {"4:4:4", TH_PF_444, kTheoraOutputBGR, 3},
    };
    TheoraVideoManager manager(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video_fixture::Options o;
        o.picX = kMarkX;
        o.picY = kMarkY;
        o.picWidth = kMarkW;
        o.picHeight = kMarkH;
        o.pixelFormat = c.format;
        o.pictures = 2;
        const th_pixel_fmt format = c.format;
        // The format is captured by value. The picture index is ignored, so both pictures are
        // identical.
        o.fill = [format](int, th_ycbcr_buffer planes) { FillMarker(format, planes); };
        const video_fixture::Clip encoded = video_fixture::Encode(o);
        TheoraVideoClip* clip = Open(manager, encoded.bytes, c.mode);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->getWidth(), kMarkW);
        ASSERT_EQ(clip->getHeight(), kMarkH);
        TheoraVideoFrame* frame = WaitFrame(clip);
        ASSERT_NE(frame, nullptr);
        int checked = 0;
        for (int y = 0; y < kMarkH; ++y) {
            for (int x = 0; x < kMarkW; ++x) {
                // Skip the pixels next to a region border, where compression blurs.
                if (std::abs(x - 20) < 3 || (x >= 20 && std::abs(y - 12) < 3)) continue;
                const Bgr want = kExpected[MarkerRegion(x, y)];
                const Bgr got = PixelAt(frame, clip, c.bytesPerPixel, x, y);
                ASSERT_NEAR(got.b, want.b, 12) << x << "," << y;
                ASSERT_NEAR(got.g, want.g, 12) << x << "," << y;
                ASSERT_NEAR(got.r, want.r, 12) << x << "," << y;
                ++checked;
            }
        }
        // Guards against the skip rule removing most of the picture; 1215 is expected.
        EXPECT_GT(checked, 1000);
        clip->popFrame();
        manager.destroyVideoClip(clip);
    }
}

TEST(VideoClipFrames, PowerOfTwoStridePadsRows) {
    TheoraVideoManager manager(1);
    auto* source = new MemorySource(PlainClip().bytes);
    // The last argument asks for a power-of-two stride, so the 60-pixel rows are laid out 64
    // pixels apart.
    TheoraVideoClip* clip = manager.createVideoClip(source, kTheoraOutputBGR, 16, true);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getWidth(), 60);
    EXPECT_EQ(clip->getStride(), 64);
    TheoraVideoFrame* frame = WaitFrame(clip);
    ASSERT_NE(frame, nullptr);
    // The four corners of the first frame must come out dark, with green at most 8.
    for (int y : {0, 39}) {
        for (int x : {0, 59})
            EXPECT_LE(PixelAt(frame, clip, 3, x, y).g, 8);
        // Column 63 lies past the 60 picture pixels, in the row padding.
        EXPECT_EQ(PixelAt(frame, clip, 3, 63, y).g, 0); // padding stays zero
    }
}
