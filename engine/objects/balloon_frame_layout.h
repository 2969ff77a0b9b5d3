// Where the pieces of a speech-balloon frame go. The frame is drawn from one texture cut into a
// 4 x 4 grid of square tiles: the middle (column 1, row 1), the four edges and the four corners
// around it in columns 0-2, the pointer (appendix) tiles in column 3 and the ornaments in row 3.
// The balloon message object and the balloon controls lay their frames out here and each draws the
// pieces its own way.
#pragma once

#include "engine/core/cg_math.h"

#include <cstdint>

namespace DI20 {

// The settings that place the pieces.
struct SBalloonFrameStyle {
    int32_t nTileSize = 32;
    int32_t nAppendixType = 0; // 1-8; any other draws no pointer
    float fAppendixPos = 0.5f; // 0 to 1 along the pointer's side, clamped by the caller
    bool blEnableTopCenter = false;
    bool blEnableBtmCenter = false;
    int32_t nCenterDX = 0, nCenterDY = 0;
    bool blEnableAddCorner = false;
    int32_t nAddCornerDX = 0, nAddCornerDY = 0;
};

// One piece: a rectangle filled with copies of one tile, mirrored as told, in the border colour or
// (the middle) the back colour.
struct SBalloonPiece {
    CGRect rect;
    int32_t column = 0, row = 0;
    bool blMirrorX = false, blMirrorY = false;
    bool blBorder = true;
};

// The middle, four edges, a pointer, two centre ornaments and four corners with an extra corner each.
inline constexpr int32_t kBalloonMaxPieces = 16;

// The pieces of the frame around rect in drawing order: the middle, the top, bottom, left and right
// edges, the pointer, the top and bottom centre ornaments, then each corner (top left, top right,
// bottom right, bottom left) followed by its extra corner. Answers how many were written to out.
int32_t LayOutBalloonFrame(const CGRect& rect, const SBalloonFrameStyle& style,
                           SBalloonPiece (&out)[kBalloonMaxPieces]);

// The texture coordinates of one tile, (u0, v0) at its top left.
struct SBalloonTileUV {
    float u0, v0, u1, v1;
};
// Tile (column, row) of tileSize in a texture of texWidth x texHeight, its u or v pair swapped when
// mirrored.
SBalloonTileUV BalloonTileUV(int32_t column, int32_t row, int32_t tileSize, float texWidth, float texHeight,
                             bool mirrorX, bool mirrorY);

} // namespace DI20
