// The sliding-block puzzle.
#include "engine/minigames/cell_matrix/release_brick_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <climits>
#include <cmath>

namespace DI20 {

namespace {
// Version 2 added the per-brick movable flag; ReadGame reads that flag from level records of
// version 2 or later and sets it to true for older ones.
constexpr int32_t kRecordVersion = 2;
using CBrick = CGReleaseBrickLevelObject::CBrick;
using CBrickType = CGReleaseBrickLevelObject::CBrickType;
} // namespace

// ---- Elements ----

CBrickType::~CBrickType() {
    // The type clears its geometry and then drops its own reference.
    if (m_pGeom) m_pGeom->Clear();
    m_pGeom = nullptr;
}

// Editor rows for a palette entry: its length in cells and its geometry slot.
constinit const CGParamRow CBrickType::s_paramRows[] = {
    ParamRow(u"m_nLength", EPT_INT, u"Length (in cells)").Member<&CBrickType::m_nLength>(),
    GameGeometryRow<&CBrickType::m_pGeom>(u"m_pGeom", u"Geometry"),
};
constinit const CGParamTable CBrickType::s_paramTable = ParamTable(s_paramRows, nullptr);

// Editor rows for one brick; the names are the member names that the editor and the array code
// address.
constinit const CGParamRow CBrick::s_paramRows[] = {
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&CBrick::m_blVisible>(),
    ParamRow(u"m_blWantUI", EPT_BOOL, u"Movable").Member<&CBrick::m_blWantUI>(),
    ParamRow(u"m_nType", EPT_INT, u"Type").Member<&CBrick::m_nType>(),
    ParamRow(u"m_blVertical", EPT_BOOL, u"Vertical").Member<&CBrick::m_blVertical>(),
    ParamRow(u"m_nCellPosX", EPT_INT, u"CellPosX").Member<&CBrick::m_nCellPosX>(),
    ParamRow(u"m_nCellPosY", EPT_INT, u"CellPosY").Member<&CBrick::m_nCellPosY>(),
    ParamRow(u"m_fCellPosDelta", EPT_FLOAT, u"CellPosDelta").Member<&CBrick::m_fCellPosDelta>(),
    ParamRow(u"m_nInitCellPosX", EPT_INT, u"Init CellPosX").Member<&CBrick::m_nInitCellPosX>(),
    ParamRow(u"m_nInitCellPosY", EPT_INT, u"Init CellPosY").Member<&CBrick::m_nInitCellPosY>(),
    ParamRow(u"m_nTrueCellPosX", EPT_INT, u"True CellPosX").Member<&CBrick::m_nTrueCellPosX>(),
    ParamRow(u"m_nTrueCellPosY", EPT_INT, u"True CellPosY").Member<&CBrick::m_nTrueCellPosY>(),
};
constinit const CGParamTable CBrick::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGReleaseBrickLevelObject::CGReleaseBrickLevelObject() : CGCellMatrixLevelObject(kClassID, u"releasebrick_") {
    // No per-tick update.
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameDoneFlags);
    // By default the board is centred at (512, 384). Its game rect is 420 units square around that
    // point, so Render's half sizes w2 and h2 are both 210.
    m_vPos = CGVec3{512.0f, 384.0f, 0.0f};
    m_rcGame = CGRect{-210.0f, -210.0f, 210.0f, 210.0f, 0.0f};
    // The default grid is 6 by 6 cells.
    m_dwNumColumns = 6;
    m_dwNumRows = 6;
}

CGReleaseBrickLevelObject::~CGReleaseBrickLevelObject() {
    // Releases the drag reference before the brick array goes away with the object.
    m_pDragged = nullptr;
}

void CGReleaseBrickLevelObject::ClearBoard() {
    // The drag reference is dropped first so that it never points at a brick from the list being
    // released.
    m_pDragged = nullptr;
    m_arrBicks.ReleaseAll();
    m_arrBickPalette.ReleaseAll();
}

