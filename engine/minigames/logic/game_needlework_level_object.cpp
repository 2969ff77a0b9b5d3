// The cross-stitch puzzle.
#include "engine/minigames/logic/game_needlework_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Passed to WriteGameHead and ReadGameHead, so the writer and the reader of a record use the same
// version.
constexpr int32_t kNeedleworkVersion = 1;

CGMatrix Translation(const CGVec3& v) {
    CGMatrix m;
    m.SetTranslation(v.x, v.y, v.z);
    return m;
}

} // namespace

// The default game rect is a 256 by 256 square centred on the origin, so BoardCentre starts out at
// m_vPos.
CGGameNeedleworkLevelObject::CGGameNeedleworkLevelObject() : CGGeometryGameLevelObject(u"mgneedlework_") {
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameDoneFlags;
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

// The call is qualified, so it runs this class's CleanUp and not a derived override.
CGGameNeedleworkLevelObject::~CGGameNeedleworkLevelObject() {
    CGGameNeedleworkLevelObject::CleanUp();
}

// Both pattern arrays are left empty, so CheckSolved returns false until InitBoard builds the
// board again.
void CGGameNeedleworkLevelObject::CleanUp() {
    m_blFinished = false;
    m_arrSewn.ResetValues();
    m_arrTarget.ResetValues();
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        *slot = nullptr;
    // The renderer reference goes at destruction.
    m_pSndManager = nullptr;
}

// The slot order (normal, over, cross normal, cross over) fixes the order in which the geometries
// are written and read, so changing it changes the record layout.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameNeedleworkLevelObject::GeometrySlots() {
    return {&m_pNormal, &m_pOver, &m_pXNormal, &m_pXOver};
}

// ---- The board ----

