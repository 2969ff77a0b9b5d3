// The find-the-alike-tiles puzzle.
#include "engine/minigames/pick_place/game_similarity_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <string>

namespace DI20 {

namespace {

// Version written by WriteGame. ReadGame still accepts older records: before 2 there are no sound
// names, before 3 no selected-tile particles, before 4 no saved progress in level records, and
// before 5 each tile has only its normal geometry.
constexpr int32_t kRecordVersion = 5;

using Game = CGGameSimilarityLevelObject;
using Tile = CGSimilarityTile;

} // namespace

// ---- Tiles ----

CGSimilarityTile::~CGSimilarityTile() {
    // Drops the tile's references to its three geometries.
    m_pNormGeometry = nullptr;
    m_pOverGeometry = nullptr;
    m_pSelectGeometry = nullptr;
}

// The group id has only a getter, so the editor can show it but not set it. Each of the three
// geometry rows accepts only objects of the simple geometry class.
constinit const CGParamRow CGSimilarityTile::s_paramRows[] = {
    ParamRow(u"m_nGroupId", EPT_INT, u"Group Id( Read only )").Get([](CEditParams* self, void* out) {
        *static_cast<int32_t*>(out) = static_cast<Tile*>(self)->m_nGroupId;
    }),
    MiniGameObjectRow<&Tile::m_pNormGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pNormGeometry",
                                                                              u"Normal Geometry"),
    MiniGameObjectRow<&Tile::m_pOverGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pOverGeometry",
                                                                              u"Over Geometry"),
    MiniGameObjectRow<&Tile::m_pSelectGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pSelectGeometry",
                                                                                u"Select Geometry"),
};
// Has no parent table, so a tile exposes only these rows.
constinit const CGParamTable CGSimilarityTile::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameSimilarityLevelObject::CGGameSimilarityLevelObject() : TTileGameLevelObject(u"similarity_", kClassID) {}

// Runs the same teardown as an explicit CleanUp: effects, particle templates, tiles, then the base
// class.
CGGameSimilarityLevelObject::~CGGameSimilarityLevelObject() {
    CleanUp();
}

// Clears the running particle copies before the three template systems they were spawned from are
// reset.
void CGGameSimilarityLevelObject::CleanUp() {
    m_arrSelectEffects.Clear();
    m_arrRemoveEffects.Clear();
    for (TRefPtr<CParticleSystem>* ps : {&m_pPSTileDisappear, &m_pPSWrongSelect, &m_pPSSelectedTile})
        ps->Reset();
    m_arrTiles.ReleaseItems();
    TTileGameLevelObject::CleanUp();
}

// ---- Play ----

void CGGameSimilarityLevelObject::Start() {
    // Clears only the removal effects. Each tile is closed and its group id is set to its own
    // index before BuildGroups assigns the final ids.
    m_arrRemoveEffects.Clear();
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        PeekTile(i)->m_nState = Tile::Closed;
        PeekTile(i)->m_nGroupId = i;
    }
    BuildGroups();
    m_nCurrentGroup = -1;
    m_nSelectedCount = 0;
    m_blDone = false;
}

// Groups tiles whose normal geometry names give the same GeometryGroupKey. Example: keys A,B,A,A
// on tiles 0–3, and tile 4 unnamed. Tile 3 is popped first and takes group 0; tiles 0 and 2 join
// it (size 3). Tile 1 becomes group 1 (size 1). Tile 4 becomes group 2 (size 1). Sizes are [3,1,1]
// and m_nGroupsLeft is 1.
void CGGameSimilarityLevelObject::BuildGroups() {
    struct SKey {
        std::u16string key;
        int32_t tile;
    };
    std::vector<SKey> keys;
    std::vector<int32_t> unnamed;
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        CGExpSimpleGeometryR* normal = PeekTile(i)->m_pNormGeometry;
        const char16_t* name = normal ? normal->GetName() : nullptr;
        // A missing geometry, a null name and an empty name all send the tile to the unnamed list.
        if (name && *name) {
            keys.push_back({GeometryGroupKey(name), i});
        } else {
            unnamed.push_back(i);
        }
    }
    m_arrGroupSizes.clear();
    m_nGroupsLeft = 0;
    // Group ids are handed out from the back of the list, so the last named tile of each key fixes
    // when that group is numbered.
    while (!keys.empty()) {
        const SKey last = keys.back();
        keys.pop_back();
        const int32_t group = static_cast<int32_t>(m_arrGroupSizes.size());
        PeekTile(last.tile)->m_nGroupId = group;
        int32_t members = 1;
        // j advances only on a mismatch, because erase shifts the next key into slot j.
        for (size_t j = 0; j < keys.size();) {
            if (keys[j].key != last.key) {
                ++j;
                continue;
            }
            PeekTile(keys[j].tile)->m_nGroupId = group;
            ++members;
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(j));
        }
        m_arrGroupSizes.push_back(members);
        // Only groups of two or more have to be cleared. A lone named tile is a group of one and
        // never needs finding.
        if (members > 1) ++m_nGroupsLeft;
    }
    // A tile without a named geometry forms a group of its own: a decoy.
    for (int32_t i : unnamed) {
        PeekTile(i)->m_nGroupId = static_cast<int32_t>(m_arrGroupSizes.size());
        m_arrGroupSizes.push_back(1);
    }
}

