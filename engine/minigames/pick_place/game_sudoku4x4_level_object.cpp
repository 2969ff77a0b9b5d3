// The 4 x 4 sudoku with its select dialog.
#include "engine/minigames/pick_place/game_sudoku4x4_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <utility>

namespace DI20 {

namespace {

// Record layout written by WriteGame. ReadGame also accepts older layouts: version 1 stops after
// the designed grid, 2 adds the dialog tiles texture, effect and truth sound, 3 adds the run
// state, and 4 adds the wrong-colour flag.
constexpr int32_t kRecordVersion = 4;
// A wrong mark adds this to a digit; a given cell of the designed grid carries it too.
constexpr int32_t kMark = 10;

using Game = CGGameSudoku4x4LevelObject;

// Editor names for the sixteen designed cells in row-major order. FieldRow<I> indexes this array
// and kFieldCaptions with the same I, so both arrays must stay in step with the grid layout.
constexpr const char16_t* kFieldNames[16] = {
    u"m_arrGameFields[0][0]", u"m_arrGameFields[0][1]", u"m_arrGameFields[0][2]", u"m_arrGameFields[0][3]",
    u"m_arrGameFields[1][0]", u"m_arrGameFields[1][1]", u"m_arrGameFields[1][2]", u"m_arrGameFields[1][3]",
    u"m_arrGameFields[2][0]", u"m_arrGameFields[2][1]", u"m_arrGameFields[2][2]", u"m_arrGameFields[2][3]",
    u"m_arrGameFields[3][0]", u"m_arrGameFields[3][1]", u"m_arrGameFields[3][2]", u"m_arrGameFields[3][3]"};
constexpr const char16_t* kFieldCaptions[16] = {
    u"GameField[0][0]", u"GameField[0][1]", u"GameField[0][2]", u"GameField[0][3]",
    u"GameField[1][0]", u"GameField[1][1]", u"GameField[1][2]", u"GameField[1][3]",
    u"GameField[2][0]", u"GameField[2][1]", u"GameField[2][2]", u"GameField[2][3]",
    u"GameField[3][0]", u"GameField[3][1]", u"GameField[3][2]", u"GameField[3][3]"};
constexpr const char16_t* kRectNames[4] = {u"m_arrRects[0]", u"m_arrRects[1]", u"m_arrRects[2]",
                                           u"m_arrRects[3]"};
constexpr const char16_t* kDialogRectNames[4] = {u"m_arrDialogRects[0]", u"m_arrDialogRects[1]",
                                                 u"m_arrDialogRects[2]", u"m_arrDialogRects[3]"};
constexpr const char16_t* kRectCaptions[4] = {u"Rect[0]", u"Rect[1]", u"Rect[2]", u"Rect[3]"};

template <int I>
constexpr CGParamRow FieldRow() {
    return ParamRow(kFieldNames[I], EPT_INT, kFieldCaptions[I])
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<Game*>(self)->m_arrGameFields[I / 4][I % 4];
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<Game*>(self)->m_arrGameFields[I / 4][I % 4] = *static_cast<const int32_t*>(value);
            return true;
        });
}

// One template serves both rect arrays. M picks m_arrRects or m_arrDialogRects, and names supplies
// the matching name array, while the caption comes from kRectCaptions in both cases.
template <CGRect (Game::*M)[4], int I>
constexpr CGParamRow RectRow(const char16_t* const (&names)[4]) {
    return ParamRow(names[I], EPT_RECT, kRectCaptions[I])
        .Get([](CEditParams* self, void* out) {
            *static_cast<CGRect*>(out) = (static_cast<Game*>(self)->*M)[I];
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            (static_cast<Game*>(self)->*M)[I] = *static_cast<const CGRect*>(value);
            return true;
        });
}

// Midpoint of a rect. CellAt uses it to split a box into quarters, and the dialog and particle
// placement use it to find a cell's centre.
CGVec2 Centre(const CGRect& rc) {
    return CGVec2{(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f};
}

} // namespace

