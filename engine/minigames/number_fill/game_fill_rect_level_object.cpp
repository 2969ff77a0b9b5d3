// The one-stroke fill of a rectangular grid.
#include "engine/minigames/number_fill/game_fill_rect_level_object.h"

#include <algorithm>

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/game_command_words.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/rect_grid_placement.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
constexpr int32_t kRecordVersion = 1;
constexpr int64_t kMaxCells = 65536;
// A cell or a vertex: two int32 words.
constexpr uint32_t kPairBytes = 8;
} // namespace

// The game rect defaults to a 480 by 480 square centred on the object; the constructor's flag
// words include kMiniGameDoneFlags, which CleanUp later drops.
CGGameFillRectLevelObject::CGGameFillRectLevelObject() : CGGeometryGameLevelObject(u"fill_rect_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags);
    m_rcGame = CGRect{-240.0f, -240.0f, 240.0f, 240.0f, 0.0f};
}

// Shared teardown with CleanUp: geometries, the path texture, both sounds and the three cell and
// path lists are all released here.
CGGameFillRectLevelObject::~CGGameFillRectLevelObject() {
    ReleaseAll();
}

void CGGameFillRectLevelObject::ReleaseAll() {
    ReleaseGeometries();
    m_pPathTexture = nullptr;
    ReleaseGameSound(m_pMoveSnd);
    ReleaseGameSound(m_pCantMoveSnd);
    m_arrCells.clear();
    m_arrPath.clear();
    m_arrTruePath.clear();
}

void CGGameFillRectLevelObject::CleanUp() {
    ReleaseAll();
    // The base clean-up runs after the own resources are gone, and the flag words are reset
    // without kMiniGameDoneFlags.
    CGMiniGameLevelObject::CleanUp();
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameFillRectLevelObject::GeometrySlots() {
    // The order of these six slots is the order WriteLevelGeometries and ReadLevelGeometries use,
    // so reordering them changes how stored records are read back.
    return {&m_pGeomPathBall,   &m_pGeomCellOver,  &m_pGeomCellFill,
            &m_pGeomCellStatic, &m_pGeomPathStart, &m_pGeomPathEnd};
}

void CGGameFillRectLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
}

bool CGGameFillRectLevelObject::LoadSounds() {
    // Both loads run before the results are combined, so a missing move sound does not stop the
    // can't-move sound from loading; the result is true only if both loaded.
    const bool move = LoadGameSound(m_pMoveSnd, m_strSndMoveFilename);
    const bool cantMove = LoadGameSound(m_pCantMoveSnd, m_strCantMoveSndEffectFilename);
    return move && cantMove;
}

bool CGGameFillRectLevelObject::CreateResources() {
    // The old texture is dropped first, so a failed load leaves m_pPathTexture null and the path
    // lines draw with no texture.
    ReleaseTextures();
    m_pPathTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strTexPathLineFilename));
    return m_pPathTexture != nullptr;
}

void CGGameFillRectLevelObject::ReleaseTextures() {
    m_pPathTexture = nullptr;
}

void CGGameFillRectLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGGeometryGameLevelObject::PrecacheResources(renderer, sound);
    CreateResources();
}

void CGGameFillRectLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGGeometryGameLevelObject::OnRecreateResources(renderer, kind);
    // Only the managed kind concerns the path texture; other kinds are left to the base class.
    if (kind == kMiniGameManagedResources) CreateResources();
}

void CGGameFillRectLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGGeometryGameLevelObject::OnFreeResources(renderer, kind);
    if (kind == kMiniGameManagedResources) ReleaseTextures();
}

// ---- Cells ----

void CGGameFillRectLevelObject::BuildGrid() {
    m_arrCells.clear();
    // The product is taken in 64 bits so large sides cannot overflow; for example 300 by 300 gives
    // 90000, which is over kMaxCells and leaves the grid empty, as do zero or negative sides.
    const int64_t n = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows <= 0 || m_nCols <= 0 || n > kMaxCells) return;
    m_arrCells.resize(static_cast<size_t>(n));
}

void CGGameFillRectLevelObject::SaveInitState() {
    // Records the current layout as the state Reset restores; it is run from the "Save Init State"
    // editor button after painting static cells in edit mode.
    for (SCell& cell : m_arrCells)
        cell.nInitState = cell.nState;
}

