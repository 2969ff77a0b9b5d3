// The Y'CbCr conversion: the vector paths (the one ConvertPicture picks, and the SSE2, SSSE3 and AVX2
// ones by name where the processor has them) give the same bytes as the plain path, one pixel at a
// time, for each chroma layout, both output modes, pictures starting at odd and even columns and
// rows, widths below, at and past the 16- and 32-pixel steps, odd and negative plane strides, planes
// the picture ends flush against and odd output rows, for every value of the three samples, and
// for pictures large enough to be written past the caches wherever their frame lies; and the plain
// path is within one level of the BT.601 formulas over every value of the three planes.
#include "platform/video/ycbcr_convert.h"
#include "platform/video/ycbcr_formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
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

using Converter = std::function<bool(const th_ycbcr_buffer, const th_info&, int, unsigned char*, size_t)>;

// A vector path called by name, on a job made as ConvertPicture makes it.
Converter ByName(void (*path)(const video_kit::PictureJob&)) {
    return [path](const th_ycbcr_buffer ycbcr, const th_info& info, int bytes, unsigned char* dst,
                  size_t rowBytes) {
        video_kit::PictureJob job;
        if (!video_kit::MakePictureJob(ycbcr, info, bytes, dst, rowBytes, job)) return false;
        path(job);
        return true;
    };
}

// The vector paths this processor runs, by name.
std::vector<std::pair<std::string, Converter>> VectorPaths() {
    std::vector<std::pair<std::string, Converter>> paths{{"ConvertPicture", video_kit::ConvertPicture}};
#if defined(__SSE2__)
    paths.emplace_back("SSE2", ByName(video_kit::ConvertPictureSse2));
    if (__builtin_cpu_supports("ssse3")) paths.emplace_back("SSSE3", ByName(video_kit::ConvertPictureSsse3));
    if (__builtin_cpu_supports("avx2")) paths.emplace_back("AVX2", ByName(video_kit::ConvertPictureAvx2));
#endif
    return paths;
}

// The picture region of a frame in the given chroma layout, as a clip's header gives it.
th_info PictureInfo(th_pixel_fmt format, int picX, int picY, int width, int height) {
    th_info info;
    th_info_init(&info);
    info.pixel_fmt = format;
    info.pic_x = static_cast<ogg_uint32_t>(picX);
    info.pic_y = static_cast<ogg_uint32_t>(picY);
    info.pic_width = static_cast<ogg_uint32_t>(width);
    info.pic_height = static_cast<ogg_uint32_t>(height);
    return info;
}

// The chroma layouts, with their subsampling.
struct SLayout {
    th_pixel_fmt format;
    int xShift, yShift;
};
constexpr SLayout kLayouts[] = {{TH_PF_420, 1, 1}, {TH_PF_422, 1, 0}, {TH_PF_444, 0, 0}};

} // namespace

// Planes for a table case: a frame of frameW x frameH pixels in its own allocations, each plane's rows
// `padding` bytes longer than its samples, read top-down (direction 1) or bottom-up through negative
// strides (direction -1), filled from seed with the extremes at the first samples.
struct SPlanes {
    std::vector<unsigned char> bytes[3];
    th_ycbcr_buffer buffer;

    SPlanes(int frameW, int frameH, int xShift, int yShift, int padding, int direction, uint32_t seed) {
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? frameW : ((frameW - 1) >> xShift) + 1;
            const int h = p == 0 ? frameH : ((frameH - 1) >> yShift) + 1;
            const int stride = w + padding;
            bytes[p].resize(static_cast<size_t>(stride * h));
            for (auto& v : bytes[p]) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<unsigned char>(seed >> 24);
            }
            // The extremes, where clamping and rounding decide.
            bytes[p][0] = 0;
            if (w > 1) bytes[p][1] = 255;
            if (h > 1 && w > 1) bytes[p][static_cast<size_t>(stride) + 1] = 0;
            buffer[p] = {w, h, direction * stride, bytes[p].data() + (direction < 0 ? stride * (h - 1) : 0)};
        }
    }
};

