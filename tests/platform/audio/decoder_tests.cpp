// Decoding, checked through what the mixer plays: every wave layout mixes back to its first two
// channels exactly, Ogg Vorbis and MP3 keep their length and level, bad data is refused cleanly.
#include "platform/audio/decoder.h"
#include "tests/platform/audio/audio_test_util.h"
#include "tests/platform/audio/sound_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

using audio_fixtures::WavFormat;
using audio_fixtures::WriteWav;
using namespace audio_test;

namespace {

// The same flag words LoadSample passes, used for every sample and stream load here.
constexpr DWORD kSampleFlags = 0x80020000u;
constexpr DWORD kStreamFlags = 0x80000000u;
// Sync type passed to BASS_ChannelSetSync wherever a test counts a channel's ending.
constexpr DWORD kEndSync = 0x40000002u;

// Opens bytes as a sample's channel or as a stream.
struct Opener {
    const char* name;
    DWORD (*open)(const std::vector<uint8_t>& bytes);
};

DWORD OpenAsSample(const std::vector<uint8_t>& bytes) {
    HSAMPLE sample = BASS_SampleLoad(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 16, kSampleFlags);
    // A failed load gives 0 without asking for a channel.
    return sample ? BASS_SampleGetChannel(sample, 0) : 0;
}

DWORD OpenAsStream(const std::vector<uint8_t>& bytes) {
    return BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), kStreamFlags);
}

// Each decoding test runs once per opener, so samples and streams are held to the same results.
const Opener kOpeners[] = {{"sample", OpenAsSample}, {"stream", OpenAsStream}};

// Frees a stream (which reads the caller's bytes) or a sample's channel.
void Close(DWORD channel) {
    // Stream freeing fails for a sample's channel, which is stopped instead.
    if (!BASS_StreamFree(channel)) {
        EXPECT_TRUE(BASS_ChannelStop(channel));
    }
}

// Root mean square of the mix from `firstFrame` on; the buffer is interleaved stereo, so it starts
// at float 2 * firstFrame. No values give 0.
double Rms(const std::vector<float>& out, size_t firstFrame) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 2 * firstFrame; i < out.size(); ++i, ++n)
        sum += static_cast<double>(out[i]) * out[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Values that reach both ends of the range and change at every frame and channel.
std::vector<int16_t> Pattern(uint32_t frames, uint32_t channels, bool highByteOnly) {
    std::vector<int16_t> values;
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channels; ++c) {
            int v = static_cast<int>(((i * 2654435761u) ^ (c * 40503u * 65537u)) >> 16) - 32768;
            // The first two frames are pinned to the range's ends so both extremes are always
            // tested.
            if (i == 0) v = -32768;
            if (i == 1) v = 32767;
            // Clears the low byte so the value survives an 8-bit layout exactly and the exact
            // comparison still holds.
            if (highByteOnly) v &= ~0xFF;
            values.push_back(static_cast<int16_t>(v));
        }
    }
    return values;
}

class AudioDecoding : public ManualDevice {
protected:
    // Plays the channel of a 0.5 sine and checks its level from frame `firstFrame` on; frees it.
    static void ExpectToneLevel(DWORD channel, size_t firstFrame) {
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        // 22050 frames of the mixer's 44100 Hz, half a second.
        const std::vector<float> out = Mix(22050);
        // A sine of amplitude 0.5 has an RMS of 0.5/sqrt(2), about 0.354; 0.035 is the allowed
        // error.
        EXPECT_NEAR(Rms(out, firstFrame), 0.5 / std::sqrt(2.0), 0.035);
        Close(channel);
    }
};

