// The vector conversion, included by ycbcr_convert_sse2.cpp, ycbcr_convert_ssse3.cpp and
// ycbcr_convert_avx2.cpp, each built for its own instruction set (hence the unnamed namespace: each
// gets its own copy). A step takes sixteen pixels a 128-bit lane (one lane with SSE2 and SSSE3, two
// with AVX2) in two halves of eight pixels a lane, and each half's pixels in pairs, one 32-bit lane a
// pair. The chroma parts are worked out once a chroma sample and shared by the two pixels of a pair
// and by the two rows of a 4:2:0 row pair. A row's first pixel at an odd column, and its last pixels
// short of a step, are converted the same way from copies of their samples, so every pixel takes
// the same formula as the plain path and gets the same bytes.
//
// The arithmetic. A channel is (L + K) >> 13 clamped to 0..255, with L = Ky Y the luma product and
// K the chroma part with the rounding half and the luma's offset (-16 Ky), as in ycbcr_formula.h.
// Times 8, the shift by 13 is one by 16: the channel is the upper 16-bit half of the 32-bit sum
// 8L + 8K. A pair's two luma samples times 8 are the two 16-bit halves of its lane; multiply-adds
// with (Ky, 0) and (0, Ky) make the even and the odd pixel's 8L. 8K is a multiply-add of the pair's
// (Cr, Cb) samples times 8 with the channel's coefficients, plus 8 times its bias. The even pixel's
// sum shifted down by 16 and the odd pixel's upper half are the pair's two channel values, side by
// side in 16-bit lanes, which the pack to bytes saturates to 0..255 as the plain path clamps.
// 16 bits hold every value but the sums (static_asserts below check the bounds from the
// coefficients):
// - 8Y, 8Cb and 8Cr are 0..2040 and the coefficients 16-bit values: the multiply-adds are exact;
// - 8L is 0..19451400 and 8K within -18115456..15607784, so 8L + 8K is exact in 32 bits;
// - its upper half, its floor by 65536, is -277..534: a 16-bit value.
#pragma once

#include "platform/video/ycbcr_formula.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <immintrin.h>

