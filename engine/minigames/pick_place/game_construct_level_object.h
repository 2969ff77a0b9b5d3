// DI20::CGGameConstructLevelObject (class id 40, "Game Construct"): an assembly puzzle. Parts lie at
// their sources; a click picks one up and it follows the mouse, drawn with its cursor geometry; the
// next click drops it, and a part that overlaps its slot then is fitted (its destination geometry
// shows in the construction, with the sound and a copy of the particle effect), any other goes back
// to its source. The puzzle is solved when every part is fitted. While the held part overlaps its
// slot the slot may be shown as a hint, outside the game's advanced mode.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/element_geometry_slots.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_element.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameConstructLevelObject : public TGameResourceHost<TEditArrayHost<CGMiniGameLevelObject>> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 40;

    class CGConstructElement : public TMiniGameElement<CGConstructElement> {
    public:
        static constexpr int32_t kKindID = 1112;
        static constexpr const char16_t* kKindName = u"Construct Element";
        enum : uint32_t {
            Hovered = 0x1,
            Held = 0x2,
            OverSlot = 0x4
        };

        CGConstructElement() = default;

        // The collision source under the point (only at the source).
        bool HitTestSource(float x, float y, float* depth);
        CGVec3 GetPivot() const;
        void MovePivotTo(const CGVec3& to);
        CGVec3 GetSourceOrigin() const;
        CGVec3 GetDestOrigin() const;
        // Sets or clears OverSlot by the overlap of the slot and the moving geometry.
        void UpdateOverSlot();
        // The cursor geometry, else the destination, else the source.
        CGExpSimpleGeometryR* MovingGeometry() const;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pSourceGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pCollisSourceGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pOverSourceGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pCursorGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pSlotGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pDestGeometry;
        int32_t m_nState = 0;
        uint32_t m_dwStateFlags = 0;
        CGVec3 m_vCurPos{};

        // The six geometries in record order.
        std::vector<TRefPtr<CGExpSimpleGeometryR>*> Geometries();

    protected:
        ~CGConstructElement() override;
    };

    CGGameConstructLevelObject();

    int32_t GetClassID() override { return 1113; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool UpdateMouseCursor(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float, float, uint32_t) override { return true; }
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return true; }
    void Start() override { InitGame(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    void Skip() override { Solve(); }

    // Every part at its source; the unsolved count is the number of parts.
    void InitGame();
    // Every part fitted; the sound and completion. A held or hovered part stays.
    void Solve();
    // Appends a part (references added); null geometries allowed.
    CGConstructElement* AddPart(CGExpSimpleGeometryR* source, CGExpSimpleGeometryR* collision,
                                CGExpSimpleGeometryR* cursor, CGExpSimpleGeometryR* slot,
                                CGExpSimpleGeometryR* dest);
    // The part at its source under the local point (the least depth; the first on equal depths).
    int32_t FindElementAt(float x, float y);
    // Whether the slot hint of the held part is drawn.
    bool ShowsSlotHint();

    int32_t GetPartCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    CGConstructElement* PeekPart(int32_t i) const { return m_arrPuzzle.GetAt(static_cast<uint32_t>(i)); }
    CGConstructElement* PeekDragged() const { return m_pDragged.Get(); }
    CGConstructElement* PeekHovered() const { return m_pHovered.Get(); }
    int32_t GetUnsolved() const { return m_nUnsolved; }
    bool ShowsDragCursor() const { return m_blShowDragCursor; }
    CGPSInstanceArray& Effects() { return m_arrPSInstances; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fPlaceEpsilon = 10.0f;
    bool m_blShowSlot = false;
    CGString m_strSndFilename;
    CGString m_strDragTileCursor;
    TRefPtr<CParticleSystem> m_pPSEffect;

protected:
    ~CGGameConstructLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    void SetDragged(CGConstructElement* part);
    void DropDragged();
    void SetHovered(CGConstructElement* part);
    GameGeometrySlots GeometrySlots() { return ElementGeometrySlots(m_arrPuzzle); }
    SGameResources Resources() override { return {GeometrySlots(), {}, {}}; }

    TRefArray<CGConstructElement> m_arrPuzzle;
    TRefPtr<CGConstructElement> m_pDragged;
    TRefPtr<CGConstructElement> m_pHovered;
    int32_t m_nUnsolved = 0;
    CGVec3 m_vLastMouse{};
    CGPSInstanceArray m_arrPSInstances;
    bool m_blShowDragCursor = false;
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20
