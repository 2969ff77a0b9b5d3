// The placement fields of the rectangular-grid games' records, in their stored order: the position,
// the game rect, the row and column counts and the tile size. The counts are read as stored; the
// game checks them against its own limit.
#pragma once

#include "engine/core/cg_math.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

void WriteRectGridPlacement(CGRecordWriter& w, const CGVec3& pos, const CGRect& rect, int32_t rows,
                            int32_t cols, const CGVec2& tileSize);
void ReadRectGridPlacement(CGRecordReader& r, CGVec3& pos, CGRect& rect, int32_t& rows, int32_t& cols,
                           CGVec2& tileSize);

} // namespace DI20