namespace video_kit {
namespace {

// ---- The bounds the arithmetic relies on ----

// The chroma part K of channel c (0 blue, 1 green, 2 red) with the luma's offset: what Ky Y is
// added to.
constexpr int32_t ChromaPart(int c, int cb, int cr) {
    const int32_t part =
        c == 0 ? ycbcr::ChromaB(cb, cr) : (c == 1 ? ycbcr::ChromaG(cb, cr) : ycbcr::ChromaR(cb, cr));
    return part + ycbcr::Luma(0);
}
// The least or the most 8K of channel c over every pair of samples: K is linear in each sample, so
// both lie at corners.
constexpr int64_t ChromaBound8(int c, bool most) {
    int64_t bound = 8 * int64_t{ChromaPart(c, 0, 0)};
    for (int cb : {0, 255}) {
        for (int cr : {0, 255}) {
            const int64_t v = 8 * int64_t{ChromaPart(c, cb, cr)};
            bound = most ? std::max(bound, v) : std::min(bound, v);
        }
    }
    return bound;
}
// The upper 16-bit half of a 32-bit value: v / 65536 rounded down.
constexpr int64_t High16(int64_t v) {
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}
constexpr int kMostTimes8 = 8 * 255; // of 8Y, 8Cb and 8Cr
constexpr int64_t kLumaMost8 = int64_t{kMostTimes8} * ycbcr::kY;
constexpr bool SumsFit() {
    for (int c = 0; c < 3; ++c) {
        const int64_t least = ChromaBound8(c, false), most = kLumaMost8 + ChromaBound8(c, true);
        if (least < INT32_MIN || most > INT32_MAX) return false;
        if (High16(least) < INT16_MIN || High16(most) > INT16_MAX) return false;
    }
    return true;
}
static_assert(ycbcr::kBits == 13, "times 8, the shift is one by 16");
static_assert(kMostTimes8 <= INT16_MAX, "the samples times 8 are 16-bit values");
static_assert(SumsFit(), "8L + 8K fits 32 bits, its upper half 16");
static_assert(kLumaMost8 == 19451400 && ChromaBound8(0, false) == -18115456 &&
              ChromaBound8(0, true) == 15607784 && High16(ChromaBound8(0, false)) == -277 &&
              High16(kLumaMost8 + ChromaBound8(0, true)) == 534);

// ---- The operations a step uses, on one 128-bit lane (__m128i) or two (__m256i) ----

// How the converted pixels are written: into the caches, or streamed past them to memory.
enum class Stores {
    Cached,
    Streamed
};

inline __m128i Add32(__m128i a, __m128i b) {
    return _mm_add_epi32(a, b);
}
inline __m128i Madd16(__m128i a, __m128i b) {
    return _mm_madd_epi16(a, b);
}
inline __m128i Times8(__m128i a) {
    return _mm_slli_epi16(a, 3);
}
inline __m128i ShiftLeft32By16(__m128i a) {
    return _mm_slli_epi32(a, 16);
}
inline __m128i ShiftRight32By16(__m128i a) {
    return _mm_srli_epi32(a, 16);
}
inline __m128i Or(__m128i a, __m128i b) {
    return _mm_or_si128(a, b);
}
// The 16-bit words at even places from a, at odd places from b.
inline __m128i EvenOddWords(__m128i a, __m128i b) {
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return _mm_or_si128(_mm_and_si128(a, low), _mm_andnot_si128(low, b));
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
// A lane's width of bytes at p: kept in the caches, or streamed past them (p aligned to the width).
template <Stores kStores>
inline void StoreBytes(unsigned char* p, __m128i v) {
    if constexpr (kStores == Stores::Streamed) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

#if defined(__AVX2__)
inline __m256i Add32(__m256i a, __m256i b) {
    return _mm256_add_epi32(a, b);
}
inline __m256i Madd16(__m256i a, __m256i b) {
    return _mm256_madd_epi16(a, b);
}
inline __m256i Times8(__m256i a) {
    return _mm256_slli_epi16(a, 3);
}
inline __m256i ShiftLeft32By16(__m256i a) {
    return _mm256_slli_epi32(a, 16);
}
inline __m256i ShiftRight32By16(__m256i a) {
    return _mm256_srli_epi32(a, 16);
}
inline __m256i Or(__m256i a, __m256i b) {
    return _mm256_or_si256(a, b);
}
inline __m256i EvenOddWords(__m256i a, __m256i b) {
    return _mm256_blend_epi16(a, b, 0xAA);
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
template <Stores kStores>
inline void StoreBytes(unsigned char* p, __m256i v) {
    if constexpr (kStores == Stores::Streamed) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
}
// Sixteen bytes in both lanes.
inline __m256i LoadBytesToBothLanes(const unsigned char* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#endif

// Pixels a step.
template <class T>
constexpr int kStep = static_cast<int>(sizeof(T));

#if defined(__SSSE3__)
// A byte shuffle's control: byte j of lane 0 from byte c[j] of lane 0 of the source (-1: zero),
// byte j of lane 1 from byte c[16 + j] of lane 1; one lane uses the first sixteen.
using Control = std::array<signed char, 32>;
inline __m128i Shuffle(__m128i v, const Control& c) {
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.data())));
}
#if defined(__AVX2__)
inline __m256i Shuffle(__m256i v, const Control& c) {
    return _mm256_shuffle_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.data())));
}
#endif
#endif

// ---- Where a step's pixels lie in its registers ----

// One lane (SSE2, SSSE3): a step is sixteen pixels, half h pixels 8h..8h+7.
// Two lanes (AVX2), 3-byte pixels: each lane holds sixteen neighbouring pixels (lane 1 the step's
// pixels 16..31), half h pixels 8h..8h+7 of each lane's sixteen, as the byte shuffles that make
// blue, green, red need.
// Two lanes, 4-byte pixels: half h holds pixels 16h..16h+3 and 16h+8..16h+11 in lane 0 and the four
// after each in lane 1, so that interleaving within the lanes gives eight neighbouring pixels a
// register: nothing crosses lanes after the loads.
template <class T, int kBytes, bool kAlternateFours = sizeof(T) == 32 && kBytes == 4>
struct Layout {
    // Half h of the step's samples of a plane at p (luma, or chroma where each pixel has its own),
    // as 16-bit values.
    static T Samples(const unsigned char* p, int h) {
        const T v = LoadBytes<T>(p), zero{};
        return h == 0 ? Lo8(v, zero) : Hi8(v, zero);
    }
    // Each half's (Cr, Cb) pairs, one a pair of pixels, from the samples at cb and cr that two
    // columns share.
    static void SharedPairs(const unsigned char* cb, const unsigned char* cr, T (&pairs)[2]) {
        if constexpr (sizeof(T) == 16) {
            // Eight samples for the step's sixteen columns.
            const T zero{};
            const __m128i bytes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)),
                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)));
            pairs[0] = Lo8(bytes, zero);
            pairs[1] = Hi8(bytes, zero);
        } else {
#if defined(__AVX2__)
            // Sixteen samples, eight a lane.
            const auto widen = [](const unsigned char* p) {
                return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            };
            const T cr16 = widen(cr), cb16 = widen(cb);
            pairs[0] = Lo16(cr16, cb16);
            pairs[1] = Hi16(cr16, cb16);
#endif
        }
    }
};

