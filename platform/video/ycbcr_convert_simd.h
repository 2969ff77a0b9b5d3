// The vector conversion, included by ycbcr_convert_sse2.cpp, ycbcr_convert_ssse3.cpp and
// ycbcr_convert_avx2.cpp, each built for its own instruction set (hence the unnamed namespace: each
// gets its own copy). A step takes sixteen pixels a 128-bit lane (one lane with SSE2 and SSSE3, two
// with AVX2, every operation staying inside its lane): the luma products Ky (Y - 16) of each pixel
// and the chroma parts of each channel, as 32-bit lanes, are added, shifted and saturated by packs
// to bytes, which are stored interleaved: with SSSE3 and AVX2 three byte shuffles a 16-byte store
// make blue, green, red; with SSE2 alone the blue, green, red, 255 words lose their fourth bytes by
// shifts and masks. The chroma parts are worked out once a chroma sample and shared by the two rows
// of a 4:2:0 row pair. A row's first pixel at an odd column, and its last pixels short of a step,
// are converted the same way from copies of their samples, so every pixel takes the same formula as
// the plain path and gets the same bytes.
#pragma once

#include "platform/video/ycbcr_formula.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <immintrin.h>

namespace video_kit {
namespace {

// The operations a step uses, on one 128-bit lane (__m128i) or two (__m256i).
inline __m128i Add32(__m128i a, __m128i b) {
    return _mm_add_epi32(a, b);
}
inline __m128i Madd16(__m128i a, __m128i b) {
    return _mm_madd_epi16(a, b);
}
inline __m128i ShiftSum(__m128i a) {
    return _mm_srai_epi32(a, ycbcr::kBits);
}
inline __m128i Packs32(__m128i a, __m128i b) {
    return _mm_packs_epi32(a, b);
}
inline __m128i Packus16(__m128i a, __m128i b) {
    return _mm_packus_epi16(a, b);
}
inline __m128i Lo8(__m128i a, __m128i b) {
    return _mm_unpacklo_epi8(a, b);
}
inline __m128i Hi8(__m128i a, __m128i b) {
    return _mm_unpackhi_epi8(a, b);
}
inline __m128i Lo16(__m128i a, __m128i b) {
    return _mm_unpacklo_epi16(a, b);
}
inline __m128i Hi16(__m128i a, __m128i b) {
    return _mm_unpackhi_epi16(a, b);
}
inline __m128i Lo32(__m128i a, __m128i b) {
    return _mm_unpacklo_epi32(a, b);
}
inline __m128i Hi32(__m128i a, __m128i b) {
    return _mm_unpackhi_epi32(a, b);
}
inline __m128i Or(__m128i a, __m128i b) {
    return _mm_or_si128(a, b);
}
template <class T>
inline T Splat32(int32_t v);
template <>
inline __m128i Splat32<__m128i>(int32_t v) {
    return _mm_set1_epi32(v);
}
template <class T>
inline T Splat16(int16_t v);
template <>
inline __m128i Splat16<__m128i>(int16_t v) {
    return _mm_set1_epi16(v);
}
// A lane's width of bytes.
template <class T>
inline T LoadBytes(const unsigned char* p);
template <>
inline __m128i LoadBytes<__m128i>(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// Eight bytes a lane, each widened to 16 bits.
template <class T>
inline T LoadHalfBytesAsWords(const unsigned char* p);
template <>
inline __m128i LoadHalfBytesAsWords<__m128i>(const unsigned char* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

#if defined(__AVX2__)
inline __m256i Add32(__m256i a, __m256i b) {
    return _mm256_add_epi32(a, b);
}
inline __m256i Madd16(__m256i a, __m256i b) {
    return _mm256_madd_epi16(a, b);
}
inline __m256i ShiftSum(__m256i a) {
    return _mm256_srai_epi32(a, ycbcr::kBits);
}
inline __m256i Packs32(__m256i a, __m256i b) {
    return _mm256_packs_epi32(a, b);
}
inline __m256i Packus16(__m256i a, __m256i b) {
    return _mm256_packus_epi16(a, b);
}
inline __m256i Lo8(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi8(a, b);
}
inline __m256i Hi8(__m256i a, __m256i b) {
    return _mm256_unpackhi_epi8(a, b);
}
inline __m256i Lo16(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi16(a, b);
}
inline __m256i Hi16(__m256i a, __m256i b) {
    return _mm256_unpackhi_epi16(a, b);
}
inline __m256i Lo32(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi32(a, b);
}
inline __m256i Hi32(__m256i a, __m256i b) {
    return _mm256_unpackhi_epi32(a, b);
}
inline __m256i Or(__m256i a, __m256i b) {
    return _mm256_or_si256(a, b);
}
template <>
inline __m256i Splat32<__m256i>(int32_t v) {
    return _mm256_set1_epi32(v);
}
template <>
inline __m256i Splat16<__m256i>(int16_t v) {
    return _mm256_set1_epi16(v);
}
template <>
inline __m256i LoadBytes<__m256i>(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
template <>
inline __m256i LoadHalfBytesAsWords<__m256i>(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#endif

// Pixels a step.
template <class T>
constexpr int kStep = static_cast<int>(sizeof(T));

// The chroma parts of blue, green and red (in that order) for a step's pixel columns, four columns
// a lane in each register.
template <class T>
struct ChromaParts {
    T channel[3][4];
};

inline int32_t Pair16(int16_t low, int16_t high) {
    return static_cast<int32_t>(static_cast<uint16_t>(low)) |
           static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

// The parts of (Cr, Cb) pairs: a multiply-add of the samples as stored, plus the part of the
// sample offsets and the rounding half. Each sample serves two neighbouring columns where kXShift
// is 1.
template <class T, int kXShift>
inline void PartsOfPairs(const T (&pairs)[4], ChromaParts<T>& parts) {
    using namespace ycbcr;
    constexpr int kPairs = 4 >> kXShift;
    const T coef[3] = {Splat32<T>(Pair16(0, kCbB)), Splat32<T>(Pair16(kCrG, kCbG)),
                       Splat32<T>(Pair16(kCrR, 0))};
    const T bias[3] = {Splat32<T>(ChromaB(0, 0)), Splat32<T>(ChromaG(0, 0)), Splat32<T>(ChromaR(0, 0))};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < kPairs; ++k) {
            const T v = Add32(Madd16(pairs[k], coef[c]), bias[c]);
            if constexpr (kXShift == 0) {
                parts.channel[c][k] = v;
            } else {
                parts.channel[c][2 * k] = Lo32(v, v);
                parts.channel[c][2 * k + 1] = Hi32(v, v);
            }
        }
    }
}

// The chroma parts of the step's columns whose samples start at cb and cr.
template <class T, int kXShift>
inline void LoadChromaParts(const unsigned char* cb, const unsigned char* cr, ChromaParts<T>& parts) {
    T pairs[4];
    if constexpr (kXShift == 1) {
        const T cb16 = LoadHalfBytesAsWords<T>(cb), cr16 = LoadHalfBytesAsWords<T>(cr);
        pairs[0] = Lo16(cr16, cb16);
        pairs[1] = Hi16(cr16, cb16);
    } else {
        const T zero{}, cb8 = LoadBytes<T>(cb), cr8 = LoadBytes<T>(cr);
        const T cb16[2] = {Lo8(cb8, zero), Hi8(cb8, zero)}, cr16[2] = {Lo8(cr8, zero), Hi8(cr8, zero)};
        for (int h = 0; h < 2; ++h) {
            pairs[2 * h] = Lo16(cr16[h], cb16[h]);
            pairs[2 * h + 1] = Hi16(cr16[h], cb16[h]);
        }
    }
    PartsOfPairs<T, kXShift>(pairs, parts);
}

// The luma products Ky (Y - 16) of the step's pixels at y, four a lane in each register.
template <class T>
inline void LoadLuma(const unsigned char* y, T (&luma)[4]) {
    const T y8 = LoadBytes<T>(y), zero{};
    const T minus16 = Splat16<T>(-16), coef = Splat16<T>(ycbcr::kY);
    const T halves[2] = {Lo8(y8, zero), Hi8(y8, zero)};
    for (int h = 0; h < 2; ++h) {
        luma[2 * h] = Madd16(Lo16(halves[h], minus16), coef);
        luma[2 * h + 1] = Madd16(Hi16(halves[h], minus16), coef);
    }
}

// One channel's bytes of the step's pixels: the sums shifted, then saturated to 0..255 by the packs
// (the shifted sums lie well inside 16 bits).
template <class T>
inline T ChannelBytes(const T (&luma)[4], const T (&chroma)[4]) {
    T v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = ShiftSum(Add32(luma[k], chroma[k]));
    return Packus16(Packs32(v[0], v[1]), Packs32(v[2], v[3]));
}

// Each lane's sixteen pixels as blue, green, red, 255 words, four to a lane in each register.
template <class T>
inline void InterleaveWords(T b, T g, T r, T (&words)[4]) {
    const T ff = Splat16<T>(-1);
    const T bgLo = Lo8(b, g), bgHi = Hi8(b, g);
    const T raLo = Lo8(r, ff), raHi = Hi8(r, ff);
    words[0] = Lo16(bgLo, raLo);
    words[1] = Hi16(bgLo, raLo);
    words[2] = Lo16(bgHi, raHi);
    words[3] = Hi16(bgHi, raHi);
}

#if defined(__SSSE3__)
// For each of the three 16-byte parts of a lane's sixteen blue, green, red pixels and each channel,
// where that channel's bytes come from (-1: not this channel's byte), repeated for two lanes.
constexpr std::array<std::array<std::array<signed char, 32>, 3>, 3> MakeShuffles() {
    std::array<std::array<std::array<signed char, 32>, 3>, 3> s{};
    for (int part = 0; part < 3; ++part) {
        for (int c = 0; c < 3; ++c) {
            for (int j = 0; j < 32; ++j) {
                const int at = 16 * part + j % 16;
                s[part][c][j] = static_cast<signed char>(at % 3 == c ? at / 3 : -1);
            }
        }
    }
    return s;
}
alignas(32) constexpr auto kShuffles = MakeShuffles();

inline __m128i Shuffle(__m128i v, int part, int c) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles[part][c].data())));
}
#if defined(__AVX2__)
inline __m256i Shuffle(__m256i v, int part, int c) {
    return _mm256_shuffle_epi8(
        v, _mm256_load_si256(reinterpret_cast<const __m256i*>(kShuffles[part][c].data())));
}
#endif
// Each lane's part `part` of its blue, green, red bytes.
template <class T>
inline T PackedPart(T b, T g, T r, int part) {
    return Or(Or(Shuffle(b, part, 0), Shuffle(g, part, 1)), Shuffle(r, part, 2));
}
#else
// Four blue, green, red, x words to twelve bytes from byte 0, then four zero bytes.
inline __m128i DropFourthBytes(__m128i words) {
    // Within each 64-bit half: the first word's three bytes, the second's moved down beside them.
    const __m128i halves =
        _mm_or_si128(_mm_and_si128(words, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_srli_epi64(words, 8), _mm_set1_epi64x(0xFFFFFF000000)));
    // The upper half's six bytes moved down from byte 8 to byte 6.
    return _mm_or_si128(
        _mm_and_si128(halves, _mm_set_epi64x(0, -1)),
        _mm_and_si128(_mm_srli_si128(halves, 2),
                      _mm_set_epi64x(0xFFFFFFFF, static_cast<long long>(0xFFFF000000000000ull))));
}
#endif

// Stores the step's pixels of blue, green and red bytes at out (3 or 4 bytes a pixel).
template <int kBytes>
inline void StorePixels(__m128i b, __m128i g, __m128i r, unsigned char* out) {
    __m128i* to = reinterpret_cast<__m128i*>(out);
    if constexpr (kBytes == 4) {
        __m128i words[4];
        InterleaveWords(b, g, r, words);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(to + k, words[k]);
    } else {
#if defined(__SSSE3__)
        for (int part = 0; part < 3; ++part)
            _mm_storeu_si128(to + part, PackedPart(b, g, r, part));
#else
        __m128i words[4];
        InterleaveWords(b, g, r, words);
        __m128i d[4];
        for (int k = 0; k < 4; ++k)
            d[k] = DropFourthBytes(words[k]);
        _mm_storeu_si128(to, _mm_or_si128(d[0], _mm_slli_si128(d[1], 12)));
        _mm_storeu_si128(to + 1, _mm_or_si128(_mm_srli_si128(d[1], 4), _mm_slli_si128(d[2], 8)));
        _mm_storeu_si128(to + 2, _mm_or_si128(_mm_srli_si128(d[2], 8), _mm_slli_si128(d[3], 4)));
#endif
    }
}

#if defined(__AVX2__)
// The same with two lanes: each lane's parts made as above, then put in pixel order (lane 0 of
// every part, then lane 1 of every part).
template <int kBytes>
inline void StorePixels(__m256i b, __m256i g, __m256i r, unsigned char* out) {
    __m256i* to = reinterpret_cast<__m256i*>(out);
    constexpr int kLow = 0x20, kHigh = 0x31, kLowThenHigh = 0x30; // lanes taken from (a, b)
    if constexpr (kBytes == 4) {
        __m256i words[4];
        InterleaveWords(b, g, r, words);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(words[0], words[1], kLow));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(words[2], words[3], kLow));
        _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(words[0], words[1], kHigh));
        _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(words[2], words[3], kHigh));
    } else {
        const __m256i part[3] = {PackedPart(b, g, r, 0), PackedPart(b, g, r, 1), PackedPart(b, g, r, 2)};
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(part[0], part[1], kLow));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(part[2], part[0], kLowThenHigh));
        _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(part[1], part[2], kHigh));
    }
}
#endif

