// What the push button and the fill button share: a text label whose colour follows the state, an
// active area, and a command (the command message, the command array and a channel-data packet for
// the hosted level) whose packet channel-data packets and data blocks can replace.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_data_block.h"

namespace DI20 {

class CGChanelData;
class CGUIMessageArray;
class CGUIStaticText3;

// Data block kind 2: the base block, then int32 version 1, a presence word and the packet record.
// The fill button's kind 1 writes version 2 and one reserved byte after the packet.
class CGUIButtonDataBlock : public CGUIControlDataBlock {
public:
    explicit CGUIButtonDataBlock(int32_t kind = GUI_BLOCK_BUTTON);
    ~CGUIButtonDataBlock() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    TRefPtr<CGChanelData> m_pChanelCmd;
};

class CGUIButtonBase3 : public CGUIControl3 {
public:
    // The kinds of the packet property m_pChanelCmd.
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    // Holds the packet (counted); null removes it.
    void SetChanelCmd(CGChanelData* packet);
    CGChanelData* PeekChanelCmd() const { return m_pChanelCmd; }
    // Makes the label when there is none (true) or clears and drops it (false).
    void EnableText(bool enable);
    CGUIStaticText3* PeekStaticText() const { return m_pStaticText; }
    CGUIMessageArray* PeekOnCmdArray() const { return m_pOnCmdMsgArray; }
    // The text colour of the state.
    uint32_t GetStateTextColor() const;

    // Drops the command array, the packet and the label.
    void Clear() override;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() override;
    void OnLocTableChanged() override;
    void OnDeactivate() override { OnMouseLeave(0); }
    // Kind 2: "Set Visible" and "Set Chanel Data".
    bool OnChannelData(CGChanelData* packet) override;

    bool m_blActiveAreaEnable = false;
    bool m_blOnlyActiveAreaCollision = false;
    CGRect m_rcActiveArea{};
    uint32_t m_dwTextColorN = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMO = 0xFFFFFFFFu;
    uint32_t m_dwTextColorMC = 0xFFFFFFFFu;
    uint32_t m_dwTextColorDis = 0xFF808080u;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;
    CGString m_strChanelID;

protected:
    // The data-block kind the button stores and applies. Sets WantUI and Normal and makes the command
    // array.
    explicit CGUIButtonBase3(int32_t blockKind);
    ~CGUIButtonBase3() override;

    // Copies the shared settings; the label, the packet and the command array as copies.
    void CopyButtonParts(const CGUIButtonBase3& from);
    void UpdateTextColor();

    bool m_blPressed = false;
    TRefPtr<CGUIStaticText3> m_pStaticText; // parent is the button
    TRefPtr<CGChanelData> m_pChanelCmd;
    TRefPtr<CGUIMessageArray> m_pOnCmdMsgArray;

private:
    int32_t m_nBlockKind;
};

} // namespace DI20
