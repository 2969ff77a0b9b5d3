// 32 looping channels mixed for 10 s of output on the manual device: 28 samples at 22050, 44100 and
// 48000 Hz, mono and stereo, spread across the pan range with volume and pan slides running, and 4
// Ogg Vorbis streams (played as samples in the mixing ratio, and apart: a stream beside its
// decoding alone).
// Beside it, the floor: the same 32 int16 sounds read at their own rates (linear interpolation on a
// 32.32 position read as plain integers, the straight copy at 44.1 kHz), their gains ramping as the
// slides do, summed into a 4096-frame block (32 KB of floats, held in the first-level cache) and
// clamped, block after block, as many frames as the mixer's 1024-frame blocks make: the mixer's work
// written plainly, compiled for the same registers the mixer picks at run time (AVX2 where the
// processor has it).
// The "realtime" counter says how many seconds of output one second of work makes (how many times
// faster than real time).
#include "bench/bench_ratio.h"
#include "platform/audio/decoder.h"
#include "platform/audio/sound_library.h"
#include "tests/fixtures/audio/sound_fixtures.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBlock = 1024;
constexpr uint32_t kOutputFrames = 441000; // 10 s
// The frames the mixer's 1024-frame blocks make of the 10 s; the floor makes as many.
constexpr uint32_t kMixedFrames = (kOutputFrames + kBlock - 1) / kBlock * kBlock;
// The floor's block: its 32 KB of (left, right) floats stay in the first-level cache while each
// sound's frames are read four times as far in one run.
constexpr uint32_t kFloorBlock = 4096;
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
        f.pcm.resize(f.pcm.size() + 8 * f.channels); // what the eight-frame loads may read past it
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

struct SPlainFrames {
    template <uint32_t Width>
    static void Add(const int16_t* pcm, uint64_t pos, uint64_t step, uint32_t n, float* out, float gl,
                    float gr, float dl, float dr) {
        AddFrames<Width>(pcm, pos, step, n, out, gl, gr, dl, dr);
    }
};

