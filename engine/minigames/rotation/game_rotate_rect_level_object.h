// DI20::CGGameRotateRectLevelObject (class id 48, "rotaterect_"): a picture cut into m_nRows x
// m_nCols tiles, scrambled by random quarter turns of 2 x 2 blocks. A click near one of the turn
// points (the blocks whose top-left cell has row and column of the same parity) turns that block a
// quarter turn clockwise; the four tiles then slide to their new cells for half a second, during
// which further clicks are refused. The turn's effect on the arrangement and the completion is
// immediate. When every tile stands in its own cell the game completes.
//
// Tiles: per cell (row-major) the id of the tile shown there; tile t belongs to cell t. A level
// record whose tile count is not m_nRows x m_nCols fails the load; odd or small counts are kept as
// stored.
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/texture_record_overrides.h"

#include <vector>

namespace DI20 {

class CGGameRotateRectLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 48;

    CGGameRotateRectLevelObject();

    int32_t GetClassID() override { return 1117; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return m_nMisplaced != 0; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z; }
    bool LoadSounds() override;
    // Every tile in place and completion; no sound, no animation.
    void Skip() override;

    // The tiles in order, m_nGenerateTurnCount random turns, the misplaced count; the flags stay.
    void Shuffle();
    // The clockwise quarter turn of block k (exchanges beyond the tiles are left out).
    void QuarterTurn(int32_t k);
    // The turn point a level point picks.
    virtual int32_t TurnPointAt(float x, float y) const;
    // The row or column count a property set stores.
    virtual int32_t GridCount(int32_t value) const;

    // True when the tiles fill the rows x columns grid (a grid set to a size the shuffle leaves
    // alone keeps the tiles of the last shuffle, and is neither played nor drawn).
    bool GridFilled() const;
    int32_t GetTileCount() const { return static_cast<int32_t>(m_arrTiles.size()); }
    int32_t GetTile(int32_t i) const { return m_arrTiles[static_cast<size_t>(i)]; }
    int32_t GetMisplaced() const { return m_nMisplaced; }
    int32_t GetHover() const { return m_nHover; }
    float GetTurnTimer() const { return m_fTurnTimer; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strGameTexFilename;
    CGString m_strOverRectTexFilename;
    int32_t m_nRows = 4;
    int32_t m_nCols = 4;
    int32_t m_nTexRows = 4;
    int32_t m_nTexCols = 4;
    CGString m_strSndFilename;
    int32_t m_nGenerateTurnCount = 5;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;

protected:
    CGGameRotateRectLevelObject(const char16_t* idPrefix, int32_t classId);
    ~CGGameRotateRectLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

    // The shuffle's turns on the ordered tiles.
    virtual void ScrambleTiles(int32_t turns);
    // The cell (row, col) of a level point, clamped to the grid, and the point within the cell as
    // fractions of the cell (fx, fy).
    void CellAt(float x, float y, int32_t& row, int32_t& col, float& fx, float& fy) const;
    void ExchangeTiles(int32_t a, int32_t b);
    int32_t CountMisplaced() const;

    std::vector<int32_t> m_arrTiles;
    int32_t m_nHover = -1;
    int32_t m_nMisplaced = 0;
    float m_fTurnTimer = 0.0f;

private:
    void DrawTile(CGERenderer* renderer, int32_t cell, uint32_t colour, float dx, float dy);

    TRefPtr<CGERTexture> m_pGameTexture;
    TRefPtr<CGERTexture> m_pOverTexture;
    float m_fTexWidth = 256.0f;
    float m_fTexHeight = 256.0f;
    CGVec2 m_vOverUV{1.0f, 1.0f};
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20
