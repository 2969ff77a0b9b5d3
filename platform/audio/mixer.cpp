#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MIXER_WIDE 1
#endif

namespace plat::audio {
namespace {

constexpr uint64_t kFracMask = 0xFFFFFFFFull;
constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr float kFracScale = 1.0f / 4294967296.0f;
// The most frames a stream's block buffer holds: a block of 4096 output frames from a 96 kHz source
// and the frame after it. A mix that needs more refills the buffer when its spans reach the end.
constexpr uint32_t kBufferFrames = 8920;

void QueueSyncs(const Channel& channel, DWORD type, DWORD data, std::vector<SyncEvent>& events) {
    for (const Sync& sync : channel.syncs) {
        if (sync.type == type) events.push_back({sync.id, channel.handle, data});
    }
}

void AdvanceSlide(Channel& channel, Slide& slide, float& value, DWORD attrib, uint64_t frames,
                  std::vector<SyncEvent>& events) {
    if (!slide.active) return;
    if (frames >= slide.total - slide.elapsed) {
        value = slide.to;
        slide.active = false;
        QueueSyncs(channel, BASS_SYNC_SLIDE, attrib, events);
        return;
    }
    slide.elapsed += frames;
    value = static_cast<float>(slide.from + slide.delta * static_cast<double>(slide.elapsed));
}

void AdvanceSlides(Channel& channel, uint64_t frames, std::vector<SyncEvent>& events) {
    AdvanceSlide(channel, channel.volumeSlide, channel.volume, BASS_ATTRIB_VOL, frames, events);
    AdvanceSlide(channel, channel.panSlide, channel.pan, BASS_ATTRIB_PAN, frames, events);
}

struct Gains {
    float left;
    float right;
};

// Balance pan: the far side is turned down, the near side stays at full level.
Gains GainsOf(float volume, float pan) {
    return {volume * std::min(1.0f, 1.0f - pan) * kSampleScale,
            volume * std::min(1.0f, 1.0f + pan) * kSampleScale};
}

const int16_t* FrameAt(Channel& channel, uint64_t index) {
    if (index >= channel.length) return nullptr;
    if (channel.data) return channel.data->pcm.data() + index * channel.channels;
    return channel.stream->Frame(index);
}

// The channel reached its end: its END syncs fire; a looping channel goes on (answers true),
// any other stops.
bool ReachEnd(Channel& channel, std::vector<SyncEvent>& events) {
    QueueSyncs(channel, BASS_SYNC_END, 0, events);
    if (channel.loop) return true;
    channel.state = ChannelState::Stopped;
    channel.ended = true;
    return false;
}

} // namespace

StreamSource::StreamSource(std::unique_ptr<Decoder> decoder)
    : m_decoder(std::move(decoder)),
      m_buffer(static_cast<size_t>(kBufferFrames + kReadAheadFrames) * m_decoder->Channels()) {}

const int16_t* StreamSource::Frames(uint64_t index, uint64_t wanted, uint64_t& available) {
    available = 0;
    const size_t width = m_decoder->Channels();
    if (m_failed || index < m_first || index > m_first + m_count) {
        if (!m_decoder->Seek(index)) {
            m_failed = true;
            m_count = 0;
            return nullptr;
        }
        m_failed = false;
        m_first = index;
        m_count = 0;
    }
    wanted = std::clamp<uint64_t>(wanted, 1, kBufferFrames);
    if (index + wanted > m_first + m_count) {
        // The held frames from index on move to the front; the decoder goes on after them.
        const uint32_t skip = static_cast<uint32_t>(index - m_first);
        if (skip > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + skip * width,
                         (m_count - skip) * width * sizeof(int16_t));
            m_first = index;
            m_count -= skip;
        }
        while (m_count < wanted) {
            const uint32_t got =
                m_decoder->Read(m_buffer.data() + m_count * width, static_cast<uint32_t>(wanted) - m_count);
            if (got == 0) break;
            m_count += got;
        }
    }
    if (index >= m_first + m_count) return nullptr;
    available = m_first + m_count - index;
    return m_buffer.data() + (index - m_first) * width;
}