TEST_F(AudioDecoding, EveryWaveLayoutMixesToItsFirstTwoChannelsExactly) {
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        uint16_t channels;
        bool extensible;
        bool oddChunk;
    };
    const Case cases[] = {
        {"8-bit mono", 1, 8, 1, false, false},        {"16-bit stereo", 1, 16, 2, false, false},
        {"24-bit stereo", 1, 24, 2, false, false},    {"32-bit stereo", 1, 32, 2, false, false},
        {"float stereo", 3, 32, 2, false, false},     {"double mono", 3, 64, 1, false, false},
        {"extensible 24-bit", 1, 24, 2, true, false}, {"extensible float", 3, 32, 2, true, false},
        {"6 channels", 1, 16, 6, false, false},       {"odd chunk before odd data", 1, 8, 1, false, true},
    };
    constexpr uint32_t kFrames = 777;
    for (const Case& c : cases) {
        WavFormat format;
        format.tag = c.tag;
        format.bits = c.bits;
        format.channels = c.channels;
        format.extensible = c.extensible;
        format.oddChunk = c.oddChunk;
        const std::vector<int16_t> values = Pattern(kFrames, c.channels, c.bits == 8);
        const std::vector<uint8_t> bytes = WriteWav(format, values);
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::string(c.name) + " as " + opener.name);
            DWORD channel = opener.open(bytes);
            ASSERT_NE(channel, 0u);
            // The length is reported as 16-bit output whatever the source bits: 777 frames in
            // stereo give 3108 bytes, and in 6 channels 9324.
            EXPECT_EQ(BASS_ChannelGetLength(channel, BASS_POS_BYTE), QWORD{kFrames} * c.channels * 2);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            // Mixes 10 frames past the end so the silence after the sound can be checked.
            const std::vector<float> out = Mix(kFrames + 10);
            int wrong = 0;
            for (uint32_t i = 0; i < kFrames; ++i) {
                const int left = values[i * c.channels];
                // A mono source plays its single channel on both sides; with more than two
                // channels only the first two are heard.
                const int right = values[i * c.channels + (c.channels > 1 ? 1 : 0)];
                if (Value16(out[2 * i]) != left || Value16(out[2 * i + 1]) != right) {
                    // Reports at most three wrong frames so a broken layout does not flood the
                    // output.
                    if (wrong++ < 3)
                        ADD_FAILURE() << "frame " << i << ": " << out[2 * i] << ", " << out[2 * i + 1];
                }
            }
            EXPECT_EQ(wrong, 0);
            // The first frame after the data must already be silent.
            EXPECT_EQ(out[2 * kFrames], 0.0f);
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
            Close(channel);
        }
    }
}

TEST_F(AudioDecoding, OggVorbisKeepsItsExactLengthAndLevel) {
    struct Case {
        uint32_t rate;
        uint32_t channels;
    };
    for (const Case& c : {Case{44100, 1}, Case{22050, 2}}) {
        // One second at each rate: 22050 stereo frames are 88200 bytes, which Bytes2Seconds turns
        // back into exactly 1.0.
        const uint32_t frames = c.rate; // one second
        const std::vector<uint8_t> ogg = audio_fixtures::EncodeOgg(
            audio_fixtures::Tone(440.0, 0.5, c.rate, c.channels, frames), c.rate, c.channels);
        ASSERT_GT(ogg.size(), 100u);
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::to_string(c.rate) + " Hz as " + opener.name);
            DWORD channel = opener.open(ogg);
            ASSERT_NE(channel, 0u);
            EXPECT_EQ(BASS_ChannelGetLength(channel, BASS_POS_BYTE), QWORD{frames} * c.channels * 2);
            EXPECT_DOUBLE_EQ(
                BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetLength(channel, BASS_POS_BYTE)), 1.0);
            // Skips the first 2048 frames before measuring the level.
            ASSERT_NO_FATAL_FAILURE(ExpectToneLevel(channel, 2048));
        }
    }
}

