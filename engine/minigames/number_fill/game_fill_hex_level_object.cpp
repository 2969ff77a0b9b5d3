// The sliding fill of a hexagonal board.
#include "engine/minigames/number_fill/game_fill_hex_level_object.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// The version written into the record head by WriteGame and expected back by ReadGame through
// ReadGameHead.
constexpr int32_t kRecordVersion = 1;
// Larger boards are not played: every frame and every save walks the slots (a hexagon of 181 balls
// across its centre row is the largest).
constexpr int64_t kMaxSlots = 65536;
// Rows of a hexagonal packing lie margin * sqrt(3) / 2 apart, which CellCentre uses for its y
// spacing.
constexpr float kSqrt3 = 1.7320508f;

// The six directions: up-left, up-right, left, right, down-left, down-right.
constexpr int32_t kDirections = 6;
// Radians in direction order: ±30°, ±90° and ±150°, negative for the three left-hand directions,
// so each arrow turns toward the neighbour it points at.
constexpr float kArrowAngles[kDirections] = {-0.5235988f, 0.5235988f,  -1.5707964f,
                                             1.5707964f,  -2.6179938f, 2.6179938f};
// Slot steps for the six directions on the board's grid, which is n columns wide and (n + 1) / 2
// rows high. Balls in a row sit two columns apart, and the rows above and below are shifted by one
// column. With n = 5, a step up-left is -6 and a step down-right is +6. Stepping past a row end is
// not caught here; ValidStep checks that.
int32_t DirectionOffset(int32_t direction, int32_t n) {
    const int32_t offsets[kDirections] = {-n - 1, -n + 1, -2, 2, n - 1, n + 1};
    return offsets[direction];
}

// Widths below 1 count as 1.
int32_t SaneWidth(int32_t n) {
    return n < 1 ? 1 : n;
}
// Grid size for width n: n columns times (n + 1) / 2 rows. For n = 5 that is 15 slots, 7 of them
// on the hexagon.
int64_t SlotCountFor(int64_t n) {
    return n * (n + 1) / 2;
}
// Both empty kinds can be painted, and both must be gone before the board counts as solved.
bool IsEmptyValue(int32_t v) {
    return v == CGGameFillHEXLevelObject::SlotEmpty || v == CGGameFillHEXLevelObject::SlotEmptyBare;
}
} // namespace

CGGameFillHEXLevelObject::CGGameFillHEXLevelObject() : CGGeometryGameLevelObject(u"mgfillhex_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    // A 256 by 256 game rect around the origin. Render and PickCell both centre the board on the
    // middle of this rect.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameFillHEXLevelObject::~CGGameFillHEXLevelObject() {
    ReleaseAll();
}

// Runs from the destructor and from CleanUp. It drops both boards, the geometries and the move
// sound.
void CGGameFillHEXLevelObject::ReleaseAll() {
    m_blFinished = false;
    m_arrLayout.clear();
    m_arrBoard.clear();
    ReleaseGeometries();
    ReleaseGameSound(m_pSound);
}