// Geometries of tiles that are not Closed are nulled, so only closed tiles can be hit. The result
// is -1 if none holds the point.
int32_t CGGameSimilarityLevelObject::PickTile(float x, float y) {
    std::vector<CGExpSimpleGeometryR*> normals = MainGeometries();
    for (size_t i = 0; i < normals.size(); ++i)
        if (PeekTile(static_cast<int32_t>(i))->m_nState != Tile::Closed) normals[i] = nullptr;
    return FindGeometryAt(normals, m_vPos, x, y);
}

// Clears bit 1 of the highlight only on a hovered tile that is in range and still closed, then
// forgets the hover. It always reports handled.
bool CGGameSimilarityLevelObject::OnMouseLeave(float, float, uint32_t) {
    if (m_nHover >= 0 && m_nHover < GetTileCount() && PeekTile(m_nHover)->m_nState == Tile::Closed)
        PeekTile(m_nHover)->m_nHighlight &= ~1;
    m_nHover = -1;
    return true;
}

// The previous hover is cleared first, so at most one tile carries the hover bit. PickTile only
// returns closed tiles.
bool CGGameSimilarityLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    OnMouseLeave(x, y, flags);
    m_nHover = PickTile(x, y);
    if (m_nHover >= 0) PeekTile(m_nHover)->m_nHighlight |= 1;
    return true;
}

// Once no groups are left, clicks are not consumed. Otherwise a click is consumed even when it
// misses every tile.
bool CGGameSimilarityLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_nGroupsLeft <= 0) return false;
    const int32_t i = PickTile(x, y);
    if (i >= 0) Select(i);
    return true;
}

// The tile is marked Selected, with its effect and sound, before its group is checked. The first
// pick fixes the attempt's group. Example with sizes [3,1,1]: three picks in group 0 reach 3 and
// vanish. A decoy picked first stays selected, since its size is 1, and the next pick of another
// tile closes both.
void CGGameSimilarityLevelObject::Select(int32_t index) {
    CGSimilarityTile* tile = PeekTile(index);
    ChangeTileState(tile, Tile::Selected);
    if (m_nCurrentGroup == -1) m_nCurrentGroup = tile->m_nGroupId;
    if (tile->m_nGroupId != m_nCurrentGroup) {
        EndAttempt(Tile::Closed);
        PlaySound(SoundOpen);
        return;
    }
    ++m_nSelectedCount;
    // If the current group is out of range, the size is 0 and the attempt can never complete.
    const int32_t size = m_nCurrentGroup >= 0 && static_cast<size_t>(m_nCurrentGroup) < m_arrGroupSizes.size()
                             ? m_arrGroupSizes[static_cast<size_t>(m_nCurrentGroup)]
                             : 0;
    // Requiring a size of at least 2 keeps one-tile groups from vanishing on their own.
    if (m_nSelectedCount == size && size >= 2) {
        EndAttempt(Tile::Vanished);
        --m_nGroupsLeft;
        PlaySound(SoundClose);
    }
}

// Every Selected tile moves to the given state and spawns its removal effect. The selection
// particle copies are reset and dropped, and the attempt restarts with no group.
void CGGameSimilarityLevelObject::EndAttempt(int32_t state) {
    for (int32_t i = 0; i < GetTileCount(); ++i)
        if (PeekTile(i)->m_nState == Tile::Selected) ChangeTileState(PeekTile(i), state);
    m_arrSelectEffects.ResetAll();
    m_arrSelectEffects.Clear();
    m_nCurrentGroup = -1;
    m_nSelectedCount = 0;
}

