// Wave files written by libsndfile's own writer into memory (kept apart from the other fixtures,
// which programs without libsndfile also build).
#include "tests/platform/audio/sound_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace audio_fixtures {
namespace {

// An in-memory file for libsndfile's virtual I/O; pos may pass the end of bytes after a seek, and
// the next write fills the gap.
struct GrowingFile {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t GrowingLength(void* user) {
    return static_cast<sf_count_t>(static_cast<GrowingFile*>(user)->bytes.size());
}

sf_count_t GrowingSeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<GrowingFile*>(user);
    // SEEK_SET and any other whence count from 0.
    const sf_count_t base = whence == SEEK_CUR   ? file->pos
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->bytes.size())
                                                 : 0;
    // A position before the start is refused with -1 and leaves pos unchanged; positions past the
    // end are allowed.
    if (base + offset < 0) return -1;
    file->pos = base + offset;
    return file->pos;
}

sf_count_t GrowingRead(void* dst, sf_count_t count, void* user) {
    auto* file = static_cast<GrowingFile*>(user);
    // With pos past the end, left is 0, so the read returns 0 bytes.
    const sf_count_t left = std::max<sf_count_t>(0, static_cast<sf_count_t>(file->bytes.size()) - file->pos);
    const sf_count_t taken = std::min(count, left);
    if (taken > 0) std::memcpy(dst, file->bytes.data() + file->pos, static_cast<size_t>(taken));
    file->pos += taken;
    return taken;
}

sf_count_t GrowingWrite(const void* src, sf_count_t count, void* user) {
    auto* file = static_cast<GrowingFile*>(user);
    const size_t end = static_cast<size_t>(file->pos + count);
    // resize fills any gap between the old end and pos with zeros.
    if (file->bytes.size() < end) file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->pos, src, static_cast<size_t>(count));
    file->pos += count;
    return count;
}

sf_count_t GrowingTell(void* user) {
    return static_cast<GrowingFile*>(user)->pos;
}

} // namespace

std::vector<uint8_t> WriteSndfileWav(int subtype, const std::vector<int16_t>& values, uint32_t rate,
                                     uint32_t channels) {
    GrowingFile file;
    // The callbacks in the order of SF_VIRTUAL_IO's fields: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {GrowingLength, GrowingSeek, GrowingRead, GrowingWrite, GrowingTell};
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    // A format libsndfile cannot write gives an empty vector.
    if (!sound) return {};
    // Floats stored as other programs store them: the 16-bit values divided by 32768.
    sf_command(sound, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    // values are interleaved frames, so the frame count is values.size() / channels.
    sf_writef_short(sound, values.data(), static_cast<sf_count_t>(values.size() / channels));
    // Closing lets libsndfile finish the header, so the bytes are taken only after it.
    sf_close(sound);
    return file.bytes;
}

} // namespace audio_fixtures
