// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, initial value all ones,
// result inverted), computed by zlib. Profiles use it for integrity, strings for their cached hash.
#pragma once

#include <cstdint>

namespace DI20 {

// The CRC-32 of count bytes; 0 for null data or a count of 0 or less.
uint32_t Crc32(const void* data, int32_t count);

} // namespace DI20
