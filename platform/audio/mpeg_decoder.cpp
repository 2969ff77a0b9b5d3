// MPEG audio through libmpg123, reading the caller's bytes through replaced reader callbacks. The
// whole stream is scanned once so that the length is exact (encoder delay and padding removed
// where the file's info frame tells them); data in which no frame decodes is refused.
#include "platform/audio/decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/types.h>

namespace plat::audio {
namespace {

// mpg123_init is process-wide, so it runs once for every decoder that opens, on whichever thread
// opens first.
constinit std::once_flag g_mpegInitOnce;
constexpr long kSeekPreFrames = 16;

// Copies what remains when fewer than `bytes` are left, and answers 0 once pos reaches size, which
// mpg123 takes as the end of data.
mpg123_ssize_t ReadMemory(void* source, void* dst, size_t bytes) {
    auto* file = static_cast<MemoryFile*>(source);
    size_t count = std::min(bytes, file->size - file->pos);
    std::memcpy(dst, file->data + file->pos, count);
    file->pos += count;
    return static_cast<mpg123_ssize_t>(count);
}

// Answers the new position, or -1 when MemoryFile refuses the seek, which mpg123 takes as a failed
// seek.
off_t SeekMemory(void* source, off_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(source);
    return file->Seek(offset, whence) ? static_cast<off_t>(file->pos) : -1;
}

class MpegDecoder : public Decoder {
public:
    MpegDecoder(const uint8_t* data, size_t size) : m_file{data, size, 0} {}
    ~MpegDecoder() override {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    // Each failing step logs and answers false, leaving any handle it made for the destructor.
    bool Open(const char* caller) {
        std::call_once(g_mpegInitOnce, [] { mpg123_init(); });
        int error = MPG123_OK;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle) {
            Log("%s: mpeg decoder not available (error %d)", caller, error);
            return false;
        }
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        // Frames decoded before a seek target: a low-rate VBR stream's bit reservoir reaches back
        // over many small frames, and with too few the first frames after a seek come out silent.
        mpg123_param(m_handle, MPG123_PREFRAMES, kSeekPreFrames, 0.0);
        // Every rate is limited to signed 16-bit mono or stereo output, so Read can count frames
        // as m_channels int16 values.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        // The callbacks get a pointer to m_file, so this decoder must stay at one address while
        // the handle is open.
        if (mpg123_replace_reader_handle(m_handle, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_handle, &m_file) != MPG123_OK) {
            Log("%s: mpeg decoder could not open the data", caller);
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            rate > static_cast<long>(kMaxSourceRate) || channels < 1 || channels > 2) {
            Log("%s: neither ogg nor wav, and no mpeg audio frame found", caller);
            return false;
        }
        m_rate = static_cast<uint32_t>(rate);
        m_channels = static_cast<uint32_t>(channels);
        // 1152 samples is one MPEG layer II/III frame; twice that fits one frame in stereo.
        int16_t probe[2 * 1152];
        if (Read(probe, 1152) == 0) {
            Log("%s: no mpeg audio frame decodes", caller);
            return false;
        }
        // At this point m_length is still 0, so Seek(0) skips its bound check, rewinds past the
        // probe and clears the m_ended the probe may have set.
        mpg123_scan(m_handle);
        off_t length = mpg123_length(m_handle);
        if (length <= 0 || !Seek(0)) {
            Log("%s: mpeg audio of unknown length", caller);
            return false;
        }
        m_length = static_cast<uint64_t>(length);
        return true;
    }

    uint32_t Read(int16_t* dst, uint32_t frames) override {
        const size_t frameBytes = sizeof(int16_t) * m_channels;
        uint32_t done = 0;
        // Loops because mpg123_read may answer fewer bytes than asked; got is in bytes, so it is
        // divided by the frame size.
        while (!m_ended && done < frames) {
            size_t got = 0;
            int result = mpg123_read(m_handle, dst + static_cast<size_t>(done) * m_channels,
                                     (frames - done) * frameBytes, &got);
            done += static_cast<uint32_t>(got / frameBytes);
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(m_handle, &rate, &channels, &encoding);
                // A new format with another rate or channel count ends the stream, because the
                // caller's buffer layout is fixed; the same format keeps decoding.
                if (static_cast<uint32_t>(rate) != m_rate || static_cast<uint32_t>(channels) != m_channels) {
                    m_ended = true;
                }
            } else if (result != MPG123_OK) {
                m_ended = true;
            } else if (got == 0) {
                m_ended = true;
            }
        }
        return done;
    }

    bool Seek(uint64_t frame) override {
        // Seeking to exactly m_length is allowed. A successful seek clears m_ended, so reading
        // resumes after the end; a failed one sets it, so Read answers 0.
        if (m_length != 0 && frame > m_length) return false;
        m_ended = mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET) < 0;
        return !m_ended;
    }

private:
    MemoryFile m_file;
    mpg123_handle* m_handle = nullptr;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<Decoder> OpenMpegDecoder(const uint8_t* data, size_t size, const char* caller) {
    return OpenAs<MpegDecoder>(data, size, caller);
}

} // namespace plat::audio
