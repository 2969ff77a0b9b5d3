// Two plain drawing controls: the static picture (one geometry, hit on its triangles) for panels,
// frames and decorations, and the rectangle control (one colour, filled or outlined, hit on its
// rectangle) for frames, dimmers and separators.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGUIStatic3 : public CGUIControl3 {
public:
    CGUIStatic3();

    int32_t GetClassID() override { return 1794; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Holds the geometry (counted); null removes it.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }

    // HitTest writes the hit triangle's mean depth, not the control's z.
    DI20_GUI_CONTROL_OVERRIDES;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;

    // Draws the triangle edges in 0xFFAAFF80 instead of the surface; neither saved nor copied.
    bool m_blDrawWireFrame = false;

protected:
    ~CGUIStatic3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
};

class CGUIRect3 : public CGUIControl3 {
public:
    CGUIRect3();

    int32_t GetClassID() override { return 0x705; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    // Inside the area's bounding box in the parent's space, drawn or not; no depth written.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) override;
    void CopyFrom(const CGUIControl3* other) override;

    uint32_t m_dwColor = 0xFFFFFFFFu;
    CGRect m_rcArea{};
    bool m_blDrawEnable = true;
    bool m_blFillRect = false;

protected:
    ~CGUIRect3() override = default;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;
};

} // namespace DI20
