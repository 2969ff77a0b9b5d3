// The sliding row.
#include "engine/minigames/sliding/game_triplets_ext_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/help_text_row.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cstdlib>

namespace DI20 {

namespace {

// Version passed to WriteGameHead and ReadGameHead.
constexpr int32_t kRecordVersion = 1;
// Shown in the editor through the help row at the end of the property table.
constexpr char16_t kHelpText[] =
    u"Выгружаем Norm( без суфикса ) и Over( с суфиксом _over ) геометрии центром в 0.";

using Game = CGGameTripletsExtLevelObject;
using Tile = CGGameTripletsExtLevelObject::CGTripletsElement;

} // namespace

Tile::~CGTripletsElement() {
    m_pGeometry = nullptr;
    m_pOverGeometry = nullptr;
}

// Both geometry slots accept only objects of the CGExpSimpleGeometryR class id.
constinit const CGParamRow Tile::s_paramRows[] = {
    MiniGameObjectRow<&Tile::m_pGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pGeometry", u"Normal Geometry"),
    MiniGameObjectRow<&Tile::m_pOverGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pOverGeometry",
                                                                              u"Over Geometry"),
    ParamRow(u"m_nTrueIndex", EPT_INT, u"True Index").Member<&Tile::m_nTrueIndex>(),
    ParamRow(u"m_nStartIndex", EPT_INT, u"Start Index").Member<&Tile::m_nStartIndex>(),
};
constinit const CGParamTable Tile::s_paramTable = ParamTable(s_paramRows, nullptr);

CGGameTripletsExtLevelObject::CGGameTripletsExtLevelObject() : TEditArrayHost(u"triplets_ext_") {
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    // AutoLogic is offered to the editor as an option but is not set by default.
    m_nAvailableFlags = kMiniGameTickedFlags | EGLevObjFlags_AutoLogic;
}

CGGameTripletsExtLevelObject::~CGGameTripletsExtLevelObject() {
    CleanUp();
}

void CGGameTripletsExtLevelObject::CleanUp() {
    // Hover is dropped before the tiles are released, then the sounds and tiles, and last the base
    // cleanup, which keeps the flags.
    m_pHovered.Reset();
    ReleaseGameSound(m_pSound);
    ReleaseGameSound(m_pWrongSound);
    m_arrTiles.ReleaseItems();
    CleanUpKeepingFlags();
}

bool CGGameTripletsExtLevelObject::LoadSounds() {
    // Both sounds are attempted even if the first one fails.
    const bool effect = LoadGameSound(m_pSound, m_strSndFilename);
    const bool wrong = LoadGameSound(m_pWrongSound, m_strWrongActionSndFilename);
    return effect && wrong;
}

void CGGameTripletsExtLevelObject::AddTile(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over,
                                           int32_t trueIndex, int32_t startIndex) {
    auto tile = TRefPtr<Tile>::Adopt(new Tile());
    tile->m_pGeometry.Reset(normal);
    tile->m_pOverGeometry.Reset(over);
    tile->m_nTrueIndex = trueIndex;
    // A new tile starts on its start place.
    tile->m_nStartIndex = tile->m_nCurIndex = startIndex;
    m_arrTiles.AppendRef(tile.Get());
}

// ---- Play ----

CGVec3 CGGameTripletsExtLevelObject::GetPlacePos(int32_t k) const {
    // There are n + 1 places, numbered 0 to n, with margin m and gap g. Example: width 400, 3
    // tiles, margin 100: g = 25, so places 0 to 3 sit at x = 12.5, 137.5, 262.5 and 387.5, all at
    // half height.
    const float n = static_cast<float>(GetTileCount()), m = m_fTileMargin;
    const float w = m_rcGame.right - m_rcGame.left, h = m_rcGame.bottom - m_rcGame.top;
    const float g = (w - n * m) / (n + 1.0f);
    return CGVec3{(m + g) * static_cast<float>(k) + g / 2.0f, h / 2.0f, 0.0f};
}

void CGGameTripletsExtLevelObject::InitGame() {
    m_nUnsolved = 0;
    const int64_t n = GetTileCount();
    // The places 0 to n sum to n(n+1)/2. Subtracting every start place leaves the empty one,
    // provided the start places are distinct values in that range. Example: n = 3 and starts {0,
    // 1, 3} give 6 - 4 = 2. The sum is kept in 64 bits.
    int64_t s = n * (n + 1) / 2;
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        Tile* tile = PeekTile(i);
        tile->m_nCurIndex = tile->m_nStartIndex;
        if (tile->m_nCurIndex != tile->m_nTrueIndex) ++m_nUnsolved;
        s -= tile->m_nStartIndex;
    }
    m_nEmptyTileIndex = static_cast<int32_t>(s);
}

