#include "platform/video/ycbcr_convert.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace video_kit {
namespace {

// R = 1.164 (Y - 16) + 1.596 (Cr - 128)
// G = 1.164 (Y - 16) - 0.813 (Cr - 128) - 0.391 (Cb - 128)
// B = 1.164 (Y - 16) + 2.018 (Cb - 128)
// Each term is kept in 16.16 fixed point; the sum is rounded and clamped to 0..255.
constexpr int kFracBits = 16;
constexpr double kOne = 1 << kFracBits;

constexpr int32_t RoundFixed(double v) {
    return v >= 0 ? static_cast<int32_t>(v * kOne + 0.5) : -static_cast<int32_t>(-v * kOne + 0.5);
}

struct Tables {
    std::array<int32_t, 256> y{};
    std::array<int32_t, 256> crR{};
    std::array<int32_t, 256> crG{};
    std::array<int32_t, 256> cbG{};
    std::array<int32_t, 256> cbB{};
};

constexpr Tables MakeTables() {
    Tables t;
    for (int v = 0; v < 256; ++v) {
        // The rounding half is folded into the luma term.
        t.y[v] = RoundFixed(1.164 * (v - 16)) + (1 << (kFracBits - 1));
        t.crR[v] = RoundFixed(1.596 * (v - 128));
        t.crG[v] = RoundFixed(-0.813 * (v - 128));
        t.cbG[v] = RoundFixed(-0.391 * (v - 128));
        t.cbB[v] = RoundFixed(2.018 * (v - 128));
    }
    return t;
}

constexpr Tables kTables = MakeTables();

// Saturation by table: index = (sum >> kFracBits) + kClampOffset covers every reachable sum.
constexpr int kClampOffset = 512;
constexpr int kClampSize = 1536;

constexpr std::array<unsigned char, kClampSize> MakeClamp() {
    std::array<unsigned char, kClampSize> t{};
    for (int i = 0; i < kClampSize; ++i) {
        const int v = i - kClampOffset;
        t[i] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return t;
}

constexpr std::array<unsigned char, kClampSize> kClamp = MakeClamp();

inline unsigned char Clamp(int32_t fixed) {
    return kClamp[(fixed >> kFracBits) + kClampOffset];
}

struct Chroma {
    int32_t b, g, r;
};

inline Chroma ChromaTerms(unsigned char cb, unsigned char cr) {
    return {kTables.cbB[cb], kTables.crG[cr] + kTables.cbG[cb], kTables.crR[cr]};
}

template <int kBytes>
inline void PutPixel(unsigned char* out, unsigned char y, const Chroma& c) {
    const int32_t luma = kTables.y[y];
    out[0] = Clamp(luma + c.b);
    out[1] = Clamp(luma + c.g);
    out[2] = Clamp(luma + c.r);
    if constexpr (kBytes == 4) out[3] = 255;
}

// One row of width pixels from frame column px on; chroma is shared by 2^xShift neighbours.
template <int kBytes>
void ConvertRow(const unsigned char* rowY, const unsigned char* rowCb, const unsigned char* rowCr, int px,
                int width, int xShift, unsigned char* out) {
    if (xShift == 0) {
        for (int x = 0; x < width; ++x, out += kBytes) {
            PutPixel<kBytes>(out, rowY[px + x], ChromaTerms(rowCb[px + x], rowCr[px + x]));
        }
        return;
    }
    int x = 0;
    if (px & 1) { // the first pixel shares its chroma with the column left of the picture
        PutPixel<kBytes>(out, rowY[px], ChromaTerms(rowCb[px >> 1], rowCr[px >> 1]));
        out += kBytes;
        x = 1;
    }
    for (; x + 1 < width; x += 2, out += 2 * kBytes) {
        const int cx = (px + x) >> 1;
        const Chroma c = ChromaTerms(rowCb[cx], rowCr[cx]);
        PutPixel<kBytes>(out, rowY[px + x], c);
        PutPixel<kBytes>(out + kBytes, rowY[px + x + 1], c);
    }
    if (x < width) {
        const int cx = (px + x) >> 1;
        PutPixel<kBytes>(out, rowY[px + x], ChromaTerms(rowCb[cx], rowCr[cx]));
    }
}

#if defined(__SSE2__)
// Eight pixels at once: each channel as 32-bit sums of 16-bit products with the coefficients in
// 3.13 fixed point, rounded, then saturated to 0..255 by the packs. Within one level of the
// table path everywhere (the coefficients differ by at most 2^-14).
constexpr int kSimdBits = 13;
constexpr int16_t Coef(double v) {
    return static_cast<int16_t>(v >= 0 ? v * (1 << kSimdBits) + 0.5 : v * (1 << kSimdBits) - 0.5);
}

inline __m128i Pair(int16_t a, int16_t b) {
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(a)) |
                          (static_cast<int32_t>(static_cast<uint16_t>(b)) << 16));
}

