// The mirrored two-hero maze.
#include "engine/minigames/grid_buttons/game_two_mazed_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// The record version WriteGame writes; ReadGame reads the hero block only from version 2 on, and a
// state read is always taken as version 2.
constexpr int32_t kTwoMazedVersion = 2;
// One edit-mode fill per cell kind, indexed by nKind from Cell_Floor (0) to Cell_Marked (5);
// Render only indexes it with kinds in that range.
constexpr uint32_t kCellColours[] = {0x55333333u, 0x55AA3333u, 0x55FFFF00u,
                                     0x5500FF00u, 0x5500FFFFu, 0x550000FFu};

} // namespace

// The tile size is half a cell.
CGGameTwoMazedLevelObject::CGGameTwoMazedLevelObject()
    : CGGridGameLevelObject(u"mg_two_mazed_", Button_Count, 2.0f) {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    // A 600 x 600 game rectangle centred on the object's origin.
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
    // Ids 1 and 2 are what Hero() and ActiveHero() map back to m_heroes[0] and m_heroes[1]; hero 1
    // starts active so the arrows have a hero before Init runs.
    m_heroes[0].nId = 1;
    m_heroes[1].nId = 2;
    m_heroes[0].blActive = true;
}

// The qualified call runs this class's clean-up on destruction, releasing buttons, geometries, the
// move sound and the cells.
CGGameTwoMazedLevelObject::~CGGameTwoMazedLevelObject() {
    CGGameTwoMazedLevelObject::CleanUp();
}

void CGGameTwoMazedLevelObject::CleanUp() {
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
    ReleaseButtons();
    // Nulls each of the six hero looks listed by GeometrySlots.
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        *slot = nullptr;
    ReleaseGameSound(m_pMoveSound);
    m_pSndManager = nullptr;
    // With no cells left, FindCell finds nothing and ReadGame rebuilds the default maze if a
    // record brings none.
    m_arrCells.clear();
}

// The order here (hero 1 normal, over, press, then hero 2) is also the order of the geometries in
// the level record, since WriteGame and ReadGame walk this same list.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameTwoMazedLevelObject::GeometrySlots() {
    return {&m_pGeomHero1Normal, &m_pGeomHero1Over, &m_pGeomHero1Press,
            &m_pGeomHero2Normal, &m_pGeomHero2Over, &m_pGeomHero2Press};
}

bool CGGameTwoMazedLevelObject::LoadSounds() {
    return LoadGameSound(m_pMoveSound, m_strSndMoveFilename);
}

// ---- The grid ----

CGGameTwoMazedLevelObject::SCell* CGGameTwoMazedLevelObject::CellAt(int32_t row, int32_t column) {
    return Grid().At(m_arrCells, row, column);
}

bool CGGameTwoMazedLevelObject::FindCell(int32_t key, int32_t& row, int32_t& column) const {
    // A row-major scan of the working copies (nWork), not the kinds; the first match wins. With 5
    // columns, index 12 gives row 12 / 5 = 2 and column 12 % 5 = 2. With no columns every cell is
    // skipped and the result is false.
    for (size_t i = 0; i < m_arrCells.size(); ++i) {
        if (m_arrCells[i].nWork != key || m_nCols <= 0) continue;
        row = static_cast<int32_t>(static_cast<int64_t>(i) / m_nCols);
        column = static_cast<int32_t>(static_cast<int64_t>(i) % m_nCols);
        return true;
    }
    return false;
}

void CGGameTwoMazedLevelObject::ResetCells() {
    m_arrCells.clear();
    // A negative count leaves the maze empty.
    const int64_t cells = AllowedCellCount(u"CGGameTwoMazedLevelObject::ResetCells", u"maze");
    if (cells < 0) return;
    m_arrCells.reserve(static_cast<size_t>(cells));
    for (int32_t r = 0; r < m_nRows; ++r) {
        for (int32_t c = 0; c < m_nCols; ++c) {
            // Every edge cell is a wall, kind and work alike. For 4 rows x 5 columns, rows 0 and 3
            // and columns 0 and 4 are walls, leaving a 2 x 3 floor inside; with 1 or 2 rows every
            // cell is a wall.
            const bool border = r == 0 || c == 0 || r == m_nRows - 1 || c == m_nCols - 1;
            const int32_t kind = border ? Cell_Wall : Cell_Floor;
            m_arrCells.push_back(SCell{kind, kind});
        }
    }
}

