// The placement fields of the rectangular-grid games' records.
#include "engine/minigames/common/rect_grid_placement.h"

#include "engine/core/record_io.h"

namespace DI20 {

// The fields are written in this order; ReadRectGridPlacement reads them back in the same order.
void WriteRectGridPlacement(CGRecordWriter& w, const CGVec3& pos, const CGRect& rect, int32_t rows,
                            int32_t cols, const CGVec2& tileSize) {
    w.WriteVec3(pos);
    w.WriteRect(rect);
    w.WriteInt32(rows);
    w.WriteInt32(cols);
    w.WriteVec2(tileSize);
}

// Each output is assigned as read. The reader's state and the counts' range are not checked here.
void ReadRectGridPlacement(CGRecordReader& r, CGVec3& pos, CGRect& rect, int32_t& rows, int32_t& cols,
                           CGVec2& tileSize) {
    pos = r.ReadVec3();
    rect = r.ReadRect();
    rows = r.ReadInt32();
    cols = r.ReadInt32();
    tileSize = r.ReadVec2();
}

} // namespace DI20
