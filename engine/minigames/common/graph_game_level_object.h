// DI20::CGGraphGameLevelObject: what the graph games share. The nodes lie in the object's own frame
// (m_vPos, m_vScale and the turn m_fAngleZ about z); the game is hit inside its bounding rect (edges
// included) at the depth of m_vPos. A move sound and a can't-move sound are loaded by name.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/minigames/common/mini_game.h"

namespace DI20 {

class CGBassSound;

class CGGraphGameLevelObject : public CGMiniGameLevelObject {
public:
    // The sounds released, then the family's clean-up.
    void CleanUp() override;
    bool HitTest(float x, float y, float* depth) override;
    // Both sounds by name; true when both were obtained.
    bool LoadSounds() override;

    CGBassSound* PeekMoveSound() const { return m_pMoveSound; }
    CGBassSound* PeekCantMoveSound() const { return m_pCantMoveSound; }

    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGString m_strSndEffectFilename;
    CGString m_strCantMoveSndEffectFilename;

protected:
    using CGMiniGameLevelObject::CGMiniGameLevelObject;
    ~CGGraphGameLevelObject() override;

    // The node list's property name, "m_arrNodes".
    static bool IsNodes(const char16_t* name);
    // Position, scale and turn.
    CGMatrix ObjectMatrix() const;
    // Answers rc (in the level) as the bounding rect, moved by the parent's world position for world.
    bool AnswerBounds(CGRect rc, bool world, CGRect* out);

    TRefPtr<CGBassSound> m_pMoveSound;
    TRefPtr<CGBassSound> m_pCantMoveSound;
};

} // namespace DI20
