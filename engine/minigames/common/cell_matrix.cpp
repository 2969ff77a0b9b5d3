// The cell-matrix games' layout, drawing frame and records.
#include "engine/minigames/common/cell_matrix.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// DrawOutline passes this colour through MultiplyColorAlpha, so the caller's alpha scales it on
// each draw.
constexpr uint32_t kOutlineColour = 0xFFFF8040u;
} // namespace

// Only the slots the game lists in GeometrySlots and ParticleSlots are emptied; the slots
// themselves stay valid, so the device events and records can keep walking them afterwards.
void CGCellMatrixLevelObject::ReleaseObjects() {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        *slot = nullptr;
    ReleaseParticles(ParticleSlots());
}

CGCellMatrixLevelObject::CGCellMatrixLevelObject(int32_t classId, const char16_t* idPrefix)
    : TEffectResetSounds(idPrefix) {
    SetCLSID(classId);
    // The first word is the flag set the object starts with; the second is the same set widened by
    // the completion bits.
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGCellMatrixLevelObject::~CGCellMatrixLevelObject() = default;

// Sounds go first, then geometries and particle systems, then the game's arrays through
// ClearBoard, and the base CleanUp runs last.
void CGCellMatrixLevelObject::CleanUp() {
    ReleaseSounds();
    ReleaseObjects();
    ClearBoard();
    CGMiniGameLevelObject::CleanUp();
}

int32_t CGCellMatrixLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // The base result is returned unchanged; the move and the select effect advance whatever it
    // is. m_pPSEffect is not advanced here.
    const int32_t result = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    AdvanceMove(dt);
    if (m_pPSSelectEffect) m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return result;
}

void CGCellMatrixLevelObject::Reset() {
    // By default CanReset is !m_blSolved, so a solved board ignores the reset and plays no sound.
    if (!CanReset()) return;
    PlayGameSound(m_pResetSound);
    InitGame();
}

bool CGCellMatrixLevelObject::OnCommandString(const CGString& command) {
    if (CGMiniGameLevelObject::OnCommandString(command)) return true;
    // The base gets the command first; only an exact "reset" is taken here, and anything else is
    // reported as not handled.
    if (command.Compare(u"reset") != 0) return false;
    Reset();
    return true;
}

// ---- Layout ----

int32_t CGCellMatrixLevelObject::GetCellCount() const {
    // The product is taken in 64 bits so it cannot wrap. For example, 65536 x 65536 is 2^32, which
    // is past INT32_MAX, so the answer is 0 and callers treat the board as empty.
    const uint64_t n = static_cast<uint64_t>(m_dwNumColumns) * m_dwNumRows;
    return n > 0x7FFFFFFFu ? 0 : static_cast<int32_t>(n);
}

void CGCellMatrixLevelObject::UpdateCellSize() {
    // With a zero count the division below would produce infinity or NaN, so the previous sizes
    // are kept.
    if (m_dwNumColumns == 0 || m_dwNumRows == 0) return;
    const float width = m_rcGame.right - m_rcGame.left, height = m_rcGame.bottom - m_rcGame.top;
    // For example, a rect 100 wide with margin 4 and 4 columns gives a pitch of (100 - 4) / 4 =
    // 24.
    m_fCellSizeX = (width - m_fMarginH) / static_cast<float>(m_dwNumColumns);
    m_fCellSizeY = (height - m_fMarginV) / static_cast<float>(m_dwNumRows);
}

bool CGCellMatrixLevelObject::CellAt(float x, float y, int32_t& column, int32_t& row) {
    if (!HitTest(x, y, nullptr)) return false;
    // A cell size of 0 or a non-finite one truncates to INT32_MIN and selects nothing.
    column = TruncToInt32((x - (m_vPos.x + m_rcGame.left)) / m_fCellSizeX);
    row = TruncToInt32((y - (m_vPos.y + m_rcGame.top)) / m_fCellSizeY);
    // The GetCellCount check rejects boards whose rows x columns product does not fit an int32,
    // even when the column and row fall in range.
    return column >= 0 && static_cast<uint32_t>(column) < m_dwNumColumns && row >= 0 &&
           static_cast<uint32_t>(row) < m_dwNumRows && GetCellCount() > 0;
}