// Each row's step: luma from y[r], chroma from cb and cr, to out[r]. Inlined into the loop, whose
// constants then stay in registers.
template <class T, int kBytes, int kXShift, int kRows>
[[gnu::always_inline]] inline void ConvertStep(const unsigned char* const (&y)[kRows],
                                               const unsigned char* cb, const unsigned char* cr,
                                               unsigned char* const (&out)[kRows]) {
    ChromaParts<T> parts;
    LoadChromaParts<T, kXShift>(cb, cr, parts);
    for (int r = 0; r < kRows; ++r) {
        T luma[4];
        LoadLuma(y[r], luma);
        StorePixels<kBytes>(ChannelBytes(luma, parts.channel[0]), ChannelBytes(luma, parts.channel[1]),
                            ChannelBytes(luma, parts.channel[2]), out[r]);
    }
}

// The rows converted together (two rows of a 4:2:0 row pair, else one) at their frame column 0.
template <int kRows>
struct RowGroup {
    const unsigned char* y[kRows];
    const unsigned char* cb;
    const unsigned char* cr;
    unsigned char* out[kRows]; // where the picture's first pixel of each row goes
};

// Frame columns from .. to - 1 (within one step from the even column at or before from) converted
// from copies of their samples, so that nothing outside the planes is read and nothing outside the
// rows written.
template <class T, int kBytes, int kXShift, int kRows>
void ConvertPart(const RowGroup<kRows>& g, int picX, int from, int to) {
    constexpr int kPixels = kStep<T>;
    const int start = kXShift == 1 ? (from & ~1) : from;
    const int skip = from - start;
    const int count = to - from;
    alignas(32) unsigned char y[kRows][kPixels] = {};
    alignas(32) unsigned char cb[kPixels] = {}, cr[kPixels] = {};
    alignas(32) unsigned char out[kRows][kPixels * 4];
    const unsigned char* yRows[kRows];
    unsigned char* outRows[kRows];
    for (int r = 0; r < kRows; ++r) {
        std::memcpy(y[r] + skip, g.y[r] + from, static_cast<size_t>(count));
        yRows[r] = y[r];
        outRows[r] = out[r];
    }
    const int firstSample = start >> kXShift;
    const size_t samples = static_cast<size_t>(((to - 1) >> kXShift) - firstSample + 1);
    std::memcpy(cb, g.cb + firstSample, samples);
    std::memcpy(cr, g.cr + firstSample, samples);
    ConvertStep<T, kBytes, kXShift, kRows>(yRows, cb, cr, outRows);
    for (int r = 0; r < kRows; ++r)
        std::memcpy(g.out[r] + static_cast<size_t>(from - picX) * kBytes, out[r] + skip * kBytes,
                    static_cast<size_t>(count) * kBytes);
}

