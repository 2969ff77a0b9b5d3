// The maze with a token.
#include "engine/minigames/sliding/game_labyrinth_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_texture_uv.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
// ReadGame reads this head but does not branch on the version.
constexpr int32_t kRecordVersion = 1;
// A rows x cols product above this cap leaves the cell list empty, so every cell counts as
// blocked.
constexpr int64_t kMaxCells = 1 << 20;
// Render scales the slide offset by 2 x the remaining time. So k = 1 at the start of a move and 0
// once this half second has passed.
constexpr float kSlideSeconds = 0.5f;
} // namespace

const char16_t CGGameLabyrinthLevelObject::kHelpText[] =
    u"\tМиниигра ЛАБИРИНТ. Для создания игры требуется бэк с изображением лабиринта и png текстура "
    u"\t\t\t\t\t\t\t\t\t\t\t с фишкой. Лабиринт представляет собой ячеистую сетку. Каждая ячейка содержит "
    u"информацию о том, \t\t\t\t\t\t\t\t\t\t\t можно ли вставать на нее. Это задается в режиме "
    u"редактирования. \n\r \t\t\t\t\t\t\t\t\t\t\t\tИгра принимает строковые команды для управления фишкой: "
    u"\"left\", \"right\", \"up\", \"down\", \t\t\t\t\t\t\t\t\t\t\t а так же стандартную команду "
    u"\"skip_btn\" ";

// Sets the class id and the flag words that the game keeps.
CGGameLabyrinthLevelObject::CGGameLabyrinthLevelObject() : CGMiniGameLevelObject(u"labyrinth_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickOnlyFlags,
                     kMiniGameTickOnlyFlags | kMiniGameFadeFlags | kMiniGameDoneFlags);
}

CGGameLabyrinthLevelObject::~CGGameLabyrinthLevelObject() {
    CGGameLabyrinthLevelObject::CleanUp();
}

