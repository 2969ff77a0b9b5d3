// DI20::CGGameNeedleworkLevelObject (class id 10029): cross-stitch on a grid of R x C cells. The
// level designs a target pattern of crosses; the player's cloth starts empty and each click on a
// cell sews a cross there or unpicks it, with the sewing sound. The cloth equal to the target cell
// by cell completes the game (0xC1 as available) and shows the target. Commands: DoSkip,
// "skip_btn" / "btn_skip" complete at once; "reset_btn" / "btn_reset" clear the cloth. In edit mode
// clicks change the target itself.
//
// Cells are drawn and picked with the normal geometry's shape about each cell centre: relative to
// the board centre (m_vPos plus the centre of m_rcGame), x = (column - C / 2) x (w + margin) and
// y = (row - R / 2) x (h + margin), w and h the normal geometry's size.
//
// The level record carries the target, not the cloth: reading it starts the puzzle again.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/geometry_game_level_object.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameNeedleworkLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10029;

    // The largest board (rows x columns) set up; a larger one has no cells.
    static constexpr int64_t kMaxCells = 65536;

    CGGameNeedleworkLevelObject();

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds (the common clean-up is not run).
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    // Clears the completion, then InitBoard.
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    void Skip() override { SolveAtOnce(); }

    // Clears the completion and the finished flag, sizes the target to R x C (emptied when its size
    // differs), empties the cloth, then CheckSolved.
    void InitBoard();
    // Completes without changing the cloth (nothing for an empty target).
    void SolveAtOnce();
    // Completes when every target cell equals the cloth's; false for an empty target.
    bool CheckSolved();
    // The cell whose normal shape holds the level point, or -1.
    int32_t PickCell(float x, float y);
    // Sets every target cell to the value (the editor's "All Paint" and "All Clear").
    void FillTarget(uint8_t value);

    bool IsFinished() const { return m_blFinished; }
    int32_t GetHovered() const { return m_nHovered; }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrSewn.GetCount()); }
    uint8_t GetSewn(int32_t cell) const { return m_arrSewn.GetAt(static_cast<uint32_t>(cell)); }
    uint8_t GetTarget(int32_t cell) const { return m_arrTarget.GetAt(static_cast<uint32_t>(cell)); }
    void SetTarget(int32_t cell, uint8_t value);
    // The value the cell shows (the target while editing or finished, else the cloth).
    uint8_t ShownValue(int32_t cell) const;
    void SetEditMode(bool on);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndSewCross;
    int32_t m_nRowsCnt = 10;
    int32_t m_nColsCnt = 10;
    float m_fCellMargin = 0.0f;
    TRefPtr<CGExpSimpleGeometryR> m_pNormal;
    TRefPtr<CGExpSimpleGeometryR> m_pOver;
    TRefPtr<CGExpSimpleGeometryR> m_pXNormal;
    TRefPtr<CGExpSimpleGeometryR> m_pXOver;
    bool m_blEditMode = false;

protected:
    ~CGGameNeedleworkLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // DoSkip, the skip words and the reset words; nothing once finished.
    bool OnCommand(int32_t command) override;
    bool OnCommandString(const CGString& command) override;

private:
    // The translation from the level to the cell's centre.
    CGVec3 CellCentre(int32_t cell) const;
    CGVec3 BoardCentre() const;
    TValueArray<uint8_t>& EditedPattern() { return m_blEditMode ? m_arrTarget : m_arrSewn; }

    bool m_blFinished = false;
    int32_t m_nReserved = -100;
    int32_t m_nHovered = -1;
    TValueArray<uint8_t> m_arrSewn;
    TValueArray<uint8_t> m_arrTarget;
};

} // namespace DI20