TEST_F(AudioDecoding, OggVorbisDecodesAlikeInAnyReadSizeAndClipsFullScale) {
    // A full-scale square wave: the decoded waveform overshoots past the 16-bit range at every edge.
    constexpr uint32_t kFrames = 6000;
    constexpr uint32_t kHalfPeriod = 100;
    // Three channels are included along with mono and stereo.
    for (uint32_t channels : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        std::vector<int16_t> values;
        for (uint32_t i = 0; i < kFrames; ++i) {
            for (uint32_t c = 0; c < channels; ++c)
                values.push_back(((i / kHalfPeriod + c) % 2) ? int16_t{32767} : int16_t{-32767});
        }
        const std::vector<uint8_t> ogg = audio_fixtures::EncodeOgg(values, 44100, channels);
        std::vector<std::vector<int16_t>> decoded;
        for (const std::vector<uint32_t>& sizes :
             {std::vector<uint32_t>{kFrames + 10}, std::vector<uint32_t>{1, 3, 7, 8, 4096, 5}}) {
            auto decoder = plat::audio::OpenVorbisDecoder(ogg.data(), ogg.size(), "test");
            ASSERT_TRUE(decoder);
            ASSERT_EQ(decoder->Channels(), channels);
            std::vector<int16_t> all(static_cast<size_t>(kFrames + 10) * channels);
            uint32_t done = 0;
            for (size_t k = 0;; ++k) {
                // Each request is capped by the room left in the buffer; the loop ends when Read
                // returns 0 frames.
                const uint32_t size = std::min(sizes[k % sizes.size()], kFrames + 10 - done);
                const uint32_t got = decoder->Read(all.data() + static_cast<size_t>(done) * channels, size);
                if (got == 0) break;
                ASSERT_LE(got, size);
                done += got;
            }
            // Exactly the encoded 6000 frames must come out, whatever the read sizes.
            ASSERT_EQ(done, kFrames);
            // Drops the 10 spare frames so the two decodes compare like for like.
            all.resize(values.size());
            decoded.push_back(std::move(all));
        }
        EXPECT_EQ(decoded[0], decoded[1]);
        // Away from the edges each value is near its source's level and of its sign: an overshoot
        // clips at the range's end instead of wrapping round to the other.
        int atEnd = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const uint32_t frame = static_cast<uint32_t>(i / channels) % kHalfPeriod;
            // Skips 10 frames on each side of every edge, where the overshoot happens.
            if (frame < 10 || frame > kHalfPeriod - 10) continue;
            ASSERT_LT(std::abs(decoded[0][i] - values[i]), 16384) << "value " << i;
            // Counts values at either end of the 16-bit range; at least one shows that overshoots
            // clip.
            if (decoded[0][i] == 32767 || decoded[0][i] == -32768) ++atEnd;
        }
        EXPECT_GT(atEnd, 0);
    }
}

#ifdef ZARVO_HAVE_MP3_ENCODER
TEST_F(AudioDecoding, Mp3KeepsItsLengthWithinAFrameAndItsLevel) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint32_t channels;
        bool id3;
    };
    const Case cases[] = {
        {"44100 Hz stereo", 44100, 2, false},
        {"22050 Hz mono", 22050, 1, false},
        {"behind an ID3v2 tag", 44100, 2, true},
    };
    for (const Case& c : cases) {
        const uint32_t frames = c.rate;
        std::vector<uint8_t> mp3 = audio_fixtures::EncodeMp3(
            audio_fixtures::Tone(440.0, 0.5, c.rate, c.channels, frames), c.rate, c.channels);
        ASSERT_GT(mp3.size(), 1000u);
        // Prepends the tag so the decoder has to find the first frame behind it.
        if (c.id3) {
            // "ID3", version 3.0, no flags, a syncsafe size of 300 bytes, then padding.
            std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 44};
            tag.resize(tag.size() + 300, 0);
            mp3.insert(mp3.begin(), tag.begin(), tag.end());
        }
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::string(c.name) + " as " + opener.name);
            DWORD channel = opener.open(mp3);
            ASSERT_NE(channel, 0u);
            const QWORD bytes = BASS_ChannelGetLength(channel, BASS_POS_BYTE);
            const double length = static_cast<double>(bytes) / (2.0 * c.channels);
            // The length may be off by up to 1152 frames of the one second encoded.
            EXPECT_NEAR(length, frames, 1152.0);
            ASSERT_NO_FATAL_FAILURE(ExpectToneLevel(channel, 4096));
        }
    }
}

