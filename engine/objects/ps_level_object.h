// DI20::CGPSLevelObject (class id 3): a particle system placed in a frame (smoke, sparks, dust).
// It positions, advances and draws its system, obeys the animation commands and, when the system
// dies, sets the frame's "<ID>.OnDead" variable once and by default pauses itself. The logic VM's
// create-particle-system event makes such objects at run time from emitter files.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/placed_level_object.h"

#include <cstdint>

namespace DI20 {

class CParticleSystem;

class CGPSLevelObject : public CGPlacedLevelObject {
public:
    CGPSLevelObject();

    // A new object (one reference) holding system, which is reset; null for a null system.
    static CGPSLevelObject* CreateFromParticleSystem(CParticleSystem* system);

    // Scale (x, y and z times the pulse), rotation and position.
    void BuildWorldMatrix(CGMatrix& out);
    CParticleSystem* PeekSystem() const { return m_pPS; }
    // Holds system (null drops it).
    void SetSystem(CParticleSystem* system);
    // The system's emitter rectangle moved to the object's world position; false without a
    // system or output.
    virtual bool GetEmitterWorldRect(CGRect* out);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    void GetWorldTransform(CGMatrix& out) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override;
    CGPSLevelObject* Clone() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool IsAlive() override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1045; }
    DI20_OWN_PARAM_TABLE;
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    CGString m_strID;
    bool m_blPaused = false;
    bool m_blMoveEmitterPos = false;
    bool m_blImmortal = false;
    bool m_blOnDeadSetPaused = true;

protected:
    ~CGPSLevelObject() override;

private:
    // The birth rectangle under the object matrix's translation to pos; false without a system.
    bool BirthRectAt(const CGVec3& pos, CGRect& out);
    // Fields 2 to 9 of the records; gated by version in the level record.
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r, int32_t version);
    void ResetAndPlay();

    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CParticleSystem> m_pPS;
};

} // namespace DI20
