/*
 * Implements the pixel-count cap, the CGImg32 record's read and write, and the CGImg8 coverage-map
 * operations. Read and every allocation go through CheckedImgPixelCount, so a size is refused
 * before any memory is taken. Read fills the zeroed buffer that Create makes, and it empties the
 * image again on any failure. FillRect and AddBrush clip their rectangle to the image in 64-bit
 * arithmetic and report the clipped rectangle, and GetCoverage averages the bytes those two write.
 */
#include "engine/render/img32.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

#include <algorithm>
#include <cstring>

namespace DI20 {

int64_t CheckedImgPixelCount(int32_t nWidth, int32_t nHeight) {
    if (nWidth <= 0 || nHeight <= 0) return 0;
    // The multiply is done in 64 bits. 65536 x 65536 would overflow int32, but here it gives
    // 4294967296, which reaches kImgMaxPixels and answers 0.
    const int64_t n = static_cast<int64_t>(nWidth) * static_cast<int64_t>(nHeight);
    return n < kImgMaxPixels ? n : 0;
}

// ---- CGImg32 ------------------------------------------------------------------------------------

bool CGImg32::Read(CGFile* pFile) {
    // The image, name included, is emptied first, so every false return leaves an empty image.
    FreePixels();
    if (!pFile || !pFile->IsOpen()) return false;
    CGRecordReader r(*pFile, u"CGImg32::Read");
    const int32_t nWidth = r.ReadInt32();
    const int32_t nHeight = r.ReadInt32();
    const bool blPresent = r.ReadBool32();
    if (r.Failed() || !blPresent) return false;
    // The size is checked against the cap and the bytes left before anything is allocated.
    const int64_t n = CheckedImgPixelCount(nWidth, nHeight);
    // Worked: a 16 x 16 image needs 1024 bytes of pixels. With fewer bytes left, the read fails
    // before Create allocates anything.
    if (n == 0 || n * 4 > static_cast<int64_t>(r.GetBytesLeft())) {
        r.Fail(u"pixel count");
        return false;
    }
    if (!Create(nWidth, nHeight)) {
        r.Fail(u"allocate pixels");
        return false;
    }
    if (!r.ReadBytes(GetPixels(), static_cast<uint32_t>(n * 4))) {
        // A short read keeps no half-filled picture.
        FreePixels();
        return false;
    }
    return true;
}

bool CGImg32::Write(CGFile* pFile) const {
    if (!pFile) return false;
    CGRecordWriter w(*pFile, u"CGImg32::Write");
    w.WriteInt32(GetWidth());
    w.WriteInt32(GetHeight());
    w.WriteBool32(GetPixels() != nullptr);
    if (GetPixels()) {
        // The byte count is built in 64 bits, as Read checks it. An image without pixels writes
        // only the three words.
        w.WriteBytes(GetPixels(), static_cast<uint32_t>(static_cast<int64_t>(GetWidth()) * GetHeight() * 4));
    }
    return w.Ok();
}

// ---- CGImg8 -------------------------------------------------------------------------------------

uint8_t* CGImg8::GetPixelPtr(int32_t x, int32_t y) {
    if (!GetPixels() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return nullptr;
    // Rows are GetWidth() bytes apart with no padding. The row index is widened before it is
    // multiplied.
    return GetPixels() + static_cast<size_t>(y) * GetWidth() + x;
}

bool CGImg8::FillRect(const CGImgRect* pRect, uint8_t value, CGImgRect* pOut) {
    if (!GetPixels() || GetWidth() <= 0 || GetHeight() <= 0) return false;
    CGImgRect rc = pRect ? *pRect : CGImgRect{0, 0, GetWidth(), GetHeight()};
    // A part cut off at the left or top is taken from the size too.
    int64_t x = rc.x, y = rc.y, w = rc.width, h = rc.height;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // Worked: rect {-3, 2, 10, 4} on an 8 x 8 image becomes x 0 with w 7. Then w = min(7, 8) = 7
    // and h = min(4, 6) = 4, so a 7 x 4 block is filled at (0, 2).
    w = std::min<int64_t>(w, GetWidth() - x);
    h = std::min<int64_t>(h, GetHeight() - y);
    if (w <= 0 || h <= 0) return false;
    for (int64_t i = 0; i < h; ++i) {
        std::memset(GetPixels() + (y + i) * GetWidth() + x, value, static_cast<size_t>(w));
    }
    rc = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h)};
    if (pOut) *pOut = rc;
    return true;
}

