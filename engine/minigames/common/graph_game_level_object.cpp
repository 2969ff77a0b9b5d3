// The frame, hit test and sounds of the graph games.
#include "engine/minigames/common/graph_game_level_object.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"

namespace DI20 {

CGGraphGameLevelObject::~CGGraphGameLevelObject() {
    // Each sound is stopped if it is still playing, then dropped.
    ReleaseGameSound(m_pMoveSound);
    ReleaseGameSound(m_pCantMoveSound);
}

void CGGraphGameLevelObject::CleanUp() {
    // The sounds are released before the family's clean-up runs.
    ReleaseGameSound(m_pMoveSound);
    ReleaseGameSound(m_pCantMoveSound);
    CGMiniGameLevelObject::CleanUp();
}

bool CGGraphGameLevelObject::LoadSounds() {
    // Both loads always run. The move result is kept apart, so a failed move sound still lets the
    // can't-move sound load, while the answer is false.
    const bool move = LoadGameSound(m_pMoveSound, m_strSndEffectFilename);
    return LoadGameSound(m_pCantMoveSound, m_strCantMoveSndEffectFilename) && move;
}

bool CGGraphGameLevelObject::IsNodes(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrNodes");
}

CGMatrix CGGraphGameLevelObject::ObjectMatrix() const {
    CGMatrix m;
    BuildPosScaleAngleMatrix(m, m_vPos, m_vScale, m_fAngleZ);
    return m;
}

bool CGGraphGameLevelObject::AnswerBounds(CGRect rc, bool world, CGRect* out) {
    if (world) {
        // The parent's world position.
        CGVec3 parent;
        // WorldPosOf of the origin gives the parent's world position. For example, rc at (10, 10)
        // with the parent at (100, 0) answers at (110, 10).
        WorldPosOf(CGVec3{}, parent);
        rc.OffsetVec3(parent);
    }
    *out = rc;
    return true;
}

bool CGGraphGameLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    // The test uses the level-frame rect (world false), and a null depth is skipped.
    if (!GetBoundingRect(&rc, false) || !rc.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

} // namespace DI20