void CGGameFillHEXLevelObject::CleanUp() {
    ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameFillHEXLevelObject::GeometrySlots() {
    // WriteGame and ReadGame pass this same list to the geometry record helpers, so both handle
    // the six geometries in this order.
    return {&m_pHEXNormal, &m_pHEXOver, &m_pHEXBlock, &m_pArrowGeometry, &m_pHEXCursor, &m_pHEXPainted};
}

bool CGGameFillHEXLevelObject::ReloadSound() {
    return LoadGameSound(m_pSound, m_strSndMoveFilename);
}

// ---- The board ----

int32_t CGGameFillHEXLevelObject::GetLayoutSlot(int32_t slot) const {
    // Any slot outside the layout reads as -1 rather than a slot value.
    return slot >= 0 && slot < GetSlotCount() ? m_arrLayout[static_cast<size_t>(slot)] : -1;
}

int32_t CGGameFillHEXLevelObject::GetBoardSlot(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_arrBoard.size() ? m_arrBoard[static_cast<size_t>(slot)]
                                                                      : -1;
}

void CGGameFillHEXLevelObject::SetLayoutSlot(int32_t slot, int32_t value) {
    // Out-of-range slots are ignored, including a missed pick of -1 or an unset start cell.
    if (slot >= 0 && slot < GetSlotCount()) m_arrLayout[static_cast<size_t>(slot)] = value;
}

CGVec2 CGGameFillHEXLevelObject::CellCentre(int32_t slot) const {
    // The centre column n / 2 lands at x = 0, and balls two columns apart land one margin apart.
    // With n = 5 and a margin of 40, slot 7 (row 1, col 2) sits at (0, 0), and slot 1 (row 0, col
    // 1) sits at (-20, about -34.6).
    const int32_t n = m_nWidth, row = slot / n, col = slot % n, q = (n + 1) / 4;
    return CGVec2{static_cast<float>(col - n / 2) * m_fBallsMargin / 2.0f,
                  static_cast<float>(row - q) * m_fBallsMargin * kSqrt3 / 2.0f};
}

bool CGGameFillHEXLevelObject::ValidStep(int32_t from, int32_t to) const {
    const int32_t n = m_nWidth;
    // Bounds are taken from the play board, not the layout.
    if (to < 0 || to >= static_cast<int32_t>(m_arrBoard.size())) return false;
    const int32_t d = to - from;
    // A sideways step must stay in its row, so a +2 from the last column cannot wrap onto the next
    // row.
    if (d == -2 || d == 2) return to / n == from / n;
    const int32_t rows = to / n - from / n;
    // Diagonal steps must change the row by exactly one. With n = 5, +6 from slot 4 (row 0, col 4)
    // reaches slot 10 on row 2 and is refused.
    return rows == 1 || rows == -1;
}

int32_t CGGameFillHEXLevelObject::NeighbourDirection(int32_t slot) const {
    if (m_nCursor < 0 || slot < 0) return -1;
    for (int32_t dir = 0; dir < kDirections; ++dir)
        if (slot - m_nCursor == DirectionOffset(dir, m_nWidth) && ValidStep(m_nCursor, slot)) return dir;
    return -1;
}

void CGGameFillHEXLevelObject::ClearFinished() {
    ClearCompletion();
    m_blFinished = false;
}

void CGGameFillHEXLevelObject::InitBoard() {
    ClearFinished();
    m_nWidth = SaneWidth(m_nWidth);
    // The grid needs an odd width, so a width of 4 becomes 5.
    if (m_nWidth % 2 == 0) ++m_nWidth;
    const int64_t count = SlotCountFor(m_nWidth);
    // A board over the limit leaves both arrays as they were.
    if (count > kMaxSlots) return;
    // The layout is rebuilt only when its size changes. Blocks and the start cell set in the
    // editor therefore survive later calls, and each call restarts play from them.
    if (static_cast<int64_t>(m_arrLayout.size()) != count) {
        m_arrLayout.assign(static_cast<size_t>(count), SlotGap);
        const int32_t n = m_nWidth, q = (n + 1) / 4;
        for (int32_t row = 0; row < (n + 1) / 2; ++row) {
            // Rows further from row q are indented by g columns at each end. With n = 5 (q = 1),
            // row 0 gets columns 1 and 3, row 1 gets 0, 2 and 4, and row 2 gets 1 and 3.
            const int32_t g = std::abs(row - q);
            for (int32_t col = g; col <= n - 1 - g; col += 2)
                m_arrLayout[static_cast<size_t>(row * n + col)] = SlotEmpty;
        }
        SetLayoutSlot(m_nStartCell, SlotPainted);
    }
    // Play always starts on a copy of the layout, with the cursor on the start cell.
    m_arrBoard = m_arrLayout;
    m_nCursor = m_nStartCell;
}

bool CGGameFillHEXLevelObject::SetCenterRowCount(int32_t count) {
    const int32_t e = count < 1 ? 1 : count;
    // The width becomes 2 * count - 1. A count of 181 gives 65341 slots and is taken; 182 gives
    // 66066 and is refused, with nothing changed.
    if (SlotCountFor(2 * static_cast<int64_t>(e) - 1) > kMaxSlots) return false;
    // The old start cell means nothing on a board of another width, so the start cell and cursor
    // are cleared.
    if (2 * e != m_nWidth + 1) {
        m_nWidth = 2 * e - 1;
        m_nStartCell = m_nCursor = kNoSlot;
    }
    InitBoard();
    return true;
}

void CGGameFillHEXLevelObject::SetEditMode(bool on) {
    m_blEditMode = on;
    if (on) {
        // Edit mode and first-position mode exclude each other. InitBoard then puts the play board
        // back to the layout.
        m_blEditModeFirstPos = false;
        m_nHovered = -1;
    }
    InitBoard();
}

void CGGameFillHEXLevelObject::SetEditModeFirstPos(bool on) {
    m_blEditModeFirstPos = on;
    if (on) m_blEditMode = false;
    InitBoard();
}

void CGGameFillHEXLevelObject::InitGame() {
    m_blEditMode = m_blEditModeFirstPos = false;
    InitBoard();
}

void CGGameFillHEXLevelObject::Start() {
    ClearFinished();
    InitBoard();
}

// ---- Play ----

int32_t CGGameFillHEXLevelObject::PickCell(float x, float y) {
    if (!m_pHEXNormal) return -1;
    // Mouse coordinates are made relative to the board centre, the same origin Render pushes.
    const float bx = x - (m_vPos.x + (m_rcGame.left + m_rcGame.right) / 2.0f);
    const float by = y - (m_vPos.y + (m_rcGame.top + m_rcGame.bottom) / 2.0f);
    const std::vector<int32_t>& shown = Shown();
    for (int32_t i = 0; i < static_cast<int32_t>(shown.size()); ++i) {
        const int32_t v = shown[static_cast<size_t>(i)];
        // Painted slots and gaps are never picked.
        if (v != SlotEmpty && v != SlotEmptyBare && v != SlotBlock) continue;
        const CGVec2 c = CellCentre(i);
        float depth = 0.0f;
        // Each candidate is hit-tested with the normal geometry moved to the cell centre. The
        // first hit in slot order wins.
        if (m_pHEXNormal->HitTest(bx - c.x, by - c.y, &depth)) return i;
    }
    return -1;
}

bool CGGameFillHEXLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHovered = -1;
    return true;
}

