// The interactive map of the map screens: one geometry per place of the story (its name the
// place's frame path with a separator for the backslash). It reads the running level for the
// places discovered, disabled, holding objectives and the current place, draws marker icons and
// an animation at the current place, highlights and names the place under the mouse and, on a
// click, posts a Command whose user command names the place when it may be chosen.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/gui/gui_control.h"

#include <functional>
#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;
class CGLevel;
class CGSpriteAnimation;
class CGUIMessageArray;

// Bits of a location's state.
enum : int32_t {
    GUI_LOCATION_DISCOVERED = 0x1,
    GUI_LOCATION_OBJECTIVE = 0x2,
    GUI_LOCATION_DISABLED = 0x4,
};

class CGUIInteractiveMap3 : public CGUIControl3 {
public:
    CGUIInteractiveMap3();

    int32_t GetClassID() override { return 0x722; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;

    // Posts the Command for the hovered location (none when it may not be chosen), then the
    // on-command messages; nothing without a hovered location.
    virtual void FireCommand(uint32_t keys);
    // The first location whose geometry holds the parent-space point; -1 when none.
    virtual int32_t PickLocation(float x, float y);
    // The location states and the current place from the level; false without a level.
    virtual bool UpdateFromLevel(CGLevel* level, char16_t separator, bool markObjectives, bool allDiscovered);
    virtual int32_t GetCurrentPlace() { return m_nCurPlace; }

    // What a location learns of its frame: false when the path names no frame; else the frame's
    // flags and whether it or a descendant holds an objective.
    using FrameLookup = std::function<bool(const char16_t* path, uint32_t& flags, bool& objective)>;
    // The states and the current place from the active frame's path (separators between the
    // names, none at the end), the hint paths (consumed) and the frames found by backslash path.
    void UpdateFromPaths(const CGString& activePath, CGStringArray& hints, const FrameLookup& lookup,
                         char16_t separator, bool markObjectives, bool allDiscovered);

    // Discovered and not disabled; an index beyond the states counts as allowed.
    bool IsAllowed(int32_t index) const;
    int32_t GetLocationState(int32_t index) const;
    int32_t GetLocationStateCount() const { return static_cast<int32_t>(m_arrStates.size()); }
    int32_t GetHovered() const { return m_nHovered; }
    int32_t GetLocationCount() const { return static_cast<int32_t>(m_arrGeom.GetCount()); }
    // Appends a location with a new reference; false for null.
    bool AddLocation(CGExpSimpleGeometryR* geometry);
    CGUIMessageArray* PeekOnCmdArray() const { return m_pOnCmdMsgArray; }
    CGSpriteAnimation* PeekAnimation() const { return m_pAnimCurPlace; }
    // Icon slots: 0 target, 1 undiscovered, 2 disabled.
    void SetIcon(int32_t slot, CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekIcon(int32_t slot) const;
    void SetAnimation(CGSpriteAnimation* animation);

    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;
    void OnDeactivate() override { OnMouseLeave(0); }

    bool m_blDrawActiveRect = false;
    CGRect m_rcActiveArea{-256.0f, -256.0f, 256.0f, 256.0f, 192.0f};
    uint32_t m_dwColorN = 0x40FFFFFFu;
    uint32_t m_dwColorMO = 0x80FFFFFFu;
    uint32_t m_dwColorMC = 0xFFFFFFFFu;
    uint32_t m_dwColorDis = 0x20808080u;
    bool m_blCommandToOnLBtnDown = false;

protected:
    ~CGUIInteractiveMap3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    void ResetToNormal();
    // The geometry's name of a location, null for none.
    const char16_t* LocationName(int32_t index) const;
    void DrawIcon(CGERenderer* renderer, CGExpSimpleGeometryR* icon, float x, float y, float alpha);

    TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;
    TRefArray<CGExpSimpleGeometryR> m_arrGeom;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomTarget;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomUnknown;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomDisable;
    TRefPtr<CGSpriteAnimation> m_pAnimCurPlace;
    std::vector<int32_t> m_arrStates;
    int32_t m_nCurPlace = -1;
    int32_t m_nHovered = -1;
    bool m_blPressed = false;
};

} // namespace DI20