int32_t CGGameTripletsExtLevelObject::FindTileAt(float x, float y) const {
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        const Tile* tile = PeekTile(i);
        // Tiles without geometry cannot be hit. The first hit in list order wins, and depth is
        // ignored.
        if (!tile->m_pGeometry) continue;
        const CGVec3 at = GetPlacePos(tile->m_nCurIndex);
        float depth = 0.0f;
        if (tile->m_pGeometry->HitTest(x - at.x, y - at.y, &depth)) return i;
    }
    return -1;
}

bool CGGameTripletsExtLevelObject::MayMove(int32_t empty, const Tile* tile) {
    // A tile may move into the empty place when it lies at most two places away, so it can slide
    // next to it or jump over one tile. Example: empty 2 and tile at 0 gives 2 < 3, so the move is
    // allowed.
    return std::llabs(static_cast<int64_t>(empty) - tile->m_nCurIndex) < 3;
}

void CGGameTripletsExtLevelObject::TryMove(int32_t index) {
    Tile* tile = PeekTile(index);
    // A move that is too far only plays the wrong-action sound and changes nothing.
    if (!MayMove(m_nEmptyTileIndex, tile)) {
        PlayGameSound(m_pWrongSound);
        return;
    }
    // Leaving its true place adds an unsolved tile, and landing on it removes one. This keeps
    // m_nUnsolved exact without a rescan.
    if (tile->m_nCurIndex == tile->m_nTrueIndex) ++m_nUnsolved;
    if (m_nEmptyTileIndex == tile->m_nTrueIndex) --m_nUnsolved;
    const int32_t from = tile->m_nCurIndex;
    tile->m_nCurIndex = m_nEmptyTileIndex;
    m_nEmptyTileIndex = from;
    PlayGameSound(m_pSound);
    m_fMoveTimeLeft = kMoveTime;
    m_blMoving = true;
    m_nMovingTile = index;
    const CGVec3 a = GetPlacePos(from), b = GetPlacePos(tile->m_nCurIndex);
    // The old place minus the new place, so Render starts the tile where it was.
    m_vMoveOffset = CGVec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

bool CGGameTripletsExtLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_pHovered.Reset();
    return true;
}

bool CGGameTripletsExtLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover is frozen while the puzzle is solved or a tile is moving.
    if (m_nUnsolved == 0 || m_blMoving) return true;
    // The level point is shifted into game-rect space, which is where GetPlacePos and FindTileAt
    // work.
    const int32_t i = FindTileAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
    if (i < 0) {
        m_pHovered.Reset();
    } else if (PeekTile(i) != m_pHovered.Get() && MayMove(m_nEmptyTileIndex, PeekTile(i))) {
        m_pHovered.Reset(PeekTile(i));
    }
    return true;
}

bool CGGameTripletsExtLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_nUnsolved == 0 || m_blMoving) return false;
    const int32_t i = FindTileAt(x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top);
    if (i < 0) return false;
    TryMove(i);
    // Hover is cleared after every hit, even after a wrong move.
    m_pHovered.Reset();
    return true;
}

int32_t CGGameTripletsExtLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // While the base reports done, or no tile is moving, the animation does not advance.
    if (done || !m_blMoving) return done;
    m_fMoveTimeLeft -= dt;
    if (m_fMoveTimeLeft <= 0.0f) {
        m_fMoveTimeLeft = 0.0f;
        m_blMoving = false;
        m_nMovingTile = -1;
        m_vMoveOffset = CGVec3{};
        // Completion waits until the last move has finished animating.
        if (m_nUnsolved == 0) CompleteGame();
    }
    return done;
}

void CGGameTripletsExtLevelObject::Solve() {
    for (int32_t i = 0; i < GetTileCount(); ++i)
        PeekTile(i)->m_nCurIndex = PeekTile(i)->m_nTrueIndex;
    PlayGameSound(m_pSound);
    CompleteGame();
    m_nUnsolved = 0;
}

// ---- Drawing ----

void CGGameTripletsExtLevelObject::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry,
                                          const CGVec3& at, float alpha) {
    RenderGameGeometryAt(renderer, geometry, at, alpha);
}

