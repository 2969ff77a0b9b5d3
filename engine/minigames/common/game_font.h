// The bitmap font of a game that draws numbers or glyphs: looked up through the frame that holds
// the game, and one text drawn at a point of the game's space.
#pragma once

#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGImgFontR;
class CGString;
class IGLevelFrame;

// Without a frame the font held stays; otherwise it is released and the frame's font of that name
// (null when it has none) is held in its place.
void ReloadGameFont(IGLevelFrame* frame, TRefPtr<CGImgFontR>& slot, const CGString& name);
// Draws the text with the font at the origin of a translation to (x, y, z); nothing without a font
// or a renderer.
void DrawGameText(CGERenderer* renderer, CGImgFontR* font, const char16_t* text, float x, float y, float z,
                  uint32_t colour, int32_t flags);

} // namespace DI20