void CGGameLabyrinthLevelObject::CleanUp() {
    // The wrong-move sound is released without being stopped.
    m_pWrongSnd = nullptr;
    // After the flags are cleaned up, the names, position and maze cells are cleared. Rows and
    // columns are kept.
    CleanUpGameWithFlags(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    m_strID.Empty();
    m_strTexFilename.Empty();
    m_strWrongSndFilename.Empty();
    m_vPos = CGVec3{};
    m_arrCells.FreeBuffer();
}

// ---- Rules ----

void CGGameLabyrinthLevelObject::ResizeCells() {
    m_arrCells.ResetValues();
    // The product is taken in 64 bits, so large sizes compare against the cap without overflow.
    // Every cell starts blocked (0), and editing mode then marks the free ones.
    const int64_t n = static_cast<int64_t>(Rows()) * Cols();
    if (n > kMaxCells) return;
    m_arrCells.Reserve(static_cast<uint32_t>(n));
    for (int64_t i = 0; i < n; ++i)
        m_arrCells.Add(0);
}

bool CGGameLabyrinthLevelObject::IsFree(int32_t row, int32_t col) const {
    // Cells outside the board are blocked. The index is built in 64 bits before it is narrowed.
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return false;
    // A cell missing from the list counts as blocked.
    return m_arrCells.GetAt(static_cast<uint32_t>(static_cast<int64_t>(row) * Cols() + col)) != 0;
}

void CGGameLabyrinthLevelObject::SetCell(int32_t row, int32_t col, int32_t value) {
    // Points off the board, or past the end of a short cell list, are ignored.
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    if (int32_t* cell =
            m_arrCells.GetItemPtr(static_cast<uint32_t>(static_cast<int64_t>(row) * Cols() + col)))
        *cell = value;
}

void CGGameLabyrinthLevelObject::Restart() {
    // A board without cells keeps its token. Otherwise the token returns to the start, and moves
    // are allowed again because the solved flag is cleared. The start cell is not checked for
    // being free.
    if (Rows() * static_cast<int64_t>(Cols()) == 0) return;
    m_nCurRow = m_nStartRow;
    m_nCurCol = m_nStartCol;
    m_blSolved = false;
}

void CGGameLabyrinthLevelObject::Solve() {
    // The token jumps to the finish without a slide, and the solved flag then blocks every step.
    m_nCurRow = m_nFinishRow;
    m_nCurCol = m_nFinishCol;
    CompleteGame();
    m_blSolved = true;
}

void CGGameLabyrinthLevelObject::MoveTo(int32_t row, int32_t col) {
    // The offset is the old position minus the new one, in pixels. Moving from column 2 to column
    // 3 with 40-wide tiles gives x = -40. Render draws the token at the old centre when k = 1 and
    // halfway, -20, when k = 0.5.
    m_vMoveOffset = CGVec2{static_cast<float>(m_nCurCol - col) * m_fTileWidth,
                           static_cast<float>(m_nCurRow - row) * m_fTileHeight};
    m_fMoveTime = kSlideSeconds;
    m_nCurRow = row;
    m_nCurCol = col;
    if (row == m_nFinishRow && col == m_nFinishCol) {
        CompleteGame();
        m_blSolved = true;
    }
}

void CGGameLabyrinthLevelObject::Step(int32_t dRow, int32_t dCol) {
    const int64_t row = static_cast<int64_t>(m_nCurRow) + dRow;
    const int64_t col = static_cast<int64_t>(m_nCurCol) + dCol;
    // The sums are 64-bit, so a step from a position near the int32 limits cannot wrap into the
    // board.
    const bool allowed = row >= 0 && col >= 0 && row < Rows() && col < Cols();
    if (allowed && !m_blSolved && IsFree(static_cast<int32_t>(row), static_cast<int32_t>(col))) {
        MoveTo(static_cast<int32_t>(row), static_cast<int32_t>(col));
    } else {
        // A step is refused when it would leave the board, when the maze is solved or when the
        // cell is blocked. Each refusal plays the wrong-move sound.
        PlayGameSound(m_pWrongSnd);
    }
}

bool CGGameLabyrinthLevelObject::OnCommandString(const CGString& command) {
    static constexpr struct {
        const char16_t* szCommand;
        int32_t nRow, nCol;
    } kMoves[] = {{u"left", 0, -1}, {u"right", 0, 1}, {u"up", -1, 0}, {u"down", 1, 0}};
    for (const auto& move : kMoves) {
        // Commands are compared exactly. Anything that is not one of the four moves goes to the
        // base.
        if (command.Compare(move.szCommand) == 0) {
            Step(move.nRow, move.nCol);
            return true;
        }
    }
    return CGMiniGameLevelObject::OnCommandString(command);
}

int32_t CGGameLabyrinthLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // The time keeps falling below zero. Clearing the offset then keeps Render's negative k from
    // having any effect.
    m_fMoveTime -= dt;
    if (m_fMoveTime <= 0.0f) m_vMoveOffset = CGVec2{};
    return result;
}

// ---- Input and bounds ----

int32_t CGGameLabyrinthLevelObject::CellAt(float x, float y) const {
    const float w = static_cast<float>(Cols()) * m_fTileWidth, h = static_cast<float>(Rows()) * m_fTileHeight;
    // The board is centred on m_vPos. With 4 columns of width 40 and m_vPos.x = 100, w = 160, and
    // x = 150 gives (150 - 100 + 80) / 40 = 3.25, which is column 3.
    const int32_t col = TruncToInt32((x - m_vPos.x + w / 2.0f) / m_fTileWidth);
    const int32_t row = TruncToInt32((y - m_vPos.y + h / 2.0f) / m_fTileHeight);
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return -1;
    return row * Cols() + col;
}

bool CGGameLabyrinthLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Clicks only work in editing mode. There, a click toggles the cell: 1 becomes 0, and any
    // other value becomes 1.
    if (!m_blEditingMode) return false;
    const int32_t cell = CellAt(x, y);
    int32_t* value = cell >= 0 ? m_arrCells.GetItemPtr(static_cast<uint32_t>(cell)) : nullptr;
    if (!value) return false;
    *value = *value == 1 ? 0 : 1;
    return true;
}

