// The push button: four state geometries, an optional text label whose colour and offset follow
// the state, a blinking or fading overlay of the over geometry and the outline of its active area.
// A click runs its command: a command message, a message array, a channel-data packet for the
// hosted level and a level system command. It also posts arrays when the pointer has rested on it
// and when the pointer leaves, and shows or hides itself as the level enables or disables the
// system command it is bound to.
#pragma once

#include "engine/gui/gui_button_base.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGUIMessageArray;

// Mouse-over command states.
enum : int32_t {
    GUI_MOUSEOVER_IDLE = 0,
    GUI_MOUSEOVER_TIMING = 1,
    GUI_MOUSEOVER_DONE = 2,
};

class CGUIButton3 : public CGUIButtonBase3 {
public:
    CGUIButton3();

    int32_t GetClassID() override { return 1796; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The command: the command message, the command array, the packet to the level, the level
    // system command. Stops when a step cleared the button.
    virtual void DoCommand(uint32_t keys);
    virtual void OnMouseOverCommand(uint32_t keys);

    void SetBlinkMode(bool on, float speed);
    // Holds the geometry in the slot of the state; false for no slot or a null geometry.
    bool SetStateGeometry(int32_t stateFlags, CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry(int32_t index) const {
        return index >= 0 && index < 4 ? m_arrGeometry[index].Get() : nullptr;
    }
    // 3 (disable), 0 (normal), 1 (over), 2 (press) or -1.
    static int32_t GetStateGeometryIndex(int32_t stateFlags);
    CGUIMessageArray* PeekOnMouseOverArray() const { return m_pOnMouseOverCmdMsgArray; }
    CGUIMessageArray* PeekOnMouseLeaveArray() const { return m_pOnMouseLeaveCmdMsgArray; }
    // The text offset of the state.
    CGVec2 GetStateTextDelta() const;
    // The alpha factor the over overlay is drawn with, or -1 when no fade overlay is drawn.
    float GetFadeOverlayAlpha() const;
    float GetBlinkValue() const { return m_fBlinkValue; }
    int32_t GetMouseOverState() const { return m_nMouseOverState; }
    bool IsPressedLatched() const { return m_blPressed; }

    DI20_GUI_CONTROL_OVERRIDES;
    void OnSysCommandEnabled(const char16_t* commandId) override;
    void OnSysCommandDisabled(const char16_t* commandId) override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;
    DI20_GUI_CONTROL_MOUSE_OVERRIDES;

    bool m_blDrawActiveRect = false;
    CGVec2 m_vTxtDeltaN;
    CGVec2 m_vTxtDeltaMO;
    CGVec2 m_vTxtDeltaMC;
    CGVec2 m_vTxtDeltaDis;
    bool m_blBlinkMode = false;
    float m_fDA = 1.0f;
    bool m_blEnableFadeMouseOver = false;
    float m_fFadeMouseOverTime = 0.0f;
    CGString m_strLevelSysCmdID;
    float m_fOnMouseOverExecCmdDelay = 0.55f;
    bool m_blCommandToOnLBtnDown = false;

protected:
    ~CGUIButton3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // The normal state; the over geometry fades out first when fading is on and the pointer was
    // over the button or pressing it.
    void ReturnToNormal();
    // Shown and enabled (true) or hidden and disabled when the level system command is the one the
    // button is bound to.
    void ShowForSysCommand(const char16_t* commandId, bool enabled);

    // Normal, over, press, disable; counted.
    TRefPtr<CGExpSimpleGeometryR> m_arrGeometry[4];
    float m_fBlinkValue = 1.0f;
    float m_fFadeRemaining = 0.0f;
    TRefPtr<CGUIMessageArray> m_pOnMouseOverCmdMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnMouseLeaveCmdMsgArray;
    float m_fMouseOverTimer = 0.0f;
    int32_t m_nMouseOverState = GUI_MOUSEOVER_IDLE;
};

} // namespace DI20