void AddGuardFrame(SampleData& sample) {
    if (sample.frames == 0) return;
    const size_t width = sample.channels;
    const size_t last = static_cast<size_t>(sample.frames - 1) * width;
    sample.pcm.resize(last + (2 + kReadAheadFrames) * width);
    std::copy_n(sample.pcm.begin() + static_cast<ptrdiff_t>(last), width,
                sample.pcm.begin() + static_cast<ptrdiff_t>(last + width));
}

uint64_t StepForRate(uint32_t rate) {
    return (static_cast<uint64_t>(rate) << 32) / kOutputRate;
}

void StartSlide(Channel& channel, DWORD attrib, float target, DWORD time) {
    Slide& slide = attrib == BASS_ATTRIB_VOL ? channel.volumeSlide : channel.panSlide;
    const float current = attrib == BASS_ATTRIB_VOL ? channel.volume : channel.pan;
    const int32_t ms = static_cast<int32_t>(time);
    slide.active = true;
    slide.from = current;
    slide.to = target;
    slide.elapsed = 0;
    slide.total = ms <= 0 ? 0 : static_cast<uint64_t>(ms) * kOutputRate / 1000;
    slide.delta =
        slide.total == 0 ? 0.0 : (static_cast<double>(target) - current) / static_cast<double>(slide.total);
}

