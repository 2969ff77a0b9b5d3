// DI20::CGPlacedLevelObject: the base of the level objects placed with a position, a scale and a
// rotation about z of their own (animations, particle systems, effects, containers, statics). It
// keeps the three, answers the scale and angle of the scene-node interface, and puts the position
// under the parent's world position. Each kind builds its own matrices and reads its own records.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/objects/level_object.h"

namespace DI20 {

class CGPlacedLevelObject : public CGLevelObject {
public:
    // The parent's world position plus the position.
    void GetWorldPos(CGVec3& out) override;
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void GetStoredPos(CGVec3& out) override { out = m_vPos; }
    void SetStoredPos(const CGVec3& pos) override { m_vPos = pos; }
    void SetScale(float x, float y, float z) override { m_vScale = CGVec3{x, y, z}; }
    void GetScale(CGVec3& out) override { out = m_vScale; }
    void SetAngleZ(float radians) override { m_fAngleZ = radians; }
    float GetAngleZ() override { return m_fAngleZ; }

    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;

protected:
    CGPlacedLevelObject() = default;
    ~CGPlacedLevelObject() override = default;

    // Back at the origin, scale 1, no rotation.
    void ResetPlacement();
    // The position, scale and angle given to another object (a clone).
    void CopyPlacementTo(CGPlacedLevelObject& other) const;
};

} // namespace DI20