#if defined(__AVX2__)
template <class T>
struct Layout<T, 4, true> {
    // Of sixteen bytes in groups of four, each group four columns' samples or the (Cr, Cb) byte
    // pairs of four columns that share two samples: groups 0 and 2 widened to 16 bits in lane 0,
    // groups 1 and 3 in lane 1.
    static constexpr Control MakeWiden() {
        Control c{};
        for (int j = 0; j < 16; ++j) {
            const int group = j / 8 * 2, at = 4 * group + (j % 8) / 2;
            c[j] = static_cast<signed char>(j % 2 == 0 ? at : -1);
            c[16 + j] = static_cast<signed char>(j % 2 == 0 ? at + 4 : -1);
        }
        return c;
    }
    alignas(32) static constexpr Control kWiden = MakeWiden();

    static __m256i Samples(const unsigned char* p, int h) {
        return Shuffle(LoadBytesToBothLanes(p + 16 * h), kWiden);
    }
    // Sixteen samples for the step's 32 columns, each for a pair of pixels: samples 0..7 serve half
    // 0, 8..15 half 1.
    static void SharedPairs(const unsigned char* cb, const unsigned char* cr, __m256i (&pairs)[2]) {
        const __m256i crBytes = LoadBytesToBothLanes(cr), cbBytes = LoadBytesToBothLanes(cb);
        pairs[0] = Shuffle(Lo8(crBytes, cbBytes), kWiden);
        pairs[1] = Shuffle(Hi8(crBytes, cbBytes), kWiden);
    }
};
#endif

// ---- The arithmetic ----

// (Cr, Cb) pairs for a pair of pixels: one register where the two pixels share their samples; two
// where each has its own, for the even and for the odd pixels.
template <int kXShift>
constexpr int kPairRegisters = kXShift == 1 ? 1 : 2;

// Each half's (Cr, Cb) pairs from the step's chroma samples at cb and cr.
template <class T, int kBytes, int kXShift>
inline void MakePairs(const unsigned char* cb, const unsigned char* cr,
                      T (&pairs)[2][kPairRegisters<kXShift>]) {
    using Pixels = Layout<T, kBytes>;
    if constexpr (kXShift == 1) {
        T shared[2];
        Pixels::SharedPairs(cb, cr, shared);
        for (int h = 0; h < 2; ++h)
            pairs[h][0] = shared[h];
    } else {
        // The samples laid out as the luma's: the even pixel's in the lower halves.
        for (int h = 0; h < 2; ++h) {
            const T cr16 = Pixels::Samples(cr, h), cb16 = Pixels::Samples(cb, h);
            pairs[h][0] = EvenOddWords(cr16, ShiftLeft32By16(cb16));
            pairs[h][1] = EvenOddWords(ShiftRight32By16(cr16), cb16);
        }
    }
}

// 8K of blue, green and red for each register of (Cr, Cb) pairs.
template <class T, int kPairs>
inline void MakeChroma(const T (&pairs)[kPairs], T (&chroma)[3][kPairs]) {
    using namespace ycbcr;
    // Coefficients of (Cr, Cb), Cr in the lower 16 bits.
    const auto pair = [](int16_t cr, int16_t cb) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(cr)) |
                                    (static_cast<uint32_t>(static_cast<uint16_t>(cb)) << 16));
    };
    const T coef[3] = {Splat32<T>(pair(0, kCbB)), Splat32<T>(pair(kCrG, kCbG)), Splat32<T>(pair(kCrR, 0))};
    for (int k = 0; k < kPairs; ++k) {
        const T times8 = Times8(pairs[k]);
        for (int c = 0; c < 3; ++c)
            chroma[c][k] = Add32(Madd16(times8, coef[c]), Splat32<T>(8 * ChromaPart(c, 0, 0)));
    }
}

