/*
 * Places the pieces of a speech-balloon frame around a text rectangle and finds the texture
 * coordinates of one tile of the 4 x 4 atlas. LayOutBalloonFrame fills a fixed array in drawing
 * order and answers how many pieces it wrote. For each piece, the caller passes its column and row
 * to BalloonTileUV, then fills the piece's rectangle with that tile.
 */
#include "engine/objects/balloon_frame_layout.h"

#include <utility>

namespace DI20 {

int32_t LayOutBalloonFrame(const CGRect& rect, const SBalloonFrameStyle& style,
                           SBalloonPiece (&out)[kBalloonMaxPieces]) {
    // s is the tile size: edges, corners and ornaments lie s thick outside rect, and the middle
    // piece is rect itself.
    const float s = static_cast<float>(style.nTileSize);
    const float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    int32_t count = 0;
    // Every piece added through add is a border piece; the middle, written directly below, is the
    // single piece drawn in the fill colour.
    const auto add = [&](const CGRect& at, int32_t column, int32_t row, bool mirrorX, bool mirrorY) {
        out[count++] = SBalloonPiece{at, column, row, mirrorX, mirrorY, true};
    };
    out[count++] = SBalloonPiece{CGRect{l, t, r, b, 0.0f}, 1, 1, false, false, false}; // the middle
    // Edges span the rectangle's full length. For rect (0, 0, 100, 60) with s = 32, the top edge
    // is (0, -32, 100, 0) and the left edge is (-32, 0, 0, 60).
    add(CGRect{l, t - s, r, t, 0.0f}, 1, 0, false, false);
    add(CGRect{l, b, r, b + s, 0.0f}, 1, 2, false, false);
    add(CGRect{l - s, t, l, b, 0.0f}, 0, 1, false, false);
    add(CGRect{r, t, r + s, b, 0.0f}, 2, 1, false, false);
    // Types outside 1-8, including 0, add no pointer. Types 1-8 index the pointers table at type -
    // 1.
    if (style.nAppendixType >= 1 && style.nAppendixType <= 8) {
        const float p = style.fAppendixPos;
        // p slides the pointer tile along its side so that it stays inside the side: p = 0 puts it
        // flush with the start and p = 1 flush with the end. For t = 0, b = 60, s = 32 and p =
        // 0.5, ay = 0 + 0.5 * 28 = 14, so the tile covers 14 to 46.
        const float ay = t + p * ((b - t) - s);
        const float ax = l + p * ((r - l) - s);
        const CGRect leftSide{l - s, ay, l, ay + s, 0.0f};
        const CGRect rightSide{r, ay, r + s, ay + s, 0.0f};
        const CGRect topSide{ax, t - s, ax + s, t, 0.0f};
        const CGRect bottomSide{ax, b, ax + s, b + s, 0.0f};
        struct SPointer {
            const CGRect* rect;
            int32_t row;
            bool mirrorX, mirrorY;
        };
        // All pointers use column 3. Types 1-4 sit on the left or right side and use row 0; types
        // 5-8 sit on the top or bottom and use row 1. The mirror flags flip that one tile to face
        // each direction.
        const SPointer pointers[8] = {
            {&leftSide, 0, true, false},    {&leftSide, 0, true, true},    {&rightSide, 0, false, false},
            {&rightSide, 0, false, true},   {&topSide, 1, false, true},    {&topSide, 1, true, true},
            {&bottomSide, 1, false, false}, {&bottomSide, 1, true, false},
        };
        const SPointer& at = pointers[style.nAppendixType - 1];
        add(*at.rect, 3, at.row, at.mirrorX, at.mirrorY);
    }
    // The ornaments are centred horizontally on the frame and use tile (3, 2). The bottom one is
    // flipped vertically and takes the opposite vertical offset to the top one.
    const float cx = (l + r) / 2.0f;
    const float cdx = static_cast<float>(style.nCenterDX);
    const float cdy = static_cast<float>(style.nCenterDY);
    if (style.blEnableTopCenter)
        add(CGRect{cx - s / 2.0f, t - s, cx + s / 2.0f, t, 0.0f}.OffsetVec3(CGVec3{cdx, cdy, 0.0f}), 3, 2,
            false, false);
    if (style.blEnableBtmCenter)
        add(CGRect{cx - s / 2.0f, b, cx + s / 2.0f, b + s, 0.0f}.OffsetVec3(CGVec3{cdx, -cdy, 0.0f}), 3, 2,
            false, true);
    const float dx = static_cast<float>(style.nAddCornerDX);
    const float dy = static_cast<float>(style.nAddCornerDY);
    struct SCorner {
        CGRect rect;
        int32_t column, row;
        float ox, oy; // the extra corner's offset, toward the middle
        int32_t extraColumn;
    };
    // Corners go top left, top right, bottom right, bottom left. Their extra corners use columns
    // 0-3 of row 3, offset by the add-corner amounts with signs flipped per corner.
    const SCorner corners[4] = {
        {{l - s, t - s, l, t, 0.0f}, 0, 0, dx, dy, 0},
        {{r, t - s, r + s, t, 0.0f}, 2, 0, -dx, dy, 1},
        {{r, b, r + s, b + s, 0.0f}, 2, 2, -dx, -dy, 2},
        {{l - s, b, l, b + s, 0.0f}, 0, 2, dx, -dy, 3},
    };
    // Each corner is followed at once by its extra corner. The maximum is 1 + 4 + 1 + 2 + 8 = 16
    // pieces, which matches kBalloonMaxPieces.
    for (const SCorner& c : corners) {
        add(c.rect, c.column, c.row, false, false);
        if (style.blEnableAddCorner)
            add(CGRect(c.rect).OffsetVec3(CGVec3{c.ox, c.oy, 0.0f}), c.extraColumn, 3, false, false);
    }
    // The answer runs from 9 (the middle, four edges and four corners) to 16.
    return count;
}

SBalloonTileUV BalloonTileUV(int32_t column, int32_t row, int32_t tileSize, float texWidth, float texHeight,
                             bool mirrorX, bool mirrorY) {
    const float s = static_cast<float>(tileSize);
    // For column 3 with s = 32 in a 128-wide texture, u0 = 96 / 128 = 0.75 and u1 = 128 / 128 =
    // 1.0.
    SBalloonTileUV uv{static_cast<float>(column) * s / texWidth, static_cast<float>(row) * s / texHeight,
                      (static_cast<float>(column) * s + s) / texWidth,
                      (static_cast<float>(row) * s + s) / texHeight};
    // Mirroring swaps the two ends of a pair, so the quad samples the tile reversed.
    if (mirrorX) std::swap(uv.u0, uv.u1);
    if (mirrorY) std::swap(uv.v0, uv.v1);
    return uv;
}

} // namespace DI20
