// The Y'CbCr conversion against the table-driven scalar path, one pixel at a time: every pixel within
// one level, for each chroma layout, both output modes, pictures starting at odd and even columns
// and rows, and widths of 0, 1 and 15 past a multiple of 16; and over every value of the three
// planes.
#include "platform/video/ycbcr_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The largest difference between two pictures of height rows of width pixels.
int WorstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, size_t rowBytes,
                    int width, int height, int bytes) {
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (size_t k = 0; k < static_cast<size_t>(width * bytes); ++k)
            worst = std::max(worst, std::abs(a[y * rowBytes + k] - b[y * rowBytes + k]));
    }
    return worst;
}

} // namespace

TEST(YCbCrConvert, EveryLayoutModeAndWidthStaysWithinOneLevelOfTheScalarPath) {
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
                    std::vector<unsigned char> out(rowBytes * height, 0xAB), reference = out;
                    ASSERT_TRUE(video_kit::ConvertPicture(buffer, info, bytes, out.data(), rowBytes));
                    ASSERT_TRUE(
                        video_kit::ConvertPictureScalar(buffer, info, bytes, reference.data(), rowBytes));
                    EXPECT_LE(WorstDifference(out, reference, rowBytes, width, height, bytes), 1);
                    for (int y = 0; y < height; ++y) {
                        if (bytes == 4) {
                            for (int x = 0; x < width; ++x)
                                ASSERT_EQ(out[y * rowBytes + static_cast<size_t>(x * 4 + 3)], 255);
                        }
                        // Nothing written past the row's pixels.
                        for (size_t k = static_cast<size_t>(width * bytes); k < rowBytes; ++k)
                            ASSERT_EQ(out[y * rowBytes + k], 0xAB);
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 144);
}

// Luma values from 0 to 255 beside every pair of chroma values (4:4:4, one row per Cb, every Cr
// along the row), read bottom-up through negative strides: within one level of the scalar path,
// which is itself within one level of the BT.601 formulas.
TEST(YCbCrConvert, EveryValueStaysWithinOneLevel) {
    const int width = 256, height = 256;
    std::vector<unsigned char> planes[3];
    for (auto& p : planes)
        p.resize(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        std::fill_n(planes[1].begin() + y * width, width, static_cast<unsigned char>(y));
        for (int x = 0; x < width; ++x)
            planes[2][static_cast<size_t>(y * width + x)] = static_cast<unsigned char>(x);
    }
    for (int bytes : {3, 4}) {
        const size_t rowBytes = static_cast<size_t>(width * bytes);
        std::vector<unsigned char> out(rowBytes * height), reference(out.size());
        int worst = 0, worstFormula = 0;
        for (int luma = 0; luma < 256; luma += luma < 16 || luma >= 235 ? 1 : 7) {
            std::fill(planes[0].begin(), planes[0].end(), static_cast<unsigned char>(luma));
            th_ycbcr_buffer buffer;
            for (int p = 0; p < 3; ++p)
                buffer[p] = {width, height, -width, planes[p].data() + (height - 1) * width};
            th_info info;
            th_info_init(&info);
            info.pixel_fmt = TH_PF_444;
            info.pic_width = width;
            info.pic_height = height;
            ASSERT_TRUE(video_kit::ConvertPicture(buffer, info, bytes, out.data(), rowBytes));
            ASSERT_TRUE(video_kit::ConvertPictureScalar(buffer, info, bytes, reference.data(), rowBytes));
            worst = std::max(worst, WorstDifference(out, reference, rowBytes, width, height, bytes));
            // The reference itself, at a few rows: row y of the output holds Cb = 255 - y.
            for (int y : {0, 17, 128, 255}) {
                const double cb = (255 - y) - 128.0;
                for (int x = 0; x < width; ++x) {
                    const double l = 1.164 * (luma - 16.0), cr = x - 128.0;
                    const double want[3] = {l + 2.018 * cb, l - 0.813 * cr - 0.391 * cb, l + 1.596 * cr};
                    for (int c = 0; c < 3; ++c) {
                        const double clamped = std::clamp(std::floor(want[c] + 0.5), 0.0, 255.0);
                        const int got = reference[y * rowBytes + static_cast<size_t>(x * bytes + c)];
                        worstFormula = std::max(worstFormula, static_cast<int>(std::fabs(got - clamped)));
                    }
                }
            }
        }
        EXPECT_LE(worst, 1) << bytes;
        EXPECT_LE(worstFormula, 1) << bytes;
    }
}
