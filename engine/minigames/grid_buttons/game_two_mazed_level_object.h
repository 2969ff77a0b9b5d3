// DI20::CGGameTwoMazedLevelObject (class id 10025): two heroes in one maze of rows x columns cells
// centred on m_vPos (m_vTileSize is half a cell). Four arrow buttons stand on the active hero's
// cell; a press moves the active hero one cell and, at once, the other hero: up and down the same
// way, left and right mirror-wise. Walls (kind 1) and the grid's edge stop a hero. A click on a
// hero's cell makes it the active one. Heroes glide to their cells by a whole step per update; the
// arrows show while the active hero rests. Both heroes resting on the exit (kind 4) complete the
// game (0xC1 as available). Commands: DoSkip, "skip_btn" / "btn_skip" put both heroes on the exit;
// "reset" / "btn_reset" start again (any case; a text-less command matches). In edit mode clicks
// step a cell's kind and the cell map is drawn instead of the heroes.
//
// The glide step is the largest whole number up to the speed (at least 1) that divides the tile
// width, and a glide always ends on the cell centre. The level record carries the maze, both
// heroes and the solved flag, so a saved game resumes where it was, the arrows on the active hero.
#pragma once

#include "engine/minigames/common/grid_game_level_object.h"

#include <vector>

namespace DI20 {

class CGBassSound;
class CGButton;
class CGExpSimpleGeometryR;

class CGGameTwoMazedLevelObject : public CGGridGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10025;

    enum ECell : int32_t {
        Cell_Floor = 0,
        Cell_Wall = 1,
        Cell_Start1 = 2,
        Cell_Start2 = 3,
        Cell_Exit = 4,
        Cell_Marked = 5
    };
    struct SCell {
        int32_t nKind;
        int32_t nWork;
    };
    // The 32-byte hero block of the record.
    struct SHero {
        int32_t nId;
        int32_t nRow;
        int32_t nCol;
        CGVec2 vDir;
        CGVec2 vDrawn;
        bool blActive;
        bool blHover;
    };
    CGGameTwoMazedLevelObject();

    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Releases what the game holds (the common clean-up is not run).
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override { Init(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    void Skip() override;
    bool LoadSounds() override;

    // Hero id 1 or 2 (any other id does nothing); true when the hero moved.
    bool MoveHeroLeft(int32_t id);
    bool MoveHeroRight(int32_t id);
    bool MoveHeroUp(int32_t id);
    bool MoveHeroDown(int32_t id);
    void MoveButtonsToHero(int32_t id);
    // The first cell whose working copy is key (row-major); false when there is none.
    bool FindCell(int32_t key, int32_t& row, int32_t& column) const;
    void CheckSolved();
    void Init() override;
    // rows x columns cells, the border walls, the inside floor; the heroes stay.
    void ResetCells();

    bool IsSolved() const override { return m_blSolved; }
    bool IsAtRest() const { return m_blAtRest; }
    const SHero& PeekHero(int32_t id) const { return m_heroes[id == 2 ? 1 : 0]; }
    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }
    SCell* CellAt(int32_t row, int32_t column);
    int32_t GetCellCount() const { return static_cast<int32_t>(m_arrCells.size()); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fSpeed = 6.0f;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero1Normal;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero1Over;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero1Press;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero2Normal;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero2Over;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomHero2Press;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;

protected:
    ~CGGameTwoMazedLevelObject() override;
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    SHero* Hero(int32_t id);
    // The id of the active hero (hero 1 first), 0 when neither is.
    int32_t ActiveHero() const;
    bool MoveHero(int32_t id, int32_t dr, int32_t dc);
    void ClearMarks();
    // The glide step (see the class) and the glide of one hero; true when it still moves.
    int32_t GlideStep() const;
    bool Glide(SHero& hero, float step);

    std::vector<SCell> m_arrCells;
    SHero m_heroes[2] = {};
    TRefPtr<CGBassSound> m_pMoveSound;
    bool m_blSolved = false;
    bool m_blAtRest = true;
};

} // namespace DI20
