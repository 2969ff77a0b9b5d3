// Sound files made in memory for the tests: a small wave writer, an Ogg Vorbis encoder (libvorbisenc)
// libsndfile's wave writer and an MP3 encoder (libmp3lame, when the build found it: ZARVO_HAVE_MP3_ENCODER).
#pragma once

#include <cstdint>
#include <vector>

namespace audio_fixtures {

struct WavFormat {
    uint16_t tag = 1; // 1 PCM, 3 IEEE float
    uint16_t bits = 16;
    uint32_t rate = 44100;
    uint16_t channels = 1;
    bool extensible = false; // write the tag inside the extensible format
    bool oddChunk = false;   // put a chunk of odd size (with its pad byte) before the data
    int blockAlign = -1;     // >= 0: write this block align instead of the right one
    int64_t dataSize = -1;   // >= 0: claim this data size instead of the right one
};

// Writes interleaved 16-bit values in the given format so that the top 16 bits of every stored
// value are the given value: 8-bit keeps the high byte (the low byte should be 0 for an exact
// result), 24 and 32 bits add low bits that a reader must drop, floats store value / 32768.
std::vector<uint8_t> WriteWav(const WavFormat& format, const std::vector<int16_t>& values);

// Interleaved values of a sine tone (amplitude 0..1 of full scale) in every channel.
std::vector<int16_t> Tone(double hz, double amplitude, uint32_t rate, uint32_t channels, uint32_t frames);

// Encodes interleaved 16-bit frames as Ogg Vorbis (quality 0.5).
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& values, uint32_t rate, uint32_t channels);

#ifdef ZARVO_HAVE_MP3_ENCODER
// Encodes interleaved 16-bit frames as MP3 (128 kbit/s CBR) with its info tag (encoder delay and
// padding) written back over the first frame.
// vbr: low-rate VBR (the lowest quality) instead.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& values, uint32_t rate, uint32_t channels,
                               bool vbr = false);
#endif

// Writes interleaved 16-bit frames as a wave file through libsndfile's own writer; `subtype` is
// libsndfile's subtype (PCM 8 to 32 bits, float, IMA or MS ADPCM, mu-law, A-law).
std::vector<uint8_t> WriteSndfileWav(int subtype, const std::vector<int16_t>& values, uint32_t rate,
                                     uint32_t channels);

} // namespace audio_fixtures