namespace {

// The largest error a linear gain ramp may leave where a volume and a pan slide run together (their
// product bends); spans are cut short enough to stay within it.
constexpr double kRampError = 2e-6;

// A slide's value after `frames` more output frames, as AdvanceSlide would leave it (the slide
// must not finish within them).
float SlideValueAfter(const Slide& slide, float value, uint64_t frames) {
    if (!slide.active) return value;
    return static_cast<float>(slide.from + slide.delta * static_cast<double>(slide.elapsed + frames));
}

// The frames a span may take from n on so that its gains ramp linearly within kRampError: not past
// the frame where the pan crosses the middle (where the gains bend), and not so long that the
// product of two running slides bends further than kRampError from its chord.
uint64_t RampFrames(const Channel& channel, uint64_t n) {
    const Slide& pan = channel.panSlide;
    if (pan.active && n > 1) {
        const bool left = channel.pan < 0.0f;
        if ((SlideValueAfter(pan, channel.pan, n - 1) < 0.0f) != left) {
            // The first frame on the other side: the span stops before it.
            uint64_t low = 0, high = n - 1;
            while (high - low > 1) {
                const uint64_t mid = low + (high - low) / 2;
                if ((SlideValueAfter(pan, channel.pan, mid) < 0.0f) != left) {
                    high = mid;
                } else {
                    low = mid;
                }
            }
            n = high;
        }
    }
    if (pan.active && channel.volumeSlide.active) {
        // The error of a chord over c * k^2 across n frames is c * n^2 / 4.
        const double bend = std::fabs(pan.delta * channel.volumeSlide.delta);
        if (bend > 0.0) {
            const double limit = 2.0 * std::sqrt(kRampError / bend);
            if (limit < static_cast<double>(n)) n = std::max<uint64_t>(1, static_cast<uint64_t>(limit));
        }
    }
    return n;
}

#if defined(__SSE2__)
// Four signed 16-bit values to floats.
inline __m128 Widen(__m128i v) {
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}

inline int32_t Load32(const int16_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline int64_t Load64(const int16_t* p) {
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Adds the (left, right) pairs of two frames times their gains to out.
inline void Accumulate(float* out, __m128 pair, __m128 gains) {
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(pair, gains)));
}
#endif

// Adds n frames read at the 32.32 position pos (relative to src, which holds every frame the
// span reads and the one after each) with gains (gl, gr) + k * (dl, dr) at frame k. No branch
// inside: the caller has cut the span at every event. Four frames at a time where SSE2 is there:
// a frame and the one after it come in one load.
template <uint32_t Width, bool Unit>
void MixSpan(const int16_t* src, [[maybe_unused]] uint64_t pos, [[maybe_unused]] uint64_t step, uint32_t n,
             float* out, float gl, float gr, float dl, float dr) {
    uint32_t k = 0;
#if defined(__SSE2__)
    const __m128 base = _mm_setr_ps(gl, gr, gl, gr);
    const __m128 slope = _mm_setr_ps(dl, dr, dl, dr);
    __m128 kLo = _mm_setr_ps(0.0f, 0.0f, 1.0f, 1.0f);
    __m128 kHi = _mm_setr_ps(2.0f, 2.0f, 3.0f, 3.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    // The fractions of frames k .. k+3 (32 bits wrap as the position's fraction does).
    [[maybe_unused]] __m128i frac =
        _mm_setr_epi32(static_cast<int32_t>(pos), static_cast<int32_t>(pos + step),
                       static_cast<int32_t>(pos + 2 * step), static_cast<int32_t>(pos + 3 * step));
    [[maybe_unused]] const __m128i fracStep = _mm_set1_epi32(static_cast<int32_t>(4 * step));
    [[maybe_unused]] const __m128 halfFracScale = _mm_set1_ps(2.0f * kFracScale);
    for (; k + 4 <= n; k += 4) {
        const __m128 gainsLo = _mm_add_ps(base, _mm_mul_ps(slope, kLo));
        const __m128 gainsHi = _mm_add_ps(base, _mm_mul_ps(slope, kHi));
        float* o = out + 2 * k;
        if constexpr (Unit && Width == 1) {
            const __m128 m = Widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k)));
            Accumulate(o, _mm_unpacklo_ps(m, m), gainsLo);
            Accumulate(o + 4, _mm_unpackhi_ps(m, m), gainsHi);
        } else if constexpr (Unit) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * k));
            Accumulate(o, Widen(v), gainsLo);
            Accumulate(o + 4, Widen(_mm_unpackhi_epi64(v, v)), gainsHi);
        } else {
            const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(frac, 1)), halfFracScale);
            frac = _mm_add_epi32(frac, fracStep);
            const uint64_t p1 = pos + step, p2 = pos + 2 * step, p3 = pos + 3 * step;
            if constexpr (Width == 1) {
                // Each lane: a frame (low half) and the next (high half).
                const __m128i v = _mm_setr_epi32(Load32(src + (pos >> 32)), Load32(src + (p1 >> 32)),
                                                 Load32(src + (p2 >> 32)), Load32(src + (p3 >> 32)));
                const __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16));
                const __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(v, 16));
                const __m128 m = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t));
                Accumulate(o, _mm_unpacklo_ps(m, m), gainsLo);
                Accumulate(o + 4, _mm_unpackhi_ps(m, m), gainsHi);
            } else {
                // Each 64-bit half: a frame's pair and the next frame's pair.
                const __m128i v01 =
                    _mm_set_epi64x(Load64(src + 2 * (p1 >> 32)), Load64(src + 2 * (pos >> 32)));
                const __m128i v23 =
                    _mm_set_epi64x(Load64(src + 2 * (p3 >> 32)), Load64(src + 2 * (p2 >> 32)));
                const __m128 tLo = _mm_unpacklo_ps(t, t);
                const __m128 tHi = _mm_unpackhi_ps(t, t);
                for (int h = 0; h < 2; ++h) {
                    const __m128i y = _mm_shuffle_epi32(h == 0 ? v01 : v23, _MM_SHUFFLE(3, 1, 2, 0));
                    const __m128 a = Widen(y);
                    const __m128 b = Widen(_mm_unpackhi_epi64(y, y));
                    const __m128 m = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), h == 0 ? tLo : tHi));
                    Accumulate(o + 4 * h, m, h == 0 ? gainsLo : gainsHi);
                }
            }
            pos += 4 * step;
        }
        kLo = _mm_add_ps(kLo, four);
        kHi = _mm_add_ps(kHi, four);
    }
