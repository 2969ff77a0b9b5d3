// DI20::CGSokobanPuzzleLevelObject (class id 10008, "Sokoban Puzzle Level Object"): a player pushes
// boxes onto goal cells. The side of the player the mouse is on picks the direction (a tie picks up
// or down); a click moves the player one cell that way onto free floor, or onto a box that it
// pushes one cell further onto free floor. Player and pushed box glide at m_fSpeed units a second
// and no move is taken until they arrive. When a move ends with every goal holding a box the
// puzzle is solved.
//
// Each cell is a set of bits (kWall, kFloor, kBoxStart, kBox, kGoal); the designer cycles a cell's
// kind with clicks in edit mode. The pieces are drawn from m_arrGeometries by fixed index: 0 the
// box, 1 the player, then four looks (closed, open, hovered, pressed) of the left, right, up and
// down arrows.
#pragma once

#include "engine/minigames/cell_matrix/env_board_record.h"

#include <vector>

namespace DI20 {

class CGSokobanPuzzleLevelObject : public CGEnvBoardRecordLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10008;

    static constexpr int32_t kWall = 1;
    static constexpr int32_t kFloor = 2;
    static constexpr int32_t kBoxStart = 4;
    static constexpr int32_t kBox = 8;
    static constexpr int32_t kGoal = 16;
    // Directions.
    static constexpr int32_t kUp = 1;
    static constexpr int32_t kDown = 2;
    static constexpr int32_t kLeft = 4;
    static constexpr int32_t kRight = 8;

    CGSokobanPuzzleLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool Render(CGERenderer* renderer) override;
    // Every goal with a box, the player on the start cell, the sound, solved; a move under way
    // ends at once.
    void Skip() override;

    // The cell size, the player on the start cell, the boxes on their starts, unsolved.
    void InitGame() override;
    // New counts make every cell a wall; the cell size is recomputed in every case.
    void SetMatrixSize(uint32_t rows, uint32_t columns) override;
    // The centre of a cell from the game rect's top left.
    CGVec3 CellCentre(int32_t index) const;

    const std::vector<int32_t>& GetCells() const { return m_arrCells; }
    int32_t GetPlayerCell() const { return m_nPlayerCell; }
    int32_t GetOpenMoves() const { return m_nOpenMoves; }
    int32_t GetMouseDirection() const { return m_nMouseDir; }
    int32_t GetPushedBoxCell() const { return m_nBoxCell; }
    bool IsMoving() const { return m_blMoving; }
    bool IsCursorShown() const { return m_blShowCursor; }
    const CGVec3& GetPlayerPos() const { return m_vPlayerPos; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nStartPointID = 0;
    float m_fSpeed = 0.0f;
    EnvGeometryArray m_arrGeometries;

protected:
    ~CGSokobanPuzzleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    void AdvanceMove(float dt) override;
    void ClearBoard() override;
    bool OnCommandString(const CGString& command) override;
    GameGeometrySlots GeometrySlots() override { return {}; }
    EnvGeometryArray& EnvGeometries() override { return m_arrGeometries; }
    const char16_t* EnvArrayName() const override { return u"m_arrGeometries"; }
    void OnStateRead() override { InitGame(); }

private:
    // A cell's kind, or 0 outside the cells.
    int32_t CellKind(int32_t index) const;
    void UpdateOpenMoves();
    void TryMove();
    void CycleCell(int32_t index);
    void SolutionTest();
    // The boxes back to free floor and the player on the start cell.
    void PutPlayerOnStart();
    void DrawEditMarks(CGERenderer* renderer, float alpha);

    std::vector<int32_t> m_arrCells;
    CGVec3 m_vPlayerPos;
    CGVec3 m_vPlayerTarget;
    int32_t m_nPlayerCell = 0;
    CGVec3 m_vBoxPos;
    int32_t m_nBoxCell = -1;
    int32_t m_nOpenMoves = 0;
    int32_t m_nMouseDir = 0;
    bool m_blMoving = false;
    bool m_blStepping = false;
    bool m_blShowCursor = false;
};

} // namespace DI20