void CGGameNeedleworkLevelObject::InitBoard() {
    ClearCompletion();
    m_blFinished = false;
    // The product is taken in 64 bits so it cannot overflow before the test. For example, 70000 x
    // 70000 gives 4.9e9, which is above kMaxCells, so the board is refused and n becomes 0.
    const int64_t cells = static_cast<int64_t>(m_nRowsCnt) * m_nColsCnt;
    int32_t n = static_cast<int32_t>(cells);
    if (m_nRowsCnt < 0 || m_nColsCnt < 0 || cells > kMaxCells) {
        WriteLog(u"CGGameNeedleworkLevelObject::InitBoard: board of %d x %d cells refused", m_nRowsCnt,
                 m_nColsCnt);
        n = 0;
    }
    // Each array takes its cells in one block: grown by the step, a large board would copy its cells
    // once for every eight.
    if (static_cast<int32_t>(m_arrTarget.GetCount()) != n) {
        m_arrTarget.ResetValues();
        m_arrTarget.Reserve(static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i)
            m_arrTarget.Add(0);
    }
    // The player's stitches are always cleared.
    m_arrSewn.ResetValues();
    m_arrSewn.Reserve(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
        m_arrSewn.Add(0);
    // With an all-zero target the empty stitches already match it, so a 2 x 2 board with no
    // pattern finishes at once.
    CheckSolved();
}

// Only the shorter of the two arrays' lengths is compared. An empty target never counts as solved,
// and a match calls CompleteGame and sets m_blFinished.
bool CGGameNeedleworkLevelObject::CheckSolved() {
    if (m_arrTarget.GetCount() == 0) return false;
    const uint32_t compared =
        m_arrTarget.GetCount() < m_arrSewn.GetCount() ? m_arrTarget.GetCount() : m_arrSewn.GetCount();
    for (uint32_t i = 0; i < compared; ++i)
        if (m_arrTarget.GetAt(i) != m_arrSewn.GetAt(i)) return false;
    CompleteGame();
    m_blFinished = true;
    return true;
}

// The stitches are left as they are; once m_blFinished is set, ShownValue shows the target
// instead.
void CGGameNeedleworkLevelObject::SolveAtOnce() {
    if (m_arrTarget.GetCount() == 0) return;
    CompleteGame();
    m_blFinished = true;
}

void CGGameNeedleworkLevelObject::Start() {
    ClearCompletion();
    m_blFinished = false;
    InitBoard();
}

// The write happens only when GetItemPtr returns a slot. A negative cell becomes a very large
// unsigned index.
void CGGameNeedleworkLevelObject::SetTarget(int32_t cell, uint8_t value) {
    if (uint8_t* p = m_arrTarget.GetItemPtr(static_cast<uint32_t>(cell))) *p = value;
}

// Only the target changes; nothing checks whether the board is solved.
void CGGameNeedleworkLevelObject::FillTarget(uint8_t value) {
    for (uint32_t i = 0; i < m_arrTarget.GetCount(); ++i)
        *m_arrTarget.GetItemPtr(i) = value;
}

// In edit mode, or after the game is finished, the target pattern is drawn; otherwise the player's
// stitches are.
uint8_t CGGameNeedleworkLevelObject::ShownValue(int32_t cell) const {
    const TValueArray<uint8_t>& shown = m_blEditMode || m_blFinished ? m_arrTarget : m_arrSewn;
    return shown.GetAt(static_cast<uint32_t>(cell));
}

// m_blFinished is cleared after InitBoard, so switching modes leaves it unset even when
// InitBoard's CheckSolved matched the board.
void CGGameNeedleworkLevelObject::SetEditMode(bool on) {
    m_blEditMode = on;
    if (on) m_nHovered = -1;
    InitBoard();
    m_blFinished = false;
}

CGVec3 CGGameNeedleworkLevelObject::BoardCentre() const {
    return CGVec3{m_vPos.x + (m_rcGame.left + m_rcGame.right) * 0.5f,
                  m_vPos.y + (m_rcGame.top + m_rcGame.bottom) * 0.5f, m_vPos.z};
}

// The cell size comes from the normal geometry's bounds plus the margin, and a column count of 0
// is treated as 1. With 4 columns and 3 rows, cell 5 is row 1, column 1, so a 30-wide cell with
// margin 2 gives x = (1 - 2) x 32 = -32 and y = 0.
CGVec3 CGGameNeedleworkLevelObject::CellCentre(int32_t cell) const {
    CGRect size{};
    if (m_pNormal) m_pNormal->GetBoundingRect(size);
    const int32_t columns = m_nColsCnt > 0 ? m_nColsCnt : 1;
    const int32_t row = cell / columns;
    const int32_t column = cell % columns;
    return CGVec3{static_cast<float>(column - columns / 2) * (size.right - size.left + m_fCellMargin),
                  static_cast<float>(row - m_nRowsCnt / 2) * (size.bottom - size.top + m_fCellMargin), 0.0f};
}

// Each cell is hit-tested with the normal geometry, placed at the board centre plus the cell
// offset. The scan is linear and the first hit wins.
int32_t CGGameNeedleworkLevelObject::PickCell(float x, float y) {
    if (!m_pNormal) return -1;
    const CGVec3 board = BoardCentre();
    const int32_t count = static_cast<int32_t>(EditedPattern().GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const CGVec3 c = CellCentre(i);
        if (m_pNormal->HitTestUnder(x, y, nullptr, Translation(CGVec3{board.x + c.x, board.y + c.y, 0.0f})))
            return i;
    }
    return -1;
}

// ---- Input ----

bool CGGameNeedleworkLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Clears the hover when the pointer leaves.
    m_nHovered = -1;
    return true;
}

bool CGGameNeedleworkLevelObject::OnMouseOver(float x, float y, uint32_t) {
    m_nHovered = -1;
    // Hover is tracked only while editing or playing, and only for indices inside the target.
    if (m_blEditMode || !m_blFinished) {
        const int32_t cell = PickCell(x, y);
        if (cell >= 0 && cell < static_cast<int32_t>(m_arrTarget.GetCount())) m_nHovered = cell;
    }
    return true;
}

bool CGGameNeedleworkLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // A click after the game is won is ignored unless in edit mode.
    if (!m_blEditMode && m_blFinished) return true;
    const int32_t cell = PickCell(x, y);
    // A miss maps to -1, which as an unsigned index is 0xFFFFFFFF. The sound plays and the cell
    // toggles between 0 and 1 only when a slot is returned.
    if (uint8_t* value = EditedPattern().GetItemPtr(static_cast<uint32_t>(cell < 0 ? -1 : cell))) {
        if (m_pSndManager && m_strSndSewCross.HasText()) m_pSndManager->PlayFx(m_strSndSewCross.GetText());
        *value = *value == 0 ? 1 : 0;
    }
    // Clears the hover when the click solved the board.
    if (!m_blEditMode && CheckSolved()) m_nHovered = -1;
    return true;
}

