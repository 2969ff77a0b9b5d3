/*
 * Picks a sound decoder from the data's leading bytes, gives MemoryFile a bounds-checked seek, and
 * sends log lines through one process-wide hook.
 */
#include "platform/audio/decoder.h"

#include "platform/audio/sound_library.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace plat::audio {
namespace {

// Atomic, so that setting and reading the hook from different threads is not a data race.
constinit std::atomic<LogHook> g_logHook{nullptr};

} // namespace

bool MemoryFile::Seek(int64_t offset, int whence) {
    int64_t base = 0;
    // Any other whence, such as SEEK_SET, measures from 0.
    if (whence == SEEK_CUR) base = static_cast<int64_t>(pos);
    if (whence == SEEK_END) base = static_cast<int64_t>(size);
    // Compared before adding, so that no offset overflows.
    if (offset < -base || offset > static_cast<int64_t>(size) - base) return false;
    pos = static_cast<size_t>(base + offset);
    return true;
}

void SetLogHook(LogHook hook) {
    g_logHook.store(hook);
}

void Log(const char* format, ...) {
    LogHook hook = g_logHook.load();
    if (!hook) return;
    char line[512];
    va_list args;
    va_start(args, format);
    // Lines longer than 511 characters are cut off.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    hook(line);
}

std::unique_ptr<Decoder> OpenDecoder(const uint8_t* data, size_t size, const char* caller) {
    if (!data || size == 0) {
        Log("%s: no sound data", caller);
        return nullptr;
    }
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return OpenVorbisDecoder(data, size, caller);
    // A WAVE match needs 12 bytes; anything else matched by neither check goes to the MPEG
    // decoder.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        return OpenWavDecoder(data, size, caller);
    }
    return OpenMpegDecoder(data, size, caller);
}

} // namespace plat::audio