const CGGameFillRectLevelObject::SCell* CGGameFillRectLevelObject::Cell(int32_t row, int32_t col) const {
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
    const int64_t i = static_cast<int64_t>(row) * m_nCols + col;
    // The row and column checks alone are not enough, because the cell list read from a record can
    // be shorter than rows times columns; such slots count as outside and give null.
    return i < static_cast<int64_t>(m_arrCells.size()) ? &m_arrCells[static_cast<size_t>(i)] : nullptr;
}

CGGameFillRectLevelObject::SCell* CGGameFillRectLevelObject::Cell(int32_t row, int32_t col) {
    // Delegates to the const overload so the bounds rules live in one place.
    return const_cast<SCell*>(static_cast<const CGGameFillRectLevelObject*>(this)->Cell(row, col));
}

int32_t CGGameFillRectLevelObject::GetCellState(int32_t row, int32_t col) const {
    const SCell* cell = Cell(row, col);
    // -1 marks outside, which no state compares equal to, so callers treat the border as blocked.
    return cell ? cell->nState : -1;
}

void CGGameFillRectLevelObject::SetCellState(int32_t row, int32_t col, int32_t state) {
    if (SCell* cell = Cell(row, col)) cell->nState = state;
}

int32_t CGGameFillRectLevelObject::CellAt(float x, float y) const {
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    // Offsets are taken from m_vPos and half the grid size; for example with 4 columns, a tile
    // width of 60 and m_vPos.x at 0, x = 70 gives (70 + 120) / 60 = 3.17, so column 3.
    const int32_t col = TruncToInt32((x - m_vPos.x + static_cast<float>(m_nCols) * w / 2.0f) / w);
    const int32_t row = TruncToInt32((y - m_vPos.y + static_cast<float>(m_nRows) * h / 2.0f) / h);
    // A point that falls off the grid or past the stored cells gives -1; otherwise the result is
    // the flat index row * columns + column.
    if (!Cell(row, col)) return -1;
    return row * m_nCols + col;
}

CGVec2 CGGameFillRectLevelObject::CellCentre(int32_t row, int32_t col) const {
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    // Centres are relative to the grid centre, not to m_vPos, because Render draws after
    // PushPositionMatrix; with 4 columns of 60, column 0 sits at x = 30 - 120 = -90.
    return CGVec2{(static_cast<float>(col) + 0.5f) * w - static_cast<float>(m_nCols) * w / 2.0f,
                  (static_cast<float>(row) + 0.5f) * h - static_cast<float>(m_nRows) * h / 2.0f};
}

void CGGameFillRectLevelObject::ClearOver() {
    // CellOver is only a hover mark, so turning it back to CellFree restores the real state before
    // each new hover or click.
    for (SCell& cell : m_arrCells)
        if (cell.nState == CellOver) cell.nState = CellFree;
}

// ---- Play ----

bool CGGameFillRectLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // The old highlight is cleared even when nothing new is highlighted, so leaving a valid cell
    // never leaves a stale mark.
    ClearOver();
    const int32_t at = CellAt(x, y);
    if (m_blSolved || m_blEditMode || at < 0) return true;
    const int32_t row = at / m_nCols, col = at % m_nCols;
    // Once a path exists, only a cell in the head's row or column is marked, and only when the
    // head's first step that way is free, which is exactly when a click there would slide.
    if (!m_arrPath.empty()) {
        const SVertex head = m_arrPath.back();
        int32_t dr = 0, dc = 0;
        if (row == head.nRow && col != head.nCol) {
            dc = head.nCol <= col ? 1 : -1;
        } else if (col == head.nCol) {
            dr = head.nRow <= row ? 1 : -1;
        } else {
            return true;
        }
        // A blocked first step, including the grid edge (-1), means a click would not move, so no
        // highlight is shown.
        if (GetCellState(head.nRow + dr, head.nCol + dc) != CellFree) return true;
    }
    // With no path yet, any free cell is marked, since the first click may start anywhere.
    if (SCell* cell = Cell(row, col); cell && cell->nState == CellFree) cell->nState = CellOver;
    return true;
}

bool CGGameFillRectLevelObject::OnMouseLeave(float, float, uint32_t) {
    ClearOver();
    return true;
}