bool CGGameNeedleworkLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    // Checks again on release while still playing.
    if (!m_blEditMode && !m_blFinished) CheckSolved();
    return true;
}

bool CGGameNeedleworkLevelObject::OnCommand(int32_t command) {
    // Only the skip command is handled. It is reported as handled even when the game is already
    // finished.
    if (command != kMiniGameCmdDoSkip) return false;
    if (!m_blFinished) SolveAtOnce();
    return true;
}

bool CGGameNeedleworkLevelObject::OnCommandString(const CGString& command) {
    // Both spellings of each button are accepted. Reset rebuilds the board only while unfinished,
    // and an unknown command returns false.
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) {
        if (!m_blFinished) SolveAtOnce();
    } else if (command.Compare(u"reset_btn") == 0 || command.Compare(u"btn_reset") == 0) {
        if (!m_blFinished) InitBoard();
    } else {
        return false;
    }
    return true;
}

// ---- Drawing ----

bool CGGameNeedleworkLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    CGVec3 board = BoardCentre();
    // While m_fVibroTime is positive, each axis is offset by RandomValue() / 32768 x 2 - 1; a
    // value of 16384 gives 0.
    if (m_fVibroTime > 0.0f) {
        board.x += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
        board.y += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
    }
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(Translation(board));
    // Without the normal geometry nothing is drawn, since the cell spacing and picking depend on
    // it.
    const int32_t count = m_pNormal ? static_cast<int32_t>(EditedPattern().GetCount()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const bool cross = ShownValue(i) != 0;
        // The hovered cell uses the over variant, and a cell showing a cross uses the cross
        // variant. A cell whose geometry is missing is skipped.
        CGExpSimpleGeometryR* g =
            i == m_nHovered ? (cross ? m_pXOver : m_pOver) : (cross ? m_pXNormal : m_pNormal);
        if (!g) continue;
        // Each cell pushes and pops its own translation, so the offsets do not add up from one
        // cell to the next.
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(Translation(CellCentre(i)));
        g->SetAlpha(alpha);
        g->Render(renderer);
        renderer->PopWorldMatrix();
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameNeedleworkLevelObject)

void CGGameNeedleworkLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The layout is: head, rect, margin, reserved word, columns, rows, sound name, the four
    // geometries (not in the state record), the finished flag, and the target cells.
    WriteGameHead(w, state, kNeedleworkVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fCellMargin);
    w.WriteInt32(m_nReserved);
    w.WriteInt32(m_nColsCnt);
    w.WriteInt32(m_nRowsCnt);
    w.WriteString(m_strSndSewCross);
    // The state record keeps the geometries in its second stream.
    if (!state) {
        for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
            WriteGameGeometry(w, *slot, u"geometry");
    }
    w.WriteBool8(m_blFinished);
    w.WriteInt32(static_cast<int32_t>(m_arrTarget.GetCount()));
    for (uint32_t i = 0; i < m_arrTarget.GetCount(); ++i) {
        // Each cell is written as a marker of 1 followed by its byte.
        w.WriteUInt32(1);
        w.WriteByte(m_arrTarget.GetAt(i));
    }
}

void CGGameNeedleworkLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kNeedleworkVersion);
    m_rcGame = r.ReadRect();
    m_fCellMargin = r.ReadFloat();
    m_nReserved = r.ReadInt32();
    m_nColsCnt = r.ReadInt32();
    m_nRowsCnt = r.ReadInt32();
    // The reader fails on negative counts, matching the refusal in SizeRow.
    if (r.Ok() && (m_nColsCnt < 0 || m_nRowsCnt < 0)) r.Fail(u"negative rows or columns");
    r.ReadString(m_strSndSewCross);
    if (!state) {
        for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
            ReadGameGeometry(r, slot, renderer, createResources, u"geometry");
    }
    m_blFinished = r.ReadBool8();
    m_arrTarget.ResetValues();
    // The target is rebuilt only from the list in the record.
    const int32_t cells = r.ReadListCount(5);
    if (cells > 0) m_arrTarget.Reserve(static_cast<uint32_t>(cells) + 8);
    for (int32_t i = 0; i < cells && r.Ok(); ++i) {
        // An entry whose marker is 0 adds no cell and reads no byte.
        if (!r.ReadUInt32()) continue;
        const uint8_t value = r.ReadByte();
        if (r.Ok()) m_arrTarget.Add(value);
    }
    // After a failed read, the fields read so far stay set, but the edit mode, the services and
    // the board are left as they were.
    if (!r.Ok()) return;
    m_blEditMode = false;
    SetServices(renderer, sound);
    // If the stored target count differs from rows x columns (for example 12 cells for a 3 x 3
    // board), InitBoard replaces the target with 9 zeros.
    InitBoard();
}

