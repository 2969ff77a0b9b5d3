// 32 looping channels mixed for 10 s of output on the manual device: 28 samples at 22050, 44100 and
// 48000 Hz, mono and stereo, spread across the pan range with volume and pan slides running, and 4
// Ogg Vorbis streams (played as samples in the mixing ratio, and apart: a stream beside its
// decoding alone).
// Beside it, the floor: the same 32 int16 sounds read at their own rates (linear interpolation on a
// 32.32 position, the straight copy at 44.1 kHz), their gains ramping as the slides do, summed into
// the same 1024-frame block and clamped, block after block: the mixer's work written plainly,
// compiled for the same registers the mixer picks at run time (AVX2 where the processor has it).
// The "realtime" counter says how many seconds of output one second of work makes (how many times
// faster than real time).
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

// Sound k: its rate, its channels and a second of its tone.
struct SSound {
    uint32_t rate;
    uint32_t channels;
    std::vector<int16_t> tone;
};

SSound SoundOf(int k) {
    const uint32_t rates[] = {22050, 44100, 48000};
    const bool streamSound = k >= kSamples;
    SSound sound;
    sound.rate = streamSound ? 44100 : rates[k % 3];
    sound.channels = streamSound ? 2 : 1 + k % 2;
    sound.tone = audio_fixtures::Tone(200.0 + 37.0 * k, 0.05, sound.rate, sound.channels, sound.rate);
    return sound;
}

float StartPan(int k) {
    return -1.0f + 2.0f * static_cast<float>(k) / 31.0f;
}

// With streamsAsSamples the 4 stream sounds load as samples too (no decoding while mixing).
bool Open(Setup& setup, bool streamsAsSamples = false) {
    plat::audio::UseManualDevice(true);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) return false;
    for (int k = 0; k < kSamples + kStreams; ++k) {
        const bool stream = k >= kSamples && !streamsAsSamples;
        const SSound sound = SoundOf(k);
        const uint32_t rate = sound.rate;
        const uint32_t channels = sound.channels;
        const std::vector<int16_t>& tone = sound.tone;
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
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, StartPan(k));
        setup.channels.push_back(channel);
    }
    return true;
}

void Close() {
    BASS_Free();
    plat::audio::UseManualDevice(false);
}

// The floor's sound: its frames with the first one again after the last (a loop's next frame),
// its 32.32 position and step, and its volume and pan sliding as the channel's do.
struct SFloorSound {
    std::vector<int16_t> pcm;
    uint32_t channels = 1;
    uint64_t length = 0; // frames
    uint64_t step = 0;
    uint64_t position = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    float volumeDelta = 0.0f; // per output frame
    float panDelta = 0.0f;
};

constexpr uint64_t kUnitStep = uint64_t{1} << 32;
constexpr uint32_t kSlideFrames = 20 * 44100; // StartSlides: 20 s

std::vector<SFloorSound> FloorSounds() {
    std::vector<SFloorSound> sounds;
    for (int k = 0; k < kSamples + kStreams; ++k) {
        SSound sound = SoundOf(k);
        SFloorSound f;
        f.channels = sound.channels;
        f.length = sound.tone.size() / sound.channels;
        f.pcm = std::move(sound.tone);
        f.pcm.insert(f.pcm.end(), f.pcm.begin(), f.pcm.begin() + f.channels);
        f.step = (static_cast<uint64_t>(sound.rate) << 32) / 44100;
        f.pan = StartPan(k);
        f.volumeDelta = (0.25f - 1.0f) / static_cast<float>(kSlideFrames);
        sounds.push_back(std::move(f));
    }
    return sounds;
}

