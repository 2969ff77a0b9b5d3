// DI20::CGGameTwistrixLevelObject (class id 10026, "Game Twistrix"): ball drums. A grid of rows x
// columns cells, each empty (0) or holding a ball whose value indexes the palette. In the
// horizontal orientation every column is a drum drawn along a bent line (a quadratic curve
// through its first three cells) of which the rows 0 to m_nLastVisibleTile show: the up and down
// arrows rotate the hovered column one cell (the ball leaving one end enters at the other), the
// two rotate buttons rotate every column, and the left and right arrows move the hovered ball
// sideways into an empty neighbour. Every row of one value (empty counting as one) solves the
// puzzle (0xC1 as available). In the vertical orientation rows are the drums and every column
// must become uniform; nothing glides there and rotations settle at once.
//
// Rotations glide back into place (a rotation offset of half a curve unit, 0.05 per update) and
// sideways moves glide over five updates, with the input off meanwhile; the win test waits for
// every rotation offset to reach 0. Commands: DoSkip, "skip_btn" / "btn_skip" complete at once;
// "reset" / "btn_reset" bring the initial layout back unless solved (any case; a text-less command
// matches). A cell value without a palette entry is neither hit nor drawn.
//
// The level record carries the initial and current values and the drawn positions; after a read
// the marks and glides are cleared, m_nLastVisibleTile is 2 and the puzzle is unsolved until the
// win test finds it solved.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/minigames/common/button_game_level_object.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/extra_geometry_slots.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/ref_list_peek.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGBassSound;
class CGExpSimpleGeometryR;

