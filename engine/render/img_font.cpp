/*
 * Reads a font file into CGImgFont in file order: four metrics, an optional glyph table handed to
 * CFontSymbolsMarkup::Read, then an optional CGImg32 picture. Each part is read through its own
 * CGRecordReader on the same stream. Every count and metric is checked against the bytes left or
 * IsSaneFontMetric before use, and any failure clears what was read so far. FindGlyph maps a
 * UTF-16 code to its glyph record by scanning the ranges, and LoadImgFont opens the file, reads it
 * and names the font.
 */
#include "engine/render/img_font.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/record_io.h"
#include "engine/core/wide_format.h"
#include "engine/render/img32.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

// Glyph and font metrics are pixel sizes and offsets: a value beyond +-65536 comes only from a
// damaged file, and would let width sums overflow.
bool IsSaneFontMetric(int32_t v) {
    return v >= -65536 && v <= 65536;
}

} // namespace

// ---- CFontSymbolsMarkup ------------------------------------------------------------------------

CFontSymbolsMarkup::CFontSymbolsMarkup() {
    m_arrRanges.SetGrowStep(8);
}

bool CFontSymbolsMarkup::Read(CGFile* pFile) {
    m_arrRanges.Clear();
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    CGRecordReader r(*pFile, u"CFontSymbolsMarkup::Read");
    // Every range takes at least its three words: a count beyond the bytes left fails at once.
    const int32_t nRanges = r.ReadInt32();
    if (r.Ok() && (nRanges < 0 || static_cast<uint64_t>(nRanges) * 12u > r.GetBytesLeft()))
        r.Fail(u"range count out of range");
    // Reserve is reached only after the count passed the bytes-left check, so its size is bounded
    // by what the stream still holds.
    if (r.Ok() && static_cast<uint32_t>(nRanges) > m_arrRanges.GetCount()) m_arrRanges.Reserve(nRanges);
    for (int32_t i = 0; i < nRanges && r.Ok(); ++i) {
        const int32_t nFirst = r.ReadInt32();
        const int32_t nLast = r.ReadInt32();
        const int32_t nGlyphs = r.ReadInt32();
        if (!r.Ok()) break;
        // The checks run in order, and the first that fails names the log line. Each glyph record
        // is kFontGlyphRecordBytes, so g glyphs need g x 28 bytes left.
        if (nGlyphs < 0) {
            r.Fail(u"negative glyph count");
        } else if (nLast < nFirst) {
            r.Fail(u"last code below the first");
        } else if (static_cast<uint64_t>(nGlyphs) * kFontGlyphRecordBytes > r.GetBytesLeft()) {
            r.Fail(u"glyph count larger than the bytes left");
        }
        if (!r.Ok()) break;
        auto* pRange = new SGFontRange;
        pRange->nFirst = nFirst;
        pRange->nLast = nLast;
        // Codes without a glyph record are left out of the range.
        const int64_t nCodes = static_cast<int64_t>(nLast) - nFirst + 1;
        // nCodes is kept in 64 bits, since last - first + 1 can exceed int32. Worked: codes 65 ...
        // 90 are 26 codes. With 30 glyphs the range covers 26 codes; with 10 glyphs it covers 65
        // ... 74.
        pRange->nGlyphCount = nGlyphs < nCodes ? nGlyphs : static_cast<int32_t>(nCodes);
        if (nGlyphs > 0) pRange->pGlyphs = new SGFontGlyph[nGlyphs];
        // All nGlyphs records are read even when the range keeps fewer, so the stream is left at
        // the next range.
        for (int32_t g = 0; g < nGlyphs; ++g) {
            SGFontGlyph& glyph = pRange->pGlyphs[g];
            glyph.x = r.ReadInt32();
            glyph.y = r.ReadInt32();
            glyph.nWidth = r.ReadInt32();
            glyph.nHeight = r.ReadInt32();
            glyph.nYOffset = r.ReadInt32();
            glyph.nGapBefore = r.ReadInt32();
            glyph.nGapAfter = r.ReadInt32();
            const int32_t metrics[] = {glyph.x,        glyph.y,          glyph.nWidth,   glyph.nHeight,
                                       glyph.nYOffset, glyph.nGapBefore, glyph.nGapAfter};
            for (int32_t v : metrics) {
                // The r.Ok() guard means only the first bad metric fails the reader and names the
                // log line.
                if (r.Ok() && !IsSaneFontMetric(v)) r.Fail(u"glyph metric out of range");
            }
        }
        // A range that failed or could not be added is freed here. Once added, a range is owned by
        // the array.
        if (!r.Ok() || !m_arrRanges.AddPointer(pRange)) {
            delete pRange;
            r.Fail(u"glyph records");
        }
    }
    // No partial table survives a failure.
    if (!r.Ok()) m_arrRanges.Clear();
    return r.Ok();
}