float CGImg8::AddBrush(int32_t x, int32_t y, const CGImg8* pBrush, CGImgRect* pOut) {
    // A position at or beyond the right or bottom edge touches nothing. A brush lying wholly left
    // or above the image is caught after the left and top clipping.
    if (!pBrush || !pBrush->GetPixels() || !GetPixels() || x >= GetWidth() || y >= GetHeight()) return 0.0f;
    int64_t g = pBrush->GetWidth(), h = pBrush->GetHeight();
    // The brush is read from the offset where the image begins when it is clipped at the left
    // or top.
    int64_t bx = 0, by = 0;
    int64_t ix = x, iy = y;
    if (ix < 0) {
        g += ix;
        bx = -ix;
        ix = 0;
    }
    if (iy < 0) {
        h += iy;
        by = -iy;
        iy = 0;
    }
    // This is checked before the right and bottom clamps. Those clamps cannot bring the size to 0
    // or less, because ix and iy lie inside the image.
    if (g <= 0 || h <= 0) return 0.0f;
    g = std::min<int64_t>(g, GetWidth() - ix);
    h = std::min<int64_t>(h, GetHeight() - iy);
    int64_t nRaised = 0, nAsked = 0;
    for (int64_t i = 0; i < h; ++i) {
        const uint8_t* pSrc = pBrush->GetPixels() + (by + i) * pBrush->GetWidth() + bx;
        uint8_t* pDst = GetPixels() + (iy + i) * GetWidth() + ix;
        for (int64_t j = 0; j < g; ++j) {
            const int32_t b = pSrc[j];
            const int32_t t = pDst[j];
            pDst[j] = static_cast<uint8_t>(std::min(t + b, 255));
            // Only pixels the brush exceeds are counted. Old 50 under brush 200 is written 250 and
            // adds 150 raised and 200 asked. Old 220 under brush 200 is written 255 but counted in
            // neither sum.
            if (t < b) {
                nRaised += b - t;
                nAsked += b;
            }
        }
    }
    if (pOut) {
        *pOut = {static_cast<int32_t>(ix), static_cast<int32_t>(iy), static_cast<int32_t>(g),
                 static_cast<int32_t>(h)};
    }
    // Nothing raised answers 0 rather than 0 / 0.
    if (nAsked == 0) return 0.0f;
    return static_cast<float>(nRaised) / static_cast<float>(nAsked);
}

float CGImg8::GetCoverage() const {
    if (!GetPixels() || GetWidth() <= 0 || GetHeight() <= 0) return 0.0f;
    float fSum = 0.0f;
    // Each row is averaged on its own before the rows are averaged. Worked: a 2 x 2 image with
    // rows {255, 0} and {255, 255} gives (0.5 + 1.0) / 2 = 0.75.
    const float fRowFull = static_cast<float>(GetWidth()) * 255.0f;
    for (int32_t i = 0; i < GetHeight(); ++i) {
        const uint8_t* p = GetPixels() + static_cast<size_t>(i) * GetWidth();
        int64_t nRow = 0;
        for (int32_t j = 0; j < GetWidth(); ++j)
            nRow += p[j];
        fSum += static_cast<float>(nRow) / fRowFull;
    }
    return fSum / static_cast<float>(GetHeight());
}

} // namespace DI20
