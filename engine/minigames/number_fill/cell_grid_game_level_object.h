// DI20::CGCellGridGameLevelObject: the cell grid that the chain-reaction and number-pipes games lay
// their pieces on: the column and row counts, the margins, the cell size the game's Layout works
// out from them and the outline flag. A count or margin set in the editor lays the board out again.
#pragma once

#include "engine/minigames/common/resettable_array_game_level_object.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

class CGCellGridGameLevelObject : public CGResettableArrayGameLevelObject {
public:
    // The cell size and every piece's place; nothing while a count is 0 or less.
    virtual void Layout() = 0;

    int32_t m_dwNumColumns = 0;
    int32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    bool m_blDrawRect = false;

protected:
    using CGResettableArrayGameLevelObject::CGResettableArrayGameLevelObject;

    // The grid's part of the games' records: the column and row counts, then the two margins.
    void WriteGridShape(CGRecordWriter& w) const;
    void ReadGridShape(CGRecordReader& r);
};

// A count or margin row: the board is laid out again after a set.
template <auto M>
constexpr CGParamRow CellGridLayoutRow(const char16_t* name, int32_t type, const char16_t* caption) {
    return ParamRow(name, type, caption)
        .Member<M>()
        .Set(&minigame_rows::SetAndRun<M, &CGCellGridGameLevelObject::Layout>);
}

} // namespace DI20
