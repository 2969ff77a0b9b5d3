// DI20::CGGameTripletsExtLevelObject (class id 44, "Game Triplets Extended"): the sliding row. n
// tiles stand in a row of n + 1 places with one place empty; a click on a tile one or two places
// from the gap steps or jumps it in, animated for 0.3 s, and a tile further away plays the wrong
// sound. The layout is authored (each tile's start place); the puzzle completes when the last
// move that brings every tile home has finished its animation.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/element_geometry_slots.h"
#include "engine/minigames/common/geometry_game_level_object.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameTripletsExtLevelObject : public TEditArrayHost<CGGeometryGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 44;

    class CGTripletsElement : public TMiniGameElement<CGTripletsElement> {
    public:
        static constexpr int32_t kKindID = 0;
        static constexpr const char16_t* kKindName = u"Triplets Element";

        CGTripletsElement() = default;

        // The geometry slots in the game's slot order.
        GameGeometrySlots Geometries() { return {&m_pGeometry, &m_pOverGeometry}; }

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
        int32_t m_nTrueIndex = 0;
        int32_t m_nStartIndex = 0;
        int32_t m_nCurIndex = 0;

    protected:
        ~CGTripletsElement() override;
    };

    static constexpr float kMoveTime = 0.3f;

    CGGameTripletsExtLevelObject();

    int32_t GetClassID() override { return 1116; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return m_nUnsolved != 0; }
    void Start() override { InitGame(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool LoadSounds() override;
    void Skip() override { Solve(); }

    // Every tile on its start place; the unsolved count and the empty place from the starts.
    void InitGame();
    // Every tile home, the effect sound and completion; the empty place stays as it was.
    void Solve();
    // The centre of place k in the puzzle's own coordinates.
    CGVec3 GetPlacePos(int32_t k) const;
    // The first tile whose normal geometry at its place holds the local point, or -1.
    int32_t FindTileAt(float x, float y) const;
    // Appends a tile (references added to the geometries).
    void AddTile(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, int32_t trueIndex,
                 int32_t startIndex);

    int32_t GetTileCount() const { return static_cast<int32_t>(m_arrTiles.GetCount()); }
    CGTripletsElement* PeekTile(int32_t i) const { return m_arrTiles.GetAt(static_cast<uint32_t>(i)); }
    CGTripletsElement* PeekHovered() const { return m_pHovered.Get(); }
    int32_t GetUnsolved() const { return m_nUnsolved; }
    bool IsMoving() const { return m_blMoving; }
    CGBassSound* PeekSound() const { return m_pSound; }
    CGBassSound* PeekWrongSound() const { return m_pWrongSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fTileMargin = 0.0f;
    int32_t m_nEmptyTileIndex = -1;
    CGString m_strSndFilename;
    CGString m_strWrongActionSndFilename;

protected:
    ~CGGameTripletsExtLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    GameGeometrySlots GeometrySlots() override { return ElementGeometrySlots(m_arrTiles); }
    void TryMove(int32_t index);
    static bool MayMove(int32_t empty, const CGTripletsElement* tile);
    // Draws the geometry at the point of the puzzle.
    static void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at, float alpha);

    TRefArray<CGTripletsElement> m_arrTiles;
    TRefPtr<CGTripletsElement> m_pHovered;
    int32_t m_nUnsolved = 0;
    bool m_blMoving = false;
    int32_t m_nMovingTile = -1;
    CGVec3 m_vMoveOffset{};
    float m_fMoveTimeLeft = 0.0f;
    TRefPtr<CGBassSound> m_pSound;
    TRefPtr<CGBassSound> m_pWrongSound;
};

} // namespace DI20