int32_t CGCellMatrixLevelObject::CellIndexAt(float x, float y) {
    int32_t column = 0, row = 0;
    if (!CellAt(x, y, column, row)) return -1;
    // Row-major: with 4 columns, row 2 column 1 is index 9.
    return row * static_cast<int32_t>(m_dwNumColumns) + column;
}

int32_t CGCellMatrixLevelObject::NeighbourIndex(int32_t index, int32_t dx, int32_t dy) const {
    const int32_t count = GetCellCount();
    // A zero count rejects every index here, so the division by columns below never sees zero.
    if (index < 0 || index >= count) return -1;
    const int32_t columns = static_cast<int32_t>(m_dwNumColumns), rows = static_cast<int32_t>(m_dwNumRows);
    const int32_t row = index / columns, column = index - row * columns;
    // Steps never wrap across rows. For example, with 3 columns, index 5 is row 1 column 2; dx 1
    // would give column 3, so the answer is -1, not index 6.
    if (column + dx < 0 || column + dx >= columns || row + dy < 0 || row + dy >= rows) return -1;
    return index + dx + dy * columns;
}

// The counts are not checked; UpdateLayout is virtual, so a game's override sees both new counts
// at once.
void CGCellMatrixLevelObject::SetMatrixSize(uint32_t rows, uint32_t columns) {
    m_dwNumRows = rows;
    m_dwNumColumns = columns;
    UpdateLayout();
}

// ---- Drawing ----

void CGCellMatrixLevelObject::PushDrawingOrigin(CGERenderer* renderer) {
    // The rect's centre is the drawing origin, while hit testing measures from the rect's top
    // left.
    PushGameMatrix(renderer, (m_rcGame.left + m_rcGame.right) / 2.0f,
                   (m_rcGame.top + m_rcGame.bottom) / 2.0f);
}

void CGCellMatrixLevelObject::DrawOutline(CGERenderer* renderer, float alpha) {
    if (!m_blDrawRect) return;
    // The fixed-function transforms are applied before DrawRectFrame; when the outline is off,
    // nothing in the renderer is touched.
    renderer->ApplyFixedFunctionTransforms();
    renderer->DrawRectFrame(m_rcGame, MultiplyColorAlpha(kOutlineColour, alpha));
}

void CGCellMatrixLevelObject::Solve() {
    // The mark is set before CompleteGame, so CanReset already refuses a reset during completion.
    m_blSolved = true;
    CompleteGame();
}

bool CGCellMatrixLevelObject::GlideAxis(float& pos, float target, float step, float* follower) {
    // A step that lands exactly on the target arrives too: the move would otherwise never end.
    bool arrived = false;
    // For example, pos 0, target 10 and step 4 pass through 4 and 8; the third step reaches 12,
    // arrives, and pos is put back to 10.
    if (pos < target) {
        pos += step;
        if (follower) *follower += step;
        arrived = target <= pos;
    } else if (pos > target) {
        pos -= step;
        if (follower) *follower -= step;
        arrived = target >= pos;
    }
    if (arrived) pos = target;
    return arrived;
}

// ---- Device events ----

void CGCellMatrixLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The base runs first in each of the three device events, then the geometries, then the
    // particle systems.
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries(GeometrySlots(), renderer, kind);
    RecreateParticles(ParticleSlots(), kind);
}

void CGCellMatrixLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries(GeometrySlots(), renderer, kind);
    FreeParticles(ParticleSlots(), kind);
}

void CGCellMatrixLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    BuildGeometries(GeometrySlots(), renderer);
    BuildParticles(ParticleSlots());
}

// ---- Records ----

void CGCellMatrixLevelObject::WriteBoardHead(CGRecordWriter& w, bool margins, int32_t version) {
    // ReadBoardHead expects the version, ID, position and rect first, then these fields in this
    // order.
    WriteFixedGameHead(w, version);
    w.WriteBool32(m_blDrawRect);
    w.WriteBool32(m_blSolved);
    w.WriteUInt32(m_dwNumColumns);
    w.WriteUInt32(m_dwNumRows);
    // The record holds no marker for the margins, so writer and reader must pass the same flag.
    if (!margins) return;
    w.WriteFloat(m_fMarginH);
    w.WriteFloat(m_fMarginV);
}