// The picture's columns of the group's rows: a step at a time from an even column (a first odd
// column's step and the last few columns through ConvertPart).
template <class T, int kBytes, int kXShift, int kRows>
void ConvertGroup(const RowGroup<kRows>& g, int picX, int width) {
    constexpr int kPixels = kStep<T>;
    const int end = picX + width;
    int x = picX;
    if (kXShift == 1 && (x & 1) != 0) {
        const int to = std::min(end, x + kPixels - 1);
        ConvertPart<T, kBytes, kXShift, kRows>(g, picX, x, to);
        x = to;
    }
    for (; x + kPixels <= end; x += kPixels) {
        const unsigned char* y[kRows];
        unsigned char* out[kRows];
        for (int r = 0; r < kRows; ++r) {
            y[r] = g.y[r] + x;
            out[r] = g.out[r] + static_cast<size_t>(x - picX) * kBytes;
        }
        ConvertStep<T, kBytes, kXShift, kRows>(y, g.cb + (x >> kXShift), g.cr + (x >> kXShift), out);
    }
    if (x < end) ConvertPart<T, kBytes, kXShift, kRows>(g, picX, x, end);
}

template <class T, int kBytes, int kXShift>
void ConvertRows(const PictureJob& job) {
    const auto row = [&job](int plane, int frameRow) {
        return job.planes[plane] + static_cast<ptrdiff_t>(frameRow) * job.strides[plane];
    };
    for (int y = 0; y < job.height;) {
        const int frameRow = job.picY + y;
        const int chromaRow = frameRow >> job.yShift;
        unsigned char* out = job.dst + static_cast<size_t>(y) * job.rowBytes;
        if (job.yShift == 1 && (frameRow & 1) == 0 && y + 1 < job.height) {
            const RowGroup<2> g{{row(0, frameRow), row(0, frameRow + 1)},
                                row(1, chromaRow),
                                row(2, chromaRow),
                                {out, out + job.rowBytes}};
            ConvertGroup<T, kBytes, kXShift, 2>(g, job.picX, job.width);
            y += 2;
        } else {
            const RowGroup<1> g{{row(0, frameRow)}, row(1, chromaRow), row(2, chromaRow), {out}};
            ConvertGroup<T, kBytes, kXShift, 1>(g, job.picX, job.width);
            y += 1;
        }
    }
}

// The whole picture, for the job's pixel size and chroma layout, with vectors of type T.
template <class T>
void ConvertPictureSimd(const PictureJob& job) {
    if (job.bytesPerPixel == 4) {
        job.xShift == 1 ? ConvertRows<T, 4, 1>(job) : ConvertRows<T, 4, 0>(job);
    } else {
        job.xShift == 1 ? ConvertRows<T, 3, 1>(job) : ConvertRows<T, 3, 0>(job);
    }
}

} // namespace
} // namespace video_kit
