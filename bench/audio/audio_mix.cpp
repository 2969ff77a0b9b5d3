// 32 looping channels mixed for 10 s of output on the manual device: 28 samples at 22050, 44100 and
// 48000 Hz, mono and stereo, spread across the pan range with volume and pan slides running, and 4
// Ogg Vorbis streams decoded as they play. Beside it, the floor: a plain float sum of the same 32
// sounds, resampled to 44.1 kHz stereo beforehand. The "realtime" counter says how many seconds of
// output one second of work makes (how many times faster than real time).
#include "platform/audio/sound_library.h"
#include "tests/fixtures/audio/sound_fixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kBlock = 1024;
constexpr uint32_t kOutputFrames = 441000; // 10 s
constexpr int kSamples = 28;
constexpr int kStreams = 4;

struct Setup {
    std::vector<std::vector<uint8_t>> files; // the streams read from these while they play
    std::vector<DWORD> channels;
};

bool Open(Setup& setup) {
    plat::audio::UseManualDevice(true);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) return false;
    const uint32_t rates[] = {22050, 44100, 48000};
    for (int k = 0; k < kSamples + kStreams; ++k) {
        const bool stream = k >= kSamples;
        const uint32_t rate = stream ? 44100 : rates[k % 3];
        const uint32_t channels = stream ? 2 : 1 + k % 2;
        const std::vector<int16_t> tone = audio_fixtures::Tone(200.0 + 37.0 * k, 0.05, rate, channels, rate);
        DWORD channel = 0;
        if (stream) {
            setup.files.push_back(audio_fixtures::EncodeOgg(tone, rate, channels));
            const std::vector<uint8_t>& bytes = setup.files.back();
            channel = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0x80000000u);
        } else {
            audio_fixtures::WavFormat format;
            format.rate = rate;
            format.channels = static_cast<uint16_t>(channels);
            const std::vector<uint8_t> bytes = audio_fixtures::WriteWav(format, tone);
            HSAMPLE sample =
                BASS_SampleLoad(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 16, 0x80020000u);
            channel = sample ? BASS_SampleGetChannel(sample, 0) : 0;
        }
        if (!channel) return false;
        BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, -1.0f + 2.0f * static_cast<float>(k) / 31.0f);
        setup.channels.push_back(channel);
    }
    return true;
}

void Close() {
    BASS_Free();
    plat::audio::UseManualDevice(false);
}

void MixThirtyTwoChannels(benchmark::State& state) {
    Setup setup;
    if (!Open(setup)) {
        state.SkipWithError("the sounds did not open");
        Close();
        return;
    }
    for (DWORD channel : setup.channels)
        BASS_ChannelPlay(channel, 0);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        for (size_t k = 0; k < setup.channels.size(); ++k) {
            const DWORD channel = setup.channels[k];
            float pan = 0.0f;
            BASS_ChannelGetAttribute(channel, BASS_ATTRIB_PAN, &pan);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 1.0f);
            BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.25f, 20000);
            BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_PAN, -pan, 20000);
        }
        for (uint32_t done = 0; done < kOutputFrames; done += kBlock) {
            plat::audio::MixForTest(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Close();
}

void SumPreResampledBuffers(benchmark::State& state) {
    // Each sound alone through the mixer once: its second of output at 44.1 kHz is its buffer.
    Setup setup;
    if (!Open(setup)) {
        state.SkipWithError("the sounds did not open");
        Close();
        return;
    }
    constexpr uint32_t kLength = 44100;
    std::vector<std::vector<float>> buffers;
    for (DWORD channel : setup.channels) {
        BASS_ChannelPlay(channel, 1);
        std::vector<float> buffer(2 * kLength);
        plat::audio::MixForTest(buffer.data(), kLength);
        BASS_ChannelPause(channel);
        buffers.push_back(std::move(buffer));
    }
    Close();

    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        uint32_t position = 0;
        for (uint32_t done = 0; done < kOutputFrames; done += kBlock) {
            std::fill(out.begin(), out.end(), 0.0f);
            for (const std::vector<float>& buffer : buffers) {
                uint32_t at = position;
                for (uint32_t i = 0; i < 2 * kBlock; ++i) {
                    out[i] += buffer[at];
                    if (++at == 2 * kLength) at = 0;
                }
            }
            for (float& v : out)
                v = std::min(1.0f, std::max(-1.0f, v));
            benchmark::DoNotOptimize(out.data());
            position = (position + 2 * kBlock) % (2 * kLength);
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(MixThirtyTwoChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SumPreResampledBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