// Starts with ticking flags only. The fade and done flags are merely made available, and the
// default position is 100,100,100.
CGGameSudoku4x4LevelObject::CGGameSudoku4x4LevelObject() : CGMiniGameLevelObject(u"sudoku4x4_") {
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags;
    m_vPos = CGVec3{100.0f, 100.0f, 100.0f};
}

CGGameSudoku4x4LevelObject::~CGGameSudoku4x4LevelObject() {
    // The destructor shares CleanUp so that textures, sounds and particles are released the same
    // way whether the object is reset or destroyed.
    CleanUp();
}

void CGGameSudoku4x4LevelObject::CleanUp() {
    // Live particle instances are dropped before the effect template they were copied from is
    // reset a few lines below.
    m_arrPS.Clear();
    ReleaseTextures();
    for (TRefPtr<CGBassSound>& sound : m_pSounds)
        ReleaseGameSound(sound);
    m_pPSEffect.Reset();
    CleanUpKeepingFlags();
}

// Reloads all three textures from scratch and remembers each one's UV scale for later drawing. It
// reports success when at least one texture loaded, so a missing dialog texture alone does not
// fail the call.
bool CGGameSudoku4x4LevelObject::CreateResources() {
    ReleaseTextures();
    const CGString* names[3] = {&m_strTilesTexFilename, &m_strDialogTexFilename,
                                &m_strDialogTilesTexFilename};
    bool any = false;
    for (int32_t i = 0; i < 3; ++i) {
        m_pTextures[i] = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(*names[i]));
        if (m_pTextures[i]) m_vUV[i] = m_pTextures[i]->GetUVScale();
        any = any || m_pTextures[i];
    }
    return any;
}

void CGGameSudoku4x4LevelObject::ReleaseTextures() {
    for (TRefPtr<CGERTexture>& texture : m_pTextures)
        texture = nullptr;
}

bool CGGameSudoku4x4LevelObject::LoadSounds() {
    // Each sound is loaded in its own statement, so a failed click sound does not stop the wrong
    // and truth sounds from being attempted. The result is true only if all three loaded.
    const bool click = LoadGameSound(m_pSounds[SoundClick], m_strOnClickSndFilename);
    const bool wrong = LoadGameSound(m_pSounds[SoundWrong], m_strWrongTileSndFilename);
    const bool truth = LoadGameSound(m_pSounds[SoundTruth], m_strTruthTileSndFilename);
    return click && wrong && truth;
}

// ---- The grid ----

void CGGameSudoku4x4LevelObject::GenerateGame() {
    // Ten random swaps of two rows or two columns inside the same band, either 0/1 or 2/3. A swap
    // like this keeps every row, column and box a permutation, so a valid designed grid stays
    // valid.
    if (m_blGenerateGame) {
        for (int32_t n = 0; n < 10; ++n) {
            const int32_t rows = RandomValue() % 2;
            const int32_t first = RandomValue() % 4 < 2 ? 0 : 2;
            for (int32_t i = 0; i < 4; ++i) {
                if (rows) {
                    std::swap(m_arrGameFields[first][i], m_arrGameFields[first + 1][i]);
                } else {
                    std::swap(m_arrGameFields[i][first], m_arrGameFields[i][first + 1]);
                }
            }
        }
    }
    // A designed value above kMark is a given digit: 13 starts as a fixed 3. Every other cell
    // starts empty (0) for the player to fill.
    for (int32_t cell = 0; cell < 16; ++cell)
        m_aGrid[cell] = Designed(cell) > kMark ? Designed(cell) - kMark : 0;
    // A fresh grid never starts with the select dialog open.
    m_blDialogOpen = false;
}