#endif
    for (; k < n; ++k) {
        float left, right;
        if constexpr (Unit) {
            left = src[k * Width];
            right = src[k * Width + Width - 1];
        } else {
            const int16_t* a = src + (pos >> 32) * Width;
            const float t = static_cast<float>(static_cast<uint32_t>(pos & kFracMask)) * kFracScale;
            left = a[0];
            right = a[Width - 1];
            left += (a[Width] - left) * t;
            right += (a[2 * Width - 1] - right) * t;
            pos += step;
        }
        out[2 * k] += left * (gl + dl * static_cast<float>(k));
        out[2 * k + 1] += right * (gr + dr * static_cast<float>(k));
    }
}

#if defined(MIXER_WIDE)
bool g_narrowOnly = false;

// Whether the processor runs the eight-frame loops (AVX2 with FMA), checked once.
bool WideMixing() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return wide && !g_narrowOnly;
}

// Steps whose eight-fold has no fraction (11025, 22050 and 33075 Hz sources) advance by whole frames
// every eight output frames, so the eight frames' offsets from the first and their fractions repeat;
// at most 6/7 of a frame each, the frames they read lie within the eight from the first.
bool RepeatsEveryEight(uint64_t step) {
    return ((8 * step) & kFracMask) == 0 && 7 * step <= (uint64_t{6} << 32);
}

