// The map control: a region of a larger content (a "Back" container and a "Locations" container)
// drawn into a rectangle of the screen through a viewport and an orthographic projection of its
// own. Only the Locations container gets the mouse, at the point mapped into content coordinates.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGRecordReader;
class CGUIContainer3;

class CGUIMap3 : public CGUIControl3 {
public:
    CGUIMap3();

    int32_t GetClassID() override { return 0x715; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetParamCaption(const char16_t* name) override;

    // The parent-space point in content coordinates.
    CGVec2 ScreenToMap(float x, float y) const;
    // Hides every control of the Locations container.
    void ResetView();
    // False when the view or the draw rectangle has no area or is not finite: such a map draws
    // nothing and passes no mouse event.
    bool HasView() const;
    CGUIContainer3* PeekBack() const { return m_pContainerBack; }
    CGUIContainer3* PeekLocations() const { return m_pContainerLocations; }

    void Clear() override;
    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    bool IsContainer() const override { return true; }
    int32_t GetChildCount() const override { return 2; }
    CGUIControl3* GetChild(int32_t index) const override;
    int32_t IndexOfChild(const CGUIControl3* control) const override;
    CGUIControl3* FindChild(const char16_t* name) override;
    CGUIControl3* FindChildEx(float x, float y) override;
    void OnLoaded(bool ascending) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) override;

    CGRect m_rcInitViewport{};
    CGRect m_rcMapDrawRect{};
    float m_fLocationZoom = 1.5f;
    float m_fSpeedZoom2 = 0.5f;
    float m_fSpeedZoom3 = 0.35f;

protected:
    ~CGUIMap3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // A new empty container with the map as parent, or null.
    CGUIContainer3* MakeContainer(const char16_t* id);
    // Reads a presence word and a whole container record into the slot.
    bool ReadContainer(CGRecordReader& r, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                       TRefPtr<CGUIContainer3>& slot);
    // The Locations container's handler at the mapped point, when the common code has bit 0.
    template <class Send>
    int32_t PassToLocations(int32_t code, float x, float y, Send send);

    TRefPtr<CGUIContainer3> m_pContainerBack;
    TRefPtr<CGUIContainer3> m_pContainerLocations;
};

} // namespace DI20
