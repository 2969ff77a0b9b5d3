// DI20::CGGameDigitalJumpLevelObject (class id 10019): pieces marked 1 to 4 on a grid of rows x
// columns centred on m_vPos. A click on a piece marks every empty, not-done cell exactly its digit
// away in one of the eight directions as a target; a click on a target moves the piece there, and
// the piece is done: it cannot be chosen again and nothing else lands on its cell. Every piece done
// completes the game (0xC1 as available). Commands: DoSkip, "skip_btn" / "btn_skip" (any case, and
// a text-less command) mark every cell done and complete; "reset" / "btn_reset" restore the
// initial layout unless solved. In edit mode a click cycles a cell's digit 0..4.
//
// Five geometry buttons serve only as sets of looks (digits 1 to 4 and the target marker): the cell
// draws the look of its state (normal, over, click while selected, disable when done); they never
// take the mouse. A board without rows, columns or tile size takes no clicks. The level record
// carries the cells (current and initial digits, done and target bits) and the solved flag.
#pragma once

#include "engine/minigames/common/grid_game_level_object.h"

#include <vector>

namespace DI20 {

class CGBassSound;
class CGExpSimpleGeometryR;

class CGGameDigitalJumpLevelObject : public CGGridGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10019;

    enum ELook : int32_t {
        Look_Digit1 = 0,
        Look_Place = 4,
        Look_Count = 5
    };
    enum ECellFlags : int32_t {
        Cell_Done = 1,
        Cell_Target = 2
    };
    struct SCell {
        int32_t nDigit;
        int32_t nInitial;
        int32_t nFlags;
    };
    CGGameDigitalJumpLevelObject();

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds (the common clean-up is not run).
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { ResetGame(); }
    bool Render(CGERenderer* renderer) override;
    void Skip() override { SkipGame(); }
    void Init() override { ResetGame(); }
    bool IsSolved() const override { return m_blSolved; }
    bool LoadSounds() override;

    SCell* GetCell(int32_t row, int32_t column);
    // The cell under the level point; false off the grid or on a board that takes no clicks.
    bool CellAt(float x, float y, int32_t& row, int32_t& column) const;
    bool HasSelection() const;
    // Marks the selected piece's targets (clearing the old ones); their number.
    int32_t MarkTargets();
    void ClearTargets();
    void CheckSolved();
    void SkipGame();
    void ResetGame();
    void SaveInitState();
    // rows x columns empty cells (none for a board that is too large or negative).
    void ResizeGrid();
    // The look of the cell with a new reference, or null.
    CGExpSimpleGeometryR* CellGeometry(int32_t row, int32_t column);

    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }
    CGBassSound* PeekClickSound() const { return m_pClickSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndMoveFilename;
    CGString m_strSndClickFilename;
    bool m_blEditMode = false;
    int32_t m_nHoverRow = -1;
    int32_t m_nHoverCol = -1;
    int32_t m_nSelRow = -1;
    int32_t m_nSelCol = -1;

protected:
    ~CGGameDigitalJumpLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override { return {}; }
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void ClearSelection() { m_nSelRow = m_nSelCol = -1; }
    void ClearHover() { m_nHoverRow = m_nHoverCol = -1; }
    // Selects the piece at (row, column) when it has a target (the click sound plays).
    void SelectPiece(int32_t row, int32_t column);

    std::vector<SCell> m_arrCells;
    TRefPtr<CGBassSound> m_pMoveSound;
    TRefPtr<CGBassSound> m_pClickSound;
    bool m_blSolved = false;
};

} // namespace DI20
