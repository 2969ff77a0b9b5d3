// The mixer's records: decoded samples, channels (a source, a 32.32 fixed-point position, loop
// flag, state, volume and pan with their slides, syncs) and the mixing of one channel into a block
// of float stereo output at 44100 Hz. Everything here runs under the library's mixer lock.
#pragma once

#include "platform/audio/decoder.h"
#include "platform/audio/sound_library.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::audio {

struct Channel;

constexpr uint32_t kOutputRate = 44100;
// Frames the mixer's eight-frame loops may load past the last frame they use: a sample's padding and
// a stream's buffer hold them.
constexpr uint32_t kReadAheadFrames = 8;

// A sample's frames, decoded whole, shared by all its channels.
struct SampleData {
    // frames + 1 + kReadAheadFrames frames: the last is repeated as a guard, then silence (AddGuardFrame)
    std::vector<int16_t> pcm;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint64_t frames = 0;
    DWORD max = 0;   // channels the sample may have at once
    DWORD flags = 0; // BASS_SAMPLE_OVER_POS decides what a full sample does
    // The sample's channels in the library's table now, in no order (the library keeps the list,
    // so that a new channel neither counts nor searches the whole table).
    std::vector<Channel*> live;
};

// A stream's decoder with the block buffer the mixer reads from: at the start of each mix the
// frames that mix needs are decoded into it at once, after what the previous mix left held.
class StreamSource {
public:
    explicit StreamSource(std::unique_ptr<Decoder> decoder);

    // Holds `wanted` frames from index on together (fewer where the source ends first or the buffer
    // cannot take them), decoding only what is not held yet; answers them with `available` set (at
    // least 1), or null with 0 once the source has no frame index. A frame before the held ones or
    // past them seeks. The pointer stays valid until the next call.
    const int16_t* Frames(uint64_t index, uint64_t wanted, uint64_t& available);
    const int16_t* Frame(uint64_t index) {
        uint64_t available = 0;
        return Frames(index, 1, available);
    }

private:
    std::unique_ptr<Decoder> m_decoder;
    std::vector<int16_t> m_buffer;
    uint64_t m_first = 0;  // frame index of the buffer's first frame
    uint32_t m_count = 0;  // frames held
    bool m_failed = false; // the decoder could not seek; nothing more decodes until a seek succeeds
};

struct Slide {
    bool active = false;
    float from = 0.0f;
    float to = 0.0f;
    double delta = 0.0; // change per output frame
    uint64_t total = 0; // output frames the slide takes
    uint64_t elapsed = 0;
};

struct Sync {
    HSYNC id = 0;
    DWORD type = 0; // BASS_SYNC_END or BASS_SYNC_SLIDE
    SYNCPROC* proc = nullptr;
    void* user = nullptr;
};

// A sync that fired during a mix, delivered after the mixer lock is released.
struct SyncEvent {
    HSYNC sync;
    DWORD channel;
    DWORD data;
};

enum class ChannelState : uint8_t {
    Stopped,
    Playing,
    Paused,
};

struct Channel {
    DWORD handle = 0;
    DWORD sample = 0;                     // the owning sample's handle (sample channels)
    const SampleData* data = nullptr;     // sample channels: the shared frames
    size_t liveIndex = 0;                 // sample channels: its place in the sample's live list
    std::unique_ptr<StreamSource> stream; // streams: the decoder
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint64_t length = 0;   // frames
    uint64_t step = 0;     // source frames per output frame, 32.32
    uint64_t position = 0; // source frame, 32.32
    ChannelState state = ChannelState::Stopped;
    bool ended = false; // stopped by reaching its end; the next play starts from the beginning
    bool loop = false;
    float volume = 1.0f;
    float pan = 0.0f;
    Slide volumeSlide;
    Slide panSlide;
    std::vector<Sync> syncs;
};

// Appends the guard frame: a copy of the last, so the mixer reads "the frame after" the last one
// without a check, and interpolating towards it leaves the last frame as it is; then the padding of
// kReadAheadFrames silent frames.
void AddGuardFrame(SampleData& sample);

// The 32.32 step for a source rate.
uint64_t StepForRate(uint32_t rate);

// Starts a slide of the volume or pan from its current value; time in milliseconds, 0 or less
// (as a signed value) completes at the next mix.
void StartSlide(Channel& channel, DWORD attrib, float target, DWORD time);

// Adds the channel's sound to out (interleaved stereo, `frames` frames, not yet clamped) and
// advances its position and slides; the syncs that fire are appended to events in order.
void MixChannel(Channel& channel, float* out, uint32_t frames, std::vector<SyncEvent>& events);

// Tests: true keeps the mixer to its four-frame loops where it would pick the eight-frame ones.
void UseNarrowMixingForTest(bool narrow);

} // namespace plat::audio
