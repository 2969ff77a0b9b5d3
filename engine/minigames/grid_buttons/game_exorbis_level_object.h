// DI20::CGGameExorbisLevelObject (class id 10022, "Game Exorbis"): sliding bars over a matrix of
// cells. Cells hold balls and target marks; each control is a straight bar (along a row or a
// column) whose first and last cells are its two ends, drawn as four-state buttons. A release on
// an end slides the bar one cell towards that end: the balls inside it move with it into free
// cells, and a ball just beyond the moving end is pushed one cell further when there is room. The
// move is animated over 1 / m_fSpeedMove seconds, during which input is ignored; every target
// holding a ball after a finished move solves the puzzle (0xC1 as available). Skip puts every ball
// on a target; "reset" brings the begin matrix and the controls' initial positions back.
//
// The matrix is centred on m_vPos and fills the game rect's width and height; cells are row-major
// (index = column + row x columns). The level record keeps the current and the begin matrix and
// the controls at their current positions (which a read takes as their initial ones); the current
// matrix reads empty or as rows x columns cells, the begin matrix at any size up to kMaxCells (the
// editor changes the size without saving the begin matrix). Rows and columns are bounded as the
// other grid games' are: a matrix past kMaxCells cells (a side below 1 counted as 1) is refused by
// the setters and reads as 0 x 0, and every walk along a control keeps to the stored cells.
// Neither the solved flag nor a running move is kept. A move whose progress cannot advance (a NaN
// speed) ends at once; a speed of 0 or below never ends it.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/extra_geometry_slots.h"
#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/ref_list_peek.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGBassSound;
class CGExpSimpleGeometryR;