int32_t CGCellMatrixLevelObject::ReadBoardHead(CGRecordReader& r, bool margins) {
    // The version is returned unchecked for the caller to branch on.
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_rcGame = r.ReadRect();
    m_blDrawRect = r.ReadBool32();
    m_blSolved = r.ReadBool32();
    m_dwNumColumns = r.ReadUInt32();
    m_dwNumRows = r.ReadUInt32();
    // Without margins, the margins already held are kept.
    if (margins) {
        m_fMarginH = r.ReadFloat();
        m_fMarginV = r.ReadFloat();
    }
    return version;
}

void CGCellMatrixLevelObject::WriteCells(CGRecordWriter& w, const std::vector<uint8_t>& cells) {
    // An empty array is written as a single false presence word, with no count.
    w.WriteBool32(!cells.empty());
    if (cells.empty()) return;
    w.WriteInt32(static_cast<int32_t>(cells.size()));
    w.WriteBytes(cells.data(), static_cast<uint32_t>(cells.size()));
}

void CGCellMatrixLevelObject::ReadCells(CGRecordReader& r, std::vector<uint8_t>& cells,
                                        const char16_t* step) {
    cells.clear();
    // An absent array, or a reader that already failed, leaves the vector empty.
    if (!r.ReadBool32() || !r.Ok()) return;
    const int32_t count = r.ReadListCount(1);
    // Every other part of the game indexes the cells as rows x columns.
    if (r.Ok() && count != GetCellCount()) {
        r.Fail(step);
        return;
    }
    cells.resize(static_cast<size_t>(count));
    if (count > 0) r.ReadBytes(cells.data(), static_cast<uint32_t>(count));
    // On a failed read no partial array is kept.
    if (!r.Ok()) cells.clear();
}

void CGCellMatrixLevelObject::WriteSecondStream(CGRecordWriter& w) {
    // Each slot is written only while the writer is still OK; ReadSecondStream reads the same
    // slots in the same order.
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        if (w.Ok()) WriteGameGeometry(w, *slot, u"geometry");
    for (TRefPtr<CParticleSystem>* slot : ParticleSlots())
        if (w.Ok()) WriteGameParticles(w, *slot, u"particle system");
}

void CGCellMatrixLevelObject::ReadSecondStream(CGRecordReader& r, CGERenderer* renderer, bool build) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        if (r.Ok()) ReadGameGeometry(r, slot, renderer, build, u"geometry");
    for (TRefPtr<CParticleSystem>* slot : ParticleSlots())
        if (r.Ok()) ReadGameParticles(r, slot, renderer, build, u"particle system");
}

bool CGCellMatrixLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    return WriteStateStream(second, RecordNames().szSaveState,
                            [&](CGRecordWriter& w) { WriteSecondStream(w); });
}

bool CGCellMatrixLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // The second stream is optional: without it the objects keep what they had, and OnStateRead
    // still runs.
    if (second && second->IsOpen()) {
        CGRecordReader r(*second, RecordNames().szLoadState);
        ReadSecondStream(r, renderer, flag != 0);
        if (!r.Ok()) return false;
    }
    OnStateRead();
    return true;
}

// ---- Properties ----

namespace cell_matrix_rows {

namespace {
CGCellMatrixLevelObject* Game(CEditParams* self) {
    // The static_cast assumes self is a CGCellMatrixLevelObject.
    return static_cast<CGCellMatrixLevelObject*>(self);
}
uint32_t Count(const void* value) {
    // The edited int is converted to uint32_t, so a negative entry wraps; -1 becomes 4294967295.
    return static_cast<uint32_t>(*static_cast<const int32_t*>(value));
}
} // namespace

bool SetColumns(CEditParams* self, const void* value) {
    // The other count is kept. Going through SetMatrixSize lets the games' overrides react to the
    // new size.
    Game(self)->SetMatrixSize(Game(self)->m_dwNumRows, Count(value));
    return true;
}

bool SetRows(CEditParams* self, const void* value) {
    Game(self)->SetMatrixSize(Count(value), Game(self)->m_dwNumColumns);
    return true;
}

bool SetMarginH(CEditParams* self, const void* value) {
    // A margin changes the pitch, so the layout is redone at once; the setter always reports
    // success.
    Game(self)->m_fMarginH = *static_cast<const float*>(value);
    Game(self)->UpdateLayout();
    return true;
}

bool SetMarginV(CEditParams* self, const void* value) {
    Game(self)->m_fMarginV = *static_cast<const float*>(value);
    Game(self)->UpdateLayout();
    return true;
}

} // namespace cell_matrix_rows

} // namespace DI20
