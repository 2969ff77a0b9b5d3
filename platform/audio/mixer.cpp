#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::audio {
namespace {

constexpr uint64_t kFracMask = 0xFFFFFFFFull;
constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr float kFracScale = 1.0f / 4294967296.0f;
// Frames a stream decodes ahead of its position.
constexpr uint32_t kWindowFrames = 2048;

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
    : m_decoder(std::move(decoder)), m_window(static_cast<size_t>(kWindowFrames) * m_decoder->Channels()) {}

const int16_t* StreamSource::Frame(uint64_t index) {
    const size_t width = m_decoder->Channels();
    if (index >= m_first && index < m_first + m_count) return &m_window[(index - m_first) * width];
    if (m_failed || index < m_first || index > m_first + m_count + kWindowFrames) {
        if (!m_decoder->Seek(index)) {
            m_failed = true;
            m_count = 0;
            return nullptr;
        }
        m_failed = false;
        m_first = index;
        m_count = 0;
    }
    for (;;) {
        // Keep the window's last frame, so that a frame and the one after it are held together.
        uint32_t keep = 0;
        if (m_count > 0) {
            std::memmove(m_window.data(), &m_window[(m_count - 1) * width], width * sizeof(int16_t));
            m_first += m_count - 1;
            keep = 1;
        }
        uint32_t got = m_decoder->Read(m_window.data() + keep * width, kWindowFrames - keep);
        m_count = keep + got;
        if (got == 0) return nullptr;
        if (index < m_first + m_count) return &m_window[(index - m_first) * width];
    }
}

const int16_t* StreamSource::Frames(uint64_t index, uint64_t& available) {
    const int16_t* frame = Frame(index);
    available = frame ? m_first + m_count - index : 0;
    return frame;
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

// The longest span over which sliding gains ramp linearly between two exact values.
constexpr uint32_t kSlideSpan = 64;

// A slide's value after `frames` more output frames, as AdvanceSlide would leave it (the slide
// must not finish within them).
float SlideValueAfter(const Slide& slide, float value, uint64_t frames) {
    if (!slide.active) return value;
    return static_cast<float>(slide.from + slide.delta * static_cast<double>(slide.elapsed + frames));
}

// Adds n frames read at the 32.32 position pos (relative to src, which holds every frame the
// span reads and the one after each) with gains ramping by (dl, dr) per frame. No branch inside:
// the caller has cut the span at every event. Four frames at a time where SSE2 is there.
template <uint32_t Width, bool Unit>
void MixSpan(const int16_t* src, [[maybe_unused]] uint64_t pos, [[maybe_unused]] uint64_t step, uint32_t n,
             float* out, float gl, float gr, float dl, float dr) {
    uint32_t k = 0;
#if defined(__SSE2__)
    // Gains of frames k .. k+3 as (left, right) pairs, and their change over four frames.
    __m128 gainsLo = _mm_setr_ps(gl, gr, gl + dl, gr + dr);
    __m128 gainsHi = _mm_setr_ps(gl + 2 * dl, gr + 2 * dr, gl + 3 * dl, gr + 3 * dr);
    const __m128 gainsStep = _mm_setr_ps(4 * dl, 4 * dr, 4 * dl, 4 * dr);
    for (; k + 4 <= n; k += 4) {
        __m128 left, right;
        if constexpr (Unit) {
            const int16_t* f = src + k * Width;
            left = _mm_setr_ps(f[0], f[Width], f[2 * Width], f[3 * Width]);
            right = _mm_setr_ps(f[Width - 1], f[2 * Width - 1], f[3 * Width - 1], f[4 * Width - 1]);
        } else {
            alignas(16) float a[2][4], b[2][4], t[4];
            for (int q = 0; q < 4; ++q) {
                const int16_t* f = src + (pos >> 32) * Width;
                a[0][q] = f[0];
                a[1][q] = f[Width - 1];
                b[0][q] = f[Width];
                b[1][q] = f[2 * Width - 1];
                t[q] = static_cast<float>(static_cast<uint32_t>(pos & kFracMask)) * kFracScale;
                pos += step;
            }
            const __m128 tv = _mm_load_ps(t);
            const __m128 a0 = _mm_load_ps(a[0]), a1 = _mm_load_ps(a[1]);
            left = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b[0]), a0), tv));
            right = _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b[1]), a1), tv));
        }
        float* o = out + 2 * k;
        const __m128 lo = _mm_mul_ps(_mm_unpacklo_ps(left, right), gainsLo);
        const __m128 hi = _mm_mul_ps(_mm_unpackhi_ps(left, right), gainsHi);
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), lo));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), hi));
        gainsLo = _mm_add_ps(gainsLo, gainsStep);
        gainsHi = _mm_add_ps(gainsHi, gainsStep);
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

// The frames from index on that are held together in memory (at least the one at index), or
// null when the source has no frame index.
const int16_t* FramesFrom(Channel& channel, uint64_t index, uint64_t& available) {
    if (index >= channel.length) return nullptr;
    if (channel.data) {
        available = channel.length - index;
        return channel.data->pcm.data() + index * channel.channels;
    }
    return channel.stream->Frames(index, available);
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

void MixChannel(Channel& channel, float* out, uint32_t frames, std::vector<SyncEvent>& events) {
    // A slide of no time completes at the start of the next mix.
    AdvanceSlides(channel, 0, events);
    uint32_t j = 0;
    while (channel.state == ChannelState::Playing && j < frames) {
        // A span runs to the next event: the block's end, the data's end, a slide's end, the last
        // frame whose next frame is held; sliding gains are exact every kSlideSpan frames.
        const uint64_t pos = channel.position;
        const uint64_t index = pos >> 32;
        uint64_t available = 0;
        const int16_t* src = FramesFrom(channel, index, available);
        const bool spans = src && available >= 2 && channel.channels <= 2;
        uint64_t n = spans ? FramesUntil(pos, (index + available - 1) << 32, channel.step) : 0;
        n = std::min<uint64_t>(n, frames - j);
        n = std::min(n, FramesUntil(pos, channel.length << 32, channel.step));
        const bool sliding = channel.volumeSlide.active || channel.panSlide.active;
        if (sliding) {
            n = std::min<uint64_t>(n, kSlideSpan);
            for (const Slide* slide : {&channel.volumeSlide, &channel.panSlide}) {
                if (slide->active) n = std::min(n, slide->total - slide->elapsed);
            }
        }
        // The gains bend where the pan crosses the middle: a span ramps only on one side of it.
        while (n > 1 &&
               (channel.pan < 0.0f) != (SlideValueAfter(channel.panSlide, channel.pan, n - 1) < 0.0f))
            n /= 2;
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
                MixSpan<2, true>(src, 0, 0, count, at, first.left, first.right, slope.left, slope.right);
            } else {
                MixSpan<1, true>(src, 0, 0, count, at, first.left, first.right, slope.left, slope.right);
            }
        } else if (channel.channels > 1) {
            MixSpan<2, false>(src, frac, channel.step, count, at, first.left, first.right, slope.left,
                              slope.right);
        } else {
            MixSpan<1, false>(src, frac, channel.step, count, at, first.left, first.right, slope.left,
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
