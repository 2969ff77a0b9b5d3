/*
 * Swaps two equal-length byte runs piece by piece through a 64-byte stack buffer.
 */
#include "engine/core/exchange_bytes.h"

#include <cstring>

namespace DI20 {

void ExchangeBytes(unsigned char* a, unsigned char* b, size_t n) {
    unsigned char tmp[64];
    while (n > 0) {
        // For n = 150 the chunks are 64, 64 and 22.
        const size_t chunk = n < sizeof(tmp) ? n : sizeof(tmp);
        std::memcpy(tmp, a, chunk);
        std::memcpy(a, b, chunk);
        std::memcpy(b, tmp, chunk);
        a += chunk;
        b += chunk;
        n -= chunk;
    }
}

} // namespace DI20
