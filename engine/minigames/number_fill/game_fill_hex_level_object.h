// DI20::CGGameFillHEXLevelObject (class id 10028): a sliding one-stroke fill of a hexagonal board.
// A cursor stands on a painted start cell; a click on one of its six neighbours slides it that way,
// painting every empty cell it passes, until a block, a painted cell, a gap or the edge stops it.
// The board is solved when no empty cell is left. Arrows bob on the free neighbours.
//
// The board of width n (odd; half-cell columns) holds n x (n + 1) / 2 slots in (n + 1) / 2 rows;
// slot values: 0 gap, 1 empty, 2 empty without a picture, 3 block, 4 painted. The layout (the
// designed board) is stored; the play board is a copy that the moves paint, so a read level
// restarts from its layout with the completion flags cleared. Widths below 1 count as 1.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameFillHEXLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10028;

    enum ESlot : int32_t {
        SlotGap = 0,
        SlotEmpty = 1,
        SlotEmptyBare = 2,
        SlotBlock = 3,
        SlotPainted = 4
    };
    // The cursor, the start cell or the hovered slot when there is none.
    static constexpr int32_t kNoSlot = -100;

    CGGameFillHEXLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool LoadSounds() override { return ReloadSound(); }
    void Skip() override { SolveAtOnce(); }

    // Completion cleared, the layout made for the width when its size differs, the play board a copy
    // of it and the cursor on the start cell.
    void InitBoard();
    void SolveAtOnce();
    bool CheckSolved();
    // The slot of the shown board under a frame point, or -1.
    int32_t PickCell(float x, float y);
    bool ReloadSound();
    // "Init Game": both edit modes off and the board restarted.
    void InitGame();

    // The cells of the widest row, (n + 1) / 2; setting another count makes the width 2e - 1 (at
    // least 1) and forgets the start cell; every set restarts the board. False when the board
    // would be too large.
    int32_t GetCenterRowCount() const { return (m_nWidth + 1) / 2; }
    bool SetCenterRowCount(int32_t count);
    void SetEditMode(bool on);
    void SetEditModeFirstPos(bool on);

    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_arrLayout.size()); }
    // The slot's value on the layout or the play board; -1 outside.
    int32_t GetLayoutSlot(int32_t slot) const;
    int32_t GetBoardSlot(int32_t slot) const;
    void SetLayoutSlot(int32_t slot, int32_t value);
    int32_t GetCursor() const { return m_nCursor; }
    int32_t GetHovered() const { return m_nHovered; }
    int32_t GetStartCell() const { return m_nStartCell; }
    bool IsFinished() const { return m_blFinished; }
    float GetArrowOffsetY() const { return m_fArrowOffsetY; }
    // The centre of a slot's cell relative to the board centre.
    CGVec2 CellCentre(int32_t slot) const;
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fBallsMargin = 40.0f;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    bool m_blEditModeFirstPos = false;
    TRefPtr<CGExpSimpleGeometryR> m_pHEXNormal;
    TRefPtr<CGExpSimpleGeometryR> m_pHEXOver;
    TRefPtr<CGExpSimpleGeometryR> m_pHEXBlock;
    TRefPtr<CGExpSimpleGeometryR> m_pArrowGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pHEXCursor;
    TRefPtr<CGExpSimpleGeometryR> m_pHEXPainted;
    float m_fArrowAmplitude = 5.0f;
    float m_fArrowTimeFactor = 2.0f;
    float m_fArrowShift = 0.0f;

protected:
    ~CGGameFillHEXLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    bool OnCommand(int32_t command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    void OnStateGeometriesRead() override { m_blEditMode = false; }

private:
    const std::vector<int32_t>& Shown() const { return m_blEditMode ? m_arrLayout : m_arrBoard; }
    // Whether a step from one slot to another is a valid move of the board.
    bool ValidStep(int32_t from, int32_t to) const;
    // The direction (0 to 5) of a neighbour of the cursor, or -1.
    int32_t NeighbourDirection(int32_t slot) const;
    bool PaintStep(int32_t target);
    void ClearFinished();
    void ReleaseAll();

    int32_t m_nWidth = 5;
    int32_t m_nCursor = kNoSlot;
    int32_t m_nHovered = -1;
    int32_t m_nStartCell = kNoSlot;
    bool m_blFinished = false;
    TRefPtr<CGBassSound> m_pSound;
    std::vector<int32_t> m_arrLayout;
    std::vector<int32_t> m_arrBoard;
    float m_fTime = 0.0f;
    float m_fArrowOffsetY = 0.0f;
};

} // namespace DI20