// ---- Heroes ----

CGGameTwoMazedLevelObject::SHero* CGGameTwoMazedLevelObject::Hero(int32_t id) {
    // Any id other than 1 or 2 yields null, which every caller treats as nothing to do.
    return id == 1 ? &m_heroes[0] : id == 2 ? &m_heroes[1] : nullptr;
}

int32_t CGGameTwoMazedLevelObject::ActiveHero() const {
    // Hero 1 wins if both are flagged; 0 after ClearMarks.
    return m_heroes[0].blActive ? 1 : m_heroes[1].blActive ? 2 : 0;
}

void CGGameTwoMazedLevelObject::MoveButtonsToHero(int32_t id) {
    const SHero* hero = Hero(id);
    if (!hero) return;
    // If any arrow button is absent none of them move, so the four always stay together.
    for (CGButton* button : Buttons())
        if (!button) return;
    // Buttons are placed in object-local space (the input handlers subtract m_vPos before
    // forwarding), at depth 0.
    const CGVec2 at = CellCentre(hero->nRow, hero->nCol);
    for (CGButton* button : Buttons())
        button->m_vPos = CGVec3{at.x, at.y, 0.0f};
}

bool CGGameTwoMazedLevelObject::MoveHero(int32_t id, int32_t dr, int32_t dc) {
    SHero* hero = Hero(id);
    if (!hero) return false;
    // The kept bound tests: no right move from column 0, no down move from row 0.
    if ((dc > 0 && hero->nCol == 0) || (dr > 0 && hero->nRow == 0)) return false;
    if ((dc < 0 && hero->nCol >= m_nCols) || (dr < 0 && hero->nRow >= m_nRows)) return false;
    // A missing cell or a wall blocks the move; floor, start, exit and marked cells are all
    // walkable.
    const SCell* target = CellAt(hero->nRow + dr, hero->nCol + dc);
    if (!target || target->nKind == Cell_Wall) return false;
    hero->nRow += dr;
    hero->nCol += dc;
    // The direction is kept as (column step, row step), x before y.
    hero->vDir = CGVec2{static_cast<float>(dc), static_cast<float>(dr)};
    // The sound plays only for a move that happened, so a blocked mirror move is silent.
    PlayGameSound(m_pMoveSound);
    return true;
}

bool CGGameTwoMazedLevelObject::MoveHeroLeft(int32_t id) {
    return MoveHero(id, 0, -1);
}

bool CGGameTwoMazedLevelObject::MoveHeroRight(int32_t id) {
    return MoveHero(id, 0, 1);
}

bool CGGameTwoMazedLevelObject::MoveHeroUp(int32_t id) {
    // Up is a row step of -1, down +1.
    return MoveHero(id, -1, 0);
}

bool CGGameTwoMazedLevelObject::MoveHeroDown(int32_t id) {
    return MoveHero(id, 1, 0);
}

void CGGameTwoMazedLevelObject::ClearMarks() {
    // Clears the active flag of both heroes too, so ActiveHero() returns 0 afterwards and button
    // presses no longer move anyone until a hero is clicked.
    for (SHero& hero : m_heroes)
        hero.blActive = hero.blHover = false;
}

// ---- Completion ----