// Builds one slot per non-null palette entry, each pointing at that type's geometry; bricks hold
// no geometry of their own.
GameGeometrySlots CGReleaseBrickLevelObject::GeometrySlots() {
    GameGeometrySlots slots;
    for (uint32_t i = 0; i < m_arrBickPalette.GetCount(); ++i)
        if (CBrickType* type = m_arrBickPalette.GetAt(i)) slots.push_back(&type->m_pGeom);
    return slots;
}

int32_t CGReleaseBrickLevelObject::AddBrickType(int32_t length, CGExpSimpleGeometryR* geometry) {
    const int32_t index = SMiniGameArrayOps<CBrickType>::Add(m_arrBickPalette);
    // Returns -1 when the array refused the new element.
    if (index < 0) return -1;
    CBrickType* type = m_arrBickPalette.GetAt(static_cast<uint32_t>(index));
    type->m_nLength = length;
    type->m_pGeom.Reset(geometry);
    return index;
}

// Both the current and the initial cell are set to (x, y), and the solution cell to (tx, ty). The
// type is not checked here; a type outside the palette makes BrickLength give -1, so the brick
// covers no cell.
CBrick* CGReleaseBrickLevelObject::AddBrick(int32_t type, bool vertical, int32_t x, int32_t y, int32_t tx,
                                            int32_t ty) {
    const int32_t index = SMiniGameArrayOps<CBrick>::Add(m_arrBicks);
    if (index < 0) return nullptr;
    CBrick* b = m_arrBicks.GetAt(static_cast<uint32_t>(index));
    b->m_nType = type;
    b->m_blVertical = vertical;
    b->m_nCellPosX = b->m_nInitCellPosX = x;
    b->m_nCellPosY = b->m_nInitCellPosY = y;
    b->m_nTrueCellPosX = tx;
    b->m_nTrueCellPosY = ty;
    return b;
}

// ---- The grid ----

int32_t CGReleaseBrickLevelObject::BrickLength(const CBrick& brick) const {
    // Checks the type index against the palette. For example, with 3 types a brick of type 3 or -1
    // gets -1.
    if (brick.m_nType < 0 || static_cast<uint32_t>(brick.m_nType) >= m_arrBickPalette.GetCount()) return -1;
    const CBrickType* type = m_arrBickPalette.GetAt(static_cast<uint32_t>(brick.m_nType));
    return type ? type->m_nLength : -1;
}

// Scans bricks in list order, and the first brick covering the cell wins. Example: a horizontal
// brick at (2, 1) of length 3 covers columns 2 to 4 of row 1; column 5 fails because 5 < 2 + 3 is
// false.
CBrick* CGReleaseBrickLevelObject::BrickAtCell(int32_t column, int32_t row) const {
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        CBrick* b = m_arrBicks.GetAt(i);
        const int32_t length = b ? BrickLength(*b) : -1;
        if (length <= 0) continue;
        // 64-bit ends: a first cell near the int range does not wrap.
        const int64_t x = b->m_nCellPosX, y = b->m_nCellPosY;
        if (b->m_blVertical ? column == x && y <= row && row < y + length
                            : row == y && x <= column && column < x + length)
            return b;
    }
    return nullptr;
}

// CellAt turns the point into a column and row. A point outside the grid yields null.
CBrick* CGReleaseBrickLevelObject::BrickAt(float x, float y) {
    int32_t column = 0, row = 0;
    return CellAt(x, y, column, row) ? BrickAtCell(column, row) : nullptr;
}

// ---- Dragging ----

bool CGReleaseBrickLevelObject::RunInGrid(const CBrick& brick) const {
    // A brick the editor placed across the border is not taken: a drag keeps the run in the grid.
    const int64_t length = BrickLength(brick), columns = m_dwNumColumns, rows = m_dwNumRows;
    const int64_t x = brick.m_nCellPosX, y = brick.m_nCellPosY;
    // Rejects bricks without a length and bricks starting left of or above the grid. The run must
    // then end inside the grid. Example: with 6 columns, a horizontal brick of length 2 at x = 4
    // passes (4 + 2 <= 6), while one at x = 5 fails.
    if (length <= 0 || columns > INT32_MAX || rows > INT32_MAX || x < 0 || y < 0) return false;
    return brick.m_blVertical ? x < columns && y + length <= rows : y < rows && x + length <= columns;
}

