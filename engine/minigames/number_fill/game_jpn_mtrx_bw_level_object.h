// DI20::CGGameJpnMtrxBWLevelObject (class id 10017, "Game Japan Matrix BW"): a black-and-white
// crossword. A grid of tiles centred on m_vPos is toggled between empty and full by clicks; each row
// and column shows its clue (the number of full tiles it must hold) with a marker telling whether it
// holds that number now. The game completes when every row and column holds its number, whatever the
// pattern. In edit mode clicks paint the solution without sound or completion, and "Save True state"
// makes the painted counts the clues.
//
// The matrix holds (rows + 1) x (columns + 1) cells (current, target): column m_nCols of a grid row
// is that row's clue, row m_nRows of a grid column that column's clue. Negative counts, and a stored
// cell count other than 0 or (rows + 1) x (columns + 1), are refused.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;
class CGImgFontR;

class CGGameJpnMtrxBWLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10017;

    struct MatrixCell {
        int32_t nCurrent = 0;
        int32_t nTarget = 0;
    };

    CGGameJpnMtrxBWLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void RefreshTexts() override { ReloadFont(); }
    void Start() override { ResetGame(); }
    bool Render(CGERenderer* renderer) override;
    CGLevelObject* Clone() override { return nullptr; }
    bool LoadSounds() override { return ReloadSound(); }
    void Skip() override { SolveAtOnce(); }

    // Every cell emptied and the matrix sized (rows + 1) x (columns + 1); nothing for negative counts.
    void ResetMatrix();
    // The cell, or null when it is not in the matrix.
    MatrixCell* GetCell(int32_t row, int32_t col);
    // The tile under a frame point, truncated toward zero (a row or column may lie off the grid).
    void HitTestCell(float x, float y, int32_t& row, int32_t& col) const;
    // The centre of a place relative to m_vPos; also for the clue places (-1 and the counts).
    void GetCellCentre(int32_t row, int32_t col, float& x, float& y) const;
    // Each clue's current becomes the number of full tiles of its row or column.
    void CountCells();
    void CheckSolved();
    void SaveTrueState();
    void ResetGame();
    void SolveAtOnce();
    void ReloadFont();
    bool ReloadSound();

    bool IsLocked() const { return m_blLocked; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    CGBassSound* PeekSound() const { return m_pSound; }
    int32_t GetHoverRow() const { return m_nHoverRow; }
    int32_t GetHoverCol() const { return m_nHoverCol; }
    uint32_t GetCellCount() const { return static_cast<uint32_t>(m_arrMatrix.size()); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    int32_t m_dwFontTextParams = 67;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellOver;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCell;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellFullOver;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellFull;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomMarkerTrue;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomMarkerFalse;
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    CGVec2 m_vTileSize{50.0f, 50.0f};

protected:
    ~CGGameJpnMtrxBWLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    void OnStateGeometriesRead() override { ReloadSound(); }

private:
    void ReleaseAll();
    bool ClueAgrees(int32_t row, int32_t col);

    TRefPtr<CGImgFontR> m_pFont;
    bool m_blLocked = false;
    TRefPtr<CGBassSound> m_pSound;
    int32_t m_nHoverRow = -1;
    int32_t m_nHoverCol = -1;
    std::vector<MatrixCell> m_arrMatrix;
};

} // namespace DI20
