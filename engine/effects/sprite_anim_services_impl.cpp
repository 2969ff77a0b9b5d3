// The renderer's sprite-animation services (animated mouse cursors) over the sprite animation's
// plain functions; installed by the effects library's registration call.
#include "engine/effects/effect.h"
#include "engine/effects/sprite_animation.h"
#include "engine/render/sprite_anim_services.h"

namespace DI20 {

namespace {

// Gives null when the object is not a sprite animation or is null; every sprite function called
// below checks for a null animation.
CGSpriteAnimation* AsAnimation(CRefCounter* object) {
    return dynamic_cast<CGSpriteAnimation*>(object);
}

// The renderer's marker callback with its argument, told the index of the marker frame.
struct SMarkerRelay {
    void (*pfnMarker)(void* pData, int32_t nMarker);
    void* pData;
    // The animation whose current frame index is reported as the marker number.
    CGSpriteAnimation* pAnimation;
};

void RelayMarker(void* owner) {
    auto* relay = static_cast<SMarkerRelay*>(owner);
    // m_nCurFrame is still the frame that carries the marker, because UpdateSpriteAnimation calls
    // back before it moves to the next frame.
    relay->pfnMarker(relay->pData, relay->pAnimation->m_nCurFrame);
}

class CGSpriteAnimationServices final : public IGSpriteAnimationServices {
public:
    CRefCounter* LoadSpriteAnimationFile(const char16_t* szFileName, CGERenderer* pRenderer) override {
        return DI20::LoadSpriteAnimationFile(szFileName, pRenderer);
    }
    void SetSpriteAnimationFiltered(CRefCounter* pAnimation, bool blFiltered) override {
        DI20::SetSpriteAnimationFiltered(AsAnimation(pAnimation), blFiltered);
    }
    bool GetSpriteAnimationRect(CGRect* pOut, CRefCounter* pAnimation) override {
        // A null output rect fails without querying the animation.
        return pOut && DI20::GetSpriteAnimationRect(*pOut, AsAnimation(pAnimation));
    }
    void DrawSpriteAnimation(CRefCounter* pAnimation, CGERenderer* pRenderer) override {
        DI20::DrawSpriteAnimation(AsAnimation(pAnimation), pRenderer);
    }
    bool UpdateSpriteAnimation(CRefCounter* pAnimation, float fTimeStep,
                               void (*pfnMarker)(void* pData, int32_t nMarker), void* pData) override {
        CGSpriteAnimation* animation = AsAnimation(pAnimation);
        // With no renderer callback, no relay is built and the update runs without one.
        if (!pfnMarker) return DI20::UpdateSpriteAnimation(animation, fTimeStep, nullptr, nullptr);
        // The relay lives on the stack for this call only; this holds because
        // UpdateSpriteAnimation invokes the callback during the call and keeps no copy of the
        // owner pointer.
        SMarkerRelay relay{pfnMarker, pData, animation};
        return DI20::UpdateSpriteAnimation(animation, fTimeStep, &RelayMarker, &relay);
    }
    void SpriteAnimationOnRecreateResources(CRefCounter* pAnimation, CGERenderer* pRenderer,
                                            int32_t nResType) override {
        DI20::SpriteAnimationOnRecreateResources(AsAnimation(pAnimation), pRenderer, nResType);
    }
    void SpriteAnimationOnFreeResources(CRefCounter* pAnimation, CGERenderer* pRenderer,
                                        int32_t nResType) override {
        DI20::SpriteAnimationOnFreeResources(AsAnimation(pAnimation), pRenderer, nResType);
    }
};

// A single stateless object at namespace scope, so the address handed to the renderer stays valid
// for the life of the program.
CGSpriteAnimationServices g_spriteServices;

} // namespace

void InstallSpriteAnimationServices() {
    SetSpriteAnimationServices(&g_spriteServices);
}

} // namespace DI20
