// A particle system inside an effect tree: advanced and drawn in the effect's transform, its
// births, deaths and end turned into handler triggers, its births switched by effect commands.
#pragma once

#include "engine/effects/effect.h"

namespace DI20 {

// Forward declaration; the header uses only pointers to the system.
class CParticleSystem;
struct CParticleEventInfo;

class CGParticleEffect : public CGEffect {
public:
    CGParticleEffect();

    int32_t GetClassID() override { return 4100; }
    const CGParamTable* GetParamTable() override { return &s_psTable; }
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;
    bool CreateResources() override;
    CGParticleEffect* Clone() override;
    bool IsAlive() override;
    void Reset() override;
    bool IsDrawable() override;
    void UpdateVisual(float dt) override;
    bool GetTriggerNames(CGStringArray& names) override;
    void ExecEvent(CGEffectEvent* event, CGEffectEventContext* context) override;
    bool HitTest(float x, float y, float& depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(CGEffect* source) override;

    // Returns the raw pointer; it stays valid only while the effect holds the system.
    CParticleSystem* PeekSystem() const { return m_pPS; }
    // Holds the system (null drops it).
    void SetSystem(CParticleSystem* system);
    // Saved in the record and copied by CopyFrom.
    void SetMoveEmitterPos(bool move) { m_blMoveEmitterPos = move; }
    void SetEditMode(bool edit) { m_blEditMode = edit; }

private:
    // A private destructor means outside code can neither delete the effect nor keep it on the
    // stack; its lifetime runs through TRefPtr references.
    ~CGParticleEffect() override;
    // Has the callback shape the system's Update takes; `user` carries the effect.
    static void OnParticleEvent(CParticleEventInfo* info, void* user);

    static const CGParamRow s_psRows[];
    static const CGParamTable s_psTable;

    // The effect's only system. Null means nothing is drawn or updated, yet IsAlive reports true.
    TRefPtr<CParticleSystem> m_pPS;
    // When set, the emitter follows the effect's world position during updates, and drawing uses
    // the root's host matrix.
    bool m_blMoveEmitterPos = false;
    // Keeps the effect alive and running after its system dies. It is neither saved nor copied.
    bool m_blEditMode = false;
};

} // namespace DI20