const SGFontGlyph* CFontSymbolsMarkup::FindGlyph(uint32_t code) const {
    for (uint32_t i = 0; i < m_arrRanges.GetCount(); ++i) {
        const SGFontRange* p = m_arrRanges.GetAt(i);
        // The offset is 64-bit so a code below nFirst gives a negative offset instead of wrapping.
        // Worked: with first 32 and 95 glyphs, code 65 maps to pGlyphs[33]. When ranges overlap,
        // the first in table order wins.
        const int64_t offset = static_cast<int64_t>(code) - p->nFirst;
        if (offset >= 0 && offset < p->nGlyphCount) return &p->pGlyphs[offset];
    }
    return nullptr;
}

// ---- CGImgFont ---------------------------------------------------------------------------------

CGImgFont::~CGImgFont() = default;

void CGImgFont::Clear() {
    m_Metrics = SGFontMetrics();
    m_strName.Empty();
    m_pMarkup = nullptr;
    m_pImage = nullptr;
}

bool CGImgFont::Read(CGFile* pFile) {
    // A stream that is not open returns here, before Clear, so the font keeps its previous
    // contents.
    if (pFile == nullptr || !pFile->IsOpen()) return false;
    Clear();
    bool blOk = false;
    {
        CGRecordReader r(*pFile, u"CGImgFont::Read");
        m_Metrics.nLineHeight = r.ReadInt32();
        m_Metrics.nVertOffset1 = r.ReadInt32();
        m_Metrics.nVertOffset2 = r.ReadInt32();
        m_Metrics.nLetterSpacing = r.ReadInt32();
        const bool blMarkup = r.ReadBool32();
        const int32_t metrics[] = {m_Metrics.nLineHeight, m_Metrics.nVertOffset1, m_Metrics.nVertOffset2,
                                   m_Metrics.nLetterSpacing};
        for (int32_t v : metrics) {
            if (r.Ok() && !IsSaneFontMetric(v)) r.Fail(u"font metric out of range");
        }
        blOk = r.Ok();
        // The table reads its own records from the same stream, right after the table word.
        if (blOk && blMarkup) {
            m_pMarkup = TRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
            blOk = m_pMarkup->Read(pFile);
        }
    }
    // The picture word follows the table in the stream, so it is read only when everything before
    // it succeeded.
    if (blOk) {
        CGRecordReader r(*pFile, u"CGImgFont::Read");
        const bool blImage = r.ReadBool32();
        blOk = r.Ok();
        if (blOk && blImage) {
            m_pImage = TRefPtr<CGImg32>::Adopt(new CGImg32);
            blOk = m_pImage->Read(pFile);
            if (!blOk) CoreLogFailure(u"CGImgFont::Read", u"picture refused");
        }
    }
    // Any failure drops the metrics, table and picture together.
    if (!blOk) Clear();
    return blOk;
}

// ---- LoadImgFont -------------------------------------------------------------------------------

bool LoadImgFont(const char16_t* szFileName, CGImgFont* pFont) {
    if (szFileName == nullptr || pFont == nullptr) return false;
    CGDiskFile file(FILE_SHARE_READ);
    OpenDataFile(file, szFileName);
    char16_t szStep[600];
    // A failed open clears the font here, since Read, which would clear it, is never reached.
    if (!file.IsOpen()) {
        pFont->Clear();
        FormatWide(szStep, 600, u"cannot open \"%s\"", szFileName);
        CoreLogFailure(u"LoadImgFont", szStep);
        return false;
    }
    if (!pFont->Read(&file)) {
        FormatWide(szStep, 600, u"cannot read \"%s\"", szFileName);
        CoreLogFailure(u"LoadImgFont", szStep);
        return false;
    }
    // The name is set only after Read, because Read's Clear empties it.
    pFont->m_strName.Assign(szFileName);
    return true;
}

} // namespace DI20
