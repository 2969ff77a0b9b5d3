// DI20::CGGameRotateMatchLevelObject (class id 10023, "Game Rotate Matrix & Match"): a square board
// of N x N cells centred on m_vPos that the player turns a quarter at a time. A cell is empty, a
// wall, a fixed tile or a loose tile. A release left of the game's vertical centre turns the board
// counter-clockwise, on or right of it clockwise; when the turn has run its time the cells are
// turned in the store, the loose tiles fall into the empty cells below them (drawn from where they
// were, accelerating), and once every falling tile has landed each group of four or more loose
// tiles touching through a side freezes into fixed tiles. One update after that match step the
// game is solved when no loose tile is left (0xC1 as available). Two gears and the board frame turn
// with the board; an arrow and an animated cursor show which way a release would turn it.
//
// Commands: DoSkip, "skip_btn" / "btn_skip" show the solved layout; "reset" / "btn_reset" bring the
// initial layout back unless solved (any case; a text-less command skips). In edit mode a press on
// a cell steps its type 0 -> 1 -> 2 -> 3 -> 0.
//
// The level record carries the whole run-time state (state, turn time, offsets, board angle), so a
// saved game resumes in the middle of a move too.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"

#include <vector>

namespace DI20 {

class CGBassSound;
class CGExpSimpleGeometryR;
class CGSpriteAnimation;

// A stack of cell coordinates whose nodes come from a pool of its own: blocks of 16 nodes, kept
// until destruction. Clear returns every node to the pool without freeing memory, so a matching
// pass allocates nothing once the pool is large enough.
class CGCellStack {
public:
    struct SNode {
        int32_t nColumn;
        int32_t nRow;
        SNode* pNext;
    };
    static constexpr int32_t kBlockNodes = 16;

    CGCellStack() = default;
    ~CGCellStack();
    CGCellStack(const CGCellStack&) = delete;
    CGCellStack& operator=(const CGCellStack&) = delete;

    void Push(int32_t column, int32_t row);
    // Takes the top node off (false when empty).
    bool Pop(int32_t& column, int32_t& row);
    void Clear();

    int32_t GetCount() const { return m_nCount; }
    // The top node; follow pNext downwards.
    const SNode* PeekTop() const { return m_pTop; }
    int32_t GetBlockCount() const { return m_nBlocks; }

private:
    struct SBlock {
        SNode arrNodes[kBlockNodes];
        SBlock* pNext;
    };

    SNode* m_pTop = nullptr;
    SNode* m_pFree = nullptr;
    SBlock* m_pBlocks = nullptr;
    int32_t m_nCount = 0;
    int32_t m_nBlocks = 0;
};

class CGGameRotateMatchLevelObject : public CGGeometryGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10023;

    enum ECellType : uint8_t {
        Cell_Empty = 0,
        Cell_Wall = 1,
        Cell_Fixed = 2,
        Cell_Loose = 3
    };
    enum EState : int32_t {
        State_Idle = 0,
        State_Solved = 1,
        State_TurnCCW = 2,
        State_TurnCW = 3,
        State_Dropping = 4,
        State_Matched = 5
    };
    // One cell: its type now, at start and in the solved layout; the matching pass's mark; the
    // drawing offset of a loose tile (dy < 0 while it falls).
    struct SCell {
        uint8_t nType;
        uint8_t nInitType;
        uint8_t nTrueType;
        uint8_t nVisited;
        float fDx;
        float fDy;
    };
    // The largest board made (N x N cells); a larger size is refused.
    static constexpr int64_t kMaxCells = 65536;

    CGGameRotateMatchLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds (the common clean-up is not run).
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    bool IsAlive() override { return true; }
    void Start() override { Restart(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    void Skip() override;
    bool LoadSounds() override;

    // The cell at (row, column), or null outside the board or beyond the stored cells.
    SCell* GetCell(int32_t row, int32_t column);
    // The centre of cell (row, column) in the game's space.
    CGVec2 GetCellCentre(int32_t row, int32_t column) const;
    // The cell under a scene point (truncated towards zero); false off the board.
    bool CellFromPoint(float x, float y, int32_t& row, int32_t& column) const;
    // N x N empty cells (all three layouts); false, with the store empty, for a size out of range.
    bool ResizeBoard();
    // The first step of a move: the turn towards direction (-1 counter-clockwise, 1 clockwise).
    void BeginTurn(int32_t direction);
    // The turn done: the store turned, the tiles moved down to fall, the drop begun.
    void EndTurn();
    void RotateCounterClockwise();
    void RotateClockwise();
    // The cells of the start cell's type joined to it through sides, each once, into the group
    // stack (empty for a missing or visited start cell); every visited mark is 0 afterwards.
    void FindGroup(int32_t row, int32_t column);
    // Every group of loose tiles of the minimum size or more freezes; then the matched state.
    void FixGroups();
    // Solved when no loose tile is left (nothing when already solved).
    void CheckWin();
    // The initial layout, idle, the completion cleared.
    void Restart();
    void SaveInitState();
    void SaveTrueState();

    int32_t GetState() const { return m_nState; }
    int32_t GetHoverDirection() const { return m_nHoverDirection; }
    float GetBoardAngle() const { return m_fBoardAngle; }
    float GetTurnTime() const { return m_fTurnTime; }
    float GetDropSpeed() const { return m_fDropSpeed; }
    int32_t GetMinGroup() const { return m_nMinGroup; }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }
    const CGCellStack& PeekGroup() const { return m_Group; }
    const CGCellStack& PeekWork() const { return m_Work; }
    CGBassSound* PeekRotateSound() const { return m_pSndRotate; }
    CGBassSound* PeekFixSound() const { return m_pSndFixTile; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndRotateMtrxFilename;
    CGString m_strSndFixTileFilename;
    bool m_blEditMode = false;
    float m_fDropAccel = 3000.0f;
    float m_fRotateTime = 0.8f;
    float m_fRotateFactorGear_1 = 1.0f;
    float m_fRotateFactorGear_2 = 1.0f;
    CGVec2 m_vPosGear_1{-220.0f, 170.0f};
    CGVec2 m_vPosGear_2{220.0f, 170.0f};
    TRefPtr<CGExpSimpleGeometryR> m_pGeomGear_1;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomGear_2;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellStatic;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCellMovable;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomMtrxBase;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomArrowLeft;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomArrowRight;
    TRefPtr<CGSpriteAnimation> m_pAnimCursorLeft;
    TRefPtr<CGSpriteAnimation> m_pAnimCursorRight;
    int32_t m_nMatrixSize = 6;
    CGVec2 m_vTileSize{70.0f, 70.0f};

protected:
    ~CGGameRotateMatchLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    // The drop of one update; runs the match step once every falling tile has landed.
    void Drop(float dt);
    // Loose tiles with an empty cell below fall one cell per pass (at most N passes).
    void ApplyGravity();
    // The rows of the board that the store holds.
    int32_t StoredRows() const;
    // Exchanges what moves with a tile between two cells (type, mark, offsets).
    static void SwapContent(SCell& a, SCell& b);
    void ClearVisited();
    void RaiseSolved();
    void ReleaseAnimations();

    TRefPtr<CGBassSound> m_pSndRotate;
    TRefPtr<CGBassSound> m_pSndFixTile;
    int32_t m_nMinGroup = 4;
    int32_t m_nHoverDirection = 0;
    int32_t m_nState = State_Idle;
    float m_fDropSpeed = 0.0f;
    float m_fTurnTime = 0.0f;
    float m_fBoardAngle = 0.0f;
    std::vector<SCell> m_arrCells;
    CGCellStack m_Group;
    CGCellStack m_Work;
};

} // namespace DI20
