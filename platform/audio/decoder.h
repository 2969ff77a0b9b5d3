// Sound decoders over bytes in memory, chosen by content: "OggS" opens an Ogg Vorbis decoder,
// "RIFF" ... "WAVE" the wave reader, anything else the MPEG audio decoder, which refuses data in
// which no frame decodes. Every decoder yields interleaved signed 16-bit frames at the source's own
// rate and channel count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::audio {

// The largest rate and channel count a source may declare.
constexpr uint32_t kMaxSourceRate = 768000;
constexpr uint32_t kMaxSourceChannels = 32;

class Decoder {
public:
    virtual ~Decoder() = default;

    uint32_t Rate() const { return m_rate; }
    uint32_t Channels() const { return m_channels; }
    // The length the source declares (in frames; a damaged source may end earlier).
    uint64_t Length() const { return m_length; }

    // Decodes up to `frames` frames into dst (frames x Channels() values); answers the frames
    // written, 0 at the end or after a decoding failure.
    virtual uint32_t Read(int16_t* dst, uint32_t frames) = 0;
    // Moves to a frame; the next Read starts there.
    virtual bool Seek(uint64_t frame) = 0;

protected:
    uint32_t m_rate = 0;
    uint32_t m_channels = 0;
    uint64_t m_length = 0;
};

// The caller's bytes read as a file through a library's callbacks.
struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t pos;

    // Moves to offset from the start, the position (SEEK_CUR) or the end (SEEK_END); false, the
    // position kept, for a target outside the bytes.
    bool Seek(int64_t offset, int whence);
};

// Opens the decoder that the content asks for. The bytes must outlive the decoder. Null, with a
// log line naming `caller`, when the data is not a sound this library reads.
std::unique_ptr<Decoder> OpenDecoder(const uint8_t* data, size_t size, const char* caller);

// A new decoder of the kind over the bytes; null when its Open(caller) refuses them (it logs why).
template <class TDecoder>
std::unique_ptr<Decoder> OpenAs(const uint8_t* data, size_t size, const char* caller) {
    auto decoder = std::make_unique<TDecoder>(data, size);
    if (!decoder->Open(caller)) return nullptr;
    return decoder;
}

std::unique_ptr<Decoder> OpenWavDecoder(const uint8_t* data, size_t size, const char* caller);
std::unique_ptr<Decoder> OpenVorbisDecoder(const uint8_t* data, size_t size, const char* caller);
std::unique_ptr<Decoder> OpenMpegDecoder(const uint8_t* data, size_t size, const char* caller);

// Writes a line through the log hook (printf-style), when one is set.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace plat::audio
