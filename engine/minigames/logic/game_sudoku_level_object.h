// DI20::CGGameSudokuLevelObject (class id 10014, "Game Sudoku"): a 9 x 9 rune sudoku. Each of the
// 81 cells (DI20::CGSudokuCell: given, value, solution, marker list) shows a rune geometry or, while
// empty, its marker geometries; two 3 x 3 palettes beside the board show the first nine runes. The
// hover lights the cell or palette slot under the mouse (given cells are never lit) and a click
// plays the click sound; no play input changes a cell. The skip ("skip", "skip_btn", "btn_skip",
// any case, or DoSkip) writes every solution, empties the markers, raises 0xC1 and locks the board;
// "reset" makes every filled cell given and clears the flags and the lock; "check_correct" sends
// the FAIL event list.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/logic/sudoku_cell.h"

#include <vector>

namespace DI20 {

class CGEventArray;
class CGExpSimpleGeometryR;

class CGGameSudokuLevelObject : public TGameResourceHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10014;

    static constexpr int32_t kSide = 9;
    static constexpr int32_t kCells = kSide * kSide;
    enum EArea : int32_t {
        Area_None = -1,
        Area_Board = 0,
        Area_Runes = 1,
        Area_Markers = 2
    };

    CGGameSudokuLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds and puts the flags back (the common clean-up is not run).
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool OnMouseLBtnUp(float, float, uint32_t) override { return true; }
    bool IsInputConsumed() override { return true; }
    void Start() override { InitBoard(); }
    void Skip() override { SolveAtOnce(); }
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override { return ReloadSound(); }

    // The geometry arrays of the editor ("m_arrRunes", "m_arrMarkers").
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;

    // The area under the level point and the cell of its grid (row and column may lie outside it).
    void HitTestCell(float x, float y, int32_t& area, int32_t& row, int32_t& column) const;
    // The centre of a cell of an area in the object's space.
    void GetCellCentre(int32_t area, int32_t row, int32_t column, float& x, float& y) const;
    bool ReloadSound();
    // Clears the flags and the lock; every filled cell becomes given.
    void InitBoard();
    // Every solution written, markers emptied, 0xC1 raised, the board locked.
    void SolveAtOnce();
    // Sends the FAIL list through the frame's VM; false.
    bool CheckBoard();

    CGSudokuCell& Cell(int32_t row, int32_t column) { return m_arrCells[row * kSide + column]; }
    bool IsLocked() const { return m_blSolved; }
    int32_t GetHoverArea() const { return m_nHoverArea; }
    int32_t GetHoverRow() const { return m_nHoverRow; }
    int32_t GetHoverColumn() const { return m_nHoverCol; }
    CGBassSound* PeekSound() const { return m_pSound; }
    // Appends a geometry to the runes (markers false) or markers (one more reference).
    void AddGeometry(bool markers, CGExpSimpleGeometryR* geometry);
    int32_t GetGeometryCount(bool markers) const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGRect m_rcMainRect{-270.0f, -270.0f, 270.0f, 270.0f, 0.0f};
    CGRect m_rcRunesRect{-497.0f, -210.0f, -317.0f, -30.0f, 0.0f};
    CGRect m_rcMarkersRect{-497.0f, 91.0f, -317.0f, 271.0f, 0.0f};
    bool m_blDrawRects = false;
    CGVec2 m_vCellSize{60.0f, 60.0f};
    CGString m_strSndFilename;
    TRefPtr<CGEventArray> m_pOnCheckEventsOK;
    TRefPtr<CGEventArray> m_pOnCheckEventsFAIL;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellStatic;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellOver;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellSelected;

protected:
    ~CGGameSudokuLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // The skip, "reset" and "check_correct" words, each in any case.
    bool OnCommandString(const CGString& command) override;

private:
    using GeometryArray = std::vector<TRefPtr<CGExpSimpleGeometryR>>;

    GeometryArray* FindGeometryArray(const char16_t* name);
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots();
    SGameResources Resources() override { return {GeometrySlots(), {}, {}}; }
    void WriteGeometries(CGRecordWriter& w);
    void ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build);
    void ClearHover();
    void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y, float alpha);

    bool m_blSolved = false;
    TRefPtr<CGBassSound> m_pSound;
    GeometryArray m_arrRunes;
    GeometryArray m_arrMarkers;
    CGSudokuCell m_arrCells[kCells];
    int32_t m_nSelRow = -1;
    int32_t m_nSelCol = -1;
    int32_t m_nHoverRow = -1;
    int32_t m_nHoverCol = -1;
    int32_t m_nHoverArea = Area_None;
};

} // namespace DI20