// 8L of a half's even pixels and of its odd pixels, from its 16-bit luma samples.
template <class T>
struct LumaHalf {
    T even;
    T odd;
};

template <class T>
inline LumaHalf<T> MakeLuma(T y) {
    const T times8 = Times8(y);
    return {Madd16(times8, Splat32<T>(ycbcr::kY)), Madd16(times8, Splat32<T>(ycbcr::kY << 16))};
}

// One channel of a half's pixels, before the pack saturates it: the upper halves of 8L + 8K.
template <class T>
inline T Channel(const LumaHalf<T>& luma, T chromaEven, T chromaOdd) {
    return EvenOddWords(ShiftRight32By16(Add32(luma.even, chromaEven)), Add32(luma.odd, chromaOdd));
}

// ---- Stores ----

// A half's pixels as blue, green, red, 255 at out: each lane's eight pixels interleaved within the
// lane, the first four and the last four of the half each one register.
template <Stores kStores, class T>
inline void StoreHalfWithAlpha(const T (&channel)[3], unsigned char* out, int h) {
    const T blueGreen = Packus16(channel[0], channel[1]);
    const T redAlpha = Packus16(channel[2], Splat16<T>(255));
    const T blueRed = Lo8(blueGreen, redAlpha), greenAlpha = Hi8(blueGreen, redAlpha);
    StoreBytes<kStores>(out + (2 * h) * sizeof(T), Lo8(blueRed, greenAlpha));
    StoreBytes<kStores>(out + (2 * h + 1) * sizeof(T), Hi8(blueRed, greenAlpha));
}

#if defined(__SSSE3__)
// A lane's sixteen blue, green, red pixels are three 16-byte parts: part p holds bytes 16p..16p+15,
// pixels 16p / 3 to (16p + 15) / 3. Each part is shuffled from 16 bytes of blue, green pairs that
// start at pixel kPairsFrom[p] and from the red bytes.
constexpr int kPairsFrom[3] = {0, 5, 8};
struct PartControls {
    Control pairs[3];
    Control red[3];
};
constexpr PartControls MakePartControls() {
    PartControls s{};
    for (int part = 0; part < 3; ++part) {
        for (int j = 0; j < 32; ++j) {
            const int at = 16 * part + j % 16, pixel = at / 3, c = at % 3;
            s.pairs[part][j] = static_cast<signed char>(c < 2 ? 2 * (pixel - kPairsFrom[part]) + c : -1);
            s.red[part][j] = static_cast<signed char>(c == 2 ? pixel : -1);
        }
    }
    return s;
}
alignas(32) constexpr PartControls kParts = MakePartControls();

inline __m128i BytesFrom10(__m128i high, __m128i low) {
    return _mm_alignr_epi8(high, low, 10);
}
#if defined(__AVX2__)
inline __m256i BytesFrom10(__m256i high, __m256i low) {
    return _mm256_alignr_epi8(high, low, 10);
}
#endif

