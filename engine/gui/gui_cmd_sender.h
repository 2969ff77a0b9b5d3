// Two invisible controls that wire behaviour in window files. The command sender holds an "on" and
// an "off" list of GUI messages and sends one of them when a Command, a level's command string or
// the game tells it to; the message proxy forwards every message and channel-data packet it gets
// to the controls named by its receiver paths. Both bound how deeply they nest: a list that
// addresses its own sender, or proxies that address each other, stop after 16 levels.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_screen_interfaces.h"

namespace DI20 {

class CGUIMessageArray;

// How deeply one sender or proxy may be inside its own sending or forwarding.
inline constexpr int32_t kGUIMaxSendNesting = 16;

class CGUICmdSender3 : public CGUIControl3, public IGUICmdSender {
public:
    bool SendOnCommands() override { return SendOn(); }
    bool SendOffCommands() override { return SendOff(); }
    CGUICmdSender3();

    int32_t GetClassID() override { return 0x71a; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Send the "on" or "off" messages from this control; false when nothing took any of them.
    virtual bool SendOn();
    virtual bool SendOff();

    CGUIMessageArray* PeekOnArray() const { return m_pOnCmdOnMsgArray; }
    CGUIMessageArray* PeekOffArray() const { return m_pOnCmdOffMsgArray; }
    // The "off" messages become a copy of the "on" messages (when both lists exist).
    void CopyOnToOff();

    void Clear() override;
    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    bool OnChannelData(CGChanelData* packet) override;
    void CopyFrom(const CGUIControl3* other) override;

protected:
    ~CGUICmdSender3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    bool SendList(CGUIMessageArray* messages, const char16_t* method);

    TRefPtr<CGUIMessageArray> m_pOnCmdOnMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnCmdOffMsgArray;
    int32_t m_nSendDepth = 0;
};

class CGUIMsgProxy3 : public CGUIControl3 {
public:
    CGUIMsgProxy3();

    int32_t GetClassID() override { return 0x721; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGString m_strRecieverID;
    CGStringArray m_arrStrRecieversID;

    void Clear() override;
    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    bool OnChannelData(CGChanelData* packet) override;
    void CopyFrom(const CGUIControl3* other) override;

protected:
    ~CGUIMsgProxy3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // Calls fn (receiver) for the first receiver and every listed one that exists; the OR of its
    // answers. False without a manager or when nested too deeply.
    template <class F>
    bool ForEachReceiver(const char16_t* method, F&& fn);

    int32_t m_nForwardDepth = 0;
};

} // namespace DI20