// A cell occupies one quarter of its box. An odd cell index takes the right half and an odd row
// (cell / 4) the bottom half. For a box 100 wide starting at 0, cell 1 is centred at x = 75 and
// cell 0 at x = 25.
CGRect CGGameSudoku4x4LevelObject::GetCellRect(int32_t cell) const {
    const CGRect& box = m_arrRects[BoxOf(cell)];
    const float w = box.right - box.left, h = box.bottom - box.top;
    const CGVec2 c = Centre(box);
    const float dx = cell % 2 ? w / 4.0f : -w / 4.0f, dy = (cell / 4) % 2 ? h / 4.0f : -h / 4.0f;
    CGRect rc;
    rc.SetFromCenter(CGVec2{c.x + dx, c.y + dy}, w / 4.0f, h / 4.0f, 0.0f);
    return rc;
}

int32_t CGGameSudoku4x4LevelObject::CellAt(float x, float y) const {
    // Top-left cell index of each 2 x 2 box in the row-major grid.
    constexpr int32_t kFirstCell[4] = {0, 2, 8, 10};
    for (int32_t b = 0; b < 4; ++b) {
        const CGRect& box = m_arrRects[b];
        if (!box.Contains(x, y)) continue;
        const CGVec2 c = Centre(box);
        // A point exactly on a box's centre lines belongs to no cell, so the search moves on.
        if (x == c.x || y == c.y) continue;
        // Worked example: a point right of and below the centre of box 3 gives 10 + 1 + 4 = cell
        // 15.
        return kFirstCell[b] + (x > c.x ? 1 : 0) + (y > c.y ? 4 : 0);
    }
    return -1;
}

// First strips every existing wrong mark, then marks only the clashes caused by the newly entered
// value. Marks from earlier entries do not survive a new entry. Returns true for an empty cell or
// no clash.
bool CGGameSudoku4x4LevelObject::CheckEntry(int32_t cell) {
    for (int32_t& value : m_aGrid)
        if (value > kMark) value -= kMark;
    const int32_t v = m_aGrid[cell];
    if (v == 0) return true;
    bool clash = false;
    auto mark = [&](int32_t other) {
        // Comparing against the plain value means a cell already marked (now v + 10) is not marked
        // again when it shares both a row and a box with cell.
        if (other != cell && m_aGrid[other] == v) {
            m_aGrid[other] += kMark;
            clash = true;
        }
    };
    for (int32_t r = 0; r < 4; ++r)
        mark(r * 4 + cell % 4);
    for (int32_t c = 0; c < 4; ++c)
        mark((cell / 4) * 4 + c);
    for (int32_t other = 0; other < 16; ++other)
        if (BoxOf(other) == BoxOf(cell)) mark(other);
    // The entered cell carries the mark too, so Render can tint it and IsSolved fails while it
    // clashes.
    if (clash) m_aGrid[cell] += kMark;
    return !clash;
}

// The digits 1..4 sum to 10, so each row, column and box must sum to exactly 10. An empty cell
// lowers the sum and a marked cell raises it by kMark, so either one fails the check.
bool CGGameSudoku4x4LevelObject::IsSolved() const {
    for (int32_t i = 0; i < 4; ++i) {
        int32_t row = 0, column = 0, box = 0;
        for (int32_t j = 0; j < 4; ++j) {
            row += m_aGrid[i * 4 + j];
            column += m_aGrid[j * 4 + i];
        }
        for (int32_t cell = 0; cell < 16; ++cell)
            box += BoxOf(cell) == i ? m_aGrid[cell] : 0;
        if (row != 10 || column != 10 || box != 10) return false;
    }
    return true;
}

void CGGameSudoku4x4LevelObject::Skip() {
    if (m_blDialogOpen) {
        HideSelectDialog();
        m_blDialogOpen = false;
    }
    // Non-given designed cells hold the answer digit itself, and given ones hold digit + kMark.
    // Either way the grid is filled with the plain solution before completion.
    for (int32_t cell = 0; cell < 16; ++cell)
        m_aGrid[cell] = Designed(cell) > kMark ? Designed(cell) - kMark : Designed(cell);
    CompleteGame();
    m_blSolved = true;
}