// Requires m_pDragged to be set. Turns the accumulated pixel offset into whole-cell moves of pos
// and leaves the remainder in d.
void CGReleaseBrickLevelObject::ApplyDrag() {
    CBrick* b = m_pDragged;
    const int32_t length = BrickLength(*b);
    const bool vertical = b->m_blVertical;
    const float c = vertical ? m_fCellSizeY : m_fCellSizeX;
    const int32_t limit = static_cast<int32_t>(vertical ? m_dwNumRows : m_dwNumColumns);
    int32_t& pos = vertical ? b->m_nCellPosY : b->m_nCellPosX;
    float& d = b->m_fCellPosDelta;
    // The cell just past the far end (forward) or before the near end (back).
    auto blocked = [&](bool forward) {
        // These are the cells just outside the brick's run, so the brick never finds itself.
        const int32_t along = forward ? pos + length : pos - 1;
        return vertical ? BrickAtCell(b->m_nCellPosX, along) != nullptr
                        : BrickAtCell(along, b->m_nCellPosY) != nullptr;
    };
    // Moves one cell per round while the offset exceeds half a cell. Example with c = 70: d = 150
    // gives pos + 1 and d = 80, then pos + 1 and d = 10, and then the loop stops.
    while (std::fabs(d) > c / 2.0f) {
        if (d > 0.0f) {
            // A brick in the way cancels the whole remaining offset, so the dragged brick jumps
            // back flush against its current cell.
            if (blocked(true)) {
                d = 0.0f;
                break;
            }
            ++pos;
            d -= c;
            // When the run would pass the far border, the brick is clamped to the last position
            // that fits and its offset is dropped.
            if (pos + length > limit) {
                pos = limit - length;
                d = 0.0f;
            }
            // Stops once the remainder is no longer forward, so one call never turns round and
            // moves back.
            if (!(d > 0.0f)) break;
        } else {
            if (blocked(false)) {
                d = 0.0f;
                break;
            }
            --pos;
            d += c;
            // At the near border the brick is clamped to cell 0 and its offset is dropped.
            if (pos < 0) {
                pos = 0;
                d = 0.0f;
            }
            if (!(d < 0.0f)) break;
        }
    }
}

void CGReleaseBrickLevelObject::EndDrag() {
    // Calling this without a drag does nothing, so callers may call it freely.
    if (!m_pDragged) return;
    ApplyDrag();
    // Any remainder of half a cell or less is discarded, so the brick snaps onto its cell. With c
    // = 70, d = 30 commits nothing and is lost.
    m_pDragged->m_fCellPosDelta = 0.0f;
    m_pDragged = nullptr;
}

// Only brick 0 counts as the main brick. A solved puzzle or an empty list skips the check.
void CGReleaseBrickLevelObject::CheckWin() {
    if (m_blSolved || m_arrBicks.GetCount() == 0) return;
    const CBrick* main = m_arrBicks.GetAt(0);
    const int32_t length = main ? BrickLength(*main) : -1;
    if (length <= 0) return;
    const int64_t x = main->m_nCellPosX, y = main->m_nCellPosY;
    const bool covers = main->m_blVertical
                            ? m_nFinishCellX == x && y <= m_nFinishCellY && m_nFinishCellY < y + length
                            : m_nFinishCellY == y && x <= m_nFinishCellX && m_nFinishCellX < x + length;
    if (!covers) return;
    // The drag is ended before Solve so that the main brick rests exactly on its cells.
    EndDrag();
    Solve();
}

