// DI20::CGGameFillRectLevelObject (class id 10011, "Game Fill Rect"): a one-stroke path over a grid
// of cells centred on m_vPos, some of them blocked. The first click on a free cell starts the path;
// each later click in the head's row or column slides the head that way over every free cell up to
// the edge or the first cell that is not free, and the last cell filled becomes the new head. The
// game completes when no free cell is left, whatever path covered them. There is no undo: a reset
// brings back the initial cells and an empty path; the skip fills every cell and shows the true path.
//
// Cells are row-major (current state, initial state); a cell index at or beyond the stored cells
// finds no cell. The path and the true path hold (row, column) vertices; a record whose vertices
// lie outside the grid is refused.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameFillRectLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10011;

    // The cells held (rows x columns, or none).
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    enum ECellState : int32_t {
        CellFree = 0,
        CellOver = 1,
        CellFilled = 2,
        CellStatic = 3
    };
    struct SCell {
        int32_t nState = CellFree;
        int32_t nInitState = CellFree;
    };
    struct SVertex {
        int32_t nRow = -1;
        int32_t nCol = -1;
        bool operator==(const SVertex&) const = default;
    };

    CGGameFillRectLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { Reset(); }
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    CGLevelObject* Clone() override { return nullptr; }
    bool LoadSounds() override;
    void Skip() override;

    // Initial cells back, the path emptied, the completion bits cleared.
    void Reset();
    // rows x columns free cells (also as their initial state); the path stays.
    void BuildGrid();
    void SaveTruePath() { m_arrTruePath = m_arrPath; }
    void SaveInitState();

    // The cell of a frame point, or -1.
    int32_t CellAt(float x, float y) const;
    // The state of the cell, or -1 when there is none.
    int32_t GetCellState(int32_t row, int32_t col) const;
    void SetCellState(int32_t row, int32_t col, int32_t state);
    const std::vector<SVertex>& GetPath() const { return m_arrPath; }
    const std::vector<SVertex>& GetTruePath() const { return m_arrTruePath; }
    void SetTruePath(std::vector<SVertex> path) { m_arrTruePath = std::move(path); }
    bool IsSolved() const { return m_blSolved; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSnd; }
    CGBassSound* PeekCantMoveSound() const { return m_pCantMoveSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndMoveFilename;
    CGString m_strCantMoveSndEffectFilename;
    bool m_blEditMode = false;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomPathBall;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellOver;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellFill;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellStatic;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomPathStart;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomPathEnd;
    CGString m_strTexPathLineFilename;
    int32_t m_nRows = 6;
    int32_t m_nCols = 6;
    CGVec2 m_vTileSize{80.0f, 80.0f};
    float m_fPathLineWidth = 32.0f;

protected:
    ~CGGameFillRectLevelObject() override;
    bool CreateResources() override;
    void ReleaseTextures() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    void OnStateGeometriesRead() override;

private:
    SCell* Cell(int32_t row, int32_t col);
    const SCell* Cell(int32_t row, int32_t col) const;
    void ClearOver();
    // The centre of a cell relative to m_vPos.
    CGVec2 CellCentre(int32_t row, int32_t col) const;
    // The slide from the head towards the clicked cell; true when it filled a cell.
    bool Slide(int32_t row, int32_t col);
    void CheckSolved();
    void ReleaseAll();

    bool m_blSolved = false;
    std::vector<SCell> m_arrCells;
    std::vector<SVertex> m_arrPath;
    std::vector<SVertex> m_arrTruePath;
    TRefPtr<CGBassSound> m_pMoveSnd;
    TRefPtr<CGBassSound> m_pCantMoveSnd;
    TRefPtr<CGERTexture> m_pPathTexture;
};

} // namespace DI20
