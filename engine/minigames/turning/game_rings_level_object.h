// DI20::CGGameRingsLevelObject (class id 25, "Game Ring-puzzle"): stacked rings, each a geometry
// turned about the object's position by an angle of its own. Start turns every ring by a random
// multiple of the click angle; a click on a ring turns it one step, a drag turns it around the
// centre (a drag by the ring's width turns it half a turn). A button release or a mouse leave runs
// the win test: every ring within the tolerance of angle 0 (or of the first ring's angle when the
// zero is not fixed). The rings then snap to 0 and the game completes.
//
// The rings come from the level record only (or AddRing); the angles and the solved mark are part
// of the level record, so a saved level resumes where it stood. The state record is the base's.
#pragma once

#include "engine/minigames/common/ring_stack_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameRingsLevelObject : public CGRingStackGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 25;

    CGGameRingsLevelObject();

    int32_t GetClassID() override { return 1099; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void Start() override { ShuffleRings(); }
    float GetRealZ() override { return m_rcGame.z + m_vPos.z; }
    // On m_rcCollizion moved by the position; the depth is the game rect's plus the position's.
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    // Only the base part.
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    void Skip() override { Solve(); }

    // Every ring at 0 and completion, once.
    void Solve();
    // The rings ordered by the names of their normal geometries.
    void SortByName();
    // Appends a ring holding the geometries (references added); the game rect is computed again
    // and the collision rect follows it, as after a load.
    void AddRing(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over);

    int32_t GetRingCount() const { return static_cast<int32_t>(m_arrRings.size()); }
    float GetRingAngle(int32_t i) const { return m_arrRings[static_cast<size_t>(i)].fAngle; }
    void SetRingAngle(int32_t i, float a) { m_arrRings[static_cast<size_t>(i)].fAngle = a; }
    CGExpSimpleGeometryR* PeekRingGeometry(int32_t i) const {
        return m_arrRings[static_cast<size_t>(i)].pNormal;
    }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGameRingsLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    int32_t RingCount() override { return GetRingCount(); }
    float& RingAngle(int32_t i) override { return m_arrRings[static_cast<size_t>(i)].fAngle; }
    CGExpSimpleGeometryR* RingNormal(int32_t i) override {
        return m_arrRings[static_cast<size_t>(i)].pNormal;
    }
    CGExpSimpleGeometryR* RingOver(int32_t i) override { return m_arrRings[static_cast<size_t>(i)].pOver; }
    void OnRingsAligned() override { Solve(); }

private:
    struct SRing {
        TRefPtr<CGExpSimpleGeometryR> pNormal;
        TRefPtr<CGExpSimpleGeometryR> pOver;
        float fAngle = 0.0f;
    };

    void ClearRings();
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;

    std::vector<SRing> m_arrRings;
};

} // namespace DI20
