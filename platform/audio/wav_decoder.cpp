// The wave reader over libsndfile, reading the caller's bytes through virtual I/O: PCM of 8 to 32
// bits, IEEE float, IMA and Microsoft ADPCM, mu-law and A-law, also inside the extensible format.
// Integer formats keep the top 16 bits of every value (the library left-justifies them in 32);
// float formats are scaled by 32768, rounded and clipped.
#include "platform/audio/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat::audio {
namespace {

sf_count_t GetLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->size);
}

sf_count_t SeekMemory(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    return file->Seek(offset, whence) ? static_cast<sf_count_t>(file->pos) : -1;
}

sf_count_t ReadMemory(void* dst, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t taken =
        std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(file->size - file->pos));
    std::memcpy(dst, file->data + file->pos, static_cast<size_t>(taken));
    file->pos += static_cast<size_t>(taken);
    return taken;
}

sf_count_t WriteNothing(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t TellMemory(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->pos);
}

int16_t FromFloat(float x) {
    if (std::isnan(x)) return 0;
    const double v = static_cast<double>(x) * 32768.0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(std::lround(v));
}

// A chunk before the sound data that claims more bytes than the file holds: the library's chunk
// walk does not stop on it (a LIST chunk of four gigabytes in a few kilobytes spins for ever), so
// such a file is refused before the library sees it. Only little-endian RIFF files are walked.
bool ChunkOverrunsFile(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* head = data + pos;
        if (std::memcmp(head, "data", 4) == 0) return false;
        const uint64_t length = static_cast<uint64_t>(head[4]) | static_cast<uint64_t>(head[5]) << 8 |
                                static_cast<uint64_t>(head[6]) << 16 | static_cast<uint64_t>(head[7]) << 24;
        if (length > size - pos - 8) return true;
        pos += 8 + static_cast<size_t>(length) + static_cast<size_t>(length & 1);
        if (pos > size) return false;
    }
    return false;
}

class WavDecoder : public Decoder {
public:
    WavDecoder(const uint8_t* data, size_t size) : m_file{data, size, 0} {}
    ~WavDecoder() override {
        if (m_sound) sf_close(m_sound);
    }

    bool Open(const char* caller) {
        if (ChunkOverrunsFile(m_file.data, m_file.size)) {
            Log("%s: wav refused: a chunk runs past the end of the file", caller);
            return false;
        }
        SF_VIRTUAL_IO io = {GetLength, SeekMemory, ReadMemory, WriteNothing, TellMemory};
        SF_INFO info{};
        m_sound = sf_open_virtual(&io, SFM_READ, &info, &m_file);
        if (!m_sound) {
            Log("%s: wav refused: %s", caller, sf_strerror(nullptr));
            return false;
        }
        if (info.channels <= 0 || static_cast<uint32_t>(info.channels) > kMaxSourceChannels) {
            Log("%s: wav with %d channels refused", caller, info.channels);
            return false;
        }
        if (info.samplerate <= 0 || static_cast<uint32_t>(info.samplerate) > kMaxSourceRate) {
            Log("%s: wav with rate %d refused", caller, info.samplerate);
            return false;
        }
        if (info.frames <= 0) {
            Log("%s: wav without sound frames", caller);
            return false;
        }
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        m_float = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
        m_rate = static_cast<uint32_t>(info.samplerate);
        m_channels = static_cast<uint32_t>(info.channels);
        m_length = static_cast<uint64_t>(info.frames);
        return true;
    }

    uint32_t Read(int16_t* dst, uint32_t frames) override {
        constexpr uint32_t kChunkFrames = 1024;
        uint32_t done = 0;
        while (done < frames) {
            const uint32_t want = std::min(kChunkFrames, frames - done);
            const size_t values = static_cast<size_t>(want) * m_channels;
            int16_t* out = dst + static_cast<size_t>(done) * m_channels;
            sf_count_t got = 0;
            if (m_float) {
                m_floats.resize(values);
                got = sf_readf_float(m_sound, m_floats.data(), want);
                for (size_t i = 0; i < static_cast<size_t>(got) * m_channels; ++i)
                    out[i] = FromFloat(m_floats[i]);
            } else {
                m_ints.resize(values);
                got = sf_readf_int(m_sound, m_ints.data(), want);
                for (size_t i = 0; i < static_cast<size_t>(got) * m_channels; ++i)
                    out[i] = static_cast<int16_t>(m_ints[i] >> 16);
            }
            if (got <= 0) break;
            done += static_cast<uint32_t>(got);
            if (static_cast<uint32_t>(got) < want) break;
        }
        return done;
    }

    bool Seek(uint64_t frame) override {
        if (frame > m_length) return false;
        return sf_seek(m_sound, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    }

private:
    MemoryFile m_file;
    SNDFILE* m_sound = nullptr;
    bool m_float = false;
    std::vector<float> m_floats;
    std::vector<int> m_ints;
};

} // namespace

std::unique_ptr<Decoder> OpenWavDecoder(const uint8_t* data, size_t size, const char* caller) {
    return OpenAs<WavDecoder>(data, size, caller);
}

} // namespace plat::audio
