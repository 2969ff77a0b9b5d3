#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>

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

void MixChannel(Channel& channel, float* out, uint32_t frames, std::vector<SyncEvent>& events) {
    // A slide of no time completes at the start of the next mix.
    AdvanceSlides(channel, 0, events);
    uint32_t j = 0;
    if (channel.state == ChannelState::Playing) {
        const bool stereo = channel.channels > 1;
        bool sliding = channel.volumeSlide.active || channel.panSlide.active;
        Gains gains = GainsOf(channel.volume, channel.pan);
        for (; j < frames; ++j) {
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
                    break;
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
            if (sliding) gains = GainsOf(channel.volume, channel.pan);
            out[2 * j] += left * gains.left;
            out[2 * j + 1] += right * gains.right;

            channel.position += channel.step;
            if (sliding) {
                AdvanceSlides(channel, 1, events);
                sliding = channel.volumeSlide.active || channel.panSlide.active;
                if (!sliding) gains = GainsOf(channel.volume, channel.pan);
            }
            if ((channel.position >> 32) >= channel.length) {
                if (!ReachEnd(channel, events)) {
                    ++j;
                    break;
                }
                channel.position %= channel.length << 32;
            }
        }
    }
    if (j < frames) AdvanceSlides(channel, frames - j, events);
}

} // namespace plat::audio