// Eight chroma bytes for eight pixels: read as they are, or four each doubled.
inline __m128i LoadChroma(const unsigned char* row, int x, int xShift) {
    const __m128i zero = _mm_setzero_si128();
    if (xShift == 0)
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
    int32_t four;
    std::memcpy(&four, row + (x >> 1), 4);
    const __m128i c = _mm_cvtsi32_si128(four);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(c, c), zero);
}

// Sums (two madd results for pixels 0-3 and 4-7) to eight saturated bytes.
inline __m128i ToBytes(__m128i lo, __m128i hi) {
    const __m128i v = _mm_packs_epi32(_mm_srai_epi32(lo, kSimdBits), _mm_srai_epi32(hi, kSimdBits));
    return _mm_packus_epi16(v, v);
}

// Four 4-byte pixels to their first three bytes each: twelve bytes packed from byte 0, then four
// zero bytes.
inline __m128i DropFourthBytes(__m128i pixels) {
    // Within each 64-bit half: the first pixel's three bytes, the second's moved down beside them.
    const __m128i halves =
        _mm_or_si128(_mm_and_si128(pixels, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_srli_epi64(pixels, 8), _mm_set1_epi64x(0xFFFFFF000000)));
    // The upper half's six bytes moved down from byte 8 to byte 6.
    return _mm_or_si128(
        _mm_and_si128(halves, _mm_set_epi64x(0, -1)),
        _mm_and_si128(_mm_srli_si128(halves, 2),
                      _mm_set_epi64x(0xFFFFFFFF, static_cast<long long>(0xFFFF000000000000ull))));
}

// Converts pixels x .. x+7 of the frame row (x even when chroma is shared) to blue, green, red
// (and 255) bytes at out.
template <int kBytes>
inline void ConvertEight(const unsigned char* rowY, const unsigned char* rowCb, const unsigned char* rowCr,
                         int x, int xShift, unsigned char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i y =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowY + x)), zero),
                      _mm_set1_epi16(16));
    const __m128i cb = _mm_sub_epi16(LoadChroma(rowCb, x, xShift), _mm_set1_epi16(128));
    const __m128i cr = _mm_sub_epi16(LoadChroma(rowCr, x, xShift), _mm_set1_epi16(128));
    const __m128i half = _mm_set1_epi32(1 << (kSimdBits - 1));
    const __m128i one = _mm_set1_epi16(1);
    const int16_t cy = Coef(1.164);
    const __m128i yrLo = _mm_unpacklo_epi16(y, cr), yrHi = _mm_unpackhi_epi16(y, cr);
    const __m128i ybLo = _mm_unpacklo_epi16(y, cb), ybHi = _mm_unpackhi_epi16(y, cb);
    const __m128i b1Lo = _mm_unpacklo_epi16(cb, one), b1Hi = _mm_unpackhi_epi16(cb, one);
    const __m128i kR = Pair(cy, Coef(1.596)), kG = Pair(cy, Coef(-0.813)), kB = Pair(cy, Coef(2.018));
    const __m128i kGb = Pair(Coef(-0.391), 1 << (kSimdBits - 1));
    const __m128i r =
        ToBytes(_mm_add_epi32(_mm_madd_epi16(yrLo, kR), half), _mm_add_epi32(_mm_madd_epi16(yrHi, kR), half));
    const __m128i g = ToBytes(_mm_add_epi32(_mm_madd_epi16(yrLo, kG), _mm_madd_epi16(b1Lo, kGb)),
                              _mm_add_epi32(_mm_madd_epi16(yrHi, kG), _mm_madd_epi16(b1Hi, kGb)));
    const __m128i b =
        ToBytes(_mm_add_epi32(_mm_madd_epi16(ybLo, kB), half), _mm_add_epi32(_mm_madd_epi16(ybHi, kB), half));
    const __m128i bg = _mm_unpacklo_epi8(b, g);
    const __m128i ra = _mm_unpacklo_epi8(r, _mm_set1_epi8(static_cast<char>(0xFF)));
    const __m128i first = _mm_unpacklo_epi16(bg, ra), second = _mm_unpackhi_epi16(bg, ra);
    if constexpr (kBytes == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), second);
    } else {
        const __m128i low = DropFourthBytes(first), high = DropFourthBytes(second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(low, _mm_slli_si128(high, 12)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_srli_si128(high, 4));
    }
}

