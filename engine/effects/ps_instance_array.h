// Running particle systems placed at their own positions under names: updated and drawn together,
// an instance leaving by itself when its system has finished unless it is kept.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CParticleSystem;

struct CGPSInstance {
    CGPSInstance() = default;
    CGPSInstance(const CGPSInstance&) = delete;
    CGPSInstance& operator=(const CGPSInstance&) = delete;
    ~CGPSInstance();

    void SetSystem(CParticleSystem* system);
    void ReleaseSystem();

    CGString strName;
    CGVec3 vPos;
    bool blKeepAlive = false;
    TRefPtr<CParticleSystem> pSystem;
};

class CGPSInstanceArray {
public:
    CGPSInstanceArray() { m_arrInstances.SetGrowStep(8); }
    CGPSInstanceArray(const CGPSInstanceArray&) = delete;
    CGPSInstanceArray& operator=(const CGPSInstanceArray&) = delete;
    ~CGPSInstanceArray() { Clear(); }

    bool Add(CParticleSystem* system, const CGVec3& pos, const char16_t* name, bool keepAlive);
    void Update(float dt);
    void Draw(CGERenderer* renderer, float alpha);
    void ResetAll();
    bool SetPosition(int32_t index, const CGVec3& pos);
    CGVec3 GetPosition(int32_t index) const;
    // With a new reference; null out of range.
    CParticleSystem* GetSystem(int32_t index) const;
    const char16_t* GetName(int32_t index) const;
    int32_t FindByName(const char16_t* name) const;
    bool RemoveAt(int32_t index);
    void Clear();
    void CreateResources();
    void OnRecreateResources(int32_t kind);
    void OnFreeResources(int32_t kind);

    int32_t GetCount() const { return static_cast<int32_t>(m_arrInstances.GetCount()); }

private:
    CGPSInstance* At(int32_t index) const;

    TObjectArray<CGPSInstance> m_arrInstances;
};

} // namespace DI20