void CGGameTwoMazedLevelObject::CheckSolved() {
    if (m_blSolved) return;
    int32_t row = 0, column = 0;
    const SHero& a = m_heroes[0];
    const SHero& b = m_heroes[1];
    // Compares the heroes' logical cells, not their drawn positions, and only the first exit found
    // in row-major order counts.
    if (a.nRow != b.nRow || a.nCol != b.nCol || !FindCell(Cell_Exit, row, column)) return;
    if (a.nRow != row || a.nCol != column) return;
    m_blSolved = true;
    // Clearing the rest flag hides the arrows, which Render draws only at rest.
    m_blAtRest = false;
    ClearMarks();
    CompleteGame();
}

void CGGameTwoMazedLevelObject::Skip() {
    if (m_blSolved) return;
    // The game completes even when the maze has no exit; the heroes then stay where they are.
    CompleteGame();
    m_blSolved = true;
    int32_t row = 0, column = 0;
    if (!FindCell(Cell_Exit, row, column)) return;
    for (SHero& hero : m_heroes) {
        hero.nRow = row;
        hero.nCol = column;
        // Drawn positions snap to the exit, and OnTimeUpdate stops gliding once solved.
        hero.vDrawn = CellCentre(row, column);
    }
    m_blAtRest = false;
    ClearMarks();
}

void CGGameTwoMazedLevelObject::Init() {
    // Working copies return to the stored kinds first, because the start and exit searches read
    // nWork.
    for (SCell& cell : m_arrCells)
        cell.nWork = cell.nKind;
    int32_t row = 0, column = 0;
    if (FindCell(Cell_Start1, row, column)) {
        m_heroes[0].nRow = row;
        m_heroes[0].nCol = column;
        m_heroes[0].vDrawn = CellCentre(row, column);
        // Only hero 1's start places the arrows, matching hero 1 becoming active below; a hero
        // whose start is missing keeps its previous cell.
        MoveButtonsToHero(1);
    }
    if (FindCell(Cell_Start2, row, column)) {
        m_heroes[1].nRow = row;
        m_heroes[1].nCol = column;
        m_heroes[1].vDrawn = CellCentre(row, column);
    }
    ClearCompletion();
    m_blSolved = false;
    m_heroes[0].blActive = true;
    m_heroes[1].blActive = false;
}

// ---- The glide ----

int32_t CGGameTwoMazedLevelObject::GlideStep() const {
    // A non-finite speed counts as 1 and a non-finite tile width as 0; both are truncated toward
    // zero.
    const double speed = std::isfinite(m_fSpeed) ? std::trunc(static_cast<double>(m_fSpeed)) : 1.0;
    const double width =
        std::isfinite(m_vTileSize.x) ? std::trunc(std::fabs(static_cast<double>(m_vTileSize.x))) : 0.0;
    if (speed < 1.0) return 1;
    // A width past 1e9 is treated as 0, which every step divides, so the (capped) speed is
    // returned unchanged.
    const int64_t w = width > 1e9 ? 0 : static_cast<int64_t>(width);
    // Counts down from the speed to the first divisor of the width. Speed 6 with width 50 gives 5
    // (50 % 6 = 2, 50 % 5 = 0); with width 49 nothing from 6 to 2 divides, so the step is 1.
    for (int64_t s = speed > 1e6 ? 1000000 : static_cast<int64_t>(speed); s > 1; --s)
        if (w % s == 0) return static_cast<int32_t>(s);
    return 1;
}

bool CGGameTwoMazedLevelObject::Glide(SHero& hero, float step) {
    const CGVec2 centre = CellCentre(hero.nRow, hero.nCol);
    bool moving = false;
    // Each axis moves on its own, y before x, so a move along one axis leaves the other untouched
    // once it is on target.
    float* drawn[2] = {&hero.vDrawn.y, &hero.vDrawn.x};
    const float target[2] = {centre.y, centre.x};
    for (int i = 0; i < 2; ++i) {
        float& d = *drawn[i];
        if (d == target[i]) continue;
        moving = true;
        // Towards the centre, ending on it: a step that does not divide the way, or a direction
        // left behind by a turn in mid-glide, never carries the hero past it.
        const float way = target[i] - d;
        // A non-finite drawn coordinate snaps straight onto the centre. Example: drawn x 0, target
        // 50, step 5 reaches the centre after ten updates.
        if (!std::isfinite(d) || std::fabs(way) <= step)
            d = target[i];
        else
            d += way > 0.0f ? step : -step;
    }
    return moving;
}