class CGGameExorbisLevelObject : public TExtraGeometrySlots<TEditArrayHost<CGMiniGameLevelObject>> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10022;

    enum EEnd : int32_t {
        End_First = 0,
        End_Last = 1
    };

    // One bar. Its cells run from (m_nRow, m_nCol) along its row (horizontal) or its column
    // (vertical) for m_nCount cells; the current position moves, the initial one is where Init and
    // Skip put it back.
    class CGControl : public TGeometrySlotElement<CGControl> {
    public:
        static constexpr int32_t kKindID = 0;
        static constexpr const char16_t* kKindName = u"Control";

        CGControl() = default;

        // A known name with a value of another type is ignored (true); unknown names give false.
        bool SetParam(const char16_t* name, const CEditParamValue& value) override;

        // The main part (version 1, direction, position, count, plane offsets) and the geometries
        // (a presence word and the record each, in record order). A read sets the initial position
        // from the position read.
        void WriteMain(CGRecordWriter& w);
        void ReadMain(CGRecordReader& r);
        void WriteGeometries(CGRecordWriter& w);
        void ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build);

        // The ten geometry slots in record order.
        GameGeometrySlots Slots() override;
        // The geometry an end draws: disabled, pressed, over, normal (the first present of them).
        CGExpSimpleGeometryR* EndGeometry(int32_t end) const;
        void GoHome() {
            m_nCol = m_nInitialCol;
            m_nRow = m_nInitialRow;
        }
        // Sets the current and the initial position.
        void Place(int32_t row, int32_t column);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        bool m_blLocation = false; // true: along a row
        int32_t m_nCol = -1;
        int32_t m_nRow = -1;
        int32_t m_nCount = 6;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm_1;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver_1;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPress_1;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomDisable_1;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomNorm_2;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomOver_2;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPress_2;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomDisable_2;
        CGVec2 m_vPosGeomPlane_1;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPlane_1;
        CGVec2 m_vPosGeomPlane_2;
        TRefPtr<CGExpSimpleGeometryR> m_pGeomPlane_2;

        int32_t m_nInitialCol = -1;
        int32_t m_nInitialRow = -1;
        // By end (first, last).
        bool m_blOver[2] = {false, false};
        bool m_blPressed[2] = {false, false};
        bool m_blDisabled[2] = {false, false};

    protected:
        ~CGControl() override;
    };

    struct SCell {
        uint8_t nBall;
        uint8_t nTarget;
        uint8_t nMoving; // the ball moved in the running move
    };
    // The largest matrix (rows x columns) made; a larger one is left empty.
    static constexpr int64_t kMaxCells = 1 << 20;

    CGGameExorbisLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    CGLevelObject* Clone() override { return nullptr; }
    // Not solved; the move sound, the sound manager and the two geometries released (the
    // controls and matrices stay until destruction).
    void CleanUp() override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return true; }
    void Start() override { Init(); }
    void Skip() override;
    bool LoadSounds() override { return LoadMoveSound(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // -1 for a null name.
    int32_t GetArraySize(const char16_t* name) override;
    // 1 for a new default control appended, 0 when none could be made.
    int32_t AddArrayElement(const char16_t* name) override;
    bool InsertArrayElement(const char16_t* name, int32_t index) override;

    // Flags kMiniGameTickedFlags (no notification), unsolved, edit mode off; the begin matrix as current,
    // the controls at their initial positions. A running move goes on.
    void Init();
    // The begin matrix becomes the current one.
    void SaveBeginMatrix();
    // The current matrix becomes rows x columns empty cells (none past kMaxCells).
    void ResizeMatrix();
    bool LoadMoveSound();

    // The centre of cell (row, column) relative to m_vPos.
    CGVec2 CellCentre(int64_t row, int64_t column) const;
    // The row and column under a level point, truncated towards zero (so up to a cell left of or
    // above the matrix reads as 0).
    void PointToCell(float x, float y, int64_t& row, int64_t& column) const;
    // The cell at (row, column), or null outside the matrix or past the stored cells.
    SCell* CellAt(int64_t row, int64_t column);
    // The control with an end at the level point (first matching control, first end before the
    // last); -1 for none.
    int32_t FindControlEnd(float x, float y, int32_t& end) const;
    // Whether a release on that end moves the control.
    bool CanMove(int32_t control, int32_t end);
    void UpdateDisabledEnds();
    // A release on that end: the push, the carried balls and the animated move (nothing when the
    // end cannot move).
    void MoveControl(int32_t control, int32_t end);

    int32_t GetControlCount() const { return static_cast<int32_t>(m_arrControls.GetCount()); }
    // The control at i (borrowed), or null.
    CGControl* PeekControl(int32_t i) const { return PeekListItem(m_arrControls, i); }
    // Appends a default control; borrowed.
    CGControl* AddControl();
    const std::vector<SCell>& GetCells() const { return m_arrCells; }
    const std::vector<SCell>& GetBeginCells() const { return m_arrBeginCells; }
    bool IsSolved() const { return m_blSolved; }
    bool IsMoving() const { return m_blMoving; }
    int32_t GetMovingControl() const { return m_nMovingControl; }
    float GetProgress() const { return m_fProgress; }
    CGVec2 GetAnimatedPos() const { return m_vAnimPos; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nRows = 5;
    int32_t m_nCols = 5;
    CGString m_strMoveSndFilename;
    float m_fSpeedMove = 0.7f;
    TRefArray<CGControl> m_arrControls;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomBall;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomTarget;
    bool m_blEditMode = false;
    bool m_blSetBallMode = false;
    bool m_blSetTargetMode = false;

protected:
    ~CGGameExorbisLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    template <class T>
    friend struct TStateProbe;

    // Where the controls' ends lie, looked up by line and step (see CanMoveWith).
    class CEndIndex;

    bool CanMoveWith(const CEndIndex& ends, int32_t control, int32_t end);
    // The cell one or two steps beyond the control's end (null outside the matrix).
    SCell* Beyond(const CGControl& c, int32_t end, int32_t steps);
    // The cell k steps along the control from its first cell.
    SCell* AlongControl(const CGControl& c, int64_t k);
    // The inner steps that lie on stored cells of the matrix: [first, last] (empty when first >
    // last), so a walk along a control never passes more steps than its line has cells.
    void InnerSteps(const CGControl& c, int64_t& first, int64_t& last) const;
    void FinishMove();
    void CheckSolved();
    // The ball and target geometries, then every control's.
    GameGeometrySlots ExtraGeometrySlots() override;
    void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y, float alpha);
    void DrawControls(CGERenderer* renderer, bool horizontal, float alpha);

    std::vector<SCell> m_arrCells;
    std::vector<SCell> m_arrBeginCells;
    bool m_blSolved = false;
    bool m_blMoving = false;
    int32_t m_nMovingControl = -1;
    float m_fProgress = 0.0f;
    CGVec3 m_vStartOffset;
    CGVec2 m_vAnimPos;
    int32_t m_nOverControl = -1;
    TRefPtr<CGBassSound> m_pMoveSound;
    // Steps walked along controls and look-ups of other controls' ends, for the tests' bound.
    int64_t m_nWalkSteps = 0;
};

} // namespace DI20
