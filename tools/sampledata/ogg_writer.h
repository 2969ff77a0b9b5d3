// The Ogg Vorbis writer (through libvorbisenc) that the sample data and the sound tests share, with
// the tone it is usually given.
#pragma once

#include <cstdint>
#include <vector>

namespace sampledata {

// Interleaved values of a sine tone (amplitude 0..1 of full scale) in every channel.
std::vector<int16_t> Tone(double hz, double amplitude, uint32_t rate, uint32_t channels, uint32_t frames);

// Encodes interleaved 16-bit frames as Ogg Vorbis (quality 0.5); empty when the encoder refuses the
// format. The same frames give the same bytes.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& values, uint32_t rate, uint32_t channels);

} // namespace sampledata
