// DI20::CGCellMatrixLevelObject: what the cell-matrix games share. A game rect relative to m_vPos is
// divided into m_dwNumColumns x m_dwNumRows cells, row-major (cell index = row x columns + column).
// With margins a row is laid out as margin, cell, margin, cell, ..., cell, margin: the pitch
// (m_fCellSizeX) is ((right - left) - m_fMarginH) / columns, a cell is (pitch - margin) wide, and
// the right and bottom margin strips hold no cell. Games without margins keep them at 0. Zero
// counts keep the cell sizes as they were.
//
// Hit testing works from m_vPos + the game rect's top left; drawing from the drawing origin,
// m_vPos + the rect's centre (the two meet when the rect is centred on the position).
//
// The base also keeps the solved mark, the edit mode, the rect outline and the device events of
// the game's geometries and particle systems; its state record keeps them (after version 1) in the
// second stream.
#pragma once

#include "engine/minigames/common/effect_reset_sounds.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_particles.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CParticleSystem;

class CGCellMatrixLevelObject : public TEffectResetSounds<CGMiniGameLevelObject> {
public:
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    // Releases the sounds, the geometries and particle systems and the game's board.
    void CleanUp() override;
    void Start() override { InitGame(); }
    // Puts the play state back to the start (Start, the end of every load, Reset).
    virtual void InitGame() = 0;
    // When the game allows it (unsolved by default): the reset sound and InitGame.
    void Reset();
    // The base update, the game's move, then the select effect advanced.
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;

    // rows x columns, or 0 when the product does not fit an int32.
    int32_t GetCellCount() const;
    // The pitch from the rect, the margins and the counts (kept with a zero count).
    void UpdateCellSize();
    // The column and row under a level point: false outside the rect or the cells.
    bool CellAt(float x, float y, int32_t& column, int32_t& row);
    // The cell index under a level point, or -1.
    int32_t CellIndexAt(float x, float y);
    // The cell dx columns and dy rows from index, or -1 past the matrix (or for a bad index).
    int32_t NeighbourIndex(int32_t index, int32_t dx, int32_t dy) const;
    // Stores new counts and lays the board out again; the games add what a new size means.
    virtual void SetMatrixSize(uint32_t rows, uint32_t columns);
    // After a count or margin change.
    virtual void UpdateLayout() { UpdateCellSize(); }

    bool IsSolved() const { return m_blSolved; }

    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    bool m_blDrawRect = false;
    bool m_blEditMode = false;
    // Kept in the records and passed the device events; neither is drawn.
    TRefPtr<CParticleSystem> m_pPSEffect;
    TRefPtr<CParticleSystem> m_pPSSelectEffect; // advanced every update

protected:
    // The class id, the ID prefix and the family's flags: Visible, Enable, WantTU and WantUI,
    // and those with the completion bits available.
    CGCellMatrixLevelObject(int32_t classId, const char16_t* idPrefix);
    ~CGCellMatrixLevelObject() override;

    // Empties the game's own arrays (CleanUp).
    virtual void ClearBoard() {}
    virtual bool CanReset() const { return !m_blSolved; }
    // "skip_btn" skips and "reset" resets (both as written).
    bool OnCommandString(const CGString& command) override;

    // Releases the geometries and particle systems (the games' destructors and CleanUp call it).
    void ReleaseObjects();
    // Pushes the world matrix moved to the drawing origin (with the vibration offset).
    void PushDrawingOrigin(CGERenderer* renderer);
    // The rect's one-pixel outline in orange with the alpha, when m_blDrawRect is set.
    void DrawOutline(CGERenderer* renderer, float alpha);
    // Marks solved and raises the completion flags.
    void Solve();
    // One axis of a glide toward target by step (the follower, when given, moves with it); true
    // when the position reached or passed the target in this step (it is then put on the
    // target). Equal positions do not move and do not arrive.
    static bool GlideAxis(float& pos, float target, float step, float* follower = nullptr);

    // The head every cell-matrix record starts with: the version, the object ID, m_vPos, the game
    // rect, the outline flag, the solved mark, the column and row counts and (with margins) the
    // two margins. The version read is answered, not checked.
    void WriteBoardHead(CGRecordWriter& w, bool margins, int32_t version = 1);
    int32_t ReadBoardHead(CGRecordReader& r, bool margins);
    // A byte per cell: a presence word, then (for a present array) the count and the bytes.
    static void WriteCells(CGRecordWriter& w, const std::vector<uint8_t>& cells);
    // Reads what WriteCells wrote; a count other than rows x columns fails r with the step.
    void ReadCells(CGRecordReader& r, std::vector<uint8_t>& cells, const char16_t* step);

