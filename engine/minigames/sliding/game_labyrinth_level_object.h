// DI20::CGGameLabyrinthLevelObject (class id 41, "Game Labyrinth"): a token moved through a maze of
// square cells. The maze picture is a separate background object; this object lays an invisible
// grid of rows x columns cells centred on m_vPos over it, knows which cells are free (non-zero), draws
// the token and moves it one cell on the command strings "left", "right", "up" and "down". A move
// into a blocked cell, off the grid or after the finish plays the wrong-move sound. Entering the
// finish cell completes the puzzle. In editing mode clicks toggle cells and the grid is drawn.
//
// Row or column counts below 0 count as 0; a cell missing from the cell list counts as blocked.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/texture_record_overrides.h"

namespace DI20 {

class CGGameLabyrinthLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 41;

    CGGameLabyrinthLevelObject();

    int32_t GetClassID() override { return 1114; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    // Editing mode only: toggles the cell under the point (1 becomes 0, anything else 1).
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_blEditingMode; }
    void Start() override { Restart(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    void Skip() override { Solve(); }

    // The token on the start cell, playable again (flags untouched); nothing without cells.
    void Restart();
    // The token on the finish cell at once, completed.
    void Solve();
    // Empties the cells and fills rows x columns blocked ones.
    void ResizeCells();
    // The cell index under a level point; -1 off the grid.
    int32_t CellAt(float x, float y) const;
    // Moves the token by one cell when the neighbour is free; else the wrong-move sound.
    void Step(int32_t dRow, int32_t dCol);
    bool LoadSounds() override;
    // Whether the cell is a free cell of the grid.
    bool IsFree(int32_t row, int32_t col) const;
    void SetCell(int32_t row, int32_t col, int32_t value);

    int32_t GetRow() const { return m_nCurRow; }
    int32_t GetCol() const { return m_nCurCol; }
    bool IsSolved() const { return m_blSolved; }
    CGBassSound* PeekWrongSound() const { return m_pWrongSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;
    // The editor's help text.
    static const char16_t kHelpText[];

    bool m_blEditingMode = false;
    float m_fFishkaWidth = 0.0f;
    float m_fFishkaHeight = 0.0f;
    float m_fTileWidth = 0.0f;
    float m_fTileHeight = 0.0f;
    int32_t m_nRows = 3;
    int32_t m_nCols = 3;
    int32_t m_nStartRow = 0;
    int32_t m_nStartCol = 0;
    int32_t m_nFinishRow = 0;
    int32_t m_nFinishCol = 0;
    CGString m_strTexFilename;
    CGString m_strWrongSndFilename;

protected:
    ~CGGameLabyrinthLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

private:
    int32_t Rows() const { return m_nRows > 0 ? m_nRows : 0; }
    int32_t Cols() const { return m_nCols > 0 ? m_nCols : 0; }
    void MoveTo(int32_t row, int32_t col);

    TValueArray<int32_t> m_arrCells;
    int32_t m_nCurRow = 0;
    int32_t m_nCurCol = 0;
    bool m_blSolved = false;
    CGVec2 m_vMoveOffset;
    float m_fMoveTime = 0.0f;
    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vTexUV{1.0f, 1.0f};
    TRefPtr<CGBassSound> m_pWrongSnd;
};

} // namespace DI20
