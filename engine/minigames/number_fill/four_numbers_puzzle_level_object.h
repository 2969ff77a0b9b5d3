// DI20::CGFourNumbersPuzzleLevelObject (class id 10000, "Game 4-Numbers"): square tiles with a glyph
// near each edge are laid into a matrix of cells so that touching edges show the same glyph. A click
// picks a loose tile up, it follows the mouse, and the next click drops it: it stays when its
// reference point lies over an empty cell whose laid neighbours all match, else it flies back to
// its default place. One generated tile (solution cell 5) is fixed in its cell. The puzzle is solved
// when no loose tile is left. Every start draws new glyphs (neighbouring tiles of the generated
// layout share their touching glyphs) and shuffles the default places (at most 64 exchanges per
// loose tile, whatever the iteration count).
//
// Glyphs are UTF-16 code units drawn one at a time with the frame's bitmap font. A record whose
// cells do not fit its columns x rows is refused.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/minigames/common/array_game_level_object.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/minigame_element.h"

#include <vector>

namespace DI20 {

class CGImgFontR;
class CParticleSystem;

class CGFourNumbersPuzzleElement : public TMiniGameElement<CGFourNumbersPuzzleElement> {
public:
    static constexpr int32_t kKindID = 0;
    enum EEdge : int32_t {
        EdgeLeft = 0,
        EdgeTop = 1,
        EdgeRight = 2,
        EdgeBottom = 3
    };

    CGFourNumbersPuzzleElement() = default;

    void Write(CGRecordWriter& w) const;
    void Read(CGRecordReader& r);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    // Left, top, right, bottom.
    uint16_t m_chGlyphs[4] = {0, 0, 0, 0};
    CGVec3 m_vPosition;
    CGVec3 m_vDefaultPos;
    bool m_blPlaced = false;
    bool m_blDrag = true;
    int32_t m_nSolutionCell = -1;

protected:
    ~CGFourNumbersPuzzleElement() override = default;
};

class CGFourNumbersPuzzleLevelObject : public CGArrayGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10000;

    using Element = CGFourNumbersPuzzleElement;
    // The cell that holds the fixed tile.
    static constexpr int32_t kFixedCell = 5;

    CGFourNumbersPuzzleLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void RefreshTexts() override { ReloadFont(); }
    void Start() override { Init(); }
    bool IsInputConsumed() override { return true; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float, float, uint32_t) override { return true; }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    CGLevelObject* Clone() override { return nullptr; }
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    bool Save(CGFile& file) override;
    bool SaveState(CGFile* main, CGFile* second) override;
    bool LoadSounds() override;
    void Skip() override;

    // Every tile out of the matrix, new glyphs, the default places shuffled, the fixed tile laid.
    void Init();
    // Unless solved: every movable tile back to its default place.
    void Reset();
    void ZeroDefaultPlaces();
    // A new empty matrix of columns x rows (tiles in cells are dropped); nothing for the same
    // counts unless forced. False when the matrix would be too large.
    bool Resize(uint32_t columns, uint32_t rows, bool force);
    void UpdateCellSizeX();
    void UpdateCellSizeY();
    CGVec3 CellCentre(int32_t cell) const;
    void ReloadFont();

    void AddTile(Element* tile) { m_arrPuzzle.AppendRef(tile); }
    int32_t GetLooseCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    Element* PeekLoose(int32_t i) const {
        return i >= 0 ? m_arrPuzzle.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    Element* PeekCell(int32_t i) const {
        return i >= 0 && i < GetCellCount() ? m_arrCells[static_cast<size_t>(i)].Get() : nullptr;
    }
    Element* PeekHeld() const { return m_pHeld.Get(); }
    EnvGeometryArray& EnvGeometry() { return m_arrEnvGeometry; }
    bool IsSolved() const { return m_blSolved; }
    CGBassSound* PeekSound() const { return m_pSound; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    int32_t GetEffectCount() const { return m_psInstances.GetCount(); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGFourNumbersPuzzleLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void WriteObjects(CGRecordWriter& w) override;
    void ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) override;

private:
    void ReleaseAll();
    // Lays the tile in the cell at its centre (the cell holds it).
    void LayInCell(Element* tile, int32_t cell);
    // Every tile in the matrix back to its default place and loose.
    void EmptyMatrix();
    void GenerateGlyphs();
    uint16_t RandomGlyph(const Element& tile) const;
    void Shuffle();
    void LayFixedTile();
    // The neighbour rule for a tile dropped into the cell.
    bool Fits(const Element& tile, int32_t col, int32_t row) const;
    void Drop();
    void LetGo();
    void DrawTile(CGERenderer* renderer, Element& tile, float alpha);
    void WriteTiles(CGRecordWriter& w);
    void ReadTiles(CGRecordReader& r);

    // Tests lay out a board by hand.
    template <class>
    friend struct TStateProbe;

    CGString m_strSndFilename;
    CGVec3 m_vGlyphPosLeft;
    CGVec3 m_vGlyphPosTop;
    CGVec3 m_vGlyphPosRight;
    CGVec3 m_vGlyphPosBottom;
    CGRect m_rcCellMatrix;
    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    uint32_t m_dwNumShuffleIterations = 0;
    bool m_blDrawRect = false;
    TRefPtr<CGExpSimpleGeometryR> m_pTileGeometry;
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    int32_t m_dwFontTextParams = 3;
    uint16_t m_chStartSymbol = 0;
    uint16_t m_chEndSymbol = 0;
    bool m_blEditingMode = false;
    float m_fPosEpsilon = 10.0f;
    TRefPtr<CParticleSystem> m_pPSEffect;

    TRefArray<Element> m_arrPuzzle;
    std::vector<TRefPtr<Element>> m_arrCells;
    EnvGeometryArray m_arrEnvGeometry;
    bool m_blSolved = false;
    TRefPtr<CGImgFontR> m_pFont;
    TRefPtr<CGBassSound> m_pSound;
    TRefPtr<Element> m_pHeld;
    int32_t m_nHeldIndex = -1;
    CGVec3 m_vLastMouse;
    CGPSInstanceArray m_psInstances;
};

} // namespace DI20
