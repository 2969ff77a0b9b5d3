// DI20::CGGameTripleRectRotateLevelObject (class id 10010, "triple_rect_rotate_"): a grid of tile
// types (one geometry per type) centred on the object's position. A click picks the inner cell
// nearest to it as the pivot and turns the eight cells around it one step clockwise; the tiles slide
// for m_fRotateTime seconds, during which clicks are taken and do nothing. When every cell shows
// its true type the game completes, in the click. Edit mode cycles a cell's type instead; two
// buttons store the current picture as the solution or as the fixed start.
//
// A grid with fewer than three rows or columns has no pivot: clicks only hover and the shuffle
// makes no turn. A rotate time of 0 or less makes turns instant.
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_list.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameTripleRectRotateLevelObject : public TGameResourceHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10010;

    struct SCell {
        int32_t nCur = 0;
        int32_t nInit = 0;
        int32_t nTrue = 0;
        CGVec2 vOffset; // where the tile came from, relative to its cell
    };

    CGGameTripleRectRotateLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return true; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    // Every cell at its true type, no slide, solved and completed.
    void Skip() override;

    // The start: the initial types (no turns asked) or the true types turned back at random pivots.
    void Shuffle();
    // m_nRows x m_nCols cells of type 0.
    void RebuildCells();
    void SaveTrueState();
    void SaveInitState();
    // Turns the ring around the pivot (clamped to the inner cells) one step; nothing without a pivot.
    void Turn(int32_t row, int32_t col, bool clockwise);
    // The cell (row, col) of a level point, truncated toward zero.
    void CellAt(float x, float y, int32_t& row, int32_t& col) const;

    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    // The cell at (row, col), or null outside the grid or the records.
    const SCell* PeekCell(int32_t row, int32_t col) const;
    int32_t GetHoverRow() const { return m_nHoverRow; }
    int32_t GetHoverCol() const { return m_nHoverCol; }
    float GetTurnTimer() const { return m_fTurnTimer; }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetTileTypeCount() const { return m_arrTileTypes.Count(); }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndFilename;
    int32_t m_nRows = 5;
    int32_t m_nCols = 5;
    CGVec2 m_vTileSize{90.0f, 90.0f};
    float m_fRotateTime = 1.5f;
    bool m_blEditMode = false;
    int32_t m_nGenerateTurnCount = 16;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCursor;

protected:
    ~CGGameTripleRectRotateLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    bool OnCommandString(const CGString& command) override;

private:
    SCell* CellRef(int32_t row, int32_t col);
    CGVec2 CellCentre(int32_t row, int32_t col) const;
    bool HasPivot() const { return m_nRows >= 3 && m_nCols >= 3; }
    void ClampToPivot(int32_t& row, int32_t& col) const;
    void ClearOffsets();
    void TestSolved();
    GameGeometrySlots Geometries();
    SGameResources Resources() override { return {Geometries(), {}, {}}; }
    void WriteGeometries(CGRecordWriter& w);
    void ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build);
    void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec2& at, float alpha);

    TRefPtr<CGBassSound> m_pSound;
    float m_fTurnTimer = 0.0f;
    int32_t m_nHoverRow = -1;
    int32_t m_nHoverCol = -1;
    bool m_blSolved = false;
    CGGameGeometryList m_arrTileTypes;
    std::vector<SCell> m_arrCells;
};

} // namespace DI20