bool CGReleaseBrickLevelObject::EndDragAndRelease() {
    // Returns false once solved, so the caller sees the input as unhandled.
    if (m_blSolved) return false;
    EndDrag();
    // Zeroing the last cursor position means a later drag starts from the next click, not from a
    // stale point.
    m_fLastX = m_fLastY = 0.0f;
    return true;
}

bool CGReleaseBrickLevelObject::OnMouseLeave(float, float, uint32_t) {
    return EndDragAndRelease();
}

bool CGReleaseBrickLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    return EndDragAndRelease();
}

bool CGReleaseBrickLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // The edit mode leaves clicks to the editor.
    if (m_blSolved || m_blEditMode) return false;
    CBrick* b = BrickAt(x, y);
    if (!b) {
        // A click on no brick lets go of any drag but still counts as handled.
        EndDragAndRelease();
        return true;
    }
    // Only a visible, movable brick lying fully in the grid is taken. Clicking the brick already
    // being dragged, or a brick that fails these tests, keeps the current drag and only moves the
    // reference point below.
    if (b != m_pDragged && b->m_blWantUI && b->m_blVisible && RunInGrid(*b)) {
        EndDrag();
        m_pDragged.Reset(b);
    }
    m_fLastX = x;
    m_fLastY = y;
    return true;
}

// Adds the cursor movement along the dragged brick's axis to its offset. The border and neighbour
// tests run before ApplyDrag commits cells, and the win check follows each move.
bool CGReleaseBrickLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    CBrick* b = m_pDragged;
    if (!b) return true;
    const bool vertical = b->m_blVertical;
    float& d = b->m_fCellPosDelta;
    d += vertical ? y - m_fLastY : x - m_fLastX;
    const int32_t length = BrickLength(*b);
    const int32_t limit = static_cast<int32_t>(vertical ? m_dwNumRows : m_dwNumColumns);
    int32_t& pos = vertical ? b->m_nCellPosY : b->m_nCellPosX;
    auto taken = [&](int32_t along) {
        return vertical ? BrickAtCell(b->m_nCellPosX, along) != nullptr
                        : BrickAtCell(along, b->m_nCellPosY) != nullptr;
    };
    bool move = true;
    if (d > 0.0f) {
        // A neighbour just past the far end stops forward motion and drops the offset.
        if (taken(pos + length)) {
            d = 0.0f;
            move = false;
        }
        // A brick already touching the far border snaps to limit - length. Example: limit 6 and
        // length 2 at pos 4 give 6 >= 6, so the offset goes to 0.
        if (pos + length >= limit) {
            pos = limit - length;
            d = 0.0f;
            move = false;
        }
    } else if (d < 0.0f) {
        if (taken(pos - 1)) {
            d = 0.0f;
            move = false;
        }
        // At column or row 0, backward motion is cancelled the same way.
        if (pos < 1) {
            pos = 0;
            d = 0.0f;
            move = false;
        }
    }
    // The move sound starts only for a free move and is not restarted while it still plays.
    if (move && m_pSound && !m_pSound->IsPlaying()) PlayGameSound(m_pSound);
    ApplyDrag();
    m_fLastX = x;
    m_fLastY = y;
    CheckWin();
    return true;
}

// ---- Commands ----

void CGReleaseBrickLevelObject::InitGame() {
    // Cell sizes are recomputed first so that drags and drawing use the current rect and grid
    // counts.
    UpdateCellSize();
    m_blSolved = false;
    // Any drag ends before the positions are reset, so no offset or drag reference survives the
    // reset.
    EndDrag();
    m_fLastX = m_fLastY = 0.0f;
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        if (CBrick* b = m_arrBicks.GetAt(i)) {
            b->m_nCellPosX = b->m_nInitCellPosX;
            b->m_nCellPosY = b->m_nInitCellPosY;
        }
    }
}

