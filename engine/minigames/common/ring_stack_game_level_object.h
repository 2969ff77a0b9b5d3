// DI20::CGRingStackGameLevelObject: what the ring-stack games share. Rings drawn as geometries are
// turned about the object's position, each by an angle of its own. The ring under the pointer (the
// last whose normal geometry holds it) is the current ring and draws its over geometry; a click
// turns it one step, a drag turns it with the mouse (a drag across its width turns it half a
// turn). A button release or a mouse leave runs the win test: every ring within the tolerance of 0
// (or of the first ring's angle when the zero is not fixed). Once solved, input is ignored.
#pragma once

#include "engine/minigames/common/geometry_game_level_object.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <vector>

namespace DI20 {

class CGRingStackGameLevelObject : public CGGeometryGameLevelObject {
public:
    bool IsInputConsumed() override { return true; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool Render(CGERenderer* renderer) override;

    // The union of the rings' geometry rects, unturned and without the position; unchanged without
    // any geometry.
    virtual void UpdateGameRect();
    // Every ring at a random multiple of the click angle (all at 0 for a click angle of 0 or
    // below); not solved; the game rect computed.
    void ShuffleRings();

    int32_t GetCurrentRing() const { return m_nCurrentRing; }
    bool IsSolved() const { return m_blSolved; }

    CGRect m_rcCollizion{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    float m_fRingAngleEpsilon = 0.15707964f;
    float m_fClickAngle = 0.31415927f;
    bool m_blFixedZeroAngle = true;

protected:
    using CGGeometryGameLevelObject::CGGeometryGameLevelObject;

    virtual int32_t RingCount() = 0;
    virtual float& RingAngle(int32_t i) = 0;
    virtual CGExpSimpleGeometryR* RingNormal(int32_t i) = 0;
    virtual CGExpSimpleGeometryR* RingOver(int32_t i) = 0;
    // A drag turned ring i by turn (wrapped); the default turns that ring alone.
    virtual void OnRingDragged(int32_t i, float turn);
    // The win test found every ring aligned (the current ring is already -1).
    virtual void OnRingsAligned() = 0;

    bool ValidRing(int32_t i) { return i >= 0 && i < RingCount(); }
    void ZeroRingAngles();
    // No current ring, no press, no move.
    void ResetRingInput();
    // A drag step at (x, y) for the current ring.
    void DragStep(float x, float y);
    void WinTest();

    int32_t m_nCurrentRing = -1;
    bool m_blPressed = false;
    bool m_blMoved = false;
    bool m_blSolved = false;
    CGVec2 m_vLastMouse;

private:
    std::vector<SGameRingView> RingViews();
};

} // namespace DI20
