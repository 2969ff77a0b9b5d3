// The PNG writer (through libpng) that the sample data and the drawing-layer tests share, with the
// picture it writes: ARGB words, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfxfix {

// The channels of an ARGB word.
inline uint8_t Red(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 16);
}
inline uint8_t Green(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 8);
}
inline uint8_t Blue(uint32_t argb) {
    return static_cast<uint8_t>(argb);
}
inline uint8_t Alpha(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 24);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// A picture of distinct opaque colours (alpha as given).
Picture MakePicture(int width, int height, uint8_t alpha = 0xFF);

enum class PngKind {
    Rgba8,
    Rgb8,
    Grey8,
    PaletteWithTransparency, // colours of the picture as a palette; alpha 0 where the picture has 0
    Rgba16,
    Interlaced,
};

std::vector<uint8_t> WritePng(const Picture& picture, PngKind kind);

// Signature and header chunk only, claiming the given size.
std::vector<uint8_t> WritePngHeaderOnly(uint32_t width, uint32_t height);

// A 16-bit PNG of the given channels (1 grey, 3 RGB, 4 RGBA) from raw samples, row by row.
std::vector<uint8_t> WritePng16(int width, int height, int channels, const std::vector<uint16_t>& samples);

} // namespace gfxfix