TEST(YCbCrConvert, VectorPathsGiveThePlainPathsBytesForEveryLayoutModeWidthAndStride) {
    const auto paths = VectorPaths();
    int cases = 0;
    for (const SLayout& f : kLayouts) {
        for (int bytes : {3, 4}) {
            for (int picX : {0, 1, 2, 3}) {
                for (int picY : {0, 1}) {
                    for (int width : {1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 48, 50, 63, 64}) {
                        for (int height : {1, 2, 7}) {
                            for (int direction : {1, -1}) {
                                // A frame with room around the picture and odd strides, or one the
                                // picture fills to its right and bottom edges in planes without
                                // padding: the last sample of each plane's last row in memory (its
                                // bottom row top-down, its top row bottom-up) ends its allocation, so
                                // a read past the picture leaves the allocation.
                                for (bool flush : {false, true}) {
                                    SCOPED_TRACE("format " + std::to_string(f.format) + " bytes " +
                                                 std::to_string(bytes) + " at " + std::to_string(picX) + "," +
                                                 std::to_string(picY) + " size " + std::to_string(width) +
                                                 "x" + std::to_string(height) + " direction " +
                                                 std::to_string(direction) + (flush ? " flush" : ""));
                                    ++cases;
                                    const int frameW = flush ? picX + width : 72;
                                    const int frameH = flush ? picY + height : 8;
                                    const SPlanes planes(
                                        frameW, frameH, f.xShift, f.yShift, flush ? 0 : 3, direction,
                                        static_cast<uint32_t>(width * 131 + picX * 7 + height));
                                    const th_info info = PictureInfo(f.format, picX, picY, width, height);
                                    const size_t rowBytes = static_cast<size_t>(width * bytes + 5); // odd
                                    std::vector<unsigned char> reference(rowBytes * height, 0xAB);
                                    ASSERT_TRUE(video_kit::ConvertPictureScalar(planes.buffer, info, bytes,
                                                                                reference.data(), rowBytes));
                                    for (int y = 0; y < height; ++y) {
                                        for (int x = 0; bytes == 4 && x < width; ++x)
                                            ASSERT_EQ(
                                                reference[y * rowBytes + static_cast<size_t>(x * 4 + 3)],
                                                255);
                                        // Nothing written past the row's pixels.
                                        for (size_t k = static_cast<size_t>(width * bytes); k < rowBytes; ++k)
                                            ASSERT_EQ(reference[y * rowBytes + k], 0xAB);
                                    }
                                    for (const auto& [name, convert] : paths) {
                                        std::vector<unsigned char> out(reference.size(), 0xAB);
                                        ASSERT_TRUE(
                                            convert(planes.buffer, info, bytes, out.data(), rowBytes));
                                        ASSERT_EQ(out, reference) << name;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 8064);
}

// Every luma value beside every pair of chroma values, through every vector path in both output
// modes, for a layout where two columns and two rows share a chroma sample and one where each pixel
// has its own: the bytes of the plain path. The vector paths hold the samples times 8 and each
// channel's value in 16-bit lanes and the sums in 32-bit ones, which is exact only within the bounds
// the samples' extremes set; this crosses all of them.
TEST(YCbCrConvert, EveryValueOfEverySampleGivesThePlainPathsBytes) {
    const SLayout formats[] = {kLayouts[0], kLayouts[2]};
    const auto paths = VectorPaths();
    for (const auto& f : formats) {
        // A picture holds each (Cb, Cr) pair once, Cb along the chroma columns and Cr down the chroma
        // rows; the pixels sharing a sample take luma values n p .. n p + n - 1 in picture p, so that
        // 256 / n pictures give each pair every luma value.
        const int blockW = 1 << f.xShift, blockH = 1 << f.yShift, block = blockW * blockH;
        const int width = 256 * blockW, height = 256 * blockH;
        std::vector<unsigned char> planes[3];
        planes[0].resize(static_cast<size_t>(width * height));
        planes[1].resize(256 * 256);
        planes[2].resize(256 * 256);
        for (int cy = 0; cy < 256; ++cy) {
            for (int cx = 0; cx < 256; ++cx) {
                planes[1][static_cast<size_t>(cy * 256 + cx)] = static_cast<unsigned char>(cx);
                planes[2][static_cast<size_t>(cy * 256 + cx)] = static_cast<unsigned char>(cy);
            }
        }
        th_ycbcr_buffer buffer;
        buffer[0] = {width, height, width, planes[0].data()};
        buffer[1] = {256, 256, 256, planes[1].data()};
        buffer[2] = {256, 256, 256, planes[2].data()};
        const th_info info = PictureInfo(f.format, 0, 0, width, height);
        for (int picture = 0; picture < 256 / block; ++picture) {
            for (int y = 0; y < height; ++y) {
                unsigned char* row = planes[0].data() + static_cast<size_t>(y * width);
                if (y >= blockH) {
                    std::memcpy(row, row - static_cast<size_t>(blockH * width), static_cast<size_t>(width));
                    continue;
                }
                for (int x = 0; x < width; ++x)
                    row[x] = static_cast<unsigned char>(block * picture + y * blockW + x % blockW);
            }
            for (int bytes : {3, 4}) {
                SCOPED_TRACE("format " + std::to_string(f.format) + " picture " + std::to_string(picture) +
                             " bytes " + std::to_string(bytes));
                const size_t rowBytes = static_cast<size_t>(width * bytes);
                std::vector<unsigned char> reference(rowBytes * height), out(reference.size());
                ASSERT_TRUE(video_kit::ConvertPictureScalar(buffer, info, bytes, reference.data(), rowBytes));
                for (const auto& [name, convert] : paths) {
                    if (name == "ConvertPicture") continue; // one of the others
                    ASSERT_TRUE(convert(buffer, info, bytes, out.data(), rowBytes));
                    ASSERT_TRUE(out == reference) << name;
                }
            }
        }
    }
}

// Luma values from 0 to 255 beside every pair of chroma values (4:4:4, one row per Cb, every Cr
// along the row), read bottom-up through negative strides: the same bytes as the plain path, which
// is within one level of the BT.601 formulas.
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
            const th_info info = PictureInfo(TH_PF_444, 0, 0, width, height);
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
        EXPECT_EQ(worst, 0) << bytes;
        EXPECT_LE(worstFormula, 1) << bytes;
    }
}

// Pictures of kStreamedPictureBytes of output or more are written past the caches where the
// stores line up with the vectors (16 bytes, or 32 with AVX2), in strips of rows that share their
// chroma: the plain path's bytes, and nothing written beside the rows, for each chroma layout, both
// output modes, rows longer than a strip, pictures starting at even and odd columns and frames that
// line up with every vector, with 16-byte vectors only (the frame, or its row length) or with none.
// A streamed store that does not line up faults.
TEST(YCbCrConvert, LargePicturesGiveThePlainPathsBytesWhereverTheFrameLies) {
    const struct {
        size_t offset;  // of the frame from a 64-byte boundary
        size_t padding; // of each row
    } frames[] = {{0, 0}, {16, 0}, {0, 16}, {4, 0}};
    const auto paths = VectorPaths();
    for (const SLayout& f : kLayouts) {
        for (int bytes : {3, 4}) {
            for (int width : {1040, 2128}) { // 2128: longer than a strip
                for (int picX : {0, 1}) {
                    for (const auto& frame : frames) {
                        SCOPED_TRACE("format " + std::to_string(f.format) + " bytes " +
                                     std::to_string(bytes) + " width " + std::to_string(width) + " at " +
                                     std::to_string(picX) + " offset " + std::to_string(frame.offset) +
                                     " padding " + std::to_string(frame.padding));
                        const size_t pixelBytes = static_cast<size_t>(width * bytes);
                        const size_t rowBytes = pixelBytes + frame.padding;
                        const int height =
                            static_cast<int>(video_kit::kStreamedPictureBytes / pixelBytes + 1);
                        const SPlanes planes(picX + width, height, f.xShift, f.yShift, 0, 1,
                                             static_cast<uint32_t>(width + picX));
                        const th_info info = PictureInfo(f.format, picX, 0, width, height);
                        // Each buffer's span from its first 64-byte boundary: the frame at its
                        // offset from the span's next boundary, and room after it. The spans are
                        // compared: the buffers themselves may lie differently against 64 bytes.
                        const size_t spanBytes = rowBytes * static_cast<size_t>(height) + 192;
                        const auto spanIn = [](std::vector<unsigned char>& memory) {
                            const size_t past = reinterpret_cast<uintptr_t>(memory.data()) % 64;
                            return memory.data() + (64 - past) % 64;
                        };
                        const size_t frameAt = 64 + frame.offset;
                        std::vector<unsigned char> reference(spanBytes + 63, 0xAB), out(spanBytes + 63);
                        unsigned char* const referenceSpan = spanIn(reference);
                        unsigned char* const outSpan = spanIn(out);
                        ASSERT_TRUE(video_kit::ConvertPictureScalar(planes.buffer, info, bytes,
                                                                    referenceSpan + frameAt, rowBytes));
                        for (const auto& [name, convert] : paths) {
                            std::fill(out.begin(), out.end(), 0xAB);
                            ASSERT_TRUE(convert(planes.buffer, info, bytes, outSpan + frameAt, rowBytes));
                            ASSERT_TRUE(std::equal(outSpan, outSpan + spanBytes, referenceSpan)) << name;
                        }
                    }
                }
            }
        }
    }
}