// Each lane's three parts of its blue, green, red bytes.
template <class T>
inline void PackedParts(T b, T g, T r, T (&parts)[3]) {
    const T lowPairs = Lo8(b, g), highPairs = Hi8(b, g); // pixels 0..7, 8..15
    // Pixels 5..12: the last three of the low pairs, then the high ones.
    const T pairs[3] = {lowPairs, BytesFrom10(highPairs, lowPairs), highPairs};
    for (int part = 0; part < 3; ++part)
        parts[part] = Or(Shuffle(pairs[part], kParts.pairs[part]), Shuffle(r, kParts.red[part]));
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

// The step's sixteen pixels of blue, green and red bytes as blue, green, red at out.
template <Stores kStores>
inline void StoreWithoutAlpha(__m128i b, __m128i g, __m128i r, unsigned char* out) {
#if defined(__SSSE3__)
    __m128i parts[3];
    PackedParts(b, g, r, parts);
    for (int part = 0; part < 3; ++part)
        StoreBytes<kStores>(out + 16 * part, parts[part]);
#else
    const __m128i bg[2] = {_mm_unpacklo_epi8(b, g), _mm_unpackhi_epi8(b, g)};
    const __m128i rx[2] = {_mm_unpacklo_epi8(r, r), _mm_unpackhi_epi8(r, r)};
    __m128i d[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i words =
            k % 2 == 0 ? _mm_unpacklo_epi16(bg[k / 2], rx[k / 2]) : _mm_unpackhi_epi16(bg[k / 2], rx[k / 2]);
        d[k] = DropFourthBytes(words);
    }
    StoreBytes<kStores>(out, _mm_or_si128(d[0], _mm_slli_si128(d[1], 12)));
    StoreBytes<kStores>(out + 16, _mm_or_si128(_mm_srli_si128(d[1], 4), _mm_slli_si128(d[2], 8)));
    StoreBytes<kStores>(out + 32, _mm_or_si128(_mm_srli_si128(d[2], 8), _mm_slli_si128(d[3], 4)));
#endif
}

#if defined(__AVX2__)
// The same with two lanes: each lane's parts made as above, then put in pixel order (lane 0 of
// every part, then lane 1 of every part).
template <Stores kStores>
inline void StoreWithoutAlpha(__m256i b, __m256i g, __m256i r, unsigned char* out) {
    constexpr int kLow = 0x20, kHigh = 0x31, kLowThenHigh = 0x30; // lanes taken from (a, b)
    __m256i part[3];
    PackedParts(b, g, r, part);
    StoreBytes<kStores>(out, _mm256_permute2x128_si256(part[0], part[1], kLow));
    StoreBytes<kStores>(out + 32, _mm256_permute2x128_si256(part[2], part[0], kLowThenHigh));
    StoreBytes<kStores>(out + 64, _mm256_permute2x128_si256(part[1], part[2], kHigh));
}
#endif

// ---- The loop ----

// Each half's 8K of blue, green and red for a step: worked out once for the rows that share the
// step's chroma samples.
template <class T, int kXShift>
struct StepChroma {
    T part[2][3][kPairRegisters<kXShift>];
};

template <class T, int kBytes, int kXShift>
[[gnu::always_inline]] inline StepChroma<T, kXShift> MakeStepChroma(const unsigned char* cb,
                                                                    const unsigned char* cr) {
    T pairs[2][kPairRegisters<kXShift>];
    MakePairs<T, kBytes, kXShift>(cb, cr, pairs);
    StepChroma<T, kXShift> chroma;
    for (int h = 0; h < 2; ++h)
        MakeChroma(pairs[h], chroma.part[h]);
    return chroma;
}

// One row's step: luma from y, to out. 4-byte pixels are stored a half at a time as soon as it is
// made (the same stores bunched at the end of the step were slower where other work keeps the
// memory busy).
template <class T, int kBytes, int kXShift, Stores kStores>
[[gnu::always_inline]] inline void ConvertRowStep(const unsigned char* y,
                                                  const StepChroma<T, kXShift>& chroma, unsigned char* out) {
    constexpr int kPairs = kPairRegisters<kXShift>;
    T channels[2][3]; // blue, green, red of each half
    for (int h = 0; h < 2; ++h) {
        const LumaHalf<T> luma = MakeLuma(Layout<T, kBytes>::Samples(y, h));
        for (int c = 0; c < 3; ++c)
            channels[h][c] = Channel(luma, chroma.part[h][c][0], chroma.part[h][c][kPairs - 1]);
        if constexpr (kBytes == 4) StoreHalfWithAlpha<kStores>(channels[h], out, h);
    }
    if constexpr (kBytes == 3) {
        const auto bytes = [&channels](int c) { return Packus16(channels[0][c], channels[1][c]); };
        StoreWithoutAlpha<kStores>(bytes(0), bytes(1), bytes(2), out);
    }
}

// Rows that share their chroma samples (a 4:2:0 row pair) are converted a strip at a time: the
// strip's chroma worked out once and kept (6 bytes a pixel, 12 KB for the longest strip: in the
// first-level cache), then each row's strip whole before the next row's. Side by side a step at a
// time, the rows would be two streams of stores at once, which costs where the frame does not fit
// the caches and spoils the write-combining of streamed stores. The longest strip takes a 1080p row
// whole.
constexpr int kStripPixels = 2048;
template <class T, int kRows>
constexpr int kStripSteps = kRows == 1 ? 1 : kStripPixels / kStep<T>;

// steps steps (at most a strip's) of the rows at y[r], chroma from cb and cr, to out[r]. Inlined
// into the loop, whose constants then stay in registers.
template <class T, int kBytes, int kXShift, int kRows, Stores kStores>
[[gnu::always_inline]] inline void ConvertStrip(const unsigned char* const (&y)[kRows],
                                                const unsigned char* cb, const unsigned char* cr,
                                                unsigned char* const (&out)[kRows], int steps) {
    constexpr int kPixels = kStep<T>;
    StepChroma<T, kXShift> chroma[kStripSteps<T, kRows>];
    for (int s = 0; s < steps; ++s) {
        const int sample = (s * kPixels) >> kXShift;
        chroma[s] = MakeStepChroma<T, kBytes, kXShift>(cb + sample, cr + sample);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int s = 0; s < steps; ++s)
            ConvertRowStep<T, kBytes, kXShift, kStores>(y[r] + s * kPixels, chroma[s],
                                                        out[r] + s * kPixels * kBytes);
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
    ConvertStrip<T, kBytes, kXShift, kRows, Stores::Cached>(yRows, cb, cr, outRows, 1);
    for (int r = 0; r < kRows; ++r)
        std::memcpy(g.out[r] + static_cast<size_t>(from - picX) * kBytes, out[r] + skip * kBytes,
                    static_cast<size_t>(count) * kBytes);
}

// The picture's columns of the group's rows: a strip at a time from an even column (a first odd
// column's step and the last few columns through ConvertPart).
template <class T, int kBytes, int kXShift, int kRows, Stores kStores>
void ConvertGroup(const RowGroup<kRows>& g, int picX, int width) {
    constexpr int kPixels = kStep<T>;
    const int end = picX + width;
    int x = picX;
    if (kXShift == 1 && (x & 1) != 0) {
        const int to = std::min(end, x + kPixels - 1);
        ConvertPart<T, kBytes, kXShift, kRows>(g, picX, x, to);
        x = to;
    }
    for (int steps; (steps = std::min(kStripSteps<T, kRows>, (end - x) / kPixels)) > 0;
         x += steps * kPixels) {
        const unsigned char* y[kRows];
        unsigned char* out[kRows];
        for (int r = 0; r < kRows; ++r) {
            y[r] = g.y[r] + x;
            out[r] = g.out[r] + static_cast<size_t>(x - picX) * kBytes;
        }
        ConvertStrip<T, kBytes, kXShift, kRows, kStores>(y, g.cb + (x >> kXShift), g.cr + (x >> kXShift), out,
                                                         steps);
    }
    if (x < end) ConvertPart<T, kBytes, kXShift, kRows>(g, picX, x, end);
}

template <class T, int kBytes, int kXShift, Stores kStores>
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
            ConvertGroup<T, kBytes, kXShift, 2, kStores>(g, job.picX, job.width);
            y += 2;
        } else {
            const RowGroup<1> g{{row(0, frameRow)}, row(1, chromaRow), row(2, chromaRow), {out}};
            ConvertGroup<T, kBytes, kXShift, 1, kStores>(g, job.picX, job.width);
            y += 1;
        }
    }
}

