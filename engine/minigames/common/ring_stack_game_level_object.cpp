// The ring-stack games' input, drawing and win test.
#include "engine/minigames/common/ring_stack_game_level_object.h"

#include "engine/objects/scene_control_geometry.h"

namespace DI20 {

// One view per ring, in ring order, so an index from FindGameRingAt over these views is a ring
// index usable as m_nCurrentRing.
std::vector<SGameRingView> CGRingStackGameLevelObject::RingViews() {
    std::vector<SGameRingView> views;
    for (int32_t i = 0; i < RingCount(); ++i)
        views.push_back(SGameRingView{RingNormal(i), RingOver(i), RingAngle(i)});
    return views;
}

void CGRingStackGameLevelObject::UpdateGameRect() {
    // any stays false unless some geometry extends the rect, so a game with no ring geometry keeps
    // its previous m_rcGame.
    bool any = false;
    CGRect all{};
    for (const SGameRingView& ring : RingViews()) {
        scene_control::ExtendByGeometry(ring.pNormal, kIdentityMatrix, all, any);
        scene_control::ExtendByGeometry(ring.pOver, kIdentityMatrix, all, any);
    }
    if (any) m_rcGame = all;
}

// Each ring gets its own call to ShuffledRingAngle. The rect is recomputed because the ring
// geometries may have changed since the last update.
void CGRingStackGameLevelObject::ShuffleRings() {
    for (int32_t i = 0; i < RingCount(); ++i)
        RingAngle(i) = ShuffledRingAngle(m_fClickAngle);
    m_blSolved = false;
    UpdateGameRect();
}

void CGRingStackGameLevelObject::ZeroRingAngles() {
    for (int32_t i = 0; i < RingCount(); ++i)
        RingAngle(i) = 0.0f;
}

void CGRingStackGameLevelObject::ResetRingInput() {
    m_nCurrentRing = -1;
    m_blPressed = m_blMoved = false;
}

// WinTest does not set m_blSolved itself; whatever marks the game solved is left to
// OnRingsAligned.
void CGRingStackGameLevelObject::WinTest() {
    std::vector<float> angles;
    for (int32_t i = 0; i < RingCount(); ++i)
        angles.push_back(RingAngle(i));
    if (!GameAnglesAligned(angles.data(), RingCount(), m_blFixedZeroAngle, m_fRingAngleEpsilon)) return;
    m_nCurrentRing = -1;
    OnRingsAligned();
}

void CGRingStackGameLevelObject::OnRingDragged(int32_t i, float turn) {
    RingAngle(i) = WrapGameAngle(RingAngle(i) + turn);
}

void CGRingStackGameLevelObject::DragStep(float x, float y) {
    // The pivot is the game rect's centre moved by the position, matching the header's turn about
    // the object's position.
    const CGVec2 c = RectCenter(m_rcGame);
    const float turn = RingDragTurn(m_vLastMouse.x, m_vLastMouse.y, x, y, c.x + m_vPos.x, c.y + m_vPos.y,
                                    GameRingWidth(RingNormal(m_nCurrentRing), m_vPos));
    // A ring without width does not turn (the step would be infinite).
    if (turn != 0.0f) OnRingDragged(m_nCurrentRing, turn);
    // The last point moves even when the ring did not turn, so the next step measures only from
    // here.
    m_vLastMouse = CGVec2{x, y};
}

bool CGRingStackGameLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Without a press, the ring under the pointer becomes current, or -1 when none is; with a
    // press, the current ring stays fixed and is dragged.
    if (m_blSolved) return true;
    if (!m_blPressed) {
        m_nCurrentRing = FindGameRingAt(RingViews(), m_vPos, x, y);
        return true;
    }
    m_blMoved = true;
    if (ValidRing(m_nCurrentRing)) DragStep(x, y);
    return true;
}

bool CGRingStackGameLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blSolved) return true;
    m_vLastMouse = CGVec2{x, y};
    // A press counts only on a valid ring; the stored point lets the release tell a click from a
    // drag.
    m_blPressed = ValidRing(m_nCurrentRing);
    return true;
}

bool CGRingStackGameLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    m_blPressed = false;
    // A click is a release with no move, at the exact point of the press. With a click angle of
    // 0.31415927 and a ring at 0, the ring goes to WrapGameAngle(0.31415927).
    if (!m_blMoved && x == m_vLastMouse.x && y == m_vLastMouse.y && ValidRing(m_nCurrentRing))
        RingAngle(m_nCurrentRing) = WrapGameAngle(RingAngle(m_nCurrentRing) + m_fClickAngle);
    m_blMoved = false;
    // m_blPressed is already false, so this picks the ring now under the pointer before the win
    // test.
    OnMouseOver(x, y, flags);
    WinTest();
    return true;
}

bool CGRingStackGameLevelObject::OnMouseLeave(float, float, uint32_t) {
    if (m_blSolved) return true;
    ResetRingInput();
    WinTest();
    return true;
}

bool CGRingStackGameLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGVec2 shake = VibrationOffset();
    RenderGameRings(renderer, RingViews(), m_nCurrentRing, m_vPos, shake.x, shake.y, GetAlpha());
    return true;
}

} // namespace DI20