bool CGGameTripletsExtLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Places are relative to the game rect's corner; the matrix is popped at the end.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        Tile* tile = PeekTile(i);
        // The moving tile is skipped here and drawn last, so it appears above the others.
        if (m_blMoving && i == m_nMovingTile) continue;
        CGExpSimpleGeometryR* g =
            tile == m_pHovered.Get() && tile->m_pOverGeometry ? tile->m_pOverGeometry : tile->m_pGeometry;
        DrawAt(renderer, g, GetPlacePos(tile->m_nCurIndex), alpha);
    }
    if (m_blMoving && m_nMovingTile >= 0 && m_nMovingTile < GetTileCount()) {
        Tile* tile = PeekTile(m_nMovingTile);
        const CGVec3 at = GetPlacePos(tile->m_nCurIndex);
        // part runs from 1 to 0, easing the tile from its old place onto the new one.
        const float part = m_fMoveTimeLeft / kMoveTime;
        DrawAt(renderer, tile->m_pGeometry,
               CGVec3{at.x + part * m_vMoveOffset.x, at.y + part * m_vMoveOffset.y,
                      at.z + part * m_vMoveOffset.z},
               alpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameTripletsExtLevelObject)

void CGGameTripletsExtLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fTileMargin);
    w.WriteInt32(m_nEmptyTileIndex);
    w.WriteInt32(m_nUnsolved);
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strWrongActionSndFilename);
    w.WriteInt32(GetTileCount());
    // Stops writing tiles once the writer fails.
    for (int32_t i = 0; i < GetTileCount() && w.Ok(); ++i) {
        const Tile* tile = PeekTile(i);
        // The state record keeps the geometries in its second stream.
        if (!state) {
            WriteGameGeometry(w, tile->m_pGeometry, u"tile geometry");
            WriteGameGeometry(w, tile->m_pOverGeometry, u"tile over geometry");
        }
        w.WriteInt32(tile->m_nCurIndex);
        w.WriteInt32(tile->m_nStartIndex);
        w.WriteInt32(tile->m_nTrueIndex);
    }
}

void CGGameTripletsExtLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                            CGSndManager* sound, bool createResources) {
    // Services are set before the geometry reads, which take the renderer.
    SetServices(renderer, sound);
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fTileMargin = r.ReadFloat();
    m_nEmptyTileIndex = r.ReadInt32();
    m_nUnsolved = r.ReadInt32();
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strWrongActionSndFilename);
    // Hover is cleared before the tiles it may point to are released.
    m_pHovered.Reset();
    m_arrTiles.ReleaseItems();
    // A stored tile holds at least two presence words and three places (level) or the places.
    const int32_t count = r.ReadListCount(state ? 12 : 20);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Each tile is added empty, then filled in place from the record.
        AddTile(nullptr, nullptr, 0, 0);
        Tile* tile = PeekTile(GetTileCount() - 1);
        if (!state) {
            ReadGameGeometry(r, &tile->m_pGeometry, renderer, createResources, u"tile geometry");
            ReadGameGeometry(r, &tile->m_pOverGeometry, renderer, createResources, u"tile over geometry");
        }
        tile->m_nCurIndex = r.ReadInt32();
        tile->m_nStartIndex = r.ReadInt32();
        tile->m_nTrueIndex = r.ReadInt32();
    }
    // A failed read drops any partly read tiles.
    if (!r.Ok()) m_arrTiles.ReleaseItems();
    // Move animation is not stored, so a read always resumes at rest.
    m_blMoving = false;
    m_nMovingTile = -1;
    m_fMoveTimeLeft = 0.0f;
    m_vMoveOffset = CGVec3{};
    // Sounds are loaded even when the read failed.
    LoadSounds();
}

// ---- Properties ----

SEditArray CGGameTripletsExtLevelObject::FindEditArray(const char16_t* name) {
    // Only the name "m_arrTiles" exposes the tile array to the editor; any other name gets an
    // empty array.
    return edit_arrays::SameName(name, u"m_arrTiles") ? edit_arrays::Objects(m_arrTiles) : SEditArray{};
}

// The empty index row has a getter only, so the editor cannot change it. The Init and Skip buttons
// call InitGame and Solve.
constinit const CGParamRow CGGameTripletsExtLevelObject::s_paramRows[] = {
    ParamSection(u"TripletsExt Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_fTileMargin", EPT_FLOAT, u"Tile Margin").Member<&Game::m_fTileMargin>(),
    ParamRow(u"m_nEmptyTileIndex", EPT_INT, u"Empty Tile Index [Read Only]")
        .Get([](CEditParams* self, void* out) {
            *static_cast<int32_t*>(out) = static_cast<Game*>(self)->m_nEmptyTileIndex;
        }),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameSoundRow<&Game::m_strWrongActionSndFilename>(u"m_strWrongActionSndFilename",
                                                         u"Wrong Action Snd Filename"),
    ParamRow(u"m_arrTiles", EPT_ARRAY, u"Array Tiles"),
    MiniGameCommandRow<&Game::InitGame>(u"btn_init", u"Init"),
    MiniGameCommandRow<&Game::Solve>(u"btn_skip", u"Skip"),
    HelpTextRow<kHelpText>(u"Minigame Help"),
    ParamSectionEnd(u"__TripletsExt Level Object"),
};
// Chains this table to CGLevelObject's table as its parent.
constinit const CGParamTable CGGameTripletsExtLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
