// Colour (22), system-command (23) and frame-params (24) events. Data only: fields, own record
// parts, copying and property rows.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

class CGSysCommand;

class CGColorEvent : public CGEvent {
public:
    // One colour entry: a colour for a control state or a named property.
    class CGColorEventElement : public CEditParams {
    public:
        enum : int32_t {
            TypeNormal = 0,
            TypeOver = 1,
            TypeClick = 2,
            TypeDisable = 3,
            TypePropertyName = 4,
        };

        CGColorEventElement() = default;
        CGColorEventElement* Clone() override;
        // int32 version 1, int32 property type, int32 ARGB colour, property name.
        bool Save(CGFile& file);
        bool Load(CGFile& file);

        int32_t GetClassID() override { return 1074; }
        CEditParams* GetObjectPtr() override { return this; }
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        int32_t m_nPropertyType = TypeNormal;
        CGString m_strPropertyName;
        uint32_t m_dwColor = 0xFFFFFFFFu; // ARGB

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGColorEventElement() override = default;
    };

    CGColorEvent();
    // Appends a clone of every element of source (its own elements stay).
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_LIST_OVERRIDES;

    int32_t GetColorCount() const { return static_cast<int32_t>(m_arrColors.GetCount()); }
    // Element i (borrowed), null out of range.
    CGColorEventElement* GetColorAt(int32_t i) const;
    // Appends element with a new reference; false for null.
    bool AppendColor(CGColorEventElement* element);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGColorEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;

    TRefArray<CGColorEventElement> m_arrColors;
};

// Edits the level's system commands or runs a predicate as a subroutine.
class CGSysCommandEvent : public CGEvent {
public:
    enum : int32_t {
        OpSetSysCommand = 1,
        OpAddSysCommandEvents = 2,
        OpDeleteSysCommand = 3,
        OpExecSubRoutine = 4,
    };

    // Operation "Set SysCommand" with a new command.
    CGSysCommandEvent();
    // Drops its command, copies the operation and strings and holds a clone of source's command.
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Sets the operation: "Exec SubRoutine" cleans up and drops the command; any other operation
    // creates one when none is held.
    void SetOpCode(int32_t opCode);
    // The command (borrowed), or null.
    CGSysCommand* GetSysCommand() const { return m_pSysCmd; }

    int32_t m_nOpCode = OpSetSysCommand;
    CGString m_strSubRoutineFrame;
    CGString m_strSubRoutineID;
    CGString m_strCallFrame;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSysCommandEvent() override;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
    void DropSysCommand();

    TRefPtr<CGSysCommand> m_pSysCmd;
};

// Frame flags the frame-params event switches (m_nFlags / m_nFlagsOff).
enum : uint32_t {
    EGFF_AlphaFadeIn = 0x1,
    EGFF_AlphaFadeOut = 0x2,
    EGFF_ShowMapEnable = 0x8,
    EGFF_ShowAchievement = 0x10,
    EGFF_LockDiscover = 0x10000000u,
    EGFF_Objective = 0x20000000u,
    EGFF_Disable = 0x40000000u,
    EGFF_Discovered = 0x80000000u,
};

class CGFrameParamsEvent : public CGEvent {
public:
    CGFrameParamsEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nFlags = 0;
    int32_t m_nFlagsOff = 0;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGFrameParamsEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

} // namespace DI20