bool CGGameFillRectLevelObject::Slide(int32_t row, int32_t col) {
    // Precondition: the path is not empty; the only caller checks this first.
    const SVertex head = m_arrPath.back();
    int32_t dr = 0, dc = 0;
    if (row == head.nRow && col == head.nCol) return false;
    if (row == head.nRow) {
        // Only the sign of the offset matters, so the slide does not stop at the clicked cell.
        dc = head.nCol <= col ? 1 : -1;
    } else if (col == head.nCol) {
        dr = head.nRow <= row ? 1 : -1;
    } else {
        return false;
    }
    SVertex at = head;
    // The cursor runs until the edge, a static cell or an already filled cell; for example, a head
    // at (2,0) with a click on (2,1), free cells (2,1) to (2,3) and a static cell at (2,4) fills
    // three cells and ends at (2,3).
    for (;;) {
        SCell* next = Cell(at.nRow + dr, at.nCol + dc);
        // Over cells are accepted because the hover mark may still sit on the clicked cell.
        if (!next || (next->nState != CellFree && next->nState != CellOver)) break;
        next->nState = CellFilled;
        at.nRow += dr;
        at.nCol += dc;
    }
    // A blocked first step fills nothing and reports no move; otherwise only the end cell is added
    // as a vertex, and the cells passed are implied by the straight segment.
    if (at == head) return false;
    m_arrPath.push_back(at);
    return true;
}

bool CGGameFillRectLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t at = CellAt(x, y);
    // Clicks off the grid or after solving do nothing but clear the hover mark.
    if (m_blSolved || at < 0) {
        ClearOver();
        return true;
    }
    const int32_t row = at / m_nCols, col = at % m_nCols;
    SCell* cell = Cell(row, col);
    if (m_blEditMode) {
        // Edit mode makes the clicked cell static if it is free and makes any other state free,
        // without touching the path.
        cell->nState = cell->nState == CellFree ? CellStatic : CellFree;
        return true;
    }
    bool moved = false;
    if (cell->nState == CellFree || cell->nState == CellOver) {
        // The first click on a free cell starts the path there as its only vertex.
        if (m_arrPath.empty()) {
            cell->nState = CellFilled;
            m_arrPath.push_back(SVertex{row, col});
            moved = true;
        } else {
            moved = Slide(row, col);
        }
    }
    // A click on a filled or static cell, or a blocked slide, plays the can't-move sound.
    PlayGameSound(moved ? m_pMoveSnd : m_pCantMoveSnd);
    CheckSolved();
    return true;
}

void CGGameFillRectLevelObject::CheckSolved() {
    if (m_blSolved) return;
    // A cell that is free or still hovered counts as unfilled; the m_blSolved guard makes
    // CompleteGame run only once through this path.
    for (const SCell& cell : m_arrCells)
        if (cell.nState == CellFree || cell.nState == CellOver) return;
    m_blSolved = true;
    CompleteGame();
}

void CGGameFillRectLevelObject::Reset() {
    m_blSolved = false;
    for (SCell& cell : m_arrCells)
        cell.nState = cell.nInitState;
    m_arrPath.clear();
    ClearCompletion();
}

void CGGameFillRectLevelObject::Skip() {
    for (SCell& cell : m_arrCells)
        if (cell.nState == CellFree || cell.nState == CellOver) cell.nState = CellFilled;
    m_arrPath = m_arrTruePath;
    CompleteGame();
    m_blSolved = true;
}

bool CGGameFillRectLevelObject::OnCommandString(const CGString& command) {
    switch (MatchSkipOrReset(command)) {
        case EGameCommandWord::Skip:
            Skip();
            return true;
        case EGameCommandWord::Reset:
            Reset();
            return true;
        // Any word other than skip or reset is left unhandled and returns false.
        default:
            return false;
    }
}

// ---- Drawing ----

