// A sprite animation inside an effect tree: played at a time factor, its cycles counted up to a
// maximum after which the effect stops, its frame markers turned into "OnFrameMarker.<id>"
// handler triggers, drawn inside the effect's transform and alpha.
#pragma once

#include "engine/effects/effect.h"
#include "engine/effects/sprite_animation.h"

namespace DI20 {

class CGAnimEffect : public CGEffect {
public:
    CGAnimEffect();

    int32_t GetClassID() override { return 4101; }
    const CGParamTable* GetParamTable() override { return &s_animTable; }

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;
    bool CreateResources() override;
    CGAnimEffect* Clone() override;
    bool IsAlive() override;
    void Reset() override;
    bool IsDrawable() override;
    void UpdateVisual(float dt) override;
    bool GetTriggerNames(CGStringArray& names) override;
    bool HitTest(float x, float y, float& depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(CGEffect* source) override;

    CGSpriteAnimation* PeekAnimation() const { return m_pAnim.Get(); }
    // Holds the animation (null drops it).
    void SetAnimation(CGSpriteAnimation* animation) { m_pAnim.Reset(animation); }
    int32_t GetCycleCount() const { return m_nCycles; }

    float m_fTimeFactor = 1.0f;
    bool m_blDrawFiltered = true;
    int32_t m_nMaxLifeCycles = -1;

private:
    ~CGAnimEffect() override = default;
    static void OnMarker(void* owner);

    static const CGParamRow s_animRows[];
    static const CGParamTable s_animTable;

    TRefPtr<CGSpriteAnimation> m_pAnim;
    CGRect m_rcCached{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    bool m_blRectValid = false;
    int32_t m_nCycles = 0;
};

} // namespace DI20
