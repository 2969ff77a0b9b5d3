// The balloon container: a container whose children are framed by the tiled balloon frame around
// their bounding box (never smaller than a minimum size) plus a margin. A click posts its Command
// and a message list; in full-screen mode (the default) it takes every click of the screen.
#pragma once

#include "engine/gui/gui_balloon_frame.h"
#include "engine/gui/gui_container.h"

namespace DI20 {

class CGUIMessageArray;

class CGUIBalonContainer3 : public CGUIContainer3 {
public:
    CGUIBalonContainer3();

    int32_t GetClassID() override { return 0x716; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // A frame margin was set: the layout runs again.
    void OnFrameMarginChanged() { RecalcLayout(); }
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    // Reloads the frame texture and lays out.
    void LoadResources();
    // The Command with the container's ID, then the message list.
    void PostCommand();
    CGUIMessageArray* PeekOnCmdArray() const { return m_pOnCmdMsgArray; }
    // The frame rect: the container rect grown by the margins.
    CGRect GetFrameRect() const;

    DI20_GUI_CONTROL_OVERRIDES;
    void RecalcContainerRect() override;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;

    CGUIBalloonFrame m_frame;
    float m_fMinWidth = 0.0f;
    float m_fMinHeight = 0.0f;

protected:
    ~CGUIBalonContainer3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;
};

} // namespace DI20
