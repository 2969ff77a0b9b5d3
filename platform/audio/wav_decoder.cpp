// The wave reader: PCM of 8 (unsigned), 16, 24 and 32 bits, IEEE float of 32 and 64 bits, also
// inside the extensible format. Chunks are walked by their sizes with the pad byte after an odd
// one; every size is checked against the bytes present, and a data chunk that claims more than is
// there is cut to what is there.
#include "platform/audio/decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int16_t FromFloat(double x) {
    if (std::isnan(x)) return 0;
    double v = x * 32768.0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(std::lround(v));
}

class WavDecoder : public Decoder {
public:
    WavDecoder(const uint8_t* data, uint16_t format, uint16_t bits, uint16_t blockAlign, uint32_t rate,
               uint32_t channels, uint64_t frames)
        : m_data(data), m_format(format), m_bits(bits), m_blockAlign(blockAlign) {
        m_rate = rate;
        m_channels = channels;
        m_length = frames;
    }

    uint32_t Read(int16_t* dst, uint32_t frames) override {
        uint64_t left = m_length - m_next;
        uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(frames, left));
        const uint8_t* src = m_data + m_next * m_blockAlign;
        size_t values = static_cast<size_t>(count) * m_channels;
        for (size_t i = 0; i < values; ++i) {
            dst[i] = Convert(src);
            src += m_bits / 8;
        }
        m_next += count;
        return count;
    }

    bool Seek(uint64_t frame) override {
        if (frame > m_length) return false;
        m_next = frame;
        return true;
    }

private:
    int16_t Convert(const uint8_t* p) const {
        if (m_format == kFormatFloat) {
            if (m_bits == 32) {
                float f;
                uint32_t raw = Le32(p);
                std::memcpy(&f, &raw, sizeof(f));
                return FromFloat(f);
            }
            uint64_t raw = Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
            double d;
            std::memcpy(&d, &raw, sizeof(d));
            return FromFloat(d);
        }
        switch (m_bits) {
            case 8:
                return static_cast<int16_t>((p[0] - 128) * 256);
            case 16:
                return static_cast<int16_t>(Le16(p));
            case 24:
                return static_cast<int16_t>(Le16(p + 1));
            default:
                return static_cast<int16_t>(Le16(p + 2));
        }
    }

    const uint8_t* m_data;
    uint16_t m_format;
    uint16_t m_bits;
    uint16_t m_blockAlign;
    uint64_t m_next = 0;
};

} // namespace

std::unique_ptr<Decoder> OpenWavDecoder(const uint8_t* data, size_t size, const char* caller) {
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* body = nullptr;
    uint64_t bodySize = 0;
    size_t pos = 12;
    while (pos + 8 <= size && (!fmt || !body)) {
        const uint8_t* id = data + pos;
        uint32_t chunkSize = Le32(data + pos + 4);
        size_t start = pos + 8;
        size_t avail = size - start;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > avail) {
                Log("%s: wav format chunk of %u bytes refused (%zu present)", caller, chunkSize, avail);
                return nullptr;
            }
            fmt = data + start;
            fmtSize = chunkSize;
        } else if (std::memcmp(id, "data", 4) == 0) {
            body = data + start;
            bodySize = std::min<uint64_t>(chunkSize, avail);
        }
        if (chunkSize > avail) break;
        pos = start + chunkSize + (chunkSize & 1u);
    }
    if (!fmt) {
        Log("%s: wav without a format chunk", caller);
        return nullptr;
    }
    if (!body) {
        Log("%s: wav without a data chunk", caller);
        return nullptr;
    }

    uint16_t format = Le16(fmt);
    uint32_t channels = Le16(fmt + 2);
    uint32_t rate = Le32(fmt + 4);
    uint16_t blockAlign = Le16(fmt + 12);
    uint16_t bits = Le16(fmt + 14);
    if (format == kFormatExtensible) {
        if (fmtSize < 40 || Le16(fmt + 16) < 22) {
            Log("%s: wav extensible format chunk too short", caller);
            return nullptr;
        }
        format = Le16(fmt + 24);
    }
    if (channels == 0 || channels > kMaxSourceChannels) {
        Log("%s: wav with %u channels refused", caller, channels);
        return nullptr;
    }
    if (rate == 0 || rate > kMaxSourceRate) {
        Log("%s: wav with rate %u refused", caller, rate);
        return nullptr;
    }
    bool known = (format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                 (format == kFormatFloat && (bits == 32 || bits == 64));
    if (!known) {
        Log("%s: wav format %u with %u bits not supported", caller, format, bits);
        return nullptr;
    }
    if (blockAlign != channels * (bits / 8u)) {
        Log("%s: wav block align %u does not fit %u channels of %u bits", caller, blockAlign, channels, bits);
        return nullptr;
    }
    uint64_t frames = bodySize / blockAlign;
    if (frames == 0) {
        Log("%s: wav without sound frames", caller);
        return nullptr;
    }
    return std::make_unique<WavDecoder>(body, format, bits, blockAlign, rate, channels, frames);
}

} // namespace plat::audio
