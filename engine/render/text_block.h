// CGTextBlock: a UTF-16 text broken into lines that fit a wrap width with a bitmap font, placed in
// a rectangle by anchor flags, scrolled by whole lines and drawn with optional outline passes. The
// GUI's text controls, the text objects and the movies' text and subtitle layers draw through it.
//
// Wrapping: a line feed, and the two characters backslash and 'n', end a line; a carriage return
// is dropped; a tab becomes three spaces. A character that does not fit breaks the line: a space
// or tab that does not fit is dropped; a word is moved whole to the next line when the line holds
// a space, else broken before the character.
//
// Anchor flags place the block in the rect: 0x1 centred horizontally, 0x4 right, 0x2 centred
// vertically, 0x8 bottom. Line flags are handed to CGImgFontR::DrawText for every line (their 0x1,
// 0x4, 0x2, 0x8 align each line within the block) plus the outline bits: 0x400 draws the line
// four times diagonally around it in the outline colour first, 0x800 eight times (diagonals and
// the four sides).
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGImgFontR;

class CGTextBlock {
public:
    CGTextBlock();

    // Clears the lines, then AddText.
    bool SetText(const char16_t* szText, CGImgFontR* pFont);
    // False for a null text or font; first visible line 0; wraps the text at the wrap width.
    bool AddText(const char16_t* szText, CGImgFontR* pFont);
    // Appends the lines of the text wrapped at fWidth and updates the widest line. False for a
    // null font or text or a width of 0 (nothing added).
    bool WrapText(const char16_t* szText, CGImgFontR* pFont, float fWidth);
    // With a font: the widest line's pixels (0 without lines), stored and answered.
    int32_t UpdateWidestLine(CGImgFontR* pFont);
    // Line count x line height; the line count for a null font.
    int32_t GetTextHeight(CGImgFontR* pFont) const;
    bool IsEmpty() const { return m_arrLines.GetCount() == 0; }

    // Places the block: the start point P of the first line, the line step h and the number of
    // lines that fit below P; clamps the first visible line so that the last page is full. False
    // without a font or lines.
    bool Layout(CGImgFontR* pFont, int32_t* pnCount, CGVec2* pPoint, int32_t* pnLineHeight,
                const CGRect& rect, int32_t nAnchor, int32_t nLineFlags);
    // Draws from the first visible line on (that one always) and stops when the next line would
    // end more than one pixel below the rect. False without a renderer, a font or lines.
    bool Draw(CGERenderer* pRenderer, CGImgFontR* pFont, const CGRect& rect, int32_t nAnchor,
              int32_t nTextFlags, uint32_t nColor, uint32_t nOutlineColor);

    // Wrap width, widest line and a copy of every line (not the first visible line).
    void Assign(const CGTextBlock& other);
    // First visible line 0 and no lines.
    void Clear();
    // No lines; the settings stay.
    void ClearLines() { m_arrLines.Clear(); }

    uint32_t GetLineCount() const { return m_arrLines.GetCount(); }
    const CGString* GetLine(uint32_t i) const { return m_arrLines.GetAt(i); }

    int32_t m_nFirstVisibleLine = 0;
    float m_fWrapWidth = 32.0f;
    int32_t m_nWidestLine = 0;

private:
    bool AppendLine(const char16_t* szText, int32_t nLength);

    CGStringArray m_arrLines; // grow step 8
};

} // namespace DI20