// One row: a leading odd pixel and the last few by the table path, eight at a time between.
template <int kBytes>
void ConvertRowFast(const unsigned char* rowY, const unsigned char* rowCb, const unsigned char* rowCr, int px,
                    int width, int xShift, unsigned char* out) {
    int x = 0;
    if (xShift != 0 && (px & 1) != 0) {
        ConvertRow<kBytes>(rowY, rowCb, rowCr, px, 1, xShift, out);
        x = 1;
    }
    for (; x + 8 <= width; x += 8)
        ConvertEight<kBytes>(rowY, rowCb, rowCr, px + x, xShift, out + x * kBytes);
    if (x < width) ConvertRow<kBytes>(rowY, rowCb, rowCr, px + x, width - x, xShift, out + x * kBytes);
}
#endif

template <int kBytes, bool kFast>
void ConvertRows(const th_ycbcr_buffer ycbcr, const th_info& info, int xShift, int yShift, unsigned char* dst,
                 size_t rowBytes) {
    const int px = static_cast<int>(info.pic_x);
    const int py = static_cast<int>(info.pic_y);
    const int width = static_cast<int>(info.pic_width);
    const int height = static_cast<int>(info.pic_height);
    for (int y = 0; y < height; ++y) {
        // Strides may be negative: rows are addressed from each plane's top row.
        const unsigned char* rowY = ycbcr[0].data + static_cast<ptrdiff_t>(py + y) * ycbcr[0].stride;
        const int cy = (py + y) >> yShift;
        const unsigned char* rowCb = ycbcr[1].data + static_cast<ptrdiff_t>(cy) * ycbcr[1].stride;
        const unsigned char* rowCr = ycbcr[2].data + static_cast<ptrdiff_t>(cy) * ycbcr[2].stride;
        unsigned char* out = dst + static_cast<size_t>(y) * rowBytes;
#if defined(__SSE2__)
        if constexpr (kFast) {
            ConvertRowFast<kBytes>(rowY, rowCb, rowCr, px, width, xShift, out);
            continue;
        }
#endif
        ConvertRow<kBytes>(rowY, rowCb, rowCr, px, width, xShift, out);
    }
}

// Checks that the planes cover the picture and converts it, eight pixels at a time when kFast.
template <bool kFast>
bool Convert(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
             size_t rowBytes) {
    int xShift = 0;
    int yShift = 0;
    switch (info.pixel_fmt) {
        case TH_PF_420:
            xShift = yShift = 1;
            break;
        case TH_PF_422:
            xShift = 1;
            break;
        case TH_PF_444:
            break;
        default:
            return false;
    }
    const long right = static_cast<long>(info.pic_x) + info.pic_width;
    const long bottom = static_cast<long>(info.pic_y) + info.pic_height;
    if (info.pic_width == 0 || info.pic_height == 0) return false;
    if (right > ycbcr[0].width || bottom > ycbcr[0].height) return false;
    for (int plane = 1; plane < 3; ++plane) {
        if (((right - 1) >> xShift) >= ycbcr[plane].width || ((bottom - 1) >> yShift) >= ycbcr[plane].height)
            return false;
    }
    if (bytesPerPixel == 4) {
        ConvertRows<4, kFast>(ycbcr, info, xShift, yShift, dst, rowBytes);
    } else {
        ConvertRows<3, kFast>(ycbcr, info, xShift, yShift, dst, rowBytes);
    }
    return true;
}

} // namespace

bool ConvertPicture(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel, unsigned char* dst,
                    size_t rowBytes) {
    return Convert<true>(ycbcr, info, bytesPerPixel, dst, rowBytes);
}

bool ConvertPictureScalar(const th_ycbcr_buffer ycbcr, const th_info& info, int bytesPerPixel,
                          unsigned char* dst, size_t rowBytes) {
    return Convert<false>(ycbcr, info, bytesPerPixel, dst, rowBytes);
}

} // namespace video_kit
