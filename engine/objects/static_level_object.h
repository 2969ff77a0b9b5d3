// DI20::CGStaticLevelObject (class id 1): the plain picture of a scene, a renderable geometry placed
// with a position, scale and rotation. It carries up to three geometries, one per view mode (the
// scene, the mouse cursor, the inventory), and may hit-test with a rectangle instead of the
// geometry. Its ID is the name of its main geometry ("NULL geometry pointer" without one).
#pragma once

#include "engine/core/cg_math.h"
#include "engine/objects/placed_level_object.h"

#include <cstdint>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGStaticLevelObject : public CGPlacedLevelObject {
public:
    CGStaticLevelObject();

    // By view mode: Frame the main, MouseCursor the mouse, Inventory the small geometry; when that
    // one is missing the first present of main, small, mouse; null without any. Borrowed.
    CGExpSimpleGeometryR* GetCurrentGeometry();
    // Scale, rotation and position, without the pulse.
    void BuildLocalMatrix(CGMatrix& out);
    // Scale times the pulse (on all three axes) and rotation, no translation.
    void BuildPulseMatrix(CGMatrix& out);
    // Holds geometry (null drops it) as the small geometry.
    void SetSmallGeometry(CGExpSimpleGeometryR* geometry);
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    void SetMouseGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }
    CGExpSimpleGeometryR* PeekSmallGeometry() const { return m_pSmallGeometry; }
    CGExpSimpleGeometryR* PeekMouseGeometry() const { return m_pMouseGeometry; }

    const char16_t* GetID() override;
    void SetID(const char16_t* id) override;
    void GetWorldPos(CGVec3& out) override;
    void GetWorldTransform(CGMatrix& out) override;
    void CleanUp() override;
    void SetViewMode(int32_t mode) override;
    void SetPos(float x, float y, float z) override;
    void SetLocalPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override;
    void GetLocalPos(CGVec3& out) override { out = m_vPos; }
    CGStaticLevelObject* Clone() override;
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    float GetRealZ() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1047; }
    DI20_OWN_PARAM_TABLE;
    // The geometry names, the small geometry's delete command and the bound-rect command.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGRect m_rcActiveRect;
    bool m_blEnableActiveRect = false;
    bool m_blShowActiveRect = false; // an editing aid, not stored

protected:
    ~CGStaticLevelObject() override;

private:
    // The active rectangle's corners under m, as a bounding box.
    CGRect ActiveRectUnder(const CGMatrix& m) const;
    void ReleaseGeometries();

    TRefPtr<CGExpSimpleGeometryR> m_pMouseGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pSmallGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
};

} // namespace DI20