// ---- Input ----

bool CGGameSudoku4x4LevelObject::OnMouseLeave(float, float, uint32_t) {
    // While the dialog is open, the highlighted cell stays put so the player can still see which
    // cell is being filled.
    if (!m_blDialogOpen) m_nHoverCell = -1;
    return true;
}

bool CGGameSudoku4x4LevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    // Hit tests work in the game's local space, which is offset by m_vPos.
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    if (m_blDialogOpen) {
        const int32_t tile = DialogTileAt(lx, ly);
        // Moving off the dialog tiles keeps the last highlighted tile instead of clearing it.
        if (tile >= 0) m_nDialogTile = tile;
        return true;
    }
    const int32_t cell = CellAt(lx, ly);
    // Only cells the player may edit (designed value below kMark) get the hover row of the
    // texture. Given cells never highlight.
    m_nHoverCell = cell >= 0 && Designed(cell) < kMark ? cell : -1;
    return true;
}

bool CGGameSudoku4x4LevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blSolved) return false;
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    if (!m_blDialogOpen) {
        const int32_t cell = CellAt(lx, ly);
        // First click: open the dialog on an editable cell. Clicks on given cells or outside the
        // grid are consumed but do nothing.
        if (cell >= 0 && Designed(cell) < kMark) {
            PlayGameSound(m_pSounds[SoundClick]);
            m_nChosenCell = cell;
            m_blDialogOpen = true;
            ShowSelectDialog();
            const CGVec2 c = Centre(GetCellRect(cell));
            // The dialog is drawn and hit-tested relative to this centre, the chosen cell's
            // midpoint.
            m_vDialogCentre = CGVec3{c.x, c.y, 0.0f};
        }
        return true;
    }
    const int32_t tile = DialogTileAt(lx, ly);
    // A click inside the open dialog but off its tiles leaves it open.
    if (tile < 0 || m_nChosenCell < 0) return true;
    m_nDialogTile = tile + 1;
    // Tile i of the dialog enters digit i + 1.
    m_aGrid[m_nChosenCell] = tile + 1;
    // The entry is checked before the sound is picked, so the truth sound plays only when nothing
    // clashes.
    PlayGameSound(m_pSounds[CheckEntry(m_nChosenCell) ? SoundTruth : SoundWrong]);
    const CGVec2 c = Centre(GetCellRect(m_nChosenCell));
    SpawnParticleCopy(m_arrPS, m_pPSEffect.Get(), CGVec3{c.x, c.y, 0.0f});
    HideSelectDialog();
    m_blDialogOpen = false;
    // Solution is tested after every entry, since the final correct digit can complete the grid.
    if (IsSolved()) {
        CompleteGame();
        m_blSolved = true;
        m_nHoverCell = -1;
    }
    return true;
}

// ---- The select dialog ----

void CGGameSudoku4x4LevelObject::ShowSelectDialog() {
    // Opening restarts the fade timer in growing mode, and the tile highlight is cleared.
    m_fDialogFade = kDialogFadeTime;
    m_blDialogVisible = true;
    m_nDialogFadeMode = FadeGrowing;
    m_nDialogTile = -1;
}

// Closing keeps m_blDialogVisible set until the shrink finishes, so the dialog can animate away.
void CGGameSudoku4x4LevelObject::HideSelectDialog() {
    m_nDialogTile = -1;
    m_fDialogFade = kDialogFadeTime;
    m_nDialogFadeMode = FadeShrinking;
}

// Counts the fade down by dt. On reaching zero it clamps the timer, hides the dialog if it was
// shrinking, and stops fading.
void CGGameSudoku4x4LevelObject::UpdateSelectDialog(float dt) {
    if (m_nDialogFadeMode == FadeNone) return;
    m_fDialogFade -= dt;
    if (m_fDialogFade > 0.0f) return;
    m_fDialogFade = 0.0f;
    if (m_nDialogFadeMode == FadeShrinking) m_blDialogVisible = false;
    m_nDialogFadeMode = FadeNone;
}

