// DI20::CGGameMoveBlocksLevelObject (class id 10018): sliding blocks on a grid of rows x columns
// centred on m_vPos. Each cell is empty (0), static (1) or holds a movable block (2). Arrow
// buttons, clones of four templates, stand outside the grid: right of each row (push left), left
// of it (push right), below each column (push up) and above it (push down). A push moves every
// movable block of the line one cell where the cell ahead is free, front first, so a train of
// blocks moves together. The grid equal to the target layout at a left-button release completes
// the game (0xC1 as available). Commands: DoSkip, "skip_btn" / "btn_skip" take the target at once;
// "reset" / "btn_reset" bring the initial layout back (any case; a text-less command matches).
// In edit mode a press on a cell steps its current value 0 -> 1 -> 2 -> 0.
//
// The level record carries the three layouts (current, initial, target) and the solved flag, so a
// saved game resumes where it was.
#pragma once

#include "engine/minigames/common/grid_game_level_object.h"

#include <vector>

namespace DI20 {

class CGBassSound;
class CGButton;
class CGExpSimpleGeometryR;

class CGGameMoveBlocksLevelObject : public CGGridGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10018;

    enum ECell : int32_t {
        Cell_Empty = 0,
        Cell_Static = 1,
        Cell_Movable = 2
    };
    enum EGroup : int32_t {
        Group_Left = 0,
        Group_Right = 1,
        Group_Up = 2,
        Group_Down = 3,
        Group_Count = 4
    };
    struct SCell {
        int32_t nCurrent;
        int32_t nInitial;
        int32_t nTarget;
    };
    CGGameMoveBlocksLevelObject();

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds (the common clean-up is not run).
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { Init(); }
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                   int32_t flag) override;
    void Skip() override;
    bool LoadSounds() override;

    // Push one row or column a cell; false for a line outside the grid.
    bool ShiftRowLeft(int32_t row);
    bool ShiftRowRight(int32_t row);
    bool ShiftColumnUp(int32_t column);
    bool ShiftColumnDown(int32_t column);
    // Completes when every stored cell's current value equals its target (nothing when solved).
    void CheckSolved();
    // Unsolved, the initial layout as current, the completion cleared.
    void Init() override;
    // rows x columns empty cells in all three layouts, arrows rebuilt.
    void ResetCells();
    // The arrow groups cloned from the present templates.
    // One arrow per line of each side, for the first kMaxArrowsPerSide lines: every arrow is a
    // button of its own that each mouse event and each frame visit, and a 65536 x 1 grid (a grid
    // the cell bound allows) would otherwise build and walk 131074 of them.
    static constexpr int32_t kMaxArrowsPerSide = 256;
    void BuildArrowButtons();
    // Copies the current layout to the initial (target) one.
    void SaveInitState();
    void SaveTrueState();

    bool IsSolved() const override { return m_blSolved; }
    // The cell at (row, column), or null outside the grid or beyond the stored cells.
    SCell* CellAt(int32_t row, int32_t column);
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }
    const std::vector<TRefPtr<CGButton>>& PeekArrows(int32_t group) const { return m_arrArrows[group]; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellStatic;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellMovable;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;

protected:
    ~CGGameMoveBlocksLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    // One pass of a push over the line's cells, front first: (ahead, behind) index pairs.
    bool PushLine(const std::vector<std::pair<int32_t, int32_t>>& pairs);
    void ReleaseArrows();
    bool CompleteNow();

    std::vector<TRefPtr<CGButton>> m_arrArrows[Group_Count];
    std::vector<SCell> m_arrCells;
    TRefPtr<CGBassSound> m_pMoveSound;
    bool m_blSolved = false;
};

} // namespace DI20
