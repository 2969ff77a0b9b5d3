// DI20::CGGameNumberPipesLevelObject (class id 10002, "Game Number Pipes"): pipe segments laid on
// the sides of a grid of cells, some of which carry a number from 0 to 4. The side nearest the
// cursor is selected and a click toggles it (a side between two cells belongs to both). The puzzle
// is solved when every numbered cell has as many segments on its sides as its number and all the
// segments form one closed loop. The skip lays the stored true state.
//
// A side that carries no segment can be selected only while each of its ends touches fewer than
// two segments, so three segments never meet at a corner. A cell's side count is kept by the
// toggles and stored, never recounted. A column or row count of 0 or below lays nothing out and
// selects nothing; a record with cells and such a count reads (with a line in the log).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/number_fill/cell_grid_game_level_object.h"

namespace DI20 {

class CGImgFontR;
class CParticleSystem;

class CGGameNumberPipesElement : public TMiniGameElement<CGGameNumberPipesElement> {
public:
    static constexpr int32_t kKindID = 0;
    // Side codes.
    enum ESide : int32_t {
        SideLeft = 0,
        SideTop = 1,
        SideRight = 2,
        SideBottom = 3
    };

    CGGameNumberPipesElement() = default;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nCellMetric = -1;
    int32_t m_nSideCount = 0;
    // By side code.
    bool m_blSide[4] = {false, false, false, false};
    bool m_blWalked[4] = {false, false, false, false};
    // The cell's centre from the game rect's top left; written by the layout.
    CGVec3 m_vPos;

protected:
    ~CGGameNumberPipesElement() override = default;
};

class CGGameNumberPipesLevelObject : public CGCellGridGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10002;

    using Element = CGGameNumberPipesElement;
    // The roles of the pipe-geometry entries.
    enum EPiece : int32_t {
        PieceSelectH = 0,
        PieceSelectV = 1,
        PieceSegmentH = 2,
        PieceSegmentV = 3,
        PieceJointH = 4,
        PieceJointV = 5,
        PieceBendLeftTop = 6,
        PieceBendTopRight = 7,
        PieceBendLeftBottom = 8,
        PieceBendRightBottom = 9,
        PieceNumberWrong = 10,
        PieceNumberMet = 11,
        PieceSelectedSegmentH = 12,
        PieceSelectedSegmentV = 13,
    };

    CGGameNumberPipesLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void RefreshTexts() override { ReloadFont(); }
    void Start() override { Layout(); }
    int32_t OnTimeUpdate(int32_t, float) override { return 0; }
    bool IsInputConsumed() override { return true; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    void Skip() override;

    // The cell size and every cell's centre; nothing while a count is 0 or less.
    void Layout() override;
    // Every segment removed, with the reset sound; nothing once solved.
    void Reset() override;
    // The true state becomes the cells themselves (shared until the level is read back).
    void SaveTrueState();
    bool IsSolutionMet();
    void ReloadFont();

    // Appends a cell, or a cell of the true state (a reference added).
    void AddCell(Element* cell) { m_arrPuzzle.AppendRef(cell); }
    void AddTrueCell(Element* cell) { m_arrTrueState.AppendRef(cell); }
    Element* PeekCell(int32_t i) const {
        return i >= 0 ? m_arrPuzzle.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    int32_t GetTrueCellCount() const { return static_cast<int32_t>(m_arrTrueState.GetCount()); }
    Element* PeekTrueCell(int32_t i) const {
        return i >= 0 ? m_arrTrueState.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    EnvGeometryArray& PipesGeometry() { return m_arrPipesGeometry; }
    EnvGeometryArray& EnvGeometry() { return m_arrEnvGeometry; }
    int32_t GetSelectedCell() const { return m_nSelectedCell; }
    int32_t GetSelectedSide() const { return m_nSelectedSide; }
    bool IsSolved() const { return m_blSolved; }
    CGImgFontR* PeekFont() const { return m_pFont; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strFontName;
    uint32_t m_dwFontColorCorrect = 0;
    uint32_t m_dwFontColorIncorrect = 0;
    int32_t m_dwFontTextParams = 0;
    TRefPtr<CParticleSystem> m_pPSEffect;

protected:
    ~CGGameNumberPipesLevelObject() override;
    void ReleaseAll() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void WriteObjects(CGRecordWriter& w) override;
    void ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) override;

private:
    // A side of a cell, by column, row and side code.
    struct SSide {
        int32_t nCol, nRow, nSide;
        bool operator==(const SSide&) const = default;
    };
    // The cell of the grid at (column, row), or null.
    Element* CellAt(int32_t col, int32_t row) const;
    bool HasSegment(const SSide& s) const;
    bool IsWalked(const SSide& s) const;
    // The same side seen from the neighbour across it; false when there is none.
    bool Mirror(const SSide& s, SSide& out) const;
    void MarkWalked(const SSide& s);
    // The segments touching one end of a side (the three other sides meeting there).
    int32_t SegmentsAtEnd(const SSide& s, bool secondEnd) const;
    // The midpoint of a side of the cell at index i.
    CGVec3 SideMidpoint(const Element& cell, int32_t side) const;
    void FlipSide(Element& cell, int32_t side);
    CGExpSimpleGeometryR* Piece(int32_t role);
    void WriteCells(CGRecordWriter& w, TRefArray<Element>& cells);
    void ReadCells(CGRecordReader& r, TRefArray<Element>& cells);

    TRefArray<Element> m_arrPuzzle;
    TRefArray<Element> m_arrTrueState;
    EnvGeometryArray m_arrPipesGeometry;
    EnvGeometryArray m_arrEnvGeometry;
    bool m_blSolved = false;
    TRefPtr<CGImgFontR> m_pFont;
    int32_t m_nSelectedCell = -1;
    int32_t m_nSelectedSide = 0;
    CGVec3 m_vHighlight;
};

} // namespace DI20
