// The converter's one formula (BT.601, video range, 3.13 fixed point) and the picture a conversion
// walks, shared by the plain path and the vector paths, which give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <theora/codec.h>

namespace video_kit {

// Blue, green and red of one pixel:
//   B = (Kyv (Y - 16) + Kcb_b (Cb - 128) + half) >> 13
//   G = (Kyv (Y - 16) + Kcr_g (Cr - 128) + Kcb_g (Cb - 128) + half) >> 13
//   R = (Kyv (Y - 16) + Kcr_r (Cr - 128) + half) >> 13
// each clamped to 0..255; the coefficients are 1.164, 2.018, -0.813, -0.391 and 1.596 rounded to
// 13 fraction bits: each a 16-bit value, and every sum within 32 bits.
namespace ycbcr {
constexpr int kBits = 13;
constexpr int32_t kHalf = 1 << (kBits - 1);

constexpr int16_t Coef(double v) {
    return static_cast<int16_t>(v >= 0 ? v * (1 << kBits) + 0.5 : v * (1 << kBits) - 0.5);
}

constexpr int16_t kY = Coef(1.164);
constexpr int16_t kCbB = Coef(2.018);
constexpr int16_t kCrG = Coef(-0.813);
constexpr int16_t kCbG = Coef(-0.391);
constexpr int16_t kCrR = Coef(1.596);

// The chroma part of each channel's sum with the rounding half, from the stored (offset) samples.
constexpr int32_t ChromaB(int cb, int /*cr*/) {
    return kCbB * (cb - 128) + kHalf;
}
constexpr int32_t ChromaG(int cb, int cr) {
    return kCrG * (cr - 128) + kCbG * (cb - 128) + kHalf;
}
constexpr int32_t ChromaR(int /*cb*/, int cr) {
    return kCrR * (cr - 128) + kHalf;
}
constexpr int32_t Luma(int y) {
    return kY * (y - 16);
}
// A channel from its two parts.
constexpr unsigned char Channel(int32_t luma, int32_t chroma) {
    const int32_t v = (luma + chroma) >> kBits;
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace ycbcr

// A conversion's input and output, its picture region checked against the planes. Rows are
// addressed from each plane's top row (strides may be negative).
struct PictureJob {
    const unsigned char* planes[3]; // the frame's top-left sample of Y', Cb, Cr
    ptrdiff_t strides[3];
    int picX, picY, width, height; // the picture region, in frame pixels
    int xShift, yShift;            // chroma subsampling: 1 where two pixels share a sample
    int bytesPerPixel;             // 3 (blue, green, red) or 4 (blue, green, red, 255)
    unsigned char* dst;
    size_t rowBytes;
};

// Pictures of this many bytes of output or more are written past the caches by the vector paths
// (where their stores line up with their vectors): by the time such a frame is shown, the frames
// queued after it have pushed it out of the caches anyway; streamed, it does not push out the
// decoder's planes, and its lines are not read from memory before they are written. Queues of
// whole 1280 x 720 frames convert in about half the time streamed, alone and beside a build; a
// queue of pictures that stays in the caches converts faster cached (the crossing lies near half a
// mebibyte a picture: this bound keeps a margin).
constexpr size_t kStreamedPictureBytes = size_t{1} << 20;

// Fills job for converting info's picture region of ycbcr into dst; false when the chroma layout is
// unknown or the planes do not cover the picture.
bool MakePictureJob(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                    size_t rowBytes, PictureJob& job);

#if defined(__SSE2__)
// The vector paths (ycbcr_convert_sse2.cpp, _ssse3.cpp, _avx2.cpp); the last two only where the
// processor has SSSE3 or AVX2.
void ConvertPictureSse2(const PictureJob& job);
void ConvertPictureSsse3(const PictureJob& job);
void ConvertPictureAvx2(const PictureJob& job);
#endif

} // namespace video_kit
