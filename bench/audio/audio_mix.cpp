// 32 looping channels mixed for 10 s of output on the manual device: 28 samples at 22050, 44100 and
// 48000 Hz, mono and stereo, spread across the pan range with volume and pan slides running, and 4
// Ogg Vorbis streams (played as samples in the mixing ratio, and apart: a stream beside its
// decoding alone).
// Beside it, the floor: a plain float sum of the same 32 sounds, resampled to 44.1 kHz stereo
// beforehand, vectorised for the same registers the mixer picks at run time (AVX2 where the
// processor has it). The "realtime" counter says how many seconds of
// output one second of work makes (how many times faster than real time).
#include "bench/bench_ratio.h"
#include "platform/audio/decoder.h"
#include "platform/audio/sound_library.h"
#include "tests/fixtures/audio/sound_fixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// With streamsAsSamples the 4 stream sounds load as samples too (no decoding while mixing).
bool Open(Setup& setup, bool streamsAsSamples = false) {
    plat::audio::UseManualDevice(true);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) return false;
    const uint32_t rates[] = {22050, 44100, 48000};
    for (int k = 0; k < kSamples + kStreams; ++k) {
        const bool streamSound = k >= kSamples;
        const bool stream = streamSound && !streamsAsSamples;
        const uint32_t rate = streamSound ? 44100 : rates[k % 3];
        const uint32_t channels = streamSound ? 2 : 1 + k % 2;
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

// The 32 sounds resampled to 44.1 kHz stereo: each alone through the mixer once, its second of
// output at 44.1 kHz is its buffer.
std::vector<std::vector<float>> PreResampled(Setup& setup, uint32_t length) {
    std::vector<std::vector<float>> buffers;
    for (DWORD channel : setup.channels) {
        BASS_ChannelPlay(channel, 1);
        std::vector<float> buffer(2 * length);
        plat::audio::MixForTest(buffer.data(), length);
        BASS_ChannelPause(channel);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

// The floor: 10 s of the plain sum of the buffers, clamped.
[[gnu::always_inline]] inline void SumBuffersPlain(const std::vector<std::vector<float>>& buffers,
                                                   uint32_t length, std::vector<float>& out) {
    const uint32_t values = static_cast<uint32_t>(out.size());
    uint32_t position = 0;
    for (uint32_t done = 0; done < kOutputFrames; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const std::vector<float>& buffer : buffers) {
            // The block in at most two straight runs, so the sum vectorises.
            const uint32_t first = std::min(values, 2 * length - position);
            const float* src = buffer.data() + position;
            for (uint32_t i = 0; i < first; ++i)
                out[i] += src[i];
            for (uint32_t i = first; i < values; ++i)
                out[i] += buffer[i - first];
        }
        for (float& v : out)
            v = std::min(1.0f, std::max(-1.0f, v));
        benchmark::DoNotOptimize(out.data());
        position = (position + values) % (2 * length);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same loop vectorised with AVX2, which the mixer uses where the processor has it.
__attribute__((target("avx2,fma"))) void SumBuffersWide(const std::vector<std::vector<float>>& buffers,
                                                        uint32_t length, std::vector<float>& out) {
    SumBuffersPlain(buffers, length, out);
}
#endif

// The floor on the widest vectors the processor has, as the mixer picks its loops.
void SumBuffers(const std::vector<std::vector<float>>& buffers, uint32_t length, std::vector<float>& out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        SumBuffersWide(buffers, length, out);
        return;
    }
#endif
    SumBuffersPlain(buffers, length, out);
}

void StartSlides(const Setup& setup) {
    for (size_t k = 0; k < setup.channels.size(); ++k) {
        const DWORD channel = setup.channels[k];
        float pan = 0.0f;
        BASS_ChannelGetAttribute(channel, BASS_ATTRIB_PAN, &pan);
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 1.0f);
        BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.25f, 20000);
        BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_PAN, -pan, 20000);
    }
}

// 10 s of the 32 channels mixed beside the floor; "ratio" is mix / sum. The 4 stream sounds play
// as samples here, so the ratio counts mixing only; StreamDecoding shows the decoding apart.
void MixThirtyTwoChannels(benchmark::State& state) {
    Setup setup;
    if (!Open(setup, true)) {
        state.SkipWithError("the sounds did not open");
        Close();
        return;
    }
    constexpr uint32_t kLength = 44100;
    const std::vector<std::vector<float>> buffers = PreResampled(setup, kLength);
    std::vector<float> out(2 * kBlock);
    bench::CRatio ratio;
    for (auto _ : state) {
        for (DWORD channel : setup.channels)
            BASS_ChannelPlay(channel, 0);
        StartSlides(setup);
        ratio.Run(
            [&] {
                for (uint32_t done = 0; done < kOutputFrames; done += kBlock) {
                    plat::audio::MixForTest(out.data(), kBlock);
                    benchmark::DoNotOptimize(out.data());
                }
            },
            [&] { SumBuffers(buffers, kLength, out); });
    }
    ratio.Report(state);
    state.counters["realtime"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Close();
}

// 10 s of the 4 Ogg Vorbis sounds decoded alone, looping, a block at a time.
bool DecodeAlone(const Setup& setup) {
    std::vector<int16_t> block;
    for (const std::vector<uint8_t>& bytes : setup.files) {
        auto decoder = plat::audio::OpenDecoder(bytes.data(), bytes.size(), "bench");
        if (!decoder) return false;
        block.resize(static_cast<size_t>(kBlock) * decoder->Channels());
        bool dry = false; // the last read gave nothing: one more after the seek back, then give up
        for (uint32_t done = 0; done < kOutputFrames;) {
            const uint32_t got = decoder->Read(block.data(), kBlock);
            benchmark::DoNotOptimize(block.data());
            if (got == 0 && (dry || !decoder->Seek(0))) return false;
            dry = got == 0;
            done += got;
        }
    }
    return true;
}

// The 4 Ogg Vorbis streams mixed alone for 10 s beside their floor: the same 4 sounds decoded
// alone (as the streams decode them) plus their mix played as samples. "ratio" shows what a
// stream costs beyond its decoding; "decode_ms" the decoding alone.
void StreamDecoding(benchmark::State& state) {
    std::vector<float> out(2 * kBlock);
    bench::CRatio ratio;
    double decodeSeconds = 0.0;
    const auto mixFour = [&](bool streams) {
        Setup setup;
        const bool opened = Open(setup, !streams);
        if (opened) {
            for (size_t k = kSamples; k < setup.channels.size(); ++k)
                BASS_ChannelPlay(setup.channels[k], 0);
            const auto mix = [&] {
                for (uint32_t done = 0; done < kOutputFrames; done += kBlock)
                    plat::audio::MixForTest(out.data(), kBlock);
            };
            if (streams) {
                ratio.Subject(mix);
            } else {
                ratio.Floor(mix);
            }
        }
        Close();
        return opened;
    };
    const auto decodeFour = [&] {
        Setup setup;
        if (!Open(setup)) return false;
        bool decoded = false;
        const double before = ratio.FloorSeconds();
        ratio.Floor([&] { decoded = DecodeAlone(setup); });
        decodeSeconds += ratio.FloorSeconds() - before;
        Close();
        return decoded;
    };
    for (auto _ : state) {
        if (!mixFour(true) || !mixFour(false) || !decodeFour()) {
            state.SkipWithError("the sounds did not open");
            break;
        }
    }
    ratio.Report(state, static_cast<long>(state.iterations()));
    state.counters["decode_ms"] =
        1e3 * decodeSeconds / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(MixThirtyTwoChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamDecoding)->Unit(benchmark::kMillisecond);

} // namespace
