// Writes ARGB pixels (rows top-down) as an 8-bit RGBA PNG file.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// False for no pixels, a size that does not match, or a file that cannot be written.
bool WritePngFile(const char* fileName, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

} // namespace plat
