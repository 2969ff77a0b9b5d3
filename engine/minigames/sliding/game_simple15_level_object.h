// DI20::CGGameSimple15LevelObject (class id 24, "Game Simple 15"): the swap puzzle over a picture.
// The picture is cut into rows x columns cells drawn inside m_rcGame, shuffled at the start; a
// first click selects a cell, a second swaps the two pieces with a short slide (0.5 s). Solved when
// every piece is back in its own cell. Piece p is the picture rectangle at column p mod m_nTexCols,
// row p div m_nTexCols, m_fTileWidth x m_fTileHeight texels each.
//
// The shuffle is dealt again while it leaves every piece at home, so a grid of two cells or more
// always starts unsolved; a one-cell grid completes only by the skip.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/texture_record_overrides.h"
#include "engine/minigames/sliding/sliding_tile_game_level_object.h"

namespace DI20 {

class CGGameSimple15LevelObject : public CGSlidingTileGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 24;

    CGGameSimple15LevelObject();

    int32_t GetClassID() override { return 1033; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_nMisplaced != 0; }
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_rcGame.z + m_vPos.z; }
    // Every piece home at once and completion; a running slide goes on.
    void Skip() override;

    void Shuffle();
    // The cell under a level point (may lie outside the grid; callers check it).
    int32_t CellAt(float x, float y) const;
    bool LoadSounds() override;
    int32_t GetCellCount() const;

    int32_t GetPiece(int32_t cell) const { return m_arrCells.GetAt(static_cast<uint32_t>(cell)); }
    int32_t GetMisplaced() const { return m_nMisplaced; }
    int32_t GetSelected() const { return m_nSelected; }
    int32_t GetHovered() const { return m_nHoverCell; }
    float GetSlideTime() const { return m_fSlideTime; }
    CGBassSound* PeekSelectSound() const { return m_pSelectSnd; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSelectTexFilename;
    int32_t m_nRows = 3;
    int32_t m_nCols = 3;
    int32_t m_nTexRows = 3;
    int32_t m_nTexCols = 3;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;
    CGString m_strSelectSndFilename;
    CGString m_strMoveSndFilename;

protected:
    ~CGGameSimple15LevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

private:
    void DealOnce();
    void EndSlide();
    void DrawPiece(CGERenderer* renderer, CGERTexture* texture, int32_t cell, float dx, float dy,
                   uint32_t colour);

    TValueArray<int32_t> m_arrCells;
    int32_t m_nMisplaced = 0;
    int32_t m_nSelected = -1;
    float m_fSlideTime = 0.0f;
    CGVec2 m_vSlideOffset;
    int32_t m_nSlideFirst = -1;
    int32_t m_nSlideSecond = -1;
    TRefPtr<CGERTexture> m_pSelectTex;
    TRefPtr<CGBassSound> m_pSelectSnd;
    TRefPtr<CGBassSound> m_pMoveSnd;
};

} // namespace DI20