// MixSpan eight frames at a time with AVX2; the last n % 8 frames go through MixSpan. Repeating
// (steps RepeatsEveryEight takes): the eight frames from the first come in one load (the sample's
// padding and the stream's buffer hold them) and are picked by the offsets worked out once.
template <uint32_t Width, bool Unit, bool Repeating = false>
__attribute__((target("avx2,fma"))) void MixSpanWide(const int16_t* src, uint64_t pos, uint64_t step,
                                                     uint32_t n, float* out, float gl, float gr, float dl,
                                                     float dr) {
    const __m256 base = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    const __m256 slope = _mm256_setr_ps(dl, dr, dl, dr, dl, dr, dl, dr);
    __m256 kLo = _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3);
    __m256 kHi = _mm256_setr_ps(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256 eight = _mm256_set1_ps(8.0f);
    __m256i frac =
        _mm256_setr_epi32(static_cast<int32_t>(pos), static_cast<int32_t>(pos + step),
                          static_cast<int32_t>(pos + 2 * step), static_cast<int32_t>(pos + 3 * step),
                          static_cast<int32_t>(pos + 4 * step), static_cast<int32_t>(pos + 5 * step),
                          static_cast<int32_t>(pos + 6 * step), static_cast<int32_t>(pos + 7 * step));
    const __m256i fracStep = _mm256_set1_epi32(static_cast<int32_t>(8 * step));
    const __m256 halfFracScale = _mm256_set1_ps(2.0f * kFracScale);
    // Lane picks: each frame's value twice (mono to stereo, a fraction for both sides).
    const __m256i twiceLo = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i twiceHi = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    // Repeating: each frame's offset from the eight's first frame, the next frame's, the fractions.
    uint32_t offsets[8];
    for (int q = 0; q < 8; ++q)
        offsets[q] = static_cast<uint32_t>(((pos & kFracMask) + q * step) >> 32);
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets));
    const __m256i next = _mm256_add_epi32(at, _mm256_set1_epi32(1));
    const __m256 tRepeating = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 1)), halfFracScale);
    const __m256 tRepeatingLo = _mm256_permutevar8x32_ps(tRepeating, twiceLo);
    const __m256 tRepeatingHi = _mm256_permutevar8x32_ps(tRepeating, twiceHi);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        float* o = out + 2 * k;
        __m256 lo, hi; // (left, right) of frames k .. k+3 and k+4 .. k+7
        if constexpr (Unit && Width == 1) {
            const __m256 m = _mm256_cvtepi32_ps(
                _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k))));
            lo = _mm256_permutevar8x32_ps(m, twiceLo);
            hi = _mm256_permutevar8x32_ps(m, twiceHi);
        } else if constexpr (Unit) {
            const __m128i* f = reinterpret_cast<const __m128i*>(src + 2 * k);
            lo = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(f)));
            hi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(f + 1)));
        } else if constexpr (Repeating) {
            const int16_t* from = src + (pos >> 32) * Width;
            pos += 8 * step;
            if constexpr (Width == 1) {
                const __m256 m8 = _mm256_cvtepi32_ps(
                    _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
                const __m256 a = _mm256_permutevar8x32_ps(m8, at);
                const __m256 b = _mm256_permutevar8x32_ps(m8, next);
                const __m256 m = _mm256_fmadd_ps(_mm256_sub_ps(b, a), tRepeating, a);
                lo = _mm256_permutevar8x32_ps(m, twiceLo);
                hi = _mm256_permutevar8x32_ps(m, twiceHi);
            } else {
                // A frame's (left, right) pair is one 32-bit lane.
                const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
                const __m256i a = _mm256_permutevar8x32_epi32(pairs, at);
                const __m256i b = _mm256_permutevar8x32_epi32(pairs, next);
                const __m256 aLo = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(a)));
                const __m256 aHi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(a, 1)));
                const __m256 bLo = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(b)));
                const __m256 bHi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(b, 1)));
                lo = _mm256_fmadd_ps(_mm256_sub_ps(bLo, aLo), tRepeatingLo, aLo);
                hi = _mm256_fmadd_ps(_mm256_sub_ps(bHi, aHi), tRepeatingHi, aHi);
            }
        } else {
            const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 1)), halfFracScale);
            frac = _mm256_add_epi32(frac, fracStep);
            uint64_t p[8];
            for (int q = 0; q < 8; ++q)
                p[q] = (pos + static_cast<uint64_t>(q) * step) >> 32;
            pos += 8 * step;
            if constexpr (Width == 1) {
                // Each lane: a frame (low half) and the next (high half).
                const __m256i x = _mm256_setr_epi32(
                    Load32(src + p[0]), Load32(src + p[1]), Load32(src + p[2]), Load32(src + p[3]),
                    Load32(src + p[4]), Load32(src + p[5]), Load32(src + p[6]), Load32(src + p[7]));
                const __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
                const __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16));
                const __m256 m = _mm256_fmadd_ps(_mm256_sub_ps(b, a), t, a);
                lo = _mm256_permutevar8x32_ps(m, twiceLo);
                hi = _mm256_permutevar8x32_ps(m, twiceHi);
            } else {
                // Each 64 bits: a frame's pair and the next frame's pair; permuted so the frames'
                // pairs come first and the next frames' pairs after.
                const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
                __m256 ab[2][2];
                for (int h = 0; h < 2; ++h) {
                    const uint64_t* q = p + 4 * h;
                    const __m256i x = _mm256_permutevar8x32_epi32(
                        _mm256_setr_epi64x(Load64(src + 2 * q[0]), Load64(src + 2 * q[1]),
                                           Load64(src + 2 * q[2]), Load64(src + 2 * q[3])),
                        split);
                    ab[h][0] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(x)));
                    ab[h][1] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1)));
                }
                lo = _mm256_fmadd_ps(_mm256_sub_ps(ab[0][1], ab[0][0]), _mm256_permutevar8x32_ps(t, twiceLo),
                                     ab[0][0]);
                hi = _mm256_fmadd_ps(_mm256_sub_ps(ab[1][1], ab[1][0]), _mm256_permutevar8x32_ps(t, twiceHi),
                                     ab[1][0]);
            }
        }
        const __m256 gainsLo = _mm256_fmadd_ps(slope, kLo, base);
        const __m256 gainsHi = _mm256_fmadd_ps(slope, kHi, base);
        _mm256_storeu_ps(o, _mm256_fmadd_ps(lo, gainsLo, _mm256_loadu_ps(o)));
        _mm256_storeu_ps(o + 8, _mm256_fmadd_ps(hi, gainsHi, _mm256_loadu_ps(o + 8)));
        kLo = _mm256_add_ps(kLo, eight);
        kHi = _mm256_add_ps(kHi, eight);
    }
    // The code after this (the four-frame loops, the decoders) uses the older encoding, which runs
    // slowly while the upper halves of the wide registers hold values.
    _mm256_zeroupper();
    if (k == n) return;
    const float done = static_cast<float>(k);
    MixSpan<Width, Unit>(Unit ? src + k * Width : src, pos, step, n - k, out + 2 * k, gl + dl * done,
                         gr + dr * done, dl, dr);
}
#endif

