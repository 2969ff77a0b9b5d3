// Rule params (18), I-spy (21), channel data (19) and target list (20) events. Data only: fields,
// own record parts, copying and property rows.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/events/chanel_data_holder.h"
#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;

// Predicate flags the rule-params event switches (m_nOn / m_nOff).
enum : int32_t {
    EGPF_Hint = 0x1,
    EGPF_Enable = 0x2,
    EGPF_OneTime = 0x4,
};

class CGRuleParamsEvent : public CGEvent {
public:
    CGRuleParamsEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nOn = 0;
    int32_t m_nOff = 0;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGRuleParamsEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGISpyEvent : public CGEvent {
public:
    CGISpyEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nSubSetElementsCount = 0;
    bool m_blGenerateRootStrings = true;
    CGString m_strISpyContainerID;
    CGString m_strTemplateStringName;
    CGString m_strNumberObjectID;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGISpyEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

// Carries a channel-data packet (held with one reference) from the level to the GUI.
class CGChanelDataEvent : public TChanelDataHolder<CGEvent> {
public:
    CGChanelDataEvent();
    // True for a non-null event of type 19.
    static bool IsChanelDataEvent(CGEvent* event);

    // Copies the id and holds a clone of source's packet (none when source holds none).
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The packet (borrowed), or null.
    CGChanelData* GetChanelData() const { return m_pChanelData; }
    // Holds packet (null allowed) with a reference in place of the old one.
    void SetChanelData(CGChanelData* packet);

    CGString m_strChanelID;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGChanelDataEvent() override;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
    // The packet's property.
    TRefPtr<CGChanelData>* ChanelDataSlot(const char16_t* name) override;

    TRefPtr<CGChanelData> m_pChanelData;
};

class CGTargetListEvent : public CGEvent {
public:
    enum : int32_t {
        CmdAddTargetList = 1,
        CmdDelTargetList = 2,
    };

    CGTargetListEvent();
    // Copies the command and appends a copy of every target of source.
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;

    int32_t GetTargetCount() const { return static_cast<int32_t>(m_arrTargets.GetCount()); }
    // Target i, null out of range.
    const CGString* GetTargetAt(int32_t i) const;
    bool AddTarget(const char16_t* id);

    int32_t m_nCmd = CmdAddTargetList;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGTargetListEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;

    CGStringArray m_arrTargets;
};

} // namespace DI20
