// DI20::CGGameSimilarityLevelObject (class id 23, "Game Similarity"): find the alike tiles. Tiles
// group by the names of their normal geometries (equal up to the last underscore); the player
// selects tiles one after another, and when every tile of one group has been selected in a row they
// vanish with an effect, while a tile of another group turns the selection back. The game completes
// once every group of two or more has vanished and the last removal effects have died. A tile alone
// in its group (or without a named geometry) is a decoy that never vanishes.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/element_geometry_slots.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/tile_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGSimilarityTile : public TMiniGameElement<CGSimilarityTile> {
public:
    static constexpr int32_t kKindID = 1094;
    static constexpr const char16_t* kKindName = u"Similarity Tile";
    enum : int32_t {
        Closed = 0,
        Selected = 1,
        Vanished = 2
    };

    CGSimilarityTile() = default;

    // The geometry slots in the game's slot order.
    GameGeometrySlots Geometries() { return {&m_pNormGeometry, &m_pOverGeometry, &m_pSelectGeometry}; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pNormGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pSelectGeometry;
    int32_t m_nState = Closed;
    int32_t m_nHighlight = 0;
    int32_t m_nGroupId = 0;

protected:
    ~CGSimilarityTile() override;
};

class CGGameSimilarityLevelObject
    : public TTileGameLevelObject<CGSimilarityTile, &CGSimilarityTile::m_pNormGeometry> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 23;

    CGGameSimilarityLevelObject();

    int32_t GetClassID() override { return 1092; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return m_nGroupsLeft > 0; }
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    // Every tile vanishes without effects or sounds; completion at once.
    void Skip() override;

    // The first closed tile whose normal geometry holds the level point, or -1.
    int32_t PickTile(float x, float y);

    const std::vector<int32_t>& GetGroupSizes() const { return m_arrGroupSizes; }
    int32_t GetGroupsLeft() const { return m_nGroupsLeft; }
    int32_t GetCurrentGroup() const { return m_nCurrentGroup; }
    int32_t GetSelectedCount() const { return m_nSelectedCount; }
    bool IsDone() const { return m_blDone; }
    CGPSInstanceArray& SelectionEffects() { return m_arrSelectEffects; }
    CGPSInstanceArray& RemovalEffects() { return m_arrRemoveEffects; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    uint32_t m_dwSelectedTileColor = 0xFFFFFFFFu;
    uint32_t m_dwNormalTileColor = 0xFFFFFFFFu;
    TRefPtr<CParticleSystem> m_pPSTileDisappear, m_pPSWrongSelect, m_pPSSelectedTile;

protected:
    ~CGGameSimilarityLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void BuildGroups();
    void Select(int32_t index);
    void ChangeTileState(CGSimilarityTile* tile, int32_t state);
    // Every selected tile takes the state; the selection effects end.
    void EndAttempt(int32_t state);
    GameGeometrySlots GeometrySlots() { return ElementGeometrySlots(m_arrTiles); }
    SGameResources Resources() override;
    void WriteTileRunState(CGRecordWriter& w);
    void ReadTileRunState(CGRecordReader& r);
    // Group ids, the current group and the counts checked against the group list.
    void CheckGroups(CGRecordReader& r);

    std::vector<int32_t> m_arrGroupSizes;
    int32_t m_nGroupsLeft = 0;
    int32_t m_nCurrentGroup = -1;
    int32_t m_nSelectedCount = 0;
    bool m_blDone = false;
    int32_t m_nHover = -1;
    CGPSInstanceArray m_arrSelectEffects;
    CGPSInstanceArray m_arrRemoveEffects;
};

} // namespace DI20
