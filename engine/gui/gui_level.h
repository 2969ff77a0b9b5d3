// The level host control: a level of its own, loaded from a file when the record is read, run
// forward by a forced time, updated every GUI update, drawn under the control's transform and,
// when asked, given the mouse events that hit the control (the main menu's animated background,
// the achievements and extras screens).
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_screen_interfaces.h"

namespace DI20 {

class CGLevel;

class CGUILevel3 : public CGUIControl3, public IGUILevelHost {
public:
    CGLevel* PeekHostedLevel() const override { return m_pLevel; }
    CGUILevel3();

    int32_t GetClassID() override { return 0x705; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // (Re)loads the level from m_strFileName through the window's manager, runs the forced time
    // and replaces the held level; a failed load keeps the held one. False when no level was made.
    bool LoadLevel();
    // The hosted level with a new reference, or null.
    CGLevel* GetLevel() const;
    CGLevel* PeekLevel() const { return m_pLevel; }

    DI20_GUI_CONTROL_OVERRIDES;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    void OnLocTableChanged() override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseRBtnUp(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;

    bool m_blNeedMouseInput = false;
    CGString m_strFileName;
    CGRect m_rcArea{};
    float m_fForcedTime = 0.0f;

protected:
    ~CGUILevel3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // The level's handler of one mouse event, at a point in this control's parent space.
    using LevelMouseHandler = bool (CGLevel::*)(const CGVec2& pos, uint32_t mouseFlags);
    // The common hit code; with bit 1, mouse input on and a level, the event goes to the level's
    // handler and the caught bit is added.
    int32_t PassMouse(int32_t code, LevelMouseHandler handler, float x, float y, uint32_t keys);

    TRefPtr<CGLevel> m_pLevel;
};

// Steps of 0.04 s that the forced-time run makes for the time: a 32-bit accumulator grows by 0.04
// until it reaches the time (at least one step), at most 90,000 steps; 0 for a time of 0 or less,
// NaN or infinite.
int32_t CountForcedTimeSteps(float seconds);

} // namespace DI20
