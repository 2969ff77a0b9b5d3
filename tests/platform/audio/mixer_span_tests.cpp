// The mixer's span loops against a plain per-sample reference of the same rules: one output frame
// at a time, gains from the slid volume and pan of that frame, linear interpolation towards the
// next frame (never past the data's end), slides and the data's end checked after every frame. A
// stream of the same frames (a wave file read through its decoder into its block buffer) mixes the
// same, and so do the four-frame loops where the processor has the eight-frame ones.
#include "platform/audio/mixer.h"
#include "tests/fixtures/audio/sound_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace plat::audio;

namespace {

constexpr DWORD kEnd = BASS_SYNC_END;
constexpr DWORD kSlide = BASS_SYNC_SLIDE;

struct SRefSlide {
    bool active = false;
    double from = 0, delta = 0;
    float to = 0;
    uint64_t total = 0, elapsed = 0;
};

// The per-sample reference: its own state, the same channel rules.
struct SReference {
    const SampleData* data = nullptr;
    uint64_t step = 0, position = 0, length = 0;
    bool loop = false, playing = true;
    float volume = 1, pan = 0;
    SRefSlide slides[2]; // volume, pan
    std::vector<std::pair<DWORD, DWORD>> events;

    float& Value(int k) { return k == 0 ? volume : pan; }

    void Advance(uint64_t frames) {
        for (int k = 0; k < 2; ++k) {
            SRefSlide& s = slides[k];
            if (!s.active) continue;
            if (frames >= s.total - s.elapsed) {
                Value(k) = s.to;
                s.active = false;
                events.push_back({kSlide, k == 0 ? BASS_ATTRIB_VOL : BASS_ATTRIB_PAN});
                continue;
            }
            s.elapsed += frames;
            Value(k) = static_cast<float>(s.from + s.delta * static_cast<double>(s.elapsed));
        }
    }

    float Sample(uint64_t frame, int side) const {
        const uint32_t width = data->channels;
        return data->pcm[frame * width + (width > 1 ? side : 0)];
    }

    void Mix(float* out, uint32_t frames) {
        Advance(0);
        uint32_t j = 0;
        for (; playing && j < frames; ++j) {
            const uint64_t index = position >> 32;
            const double t = static_cast<double>(position & 0xFFFFFFFFu) / 4294967296.0;
            for (int side = 0; side < 2; ++side) {
                double value = Sample(index, side);
                if (t > 0 && index + 1 < length) value += (Sample(index + 1, side) - value) * t;
                const double gain = volume * std::min(1.0, side == 0 ? 1.0 - pan : 1.0 + pan) / 32768.0;
                out[2 * j + side] += static_cast<float>(value * gain);
            }
            position += step;
            Advance(1);
            if ((position >> 32) >= length) {
                events.push_back({kEnd, 0});
                if (!loop) {
                    playing = false;
                    ++j;
                    break;
                }
                position %= length << 32;
            }
        }
        if (j < frames) Advance(frames - j);
    }
};

std::vector<int16_t> Noise(uint64_t frames, uint32_t width, uint32_t seed) {
    std::vector<int16_t> pcm(frames * width);
    uint32_t x = seed;
    for (int16_t& v : pcm) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(x >> 16);
    }
    return pcm;
}

} // namespace

