// The shared part of the picture-tile games.
#include "engine/minigames/sliding/sliding_tile_game_level_object.h"

#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
// The picture size a game assumes until its state picture has loaded.
constexpr float kDefaultTexSize = 256.0f;

} // namespace

CGSlidingTileGameLevelObject::CGSlidingTileGameLevelObject(const char16_t* idPrefix, int32_t classID,
                                                           uint32_t flags, uint32_t availableFlags,
                                                           const CGVec3& pos)
    : CGMiniGameLevelObject(idPrefix) {
    // The class id, flag words and position are set after the family base is built with the id
    // prefix.
    m_nCLSID = classID;
    SetGameFlagWords(*this, flags, availableFlags);
    m_vPos = pos;
    m_blHitDepthAddsRect = true;
}

bool CGSlidingTileGameLevelObject::OnMouseLeave(float, float, uint32_t) {
    // -1 means that no cell is under the mouse.
    m_nHoverCell = -1;
    return true;
}

void CGSlidingTileGameLevelObject::CleanUpTiles(uint32_t flags, uint32_t availableFlags) {
    CleanUpGameWithFlags(*this, flags, availableFlags);
    m_strID.Empty();
    m_strStateTexFilename.Empty();
    m_strOverTexFilename.Empty();
    m_vPos = CGVec3{};
    m_fTexWidth = kDefaultTexSize;
    m_fTexHeight = kDefaultTexSize;
}

bool CGSlidingTileGameLevelObject::LoadTileTextures() {
    // Both pictures are loaded even if the first one fails. Only the state picture's size is read.
    m_pStateTex = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strStateTexFilename));
    m_pOverTex = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strOverTexFilename));
    ReadTextureSize(m_pStateTex, m_fTexWidth, m_fTexHeight);
    return m_pStateTex && m_pOverTex;
}

void CGSlidingTileGameLevelObject::ReleaseTextures() {
    m_pStateTex = nullptr;
    m_pOverTex = nullptr;
}

void CGSlidingTileGameLevelObject::WriteTileRecordHead(CGRecordWriter& w, bool state, int32_t newest) {
    // The field order must match ReadTileRecordHead.
    WriteGameHead(w, state, newest);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strStateTexFilename);
    w.WriteString(m_strOverTexFilename);
}

int32_t CGSlidingTileGameLevelObject::ReadTileRecordHead(CGRecordReader& r, bool state, int32_t newest) {
    const int32_t version = ReadGameHead(r, state, newest);
    m_rcGame = r.ReadRect();
    r.ReadString(m_strStateTexFilename);
    r.ReadString(m_strOverTexFilename);
    return version;
}

int32_t CGSlidingTileGameLevelObject::BoardCellCount(int32_t rows, int32_t columns) {
    // Delegates to BoundedCellCount with the kMaxCells limit.
    return BoundedCellCount(rows, columns, kMaxCells);
}

CGVec2 CGSlidingTileGameLevelObject::BoardPoint(float x, float y) const {
    // Example: m_vPos.x 100, game rect left 20, x 150 gives a board x of 30.
    return CGVec2{x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top};
}

CGVec2 CGSlidingTileGameLevelObject::CellSize(int32_t rows, int32_t columns) const {
    // Each cell is the game rect divided evenly. Example: a width of 300 with 4 columns gives
    // cells 75 wide.
    return CGVec2{(m_rcGame.right - m_rcGame.left) / static_cast<float>(columns),
                  (m_rcGame.bottom - m_rcGame.top) / static_cast<float>(rows)};
}

CGVec2 CGSlidingTileGameLevelObject::ShakenBoardOrigin() {
    const CGVec2 shake = VibrationOffset();
    // One offset is added to both axes, so every cell drawn from this origin shakes by the same
    // amount.
    return CGVec2{m_vPos.x + m_rcGame.left + shake.x, m_vPos.y + m_rcGame.top + shake.y};
}

CGRect CGSlidingTileGameLevelObject::CellQuad(const CGVec2& origin, float column, float row, float w,
                                              float h) {
    // The quad is built around the cell's centre. Example: column 2, w 75, origin.x 120 gives cx =
    // 150 + 37.5 + 120 = 307.5, so the quad runs from 270 to 345. z is 0.
    const float cx = column * w + w * 0.5f + origin.x;
    const float cy = row * h + h * 0.5f + origin.y;
    return CGRect{cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, 0.0f};
}

void CGSlidingTileGameLevelObject::DrawLevelQuad(CGERenderer* renderer, CGERTexture* texture,
                                                 const CGRect& quad, uint32_t colour, float u0, float v0,
                                                 float u1, float v1) {
    // The world matrix is set to identity, because the quad is already in level coordinates.
    renderer->SetWorldMatrix(kIdentityMatrix);
    renderer->ApplyFixedFunctionTransforms();
    renderer->DrawTexturedRect(texture, quad, colour, u0, v0, u1, v1);
}

void CGSlidingTileGameLevelObject::SetHomeArrangement(TValueArray<int32_t>& tiles, int32_t count) {
    // Old values are cleared before the ids are added. A count of 0 leaves the array empty.
    tiles.ResetValues();
    tiles.Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        tiles.Add(i);
}

int32_t CGSlidingTileGameLevelObject::SwapTiles(TValueArray<int32_t>& tiles, int32_t a, int32_t b) {
    const auto home = [&tiles](int32_t cell) {
        // 1 when the cell holds the tile whose id equals the cell's index.
        return tiles.GetAt(static_cast<uint32_t>(cell)) == cell ? 1 : 0;
    };
    const int32_t before = home(a) + home(b);
    tiles.Swap(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    // Example: tiles [1, 0, 2], swapping cells 0 and 1: before is 0 and after is 2, so the answer
    // is 2. Swapping a cell with itself answers 0.
    return home(a) + home(b) - before;
}

} // namespace DI20