int32_t CGGameSudoku4x4LevelObject::DialogTileAt(float x, float y) const {
    for (int32_t i = 0; i < 4; ++i)
        if (m_arrDialogRects[i].Contains(x - m_vDialogCentre.x, y - m_vDialogCentre.y)) return i;
    return -1;
}

int32_t CGGameSudoku4x4LevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // Dialog fade and particles advance only when the base update returns 0. This override itself
    // always returns 0.
    if (CGLevelObject::OnTimeUpdate(tickId, dt) == 0) {
        UpdateSelectDialog(dt);
        m_arrPS.Update(dt);
    }
    return 0;
}

// ---- Drawing ----

void CGGameSudoku4x4LevelObject::RenderSelectDialog(CGERenderer* renderer, float alpha) {
    if (!m_blDialogVisible) return;
    PushGameTranslation(renderer, m_vDialogCentre);
    renderer->ApplyFixedFunctionTransforms();
    const float t = m_fDialogFade;
    // Scale follows the remaining fade time t. Growing gives 1 - 4t, so t = 0.1 gives 0.6 and it
    // reaches 1 at t = 0. Shrinking gives 4t, which reaches 0 as the timer runs out.
    const float s = m_nDialogFadeMode == FadeGrowing     ? 1.0f - 4.0f * t
                    : m_nDialogFadeMode == FadeShrinking ? 4.0f * t
                                                         : 1.0f;
    CGMatrix scale;
    scale.SetScaling(s, s, 1.0f);
    const uint32_t white = MultiplyColorAlpha(0xFFFFFFFFu, alpha);
    if (m_pTextures[1]) {
        CGRect rc = m_rcDialog;
        renderer->DrawTexturedRect(m_pTextures[1], rc.TransformBounds(scale), white, 0.0f, 0.0f, m_vUV[1].x,
                                   m_vUV[1].y);
    }
    if (m_pTextures[2]) {
        const CGVec2 uv = m_vUV[2];
        for (int32_t i = 0; i < 4; ++i) {
            CGRect rc = m_arrDialogRects[i];
            // The dialog tiles texture holds four digits across and two rows. The lower row is
            // used for the highlighted tile, so tile 2 samples u from 0.5 to 0.75 of the UV scale.
            const float v0 = i == m_nDialogTile ? uv.y / 2.0f : 0.0f;
            renderer->DrawTexturedRect(m_pTextures[2], rc.TransformBounds(scale), white,
                                       uv.x * static_cast<float>(i) / 4.0f, v0,
                                       uv.x * static_cast<float>(i + 1) / 4.0f, v0 + uv.y / 2.0f);
        }
    }
    // Pops the translation pushed by PushGameTranslation at the start of this method.
    renderer->PopWorldMatrix();
}

bool CGGameSudoku4x4LevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    if (m_blDrawBoundRects)
        for (const CGRect& box : m_arrRects)
            renderer->DrawRectFrame(box, 0xFFFFFFFFu);
    const float alpha = GetAlpha();
    const uint32_t wrong = MultiplyColorAlpha(m_dwWrongTileColor, alpha);
    const uint32_t fixed = MultiplyColorAlpha(m_dwFixedTileColor, alpha);
    const uint32_t normal = MultiplyColorAlpha(m_dwNormalTileColor, alpha);
    // The tiles texture has five columns (0 = empty, then 1..4) and two rows, with the lower row
    // used for the hovered cell. Value 13 draws digit 3, sampling u from 3/5 to 4/5.
    if (m_pTextures[0]) {
        const CGVec2 uv = m_vUV[0];
        for (int32_t cell = 0; cell < 16; ++cell) {
            const int32_t value = m_aGrid[cell];
            const float d = static_cast<float>(value > kMark ? value - kMark : value);
            const float v0 = cell == m_nHoverCell ? uv.y / 2.0f : 0.0f;
            // Tint priority: a marked cell shows the wrong colour only if that colour is enabled,
            // then given cells show the fixed colour, and all others use the normal colour.
            const uint32_t tint = value > kMark && m_blEnableWrongColor ? wrong
                                  : Designed(cell) > kMark              ? fixed
                                                                        : normal;
            renderer->DrawTexturedRect(m_pTextures[0], GetCellRect(cell), tint, d * uv.x / 5.0f, v0,
                                       (d + 1.0f) * uv.x / 5.0f, v0 + uv.y / 2.0f);
        }
    }
    // The dialog is drawn after the grid so it sits on top, and particles are drawn last.
    RenderSelectDialog(renderer, alpha);
    m_arrPS.Draw(renderer, 1.0f);
    renderer->PopWorldMatrix();
    return true;
}