template <class T, Stores kStores>
void ConvertPictureWith(const PictureJob& job) {
    if (job.bytesPerPixel == 4) {
        job.xShift == 1 ? ConvertRows<T, 4, 1, kStores>(job) : ConvertRows<T, 4, 0, kStores>(job);
    } else {
        job.xShift == 1 ? ConvertRows<T, 3, 1, kStores>(job) : ConvertRows<T, 3, 0, kStores>(job);
    }
}

// Whether the picture is streamed: big enough (kStreamedPictureBytes) and its stores aligned. A
// step's stores are a vector apart and a step's bytes a whole number of vectors, so they all line
// up when each row's first step does: the rows start aligned and the first step is at the
// picture's first column (not so for a first odd column where two columns share chroma, which goes
// through ConvertPart).
template <class T>
bool StreamsPicture(const PictureJob& job) {
    const size_t bytes = static_cast<size_t>(job.width) * static_cast<size_t>(job.bytesPerPixel) *
                         static_cast<size_t>(job.height);
    const bool firstStepAtPicX = job.xShift == 0 || (job.picX & 1) == 0;
    return bytes >= kStreamedPictureBytes && firstStepAtPicX &&
           reinterpret_cast<uintptr_t>(job.dst) % sizeof(T) == 0 && job.rowBytes % sizeof(T) == 0;
}

// The whole picture, for the job's pixel size and chroma layout, with vectors of type T.
template <class T>
void ConvertPictureSimd(const PictureJob& job) {
    if (StreamsPicture<T>(job)) {
        ConvertPictureWith<T, Stores::Streamed>(job);
        _mm_sfence(); // the streamed stores done before the frame is handed on
    } else {
        ConvertPictureWith<T, Stores::Cached>(job);
    }
}

} // namespace
} // namespace video_kit
