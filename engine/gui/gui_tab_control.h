// The tab control: a container showing one of its sheets (children flagged Group) at a time, with
// switch buttons (child buttons whose user command names a sheet) put into their states. A sheet
// can be shown for a while before the active one returns, and a sheet's button made to blink.
#pragma once

#include "engine/gui/gui_container.h"
#include "engine/gui/gui_data_block.h"

namespace DI20 {

// Data block kind 7: the container's block, then int32 version 1 and the active sheet name.
class CGUITabControlDataBlock : public CGUIContainerDataBlock {
public:
    CGUITabControlDataBlock() : CGUIContainerDataBlock(GUI_BLOCK_TAB_CONTROL) {}
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

    CGString m_strActiveSheetName;
};

// Sheet modes.
enum : int32_t {
    GUI_SHEET_ACTIVE = 1,
    GUI_SHEET_TEMPORARY = 2,
};

class CGUITabControl3 : public CGUIContainer3 {
public:
    CGUITabControl3();

    int32_t GetClassID() override { return 1806; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    void SetActiveSheet(const char16_t* name);
    // Shows another sheet for the seconds; false for null, no active name or the active name.
    bool ShowTemporarySheet(const char16_t* name, float seconds);
    void RefreshSheets() { UpdateSheets(m_strActiveSheetName.GetBuffer()); }
    void UpdateSheets(const char16_t* name);
    int32_t GetSheetMode() const { return m_nSheetMode; }
    float GetTimeLeft() const { return m_fTimeLeft; }

    DI20_GUI_CONTROL_RECORD_OVERRIDES;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                       int32_t flags) override;
    void Update(float seconds) override;
    bool OnChannelData(CGChanelData* packet) override;
    void CopyFrom(const CGUIControl3* other) override;

    CGString m_strActiveSheetName;
    bool m_blDisableActiveBtn = true;
    float m_fShowTabSheetTime = -1.0f;

protected:
    ~CGUITabControl3() override = default;
    void OnChildrenChanged() override { RefreshSheets(); }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    int32_t m_nSheetMode = GUI_SHEET_ACTIVE;
    float m_fTimeLeft = -1.0f;
};

} // namespace DI20
