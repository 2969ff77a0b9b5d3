// The check box: a two-state switch kept in the Checked state bit, drawn as a box (normal or under
// the pointer), a check mark while checked and an optional label. A press toggles it (or only
// checks it) and every change posts a command message and the check or uncheck array.
#pragma once

#include "engine/gui/gui_control.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGUIMessageArray;
class CGUIStaticText3;

// Geometry slots.
enum : int32_t {
    GUI_CHECK_GEOMETRY = 0,
    GUI_CHECK_NORMAL_GEOMETRY = 1,
    GUI_CHECK_OVER_GEOMETRY = 2,
};

class CGUICheckBox3 : public CGUIControl3 {
public:
    CGUICheckBox3();

    int32_t GetClassID() override { return 1801; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Sets or clears Checked; notifies only when it changed.
    void SetChecked(bool checked);
    bool IsChecked() const { return (m_nCtrlStateFlags & GUI_STATE_CHECKED) != 0; }
    // The command message with the Checked bit as flags, then the check or uncheck array; the array
    // is not posted when the message cleared the box.
    void NotifyCheck();
    // Holds the geometry in the slot (counted); null removes it.
    void SetGeometry(int32_t slot, CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry(int32_t slot) const {
        return slot >= 0 && slot < 3 ? m_arrGeometry[slot].Get() : nullptr;
    }
    void EnableText(bool enable);
    CGUIStaticText3* PeekStaticText() const { return m_pStaticText; }
    CGUIMessageArray* PeekOnCheckArray() const { return m_pOnCheckMsgArray; }
    CGUIMessageArray* PeekOnUncheckArray() const { return m_pOnUncheckMsgArray; }

    DI20_GUI_CONTROL_OVERRIDES;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void OnLocTableChanged() override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    void OnDeactivate() override { OnMouseLeave(0); }

    bool m_blEnableUncheckByUI = true;
    CGRect m_rcActiveArea{};
    uint32_t m_dwTextColorN = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMO = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMC = 0xFFFFFFFFu;
    uint32_t m_dwTextColorDis = 0xFF959595u;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;

protected:
    ~CGUICheckBox3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefPtr<CGUIStaticText3> m_pStaticText; // parent is the box
    // Check mark, normal box, over box; counted.
    TRefPtr<CGExpSimpleGeometryR> m_arrGeometry[3];
    TRefPtr<CGUIMessageArray> m_pOnCheckMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnUncheckMsgArray;
};

} // namespace DI20
