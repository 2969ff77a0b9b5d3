// Bitmap-font data as stored in a font file: DI20::CGImgFont (metrics, glyph table and picture),
// DI20::CFontSymbolsMarkup (the glyph table) and LoadImgFont. The renderer's font
// (img_font_r.h) turns it into a texture and draws with it. The program reads fonts, never writes
// them.
//
// Font file (little-endian): 4 x int32 metrics (line height, first vertical offset, second
// vertical offset, letter spacing); int32 glyph-table word, then the table when non-zero; int32
// picture word, then a CGImg32 record (img32.h) when non-zero.
// Glyph table: int32 range count, then per range int32 first code, int32 last code (UTF-16 units,
// inclusive), int32 glyph count g and g glyph records of 7 x int32 {x, y, width, height, y offset,
// gap before, gap after}. Glyph i of a range belongs to code first + i.
//
// Every count is checked against the bytes left before anything is allocated; a negative count, a
// last code below the first, a cut record or a refused picture fails the read with a log line and
// leaves the font empty. A range with fewer glyphs than codes covers only the codes that have one.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"
#include "engine/render/img32.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// One glyph record of a font file.
struct SGFontGlyph {
    int32_t x = 0; // top-left of the glyph in the picture, pixels
    int32_t y = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nYOffset = 0;   // added to the pen's y
    int32_t nGapBefore = 0; // pen advance before the glyph unless it starts the string
    int32_t nGapAfter = 0;  // pen advance after it unless it ends the string
};

constexpr uint32_t kFontGlyphRecordBytes = 28;

// A range of codes and their glyphs: the range covers first ... first + glyph count - 1.
struct SGFontRange {
    int32_t nFirst = 0;
    int32_t nLast = 0;
    int32_t nGlyphCount = 0;
    SGFontGlyph* pGlyphs = nullptr; // owned

    SGFontRange() = default;
    SGFontRange(const SGFontRange&) = delete;
    SGFontRange& operator=(const SGFontRange&) = delete;
    ~SGFontRange() { delete[] pGlyphs; }
};

// Font metrics as stored: line height, the two vertical offsets and the letter spacing.
struct SGFontMetrics {
    int32_t nLineHeight = 0;
    int32_t nVertOffset1 = 0;
    int32_t nVertOffset2 = 0;
    int32_t nLetterSpacing = 0;
};

class CFontSymbolsMarkup : public CRefCounter {
public:
    CFontSymbolsMarkup();

    // Reads the table (replacing what it held). False, with a log line and no ranges, when the
    // stream is not open or a record is cut or refused.
    bool Read(CGFile* pFile);
    // The glyph of a code: the first range (in table order) that covers it; null when none does.
    const SGFontGlyph* FindGlyph(uint32_t code) const;

    void Clear() { m_arrRanges.Clear(); }
    uint32_t GetRangeCount() const { return m_arrRanges.GetCount(); }
    const SGFontRange* GetRange(uint32_t i) const { return m_arrRanges.GetAt(i); }

protected:
    ~CFontSymbolsMarkup() override = default;

private:
    TObjectArray<SGFontRange> m_arrRanges; // grow step 8
};

class CGImgFont : public CRefCounter {
public:
    CGImgFont() = default;

    // Reads a font file into the font (metrics, table, picture; the name is left empty). False,
    // with the font left empty, when the stream is not open or anything in it is cut or refused.
    bool Read(CGFile* pFile);
    // Metrics 0, name empty, table and picture released.
    void Clear();

    CGString m_strName; // the file name as asked
    SGFontMetrics m_Metrics;
    TRefPtr<CFontSymbolsMarkup> m_pMarkup; // or null
    TRefPtr<CGImg32> m_pImage;             // or null

protected:
    ~CGImgFont() override;
};

// Opens the name with the search folders, else its shipped name; reads the font; on success the
// font's name becomes the given name. False (with a log line naming the file) when neither opens
// or the read fails; the font is then empty.
bool LoadImgFont(const char16_t* szFileName, CGImgFont* pFont);

} // namespace DI20
