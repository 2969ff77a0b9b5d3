// The grid of the grid games.
#include "engine/minigames/common/grid_game_level_object.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/minigame_names_head.h"

namespace DI20 {

int64_t CGGridGameLevelObject::AllowedCellCount(const char16_t* method, const char16_t* board) const {
    // The product is taken in int64, so even the largest int32 sides cannot overflow. For example,
    // 256 x 256 = 65536 is allowed and 257 x 256 = 65792 is refused. A grid of -1 x -1 gives a
    // product of 1 and is still refused by the sign checks.
    const int64_t cells = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows >= 0 && m_nCols >= 0 && cells <= kMaxCells) return cells;
    WriteLog(u"%s: %s of %d x %d cells refused", method, board, m_nRows, m_nCols);
    return -1;
}

void CGGridGameLevelObject::WriteGridHead(CGRecordWriter& w, const CGString& sound, bool solved) {
    // The fields are written in the order ReadGridHead reads them, with solved stored as one byte.
    WriteGameNamesHead(w, *this, {&sound});
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteVec2(m_vTileSize);
    w.WriteBool8(solved);
}

void CGGridGameLevelObject::ReadGridHead(CGRecordReader& r, CGString& sound, bool& solved,
                                         bool refuseNegative) {
    ReadGameNamesHead(r, *this, {&sound});
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    // The check runs only while the reader is still good, so an earlier failure keeps its own
    // message.
    if (refuseNegative && r.Ok() && (m_nRows < 0 || m_nCols < 0)) r.Fail(u"negative rows or columns");
    if (r.Ok()) EmptyOversizedGrid(m_nRows, m_nCols, kMaxCells, u"CGGridGameLevelObject::ReadGridHead");
    // The tile size and the solved flag are still read after an emptied grid, so the stream stays
    // in step.
    m_vTileSize = r.ReadVec2();
    solved = r.ReadBool8();
}

} // namespace DI20