bool CGGameSudoku4x4LevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    // The union of the four boxes is grown by half the dialog size on every side. An edge cell can
    // open the dialog centred on itself, so the dialog may overhang the grid.
    CGRect all = m_arrRects[0];
    for (const CGRect& box : m_arrRects) {
        all.left = std::min(all.left, box.left);
        all.top = std::min(all.top, box.top);
        all.right = std::max(all.right, box.right);
        all.bottom = std::max(all.bottom, box.bottom);
    }
    const float hw = (m_rcDialog.right - m_rcDialog.left) / 2.0f,
                hh = (m_rcDialog.bottom - m_rcDialog.top) / 2.0f;
    CGVec3 at = m_vPos;
    // In world mode the position is replaced by the world position before the offset is applied.
    if (world) GetWorldPos(at);
    *out = CGRect{all.left - hw + at.x, all.top - hh + at.y, all.right + hw + at.x, all.bottom + hh + at.y,
                  all.z + at.z};
    return true;
}

bool CGGameSudoku4x4LevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    if (!GetBoundingRect(&rc, true) || !rc.Contains(x, y)) return false;
    // Depth is the object's own z, not the z of any box.
    if (depth) *depth = m_vPos.z;
    return true;
}

// ---- Device resources ----

void CGGameSudoku4x4LevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnRecreateResources(renderer, kind);
    ParticleSystemResources(m_pPSEffect.Get(), kind, true);
    m_arrPS.OnRecreateResources(kind);
}

void CGGameSudoku4x4LevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnFreeResources(renderer, kind);
    // Particle resources are freed only for the managed resource kind. Other kinds go to the base
    // class alone.
    if (kind != kMiniGameManagedResources) return;
    ParticleSystemResources(m_pPSEffect.Get(), kind, false);
    m_arrPS.OnFreeResources(kind);
}

void CGGameSudoku4x4LevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::PrecacheResources(renderer, sound);
    if (m_pPSEffect) m_pPSEffect->CreateResources();
    m_arrPS.CreateResources();
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameSudoku4x4LevelObject)

void CGGameSudoku4x4LevelObject::WriteRunState(CGRecordWriter& w) {
    // Sixteen grid values, including marks, then the open flag, the solved flag and the chosen
    // cell. ReadRunState reads them back in this exact order.
    for (int32_t value : m_aGrid)
        w.WriteInt32(value);
    w.WriteInt32(m_blDialogOpen ? 1 : 0);
    w.WriteInt32(m_blSolved ? 1 : 0);
    w.WriteInt32(m_nChosenCell);
}

