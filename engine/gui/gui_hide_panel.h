// The hide panel: a container that slides and fades between a hidden and an active position.
// Shown on request, by a click or by hovering, it moves to its active place and, unless fixed or
// hovered, hides itself again after a delay; it posts message lists before and after each motion
// and an optional command once hidden. Saved games keep its motion in a data block.
#pragma once

#include "engine/gui/gui_container.h"
#include "engine/gui/gui_data_block.h"
#include "engine/gui/gui_screen_interfaces.h"

namespace DI20 {

class CGUIMessageArray;

// Show states.
enum : int32_t {
    GUI_HIDEPANEL_HIDDEN = -2,
    GUI_HIDEPANEL_HIDING = -1,
    GUI_HIDEPANEL_RESTING = 0,
    GUI_HIDEPANEL_SHOWING = 1,
    GUI_HIDEPANEL_SHOWN = 2,
};

// m_nUIMask flags.
enum : int32_t {
    GUI_HIDEPANEL_LBTN_ACTIVATE = 0x1,
    GUI_HIDEPANEL_LBTN_INVERT = 0x2,
    GUI_HIDEPANEL_MOVE_ACTIVATE = 0x4,
};

// Anchors: vertical "Center", "Top", "Bottom"; horizontal "Center", "Left", "Right".
enum : int32_t {
    GUI_ANCHOR_CENTER = 0,
    GUI_ANCHOR_TOP = 1,
    GUI_ANCHOR_BOTTOM = 2,
    GUI_ANCHOR_LEFT = 1,
    GUI_ANCHOR_RIGHT = 2,
};

// Kind 8: the container's block, then int32 version 1, float progress, uint8 fixed, int32 show
// state and float countdown.
class CGUIHidePanelDataBlock : public CGUIContainerDataBlock {
public:
    CGUIHidePanelDataBlock() : CGUIContainerDataBlock(GUI_BLOCK_HIDE_PANEL) {}
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    float m_fProgress = 0.0f;
    bool m_blFixed = false;
    int32_t m_nShowState = 0;
    float m_fCountdown = 0.0f;
};

class CGUIHidePanel3 : public CGUIContainer3, public IGUIHidePanel {
public:
    void ShowPanel() override { Show(); }
    bool IsPanelVisible() const override {
        return (m_nGUICtrlFlags & GUI_FLAG_VISIBLE) != 0 && m_nShowState != GUI_HIDEPANEL_HIDDEN;
    }
    CGUIHidePanel3();

    int32_t GetClassID() override { return 0x70A; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Starts showing unless already shown.
    void Show();
    // Posts the pre-show or pre-hide messages and starts the motion (a fixed panel always shows).
    void StartShowHide(bool show);
    // Reverses the motion without messages.
    void Invert();
    // The on-show messages.
    void OnShown();
    // The on-hide command (with a system or user command set), then the on-hide messages.
    void OnHidden();
    // m_nUIMask as the property sets it: "OnMouseLBtn_Invert" clears "OnMouseLBtn_Activate".
    void SetUIMask(int32_t mask);
    void SetFixed(bool fixed);

    float GetProgress() const { return m_fProgress; }
    int32_t GetShowState() const { return m_nShowState; }
    float GetCountdown() const { return m_fCountdown; }
    bool IsHovered() const { return m_blHover; }
    const CGVec3& GetActiveOffset() const { return m_vActiveOffset; }
    const CGVec3& GetHideOffset() const { return m_vHideOffset; }
    int32_t GetUIMask() const { return m_nUIMask; }
    CGUIMessageArray* PeekOnPreShowArray() const { return m_pOnPreShowCmdMsgArray; }
    CGUIMessageArray* PeekOnPreHideArray() const { return m_pOnPreHideCmdMsgArray; }
    CGUIMessageArray* PeekOnShowArray() const { return m_pOnShowCmdMsgArray; }
    CGUIMessageArray* PeekOnHideArray() const { return m_pOnHideCmdMsgArray; }

    void Clear() override;
    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    void RecalcLayout() override;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    void Update(float seconds) override;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    float GetWorldAlpha() const override;
    void CopyFrom(const CGUIControl3* other) override;

    CGVec3 m_vPosActive;
    CGVec3 m_vPosHide;
    int32_t m_nAnchorActiveV = GUI_ANCHOR_CENTER;
    int32_t m_nAnchorHideV = GUI_ANCHOR_CENTER;
    int32_t m_nAnchorActiveH = GUI_ANCHOR_CENTER;
    int32_t m_nAnchorHideH = GUI_ANCHOR_CENTER;
    float m_fAlphaActive = 1.0f;
    float m_fAlphaHide = 1.0f;
    float m_fHideSpeed = 8.0f;
    float m_fShowDelay = 0.8f;
    bool m_blFixed = false;
    bool m_blFirstHide = false;
    int32_t m_nOnHideSysCmdID = 0;
    CGString m_strOnHideUserCmdID;
    bool m_blSendMsgAlways = false;
    bool m_blWorkLikeContainer = false;

protected:
    ~CGUIHidePanel3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // The position at the current progress: raw positions, or with the anchor offsets.
    CGVec3 BlendPosition(bool withOffsets) const;

    int32_t m_nUIMask = GUI_HIDEPANEL_LBTN_ACTIVATE | GUI_HIDEPANEL_LBTN_INVERT;
    TRefPtr<CGUIMessageArray> m_pOnPreShowCmdMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnPreHideCmdMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnShowCmdMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnHideCmdMsgArray;
    float m_fProgress = 1.0f;
    int32_t m_nShowState = GUI_HIDEPANEL_SHOWN;
    float m_fCountdown = -1.0f;
    bool m_blHover = false;
    CGVec3 m_vActiveOffset;
    CGVec3 m_vHideOffset;
};

} // namespace DI20