void CGReleaseBrickLevelObject::Skip() {
    // Skip does nothing once solved. Otherwise the drag ends and Solve runs before the bricks jump
    // to their solution cells.
    if (m_blSolved) return;
    EndDrag();
    Solve();
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        if (CBrick* b = m_arrBicks.GetAt(i)) {
            b->m_nCellPosX = b->m_nTrueCellPosX;
            b->m_nCellPosY = b->m_nTrueCellPosY;
        }
    }
}

// Editor command that stores the layout as it stands now as the starting layout used by InitGame.
void CGReleaseBrickLevelObject::SaveInitData() {
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        if (CBrick* b = m_arrBicks.GetAt(i)) {
            b->m_nInitCellPosX = b->m_nCellPosX;
            b->m_nInitCellPosY = b->m_nCellPosY;
        }
    }
}

// Editor command that stores the current layout as the solution used by Skip.
void CGReleaseBrickLevelObject::SaveTrueData() {
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        if (CBrick* b = m_arrBicks.GetAt(i)) {
            b->m_nTrueCellPosX = b->m_nCellPosX;
            b->m_nTrueCellPosY = b->m_nCellPosY;
        }
    }
}

bool CGReleaseBrickLevelObject::OnCommandString(const CGString& command) {
    // Every command of this puzzle matches in any case.
    if (command.CompareNoCase(u"skip_btn") == 0) {
        Skip();
    } else if (command.CompareNoCase(u"reset") == 0) {
        Reset();
    } else if (command.CompareNoCase(u"show_main_brick") == 0 ||
               command.CompareNoCase(u"hide_main_brick") == 0) {
        // Only the main brick's visibility changes. A hidden brick still blocks others but cannot
        // be taken.
        if (m_arrBicks.GetCount() > 0 && m_arrBicks.GetAt(0))
            m_arrBicks.GetAt(0)->m_blVisible = command.CompareNoCase(u"show_main_brick") == 0;
    } else {
        return false;
    }
    return true;
}

// ---- Drawing ----

bool CGReleaseBrickLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushDrawingOrigin(renderer);
    const float alpha = GetAlpha();
    // The half sizes of the rect shift cell coordinates so that they are relative to the rect's
    // centre.
    const float w2 = (m_rcGame.right - m_rcGame.left) / 2.0f, h2 = (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    const float cx = m_fCellSizeX, cy = m_fCellSizeY;
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        const CBrick* b = m_arrBicks.GetAt(i);
        // This check keeps the palette index in range for the GetAt call below.
        if (!b || !b->m_blVisible || BrickLength(*b) < 0) continue;
        const CBrickType* type = m_arrBickPalette.GetAt(static_cast<uint32_t>(b->m_nType));
        if (!type || !type->m_pGeom) continue;
        const float length = static_cast<float>(type->m_nLength), x = static_cast<float>(b->m_nCellPosX),
                    y = static_cast<float>(b->m_nCellPosY), d = b->m_fCellPosDelta;
        // The centre is the brick's first cell plus half its length, plus the live drag offset
        // along its axis. Example: horizontal, length 2 at (1, 0), with c = 70 and w2 = h2 = 210,
        // gives a centre of (140, 35), drawn at (-70, -175).
        const CGVec3 centre = b->m_blVertical
                                  ? CGVec3{(x + 0.5f) * cx, y * cy + length * cy / 2.0f + d, 0.0f}
                                  : CGVec3{x * cx + length * cx / 2.0f + d, (y + 0.5f) * cy, 0.0f};
        RenderGeometryAt(renderer, type->m_pGeom, CGVec3{centre.x - w2, centre.y - h2, 0.0f}, -1.0f);
    }
    DrawOutline(renderer, alpha);
    renderer->PopWorldMatrix();
    return false;
}

// ---- The arrays ----

bool CGReleaseBrickLevelObject::IsBricks(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrBicks");
}

std::vector<SMiniGameArray> CGReleaseBrickLevelObject::EditArrays() {
    // The names match the array rows in the property table, palette first.
    return {MiniGameArray(u"m_arrBickPalette", m_arrBickPalette), MiniGameArray(u"m_arrBicks", m_arrBicks)};
}

