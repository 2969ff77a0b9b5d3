// DI20::CGGameMemorizerLevelObject (class id 22, "Game Memorizer"): the pairs memory game. Face-down
// tiles lie where their face geometries stand; the player opens two, and after a wait they stay
// open when their faces pair (names equal up to the last underscore) or close again. Particle
// systems and sprite animations play on a tile when it opens, closes or is paired; the game
// completes when every pair is found.
//
// Its state record keeps the tiles' states in the main stream and their geometries, with the
// shared geometries and the effects, in the second stream.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/element_geometry_slots.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/tile_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGMemorizerTile : public TMiniGameElement<CGMemorizerTile> {
public:
    static constexpr int32_t kKindID = 1091;
    static constexpr const char16_t* kKindName = u"Memorizer Tile";
    enum : int32_t {
        Closed = 0,
        Open = 1,
        Paired = 2
    };
    enum : int32_t {
        Over = 0x1,
        Busy = 0x2,
        FadingIn = 0x4,
        FadingOut = 0x8
    };

    CGMemorizerTile() = default;

    // The geometry slots in the game's slot order.
    GameGeometrySlots Geometries() { return {&m_pGeom, &m_pOver, &m_pShirt}; }

    void ChangeTileFlags(int32_t set, int32_t clear) { m_nTileFlags = (m_nTileFlags | set) & ~clear; }
    // Effects and the fade advance; the busy flag follows them.
    void Update(float dt);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeom;
    TRefPtr<CGExpSimpleGeometryR> m_pOver;
    TRefPtr<CGExpSimpleGeometryR> m_pShirt;
    int32_t m_nState = Closed;
    int32_t m_nTileFlags = 0;
    float m_fFadeTimer = 0.0f;
    float m_fFadeTotal = 0.0f;
    CGPSInstanceArray m_arrPS;
    CGRunningSpriteAnimList m_arrAnims;

protected:
    ~CGMemorizerTile() override;
};

class CGGameMemorizerLevelObject : public TTileGameLevelObject<CGMemorizerTile, &CGMemorizerTile::m_pGeom> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 22;

    enum : int32_t {
        ShowTiles = 0x1,
        AlphaFadeIn = 0x2,
        AlphaFadeOut = 0x4,
        WaitEffectEnd = 0x8
    };
    enum : int32_t {
        NothingOpen = 0,
        OneOpen = 1,
        TwoOpen = 2,
        Solved = 3
    };

    CGGameMemorizerLevelObject();

    int32_t GetClassID() override { return 1090; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    void CleanUp() override;
    // OnMouseLBtnDown opens a closed tile; always false.
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return m_nGameState != Solved; }
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    // Every tile open, completion; no effects and no sounds.
    void Skip() override;

    // The first tile whose face holds the level point, whatever its state, or -1.
    int32_t PickTile(float x, float y) { return FindGeometryAt(MainGeometries(), m_vPos, x, y); }

    int32_t GetPartner(int32_t i) const;
    int32_t GetPairsLeft() const { return m_nPairsLeft; }
    int32_t GetGameState() const { return m_nGameState; }
    int32_t GetFirst() const { return m_nFirst; }
    int32_t GetSecond() const { return m_nSecond; }
    float GetWait() const { return m_fWait; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pShirtGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
    int32_t m_nGameFlags = 0;
    float m_fDelayAfterSecondSelect = 0.5f;
    uint32_t m_dwSelectedTileColor = 0xFFFFFFFFu;
    uint32_t m_dwOpenedTileColor = 0xFFFFFFFFu;
    TRefPtr<CParticleSystem> m_pPSTileAppear, m_pPSTileDisappear, m_pPSOpenPair;
    TRefPtr<CGSpriteAnimation> m_pAnimTileAppear, m_pAnimTileDisappear, m_pAnimOpenPair;
    int32_t m_nAnimTileAppearCycles = 1;
    int32_t m_nAnimTileDisappearCycles = 1;
    int32_t m_nAnimOpenPairCycles = 1;

protected:
    ~CGGameMemorizerLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    // The three particle systems and the three animations (disappear, appear, open pair).
    void WriteEffects(CGRecordWriter& w);
    void ReadEffects(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
    void Pair();
    void ChangeTileState(CGMemorizerTile* tile, int32_t state);
    bool PassesPairTest(int32_t tile) const;
    void RenderTile(CGERenderer* renderer, CGMemorizerTile* tile, uint32_t selected, uint32_t opened);
    // The game's own geometries, then every tile's face, over and shirt.
    GameGeometrySlots GeometrySlots() {
        return ElementGeometrySlots(m_arrTiles, {&m_pShirtGeometry, &m_pOverGeometry});
    }
    // Every device resource recreated (create) or freed.
    void RecreateOrFreeResources(CGERenderer* renderer, int32_t kind, bool create);

    static constexpr float kFadeTime = 0.5f;

    std::vector<int32_t> m_arrPartners;
    int32_t m_nFirst = -1;
    int32_t m_nSecond = -1;
    int32_t m_nHover = -1;
    int32_t m_nPairsLeft = 0;
    float m_fWait = 0.5f;
    int32_t m_nGameState = NothingOpen;
};

} // namespace DI20