TEST(MixerSpans, EveryCaseMatchesThePerSampleReference) {
    // 11025 and 22050 Hz repeat their frames' offsets every eight output frames; 96 kHz takes more
    // than two source frames per output frame.
    const uint32_t rates[] = {11025, 22050, 44100, 48000, 96000};
    int cases = 0;
    for (bool narrow : {false, true}) {
        UseNarrowMixingForTest(narrow);
        for (uint32_t width : {1u, 2u}) {
            for (uint32_t rate : rates) {
                for (int variant = 0; variant < 4; ++variant) {
                    const bool loop = variant % 2 != 0;
                    const bool stream = variant >= 2;
                    SCOPED_TRACE(std::string(narrow ? "four-frame loops " : "") + "width " +
                                 std::to_string(width) + " rate " + std::to_string(rate) +
                                 (loop ? " loop" : " once") + (stream ? " stream" : ""));
                    ++cases;
                    SampleData data;
                    data.channels = width;
                    data.rate = rate;
                    // Ends mid-block and loops several times, once across a block's edge; a seek goes
                    // back after the second block, one forward after the ninth.
                    data.frames = 3000 + rate / 1000;
                    data.pcm = Noise(data.frames, width, rate + width);
                    audio_fixtures::WavFormat format;
                    format.rate = rate;
                    format.channels = static_cast<uint16_t>(width);
                    const std::vector<uint8_t> wav = audio_fixtures::WriteWav(format, data.pcm);
                    AddGuardFrame(data);
                    // As the library keeps a sample: nothing held past its padding.
                    data.pcm.shrink_to_fit();

                    Channel channel;
                    channel.handle = 7;
                    if (stream) {
                        channel.stream =
                            std::make_unique<StreamSource>(OpenWavDecoder(wav.data(), wav.size(), "test"));
                    } else {
                        channel.data = &data;
                    }
                    channel.rate = rate;
                    channel.channels = width;
                    channel.length = data.frames;
                    channel.step = StepForRate(rate);
                    channel.state = ChannelState::Playing;
                    channel.loop = loop;
                    channel.volume = 0.9f;
                    channel.pan = -0.3f;
                    channel.syncs = {{1, kEnd, nullptr, nullptr}, {2, kSlide, nullptr, nullptr}};
                    // The volume slide ends mid-block (1500 frames), the pan slide crosses the middle
                    // and ends in a later block.
                    StartSlide(channel, BASS_ATTRIB_VOL, 0.2f, 34);
                    StartSlide(channel, BASS_ATTRIB_PAN, 0.8f, 120);

                    SReference ref;
                    ref.data = &data;
                    ref.step = channel.step;
                    ref.length = data.frames;
                    ref.loop = loop;
                    ref.volume = channel.volume;
                    ref.pan = channel.pan;
                    for (int k = 0; k < 2; ++k) {
                        const Slide& s = k == 0 ? channel.volumeSlide : channel.panSlide;
                        ref.slides[k] = {s.active, s.from, s.delta, s.to, s.total, s.elapsed};
                    }

                    for (int block = 0; block < 12; ++block) {
                        const uint32_t frames = block == 5 ? 7 : 1024;
                        if (block == 2 || block == 9) {
                            const uint64_t frame = block == 2 ? 100 : 2500;
                            channel.position = ref.position = (frame << 32) + 0x40000000u;
                        }
                        std::vector<float> out(2 * frames, 0.0f), expected(2 * frames, 0.0f);
                        std::vector<SyncEvent> events;
                        ref.events.clear();
                        MixChannel(channel, out.data(), frames, events);
                        ref.Mix(expected.data(), frames);
                        for (uint32_t i = 0; i < 2 * frames; ++i)
                            ASSERT_NEAR(out[i], expected[i], 1e-4) << "block " << block << " value " << i;
                        ASSERT_EQ(events.size(), ref.events.size()) << "block " << block;
                        for (size_t e = 0; e < events.size(); ++e) {
                            EXPECT_EQ(events[e].sync, ref.events[e].first == kEnd ? 1u : 2u)
                                << "block " << block;
                            EXPECT_EQ(events[e].data, ref.events[e].second) << "block " << block;
                        }
                        EXPECT_EQ(channel.state == ChannelState::Playing, ref.playing) << "block " << block;
                        EXPECT_EQ(channel.position, ref.position) << "block " << block;
                    }
                    EXPECT_FLOAT_EQ(channel.volume, 0.2f);
                    EXPECT_FLOAT_EQ(channel.pan, 0.8f);
                }
            }
        }
    }
    UseNarrowMixingForTest(false);
    EXPECT_EQ(cases, 80);
}
