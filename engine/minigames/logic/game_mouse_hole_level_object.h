// DI20::CGGameMouseHoleLevelObject (class id 57): lure a mouse into its hole with a piece of cheese.
// On a grid of open cells and walls the player moves the cheese one cell per command string
// ("left", "right", "up", "down"). Whenever the cheese lies within m_nNorm steps along open cells
// the mouse runs toward it along a shortest path, one cell per 1 / m_fMouseSpeed seconds; out of
// reach it walks home. The mouse stepping onto the finish cell while chasing wins (0xC1); the
// mouse reaching the cheese eats it: the eaten sound plays, the lose events run and the game
// takes no more moves until "reset". In editing mode clicks open and close cells and the grid is
// drawn; otherwise the object draws the cheese and the mouse (running or standing animation).
//
// The search tries a cell's neighbours right, left, down, up; the next step toward a target looks
// up, down, left, right. A mouse speed of 0 or below keeps the mouse where it is.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"

namespace DI20 {

class CGEventArray;
class CGExpSimpleGeometryR;
class CGSpriteAnimation;

struct SMouseHoleCell {
    int32_t nOpen;     // non-zero: the mouse and the cheese may stand here
    int32_t nDistance; // of the last search, -1 unvisited
};

class CGGameMouseHoleLevelObject : public TGameResourceHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 57;

    enum EAction : int32_t {
        Action_Stand = 0,
        Action_Chase = 1,
        Action_Home = 2
    };
    // The largest grid ResizeGrid builds.
    static constexpr int64_t kMaxCells = 1 << 20;

    CGGameMouseHoleLevelObject();

    int32_t GetClassID() override { return 1128; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds and puts the flags back.
    void CleanUp() override;
    CGLevelObject* Clone() override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_blEditingMode; }
    void Start() override;
    void Skip() override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    bool HitTest(float x, float y, float* depth) override { return HitTestOwnBounds(x, y, depth); }
    bool GetBoundingRect(CGRect* out, bool world) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    // Creates both sounds again.
    bool LoadSounds() override;

    // m_nRows x m_nCols walls (none for a negative or too large size).
    void ResizeGrid();
    // The cell index under the level point (may lie outside the cells).
    int32_t CellAt(float x, float y) const;
    // The steps from s to t along open cells within limit (-1 no limit), or -1; with path, the
    // cells from t's neighbour back to s.
    int32_t FindPath(int32_t s, int32_t t, int32_t limit, TValueArray<int32_t>* path);
    // The first neighbour of c (up, down, left, right) at that search distance, or -1.
    int32_t NextCellToward(int32_t c, int32_t distance) const;
    bool StepTowardCheese();
    bool CheckCheeseEaten();
    void SetMouseAction(int32_t action);

    void SetCellOpen(int32_t row, int32_t column, bool open);
    bool IsCellOpen(int32_t index) const;
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.GetCount()); }
    int32_t GetMouseRow() const { return m_nMouseRow; }
    int32_t GetMouseCol() const { return m_nMouseCol; }
    int32_t GetCheeseRow() const { return m_nCheeseRow; }
    int32_t GetCheeseCol() const { return m_nCheeseCol; }
    int32_t GetAction() const { return m_nAction; }
    int32_t GetDirection() const { return m_nDirection; }
    bool IsWon() const { return m_blWon; }
    bool IsCheeseGone() const { return m_blCheeseGone; }
    float GetTimer() const { return m_fTimer; }
    CGBassSound* PeekWrongSound() const { return m_pWrongSnd; }
    CGBassSound* PeekEatenSound() const { return m_pEatenSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGameMouseHoleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // A move of the cheese ("left", "right", "up", "down"), the skip or "reset".
    bool OnCommandString(const CGString& command) override;
    // The cheese geometry, then the mouse's animations.
    SGameResources Resources() override { return {{&m_pCheeseGeometry}, {}, {}}; }
    void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) override;

private:
    // row x m_nCols + column, or -1 outside the index range.
    int32_t Index(int32_t row, int32_t column) const {
        const int64_t v = static_cast<int64_t>(row) * m_nCols + column;
        return v >= 0 && v <= 0x7FFFFFFF ? static_cast<int32_t>(v) : -1;
    }
    SMouseHoleCell* GetCell(int32_t index);
    // Moves the mouse to the cell (index) with its slide from the old one.
    void MoveMouseTo(int32_t index);
    // Faces and moves the mouse one step to the neighbour; false when the speed allows no step.
    bool StepMouse(int32_t next);
    void WriteMedia(CGRecordWriter& w);
    void ReadMedia(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);

    // Tests draw a maze by hand.
    template <class>
    friend struct TStateProbe;

    CGString m_strWrongSndFilename;
    CGString m_strCheeseEatenSndFilename;
    TRefPtr<CGExpSimpleGeometryR> m_pCheeseGeometry;
    float m_fTileWidth = 30.0f;
    float m_fTileHeight = 30.0f;
    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    int32_t m_nStartCheeseRow = 0;
    int32_t m_nStartCheeseCol = 0;
    TRefPtr<CGSpriteAnimation> m_pMouseRunAnim;
    TRefPtr<CGSpriteAnimation> m_pMouseStandAnim;
    float m_fMouseSpeed = 1.0f;
    float m_fMouseStandDelay = 2.0f;
    int32_t m_nStartMouseRow = 0;
    int32_t m_nStartMouseCol = 0;
    int32_t m_nFinishRow = 1;
    int32_t m_nFinishCol = 1;
    int32_t m_nNorm = 7;
    TRefPtr<CGEventArray> m_pOnLoseEvents;
    bool m_blEditingMode = false;

    TRefPtr<CGBassSound> m_pWrongSnd;
    TRefPtr<CGBassSound> m_pEatenSnd;
    int32_t m_nCheeseRow = 0;
    int32_t m_nCheeseCol = 0;
    int32_t m_nAction = Action_Stand;
    int32_t m_nDirection = 0;
    int32_t m_nMouseRow = 0;
    int32_t m_nMouseCol = 0;
    bool m_blWon = false;
    bool m_blCheeseGone = false;
    TValueArray<SMouseHoleCell> m_arrCells;
    CGVec2 m_vSlide;
    float m_fTimer = 0.0f;
    TValueArray<int32_t> m_arrHomePath;
    int32_t m_nPathIndex = 0;
    bool m_blEnteringCheese = false;
    TValueArray<int32_t> m_arrFront;
    TValueArray<int32_t> m_arrNext;
};

} // namespace DI20
