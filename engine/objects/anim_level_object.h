// DI20::CGAnimLevelObject (class id 2): a sprite animation shown at a position, scale and angle in
// a frame (animated scenery, flickering lights). It advances the animation while drawable, turns
// its frame markers into the frame's "<ID>.OnFrameMarker.<marker>" variables, obeys the animation
// commands and counts finished play cycles against a maximum. Its ID is its animation's.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/objects/placed_level_object.h"

#include <cstdint>

namespace DI20 {

class CGSpriteAnimation;

class CGAnimLevelObject : public CGPlacedLevelObject {
public:
    CGAnimLevelObject();

    // Scale, rotation and position, without the pulse.
    void BuildLocalMatrix(CGMatrix& out);
    // The same with x and y scaled by the pulse.
    void BuildWorldMatrix(CGMatrix& out);
    CGSpriteAnimation* PeekAnimation() const { return m_pAnim; }
    // Holds animation (null drops it).
    void SetAnimation(CGSpriteAnimation* animation);

    const char16_t* GetID() override;
    void SetID(const char16_t* id) override;
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    void GetWorldTransform(CGMatrix& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override;
    CGAnimLevelObject* Clone() override;
    void Start() override;
    void Pause() override;
    void Resume() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool IsAlive() override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1026; }
    DI20_OWN_PARAM_TABLE;

    int32_t m_nMaxLifeCycles = -1;
    int32_t m_nLifeCycles = 0;
    bool m_blDrawFiltered = false;
    int32_t m_nSavedFrame = -1;
    float m_fTimeFactor = 1.0f;
    int32_t m_nOnResetForcedAnimFrame = -1;

protected:
    ~CGAnimLevelObject() override;

private:
    // Rewinds, then applies the start frame when above 0.
    void RewindToStart();
    // Filtering and the saved frame (when the animation has it) after a read.
    void AfterRead();
    // "<ID>.OnFrameMarker.<marker>".
    void MarkerVarName(const char16_t* marker, CGString& out);
    static void OnMarker(void* owner);
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r, int32_t version);

    TRefPtr<CGSpriteAnimation> m_pAnim;
};

} // namespace DI20
