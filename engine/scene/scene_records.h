// The record lists of the scene's records. Read: a count is refused when it is negative (as int32)
// or when its records could not fit in the bytes left, before anything is allocated.
#pragma once

#include "engine/core/record_io.h"

#include <cstdint>

namespace DI20 {

// Reads a 32-bit count of records of at least minBytes each; 0 and a failed reader when refused.
inline int32_t ReadListCount(CGRecordReader& r, uint32_t minBytes) {
    const uint32_t n = r.ReadUInt32();
    if (r.Failed()) return 0;
    const uint64_t need = static_cast<uint64_t>(n) * (minBytes ? minBytes : 1);
    if (n > 0x7FFFFFFFu || need > r.GetBytesLeft()) {
        r.Fail(u"count larger than the bytes left");
        return 0;
    }
    return static_cast<int32_t>(n);
}

} // namespace DI20