// A low-rate VBR stream reaches back over many frames for its bits: a seek into its middle plays
// at once, as a decode from the start plays there.
TEST_F(AudioDecoding, Mp3SeekIntoAVbrStreamPlaysAtOnce) {
    constexpr uint32_t kRate = 44100;
    const std::vector<uint8_t> mp3 =
        audio_fixtures::EncodeMp3(audio_fixtures::Tone(440.0, 0.5, kRate, 1, kRate * 2), kRate, 1, true);
    ASSERT_GT(mp3.size(), 1000u);
    DWORD whole = OpenAsStream(mp3);
    ASSERT_NE(whole, 0u);
    // Bytes divided by 2 give frames of this mono stream.
    const QWORD length = BASS_ChannelGetLength(whole, BASS_POS_BYTE) / 2;
    ASSERT_TRUE(BASS_ChannelPlay(whole, 0));
    // Decodes the whole stream from its start as the reference for the seeks.
    const std::vector<float> fromStart = Mix(static_cast<uint32_t>(length));
    Close(whole);
    // For a length of 88200 frames the targets would be frames 44100 and 29977.
    for (QWORD target : {length / 2, length / 3 + 577}) {
        SCOPED_TRACE(testing::Message() << "seek to frame " << target);
        DWORD channel = OpenAsStream(mp3);
        ASSERT_NE(channel, 0u);
        ASSERT_TRUE(BASS_ChannelSetPosition(channel, target * 2, BASS_POS_BYTE));
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        // 10 ms at 44100 Hz: 441 frames.
        const std::vector<float> afterSeek = Mix(kRate / 100);
        Close(channel);
        // The reference slice starts at float 2 * target, since the mix is interleaved stereo.
        const std::vector<float> expected(fromStart.begin() + static_cast<ptrdiff_t>(2 * target),
                                          fromStart.begin() + static_cast<ptrdiff_t>(2 * target) +
                                              2 * (kRate / 100));
        // Not silence: the seek must play sound at once.
        EXPECT_GT(Rms(afterSeek, 0), 0.2);
        int worst = 0;
        for (size_t i = 0; i < afterSeek.size(); ++i)
            worst = std::max(worst, std::abs(Value16(afterSeek[i]) - Value16(expected[i])));
        // Every output value must be within 2 sixteen-bit steps of the reference.
        EXPECT_LE(worst, 2);
    }
}
#else
TEST_F(AudioDecoding, Mp3KeepsItsLengthWithinAFrameAndItsLevel) {
    GTEST_SKIP() << "no MP3 encoder (libmp3lame) to make the fixture";
}
#endif

// Every wave coding a data set may hold, written by libsndfile's own writer, plays back as the
// tone it was made of: the exact codings exactly, the lossy ones within their step size.
TEST_F(AudioDecoding, EveryWaveCodingPlaysItsTone) {
    struct Case {
        const char* name;
        int subtype;
        // Lossless codings must match exactly; lossy ones may be off by up to the listed step
        // count.
        int tolerance; // largest error in 16-bit steps
    };
    const Case cases[] = {
        {"PCM 8 bits", SF_FORMAT_PCM_U8, 255},
        {"PCM 16 bits", SF_FORMAT_PCM_16, 0},
        {"PCM 24 bits", SF_FORMAT_PCM_24, 0},
        {"PCM 32 bits", SF_FORMAT_PCM_32, 0},
        {"float", SF_FORMAT_FLOAT, 0},
        {"double", SF_FORMAT_DOUBLE, 0},
        {"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 2048},
        {"MS ADPCM", SF_FORMAT_MS_ADPCM, 2048},
        {"mu-law", SF_FORMAT_ULAW, 1024},
        {"A-law", SF_FORMAT_ALAW, 1024},
    };
    constexpr uint32_t kFrames = 4410;
    // At 441 Hz and 44100 Hz each period is exactly 100 frames; 4410 frames are 0.1 s.
    const std::vector<int16_t> tone = audio_fixtures::Tone(441.0, 0.5, 44100, 2, kFrames);
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = audio_fixtures::WriteSndfileWav(c.subtype, tone, 44100, 2);
        ASSERT_FALSE(bytes.empty()) << c.name;
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::string(c.name) + " as " + opener.name);
            DWORD channel = opener.open(bytes);
            ASSERT_NE(channel, 0u);
            // Stereo 16-bit output has 4 bytes per frame.
            const QWORD frames = BASS_ChannelGetLength(channel, BASS_POS_BYTE) / 4;
            EXPECT_GE(frames, kFrames);
            // The length may run past the source, but by fewer than 2048 frames.
            EXPECT_LT(frames, kFrames + 2048);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            const std::vector<float> out = Mix(kFrames);
            // The adaptive codings settle within their first frames.
            int worst = 0;
            // Starts after the first 64 frames (128 stereo values), where the adaptive codings are
            // still settling.
            for (size_t i = 2 * 64; i < tone.size(); ++i)
                worst = std::max(worst, std::abs(Value16(out[i]) - tone[i]));
            EXPECT_LE(worst, c.tolerance);
            Close(channel);
        }
    }
}