bool CGGameLabyrinthLevelObject::GetBoundingRect(CGRect* out, bool world) {
    const float w = static_cast<float>(Cols()) * m_fTileWidth, h = static_cast<float>(Rows()) * m_fTileHeight;
    // The bounds are the full board, centred on the position.
    return GetRectBoundsAt(this, CGRect{-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, 0.0f}, m_vPos, world, out);
}

bool CGGameLabyrinthLevelObject::HitTest(float x, float y, float* depth) {
    return HitBoundsAtDepth(*this, false, x, y, m_vPos.z, depth);
}

// ---- Media ----

bool CGGameLabyrinthLevelObject::CreateResources() {
    ReleaseTextures();
    // Any old texture is dropped first, and then the UV extent comes from the newly loaded
    // texture.
    return TakeGameTexture(m_pTexture, m_vTexUV, LoadGameTexture(m_strTexFilename));
}

void CGGameLabyrinthLevelObject::ReleaseTextures() {
    m_pTexture = nullptr;
}

bool CGGameLabyrinthLevelObject::LoadSounds() {
    return LoadGameSound(m_pWrongSnd, m_strWrongSndFilename);
}

bool CGGameLabyrinthLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float w = static_cast<float>(Cols()) * m_fTileWidth, h = static_cast<float>(Rows()) * m_fTileHeight;
    // The shift by half the board puts its top-left at 0, so all drawing below uses board-local
    // cells.
    PushGameMatrix(renderer, -w / 2.0f, -h / 2.0f);
    renderer->ApplyFixedFunctionTransforms();
    if (m_blEditingMode) {
        constexpr uint32_t kGreen = 0xFF00FF00u, kFreeRed = 0x96FF0000u;
        // There are rows + 1 horizontal lines and cols + 1 vertical lines. Free cells get an
        // untextured translucent fill.
        for (int32_t i = 0; i <= Rows(); ++i) {
            const float y = static_cast<float>(i) * m_fTileHeight;
            renderer->DrawLine(CGVec3{0.0f, y, 0.0f}, CGVec3{w, y, 0.0f}, kGreen);
        }
        for (int32_t i = 0; i <= Cols(); ++i) {
            const float x = static_cast<float>(i) * m_fTileWidth;
            renderer->DrawLine(CGVec3{x, 0.0f, 0.0f}, CGVec3{x, h, 0.0f}, kGreen);
        }
        for (int32_t row = 0; row < Rows(); ++row) {
            for (int32_t col = 0; col < Cols(); ++col) {
                if (!IsFree(row, col)) continue;
                const float x = static_cast<float>(col) * m_fTileWidth,
                            y = static_cast<float>(row) * m_fTileHeight;
                renderer->DrawTexturedRect(nullptr, CGRect{x, y, x + m_fTileWidth, y + m_fTileHeight, 0.0f},
                                           kFreeRed, 0.0f, 0.0f, 1.0f, 1.0f);
            }
        }
    } else {
        // The token is centred in its current cell, plus the slide offset scaled by the time left
        // (see MoveTo).
        const float k = 2.0f * m_fMoveTime;
        const float cx =
            static_cast<float>(m_nCurCol) * m_fTileWidth + m_fTileWidth / 2.0f + m_vMoveOffset.x * k;
        const float cy =
            static_cast<float>(m_nCurRow) * m_fTileHeight + m_fTileHeight / 2.0f + m_vMoveOffset.y * k;
        const CGRect quad{cx - m_fFishkaWidth / 2.0f, cy - m_fFishkaHeight / 2.0f, cx + m_fFishkaWidth / 2.0f,
                          cy + m_fFishkaHeight / 2.0f, 0.0f};
        renderer->DrawTexturedRect(m_pTexture, quad, QuadColour(), 0.0f, 0.0f, m_vTexUV.x, m_vTexUV.y);
    }
    // One pop matches the push in both branches.
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameLabyrinthLevelObject)

void CGGameLabyrinthLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order must match ReadGame. The cell list goes last.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteString(m_strTexFilename);
    w.WriteString(m_strWrongSndFilename);
    w.WriteFloat(m_fFishkaWidth);
    w.WriteFloat(m_fFishkaHeight);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteInt32(m_nCurRow);
    w.WriteInt32(m_nCurCol);
    w.WriteInt32(m_nStartRow);
    w.WriteInt32(m_nStartCol);
    w.WriteInt32(m_nFinishRow);
    w.WriteInt32(m_nFinishCol);
    w.WriteBool8(m_blSolved);
    WriteInt32List(w, m_arrCells);
}

void CGGameLabyrinthLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kRecordVersion);
    r.ReadString(m_strTexFilename);
    r.ReadString(m_strWrongSndFilename);
    m_fFishkaWidth = r.ReadFloat();
    m_fFishkaHeight = r.ReadFloat();
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    m_nCurRow = r.ReadInt32();
    m_nCurCol = r.ReadInt32();
    m_nStartRow = r.ReadInt32();
    m_nStartCol = r.ReadInt32();
    m_nFinishRow = r.ReadInt32();
    m_nFinishCol = r.ReadInt32();
    m_blSolved = r.ReadBool8();
    m_arrCells.ResetValues();
    // The list is not checked against rows x cols. Cells past its end count as blocked in IsFree,
    // and editing clicks on them are ignored.
    ReadInt32List(r, m_arrCells);
    // The fields above are already set when taking the services fails. Only LoadSounds is skipped.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    LoadSounds();
}

// ---- Properties ----

constinit const CGParamRow CGGameLabyrinthLevelObject::s_paramRows[] = {
    ParamSection(u"GameLabyrinth"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameLabyrinthLevelObject::m_vPos>(),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGGameLabyrinthLevelObject::m_blEditingMode>(),
    ParamRow(u"m_fFishkaWidth", EPT_FLOAT, u"Fishka Width")
        .Member<&CGGameLabyrinthLevelObject::m_fFishkaWidth>(),
    ParamRow(u"m_fFishkaHeight", EPT_FLOAT, u"Fishka Height")
        .Member<&CGGameLabyrinthLevelObject::m_fFishkaHeight>(),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width").Member<&CGGameLabyrinthLevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height")
        .Member<&CGGameLabyrinthLevelObject::m_fTileHeight>(),
    MiniGameIntRow<&CGGameLabyrinthLevelObject::m_nRows, &CGGameLabyrinthLevelObject::ResizeCells>(u"m_nRows",
                                                                                                   u"Rows"),
    MiniGameIntRow<&CGGameLabyrinthLevelObject::m_nCols, &CGGameLabyrinthLevelObject::ResizeCells>(u"m_nCols",
                                                                                                   u"Cols"),
    ParamRow(u"m_nStartRow", EPT_INT, u"StartRow").Member<&CGGameLabyrinthLevelObject::m_nStartRow>(),
    ParamRow(u"m_nStartCol", EPT_INT, u"StartCol").Member<&CGGameLabyrinthLevelObject::m_nStartCol>(),
    ParamRow(u"m_nFinishRow", EPT_INT, u"FinishRow").Member<&CGGameLabyrinthLevelObject::m_nFinishRow>(),
    ParamRow(u"m_nFinishCol", EPT_INT, u"FinishCol").Member<&CGGameLabyrinthLevelObject::m_nFinishCol>(),
    MiniGameTextureRow<&CGGameLabyrinthLevelObject::m_strTexFilename>(u"m_strTexFilename", u"TexFilename"),
    MiniGameSoundRow<&CGGameLabyrinthLevelObject::m_strWrongSndFilename>(u"m_strWrongSndFilename",
                                                                         u"WrongSndFilename"),
    ParamRow(u"str_object_help", EPT_HELP_TEXT, u"Help").Get([](CEditParams*, void* out) {
        // The editor's help row receives the fixed help text.
        static_cast<CGString*>(out)->Assign(kHelpText);
    }),
    MiniGameCommandRow<&CGGameLabyrinthLevelObject::Restart>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameLabyrinthLevelObject::Solve>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameLabyrinth"),
};
// The rows and columns rows carry ResizeCells, so resizing the maze sets every cell back to
// blocked.
constinit const CGParamTable CGGameLabyrinthLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