void CGGameSudoku4x4LevelObject::ReadRunState(CGRecordReader& r) {
    for (int32_t& value : m_aGrid)
        value = r.ReadInt32();
    const bool open = r.ReadInt32() != 0;
    m_blSolved = r.ReadInt32() != 0;
    m_nChosenCell = r.ReadInt32();
    // The chosen cell must be -1 or a grid index, 0..15. Anything else fails the reader.
    if (r.Ok() && (m_nChosenCell < -1 || m_nChosenCell >= 16)) r.Fail(u"chosen cell");
    // A dialog saved open is not shown again: the puzzle comes back with it closed and waits
    // for a new cell.
    if (open) m_nChosenCell = -1;
    // Whatever was saved, the dialog comes back closed and still, and no cell is hovered.
    m_blDialogOpen = m_blDialogVisible = false;
    m_nDialogFadeMode = FadeNone;
    m_nHoverCell = -1;
}

void CGGameSudoku4x4LevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The head carries the version that ReadGame later branches on. This writer always emits the
    // newest layout.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteString(m_strDialogTexFilename);
    w.WriteRect(m_rcDialog);
    for (const CGRect& rc : m_arrDialogRects)
        w.WriteRect(rc);
    w.WriteString(m_strTilesTexFilename);
    w.WriteInt32(m_blGenerateGame ? 1 : 0);
    w.WriteUInt32(m_dwFixedTileColor);
    w.WriteUInt32(m_dwWrongTileColor);
    w.WriteUInt32(m_dwNormalTileColor);
    w.WriteString(m_strOnClickSndFilename);
    w.WriteString(m_strWrongTileSndFilename);
    for (const CGRect& rc : m_arrRects)
        w.WriteRect(rc);
    for (const auto& row : m_arrGameFields)
        for (int32_t value : row)
            w.WriteInt32(value);
    w.WriteString(m_strDialogTilesTexFilename);
    // The state record keeps the particle effect after its fields.
    if (!state) WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
    w.WriteString(m_strTruthTileSndFilename);
    WriteRunState(w);
    w.WriteBool8(m_blEnableWrongColor);
}

void CGGameSudoku4x4LevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    r.ReadString(m_strDialogTexFilename);
    m_rcDialog = r.ReadRect();
    for (CGRect& rc : m_arrDialogRects)
        rc = r.ReadRect();
    r.ReadString(m_strTilesTexFilename);
    // Only the low byte of the stored int decides the flag.
    m_blGenerateGame = (r.ReadInt32() & 0xFF) != 0;
    m_dwFixedTileColor = r.ReadUInt32();
    m_dwWrongTileColor = r.ReadUInt32();
    m_dwNormalTileColor = r.ReadUInt32();
    r.ReadString(m_strOnClickSndFilename);
    r.ReadString(m_strWrongTileSndFilename);
    for (CGRect& rc : m_arrRects)
        rc = r.ReadRect();
    for (auto& row : m_arrGameFields)
        for (int32_t& value : row)
            value = r.ReadInt32();
    // Fields added in version 2. Records from version 1 stop after the designed grid.
    if (version >= 2) {
        r.ReadString(m_strDialogTilesTexFilename);
        if (!state)
            ReadGameParticleSystem(r, m_pPSEffect, renderer, createResources ? 1 : 0, u"particle effect");
        r.ReadString(m_strTruthTileSndFilename);
    }
    // Services and resources are set up before the run state is read, so textures and sounds are
    // in place whichever version the record has.
    SetServices(renderer, sound);
    if (createResources) CreateResources();
    LoadSounds();
    if (version >= 3) ReadRunState(r);
    if (version >= 4) m_blEnableWrongColor = r.ReadBool8();
}

// The effect is appended only when a second file is given and open. Otherwise the base save alone
// counts as success.
bool CGGameSudoku4x4LevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    WriteGameParticles(w, m_pPSEffect.Get(), u"particle effect");
    return w.Ok();
}

// Mirror of SaveState: the effect is read back under the same condition and in the same position.
bool CGGameSudoku4x4LevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                           CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordReader r(*main, RecordNames().szLoadState);
    ReadGameParticleSystem(r, m_pPSEffect, renderer, flag, u"particle effect");
    return r.Ok();
}

// ---- Properties ----