bool CGGameFillHEXLevelObject::OnMouseOver(float x, float y, uint32_t) {
    const int32_t picked = PickCell(x, y);
    const bool block = picked >= 0 && Shown()[static_cast<size_t>(picked)] == SlotBlock;
    if (m_blEditMode) {
        // Edit mode highlights any pickable cell except blocks, which gives toggling feedback.
        m_nHovered = block ? -1 : picked;
        return true;
    }
    if (m_blFinished) return true;
    if (picked < 0 || block) {
        m_nHovered = -1;
    } else if (NeighbourDirection(picked) >= 0) {
        m_nHovered = picked;
    }
    return true;
}

bool CGGameFillHEXLevelObject::PaintStep(int32_t target) {
    // The caller must pass a slot inside the board. The step loop checks this with ValidStep
    // before each call.
    int32_t& v = m_arrBoard[static_cast<size_t>(target)];
    // Painting stops at a block, a painted slot or a gap.
    if (!IsEmptyValue(v)) return false;
    v = SlotPainted;
    m_nCursor = target;
    return true;
}

bool CGGameFillHEXLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t b = PickCell(x, y);
    if (m_blEditModeFirstPos) {
        // Moves the start cell: the old one becomes empty in the layout and the picked one is
        // painted.
        SetLayoutSlot(m_nStartCell, SlotEmpty);
        SetLayoutSlot(b, SlotPainted);
        m_nStartCell = m_nCursor = b;
    } else if (m_blEditMode) {
        // A click in edit mode toggles a layout slot between empty and block.
        SetLayoutSlot(b, GetLayoutSlot(b) == SlotBlock ? SlotEmpty : SlotBlock);
    } else if (!m_blFinished) {
        if (b >= 0 && static_cast<size_t>(b) < m_arrBoard.size()) {
            // The sound plays for any picked cell, even one the cursor cannot move to.
            PlayGameSound(m_pSound);
            // Only a click whose index difference equals one direction offset moves the cursor.
            // The ball then slides in that direction.
            const int32_t d = m_nCursor >= 0 ? b - m_nCursor : 0;
            for (int32_t dir = 0; dir < kDirections && m_nCursor >= 0; ++dir) {
                const int32_t offset = DirectionOffset(dir, m_nWidth);
                if (d != offset) continue;
                // The ball slides until the next step leaves its row pattern or meets a slot that
                // is not empty. With n = 5 and the cursor at 1, clicking 7 (+6) paints 7 and then
                // 13; 19 lies outside the 15 slots, so it stops there.
                while (ValidStep(m_nCursor, m_nCursor + offset) && PaintStep(m_nCursor + offset)) {}
                break;
            }
        }
        m_nHovered = kNoSlot;
    }
    // The solved test runs after every non-editor click, including clicks in first-position mode.
    if (!m_blEditMode && !m_blFinished && CheckSolved()) {
        m_nCursor = kNoSlot;
        m_nHovered = -1;
    }
    return true;
}

