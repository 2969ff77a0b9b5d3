/*
 * Computes CRC-32 over a byte range by passing it to zlib's crc32 with a zero seed.
 */
#include "engine/core/crc32.h"

#include <zlib.h>

namespace DI20 {

uint32_t Crc32(const void* data, int32_t count) {
    if (!data || count <= 0) return 0;
    return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(data), static_cast<uInt>(count)));
}

} // namespace DI20