// MixSpan through the widest loops the processor runs.
template <uint32_t Width, bool Unit>
void MixSpanBest(const int16_t* src, uint64_t pos, uint64_t step, uint32_t n, float* out, float gl, float gr,
                 float dl, float dr) {
#if defined(MIXER_WIDE)
    if (WideMixing()) {
        if constexpr (!Unit) {
            if (RepeatsEveryEight(step)) {
                MixSpanWide<Width, false, true>(src, pos, step, n, out, gl, gr, dl, dr);
                return;
            }
        }
        MixSpanWide<Width, Unit>(src, pos, step, n, out, gl, gr, dl, dr);
        return;
    }
#endif
    MixSpan<Width, Unit>(src, pos, step, n, out, gl, gr, dl, dr);
}

// The frames from the position on that are held together in memory (at least the one there), or
// null when the source has no such frame. A stream holds what the next `frames` output frames read
// (each frame's next one too), decoded once for the whole block.
const int16_t* FramesFrom(Channel& channel, uint32_t frames, uint64_t& available) {
    const uint64_t index = channel.position >> 32;
    if (index >= channel.length) return nullptr;
    if (channel.data) {
        // The guard frame after the last is held too.
        available = channel.length - index + 1;
        return channel.data->pcm.data() + index * channel.channels;
    }
    // (More output frames than the buffer holds source frames refill it on the way.)
    const uint64_t reach = std::min<uint64_t>(frames - 1, kBufferFrames) * channel.step;
    const uint64_t last = (channel.position + reach) >> 32;
    // Nothing past the declared length is read: its last frame is mixed alone, without interpolation.
    const uint64_t wanted = std::min(last + 2, channel.length) - index;
    return channel.stream->Frames(index, wanted, available);
}

// Output frames until the position, now pos, reaches limit (32.32): ceil((limit - pos) / step).
uint64_t FramesUntil(uint64_t pos, uint64_t limit, uint64_t step) {
    if (limit <= pos) return 0;
    return (limit - pos + step - 1) / step;
}

// Mixes one output frame sample by sample, for the frames a span cannot take (the last frame of
// the data, a stream's window edge or early end). False when the channel stopped before it.
bool MixOneFrame(Channel& channel, float* out, std::vector<SyncEvent>& events) {
    const bool stereo = channel.channels > 1;
    uint64_t index = channel.position >> 32;
    const int16_t* frame = FrameAt(channel, index);
    if (!frame) {
        // A stream whose data ends before its declared length.
        if (ReachEnd(channel, events) && index != 0) {
            channel.position &= kFracMask;
            index = 0;
            frame = FrameAt(channel, 0);
        }
        if (!frame) {
            channel.state = ChannelState::Stopped;
            channel.ended = true;
            return false;
        }
    }
    float left = frame[0];
    float right = stereo ? frame[1] : frame[0];
    const uint32_t frac = static_cast<uint32_t>(channel.position & kFracMask);
    if (frac != 0) {
        if (const int16_t* next = FrameAt(channel, index + 1)) {
            const float t = static_cast<float>(frac) * kFracScale;
            left += (next[0] - left) * t;
            right += ((stereo ? next[1] : next[0]) - right) * t;
        }
    }
    const Gains gains = GainsOf(channel.volume, channel.pan);
    out[0] += left * gains.left;
    out[1] += right * gains.right;
    channel.position += channel.step;
    AdvanceSlides(channel, 1, events);
    return true;
}

