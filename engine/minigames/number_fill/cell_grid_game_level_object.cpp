// The grid part of the chain-reaction and number-pipes records.
#include "engine/minigames/number_fill/cell_grid_game_level_object.h"

#include "engine/core/record_io.h"

namespace DI20 {

void CGCellGridGameLevelObject::WriteGridShape(CGRecordWriter& w) const {
    w.WriteInt32(m_dwNumColumns);
    w.WriteInt32(m_dwNumRows);
    w.WriteFloat(m_fMarginH);
    w.WriteFloat(m_fMarginV);
}

void CGCellGridGameLevelObject::ReadGridShape(CGRecordReader& r) {
    m_dwNumColumns = r.ReadInt32();
    m_dwNumRows = r.ReadInt32();
    m_fMarginH = r.ReadFloat();
    m_fMarginV = r.ReadFloat();
}

} // namespace DI20
