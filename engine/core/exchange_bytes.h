// Exchanges two runs of bytes of the same length (items of a size known only at run time) through
// a small buffer on the stack.
#pragma once

#include <cstddef>

namespace DI20 {

// The n bytes at a and at b trade places; the runs must not overlap.
void ExchangeBytes(unsigned char* a, unsigned char* b, size_t n);

} // namespace DI20
