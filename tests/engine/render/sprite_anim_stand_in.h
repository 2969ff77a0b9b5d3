// A stand-in for the sprite-animation services the cursors use (the real ones belong to the
// effects library): it "loads" a file whose first line is a colour ("FF00FF00"), draws a 4 x 4 quad
// of that colour at the world origin, answers the rect {0, 0, 4, 4}, and records every call.
#pragma once

#include "engine/render/sprite_anim_services.h"

#include <string>
#include <vector>

namespace rendertest {

class CStandInAnimation : public DI20::CRefCounter {
public:
    explicit CStandInAnimation(uint32_t color) : m_nColor(color) {}
    uint32_t m_nColor;
    bool m_blFiltered = false;
    bool m_blReady = true;
    float m_fTime = 0.0f;

protected:
    ~CStandInAnimation() override = default;
};

class CStandInSpriteServices : public DI20::IGSpriteAnimationServices {
public:
    DI20::CRefCounter* LoadSpriteAnimationFile(const char16_t* szFileName,
                                               DI20::CGERenderer* pRenderer) override;
    void SetSpriteAnimationFiltered(DI20::CRefCounter* pAnimation, bool blFiltered) override;
    bool GetSpriteAnimationRect(DI20::CGRect* pOut, DI20::CRefCounter* pAnimation) override;
    void DrawSpriteAnimation(DI20::CRefCounter* pAnimation, DI20::CGERenderer* pRenderer) override;
    bool UpdateSpriteAnimation(DI20::CRefCounter* pAnimation, float fTimeStep,
                               void (*pfnMarker)(void* pData, int32_t nMarker), void* pData) override;
    void SpriteAnimationOnRecreateResources(DI20::CRefCounter* pAnimation, DI20::CGERenderer* pRenderer,
                                            int32_t nResType) override;
    void SpriteAnimationOnFreeResources(DI20::CRefCounter* pAnimation, DI20::CGERenderer* pRenderer,
                                        int32_t nResType) override;

    // "Load(spin.sat)", "Filtered(1)", "Rect", "Draw", "Update(0.5)", "Recreate(17)", "Free(16)".
    std::vector<std::string> m_arrCalls;
    // Every call is also appended here when set (to see it among other events).
    std::vector<std::string>* m_pTimeline = nullptr;
    int Count(const std::string& prefix) const;

private:
    void Record(const std::string& call);
};

// Installs the stand-in for the lifetime of the object.
class CStandInInstaller {
public:
    CStandInInstaller() { DI20::SetSpriteAnimationServices(&m_services); }
    ~CStandInInstaller() { DI20::SetSpriteAnimationServices(nullptr); }
    CStandInSpriteServices m_services;
};

} // namespace rendertest
