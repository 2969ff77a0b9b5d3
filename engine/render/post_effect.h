// Full-screen post effects: DI20::CGERPostEffect, the base the game's main loop calls around every
// frame (BeforeScene after BeginScene, AfterScene before EndScene), and DI20::CGERFadePostEffect,
// which covers the frame with black of a changing alpha to fade the screen in or out.
//
// A fade in starts covered (alpha 1) and clears at 1.2 alpha units a second; a fade out starts
// clear and is covered after 0.5 s. The state is 0 while running, 1 for the one update after the
// alpha reached its end, then 2 (done).
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;

enum EGERPostEffectState : int32_t {
    EGPES_Running = 0,
    EGPES_Ending = 1,
    EGPES_Done = 2,
};

class CGERPostEffect : public CRefCounter {
public:
    CGERPostEffect();

    // Holds the renderer with a reference (null allowed); the old one is released.
    void SetRenderer(CGERenderer* pRenderer);
    CGERenderer* GetRenderer() const { return m_pRenderer; }
    int32_t GetState() const { return m_nState; }

    // Two hooks that no effect uses yet.
    virtual void OnParam1(int32_t nValue) { (void)nValue; }
    virtual void OnParam2(int32_t nValue) { (void)nValue; }
    // Drops the renderer reference.
    virtual void ReleaseRenderer();
    virtual void Update(float fTimeStep) { (void)fTimeStep; }
    virtual bool BeforeScene() { return true; }
    virtual bool AfterScene() { return true; }

protected:
    // Releases the renderer.
    ~CGERPostEffect() override;

    TRefPtr<CGERenderer> m_pRenderer;
    int32_t m_nState = EGPES_Running;
};

class CGERFadePostEffect : public CGERPostEffect {
public:
    CGERFadePostEffect() = default;

    // Fade in: alpha 1, speed -1.2. Fade out: alpha 0, speed 2. State 0.
    void StartFade(bool blFadeIn);
    // Alpha += speed x dt, clamped to 0 ... 1, which moves the state to 1; state 1 becomes 2 on
    // the next update; state 2 stays.
    void Update(float fTimeStep) override;
    // The frame covered with black at the current alpha; false without a renderer.
    bool AfterScene() override;

    bool IsFadeIn() const { return m_blFadeIn; }
    float GetSpeed() const { return m_fSpeed; }
    float GetAlpha() const { return m_Color.a; }

protected:
    ~CGERFadePostEffect() override = default;

private:
    bool m_blFadeIn = true;
    float m_fSpeed = 1.0f;
    CGColor m_Color = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace DI20
