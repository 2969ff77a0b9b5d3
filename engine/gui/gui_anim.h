// The animation control: a sprite animation played inside a window, under the control's
// transform and alpha. With "End Of Cycle" in its mask it posts c_nGUIMsg3_Anim3DEndCycle once
// each time the animation ends a cycle; the GUI's animation commands stop, play and rewind it.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGSpriteAnimation;

// Bits of m_nGUIMsgEventsMask.
enum : int32_t {
    GUI_ANIM_EVENT_END_OF_CYCLE = 0x1,
};

class CGUIAnim3 : public CGUIControl3 {
public:
    CGUIAnim3();

    int32_t GetClassID() override { return 0x706; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_pAnim" reads as the animation's ID (type 10), "NULL" without one.
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    CGSpriteAnimation* PeekAnimation() const { return m_pAnim; }
    // Holds the animation (null drops it); its looping flag follows m_blPlayLooping.
    void SetAnimation(CGSpriteAnimation* animation);
    // Stores the flag and sets or clears the animation's looping flag.
    void SetPlayLooping(bool looping);

    // GetRect writes the animation's rectangle under the local matrix and answers false, so that a
    // container never counts the control towards its own rectangle.
    DI20_GUI_CONTROL_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;

    uint32_t m_dwColor = 0xFFFFFFFFu;
    bool m_blPlayLooping = true;
    bool m_blDrawFiltered = true;
    int32_t m_nGUIMsgEventsMask = 0;

protected:
    ~CGUIAnim3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // Rewinds the animation and arms the end-of-cycle message again.
    void Rewind();

    TRefPtr<CGSpriteAnimation> m_pAnim;
    // The end-of-cycle flag as the last update left it: the message goes out when it rises.
    bool m_blCycleEndRaised = false;
};

} // namespace DI20
