// Our reader of Windows cursor files: static cursors (.cur, also icon-type files) and animated
// cursors (.ani). It turns a file's bytes into ARGB frames, their hot spots and the step sequence;
// the cursor calls (win_cursors.h) make the cursors shown from them. The game also reads the
// window class's cursor through it.
//
// .cur: an icon directory {0, type 2 (1 for icons), count} and 16-byte entries {width, height
// (0 = 256), colours, 0, hot x u16, hot y u16, size u32, offset u32}. Each image is a PNG or a DIB
// of doubled height: colour rows, then a 1-bpp AND mask, both bottom-up with rows padded to four
// bytes, at 1, 4, 8 (with a palette), 24 or 32 bits. 32 bits use their alpha when any alpha is
// non-zero, otherwise the mask. Inverting pixels (mask 1 over a non-zero colour) show as opaque
// black. Of several images the one nearest 32 x 32 wins, then the one with the most bits.
//
// .ani: RIFF "ACON" with "anih" {36, frames, steps, cx, cy, bits, planes, rate in 1/60 s, flags},
// optional "rate" and "seq " (one u32 per step), and LIST "fram" of "icon" chunks, each a .cur
// (icon-type frames get hot spot 0, 0). Chunks are padded to even sizes; unknown chunks are
// skipped.
//
// Every offset, size and count is checked against the bytes before use: nothing is read outside
// them. Frames are capped at 256, steps at 4096; sequence entries must name a frame; a rate of 0
// reads as 1. Anything else refused answers false with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

constexpr uint32_t kMaxCursorFrames = 256;
constexpr uint32_t kMaxCursorSteps = 4096;
// The largest side of a cursor image.
constexpr int kMaxCursorSide = 256;

struct CursorFrame {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    int bitsPerPixel = 32;      // of the chosen image (PNG images count as 32); 1 is monochrome
    std::vector<uint32_t> argb; // width x height, rows top-down
};

struct CursorFileData {
    bool animated = false;
    std::vector<CursorFrame> frames;
    // One entry per step: the frame shown and its duration in 1/60 s (at least 1). A static
    // cursor has one step of frame 0.
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> rates;
};

// Reads a .cur or .ani file from its bytes (the kind is told by the content). False, with the
// reason in *error (optional) and *out cleared, for anything refused.
bool ReadCursorFile(const uint8_t* data, size_t size, CursorFileData* out, std::string* error);

} // namespace plat
