// Ogg Vorbis through libvorbisfile, reading the caller's bytes through memory callbacks. Only the
// first logical stream's rate and channel count are played: a chained link that changes them ends
// the sound.
#include "platform/audio/decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace plat::audio {
namespace {

struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadMemory(void* dst, size_t size, size_t count, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (file->size - file->pos) / size);
    std::memcpy(dst, file->data + file->pos, items * size);
    file->pos += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(file->pos);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(file->size);
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(file->size)) return -1;
    file->pos = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}

class VorbisDecoder : public Decoder {
public:
    VorbisDecoder(const uint8_t* data, size_t size) : m_file{data, size, 0} {}
    ~VorbisDecoder() override {
        if (m_open) ov_clear(&m_vorbis);
    }

    bool Open(const char* caller) {
        ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
        int result = ov_open_callbacks(&m_file, &m_vorbis, nullptr, 0, callbacks);
        if (result != 0) {
            Log("%s: ogg vorbis headers refused (error %d)", caller, result);
            return false;
        }
        m_open = true;
        vorbis_info* info = ov_info(&m_vorbis, -1);
        ogg_int64_t total = ov_pcm_total(&m_vorbis, -1);
        if (!info || info->channels <= 0 || static_cast<uint32_t>(info->channels) > kMaxSourceChannels ||
            info->rate <= 0 || info->rate > static_cast<long>(kMaxSourceRate)) {
            Log("%s: ogg vorbis stream with an unsupported rate or channel count", caller);
            return false;
        }
        if (total <= 0) {
            Log("%s: ogg vorbis stream without sound frames", caller);
            return false;
        }
        m_rate = static_cast<uint32_t>(info->rate);
        m_channels = static_cast<uint32_t>(info->channels);
        m_length = static_cast<uint64_t>(total);
        return true;
    }

    uint32_t Read(int16_t* dst, uint32_t frames) override {
        uint32_t done = 0;
        int holes = 0;
        const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
        const size_t frameBytes = sizeof(int16_t) * m_channels;
        while (!m_ended && done < frames) {
            size_t bytes = (frames - done) * frameBytes;
            int link = 0;
            long got =
                ov_read(&m_vorbis, reinterpret_cast<char*>(dst + static_cast<size_t>(done) * m_channels),
                        static_cast<int>(std::min<size_t>(bytes, 1 << 20)), bigEndian, 2, 1, &link);
            if (got == OV_HOLE && ++holes < 16) continue;
            if (got <= 0) {
                m_ended = true;
                break;
            }
            vorbis_info* info = ov_info(&m_vorbis, link);
            if (!info || static_cast<uint32_t>(info->channels) != m_channels ||
                static_cast<uint32_t>(info->rate) != m_rate) {
                m_ended = true;
                break;
            }
            done += static_cast<uint32_t>(static_cast<size_t>(got) / frameBytes);
        }
        return done;
    }

    bool Seek(uint64_t frame) override {
        if (frame > m_length) return false;
        m_ended = ov_pcm_seek(&m_vorbis, static_cast<ogg_int64_t>(frame)) != 0;
        return !m_ended;
    }

private:
    MemoryFile m_file;
    OggVorbis_File m_vorbis{};
    bool m_open = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(const uint8_t* data, size_t size, const char* caller) {
    auto decoder = std::make_unique<VorbisDecoder>(data, size);
    if (!decoder->Open(caller)) return nullptr;
    return decoder;
}

} // namespace plat::audio