// Adds n frames of a sound from the 32.32 position pos, gains (gl, gr) + k * (dl, dr) at frame k.
template <uint32_t Width>
[[gnu::always_inline]] inline void AddFrames(const int16_t* pcm, uint64_t pos, uint64_t step, uint32_t n,
                                             float* out, float gl, float gr, float dl, float dr) {
    if (step == kUnitStep && (pos & 0xFFFFFFFFu) == 0) {
        const int16_t* src = pcm + (pos >> 32) * Width;
        for (uint32_t k = 0; k < n; ++k) {
            const float fk = static_cast<float>(k);
            out[2 * k] += static_cast<float>(src[k * Width]) * (gl + dl * fk);
            out[2 * k + 1] += static_cast<float>(src[k * Width + Width - 1]) * (gr + dr * fk);
        }
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const uint64_t p = pos + k * step;
        const int16_t* a = pcm + (p >> 32) * Width;
        const float t = static_cast<float>(static_cast<uint32_t>(p)) * (1.0f / 4294967296.0f);
        const float left = static_cast<float>(a[0]) + static_cast<float>(a[Width] - a[0]) * t;
        const float right = Width == 1 ? left
                                       : static_cast<float>(a[Width - 1]) +
                                             static_cast<float>(a[2 * Width - 1] - a[Width - 1]) * t;
        const float fk = static_cast<float>(k);
        out[2 * k] += left * (gl + dl * fk);
        out[2 * k + 1] += right * (gr + dr * fk);
    }
}

// Balance pan, as the mixer's: the far side turned down.
void GainsOf(float volume, float pan, float& left, float& right) {
    left = volume * std::min(1.0f, 1.0f - pan) / 32768.0f;
    right = volume * std::min(1.0f, 1.0f + pan) / 32768.0f;
}

// The floor: 10 s of the sounds summed a block at a time, clamped. Each run starts the slides again
// as StartSlides does: the volume from 1 to 0.25, the pan from where it is to its opposite.
[[gnu::always_inline]] inline void MixFloorPlain(std::vector<SFloorSound>& sounds, std::vector<float>& out) {
    for (SFloorSound& s : sounds) {
        s.volume = 1.0f;
        s.panDelta = -2.0f * s.pan / static_cast<float>(kSlideFrames);
    }
    for (uint32_t done = 0; done < kOutputFrames; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (SFloorSound& s : sounds) {
            float gl, gr, el, er;
            GainsOf(s.volume, s.pan, gl, gr);
            s.volume += s.volumeDelta * kBlock;
            s.pan += s.panDelta * kBlock;
            GainsOf(s.volume, s.pan, el, er);
            const float dl = (el - gl) / kBlock, dr = (er - gr) / kBlock;
            for (uint32_t j = 0; j < kBlock;) {
                // Up to the loop's end, then from its start again.
                const uint64_t left = (s.length << 32) - s.position;
                const uint32_t n =
                    static_cast<uint32_t>(std::min<uint64_t>(kBlock - j, (left + s.step - 1) / s.step));
                const float fj = static_cast<float>(j);
                if (s.channels == 2) {
                    AddFrames<2>(s.pcm.data(), s.position, s.step, n, out.data() + 2 * j, gl + dl * fj,
                                 gr + dr * fj, dl, dr);
                } else {
                    AddFrames<1>(s.pcm.data(), s.position, s.step, n, out.data() + 2 * j, gl + dl * fj,
                                 gr + dr * fj, dl, dr);
                }
                s.position += n * s.step;
                if (s.position >= (s.length << 32)) s.position -= s.length << 32;
                j += n;
            }
        }
        for (float& v : out)
            v = std::min(1.0f, std::max(-1.0f, v));
        benchmark::DoNotOptimize(out.data());
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same loops compiled for AVX2, which the mixer uses where the processor has it.
__attribute__((target("avx2,fma"))) void MixFloorWide(std::vector<SFloorSound>& sounds,
                                                      std::vector<float>& out) {
    MixFloorPlain(sounds, out);
}
#endif

// The floor on the widest vectors the processor has, as the mixer picks its loops.
void MixFloor(std::vector<SFloorSound>& sounds, std::vector<float>& out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        MixFloorWide(sounds, out);
        return;
    }
#endif
    MixFloorPlain(sounds, out);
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

// 10 s of the 32 channels mixed beside the floor; "ratio" is mix / floor. The 4 stream sounds play
// as samples here, so the ratio counts mixing only; StreamDecoding shows the decoding apart.
void MixThirtyTwoChannels(benchmark::State& state) {
    Setup setup;
    if (!Open(setup, true)) {
        state.SkipWithError("the sounds did not open");
        Close();
        return;
    }
    std::vector<SFloorSound> sounds = FloorSounds();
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
            [&] { MixFloor(sounds, out); });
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