// Setting a state always clears the highlight. Effects spawn at the centre of the normal geometry
// at the object's real Z. Vanished uses the disappear particles; any other non-selected state uses
// the wrong-select particles.
void CGGameSimilarityLevelObject::ChangeTileState(CGSimilarityTile* tile, int32_t state) {
    tile->m_nState = state;
    tile->m_nHighlight = 0;
    const CGVec3 pos = GeometryCentre(tile->m_pNormGeometry, GetRealZ());
    if (state == Tile::Selected) {
        SpawnParticleCopy(m_arrSelectEffects, m_pPSSelectedTile.Get(), pos);
        PlaySound(SoundSelect);
    } else {
        SpawnParticleCopy(m_arrRemoveEffects,
                          (state == Tile::Vanished ? m_pPSTileDisappear : m_pPSWrongSelect).Get(), pos);
    }
}

// A nonzero result from the base update is returned at once, without advancing the effects.
// Completion waits until the removal effects have finished, and m_blDone makes it fire once.
int32_t CGGameSimilarityLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done) return done;
    m_arrSelectEffects.Update(dt);
    m_arrRemoveEffects.Update(dt);
    if (!m_blDone && m_nGroupsLeft == 0 && m_arrRemoveEffects.GetCount() == 0) {
        CompleteGame();
        m_blDone = true;
    }
    return 0;
}

// Completes at once: every tile vanishes with no effects or sounds, and no groups remain.
void CGGameSimilarityLevelObject::Skip() {
    CompleteGame();
    m_nGroupsLeft = 0;
    for (int32_t i = 0; i < GetTileCount(); ++i)
        PeekTile(i)->m_nState = Tile::Vanished;
}

// ---- Drawing ----

bool CGGameSimilarityLevelObject::Render(CGERenderer* renderer) {
    // With no renderer, nothing is pushed, so no pop is owed.
    if (!renderer) return false;
    PushGameMatrix(renderer);
    const float alpha = GetAlpha();
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        CGSimilarityTile* tile = PeekTile(i);
        CGExpSimpleGeometryR* g = nullptr;
        const uint32_t* tint = nullptr;
        // A closed tile shows its over geometry when highlighted and one exists, otherwise its
        // normal geometry. The tint applies only to that fallback, and likewise for Selected.
        // Vanished tiles leave g null and draw nothing.
        if (tile->m_nState == Tile::Closed) {
            g = tile->m_nHighlight && tile->m_pOverGeometry ? tile->m_pOverGeometry : tile->m_pNormGeometry;
            if (g == tile->m_pNormGeometry) tint = &m_dwNormalTileColor;
        } else if (tile->m_nState == Tile::Selected) {
            g = tile->m_pSelectGeometry ? tile->m_pSelectGeometry : tile->m_pNormGeometry;
            if (g == tile->m_pNormGeometry) tint = &m_dwSelectedTileColor;
        }
        if (!g) continue;
        g->SetAlpha(alpha);
        if (tint) g->SetColor(*tint);
        g->Render(renderer);
    }
    // Effects are drawn after all tiles, inside the game matrix, at full alpha.
    m_arrSelectEffects.Draw(renderer, 1.0f);
    m_arrRemoveEffects.Draw(renderer, 1.0f);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Device resources ----

SGameResources CGGameSimilarityLevelObject::Resources() {
    // Groups the geometry slots, the three particle templates and both running effect lists for
    // device resource handling.
    return SGameResources{GeometrySlots(),
                          {m_pPSTileDisappear.Get(), m_pPSWrongSelect.Get(), m_pPSSelectedTile.Get()},
                          {&m_arrSelectEffects, &m_arrRemoveEffects}};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameSimilarityLevelObject)

void CGGameSimilarityLevelObject::WriteTileRunState(CGRecordWriter& w) {
    // Two ints per tile, state then group id. ReadTileRunState reads them in this order.
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        w.WriteInt32(PeekTile(i)->m_nState);
        w.WriteInt32(PeekTile(i)->m_nGroupId);
    }
}

