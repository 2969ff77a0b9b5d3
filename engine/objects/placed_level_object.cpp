// The placed level-object base.
#include "engine/objects/placed_level_object.h"

namespace DI20 {

void CGPlacedLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

// The same values the member initialisers give, so a reset object is placed like a newly built
// one.
void CGPlacedLevelObject::ResetPlacement() {
    m_vPos = CGVec3{};
    m_vScale = CGVec3{1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
}

// Only the placement is copied; other fields of the target stay as they were.
void CGPlacedLevelObject::CopyPlacementTo(CGPlacedLevelObject& other) const {
    other.m_vPos = m_vPos;
    other.m_vScale = m_vScale;
    other.m_fAngleZ = m_fAngleZ;
}

} // namespace DI20