// The floor: the mixer's frames of the sounds summed a block at a time, clamped. Each run starts the
// slides again as StartSlides does: the volume from 1 to 0.25, the pan from where it is to its
// opposite.
template <class TFrames>
[[gnu::always_inline]] inline void MixFloorWith(std::vector<SFloorSound>& sounds, std::vector<float>& out) {
    for (SFloorSound& s : sounds) {
        s.volume = 1.0f;
        s.panDelta = -2.0f * s.pan / static_cast<float>(kSlideFrames);
    }
    for (uint32_t done = 0; done < kMixedFrames; done += kFloorBlock) {
        const uint32_t block = std::min(kFloorBlock, kMixedFrames - done);
        std::fill(out.begin(), out.begin() + 2 * block, 0.0f);
        for (SFloorSound& s : sounds) {
            float gl, gr, el, er;
            GainsOf(s.volume, s.pan, gl, gr);
            s.volume += s.volumeDelta * static_cast<float>(block);
            s.pan += s.panDelta * static_cast<float>(block);
            GainsOf(s.volume, s.pan, el, er);
            const float dl = (el - gl) / static_cast<float>(block),
                        dr = (er - gr) / static_cast<float>(block);
            for (uint32_t j = 0; j < block;) {
                // Up to the loop's end, then from its start again.
                const uint64_t left = (s.length << 32) - s.position;
                const uint32_t n =
                    static_cast<uint32_t>(std::min<uint64_t>(block - j, (left + s.step - 1) / s.step));
                const float fj = static_cast<float>(j);
                if (s.channels == 2) {
                    TFrames::template Add<2>(s.pcm.data(), s.position, s.step, n, out.data() + 2 * j,
                                             gl + dl * fj, gr + dr * fj, dl, dr);
                } else {
                    TFrames::template Add<1>(s.pcm.data(), s.position, s.step, n, out.data() + 2 * j,
                                             gl + dl * fj, gr + dr * fj, dl, dr);
                }
                s.position += n * s.step;
                if (s.position >= (s.length << 32)) s.position -= s.length << 32;
                j += n;
            }
        }
        for (uint32_t i = 0; i < 2 * block; ++i)
            out[i] = std::min(1.0f, std::max(-1.0f, out[i]));
        benchmark::DoNotOptimize(out.data());
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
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

// Eight frames at a time on AVX2, as the mixer runs where the processor has it: each frame and the
// next gathered at their 32.32 positions, interpolated, turned into (left, right) pairs and added
// with their gains.
struct SWideFrames {
    // Adds the (left, right) pairs of eight frames times their gains base + k * slope to o.
    __attribute__((target("avx2,fma"))) static void
    Accumulate(float* o, __m256 base, __m256 slope, __m256& kLo, __m256& kHi, __m256 lo, __m256 hi) {
        const __m256 eightFrames = _mm256_set1_ps(8.0f);
        _mm256_storeu_ps(o, _mm256_fmadd_ps(lo, _mm256_fmadd_ps(slope, kLo, base), _mm256_loadu_ps(o)));
        _mm256_storeu_ps(o + 8,
                         _mm256_fmadd_ps(hi, _mm256_fmadd_ps(slope, kHi, base), _mm256_loadu_ps(o + 8)));
        kLo = _mm256_add_ps(kLo, eightFrames);
        kHi = _mm256_add_ps(kHi, eightFrames);
    }

    template <uint32_t Width>
    __attribute__((target("avx2,fma"))) static void Add(const int16_t* pcm, uint64_t pos, uint64_t step,
                                                        uint32_t n, float* out, float gl, float gr, float dl,
                                                        float dr) {
        uint32_t k = 0;
        const __m256 base = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
        const __m256 slope = _mm256_setr_ps(dl, dr, dl, dr, dl, dr, dl, dr);
        __m256 kLo = _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3);
        __m256 kHi = _mm256_setr_ps(4, 4, 5, 5, 6, 6, 7, 7);
        const __m256i twiceLo = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i twiceHi = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        if (step == kUnitStep && (pos & 0xFFFFFFFFu) == 0) {
            const int16_t* src = pcm + (pos >> 32) * Width;
            for (; k + 8 <= n; k += 8) {
                const __m128i* f = reinterpret_cast<const __m128i*>(src + k * Width);
                if constexpr (Width == 1) {
                    const __m256 m = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(f)));
                    Accumulate(out + 2 * k, base, slope, kLo, kHi, _mm256_permutevar8x32_ps(m, twiceLo),
                               _mm256_permutevar8x32_ps(m, twiceHi));
                } else {
                    Accumulate(out + 2 * k, base, slope, kLo, kHi,
                               _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(f))),
                               _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(f + 1))));
                }
            }
        } else {
            alignas(32) uint32_t firstFrac[8];
            for (uint32_t q = 0; q < 8; ++q)
                firstFrac[q] = static_cast<uint32_t>(pos + q * step);
            __m256i frac = _mm256_load_si256(reinterpret_cast<const __m256i*>(firstFrac));
            const uint64_t eight = 8 * step;
            const __m256i fracStep = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(eight)));
            const __m256 fracScale = _mm256_set1_ps(1.0f / 2147483648.0f);
            const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
            alignas(32) int32_t at[8];
            // A step whose eight make whole frames (half the output rate): every eight frames read
            // the same offsets from their first frame with the same fractions, one load each.
            const uint64_t startFrac = pos & 0xFFFFFFFFu;
            if ((eight & 0xFFFFFFFFu) == 0 && ((startFrac + 7 * step) >> 32) + 1 < 8) {
                for (uint32_t q = 0; q < 8; ++q)
                    at[q] = static_cast<int32_t>((startFrac + q * step) >> 32);
                const __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
                const __m256i nextOffsets = _mm256_add_epi32(offsets, _mm256_set1_epi32(1));
                const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 1)), fracScale);
                const __m256 tLo = _mm256_permutevar8x32_ps(t, twiceLo),
                             tHi = _mm256_permutevar8x32_ps(t, twiceHi);
                uint64_t first = pos >> 32;
                for (; k + 8 <= n; k += 8, first += eight >> 32) {
                    const int16_t* from = pcm + first * Width;
                    __m256 lo, hi;
                    if constexpr (Width == 1) {
                        const __m256 m8 = _mm256_cvtepi32_ps(
                            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
                        const __m256 a = _mm256_permutevar8x32_ps(m8, offsets);
                        const __m256 b = _mm256_permutevar8x32_ps(m8, nextOffsets);
                        const __m256 m = _mm256_fmadd_ps(_mm256_sub_ps(b, a), t, a);
                        lo = _mm256_permutevar8x32_ps(m, twiceLo);
                        hi = _mm256_permutevar8x32_ps(m, twiceHi);
                    } else {
                        // A frame's (left, right) pair is one 32-bit lane.
                        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
                        const __m256i a = _mm256_permutevar8x32_epi32(pairs, offsets);
                        const __m256i b = _mm256_permutevar8x32_epi32(pairs, nextOffsets);
                        const __m256 aLo =
                            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(a)));
                        const __m256 aHi =
                            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(a, 1)));
                        const __m256 bLo =
                            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(b)));
                        const __m256 bHi =
                            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(b, 1)));
                        lo = _mm256_fmadd_ps(_mm256_sub_ps(bLo, aLo), tLo, aLo);
                        hi = _mm256_fmadd_ps(_mm256_sub_ps(bHi, aHi), tHi, aHi);
                    }
                    Accumulate(out + 2 * k, base, slope, kLo, kHi, lo, hi);
                }
            }
            for (; k + 8 <= n; k += 8) {
                const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 1)), fracScale);
                // The eight frames' first values, from their positions in plain integers.
                for (uint32_t q = 0; q < 8; ++q)
                    at[q] = static_cast<int32_t>(((pos + (k + q) * step) >> 32) * Width);
                __m256 lo, hi;
                if constexpr (Width == 1) {
                    // Each lane: a frame (low half) and the next (high half).
                    const __m256i x = _mm256_setr_epi32(
                        Load32(pcm + at[0]), Load32(pcm + at[1]), Load32(pcm + at[2]), Load32(pcm + at[3]),
                        Load32(pcm + at[4]), Load32(pcm + at[5]), Load32(pcm + at[6]), Load32(pcm + at[7]));
                    const __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
                    const __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16));
                    const __m256 m = _mm256_fmadd_ps(_mm256_sub_ps(b, a), t, a);
                    lo = _mm256_permutevar8x32_ps(m, twiceLo);
                    hi = _mm256_permutevar8x32_ps(m, twiceHi);
                } else {
                    // Each 64 bits: a frame's pair and the next frame's pair.
                    __m256 pairs[2];
                    for (int h = 0; h < 2; ++h) {
                        const int32_t* q = at + 4 * h;
                        const __m256i x = _mm256_permutevar8x32_epi32(
                            _mm256_setr_epi64x(Load64(pcm + q[0]), Load64(pcm + q[1]), Load64(pcm + q[2]),
                                               Load64(pcm + q[3])),
                            split);
                        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(x)));
                        const __m256 b =
                            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1)));
                        const __m256 th = _mm256_permutevar8x32_ps(t, h == 0 ? twiceLo : twiceHi);
                        pairs[h] = _mm256_fmadd_ps(_mm256_sub_ps(b, a), th, a);
                    }
                    lo = pairs[0];
                    hi = pairs[1];
                }
                Accumulate(out + 2 * k, base, slope, kLo, kHi, lo, hi);
                frac = _mm256_add_epi32(frac, fracStep);
            }
        }
        const float done = static_cast<float>(k);
        AddFrames<Width>(pcm, pos + k * step, step, n - k, out + 2 * k, gl + dl * done, gr + dr * done, dl,
                         dr);
    }
};

__attribute__((target("avx2,fma"))) void MixFloorWide(std::vector<SFloorSound>& sounds,
                                                      std::vector<float>& out) {
    MixFloorWith<SWideFrames>(sounds, out);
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
    MixFloorWith<SPlainFrames>(sounds, out);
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
    std::vector<float> floorOut(2 * kFloorBlock);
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
            [&] { MixFloor(sounds, floorOut); });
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