TEST_F(AudioDecoding, BadDataIsRefusedWithALogLine) {
    const std::vector<uint8_t> ogg =
        audio_fixtures::EncodeOgg(audio_fixtures::Tone(440.0, 0.5, 44100, 1, 4410), 44100, 1);
    auto wav = [](const std::function<void(WavFormat&)>& change) {
        WavFormat format;
        format.channels = 2;
        change(format);
        return WriteWav(format, Pattern(100, 2, false));
    };
    // Writes a little-endian 16-bit value at a byte offset of a copy.
    auto patched = [](std::vector<uint8_t> bytes, size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        return bytes;
    };
    const std::vector<uint8_t> good = wav([](WavFormat&) {});
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "this is not a sound, only words. ";
    std::vector<uint8_t> oggsGarbage = {'O', 'g', 'g', 'S'};
    oggsGarbage.resize(2000, 0x41);
    std::vector<uint8_t> id3Only = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100};
    id3Only.resize(2000, 0);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"words", std::vector<uint8_t>(words.begin(), words.end())},
        {"zeros", std::vector<uint8_t>(4096, 0)},
        {"riff header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"format chunk cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"zero channels", patched(good, 22, 0)},
        {"zero rate", patched(patched(good, 24, 0), 26, 0)},
        {"unknown format", patched(good, 20, 2)},
        {"empty data chunk", wav([](WavFormat& f) { f.dataSize = 0; })},
        {"ogg cut in its headers", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 200)},
        {"OggS then garbage", oggsGarbage},
        {"ID3 tag and no frame", id3Only},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::Clear();
        // The empty case passes a real pointer with size 0, so only the size is what gets refused.
        const uint8_t* data = c.bytes.empty() ? good.data() : c.bytes.data();
        EXPECT_EQ(BASS_SampleLoad(1, data, 0, static_cast<DWORD>(c.bytes.size()), 16, kSampleFlags), 0u);
        EXPECT_EQ(BASS_StreamCreateFile(1, data, 0, c.bytes.size(), kStreamFlags), 0u);
        const std::vector<std::string> lines = LogCapture::Lines();
        // Each refusal logs exactly one line, led by the refusing call's name.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("BASS_SampleLoad: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("BASS_StreamCreateFile: ", 0), 0u) << lines[1];
    }
    // Without a log hook the refusals are silent.
    LogCapture::Remove();
    EXPECT_EQ(BASS_SampleLoad(1, words.data(), 0, static_cast<DWORD>(words.size()), 16, kSampleFlags), 0u);
    // A null pointer with a non-zero size is refused too.
    EXPECT_EQ(BASS_SampleLoad(1, nullptr, 0, 100, 16, kSampleFlags), 0u);
}

TEST_F(AudioDecoding, ADataChunkClaimingMoreThanIsThereIsCutToWhatIsThere) {
    WavFormat format;
    // The data chunk claims 1 GiB.
    format.dataSize = 1 << 30;
    const std::vector<uint8_t> bytes = WriteWav(format, Pattern(500, 1, false));
    for (const Opener& opener : kOpeners) {
        SCOPED_TRACE(opener.name);
        DWORD channel = opener.open(bytes);
        ASSERT_NE(channel, 0u);
        // 500 mono 16-bit frames are 1000 bytes: the length is what the file really holds.
        EXPECT_EQ(BASS_ChannelGetLength(channel, BASS_POS_BYTE), 1000u);
        Close(channel);
    }
}

