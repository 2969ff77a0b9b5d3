// The sprite-animation services the renderer's cursors use. Sprite animations belong to the
// effects library, above the renderer: it installs its implementation at start-up
// (SetSpriteAnimationServices). Until one is installed no sprite cursor loads.
//
// An animation is a reference-counted object; the renderer holds the ones it keeps with a
// reference and knows nothing else of them.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;

class IGSpriteAnimationServices {
public:
    // Opens the file through the search folders and loads a new animation (reference count 1);
    // null when the name or renderer is null or the file does not open.
    virtual CRefCounter* LoadSpriteAnimationFile(const char16_t* szFileName, CGERenderer* pRenderer) = 0;
    // Sets the texture filtering of every palette geometry's material.
    virtual void SetSpriteAnimationFiltered(CRefCounter* pAnimation, bool blFiltered) = 0;
    // The bounding rect of all frames; false when nothing was found.
    virtual bool GetSpriteAnimationRect(CGRect* pOut, CRefCounter* pAnimation) = 0;
    // Draws the current frame with the renderer's world matrix (between BeginScene and EndScene).
    virtual void DrawSpriteAnimation(CRefCounter* pAnimation, CGERenderer* pRenderer) = 0;
    // Advances by dt seconds; true when a marker frame was entered.
    virtual bool UpdateSpriteAnimation(CRefCounter* pAnimation, float fTimeStep,
                                       void (*pfnMarker)(void* pData, int32_t nMarker), void* pData) = 0;
    // The device objects of one resource kind, re-created or freed.
    virtual void SpriteAnimationOnRecreateResources(CRefCounter* pAnimation, CGERenderer* pRenderer,
                                                    int32_t nResType) = 0;
    virtual void SpriteAnimationOnFreeResources(CRefCounter* pAnimation, CGERenderer* pRenderer,
                                                int32_t nResType) = 0;

protected:
    ~IGSpriteAnimationServices() = default;
};

// The installed services (not owned), or null.
void SetSpriteAnimationServices(IGSpriteAnimationServices* pServices);
IGSpriteAnimationServices* GetSpriteAnimationServices();

} // namespace DI20