bool CGGameFillHEXLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (!m_blEditMode && !m_blFinished) CheckSolved();
    return true;
}

bool CGGameFillHEXLevelObject::CheckSolved() {
    // An empty layout, left by a failed read or an oversized board, never counts as solved.
    if (m_arrLayout.empty()) return false;
    for (int32_t v : m_arrBoard)
        if (IsEmptyValue(v)) return false;
    CompleteGame();
    m_blFinished = true;
    return true;
}

void CGGameFillHEXLevelObject::SolveAtOnce() {
    if (m_arrLayout.empty()) return;
    CompleteGame();
    m_blFinished = true;
    // Every empty slot is painted, so the finished board looks filled.
    for (int32_t& v : m_arrBoard)
        if (IsEmptyValue(v)) v = SlotPainted;
    m_nHovered = m_nCursor = kNoSlot;
}

bool CGGameFillHEXLevelObject::OnCommand(int32_t command) {
    if (command == kMiniGameCmdDoSkip && !m_blFinished) SolveAtOnce();
    // The skip command is reported as handled even when the game is already finished.
    return command == kMiniGameCmdDoSkip;
}

bool CGGameFillHEXLevelObject::OnCommandString(const CGString& command) {
    // A command without text equals the first word: it skips.
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) {
        if (!m_blFinished) SolveAtOnce();
        return true;
    }
    if (command.Compare(u"reset_btn") == 0 || command.Compare(u"btn_reset") == 0) {
        // The reset restores the board from the layout and puts the cursor back on the start cell.
        if (!m_blFinished) InitBoard();
        return true;
    }
    return false;
}

int32_t CGGameFillHEXLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // When the base update reports non-zero, the arrow animation holds still for this tick.
    if (CGLevelObject::OnTimeUpdate(tickId, dt) != 0) return 0;
    m_fTime += dt;
    // The arrows bob around a shifted centre. With an amplitude of 5 and a shift of 2, the offset
    // swings between 3 and -7.
    m_fArrowOffsetY = m_fArrowAmplitude * std::sin(m_fTime * m_fArrowTimeFactor) - m_fArrowShift;
    return 0;
}

// ---- Drawing ----

