// DI20::CGCatalogLevelObject (class id 11, "Game Catalog"): find the right items. A catalogue of
// rows x columns pictures, of which a window is shown and scrolled sideways by the command strings
// "left" and "right". A right picture (one of the right tiles) is marked found, plays the right
// sound and sets the logic variable it names in the object's own frame; any other is marked wrong
// for good and plays the wrong sound. The game completes when every right tile is found. It has
// no skip.
//
// Only cells of the catalogue are drawn and taken by clicks: window cells that reach past its last
// column or row show and take nothing.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/texture_record_overrides.h"
#include "engine/minigames/sliding/sliding_tile_game_level_object.h"

namespace DI20 {

class CGCatalogLevelObject : public CGSlidingTileGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 11;

    // One right tile: a catalogue cell and the logic variable its finding sets.
    class CGRightTile : public TMiniGameElement<CGRightTile> {
    public:
        static constexpr int32_t kKindID = 1043;
        // " (row, column)".
        const char16_t* GetDisplayText() override;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nRow = 0;
        int32_t m_nCol = 0;
        CGString m_strLogicVarName;

    private:
        CGString m_strDisplay;
    };

    CGCatalogLevelObject();

    int32_t GetClassID() override { return 1044; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_nToFind != 0; }
    void Start() override { Reset(); }
    bool Render(CGERenderer* renderer) override;

    DI20_EDIT_PARAM_LIST_OVERRIDES;

    // Marks back to zeros, every right tile to find, the window at the first row and column.
    void Reset();
    // The catalogue cell under a level point; -1 off the board or past the catalogue.
    int32_t CellAt(float x, float y) const;
    CGRightTile* FindRightTile(int32_t cell) const;
    void ScrollLeft();
    void ScrollRight();
    bool LoadSounds() override;
    // Appends a right tile (a new reference is taken).
    void AddRightTile(int32_t row, int32_t col, const char16_t* varName);

    int32_t GetMark(int32_t cell) const { return m_arrMarks.GetAt(static_cast<uint32_t>(cell)); }
    int32_t GetToFind() const { return m_nToFind; }
    int32_t GetFirstRow() const { return m_nFirstRow; }
    int32_t GetFirstCol() const { return m_nFirstCol; }
    CGBassSound* PeekRightSound() const { return m_pRightSnd; }
    CGBassSound* PeekWrongSound() const { return m_pWrongSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strCheckTexFilename;
    float m_fTexTileWidth = 32.0f;
    float m_fTexTileHeight = 32.0f;
    int32_t m_nRealRows = 3;
    int32_t m_nRealCols = 3;
    float m_fRealTileWidth = 32.0f;
    float m_fRealTileHeight = 32.0f;
    int32_t m_nShowRows = 3;
    int32_t m_nShowCols = 3;
    int32_t m_nDeltaRowScroll = 1;
    int32_t m_nDeltaColScroll = 1;
    TRefArray<CGRightTile> m_arrRightTiles;
    CGString m_strRightSndFilename;
    CGString m_strWrongSndFilename;

protected:
    ~CGCatalogLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

private:
    int32_t GetCellCount() const;

    int32_t m_nFirstRow = 0;
    int32_t m_nFirstCol = 0;
    TValueArray<int32_t> m_arrMarks;
    int32_t m_nToFind = 0;
    CGVec2 m_vCheckUV{1.0f, 1.0f};
    TRefPtr<CGERTexture> m_pCheckTex;
    TRefPtr<CGBassSound> m_pRightSnd;
    TRefPtr<CGBassSound> m_pWrongSnd;
};

} // namespace DI20
