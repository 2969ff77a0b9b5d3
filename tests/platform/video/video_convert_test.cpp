// The Y'CbCr conversion against the BT.601 formulas in doubles: every pixel within one level, for
// each chroma layout, both output modes, pictures starting at odd and even columns and widths
// around the eight-pixel steps.
#include "platform/video/ycbcr_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int Expected(double v) {
    const double r = std::floor(v + 0.5);
    return r < 0 ? 0 : (r > 255 ? 255 : static_cast<int>(r));
}

} // namespace

TEST(YCbCrConvert, EveryLayoutModeAndWidthStaysWithinOneLevel) {
    const struct {
        th_pixel_fmt format;
        int xShift, yShift;
    } formats[] = {{TH_PF_420, 1, 1}, {TH_PF_422, 1, 0}, {TH_PF_444, 0, 0}};
    int cases = 0;
    for (const auto& f : formats) {
        for (int bytes : {3, 4}) {
            for (int picX : {0, 1, 2, 3}) {
                for (int width : {16, 17, 31, 32, 33, 47}) {
                    SCOPED_TRACE("format " + std::to_string(f.format) + " bytes " + std::to_string(bytes) +
                                 " x " + std::to_string(picX) + " width " + std::to_string(width));
                    ++cases;
                    const int frameW = 64, frameH = 8, picY = picX & 1, height = 5;
                    std::vector<unsigned char> planes[3];
                    th_ycbcr_buffer buffer;
                    uint32_t seed = static_cast<uint32_t>(width * 131 + picX);
                    for (int p = 0; p < 3; ++p) {
                        const int w = p == 0 ? frameW : frameW >> f.xShift;
                        const int h = p == 0 ? frameH : frameH >> f.yShift;
                        planes[p].resize(static_cast<size_t>(w * h));
                        for (auto& v : planes[p]) {
                            seed = seed * 1664525u + 1013904223u;
                            v = static_cast<unsigned char>(seed >> 24);
                        }
                        // The extremes, where clamping and rounding decide.
                        planes[p][0] = 0;
                        planes[p][1] = 255;
                        buffer[p] = {w, h, w, planes[p].data()};
                    }
                    th_info info;
                    th_info_init(&info);
                    info.pixel_fmt = f.format;
                    info.pic_x = static_cast<ogg_uint32_t>(picX);
                    info.pic_y = static_cast<ogg_uint32_t>(picY);
                    info.pic_width = static_cast<ogg_uint32_t>(width);
                    info.pic_height = static_cast<ogg_uint32_t>(height);
                    const size_t rowBytes = static_cast<size_t>(width * bytes + 5);
                    std::vector<unsigned char> out(rowBytes * height, 0xAB);
                    ASSERT_TRUE(video_kit::ConvertPicture(buffer, info, bytes, out.data(), rowBytes));
                    int worst = 0;
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x) {
                            const int fx = picX + x, fy = picY + y;
                            const double Y = planes[0][fy * frameW + fx] - 16.0;
                            const int ci = (fy >> f.yShift) * (frameW >> f.xShift) + (fx >> f.xShift);
                            const double cb = planes[1][ci] - 128.0, cr = planes[2][ci] - 128.0;
                            const int want[4] = {Expected(1.164 * Y + 2.018 * cb),
                                                 Expected(1.164 * Y - 0.813 * cr - 0.391 * cb),
                                                 Expected(1.164 * Y + 1.596 * cr), 255};
                            const unsigned char* px = &out[y * rowBytes + static_cast<size_t>(x * bytes)];
                            for (int c = 0; c < bytes; ++c)
                                worst = std::max(worst, std::abs(px[c] - want[c]));
                        }
                        // Nothing written past the row's pixels.
                        for (size_t k = static_cast<size_t>(width * bytes); k < rowBytes; ++k)
                            ASSERT_EQ(out[y * rowBytes + k], 0xAB);
                    }
                    EXPECT_LE(worst, 1);
                }
            }
        }
    }
    EXPECT_EQ(cases, 144);
}
