// Ogg Vorbis through libvorbisfile, reading the caller's bytes through memory callbacks. Only the
// first logical stream's rate and channel count are played: a chained link that changes them ends
// the sound.
#include "platform/audio/decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::audio {
namespace {

// Copies only whole items that fit in the bytes left and answers their count; libvorbisfile takes
// 0 as the end of the file. With size 4 and 6 bytes left, one item is copied and the last 2 bytes
// stay unread. Size 0 answers 0 before the division.
size_t ReadMemory(void* dst, size_t size, size_t count, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (file->size - file->pos) / size);
    std::memcpy(dst, file->data + file->pos, items * size);
    file->pos += items * size;
    return items;
}

// libvorbisfile expects 0 for a successful seek and -1 for a failed one, so MemoryFile::Seek's
// answer is mapped to those.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    return static_cast<MemoryFile*>(source)->Seek(offset, whence) ? 0 : -1;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}

// A decoded float value (full scale 1.0) as a 16-bit value: rounded to the nearest (ties to even)
// and clipped, as the library's own 16-bit output rounds.
inline int16_t ToInt16(float value) {
    return static_cast<int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

// The channels' planar float frames as interleaved 16-bit frames; mono and stereo four frames at a
// time where SSE2 is there.
void Interleave(float* const* pcm, uint32_t frames, uint32_t channels, int16_t* dst) {
    uint32_t k = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    // Scales, clamps to the 16-bit range, then converts with the current rounding mode, which by
    // default rounds to nearest with ties to even as lrint in ToInt16 does.
    const auto convert = [&](const float* src) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(src), scale), low), high);
        return _mm_cvtps_epi32(v);
    };
    if (channels == 1) {
        // Eight mono frames per step, because _mm_packs_epi32 packs two vectors of four 32-bit
        // values into eight 16-bit ones; the frames left over go to the scalar loop.
        for (; k + 8 <= frames; k += 8) {
            const __m128i v = _mm_packs_epi32(convert(pcm[0] + k), convert(pcm[0] + k + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
        }
    } else if (channels == 2) {
        for (; k + 4 <= frames; k += 4) {
            const __m128i left = convert(pcm[0] + k);
            const __m128i right = convert(pcm[1] + k);
            // unpacklo gives L0 R0 L1 R1 and unpackhi gives L2 R2 L3 R3, so packing them yields
            // four interleaved stereo frames as eight 16-bit values.
            const __m128i v =
                _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k), v);
        }
    }
#endif
    // Converts the frames the SSE2 loops left, and every frame for other channel counts or without
    // SSE2.
    for (; k < frames; ++k) {
        for (uint32_t c = 0; c < channels; ++c)
            dst[static_cast<size_t>(k) * channels + c] = ToInt16(pcm[c][k]);
    }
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
        // Set as soon as the file opens, so the destructor clears it even when a check below
        // refuses the stream.
        m_open = true;
        // Link -1 gives the current link's info and the whole stream's frame count.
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

    // Fills up to `frames` frames, asking for at most 65536 per call. Holes in the data are
    // skipped up to 15 times per Read; the 16th hole, any other error or a 0 answer sets m_ended,
    // and every later Read answers 0 until a successful Seek.
    uint32_t Read(int16_t* dst, uint32_t frames) override {
        uint32_t done = 0;
        int holes = 0;
        while (!m_ended && done < frames) {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float(
                &m_vorbis, &pcm, static_cast<int>(std::min<uint32_t>(frames - done, 1 << 16)), &link);
            if (got == OV_HOLE && ++holes < 16) continue;
            if (got <= 0) {
                m_ended = true;
                break;
            }
            // A chained link whose channel count or rate differs from the first ends the sound,
            // and the frames it just returned are dropped.
            vorbis_info* info = ov_info(&m_vorbis, link);
            if (!info || static_cast<uint32_t>(info->channels) != m_channels ||
                static_cast<uint32_t>(info->rate) != m_rate) {
                m_ended = true;
                break;
            }
            Interleave(pcm, static_cast<uint32_t>(got), m_channels,
                       dst + static_cast<size_t>(done) * m_channels);
            done += static_cast<uint32_t>(got);
        }
        return done;
    }

    bool Seek(uint64_t frame) override {
        // Frame m_length itself is accepted, a seek to the very end.
        if (frame > m_length) return false;
        // A failed seek leaves the decoder ended; a successful one clears m_ended, so a sound that
        // had ended reads again.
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
    return OpenAs<VorbisDecoder>(data, size, caller);
}

} // namespace plat::audio