    virtual GameGeometrySlots GeometrySlots() = 0;
    // The two systems; a game without them answers none.
    virtual GameParticleSlots ParticleSlots() { return {&m_pPSEffect, &m_pPSSelectEffect}; }
    // One update of a move under way.
    virtual void AdvanceMove(float) {}
    // The state record's second stream after its version word: the geometries, then the
    // particle systems (each a presence word and the record).
    virtual void WriteSecondStream(CGRecordWriter& w);
    virtual void ReadSecondStream(CGRecordReader& r, CGERenderer* renderer, bool build);
    // After the state record was read (both streams).
    virtual void OnStateRead() {}

    bool m_blSolved = false;
};

// Property rows of the family: the counts (through SetMatrixSize), the margins (which lay the
// board out again) and the read-only cell sizes.
namespace cell_matrix_rows {
bool SetColumns(CEditParams* self, const void* value);
bool SetRows(CEditParams* self, const void* value);
bool SetMarginH(CEditParams* self, const void* value);
bool SetMarginV(CEditParams* self, const void* value);
} // namespace cell_matrix_rows

constexpr CGParamRow CellMatrixColumnsRow() {
    return ParamRow(u"m_dwNumColumns", EPT_INT, u"Num Columns in Matrix")
        .Member<&CGCellMatrixLevelObject::m_dwNumColumns>()
        .Set(&cell_matrix_rows::SetColumns);
}
constexpr CGParamRow CellMatrixRowsRow() {
    return ParamRow(u"m_dwNumRows", EPT_INT, u"Num Rows in Matrix")
        .Member<&CGCellMatrixLevelObject::m_dwNumRows>()
        .Set(&cell_matrix_rows::SetRows);
}
constexpr CGParamRow CellMatrixMarginHRow() {
    return ParamRow(u"m_fMarginH", EPT_FLOAT, u"Cell Margin H")
        .Member<&CGCellMatrixLevelObject::m_fMarginH>()
        .Set(&cell_matrix_rows::SetMarginH);
}
constexpr CGParamRow CellMatrixMarginVRow() {
    return ParamRow(u"m_fMarginV", EPT_FLOAT, u"Cell Margin V")
        .Member<&CGCellMatrixLevelObject::m_fMarginV>()
        .Set(&cell_matrix_rows::SetMarginV);
}
constexpr CGParamRow CellMatrixSizeXRow() {
    return ParamRow(u"m_fCellSizeX", EPT_FLOAT, u"Cell Size X [read only]")
        .Member<&CGCellMatrixLevelObject::m_fCellSizeX>()
        .ReadOnly();
}
constexpr CGParamRow CellMatrixSizeYRow() {
    return ParamRow(u"m_fCellSizeY", EPT_FLOAT, u"Cell Size Y [read only]")
        .Member<&CGCellMatrixLevelObject::m_fCellSizeY>()
        .ReadOnly();
}

constexpr CGParamRow CellMatrixDrawRectRow() {
    return ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw Rect").Member<&CGCellMatrixLevelObject::m_blDrawRect>();
}
constexpr CGParamRow CellMatrixEditModeRow() {
    return ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&CGCellMatrixLevelObject::m_blEditMode>();
}
constexpr CGParamRow CellMatrixPSEffectRow() {
    return MiniGameParticlesRow<&CGCellMatrixLevelObject::m_pPSEffect>(u"m_pPSEffect", u"PS Effect");
}
constexpr CGParamRow CellMatrixPSSelectEffectRow() {
    return MiniGameParticlesRow<&CGCellMatrixLevelObject::m_pPSSelectEffect>(u"m_pPSSelectEffect",
                                                                             u"PS Select Effect");
}
// The two sound names (each loads both sounds again).
constexpr CGParamRow CellMatrixSoundRow() {
    return MiniGameSoundRow<&CGCellMatrixLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound");
}
constexpr CGParamRow CellMatrixResetSoundRow() {
    return MiniGameSoundRow<&CGCellMatrixLevelObject::m_strSndResetFilename>(u"m_strSndResetFilename",
                                                                             u"Reset Effect sound");
}

} // namespace DI20

// Row runs every game of the family lists alike: the board's counts, margins and read-only cell
// sizes, and the outline, edit mode, the two particle systems and the two sounds.
// clang-format off
#define DI20_CELL_MATRIX_LAYOUT_ROWS \
    CellMatrixColumnsRow(), \
    CellMatrixRowsRow(), \
    CellMatrixMarginHRow(), \
    CellMatrixMarginVRow(), \
    CellMatrixSizeXRow(), \
    CellMatrixSizeYRow()
#define DI20_CELL_MATRIX_LOOK_ROWS \
    CellMatrixDrawRectRow(), \
    CellMatrixEditModeRow(), \
    CellMatrixPSEffectRow(), \
    CellMatrixPSSelectEffectRow(), \
    CellMatrixSoundRow(), \
    CellMatrixResetSoundRow()
// clang-format on
