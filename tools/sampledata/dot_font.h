// The sample data's own lettering: glyphs of 5 x 7 dots for ' ' ... '~' and 'é'. They make the
// sample font (each dot doubled: 10 x 14 pixels) and the captions painted into the sample pictures.
#pragma once

#include "tools/sampledata/font_writer.h"
#include "tools/sampledata/png_writer.h"

#include <cstdint>

namespace sampledata {

// True for the codes that have dots.
bool HasDots(char16_t code);

// The font file's description: one range 0x20-0x7E and one for 'é', each glyph 10 x 14 pixels in a
// cell of 12 x 16 of a 192 x 96 picture (white dots, transparent elsewhere), 2 pixels after each
// glyph, line height 20.
renderfix::FontSpec DotFontSpec();

// Paints the text into the picture with its top left at (x, y), each dot scale x scale pixels;
// codes without dots are skipped as blanks, dots outside the picture are dropped.
void PaintDots(gfxfix::Picture& picture, int x, int y, int scale, uint32_t argb, const char16_t* text);

// The width and the height in pixels PaintDots gives the text at that scale.
int DotsWidth(const char16_t* text, int scale);
int DotsHeight(int scale);

// Paints the text centred in the box (l, t) - (r, b), right and bottom excluded; false, with
// nothing painted, when the text at that scale does not fit inside the box.
bool PaintDotsCentred(gfxfix::Picture& picture, int l, int t, int r, int b, int scale, uint32_t argb,
                      const char16_t* text);

} // namespace sampledata
