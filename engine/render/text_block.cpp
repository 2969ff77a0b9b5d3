/*
 * Breaks UTF-16 text into heap-allocated CGString lines measured with a CGImgFontR, then places
 * and draws them. WrapText fills the line array through AppendLine and refreshes m_nWidestLine at
 * its end; SetText and AddText reach it with m_fWrapWidth, so the width must be set before the
 * text. Layout turns a rect and the anchor and line flags into a start point, a line step and a
 * visible count, and clamps m_nFirstVisibleLine. Draw runs Layout and draws from that line down.
 */
#include "engine/render/text_block.h"

#include "engine/render/img_font_r.h"

#include <string>

namespace DI20 {

CGTextBlock::CGTextBlock() {
    m_arrLines.SetGrowStep(8);
}

bool CGTextBlock::AppendLine(const char16_t* szText, int32_t nLength) {
    // A length of 0 or less leaves the new line empty, so blank lines are kept as empty strings.
    auto* pLine = new CGString;
    if (nLength > 0) pLine->AssignN(szText, nLength);
    // The line is handed to the array; it is deleted here only when AddPointer fails.
    if (!m_arrLines.AddPointer(pLine)) {
        delete pLine;
        return false;
    }
    return true;
}

bool CGTextBlock::SetText(const char16_t* szText, CGImgFontR* pFont) {
    ClearLines();
    return AddText(szText, pFont);
}

bool CGTextBlock::AddText(const char16_t* szText, CGImgFontR* pFont) {
    if (szText == nullptr || pFont == nullptr) return false;
    // Scrolling goes back to the top on every addition, even when lines are appended to existing
    // ones.
    m_nFirstVisibleLine = 0;
    return WrapText(szText, pFont, m_fWrapWidth);
}

bool CGTextBlock::WrapText(const char16_t* szText, CGImgFontR* pFont, float fWidth) {
    if (pFont == nullptr || szText == nullptr || fWidth == 0.0f) return false;
    // Each character costs its advance plus the letter spacing. With advance 6, spacing 0, width
    // 20 and "ab cd": a, b and the space fill 18 and nRewind becomes 2; c would make 24, so "ab"
    // is appended and reading restarts at c, giving "ab" and "cd".
    const int32_t nSpacing = pFont->GetLetterSpacing();
    const int32_t nLength = WideLength(szText);
    std::u16string line;  // the line being filled
    int32_t nWidth = 0;   // its pixels
    int32_t nRewind = -1; // text position of the last space that went into it, or none
    auto endLine = [&]() {
        AppendLine(line.data(), static_cast<int32_t>(line.size()));
        line.clear();
        nWidth = 0;
        nRewind = -1;
    };
    int32_t i = 0;
    while (i < nLength) {
        const char16_t c = szText[i];
        if (c == u'\n') {
            endLine();
            ++i;
            continue;
        }
        const int32_t nAdvance = pFont->GetCharAdvance(c) + nSpacing;
        if (static_cast<float>(nWidth + nAdvance) <= fWidth) {
            if (c == u'\t') {
                // A tab is stored as three spaces but does not set nRewind, so a later break on
                // those spaces takes the third branch below.
                line.append(3, u' ');
                nWidth += 3 * (pFont->GetCharAdvance(u' ') + nSpacing);
            } else if (c == u'\r') {
                // dropped
            } else if (c == u'\\' && i + 1 < nLength && szText[i + 1] == u'n') {
                // Backslash followed by n ends the line like a line feed, and both characters are
                // consumed.
                endLine();
                ++i; // the 'n'
            } else {
                line.push_back(c);
                nWidth += nAdvance;
            }
        } else if (c == u' ' || c == u'\t') {
            endLine(); // the space or tab itself is dropped
        } else {
            const size_t nSpace = line.rfind(u' ');
            if (nSpace == std::u16string::npos) {
                // A word longer than the width: broken before c.
                AppendLine(line.data(), static_cast<int32_t>(line.size()));
                // The overflowing character starts the new line and counts its own advance.
                line.assign(1, c);
                nWidth = nAdvance;
                nRewind = -1;
            } else if (nRewind >= 0) {
                // The word moves to the next line: read again from after the space.
                AppendLine(line.data(), static_cast<int32_t>(nSpace));
                line.clear();
                nWidth = 0;
                // Reading resumes just after the space, so the moved word is measured again on the
                // new line.
                i = nRewind + 1;
                nRewind = -1;
                continue;
            } else {
                // The line's spaces came from a tab only: the part after them starts the next line
                // and c is read again, so no character is lost.
                AppendLine(line.data(), static_cast<int32_t>(nSpace));
                // Everything up to and including the space is removed and the rest measured again;
                // c is not consumed.
                line.erase(0, nSpace + 1);
                nWidth = pFont->GetTextWidth(line.c_str(), static_cast<int32_t>(line.size()));
                if (line.empty()) nWidth = 0;
                continue;
            }
        }
        // Marks the index of the space just read; a rewind restarts at the character after it.
        if (c == u' ') nRewind = i;
        ++i;
    }
    // A text ending in a line feed adds no empty line after it.
    if (!line.empty()) AppendLine(line.data(), static_cast<int32_t>(line.size()));
    // Recomputed over every stored line, including lines from earlier calls.
    UpdateWidestLine(pFont);
    return true;
}

int32_t CGTextBlock::UpdateWidestLine(CGImgFontR* pFont) {
    if (pFont == nullptr) return m_nWidestLine;
    int32_t nWidest = 0;
    for (uint32_t i = 0; i < m_arrLines.GetCount(); ++i) {
        const int32_t w = pFont->GetTextWidth(m_arrLines.GetAt(i)->GetText(), 0);
        if (w > nWidest) nWidest = w;
    }
    m_nWidestLine = nWidest;
    return nWidest;
}

int32_t CGTextBlock::GetTextHeight(CGImgFontR* pFont) const {
    const int32_t nCount = static_cast<int32_t>(m_arrLines.GetCount());
    // For example, 5 lines at line height 16 give 80.
    return pFont != nullptr ? nCount * pFont->GetLineHeight() : nCount;
}

bool CGTextBlock::Layout(CGImgFontR* pFont, int32_t* pnCount, CGVec2* pPoint, int32_t* pnLineHeight,
                         const CGRect& rect, int32_t nAnchor, int32_t nLineFlags) {
    if (pFont == nullptr || IsEmpty()) return false;
    const float fHeight = static_cast<float>(GetTextHeight(pFont));
    const float fWrap = m_fWrapWidth;
    const int32_t nLineHeight = pFont->GetLineHeight();
    // The block edge is left, or right minus the wrap width with 0x4; 0x1 then adds half the spare
    // width, so left 0, right 200 and wrap 120 give x = 40. 0x8 replaces any vertical centring.
    float x = (nAnchor & 0x4) != 0 ? rect.right - fWrap : rect.left;
    if ((nAnchor & 0x1) != 0) x += ((rect.right - rect.left) - fWrap) * 0.5f;
    float y = rect.top;
    if ((nAnchor & 0x2) != 0) y += ((rect.bottom - rect.top) - fHeight) * 0.5f;
    if ((nAnchor & 0x8) != 0) y = rect.bottom - fHeight;
    CGVec2 p{x, y};
    int32_t h = nLineHeight;
    // Line flags move P within the block, to its right edge with 0x4 or its middle with 0x1;
    // DrawText's own alignment bits then align each line at P.
    if ((nLineFlags & 0x4) != 0) p.x = x + fWrap;
    if ((nLineFlags & 0x1) != 0) p.x = (x + (x + fWrap)) * 0.5f;
    const float fCentre = (y + (y + fHeight)) * 0.5f;
    // Vertical centring halves the step and puts P at the middle of the first line: y plus half
    // the line height.
    if ((nLineFlags & 0x2) != 0) {
        h = h >> 1;
        p.y = fCentre - (fHeight - static_cast<float>(nLineHeight)) * 0.5f;
    }
    if ((nLineFlags & 0x8) != 0) p.y = fCentre - (fHeight - static_cast<float>(nLineHeight));
    p.x = static_cast<float>(TruncToInt32(p.x));
    p.y = static_cast<float>(TruncToInt32(p.y));
    // A line step below one pixel (fonts of line height 0, or 1 halved) counts as one.
    const int32_t nStep = h > 0 ? h : 1;
    // Lines that fit from P to the rect bottom: bottom 100, P.y 4 and step 16 give 6.
    const int32_t nCount = TruncToInt32((rect.bottom - p.y) / static_cast<float>(nStep));
    const int32_t nLines = static_cast<int32_t>(m_arrLines.GetCount());
    // With 10 lines and 6 fitting, the first visible line is lowered to at most 4; when all fit it
    // becomes 0. A negative value is left for Draw to read as 0.
    if (m_nFirstVisibleLine > nLines - nCount)
        m_nFirstVisibleLine = nLines - nCount > 0 ? nLines - nCount : 0;
    if (pnCount != nullptr) *pnCount = nCount;
    if (pPoint != nullptr) *pPoint = p;
    if (pnLineHeight != nullptr) *pnLineHeight = h;
    return true;
}

bool CGTextBlock::Draw(CGERenderer* pRenderer, CGImgFontR* pFont, const CGRect& rect, int32_t nAnchor,
                       int32_t nTextFlags, uint32_t nColor, uint32_t nOutlineColor) {
    if (pRenderer == nullptr || pFont == nullptr || IsEmpty()) return false;
    int32_t nCount = 0;
    CGVec2 p;
    int32_t h = 0;
    Layout(pFont, &nCount, &p, &h, rect, nAnchor, nTextFlags);
    const float z = rect.z;
    const int32_t nLines = static_cast<int32_t>(m_arrLines.GetCount());
    for (int32_t i = m_nFirstVisibleLine < 0 ? 0 : m_nFirstVisibleLine; i < nLines; ++i) {
        const CGString* pLine = m_arrLines.GetAt(static_cast<uint32_t>(i));
        const char16_t* s = pLine->GetText();
        const int32_t n = pLine->GetLength();
        // Either outline bit draws the four diagonal copies and 0x800 adds the four sides, so
        // 0x400 gives four outline passes and 0x800 eight, all before the line itself.
        if ((nTextFlags & 0xC00) != 0) {
            static const float kDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (const auto& d : kDiagonals)
                pFont->DrawText(pRenderer, s, n, p.x + d[0], p.y + d[1], z, nOutlineColor, nTextFlags);
        }
        if ((nTextFlags & 0x800) != 0) {
            static const float kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : kSides)
                pFont->DrawText(pRenderer, s, n, p.x + d[0], p.y + d[1], z, nOutlineColor, nTextFlags);
        }
        pFont->DrawText(pRenderer, s, n, p.x, p.y, z, nColor, nTextFlags);
        // Lines step by the full line height even when Layout halved h.
        p.y += static_cast<float>(pFont->GetLineHeight());
        if (p.y + static_cast<float>(h) - rect.bottom > 1.0f) break;
    }
    return true;
}

void CGTextBlock::Assign(const CGTextBlock& other) {
    m_fWrapWidth = other.m_fWrapWidth;
    m_nWidestLine = other.m_nWidestLine;
    // Old lines are dropped and the copies made through AppendLine, so this block owns its own
    // strings.
    m_arrLines.Clear();
    for (uint32_t i = 0; i < other.m_arrLines.GetCount(); ++i) {
        const CGString* pLine = other.m_arrLines.GetAt(i);
        AppendLine(pLine->GetText(), pLine->GetLength());
    }
}

void CGTextBlock::Clear() {
    // Wrap width and widest line are kept; m_nWidestLine holds its old value until the next wrap.
    m_nFirstVisibleLine = 0;
    m_arrLines.Clear();
}

} // namespace DI20