TEST_F(AudioDecoding, DamagedOggStreamsPlayWhatDecodesAndEnd) {
    // A tone with noise, so that the stream spans many pages.
    const uint32_t frames = 3 * 44100;
    std::vector<int16_t> values = audio_fixtures::Tone(440.0, 0.4, 44100, 2, frames);
    uint32_t seed = 12345;
    for (int16_t& v : values) {
        // Linear congruential noise: seed >> 20 gives 0..4095, so each value moves by -2048..2047;
        // a 0.4 tone reaches about 13107, so the sum stays in range.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<int16_t>(v + static_cast<int>(seed >> 20) - 2048);
    }
    const std::vector<uint8_t> ogg = audio_fixtures::EncodeOgg(values, 44100, 2);
    // Keeps the first 60% of the stream.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() * 6 / 10));
    std::vector<uint8_t> holed = ogg;
    // Zeroes the bytes between a third and half of the stream.
    std::fill(holed.begin() + static_cast<long>(holed.size() / 3),
              holed.begin() + static_cast<long>(holed.size() / 2), 0);
    for (const auto* bytes : {&cut, &holed}) {
        SCOPED_TRACE(bytes == &cut ? "cut" : "holed");
        HSTREAM stream = BASS_StreamCreateFile(1, bytes->data(), 0, bytes->size(), kStreamFlags);
        ASSERT_NE(stream, 0u) << (LogCapture::Lines().empty() ? "" : LogCapture::Lines().back());
        SyncRecorder ends;
        ASSERT_NE(BASS_ChannelSetSync(stream, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
        ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
        // Mixes three seconds plus 0.1 s so each damaged stream has time to reach its end.
        const std::vector<float> out = Mix(frames + 4410);
        // A damaged stream still ends once, with its end sync fired exactly once.
        EXPECT_EQ(ends.Count(), 1u);
        EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        // The first 4410 frames (8820 floats) must be audible, so the part before the damage
        // plays.
        EXPECT_GT(Rms(std::vector<float>(out.begin(), out.begin() + 8820), 0), 0.2);
        EXPECT_TRUE(BASS_StreamFree(stream));
    }
}

TEST_F(AudioDecoding, SlowerAndFasterSourcesEndAfterTheirResampledLength) {
    constexpr uint32_t kFrames = 2000;
    for (uint32_t rate : {22050u, 48000u, 11025u}) {
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::to_string(rate) + " Hz as " + opener.name);
            const std::vector<uint8_t> bytes = MonoWav(Pattern(kFrames, 1, false), rate);
            DWORD channel = opener.open(bytes);
            ASSERT_NE(channel, 0u);
            SyncRecorder ends;
            ASSERT_NE(BASS_ChannelSetSync(channel, kEndSync, 0, SyncRecorder::Proc, &ends), 0u);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            // 2000 frames at 22050 Hz last 4000 output frames, at 48000 Hz 1837, at 11025 Hz 8000.
            const uint32_t expected = kFrames * 44100 / rate;
            Mix(expected - 2);
            uint32_t mixed = expected - 2;
            // Mixes one frame at a time until the end sync fires, stopping at three frames past
            // the expected length.
            while (ends.Count() == 0 && mixed < expected + 3) {
                Mix(1);
                ++mixed;
            }
            EXPECT_EQ(ends.Count(), 1u);
            // The end must come within one frame of the resampled length.
            EXPECT_NEAR(static_cast<double>(mixed), static_cast<double>(expected), 1.0);
            Close(channel);
        }
    }
}

} // namespace

// A memory file of 10 bytes, starting each case at position 4: a seek is allowed to any position
// from 0 to 10, and a refused seek keeps position 4. The extreme offsets must be refused rather
// than wrap round into a valid position.
TEST(AudioMemoryFile, SeeksInsideTheBytesAndRefusesTheRestKeepingItsPlace) {
    const uint8_t bytes[10] = {};
    struct Case {
        int whence;
        int64_t offset;
        bool moved;
        size_t pos; // from position 4
    };
    const Case cases[] = {
        {SEEK_SET, 0, true, 0},          {SEEK_SET, 10, true, 10},        {SEEK_SET, 11, false, 4},
        {SEEK_SET, -1, false, 4},        {SEEK_CUR, 3, true, 7},          {SEEK_CUR, -4, true, 0},
        {SEEK_CUR, -5, false, 4},        {SEEK_CUR, 7, false, 4},         {SEEK_END, 0, true, 10},
        {SEEK_END, -10, true, 0},        {SEEK_END, 1, false, 4},         {SEEK_END, INT64_MIN, false, 4},
        {SEEK_CUR, INT64_MAX, false, 4}, {SEEK_SET, INT64_MAX, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.whence << " " << c.offset);
        plat::audio::MemoryFile file{bytes, sizeof(bytes), 4};
        EXPECT_EQ(file.Seek(c.offset, c.whence), c.moved);
        EXPECT_EQ(file.pos, c.pos);
    }
}