void CGGameSimilarityLevelObject::ReadTileRunState(CGRecordReader& r) {
    // Stops at the first failed read. The tile count comes from m_arrTiles, so the tiles must
    // already exist.
    for (int32_t i = 0; i < GetTileCount() && r.Ok(); ++i) {
        PeekTile(i)->m_nState = r.ReadInt32();
        PeekTile(i)->m_nGroupId = r.ReadInt32();
    }
}

// The current group must be -1 or a valid group. Tile ids are checked only when groups exist. Only
// the first failure is recorded on the reader.
void CGGameSimilarityLevelObject::CheckGroups(CGRecordReader& r) {
    const int32_t groups = static_cast<int32_t>(m_arrGroupSizes.size());
    bool ok = m_nCurrentGroup >= -1 && m_nCurrentGroup < groups;
    // A board never started holds no groups, and its tiles' ids mean nothing yet.
    for (int32_t i = 0; i < GetTileCount() && groups > 0; ++i)
        ok = ok && PeekTile(i)->m_nGroupId >= 0 && PeekTile(i)->m_nGroupId < groups;
    if (r.Ok() && !ok) r.Fail(u"group index");
}

// The field order must match ReadGame exactly. State records put the sound names right after the
// colours, while level records put geometries, particles and sounds after the tile count.
void CGGameSimilarityLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteUInt32(m_dwSelectedTileColor);
    w.WriteUInt32(m_dwNormalTileColor);
    if (state) {
        w.WriteString(m_strSndCloseTilesFilename);
        w.WriteString(m_strSndOpenTilesFilename);
        w.WriteString(m_strSndSelectTileFilename);
    }
    w.WriteInt32(GetTileCount());
    // State records leave geometries and particles out here; SaveState writes them to the second
    // stream.
    if (!state) {
        for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
            WriteGameGeometry(w, *slot, u"tile geometry");
        WriteGameParticles(w, m_pPSTileDisappear.Get(), u"disappear particles");
        WriteGameParticles(w, m_pPSWrongSelect.Get(), u"wrong select particles");
        w.WriteString(m_strSndCloseTilesFilename);
        w.WriteString(m_strSndOpenTilesFilename);
        WriteGameParticles(w, m_pPSSelectedTile.Get(), u"selected particles");
        w.WriteString(m_strSndSelectTileFilename);
        WriteTileRunState(w);
    }
    // Group sizes and progress counters follow in both kinds of record.
    w.WriteInt32(static_cast<int32_t>(m_arrGroupSizes.size()));
    for (int32_t size : m_arrGroupSizes)
        w.WriteInt32(size);
    w.WriteInt32(m_blDone ? 1 : 0);
    w.WriteInt32(m_nCurrentGroup);
    w.WriteInt32(m_nSelectedCount);
    w.WriteInt32(m_nGroupsLeft);
    if (state) WriteTileRunState(w);
}

void CGGameSimilarityLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    m_dwSelectedTileColor = r.ReadUInt32();
    m_dwNormalTileColor = r.ReadUInt32();
    if (state) {
        r.ReadString(m_strSndCloseTilesFilename);
        r.ReadString(m_strSndOpenTilesFilename);
        r.ReadString(m_strSndSelectTileFilename);
    }
    // Tiles and group sizes are dropped before reading. Tiles are then recreated empty, one per
    // counted entry.
    m_arrTiles.ReleaseItems();
    m_arrGroupSizes.clear();
    const int32_t count = r.ReadListCount(state ? 8 : 4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGSimilarityTile* tile = AddTile(nullptr);
        if (!tile) {
            r.Fail(u"tiles");
            break;
        }
        // In state records a tile's geometries are not read here; LoadState restores them from the
        // second stream.
        if (state) continue;
        ReadGameGeometry(r, &tile->m_pNormGeometry, renderer, createResources, u"tile geometry");
        // Records before version 5 carry only the normal geometry, so the over and select slots
        // stay empty.
        if (version < 5) continue;
        ReadGameGeometry(r, &tile->m_pOverGeometry, renderer, createResources, u"tile geometry");
        ReadGameGeometry(r, &tile->m_pSelectGeometry, renderer, createResources, u"tile geometry");
    }
    const int32_t flag = createResources ? 1 : 0;
    // State records always carry progress. Level records carry it only from version 4.
    const bool progress = state || version >= 4;
    if (!state) {
        ReadGameParticleSystem(r, m_pPSTileDisappear, renderer, flag, u"disappear particles");
        ReadGameParticleSystem(r, m_pPSWrongSelect, renderer, flag, u"wrong select particles");
        if (version >= 2) {
            r.ReadString(m_strSndCloseTilesFilename);
            r.ReadString(m_strSndOpenTilesFilename);
        }
        if (version >= 3) {
            ReadGameParticleSystem(r, m_pPSSelectedTile, renderer, flag, u"selected particles");
            r.ReadString(m_strSndSelectTileFilename);
        }
        // In level records the per-tile run state comes before the group sizes. In state records
        // it comes after the counters. This mirrors WriteGame.
        if (progress) ReadTileRunState(r);
    }
    if (progress) {
        const int32_t groups = r.ReadListCount(4);
        for (int32_t i = 0; i < groups && r.Ok(); ++i)
            m_arrGroupSizes.push_back(r.ReadInt32());
        m_blDone = r.ReadInt32() != 0;
        m_nCurrentGroup = r.ReadInt32();
        m_nSelectedCount = r.ReadInt32();
        m_nGroupsLeft = r.ReadInt32();
        if (state) ReadTileRunState(r);
        // Checks the ids just read against the group sizes just read.
        CheckGroups(r);
    }
    m_nHover = -1;
    // Any read failure leaves an empty board with no groups rather than a partial one.
    if (!r.Ok()) {
        m_arrTiles.ReleaseItems();
        m_arrGroupSizes.clear();
    }
    // Services are set and sounds loaded even after a failed read.
    SetServices(renderer, sound);
    LoadSounds();
}

// The second stream is written only if the base save of the main stream succeeds. It holds the
// three particle systems and the geometry slots.
bool CGGameSimilarityLevelObject::SaveState(CGFile* main, CGFile* second) {
    return CGMiniGameLevelObject::SaveState(main, second) &&
           WriteEffectStream(second, RecordNames().szSaveState,
                             {m_pPSTileDisappear.Get(), m_pPSWrongSelect.Get(), m_pPSSelectedTile.Get()},
                             GeometrySlots());
}

// Mirrors SaveState: the particle systems and geometries are read from the second stream only
// after the base load succeeds.
bool CGGameSimilarityLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                            CGSndManager* sound, int32_t flag) {
    return CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag) &&
           ReadEffectStream(second, RecordNames().szLoadState,
                            {&m_pPSTileDisappear, &m_pPSWrongSelect, &m_pPSSelectedTile}, GeometrySlots(),
                            renderer, flag);
}

// ---- Properties ----

constinit const CGParamRow CGGameSimilarityLevelObject::s_paramRows[] = {
    ParamSection(u"Similarity Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_dwSelectedTileColor", EPT_COLOR, u"Selected Tile Color")
        .Member<&Game::m_dwSelectedTileColor>(),
    ParamRow(u"m_dwNormalTileColor", EPT_COLOR, u"Normal Tile Color").Member<&Game::m_dwNormalTileColor>(),
    MiniGameObjectRow<&Game::m_pPSTileDisappear, kParticleSystemObjectClass>(u"m_pPSTileDisappear",
                                                                             u"PS Tile Disappear"),
    MiniGameObjectRow<&Game::m_pPSWrongSelect, kParticleSystemObjectClass>(u"m_pPSWrongSelect",
                                                                           u"PS Tile Wrong Select"),
    MiniGameObjectRow<&Game::m_pPSSelectedTile, kParticleSystemObjectClass>(u"m_pPSSelectedTile",
                                                                            u"PS Selected Tile"),
    MiniGameSoundRow<&Game::m_strSndOpenTilesFilename>(u"m_strSndOpenTilesFilename",
                                                       u"Sound Open Tiles Filename"),
    MiniGameSoundRow<&Game::m_strSndCloseTilesFilename>(u"m_strSndCloseTilesFilename",
                                                        u"Sound Close Tiles Filename"),
    MiniGameSoundRow<&Game::m_strSndSelectTileFilename>(u"m_strSndSelectTileFilename",
                                                        u"Sound On Select Tile Filename"),
    ParamRow(u"m_arrTiles", EPT_ARRAY, u"Tiles"),
    ParamSectionEnd(u"__Similarity Level Object"),
};
// Chains to the level object's table, so its rows are offered after these.
constinit const CGParamTable CGGameSimilarityLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
