// Flat painting into the sample's pictures: a picture of one colour and filled rectangles.
#pragma once

#include "tools/sampledata/png_writer.h"

#include <cstdint>

namespace sampledata {

inline gfxfix::Picture Fill(int width, int height, uint32_t argb) {
    gfxfix::Picture p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width) * height, argb);
    return p;
}

// (l, t) - (r, b), right and bottom excluded; the caller keeps it inside the picture.
inline void FillRect(gfxfix::Picture& p, int l, int t, int r, int b, uint32_t argb) {
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x)
            p.argb[static_cast<size_t>(y) * p.width + x] = argb;
    }
}

} // namespace sampledata
