// DI20::CGGameSudoku4x4LevelObject (class id 28, "Game Sudoku 4x4"): a 4 x 4 sudoku of the digits
// 1 to 4. A click on a free cell grows a four-tile select dialog out of the cell; a tile writes its
// digit, the cells that clash with it are marked wrong (with the wrong or the truth sound) and a
// copy of the particle effect plays on the cell. The puzzle completes when every row, column and
// 2 x 2 box adds up to 10. Start may shuffle the designed grid by swapping rows or columns inside
// their bands.
//
// Grids: the designed grid holds the solution digit plus 10 for a given cell; the play grid holds
// 0 (empty), a digit, or a digit plus 10 while it is marked wrong.
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"

namespace DI20 {

class CGGameSudoku4x4LevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 28;

    enum : int32_t {
        FadeNone = 0,
        FadeGrowing = 1,
        FadeShrinking = 2
    };
    static constexpr float kDialogFadeTime = 0.25f;

    CGGameSudoku4x4LevelObject();

    int32_t GetClassID() override { return 1103; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool OnMouseLBtnUp(float, float, uint32_t) override { return false; }
    bool OnMouseRBtnDown(float, float, uint32_t) override { return true; }
    bool IsInputConsumed() override { return !m_blSolved; }
    void Start() override { GenerateGame(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    // The solution, completion; no sound.
    void Skip() override;

    // The start routine: the optional shuffle, then the play grid from the givens.
    void GenerateGame();
    // The cell under the local point, or -1.
    int32_t CellAt(float x, float y) const;
    CGRect GetCellRect(int32_t cell) const;
    // Marks the clashes of the cell's value; true when there is none.
    bool CheckEntry(int32_t cell);
    // Every row, column and box adds up to 10.
    bool IsSolved() const;

    int32_t GetCell(int32_t cell) const { return m_aGrid[cell]; }
    void SetCell(int32_t cell, int32_t value) { m_aGrid[cell] = value; }
    bool IsDialogOpen() const { return m_blDialogOpen; }
    bool IsDialogVisible() const { return m_blDialogVisible; }
    int32_t GetDialogFadeMode() const { return m_nDialogFadeMode; }
    float GetDialogFadeTime() const { return m_fDialogFade; }
    int32_t GetDialogTile() const { return m_nDialogTile; }
    int32_t GetChosenCell() const { return m_nChosenCell; }
    int32_t GetHoverCell() const { return m_nHoverCell; }
    bool IsSolvedState() const { return m_blSolved; }
    CGPSInstanceArray& Effects() { return m_arrPS; }
    CGBassSound* PeekSound(int32_t which) const { return m_pSounds[which]; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    bool m_blGenerateGame = true;
    CGString m_strDialogTexFilename;
    CGString m_strDialogTilesTexFilename;
    CGRect m_rcDialog{};
    CGRect m_arrDialogRects[4]{};
    CGString m_strTilesTexFilename;
    uint32_t m_dwFixedTileColor = 0xFFFFFFFFu;
    bool m_blEnableWrongColor = true;
    uint32_t m_dwWrongTileColor = 0xFFFFFFFFu;
    uint32_t m_dwNormalTileColor = 0xFFFFFFFFu;
    CGString m_strOnClickSndFilename;
    CGString m_strWrongTileSndFilename;
    CGString m_strTruthTileSndFilename;
    TRefPtr<CParticleSystem> m_pPSEffect;
    CGRect m_arrRects[4]{};
    int32_t m_arrGameFields[4][4]{};
    bool m_blDrawBoundRects = false;

    enum : int32_t {
        SoundClick = 0,
        SoundWrong = 1,
        SoundTruth = 2
    };

protected:
    ~CGGameSudoku4x4LevelObject() override;
    bool CreateResources() override;
    void ReleaseTextures() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void ShowSelectDialog();
    void HideSelectDialog();
    void UpdateSelectDialog(float dt);
    void RenderSelectDialog(CGERenderer* renderer, float alpha);
    // The dialog tile under the local point (relative rects, edges included), or -1.
    int32_t DialogTileAt(float x, float y) const;
    int32_t Designed(int32_t cell) const { return m_arrGameFields[cell / 4][cell % 4]; }
    int32_t BoxOf(int32_t cell) const { return (cell / 8) * 2 + (cell % 4) / 2; }
    void WriteRunState(CGRecordWriter& w);
    void ReadRunState(CGRecordReader& r);

    int32_t m_aGrid[16]{};
    CGVec3 m_vDialogCentre{};
    int32_t m_nDialogTile = -1;
    float m_fDialogFade = 0.0f;
    int32_t m_nDialogFadeMode = FadeNone;
    bool m_blDialogVisible = false;
    bool m_blDialogOpen = false;
    bool m_blSolved = false;
    int32_t m_nHoverCell = -1;
    int32_t m_nChosenCell = -1;
    // Cell tiles, dialog, dialog tiles; with their texture-coordinate extents.
    TRefPtr<CGERTexture> m_pTextures[3];
    CGVec2 m_vUV[3]{};
    TRefPtr<CGBassSound> m_pSounds[3];
    CGPSInstanceArray m_arrPS;
};

} // namespace DI20
