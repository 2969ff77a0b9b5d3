// The target list: the level's current goals as numbered lines ("1) text") that fade in at the
// top when the logic adds a target and fade out when it removes one. A priority limit keeps only
// the newest targets, a line limit bounds the lines drawn, and unless the rect is fixed the list
// sizes its rect around its centre to fit the texts. Every change posts a command to the list
// itself and the change messages.
//
// Record (version 7): int32 version | 5 x f32 rect | font name | u32 font colour | u32 text
// params | u32 font colour again | f32 fade-in speed | f32 fade-out speed | v>=2 int32 max
// priority, int32 signature (read and dropped), u8 fixed rect, int32 system command, user command
// | v>=3 presence + change array | v>=4 f32 min width, f32 max width | v>=5 presence + recalc
// array | v>=6 int32 max line count | v>=7 u32 shadow colour.
#pragma once

#include "engine/gui/gui_control.h"
#include "engine/gui/gui_value_data_block.h"
#include "engine/render/text_block.h"

#include <memory>
#include <vector>

namespace DI20 {

class CGLevel;
class CGImgFontR;

// Kind 6: the list's content signature.
class CGUITargetListDataBlock : public CGUIValueDataBlock {
public:
    CGUITargetListDataBlock() : CGUIValueDataBlock(GUI_BLOCK_TARGET_LIST) {}
};

enum : int32_t {
    GUI_TARGET_STEADY = 0,
    GUI_TARGET_FADE_IN = 1,
    GUI_TARGET_FADE_OUT = 2,
};

struct CGUITargetListEntry {
    CGString m_strID;
    CGString m_strText;
    CGString m_strLine;
    CGTextBlock m_TextBlock;
    int32_t m_nState = GUI_TARGET_STEADY;
    int32_t m_nPriority = 0;
    float m_fAlpha = 1.0f;
    bool m_blPresent = false;
};

class CGUITargetList3 : public CGUIControl3 {
public:
    CGUITargetList3();

    int32_t GetClassID() override { return 0x712; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_dwHashCode" answers type, caption, get and set but is not listed.
    int32_t GetParamType(const char16_t* name) override;
    const char16_t* GetParamCaption(const char16_t* name) override;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    // Holds the level and rebuilds the entries from its targets (steady, alpha 1).
    virtual void SetLevel(CGLevel* level);
    // The level with a new reference.
    virtual CGLevel* GetLevel();
    void SetLevelFrame(CGLevelFrame* frame) override;

    void SyncEntries();
    void PostChange();
    void RebuildLines();
    void AutoSize();
    void SetWidth(float width);
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_arrEntries.size()); }
    const CGUITargetListEntry* PeekEntry(int32_t index) const;
    float GetTextWidth() const { return m_fTextWidth; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    CGUIMessageArray* PeekChangeArray() const { return m_pOnChangeCmdMsgArray; }
    CGUIMessageArray* PeekRecalcArray() const { return m_pOnRecalcLayoutMsgArray; }
    // Shown by the priority rule.
    bool IsShown(const CGUITargetListEntry& entry) const;

    DI20_GUI_CONTROL_OVERRIDES;
    DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    void Update(float seconds) override;
    void OnLocTableChanged() override;

    CGRect m_rcArea{};
    bool m_blFixedRect = true;
    float m_fMinWidth = 100.0f;
    float m_fMaxWidth = 100.0f;
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwShadowFontColor = 0xFF000000u;
    int32_t m_dwFontTextParams = 0;
    float m_fFadeInAlphaSpeed = 1.0f;
    float m_fFadeOutAlphaSpeed = 1.0f;
    int32_t m_nMaxPriority = -1;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;
    int32_t m_nMaxStringCount = 0;
    uint32_t m_dwHashCode = 0;

protected:
    ~CGUITargetList3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;
    // The unlisted rows, looked up before the listed ones.
    static const CGParamRow s_unlistedRows[];
    static const CGParamTable s_unlistedTable;

private:
    void FetchFont();
    // Lines of an entry: its text height over the font's line height; one when that is 0 or less.
    int32_t LinesOf(const CGUITargetListEntry& entry) const;
    // Posts the array while the list and its manager are held; false when the list was cleared.
    bool PostHeld(CGUIMessageArray* messages);

    TRefPtr<CGLevel> m_pLevel;
    TRefPtr<CGImgFontR> m_pFont;
    float m_fTextWidth = 0.0f;
    std::vector<std::unique_ptr<CGUITargetListEntry>> m_arrEntries;
    TRefPtr<CGUIMessageArray> m_pOnChangeCmdMsgArray;
    TRefPtr<CGUIMessageArray> m_pOnRecalcLayoutMsgArray;
};

} // namespace DI20
