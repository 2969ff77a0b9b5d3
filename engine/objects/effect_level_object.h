// DI20::CGEffectLevelObject (class id 53): one effect tree placed in a scene with a position, scale
// and rotation of its own. It draws and updates the effect while it is visible, lets animation
// events play, pause, stop and reset it, and couples the effect's logic to its frame: the effect's
// "Complete" command sets "<ID>.OnComplete" and each external logic variable of the effect sets
// "<ID>.OnExtVarChanged.<name>" in the owning frame.
//
// The object is the effect's external handler, held by the effect without a reference: the object
// clears the effect before it lets it go.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/effects/effect.h"
#include "engine/objects/placed_level_object.h"

#include <cstdint>

namespace DI20 {

class CGEffectLevelObject : public CGPlacedLevelObject, public IGEffectExternalHandler {
public:
    CGEffectLevelObject();

    // Clears and releases the effect held, then holds effect (null allowed) and binds it.
    void SetEffect(CGEffect* effect);
    CGEffect* PeekEffect() const { return m_pEffect; }
    // The external-variable callback given to the effect (context: the object).
    static void OnExtVarChanged(const char16_t* name, void* context, bool value);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    void GetWorldTransform(CGMatrix& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    CGEffectLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool IsAlive() override { return m_pEffect ? m_pEffect->IsAlive() : true; }
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override { return m_vPos.z; }
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;

    // ---- The effect's channel back ----
    void OnEffectCleared() override {}
    void OnEffectEvent(CGEffect* effect, CGEffectEvent* event) override;

    // ---- Property protocol ----
    int32_t GetClassID() override { return 1045; }
    DI20_OWN_PARAM_TABLE;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    CGString m_strID;

protected:
    ~CGEffectLevelObject() override;

private:
    void BuildWorldMatrix(CGMatrix& out);
    void DropEffect();
    // Resets the effect (running its "OnReset" handler).
    void SetPaused(bool paused);

    TRefPtr<CGEffect> m_pEffect;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;
};

} // namespace DI20
