#include "engine/core/crc32.h"

#include <array>
#include <cstddef>

namespace DI20 {

namespace {

uint32_t LoadLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Eight tables: table 0 is the classic byte table; table k advances a byte through k more zero
// bytes, so eight bytes are folded per step.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeCrcTables() {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (size_t k = 1; k < 8; ++k) {
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
        }
    }
    return t;
}

constexpr auto kCrcTables = MakeCrcTables();

} // namespace

uint32_t Crc32(const void* data, int32_t count) {
    if (!data || count <= 0) return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    size_t n = static_cast<size_t>(count);
    uint32_t crc = 0xFFFFFFFFu;
    const auto& t = kCrcTables;
    while (n >= 8) {
        const uint32_t lo = LoadLittleEndian32(p) ^ crc;
        const uint32_t hi = LoadLittleEndian32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) {
        crc = t[0][(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

} // namespace DI20
