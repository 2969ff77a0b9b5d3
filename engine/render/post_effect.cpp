/*
 * Implements the post-effect base, which only holds a counted reference to the renderer, and the
 * fade effect. StartFade sets the starting alpha and speed, Update moves the alpha by speed times
 * the time step until it clamps, and AfterScene paints the renderer's full-screen colour at that
 * alpha.
 */
#include "engine/render/post_effect.h"

#include "engine/render/renderer.h"

namespace DI20 {

CGERPostEffect::CGERPostEffect() = default;

CGERPostEffect::~CGERPostEffect() = default;

void CGERPostEffect::SetRenderer(CGERenderer* pRenderer) {
    m_pRenderer.Reset(pRenderer);
}

void CGERPostEffect::ReleaseRenderer() {
    m_pRenderer = nullptr;
}

void CGERFadePostEffect::StartFade(bool blFadeIn) {
    m_blFadeIn = blFadeIn;
    m_nState = EGPES_Running;
    if (blFadeIn) {
        m_fSpeed = -1.2f;
        m_Color.a = 1.0f;
    } else {
        m_fSpeed = 2.0f;
        m_Color.a = 0.0f;
    }
}

void CGERFadePostEffect::Update(float fTimeStep) {
    if (m_nState == EGPES_Ending) {
        m_nState = EGPES_Done;
        return;
    }
    if (m_nState == EGPES_Done) return;
    // A 0.1 s step on a fade out moves alpha from 0 to 0.2.
    m_Color.a += m_fSpeed * fTimeStep;
    if (m_Color.a < 0.0f) {
        m_Color.a = 0.0f;
        m_nState = EGPES_Ending;
    } else if (m_Color.a > 1.0f) {
        m_Color.a = 1.0f;
        m_nState = EGPES_Ending;
    }
}

bool CGERFadePostEffect::AfterScene() {
    if (!m_pRenderer) return false;
    m_pRenderer->DrawFullScreenColour(Color4fToARGB(m_Color));
    return true;
}

} // namespace DI20
