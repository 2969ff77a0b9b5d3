// DI20::CGReleaseBrickLevelObject (class id 10006, "Release Brick Level Object"): a sliding-block
// puzzle. Bricks of one or more cells lie in a grid without margins, each horizontal or vertical;
// a dragged brick moves along its own axis only, follows the cursor within its free run and
// commits a cell as soon as its offset passes half a cell. The puzzle is solved in the drag step
// in which the main brick (the first of the list) covers the finish cell.
//
// A brick's length comes from its type in the palette; a brick whose type is missing or whose
// length is 0 or less covers no cell. Hidden bricks still block; they cannot be taken.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/cell_matrix.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGReleaseBrickLevelObject : public CGCellMatrixLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10006;

    class CBrickType : public TMiniGameElement<CBrickType> {
    public:
        static constexpr int32_t kKindID = 0;
        CBrickType() = default;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nLength = 0;
        TRefPtr<CGExpSimpleGeometryR> m_pGeom; // drawn centred on the brick

    protected:
        ~CBrickType() override;
    };

    class CBrick : public TMiniGameElement<CBrick> {
    public:
        static constexpr int32_t kKindID = 0;
        CBrick() = default;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nType = 0;
        bool m_blVertical = false;
        bool m_blVisible = true;
        bool m_blWantUI = true;
        int32_t m_nCellPosX = 0;
        int32_t m_nCellPosY = 0;
        // The offset along the axis while dragged (positive right or down).
        float m_fCellPosDelta = 0.0f;
        int32_t m_nInitCellPosX = 0;
        int32_t m_nInitCellPosY = 0;
        int32_t m_nTrueCellPosX = 0;
        int32_t m_nTrueCellPosY = 0;

    protected:
        ~CBrick() override = default;
    };

    CGReleaseBrickLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    // Unsolved: every brick on its solution cell, solved. No sound.
    void Skip() override;

    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;

    // The cell size, unsolved, no drag, every brick on its initial cell.
    void InitGame() override;
    // Every brick's current cell stored as its initial (or solution) cell.
    void SaveInitData();
    void SaveTrueData();
    // Appends a palette entry (one reference kept by the palette); its index.
    int32_t AddBrickType(int32_t length, CGExpSimpleGeometryR* geometry);
    // Appends a brick of a type, first cell (x, y) initially and in the solution (tx, ty).
    CBrick* AddBrick(int32_t type, bool vertical, int32_t x, int32_t y, int32_t tx, int32_t ty);

    // The length of a brick's type, or -1 without one.
    int32_t BrickLength(const CBrick& brick) const;
    // The first brick covering a cell, or null.
    CBrick* BrickAtCell(int32_t column, int32_t row) const;
    CBrick* BrickAt(float x, float y);
    CBrick* GetBrick(int32_t i) const { return m_arrBicks.GetAt(static_cast<uint32_t>(i)); }
    CBrick* PeekDragged() const { return m_pDragged; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nFinishCellX = 0;
    int32_t m_nFinishCellY = 0;
    TRefArray<CBrickType> m_arrBickPalette;
    TRefArray<CBrick> m_arrBicks;

protected:
    ~CGReleaseBrickLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void ClearBoard() override;
    bool OnCommandString(const CGString& command) override;
    GameGeometrySlots GeometrySlots() override;
    GameParticleSlots ParticleSlots() override { return {}; }
    void OnStateRead() override { InitGame(); }

private:
    // Commits whole cells of the dragged brick's offset (see the class).
    void ApplyDrag();
    // Applies the drag, snaps the brick onto its cell and lets it go.
    void EndDrag();
    void CheckWin();
    bool EndDragAndRelease();
    // Whether a brick covers cells of the grid only (the drag arithmetic then stays in range).
    bool RunInGrid(const CBrick& brick) const;
    static bool IsBricks(const char16_t* name);

    TRefPtr<CBrick> m_pDragged;
    float m_fLastX = 0.0f;
    float m_fLastY = 0.0f;
};

} // namespace DI20
