// DI20::CGImg32 and DI20::CGImg8: small reference-counted pixel containers in system memory.
//
// CGImg32 is a 32-bit ARGB picture (fonts carry their glyph picture as one; the texture manager
// shares its texture under the image's name). CGImg8 is an 8-bit coverage map: the painting games
// load a grey picture into it, fill rectangles, paint brushes into it, measure how much is covered
// and copy it into the alpha of a texture.
//
// Pixels are stored row after row with no gap between rows; an empty image (0 x 0) has none.
//
// CGImg32 record in a file (the form inside a font file): int32 width, int32 height, int32 present
// word (non-zero when pixels follow), then width x height x 4 bytes. The name is not stored.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// A rectangle of whole pixels: left, top, width, height.
struct CGImgRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The largest pixel count an image may have (exclusive).
constexpr int64_t kImgMaxPixels = 0x40000000;

// The pixel count of w x h, or 0 when it is 0 or less or reaches kImgMaxPixels.
int64_t CheckedImgPixelCount(int32_t nWidth, int32_t nHeight);

// The pixel store both images share: one Pixel a pixel, a size and a name.
template <class Pixel>
class TGImgPixels : public CRefCounter {
public:
    // Frees the old pixels, then allocates w x h zeroed pixels. False (no pixels) when w x h is 0
    // or less or reaches kImgMaxPixels.
    bool Create(int32_t nWidth, int32_t nHeight) {
        FreePixels();
        const int64_t n = CheckedImgPixelCount(nWidth, nHeight);
        if (n == 0) return false;
        m_pPixels = new Pixel[static_cast<size_t>(n)]();
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        return true;
    }
    // Frees the pixels; size 0 x 0, name emptied.
    void FreePixels() {
        delete[] m_pPixels;
        m_pPixels = nullptr;
        m_nWidth = 0;
        m_nHeight = 0;
        m_strName.Empty();
    }

    Pixel* GetPixels() { return m_pPixels; }
    const Pixel* GetPixels() const { return m_pPixels; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    CGString& GetName() { return m_strName; }
    const CGString& GetName() const { return m_strName; }

protected:
    TGImgPixels() = default;
    ~TGImgPixels() override { FreePixels(); }

private:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    Pixel* m_pPixels = nullptr;
    CGString m_strName;
};

class CGImg32 : public TGImgPixels<uint32_t> {
public:
    CGImg32() = default;

    // Reads the record. False when the stream is not open, the present word is 0, the size is
    // refused or the pixels do not fit in the bytes left, or the pixels are cut short; the image
    // is then left empty.
    bool Read(CGFile* pFile);
    // Writes the record (present word 1 with pixels, 0 without).
    bool Write(CGFile* pFile) const;

protected:
    ~CGImg32() override = default;
};

// Create as CGImg32's, one byte a pixel.
class CGImg8 : public TGImgPixels<uint8_t> {
public:
    CGImg8() = default;

    // Row y, column x; null without pixels or outside the image.
    uint8_t* GetPixelPtr(int32_t x, int32_t y);

    // Sets every byte of the rect (the whole image when null) to value. The rect is clipped to
    // the image: a negative left or top shrinks the width or height by the part cut off. The
    // filled rect goes to pOut. False without pixels or when nothing is left to fill.
    bool FillRect(const CGImgRect* pRect, uint8_t value, CGImgRect* pOut);
    // Adds the brush's bytes to the image at (x, y), each byte saturating at 255; the part of the
    // brush outside the image is skipped (a brush clipped at the left or top is read from the
    // clipped offset). The touched rect goes to pOut. Answers raised / asked: the sum of
    // (brush - old) over the pixels the brush raised, divided by the sum of the brush bytes there;
    // 0 when nothing was raised.
    float AddBrush(int32_t x, int32_t y, const CGImg8* pBrush, CGImgRect* pOut);
    // Mean coverage in 0 ... 1 (each byte / 255); 0 for an empty image.
    float GetCoverage() const;

protected:
    ~CGImg8() override = default;
};

} // namespace DI20