int32_t CGGameTwoMazedLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    // Nothing glides once solved, so Skip's snapped positions stay as set.
    if (result != 0 || m_blSolved) return result;
    const int32_t step = GlideStep();
    // The divisor found is written back into m_fSpeed and so into the record; a speed of 6 with a
    // 50-wide tile is stored as 5 from the first update on.
    m_fSpeed = static_cast<float>(step);
    m_blAtRest = true;
    for (SHero& hero : m_heroes)
        if (Glide(hero, static_cast<float>(step)) && hero.blActive) m_blAtRest = false;
    if (m_blAtRest) CheckSolved();
    return result;
}

// ---- Input ----

bool CGGameTwoMazedLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    for (CGButton* button : Buttons())
        if (button) button->OnMouseLeave(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameTwoMazedLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    // Hover is recomputed from scratch on each move; when both heroes share the cell only hero 1
    // is marked.
    m_heroes[0].blHover = m_heroes[1].blHover = false;
    int32_t row = 0, column = 0;
    if (GridCellUnder(x, y, row, column)) {
        for (SHero& hero : m_heroes) {
            if (hero.nRow == row && hero.nCol == column) {
                hero.blHover = true;
                break;
            }
        }
    }
    for (CGButton* button : Buttons())
        if (button) button->OnMouseOver(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameTwoMazedLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    if (m_blEditMode) {
        int32_t row = 0, column = 0;
        SCell* cell = GridCellUnder(x, y, row, column) ? CellAt(row, column) : nullptr;
        if (!cell) return true;
        // Kinds 0 to 5 step from the working value, so after Init a start-2 cell (3) becomes an
        // exit (4); a kind outside that range resets kind and work to floor.
        if (cell->nKind >= Cell_Floor && cell->nKind <= Cell_Marked) {
            cell->nWork += 1;
            cell->nKind = cell->nWork;
        } else {
            cell->nKind = cell->nWork = 0;
        }
        if (cell->nWork > Cell_Marked) cell->nWork = 0;
        return true;
    }
    // Outside edit mode the press only goes to the buttons; moves are decided on release.
    for (CGButton* button : Buttons())
        if (button) button->OnMouseLBtnDown(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameTwoMazedLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    int32_t row = 0, column = 0;
    // A release outside the grid is ignored entirely, buttons included.
    if (!GridCellUnder(x, y, row, column)) return true;
    int32_t active = 0;
    // A release on a hero's cell makes that hero active (hero 1 first if both stand there) and
    // brings the arrows to it.
    for (int32_t i = 0; i < 2 && !active; ++i) {
        if (m_heroes[i].nRow != row || m_heroes[i].nCol != column) continue;
        active = i + 1;
        m_heroes[i].blActive = true;
        m_heroes[1 - i].blActive = false;
        MoveButtonsToHero(active);
    }
    if (!active) active = ActiveHero();
    const int32_t other = active == 1 ? 2 : 1;
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    // Buttons are asked in this order and the first that reports the release handles it alone;
    // later buttons are not told.
    for (int32_t which : {Button_Left, Button_Down, Button_Up, Button_Right}) {
        CGButton* button = m_pButtons[which];
        if (!button || !button->OnMouseLBtnUp(lx, ly, flags)) continue;
        // With no active hero the press is consumed without moving anyone.
        if (!active) break;
        bool moved = false;
        switch (which) {
            case Button_Left:
                moved = MoveHeroLeft(active);
                // Left and right move the other hero mirror-wise, up and down the same way; the
                // other hero moves even when the active one is blocked.
                MoveHeroRight(other);
                break;
            case Button_Down:
                moved = MoveHeroDown(active);
                MoveHeroDown(other);
                break;
            case Button_Up:
                moved = MoveHeroUp(active);
                MoveHeroUp(other);
                break;
            default:
                moved = MoveHeroRight(active);
                MoveHeroLeft(other);
                break;
        }
        // The arrows follow only a successful move of the active hero.
        if (moved) MoveButtonsToHero(active);
        break;
    }
    return true;
}

// ---- Drawing and resources ----

bool CGGameTwoMazedLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetAlpha();
    if (m_blEditMode) {
        for (int32_t r = 0; r < m_nRows; ++r) {
            for (int32_t c = 0; c < m_nCols; ++c) {
                const SCell* cell = CellAt(r, c);
                if (!cell || cell->nKind < Cell_Floor || cell->nKind > Cell_Marked) continue;
                const CGVec2 at = CellCentre(r, c);
                // Each edit cell is filled to 90 percent of its half-size around the cell centre.
                const float hw = 0.9f * m_vTileSize.x, hh = 0.9f * m_vTileSize.y;
                renderer->DrawTexturedRect(nullptr, CGRect{at.x - hw, at.y - hh, at.x + hw, at.y + hh, 0.0f},
                                           kCellColours[cell->nKind], 0.0f, 0.0f, 1.0f, 1.0f);
            }
        }
        // Edit mode returns after the cell map, so heroes and arrows are not drawn there; the pop
        // matches the push above.
        renderer->PopWorldMatrix();
        return true;
    }
    CGExpSimpleGeometryR* const looks[2][3] = {{m_pGeomHero1Over, m_pGeomHero1Press, m_pGeomHero1Normal},
                                               {m_pGeomHero2Over, m_pGeomHero2Press, m_pGeomHero2Normal}};
    for (int32_t i = 0; i < 2; ++i) {
        const SHero& hero = m_heroes[i];
        // Hover takes precedence, then the active hero shows its press look, else the normal look.
        CGExpSimpleGeometryR* g = hero.blHover ? looks[i][0] : hero.blActive ? looks[i][1] : looks[i][2];
        RenderGeometryAt(renderer, g, CGVec3{hero.vDrawn.x, hero.vDrawn.y, 0.0f}, -1.0f);
    }
    // The arrows show only while the active hero rests and the game is unsolved.
    if (m_blAtRest) {
        for (int32_t which : {Button_Down, Button_Up, Button_Left, Button_Right})
            if (m_pButtons[which]) m_pButtons[which]->Render(renderer, alpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameTwoMazedLevelObject)

void CGGameTwoMazedLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteVersion(w, state, kTwoMazedVersion);
    WriteGridHead(w, m_strSndMoveFilename, m_blSolved);
    // The speed is written after the grid head and before the geometries; ReadGame must read in
    // exactly this order.
    w.WriteFloat(m_fSpeed);
    WriteLevelGeometries(w, state, GeometrySlots());
    WriteButtons(w, state);
    // Each cell is two 32-bit words, kind then work, matching the 8-byte entries ReadGame expects.
    WriteGridCells(w, m_arrCells, [&](const SCell& cell) {
        w.WriteInt32(cell.nKind);
        w.WriteInt32(cell.nWork);
    });
    for (const SHero& hero : m_heroes) {
        w.WriteInt32(hero.nId);
        w.WriteInt32(hero.nRow);
        w.WriteInt32(hero.nCol);
        w.WriteVec2(hero.vDir);
        w.WriteVec2(hero.vDrawn);
        w.WriteBool8(hero.blActive);
        w.WriteBool8(hero.blHover);
        // Two pad bytes round each hero out to 32 bytes: three words, two 2D vectors and two
        // flags.
        w.WriteByte(0);
        w.WriteByte(0);
    }
}

void CGGameTwoMazedLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                         bool createResources) {
    int32_t version = r.ReadInt32();
    // State records always carry the hero block, whatever version word they hold.
    if (state) version = kTwoMazedVersion;
    ReadGridHead(r, m_strSndMoveFilename, m_blSolved, false);
    m_fSpeed = r.ReadFloat();
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    ReadButtons(r, state, renderer, createResources);
    ReadGridCells(r, r.ReadListCount(8), m_arrCells, [&](SCell& cell) {
        cell.nKind = r.ReadInt32();
        cell.nWork = r.ReadInt32();
    });
    // Older level records leave the heroes as they were, so Init has to place them.
    if (version >= 2) {
        for (SHero& hero : m_heroes) {
            hero.nId = r.ReadInt32();
            hero.nRow = r.ReadInt32();
            hero.nCol = r.ReadInt32();
            hero.vDir = r.ReadVec2();
            hero.vDrawn = r.ReadVec2();
            hero.blActive = r.ReadBool8();
            hero.blHover = r.ReadBool8();
            r.ReadByte();
            r.ReadByte();
        }
    }
    // A failed read stops here, without moving the arrows, loading sounds or rebuilding the cells.
    if (!r.Ok()) return;
    // The arrows stand on the hero they move (hero 1 when the record marks neither active).
    if (version >= 2 || state) MoveButtonsToHero(ActiveHero() == 2 ? 2 : 1);
    // The move sound is reloaded from the filename just read.
    LoadSounds();
    // A record with no cells gets the default walled maze for the read rows and columns.
    if (m_arrCells.empty()) ResetCells();
}

// ---- Properties ----

namespace {
using TM = CGGameTwoMazedLevelObject;
} // namespace

// Changing rows or columns through these rows calls ResetCells, which discards the maze, and both
// sides together are held to kMaxCells cells.
constinit const CGParamRow CGGameTwoMazedLevelObject::s_paramRows[] = {
    ParamSection(u"Game Two Mazed"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&TM::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&TM::m_rcGame>(),
    MiniGameGridSideRow<&TM::m_nRows, &TM::m_nCols, &TM::ResetCells, TM::kMaxCells>(u"m_nRows",
                                                                                    u"Rows Count"),
    MiniGameGridSideRow<&TM::m_nCols, &TM::m_nRows, &TM::ResetCells, TM::kMaxCells>(u"m_nCols",
                                                                                    u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&TM::m_vTileSize>(),
    GameGeometryRow<&TM::m_pGeomHero1Normal>(u"m_pGeomHero1Normal", u"Geometry Hero 1 Normal"),
    GameGeometryRow<&TM::m_pGeomHero1Over>(u"m_pGeomHero1Over", u"Geometry Hero 1 Over"),
    GameGeometryRow<&TM::m_pGeomHero1Press>(u"m_pGeomHero1Press", u"Geometry Hero 1 Press"),
    GameGeometryRow<&TM::m_pGeomHero2Normal>(u"m_pGeomHero2Normal", u"Geometry Hero 2 Normal"),
    GameGeometryRow<&TM::m_pGeomHero2Over>(u"m_pGeomHero2Over", u"Geometry Hero 2 Over"),
    GameGeometryRow<&TM::m_pGeomHero2Press>(u"m_pGeomHero2Press", u"Geometry Hero 2 Press"),
    GameButtonRow<TM::Button_Left>(u"m_pBtnLeft", u"Button Left"),
    GameButtonRow<TM::Button_Right>(u"m_pBtnRight", u"Button Right"),
    GameButtonRow<TM::Button_Up>(u"m_pBtnUp", u"Button Up"),
    GameButtonRow<TM::Button_Down>(u"m_pBtnDown", u"Button Down"),
    MiniGameSoundRow<&TM::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename"),
    ParamRow(u"m_fSpeed", EPT_FLOAT, u"Move Speed").Member<&TM::m_fSpeed>(),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&TM::m_blEditMode>(),
    MiniGameCommandRow<&TM::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&TM::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Two Mazed"),
};
// Rows not found here are looked up in the base level object's table.
constinit const CGParamTable CGGameTwoMazedLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
