#include "tests/fuzz/fuzz_target.h"

#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "platform/win/win_constants.h"

#include <cstdlib>

namespace fuzz {

void FillMemFile(DI20::CGMemFile& file, const uint8_t* data, size_t size) {
    if (size > 0) file.Write(data, static_cast<uint32_t>(size));
    file.Seek(0, FILE_BEGIN);
}

Bytes TakeBytes(DI20::CGMemFile& file) {
    const uint8_t* data = file.GetData();
    const uint32_t size = file.GetSize(false);
    return data ? Bytes(data, data + size) : Bytes();
}

namespace {
void DropLine(const char16_t*, const char16_t*) {}
} // namespace

void QuietEngine() {
    DI20::SetCoreLogSink(DropLine);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

} // namespace fuzz
