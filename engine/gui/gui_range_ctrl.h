// The slider: a position from 0 to 1 taken by pressing or dragging inside the slider area, drawn
// as a background (normal or under the pointer), a knob moved along the area and an optional
// label. Each change posts the position as the bit pattern of a float in the flags word.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGUIStaticText3;

// Geometry slots.
enum : int32_t {
    GUI_RANGE_KNOB_GEOMETRY = 0,
    GUI_RANGE_NORMAL_GEOMETRY = 1,
    GUI_RANGE_OVER_GEOMETRY = 2,
};

class CGUIRangeCtrl3 : public CGUIControl3 {
public:
    CGUIRangeCtrl3();

    int32_t GetClassID() override { return 0x70B; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Holds the geometry in the slot (counted); null removes it.
    void SetGeometry(int32_t slot, CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry(int32_t slot) const {
        return slot >= 0 && slot < 3 ? m_arrGeometry[slot].Get() : nullptr;
    }
    void EnableText(bool enable);
    CGUIStaticText3* PeekStaticText() const { return m_pStaticText; }
    // How far the knob, modelled at the area's horizontal middle, moves for the position.
    float GetKnobOffset() const;

    DI20_GUI_CONTROL_OVERRIDES;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void OnLocTableChanged() override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    void OnDeactivate() override { OnMouseLeave(0); }

    CGRect m_rcSliderArea{};
    // 0 at the area's left edge, 1 at its right edge; the game may set it.
    float m_fPos = 0.0f;
    bool m_blShowSliderRect = false;

protected:
    ~CGUIRangeCtrl3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void PostPosition(int32_t msgId);
    void SetPointerOff() {
        m_nCtrlStateFlags = (m_nCtrlStateFlags & ~GUI_STATE_MOUSE_OVER) | GUI_STATE_NORMAL;
    }

    TRefPtr<CGUIStaticText3> m_pStaticText;         // parent is the slider
    TRefPtr<CGExpSimpleGeometryR> m_arrGeometry[3]; // knob, normal, over
};

} // namespace DI20
