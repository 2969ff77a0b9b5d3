// DI20::CGGameDependentRingsLevelObject (class id 54): concentric rings drawn as geometries about
// the object's position, each with an angle. A click turns a ring one step; a drag turns it with
// the mouse and turns its dependent rings (one level only) by the same amount times their factor.
// A button release or a mouse leave runs the test: every ring within the tolerance of 0 (or of the
// first ring) solves the puzzle; the rings then snap to 0 and the game completes.
//
// The rings and their dependences are editor arrays; the angles and the solved mark are in the
// level record. The state record keeps the angles and dependences in its main stream and the
// geometries in its second stream.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/ring_stack_game_level_object.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGameDependentRingsLevelObject : public CGRingStackGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 54;

    class CGDependentRingElementData : public TMiniGameElement<CGDependentRingElementData> {
    public:
        static constexpr int32_t kKindID = 1127;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nRingIndex = 0;
        float m_fRotationFactor = 1.0f;
    };

    class CGRingElement : public TMiniGameElement<CGRingElement, TMiniGameArrayHost<CEditParams>> {
    public:
        static constexpr int32_t kKindID = 1125;

        // Appends a dependence on ring index turning by factor.
        void AddDependence(int32_t ringIndex, float factor);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pGeometryNorm;
        TRefPtr<CGExpSimpleGeometryR> m_pGeometryOver;
        TRefArray<CGDependentRingElementData> m_arrDependences;
        float m_fAngle = 0.0f;

    protected:
        ~CGRingElement() override;
        // "m_arrDependences": every array call but insert and set.
        std::vector<SMiniGameArray> EditArrays() override {
            return {MiniGameAppendArray(u"m_arrDependences", m_arrDependences)};
        }
    };

    CGGameDependentRingsLevelObject();

    int32_t GetClassID() override { return 1124; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer*, CGSndManager*) override {}
    float GetRealZ() override { return m_vPos.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    void Skip() override { Complete(); }

    void Start() override { ShuffleRings(); }
    // The solution test; true when solved (then Complete ran).
    bool CheckSolved();
    // Every angle 0 and the completion flags; the solved mark is left to CheckSolved.
    void Complete();
    void SortRingsByName();

    int32_t GetRingCount() const { return static_cast<int32_t>(m_arrRings.GetCount()); }
    CGRingElement* PeekRing(int32_t i) const { return m_arrRings.GetAt(static_cast<uint32_t>(i)); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGameDependentRingsLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    int32_t RingCount() override { return GetRingCount(); }
    float& RingAngle(int32_t i) override { return PeekRing(i)->m_fAngle; }
    CGExpSimpleGeometryR* RingNormal(int32_t i) override { return PeekRing(i)->m_pGeometryNorm; }
    CGExpSimpleGeometryR* RingOver(int32_t i) override { return PeekRing(i)->m_pGeometryOver; }
    void OnRingDragged(int32_t i, float turn) override;
    void OnRingsAligned() override {
        m_blSolved = true;
        Complete();
    }

private:
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() override;
    void OnStateGeometriesRead() override { UpdateGameRect(); }

    TRefArray<CGRingElement> m_arrRings;
};

} // namespace DI20