// ---- Properties ----

namespace {

// Rows and columns take effect at the next InitBoard; negative counts are refused.
template <int32_t CGGameNeedleworkLevelObject::*M>
constexpr CGParamRow SizeRow(const char16_t* name, const char16_t* caption) {
    // A negative value is refused by returning false and leaves the member unchanged.
    return ParamRow(name, EPT_INT, caption).Member<M>().Set([](CEditParams* self, const void* value) -> bool {
        const int32_t v = *static_cast<const int32_t*>(value);
        if (v < 0) return false;
        static_cast<CGGameNeedleworkLevelObject*>(self)->*M = v;
        return true;
    });
}

} // namespace

constinit const CGParamRow CGGameNeedleworkLevelObject::s_paramRows[] = {
    ParamSection(u"RedodEdidi Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameNeedleworkLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameNeedleworkLevelObject::m_rcGame>(),
    ParamRow(u"m_strSndSewCross", EPT_STRING, u"Sew Cross Sound")
        .Member<&CGGameNeedleworkLevelObject::m_strSndSewCross>(),
    SizeRow<&CGGameNeedleworkLevelObject::m_nRowsCnt>(u"m_nRowsCnt", u"Rows"),
    SizeRow<&CGGameNeedleworkLevelObject::m_nColsCnt>(u"m_nColsCnt", u"Cols"),
    ParamRow(u"m_fCellMargin", EPT_FLOAT, u"Cell Margin")
        .Member<&CGGameNeedleworkLevelObject::m_fCellMargin>(),
    GameGeometryRow<&CGGameNeedleworkLevelObject::m_pNormal>(u"m_pNormal", u"Normal Geometry"),
    GameGeometryRow<&CGGameNeedleworkLevelObject::m_pOver>(u"m_pOver", u"Over Geometry"),
    GameGeometryRow<&CGGameNeedleworkLevelObject::m_pXNormal>(u"m_pXNormal", u"XNormal Geometry"),
    GameGeometryRow<&CGGameNeedleworkLevelObject::m_pXOver>(u"m_pXOver", u"XOver Geometry"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"EDIT MODE")
        .Member<&CGGameNeedleworkLevelObject::m_blEditMode>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The change goes through SetEditMode, so toggling also rebuilds the board and clears
            // the hover when entering edit mode.
            static_cast<CGGameNeedleworkLevelObject*>(self)->SetEditMode(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_btnInit", EPT_COMMAND, u"Init Game").Set([](CEditParams* self, const void*) -> bool {
        auto* game = static_cast<CGGameNeedleworkLevelObject*>(self);
        // Edit mode is cleared directly, so the hover is not reset, and InitBoard may mark the
        // game finished.
        game->m_blEditMode = false;
        game->InitBoard();
        return true;
    }),
    MiniGameCommandRow<&CGGameNeedleworkLevelObject::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    ParamRow(u"m_btnAllPaint", EPT_COMMAND, u"All Paint").Set([](CEditParams* self, const void*) -> bool {
        // Paints every target cell with a cross; All Clear below sets each one to 0.
        static_cast<CGGameNeedleworkLevelObject*>(self)->FillTarget(1);
        return true;
    }),
    ParamRow(u"m_btnAllClear", EPT_COMMAND, u"All Clear").Set([](CEditParams* self, const void*) -> bool {
        static_cast<CGGameNeedleworkLevelObject*>(self)->FillTarget(0);
        return true;
    }),
    ParamSectionEnd(u"__RedodEdidi Level Object"),
};
// Rows not listed here are looked up in CGLevelObject's table.
constinit const CGParamTable CGGameNeedleworkLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