bool CGReleaseBrickLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    // The dragged brick goes with its element.
    if (IsBricks(name) && index >= 0 && static_cast<uint32_t>(index) < m_arrBicks.GetCount() &&
        m_arrBicks.GetAt(static_cast<uint32_t>(index)) == m_pDragged)
        m_pDragged = nullptr;
    // The drag check runs before the base removes the element, so the comparison still sees it in
    // place.
    return CGMiniGameLevelObject::RemoveArrayElement(name, index);
}

bool CGReleaseBrickLevelObject::ClearArray(const char16_t* name) {
    // Clearing the brick array always drops the drag reference.
    if (IsBricks(name)) m_pDragged = nullptr;
    return CGMiniGameLevelObject::ClearArray(name);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGReleaseBrickLevelObject)

void CGReleaseBrickLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteBool8(m_blDrawRect);
    w.WriteBool8(m_blSolved);
    w.WriteUInt32(m_dwNumColumns);
    w.WriteUInt32(m_dwNumRows);
    w.WriteInt32(m_nFinishCellX);
    w.WriteInt32(m_nFinishCellY);
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
    auto writePalette = [&] {
        w.WriteInt32(static_cast<int32_t>(m_arrBickPalette.GetCount()));
        for (uint32_t i = 0; i < m_arrBickPalette.GetCount(); ++i) {
            const CBrickType* type = m_arrBickPalette.GetAt(i);
            // A null palette entry is written as length 0.
            w.WriteInt32(type ? type->m_nLength : 0);
            // The state record keeps the geometries in its second stream.
            if (!state) WriteGameGeometry(w, type ? type->m_pGeom : nullptr, u"brick geometry");
        }
    };
    // The level record puts the palette before the bricks. The state record puts it after them,
    // and without geometry.
    if (!state) writePalette();
    w.WriteInt32(static_cast<int32_t>(m_arrBicks.GetCount()));
    for (uint32_t i = 0; i < m_arrBicks.GetCount(); ++i) {
        const CBrick* b = m_arrBicks.GetAt(i);
        w.WriteInt32(b->m_nType);
        w.WriteBool8(b->m_blVertical);
        w.WriteBool8(b->m_blVisible);
        w.WriteInt32(b->m_nCellPosX);
        w.WriteInt32(b->m_nCellPosY);
        w.WriteFloat(b->m_fCellPosDelta);
        w.WriteInt32(b->m_nInitCellPosX);
        w.WriteInt32(b->m_nInitCellPosY);
        w.WriteInt32(b->m_nTrueCellPosX);
        w.WriteInt32(b->m_nTrueCellPosY);
        w.WriteBool8(b->m_blWantUI);
    }
    if (state) writePalette();
}

void CGReleaseBrickLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                         bool createResources) {
    // The version read here decides whether bricks carry the movable flag.
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_blDrawRect = r.ReadBool8();
    m_blSolved = r.ReadBool8();
    m_dwNumColumns = r.ReadUInt32();
    m_dwNumRows = r.ReadUInt32();
    m_nFinishCellX = r.ReadInt32();
    m_nFinishCellY = r.ReadInt32();
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    // The drag and both arrays are cleared before reading, so a failed read never leaves old
    // bricks behind.
    m_pDragged = nullptr;
    m_arrBickPalette.ReleaseAll();
    m_arrBicks.ReleaseAll();
    auto readPalette = [&] {
        // A type holds its length and (in the level record) a presence word.
        const int32_t count = r.ReadListCount(state ? 4 : 8);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            // The palette keeps the reference adopted here.
            const auto type = TRefPtr<CBrickType>::Adopt(new CBrickType());
            type->m_nLength = r.ReadInt32();
            if (!state) ReadGameGeometry(r, &type->m_pGeom, renderer, createResources, u"brick geometry");
            m_arrBickPalette.AppendRef(type);
        }
    };
    if (!state) readPalette();
    // State records always carry the movable flag; level records carry it only from version 2.
    const bool wantUI = state || version >= 2;
    // The 34 bytes are the brick fields written by WriteGame; the movable flag adds 1, giving 35.
    const int32_t count = r.ReadListCount(wantUI ? 35 : 34);
    // Bricks are gathered here first and added to the list only while the reader is still fine.
    std::vector<TRefPtr<CBrick>> bricks;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        auto b = TRefPtr<CBrick>::Adopt(new CBrick());
        b->m_nType = r.ReadInt32();
        b->m_blVertical = r.ReadBool8();
        b->m_blVisible = r.ReadBool8();
        b->m_nCellPosX = r.ReadInt32();
        b->m_nCellPosY = r.ReadInt32();
        b->m_fCellPosDelta = r.ReadFloat();
        b->m_nInitCellPosX = r.ReadInt32();
        b->m_nInitCellPosY = r.ReadInt32();
        b->m_nTrueCellPosX = r.ReadInt32();
        b->m_nTrueCellPosY = r.ReadInt32();
        b->m_blWantUI = wantUI ? r.ReadBool8() : true;
        // A finite offset of at most the grid; a play offset is dropped by InitGame anyway.
        if (!std::isfinite(b->m_fCellPosDelta)) b->m_fCellPosDelta = 0.0f;
        bricks.push_back(b);
    }
    if (state) readPalette();
    // Bricks load as the editor left them: one outside the palette or the grid (a grid set smaller
    // after it was placed) is neither drawn, hit nor dragged, and its cell ends are 64-bit.
    for (const TRefPtr<CBrick>& b : bricks) {
        if (!r.Ok()) break;
        m_arrBicks.AppendRef(b.Get());
    }
    // On a read failure both arrays are emptied, so a half-read record leaves no bricks or types.
    if (!r.Ok()) {
        m_arrBicks.ReleaseAll();
        m_arrBickPalette.ReleaseAll();
        return;
    }
    LoadSounds();
    // Only a level record resets the bricks to their initial cells here.
    if (!state) InitGame();
}

// ---- Properties ----

constinit const CGParamRow CGReleaseBrickLevelObject::s_paramRows[] = {
    ParamSection(u"Release Brick Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGReleaseBrickLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGReleaseBrickLevelObject::m_rcGame>(),
    CellMatrixColumnsRow(),
    CellMatrixRowsRow(),
    CellMatrixSizeXRow(),
    CellMatrixSizeYRow(),
    ParamRow(u"m_nFinishCellX", EPT_INT, u"Finish CellX")
        .Member<&CGReleaseBrickLevelObject::m_nFinishCellX>(),
    ParamRow(u"m_nFinishCellY", EPT_INT, u"Finish CellY")
        .Member<&CGReleaseBrickLevelObject::m_nFinishCellY>(),
    CellMatrixDrawRectRow(),
    CellMatrixEditModeRow(),
    CellMatrixSoundRow(),
    CellMatrixResetSoundRow(),
    ParamRow(u"m_arrBickPalette", EPT_ARRAY, u"Brick Palette"),
    ParamRow(u"m_arrBicks", EPT_ARRAY, u"Bricks"),
    MiniGameCommandRow<&CGReleaseBrickLevelObject::SaveInitData>(u"m_btnSaveInitData", u"Save init data"),
    MiniGameCommandRow<&CGReleaseBrickLevelObject::SaveTrueData>(u"m_btnSaveTrueData", u"Save True Data"),
    MiniGameCommandRow<&CGReleaseBrickLevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGReleaseBrickLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamRow(u"m_btnHelp", EPT_HELP_TEXT, u"Info")
        .Get([](CEditParams*, void* out) {
            // Lists the commands that OnCommandString accepts.
            static_cast<CGString*>(out)->Assign(u"skip_btn\n reset\n show_main_brick\n hide_main_brick\n");
        })
        .ReadOnly(),
    ParamSectionEnd(u"__Release Brick Level Object"),
};
constinit const CGParamTable CGReleaseBrickLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