class CGGameTwistrixLevelObject : public TExtraGeometrySlots<TEditArrayHost<CGButtonGameLevelObject>> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10026;

    enum ETwistrixButton : int32_t {
        Button_RotateCW = 4,
        Button_RotateCCW = 5,
        Button_TwistrixCount = 6
    };

    // A palette entry: the looks of the balls of one value and the edit colour of the cells whose
    // initial value is m_nID.
    class CGBallType : public TMiniGameElement<CGBallType> {
    public:
        static constexpr int32_t kKindID = 0;
        static constexpr const char16_t* kKindName = u"Ball Type";

        CGBallType() = default;

        // Main stream: version 1, m_nID, m_nEditColor; second stream: version 1 and the three
        // geometries (presence word and record each).
        virtual bool SaveState(CGFile* main, CGFile* second);
        virtual bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, void* context,
                               int32_t flag);

        // The level record: version 1, m_nID, m_nEditColor and the three geometries.
        void Write(CGRecordWriter& w);
        void Read(CGRecordReader& r, CGERenderer* renderer, bool build);
        GameGeometrySlots Slots() { return {&m_pGeomNorm, &m_pGeomOver, &m_pGeomPress}; }
        // The look of mark 0 (normal), 1 (over) or 2 (press); null for another mark.
        CGExpSimpleGeometryR* Look(int32_t mark) const;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nID = 0;
        CGColor m_nEditColor;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPress;

    protected:
        ~CGBallType() override;

    private:
        // What both records carry in the main stream: version 1, m_nID and m_nEditColor.
        void WriteFields(CGRecordWriter& w);
        void ReadFields(CGRecordReader& r);
    };

    // One cell; the record stores it as 36 bytes in this order.
    struct SCell {
        int32_t nInitial;
        int32_t nCurrent;
        int32_t nMark; // 0 normal, 1 the mouse is over the ball, 2 press look
        int32_t nReserved;
        float fRotation; // curve-parameter units; 0 at rest
        float fShift;    // remaining sideways shift; 0 at rest
        CGVec3 vDrawn;
    };
    // The largest grid (rows x columns) made; a larger one has no cells.
    static constexpr int64_t kMaxCells = 65536;

    CGGameTwistrixLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    CGLevelObject* Clone() override { return nullptr; }
    // The move-sound name is answered besides the listed rows.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    const char16_t* GetParamCaption(const char16_t* name) override;
    // The index of the new entry, or -1.
    int32_t AddArrayElement(const char16_t* name) override;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;

    // Flags kMiniGameInputFlags, available with the alpha fades; everything the game holds released.
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { Init(); }
    void Skip() override;
    bool LoadSounds() override { return LoadMoveSound(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // Every ball at its initial value and rest point, the arrows at cell (0, 0) and line 0, the
    // completion cleared.
    void Init() override;
    bool IsSolved() const override { return m_blSolved; }
    // rows x columns zero cells (none past kMaxCells).
    void ResetCells();
    bool LoadMoveSound();

    // The point of the drum line (a column, or a row in the vertical orientation) at t, relative
    // to m_vPos.
    CGVec3 GetLinePoint(int32_t line, float t) const;
    // Where cell (row, column) rests on its line.
    CGVec3 RestPoint(int32_t row, int32_t column) const;
    // The visible ball (or empty cell) whose normal look holds the object-local point.
    bool FindBallAt(float x, float y, int32_t& row, int32_t& column);
    void RotateColumnUp(int32_t column);
    void RotateColumnDown(int32_t column);
    void RotateRowLeft(int32_t row);
    void RotateRowRight(int32_t row);
    void CheckSolved();
    // The line arrows for a line, the ball arrows for a cell.
    void PlaceLineArrows(int32_t line);
    void PlaceBallArrows(int32_t row, int32_t column);

    // The cell at (row, column), or null outside the grid or past the stored cells.
    SCell* CellAt(int32_t row, int32_t column);
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    int32_t GetBallTypeCount() const { return static_cast<int32_t>(m_arrBallType.GetCount()); }
    // The palette entry at i (borrowed), or null.
    CGBallType* PeekBallType(int32_t i) const { return PeekListItem(m_arrBallType, i); }
    // Appends a default entry; borrowed.
    CGBallType* AddBallType();
    int32_t GetSelectedRow() const { return m_nSelectedRow; }
    int32_t GetSelectedColumn() const { return m_nSelectedCol; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeomSide1;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomSide2;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCenter;
    bool m_blEditMode = false;
    int32_t m_nEditElementIndex = 0;
    bool m_blVerticalOrientation = false;
    float m_fBendValue = 25.0f;
    int32_t m_nRows = 4;
    int32_t m_nCols = 4;
    int32_t m_nLastVisibleTile = 2;
    CGVec2 m_vTileSize{50.0f, 50.0f};
    TRefArray<CGBallType> m_arrBallType;
    CGString m_strSndMoveFilename;

protected:
    ~CGGameTwistrixLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    // Whether (row, column) lies within the visible part of its drum.
    bool IsVisible(int32_t row, int32_t column) const;
    // The palette entry of a cell value, or null.
    CGBallType* TypeOf(int32_t value) const;
    // One cyclic step of the current values of a line of n cells, cell i at first + i x stride,
    // towards its start (or its end).
    void RotateLine(int64_t first, int64_t stride, int32_t n, bool towardsStart);
    // Rotation offsets of the visible rows: of every column, or of one (column >= 0).
    void SetRotationOffsets(float offset, int32_t column);
    // The selected ball moves sideways: a glide (horizontal) or a swap (vertical).
    void StartShift(int32_t dx);
    bool SwapVertically(int32_t dy);
    void ClearMarks();
    // Passes a pointer event to every present button: the arrow buttons take the point relative to
    // m_vPos, the turn buttons as it is.
    void ForwardToButtons(bool (CGButton::*handler)(float, float, uint32_t), float x, float y,
                          uint32_t flags);
    // Moves a button (when present) to (x, y), keeping its depth.
    void MoveButton(int32_t which, float x, float y);
    // One glide step of a cell; its sideways move ended at the neighbour.
    void GlideCell(int32_t row, int32_t column);
    // The palette's geometries.
    GameGeometrySlots ExtraGeometrySlots() override;
    void AfterRead();

    std::vector<SCell> m_arrCells;
    bool m_blSolved = false;
    int32_t m_nSelectedRow = -1;
    int32_t m_nSelectedCol = -1;
    TRefPtr<CGBassSound> m_pMoveSound;
};

} // namespace DI20
