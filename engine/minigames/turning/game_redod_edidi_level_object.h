// DI20::CGGameRedodEdidiLevelObject (class id 10003, "Game RedodEdidi"): the rotating-balls puzzle.
// Coloured balls sit in the holes of a hexagon whose middle row holds N balls (N odd, at least 5)
// and whose other rows hold one ball fewer per row away from it. Pointing at a ball whose six
// neighbours all exist highlights that ring; pressing and releasing turns the ring one step
// clockwise (the colours change at once, the pictures slide to their new holes). The puzzle is
// solved when every ball shows the colour of the true arrangement; the test runs only after a
// rotation. In edit mode a press paints the balls under the pointer with the next palette colour.
//
// The balls are N x N records, row-major (row r, column c is record r x N + c); only the used ones
// (inside the hexagon) are drawn, hit and compared. Their colours index the palette of
// CGBallStates, one geometry per picture state (normal, over, over rotate, press).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/geometry_game_level_object.h"
#include "engine/minigames/common/minigame_element.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameRedodEdidiLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10003;

    // One palette colour: the geometry of each picture state.
    class CGBallStates : public TMiniGameElement<CGBallStates> {
    public:
        static constexpr int32_t kKindID = 0;

        // The geometry of the state (borrowed), or null (none, or a state outside 0 to 3).
        CGExpSimpleGeometryR* PeekState(int32_t state) const;
        TRefPtr<CGExpSimpleGeometryR>* StateSlot(int32_t state);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pOver;
        TRefPtr<CGExpSimpleGeometryR> m_pOverRotate;
        TRefPtr<CGExpSimpleGeometryR> m_pPress;

    protected:
        ~CGBallStates() override;
    };

    // Picture states of a ball.
    enum EBallState : int32_t {
        BALL_NORMAL = 0,
        BALL_OVER = 1,
        BALL_OVER_ROTATE = 2,
        BALL_PRESS = 3
    };

    struct SBall {
        bool blUsed = false;
        int32_t nColor = -1;
        int32_t nInitColor = -1;
        int32_t nTrueColor = -1;
        int32_t nState = -1;
        CGVec2 vHome;
        CGVec2 vCur;
        CGVec2 vMoveStart;
        float fProgress = -1.0f;
        bool blMoving = false;
    };

    // The most balls in the middle row: larger counts are refused by the load and lowered by the
    // property.
    static constexpr int32_t kMaxCenterRowBalls = 255;

    CGGameRedodEdidiLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return true; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void Start() override { Init(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;

    // The start routine: the completion cleared, the records rebuilt for N when their count
    // differs, laid out, every ball at its initial colour in its hole.
    void Init();
    // Places the used balls of the hexagon in their holes.
    void Layout();
    // Every used ball's initial (or true) colour becomes its colour.
    void SaveInitMatrix();
    void SaveTrueMatrix();
    // The shuffle button: with balls, the same as SaveInitMatrix.
    void Shuffle();
    // Every used ball at its true colour, solved and completed.
    void Skip() override;
    // Whether the ball at (row, col) has six used neighbours; when it has, they show as over.
    bool IsRotationCenter(int32_t row, int32_t col);
    // Turns the ring around (row, col) one step clockwise (only a rotation centre).
    void Rotate(int32_t row, int32_t col);

    int32_t GetBallCount() const { return static_cast<int32_t>(m_arrBalls.size()); }
    // The record at (row, col), or null outside the grid or the records.
    const SBall* PeekBall(int32_t row, int32_t col) const;
    int32_t GetPressedRow() const { return m_nPressedRow; }
    int32_t GetPressedCol() const { return m_nPressedCol; }
    bool IsSolved() const { return m_blSolved; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fBallsMargin = 8.0f;
    float m_fBallRadius = 32.0f;
    int32_t m_nCenterRowBallsCount = 5;
    float m_fRotationSpeed = 1.75f;
    CGString m_strSndRotateFilename;
    bool m_blRandomInitMode = false;
    int32_t m_nShuffleTimes = 25;
    bool m_blEditMode = false;
    TRefPtr<CGExpSimpleGeometryR> m_pHoleGeometry;

protected:
    ~CGGameRedodEdidiLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    bool OnCommandString(const CGString& command) override;
    bool OnCommand(int32_t command) override;

private:
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    SBall* BallAt(int32_t row, int32_t col);
    // The six neighbours of (row, col) in ring order; false when one lies outside the grid.
    bool Ring(int32_t row, int32_t col, int32_t (&ring)[6]) const;
    // The used ball whose hole lies within the radius of the level point (the last in record
    // order), or -1.
    int32_t FindBallAt(float x, float y) const;
    CGVec2 FieldCentre() const;
    void ClearStates();
    // In play: the press at the level point; in edit mode: paints.
    void Press(float x, float y);
    void Paint(float x, float y);
    void TestSolution();
    void WritePalette(CGRecordWriter& w);
    void ReadPalette(CGRecordReader& r, CGERenderer* renderer, bool build);

    bool m_blSolved = false;
    TRefPtr<CGBassSound> m_pSound;
    int32_t m_nPressedRow = -1;
    int32_t m_nPressedCol = -1;
    std::vector<SBall> m_arrBalls;
    TRefArray<CGBallStates> m_arrBallPalette;
};

} // namespace DI20