constinit const CGParamRow CGGameSudoku4x4LevelObject::s_paramRows[] = {
    ParamSection(u"Sudoku4x4 Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_blGenerateGame", EPT_BOOL, u"Generate Game").Member<&Game::m_blGenerateGame>(),
    ParamSection(u"Select Dialog"),
    MiniGameTextureRow<&Game::m_strDialogTexFilename>(u"m_strDialogTexFilename", u"Dialog Tex Filename"),
    MiniGameTextureRow<&Game::m_strDialogTilesTexFilename>(u"m_strDialogTilesTexFilename",
                                                           u"Dialog Tiles Tex Filename"),
    ParamRow(u"m_rcDialog", EPT_RECT, u"Dialog Rect").Member<&Game::m_rcDialog>(),
    RectRow<&Game::m_arrDialogRects, 0>(kDialogRectNames),
    RectRow<&Game::m_arrDialogRects, 1>(kDialogRectNames),
    RectRow<&Game::m_arrDialogRects, 2>(kDialogRectNames),
    RectRow<&Game::m_arrDialogRects, 3>(kDialogRectNames),
    ParamSectionEnd(u"__Select Dialog"),
    MiniGameTextureRow<&Game::m_strTilesTexFilename>(u"m_strTilesTexFilename", u"Tiles Tex Filename"),
    ParamRow(u"m_dwFixedTileColor", EPT_COLOR, u"Fixed Tile Color").Member<&Game::m_dwFixedTileColor>(),
    ParamRow(u"m_blEnableWrongColor", EPT_BOOL, u"Enable Wrong Color").Member<&Game::m_blEnableWrongColor>(),
    ParamRow(u"m_dwWrongTileColor", EPT_COLOR, u"Wrong Tile Color").Member<&Game::m_dwWrongTileColor>(),
    ParamRow(u"m_dwNormalTileColor", EPT_COLOR, u"Normal Tile Color").Member<&Game::m_dwNormalTileColor>(),
    MiniGameSoundRow<&Game::m_strOnClickSndFilename>(u"m_strOnClickSndFilename", u"On Click Snd Filename"),
    MiniGameSoundRow<&Game::m_strWrongTileSndFilename>(u"m_strWrongTileSndFilename",
                                                       u"Wrong Tile Snd Filename"),
    MiniGameSoundRow<&Game::m_strTruthTileSndFilename>(u"m_strTruthTileSndFilename",
                                                       u"Truth Tile Snd Filename"),
    MiniGameObjectRow<&Game::m_pPSEffect, kParticleSystemObjectClass>(u"m_pPSEffect", u"PS Effect"),
    RectRow<&Game::m_arrRects, 0>(kRectNames),
    RectRow<&Game::m_arrRects, 1>(kRectNames),
    RectRow<&Game::m_arrRects, 2>(kRectNames),
    RectRow<&Game::m_arrRects, 3>(kRectNames),
    ParamSection(u"Game Matrix"),
    FieldRow<0>(),
    FieldRow<1>(),
    FieldRow<2>(),
    FieldRow<3>(),
    FieldRow<4>(),
    FieldRow<5>(),
    FieldRow<6>(),
    FieldRow<7>(),
    FieldRow<8>(),
    FieldRow<9>(),
    FieldRow<10>(),
    FieldRow<11>(),
    FieldRow<12>(),
    FieldRow<13>(),
    FieldRow<14>(),
    FieldRow<15>(),
    ParamSectionEnd(u"__Game Matrix"),
    ParamRow(u"m_blDrawBoundRects", EPT_BOOL, u"Draw Bound Rects").Member<&Game::m_blDrawBoundRects>(),
    MiniGameCommandRow<&Game::GenerateGame>(u"m_btnInit", u"Init Game"),
    ParamSectionEnd(u"__Sudoku4x4 Level Object"),
};
// The table chains to CGLevelObject's rows, so the editor shows the base properties after these.
constinit const CGParamTable CGGameSudoku4x4LevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
