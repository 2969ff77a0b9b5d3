// The event kinds that change how objects look and behave or what the player sees: appear (12),
// change property (13), show dialog (14) and set hint rule (15). Data only: fields, own record
// parts, copying and property rows.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_objects.h"

#include <cstdint>

namespace DI20 {

// Change-property fields (CGChangePropertyEvent::m_nFieldMask).
enum : int32_t {
    EGCPF_MouseCur = 0x1,
    EGCPF_MouseCurDisable = 0x2,
    EGCPF_DisableModalDialog = 0x4,
    EGCPF_EnableModalDialog = 0x8,
    EGCPF_EnableModalDlgOnCloseVar = 0x10,
    EGCPF_DisableModalDlgOnCloseVar = 0x20,
    EGCPF_InventoryCategory = 0x40,
    EGCPF_DisableSound = 0x80,
    EGCPF_EnableSound = 0x100,
};

// Shows or hides an object with the level's appear effect; its first part is a logic event's four
// flag sets.
class CGAppearLOEvent : public CGLogicEvent {
public:
    enum : int32_t {
        AddrDefault = 0,
        AddrByObjectID = 1,
    };

    CGAppearLOEvent() : CGLogicEvent(EGLEID_AppearLOEvent) {}
    // The base, the flag sets from a logic or appear event, its own fields from an appear event.
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    bool m_blAppear = true;
    int32_t m_nSysAppearEffectLOAddr = AddrDefault;
    CGString m_strAppearEffectLOID;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAppearLOEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGChangePropertyEvent : public CGEvent {
public:
    enum : int32_t {
        OpSet = 0,
        OpSetIfEmpty = 1,
    };

    CGChangePropertyEvent() : CGEvent(EGLEID_ChangePropertyEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nCmdID = OpSetIfEmpty;
    int32_t m_nFieldMask = EGCPF_MouseCur;
    CGString m_strMouseCur;
    CGString m_strMouseCurDisable;
    CGString m_strEnableModalDialog;
    CGString m_strDisableModalDialog;
    CGString m_strEnableModalDlgOnCloseVarName;
    CGString m_strDisableModalDlgOnCloseVarName;
    CGString m_strDisableSound;
    CGString m_strEnableSound;
    int32_t m_nInventoryCategory = 0;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGChangePropertyEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGShowDialogEvent : public CGEvent {
public:
    CGShowDialogEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nPosSrc = vPos_LastMouseClick;
    CGVec3 m_vPos;
    bool m_blPosByAppendix = true;
    CGString m_strLocID;
    CGString m_strOnCloseVarName;
    CGString m_strTemplateDlgName;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGShowDialogEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGSetHintRuleEvent : public CGEvent {
public:
    CGSetHintRuleEvent() : CGEvent(EGLEID_SetHintRuleEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    bool m_blValue = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSetHintRuleEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

} // namespace DI20