bool CGGameFillRectLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    // Row by row over the cells that exist: a grid declared larger than its cells costs nothing.
    const int64_t nGridCells = m_nRows > 0 && m_nCols > 0 ? int64_t{m_nRows} * m_nCols : 0;
    const int64_t nCells = std::min<int64_t>(nGridCells, static_cast<int64_t>(m_arrCells.size()));
    for (int64_t i = 0; i < nCells; ++i) {
        const SCell& cell = m_arrCells[static_cast<size_t>(i)];
        // Free cells, and any state not listed, pass no geometry of their own.
        CGExpSimpleGeometryR* geometry = cell.nState == CellOver     ? m_pGeomCellOver
                                         : cell.nState == CellFilled ? m_pGeomCellFill
                                         : cell.nState == CellStatic ? m_pGeomCellStatic
                                                                     : nullptr;
        const CGVec2 c = CellCentre(static_cast<int32_t>(i / m_nCols), static_cast<int32_t>(i % m_nCols));
        RenderGeometryAt(renderer, geometry, CGVec3{c.x, c.y, 0.0f}, alpha);
    }
    renderer->ApplyFixedFunctionTransforms();
    // The alpha goes into the top byte over white; for example an alpha of 0.5 gives 127, so the
    // colour is 0x7FFFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(TruncToInt32(alpha * 255.0f)) << 24) | 0xFFFFFFu;
    const size_t n = m_arrPath.size();
    for (size_t i = 1; i < n; ++i) {
        renderer->DrawTexturedLine(m_pPathTexture, CellCentre(m_arrPath[i - 1].nRow, m_arrPath[i - 1].nCol),
                                   CellCentre(m_arrPath[i].nRow, m_arrPath[i].nCol), colour, m_fPathLineWidth,
                                   1.0f);
    }
    // Balls mark only the inner vertices; the first and last get the start and end geometries, and
    // a one-vertex path draws both on the same cell.
    if (n >= 3 && m_pGeomPathBall) {
        for (size_t i = 1; i + 1 < n; ++i) {
            const CGVec2 c = CellCentre(m_arrPath[i].nRow, m_arrPath[i].nCol);
            RenderGeometryAt(renderer, m_pGeomPathBall, CGVec3{c.x, c.y, 0.0f}, alpha);
        }
    }
    if (n >= 1) {
        const CGVec2 first = CellCentre(m_arrPath.front().nRow, m_arrPath.front().nCol);
        const CGVec2 last = CellCentre(m_arrPath.back().nRow, m_arrPath.back().nCol);
        RenderGeometryAt(renderer, m_pGeomPathStart, CGVec3{first.x, first.y, 0.0f}, alpha);
        RenderGeometryAt(renderer, m_pGeomPathEnd, CGVec3{last.x, last.y, 0.0f}, alpha);
    }
    // This pairs with PushPositionMatrix above; the null-renderer return happens before the push,
    // so it needs no pop.
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameFillRectLevelObject)

namespace {

void WritePath(CGRecordWriter& w, const std::vector<CGGameFillRectLevelObject::SVertex>& path) {
    // Layout: a count, then a row and a column word for each vertex, which ReadPath reads back in
    // the same order.
    w.WriteInt32(static_cast<int32_t>(path.size()));
    for (const auto& v : path) {
        w.WriteInt32(v.nRow);
        w.WriteInt32(v.nCol);
    }
}

// A path whose vertices all lie inside the grid; any other fails the record.
void ReadPath(CGRecordReader& r, std::vector<CGGameFillRectLevelObject::SVertex>& path, int32_t rows,
              int32_t cols, const char16_t* step) {
    path.clear();
    const int32_t count = r.ReadListCount(kPairBytes);
    path.reserve(static_cast<size_t>(count));
    // The loop stops at the first read failure; an out-of-grid vertex fails the whole record with
    // the given step text, and any failure leaves the path empty.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGGameFillRectLevelObject::SVertex v;
        v.nRow = r.ReadInt32();
        v.nCol = r.ReadInt32();
        if (r.Ok() && (v.nRow < 0 || v.nCol < 0 || v.nRow >= rows || v.nCol >= cols)) r.Fail(step);
        path.push_back(v);
    }
    if (r.Failed()) path.clear();
}

} // namespace

void CGGameFillRectLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly.
    WriteVersion(w, state, kRecordVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strSndMoveFilename);
    w.WriteString(m_strCantMoveSndEffectFilename);
    w.WriteString(m_strTexPathLineFilename);
    WriteRectGridPlacement(w, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    w.WriteBool8(m_blSolved);
    w.WriteFloat(m_fPathLineWidth);
    // The state record keeps the geometries in its second stream.
    WriteLevelGeometries(w, state, GeometrySlots());
    // The stored cell count is the list size, which can differ from rows times columns; Cell and
    // Render bound their reads by it.
    w.WriteInt32(static_cast<int32_t>(m_arrCells.size()));
    for (const SCell& cell : m_arrCells) {
        w.WriteInt32(cell.nState);
        w.WriteInt32(cell.nInitState);
    }
    WritePath(w, m_arrPath);
    WritePath(w, m_arrTruePath);
}

void CGGameFillRectLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                         bool createResources) {
    ReadVersion(r, state, kRecordVersion);
    r.ReadString(m_strID);
    r.ReadString(m_strSndMoveFilename);
    r.ReadString(m_strCantMoveSndEffectFilename);
    r.ReadString(m_strTexPathLineFilename);
    ReadRectGridPlacement(r, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    // This runs before the paths are read, because ReadPath checks each vertex against these
    // sides.
    EmptyOversizedGrid(m_nRows, m_nCols, kMaxCells, u"CGGameFillRectLevelObject::Load");
    m_blSolved = r.ReadBool8();
    m_fPathLineWidth = r.ReadFloat();
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    m_arrCells.clear();
    const int32_t count = r.ReadListCount(kPairBytes);
    m_arrCells.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        SCell cell;
        cell.nState = r.ReadInt32();
        cell.nInitState = r.ReadInt32();
        m_arrCells.push_back(cell);
    }
    ReadPath(r, m_arrPath, m_nRows, m_nCols, u"vertex of the path outside the grid");
    ReadPath(r, m_arrTruePath, m_nRows, m_nCols, u"vertex of the true path outside the grid");
    // A failed record leaves no cells and skips loading sounds and resources.
    if (r.Failed()) {
        m_arrCells.clear();
        return;
    }
    // A record with no cells gets a fresh grid built from its sides.
    if (m_arrCells.empty()) BuildGrid();
    // A state record returns before loading sounds or resources; OnStateGeometriesRead does that
    // once the geometries from the second stream are in.
    if (state) return;
    LoadSounds();
    if (createResources) CreateResources();
}

void CGGameFillRectLevelObject::OnStateGeometriesRead() {
    LoadSounds();
    // The texture is only created when a renderer is known.
    if (PeekRenderer()) CreateResources();
}

// ---- Properties ----

constinit const CGParamRow CGGameFillRectLevelObject::s_paramRows[] = {
    ParamSection(u"GameFillRect Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameFillRectLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameFillRectLevelObject::m_rcGame>(),
    MiniGameGridSideRow<&CGGameFillRectLevelObject::m_nRows, &CGGameFillRectLevelObject::m_nCols,
                        &CGGameFillRectLevelObject::BuildGrid, kMaxCells>(u"m_nRows", u"Rows Count"),
    MiniGameGridSideRow<&CGGameFillRectLevelObject::m_nCols, &CGGameFillRectLevelObject::m_nRows,
                        &CGGameFillRectLevelObject::BuildGrid, kMaxCells>(u"m_nCols", u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&CGGameFillRectLevelObject::m_vTileSize>(),
    ParamRow(u"m_fPathLineWidth", EPT_FLOAT, u"Path Line Width")
        .Member<&CGGameFillRectLevelObject::m_fPathLineWidth>(),
    MiniGameTextureRow<&CGGameFillRectLevelObject::m_strTexPathLineFilename>(u"m_strTexPathLineFilename",
                                                                             u"Tex PathLine Filename"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomPathBall>(u"m_pGeomPathBall", u"Geometry Path Ball"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomCellFill>(u"m_pGeomCellFill", u"Geometry Cell Fill"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomCellStatic>(u"m_pGeomCellStatic",
                                                                   u"Geometry Cell Static"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomPathStart>(u"m_pGeomPathStart",
                                                                  u"Geometry Path Start"),
    GameGeometryRow<&CGGameFillRectLevelObject::m_pGeomPathEnd>(u"m_pGeomPathEnd", u"Geometry Path End"),
    MiniGameSoundRow<&CGGameFillRectLevelObject::m_strCantMoveSndEffectFilename>(
        u"m_strCantMoveSndEffectFilename", u"CantMove Snd Filename"),
    MiniGameSoundRow<&CGGameFillRectLevelObject::m_strSndMoveFilename>(u"m_strSndMoveFilename",
                                                                       u"Snd Filename"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&CGGameFillRectLevelObject::m_blEditMode>(),
    MiniGameCommandRow<&CGGameFillRectLevelObject::SaveTruePath>(u"m_btnSaveTrueState", u"Save TRUE PATH"),
    MiniGameCommandRow<&CGGameFillRectLevelObject::SaveInitState>(u"m_btnSaveInitState", u"Save Init State"),
    MiniGameCommandRow<&CGGameFillRectLevelObject::Reset>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameFillRectLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameFillRect Level Object"),
};
// Rows not found here are looked up in the CGLevelObject table.
constinit const CGParamTable CGGameFillRectLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