bool CGGameFillHEXLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    PushGameMatrix(renderer, (m_rcGame.left + m_rcGame.right) / 2.0f,
                   (m_rcGame.top + m_rcGame.bottom) / 2.0f);
    const std::vector<int32_t>& shown = Shown();
    for (int32_t i = 0; i < static_cast<int32_t>(shown.size()); ++i) {
        const int32_t v = shown[static_cast<size_t>(i)];
        // Slot values outside the range SlotEmpty to SlotPainted are not drawn.
        if (v < SlotEmpty || v > SlotPainted) continue;
        const CGVec2 c = CellCentre(i);
        // While the start is being set, the start cell is shown as a red frame 20 units wide.
        if (i == m_nCursor && m_blEditModeFirstPos) {
            CGMatrix move;
            move.SetTranslation(c.x, c.y, 0.0f);
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(move);
            renderer->ApplyFixedFunctionTransforms();
            renderer->DrawRectFrame(CGRect{-10.0f, -10.0f, 10.0f, 10.0f, 0.0f},
                                    Color4fToARGB(CGColor{1.0f, 0.0f, 0.0f, alpha}));
            renderer->PopWorldMatrix();
        } else if (i == m_nCursor) {
            // The cursor cell draws the painted ball with the cursor geometry on top.
            RenderGeometryAt(renderer, m_pHEXPainted, CGVec3{c.x, c.y, 0.0f}, alpha);
            RenderGeometryAt(renderer, m_pHEXCursor, CGVec3{c.x, c.y, 0.0f}, alpha);
        } else {
            // A hovered cell uses the over geometry whatever its value. Any value in the range
            // that matches no case gets no geometry.
            CGExpSimpleGeometryR* geometry = i == m_nHovered    ? m_pHEXOver
                                             : v == SlotEmpty   ? m_pHEXNormal
                                             : v == SlotBlock   ? m_pHEXBlock
                                             : v == SlotPainted ? m_pHEXPainted
                                                                : nullptr;
            RenderGeometryAt(renderer, geometry, CGVec3{c.x, c.y, 0.0f}, alpha);
        }
    }
    // Arrows show only while the object's enable flag is set.
    if (m_pArrowGeometry && (m_nFlags & EGLevObjFlags_Enable) != 0) {
        for (int32_t i = 0; i < static_cast<int32_t>(shown.size()); ++i) {
            const int32_t dir = NeighbourDirection(i);
            // An arrow appears on each empty cell one valid step from the cursor, pointing in that
            // step's direction.
            if (dir < 0 || !IsEmptyValue(shown[static_cast<size_t>(i)])) continue;
            const CGVec2 c = CellCentre(i);
            CGMatrix move, turn, bob;
            move.SetTranslation(c.x, c.y, 0.0f);
            turn.SetRotationZ(kArrowAngles[dir]);
            bob.SetTranslation(0.0f, m_fArrowOffsetY, 0.0f);
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(move);
            renderer->MultiplyWorldMatrix(turn);
            renderer->MultiplyWorldMatrix(bob);
            m_pArrowGeometry->SetAlpha(alpha);
            m_pArrowGeometry->Render(renderer);
            renderer->PopWorldMatrix();
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameFillHEXLevelObject)

void CGGameFillHEXLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fBallsMargin);
    w.WriteInt32(m_nWidth);
    w.WriteInt32(m_nCursor);
    w.WriteInt32(m_nStartCell);
    w.WriteFloat(m_fArrowAmplitude);
    w.WriteFloat(m_fArrowTimeFactor);
    w.WriteFloat(m_fArrowShift);
    w.WriteString(m_strSndMoveFilename);
    // With state, the finished flag is written here as well as after the geometries. ReadGame
    // reads both in the same order.
    if (state) w.WriteBool8(m_blFinished);
    WriteLevelGeometries(w, state, GeometrySlots());
    w.WriteBool8(m_blFinished);
    w.WriteInt32(GetSlotCount());
    // Each slot is written as a presence word of 1 followed by its value. ReadGame turns a slot
    // without presence into a gap.
    for (int32_t v : m_arrLayout) {
        w.WriteUInt32(1);
        w.WriteInt32(v);
    }
}

void CGGameFillHEXLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                        CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fBallsMargin = r.ReadFloat();
    // Widths below 1 read as 1 before the size check.
    m_nWidth = SaneWidth(r.ReadInt32());
    m_nCursor = r.ReadInt32();
    m_nStartCell = r.ReadInt32();
    m_fArrowAmplitude = r.ReadFloat();
    m_fArrowTimeFactor = r.ReadFloat();
    m_fArrowShift = r.ReadFloat();
    r.ReadString(m_strSndMoveFilename);
    // The board the width makes (an even width grows by one), as InitBoard builds it.
    const int64_t boardWidth = m_nWidth % 2 == 0 ? static_cast<int64_t>(m_nWidth) + 1 : m_nWidth;
    // An oversized width fails the reader, so the slot list that follows is not taken.
    if (r.Ok() && SlotCountFor(boardWidth) > kMaxSlots) r.Fail(u"board width");
    if (state) m_blFinished = r.ReadBool8();
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    m_blFinished = r.ReadBool8();
    m_arrLayout.clear();
    m_arrBoard.clear();
    // A slot holds at least its presence word.
    const int32_t count = r.ReadListCount(4);
    m_arrLayout.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        m_arrLayout.push_back(r.ReadBool32() ? r.ReadInt32() : SlotGap);
    // After a failure both arrays stay empty, and the board is not rebuilt.
    if (r.Failed()) {
        m_arrLayout.clear();
        return;
    }
    m_blEditMode = false;
    SetServices(renderer, sound);
    ReloadSound();
    // InitBoard keeps the read layout only if its size matches the width. Otherwise it builds the
    // default hexagon. Either way the saved cursor is replaced by the start cell.
    InitBoard();
}

// ---- Properties ----

using CGFillHEX = CGGameFillHEXLevelObject;

constinit const CGParamRow CGGameFillHEXLevelObject::s_paramRows[] = {
    ParamSection(u"RedodEdidi Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGFillHEX::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGFillHEX::m_rcGame>(),
    MiniGameSoundRow<&CGFillHEX::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Rotation sound"),
    ParamRow(u"m_nCenterRowBallsCount", EPT_INT, u"CenterRow Balls Count")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<CGFillHEX*>(self)->GetCenterRowCount();
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // A false return here refuses a count whose board would exceed the slot limit, and the
            // width stays as it was.
            return static_cast<CGFillHEX*>(self)->SetCenterRowCount(*static_cast<const int32_t*>(value));
        }),
    ParamRow(u"m_fBallsMargin", EPT_FLOAT, u"Ball's Margin").Member<&CGFillHEX::m_fBallsMargin>(),
    GameGeometryRow<&CGFillHEX::m_pHEXNormal>(u"m_pHEXNormal", u"Normal Geometry"),
    GameGeometryRow<&CGFillHEX::m_pHEXOver>(u"m_pHEXOver", u"Over Geometry"),
    GameGeometryRow<&CGFillHEX::m_pHEXBlock>(u"m_pHEXBlock", u"Block Geometry"),
    GameGeometryRow<&CGFillHEX::m_pHEXCursor>(u"m_pHEXCursor", u"Cursor Geometry"),
    GameGeometryRow<&CGFillHEX::m_pHEXPainted>(u"m_pHEXPainted", u"Painted Geometry"),
    GameGeometryRow<&CGFillHEX::m_pArrowGeometry>(u"m_pArrowGeometry", u"Arrow Geometry"),
    ParamRow(u"m_fArrowAmplitude", EPT_FLOAT, u"Arrow Amplitude").Member<&CGFillHEX::m_fArrowAmplitude>(),
    ParamRow(u"m_fArrowTimeFactor", EPT_FLOAT, u"Arrow TimeFactor").Member<&CGFillHEX::m_fArrowTimeFactor>(),
    ParamRow(u"m_fArrowShift", EPT_FLOAT, u"Arrow Shift").Member<&CGFillHEX::m_fArrowShift>(),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"EDIT MODE")
        .Member<&CGFillHEX::m_blEditMode>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The setter also resets the play board from the layout.
            static_cast<CGFillHEX*>(self)->SetEditMode(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_blEditModeFirstPos", EPT_BOOL, u"Set First Pos")
        .Member<&CGFillHEX::m_blEditModeFirstPos>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGFillHEX*>(self)->SetEditModeFirstPos(*static_cast<const bool*>(value));
            return true;
        }),
    MiniGameCommandRow<&CGFillHEX::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGFillHEX::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__RedodEdidi Level Object"),
};
// The table is chained to the base level object's table.
constinit const CGParamTable CGGameFillHEXLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
