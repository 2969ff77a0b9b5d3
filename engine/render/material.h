// DI20::CGERMaterial: the device-bound half of a material, the abstract base of every material
// kind. It carries the kind, the renderer it is bound to (held with a reference), the pool of its
// file textures and the tint colour the drawing object sets.
//
// Drawing brackets its DrawPrimitive calls with the pass protocol:
//     n = Begin(); for (i = 0; i < n; ++i) { BeginPass(i); draw; EndPass(); } End();
// Begin answers the number of passes (0 when the material cannot draw); End is called after every
// Begin, whatever it answered.
//
// Materials are reference counted and shared; they implement the property protocol and follow the
// renderer's device events (OnReleaseResources / OnCreateResources) like every device holder.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpMaterial;
class CGFile;

// Material kinds (m_nKind).
enum EGERMaterialKind : int32_t {
    EGEM_GERMaterial = 0,
    EGEM_GERFontMaterial = 1,
    EGEM_GERFXMaterial = 2,
    EGEM_GERSimpleMaterial = 3,
    EGEM_GERParticleMaterial = 4,
    EGEM_GERMaskMaterial = 5,
    EGEM_GERElectricMaterial = 6,
    EGEM_GERSpotLightMaterial = 7,
    EGEM_GERWaveMaterial = 8,
};

class CGERMaterial : public CEditParams {
public:
    // Kind 0, no renderer, pool 0, colour (1, 1, 1, 1).
    CGERMaterial();

    CEditParams* GetObjectPtr() override { return this; }

    // ---- Virtual slots ----------------------------------------------------------------------

    // A new material of the same kind (reference count 1), or null.
    CGERMaterial* Clone() override = 0;
    // Drops everything the material holds (effect, textures, description, renderer). Named apart
    // from the reference count's Release, which it must not hide.
    virtual void ReleaseAll() = 0;
    // Rebuilds what ReleaseAll or a device event dropped; false when that fails.
    virtual bool Recreate() = 0;
    // The description with a new reference, or null.
    virtual CGExpMaterial* GetExpMaterial() { return nullptr; }
    virtual void SetFiltered(bool blFiltered) { (void)blFiltered; }
    virtual int32_t GetTextureWidth() { return 0; }
    virtual int32_t GetTextureHeight() { return 0; }
    // Starts drawing with the material: the number of passes (0 when it cannot draw).
    virtual uint32_t Begin() = 0;
    virtual void End() = 0;
    virtual void BeginPass(uint32_t nPass) = 0;
    virtual void EndPass() = 0;
    virtual bool Save(CGFile* pFile) = 0;
    virtual void OnCreateResources(int32_t nResType) = 0;
    virtual void OnReleaseResources(int32_t nResType) = 0;

    // ---- Fields -----------------------------------------------------------------------------

    int32_t GetKind() const { return m_nKind; }
    // The bound renderer (no reference added), or null.
    CGERenderer* GetRenderer() const { return m_pRenderer; }
    // Holds the renderer with a reference (null allowed); the old one is released.
    void SetRenderer(CGERenderer* pRenderer);
    int32_t GetPool() const { return m_nPool; }
    void SetPool(int32_t nPool) { m_nPool = nPool; }
    const CGColor& GetColor() const { return m_Color; }
    void SetColor(const CGColor& color) { m_Color = color; }

protected:
    // Releases the renderer.
    ~CGERMaterial() override;

    // Material kind; each class sets its own.
    int32_t m_nKind = EGEM_GERMaterial;
    // Null until bound.
    TRefPtr<CGERenderer> m_pRenderer;
    // Pool of the material's file textures: 0 default, 1 managed, 2 system memory.
    int32_t m_nPool = 0;
    // The drawing object's tint.
    CGColor m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace DI20
