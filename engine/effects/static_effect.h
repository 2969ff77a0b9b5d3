// The still parts of a composed effect: a list of renderable geometries drawn under the effect's
// transform and alpha. It never dies by itself; clones share the geometry objects.
#pragma once

#include "engine/effects/effect.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGStaticEffect : public CGEffect {
public:
    CGStaticEffect();

    int32_t GetClassID() override { return 4102; }
    const CGParamTable* GetParamTable() override { return &s_staticTable; }
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    const char16_t* GetParamEditorType(const char16_t* name) override;

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) override;
    void OnRecreateResources(int32_t kind) override;
    void OnFreeResources(int32_t kind) override;
    bool CreateResources() override;
    CGStaticEffect* Clone() override;
    bool IsAlive() override { return true; }
    bool IsDrawable() override;
    bool HitTest(float x, float y, float& depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(CGEffect* source) override;

    // Appends with a reference of its own.
    bool AddGeometry(CGExpSimpleGeometryR* geometry);
    int32_t GetGeometryCount() const { return static_cast<int32_t>(m_arrGeom.GetCount()); }
    CGExpSimpleGeometryR* PeekGeometry(int32_t index) const;

private:
    static const CGParamRow s_staticRows[];
    static const CGParamTable s_staticTable;

    TRefArray<CGExpSimpleGeometryR> m_arrGeom;
};

} // namespace DI20