// The channel's position passed its end: END syncs; a looping channel wraps (true), any other
// stops.
bool PassEnd(Channel& channel, std::vector<SyncEvent>& events) {
    if ((channel.position >> 32) < channel.length) return true;
    if (!ReachEnd(channel, events)) return false;
    channel.position %= channel.length << 32;
    return true;
}

} // namespace

void UseNarrowMixingForTest(bool narrow) {
#if defined(MIXER_WIDE)
    g_narrowOnly = narrow;
#else
    (void)narrow;
#endif
}

void MixChannel(Channel& channel, float* out, uint32_t frames, std::vector<SyncEvent>& events) {
    // A slide of no time completes at the start of the next mix.
    AdvanceSlides(channel, 0, events);
    uint32_t j = 0;
    while (channel.state == ChannelState::Playing && j < frames) {
        // A span runs to the next event: the block's end, the data's end (a loop's end), a slide's
        // end, the pan crossing the middle, the last frame whose next frame is held; the gains are
        // exact at its first and last frame and ramp linearly between.
        const uint64_t pos = channel.position;
        const uint64_t index = pos >> 32;
        uint64_t available = 0;
        const int16_t* src = FramesFrom(channel, frames - j, available);
        const bool spans = src && available >= 2 && channel.channels <= 2;
        uint64_t n = spans ? FramesUntil(pos, (index + available - 1) << 32, channel.step) : 0;
        n = std::min<uint64_t>(n, frames - j);
        n = std::min(n, FramesUntil(pos, channel.length << 32, channel.step));
        const bool sliding = channel.volumeSlide.active || channel.panSlide.active;
        if (sliding) {
            for (const Slide* slide : {&channel.volumeSlide, &channel.panSlide}) {
                if (slide->active) n = std::min(n, slide->total - slide->elapsed);
            }
            n = RampFrames(channel, n);
        }
        if (n == 0) {
            if (!MixOneFrame(channel, out + 2 * j, events)) break;
            ++j;
            if (!PassEnd(channel, events)) break;
            continue;
        }
        const uint32_t count = static_cast<uint32_t>(n);
        Gains first = GainsOf(channel.volume, channel.pan);
        Gains slope{0.0f, 0.0f};
        if (sliding && count > 1) {
            const Gains last = GainsOf(SlideValueAfter(channel.volumeSlide, channel.volume, count - 1),
                                       SlideValueAfter(channel.panSlide, channel.pan, count - 1));
            slope = {(last.left - first.left) / static_cast<float>(count - 1),
                     (last.right - first.right) / static_cast<float>(count - 1)};
        }
        const uint64_t frac = pos & kFracMask;
        float* at = out + 2 * j;
        if (channel.step == (uint64_t{1} << 32) && frac == 0) {
            if (channel.channels > 1) {
                MixSpanBest<2, true>(src, 0, 0, count, at, first.left, first.right, slope.left, slope.right);
            } else {
                MixSpanBest<1, true>(src, 0, 0, count, at, first.left, first.right, slope.left, slope.right);
            }
        } else if (channel.channels > 1) {
            MixSpanBest<2, false>(src, frac, channel.step, count, at, first.left, first.right, slope.left,
                                  slope.right);
        } else {
            MixSpanBest<1, false>(src, frac, channel.step, count, at, first.left, first.right, slope.left,
                                  slope.right);
        }
        channel.position += n * channel.step;
        j += count;
        if (sliding) AdvanceSlides(channel, n, events);
        if (!PassEnd(channel, events)) break;
    }
    if (j < frames) AdvanceSlides(channel, frames - j, events);
}

} // namespace plat::audio
