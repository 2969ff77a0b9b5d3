// The event kinds that create or change things in a scene: create particle system (5), counter (6),
// logic variable (7), move (8) and clone template (9). Data only: fields, own record parts,
// copying and property rows.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/events/event.h"

#include <cstdint>

namespace DI20 {

// Where a creating event places what it creates (m_nPosSrc).
enum EGPosSrc : int32_t {
    // Values start at 1 and are stored as they are in records and property rows. kPosSrcNames and
    // kPosSrcValues list them in this same order.
    vPos_Coords = 1,
    vPos_LastMousePos = 2,
    vPos_LastMouseClick = 3,
    vPos_ObjectCenter = 4,
    vPos_Default = 5,
};

// Move fields (CGMoveEvent::m_nFieldMask).
enum : int32_t {
    // Each value is a single bit, so several fields can be selected at once; for example, 0x1 |
    // 0x4 = 5 selects position and angle.
    EGMF_Pos = 0x1,
    EGMF_Scale = 0x2,
    EGMF_AngleZ = 0x4,
    EGMF_VibroTime = 0x8,
};

class CGCreatePSLOEvent : public CGEvent {
public:
    CGCreatePSLOEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // The emitter file name also takes a plain string value.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    CGString m_strCreatedLOID;
    CGString m_strEmitterFilename;
    // New events default to the last mouse click as the position source. m_vPos is still copied,
    // saved and loaded whatever the source is.
    int32_t m_nPosSrc = vPos_LastMouseClick;
    CGVec3 m_vPos;
    bool m_blPaused = false;
    // Both flags are saved as four-byte booleans in this kind's record.
    bool m_blSortFrameObjByZ = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCreatePSLOEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGCounterEvent : public CGEvent {
public:
    enum : int32_t {
        OpAdd = 0,
        OpSet = 1,
    };

    CGCounterEvent() : CGEvent(EGLEID_CounterEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // With these defaults, a new counter event carries the Add operation with value 1.
    int32_t m_nOpCode = OpAdd;
    int32_t m_nValue = 1;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCounterEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGLogicVarEvent : public CGEvent {
public:
    // The numeric values differ from the editor's list order, where NOT comes before XOR. Records
    // store these numbers, so renumbering them would change how saved events load.
    enum : int32_t {
        OpSet = 0,
        OpOr = 1,
        OpAnd = 2,
        OpXor = 3,
        OpNot = 4,
    };

    CGLogicVarEvent() : CGEvent(EGLEID_LogicVarEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nCmdID = OpSet;
    bool m_blValue = true;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGLogicVarEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGMoveEvent : public CGEvent {
public:
    enum : int32_t {
        OpSet = 0,
        OpAdd = 1,
    };

    CGMoveEvent() : CGEvent(EGLEID_MoveEvent) {}
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nCmdID = OpSet;
    // By default only the position bit is set. The other fields' values are still copied, saved
    // and loaded whatever the mask holds.
    int32_t m_nFieldMask = EGMF_Pos;
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f; // radians; the property shows degrees
    float m_fVibroTime = 0.0f;
    // Saved as a single byte, unlike the four-byte sort flag of CGCreatePSLOEvent.
    bool m_blSortByZ = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMoveEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGCloneTemplateLOEvent : public CGEvent {
public:
    CGCloneTemplateLOEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strCreatedLOID;
    CGString m_strTemplateID;
    int32_t m_nPosSrc = vPos_LastMouseClick;
    // Declared before m_vPos but saved after it, as a one-byte boolean.
    bool m_blSortFrameObjByZ = false;
    CGVec3 m_vPos;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCloneTemplateLOEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

// The position-source enumeration of the property rows, in the editor's order.
inline constexpr const char16_t* kPosSrcNames[] = {
    u"vPos_Coords", u"vPos_LastMousePos", u"vPos_LastMouseClick", u"vPos_ObjectCenter", u"vPos_Default"};
// Index i of kPosSrcNames names kPosSrcValues[i]. Both arrays feed the position-source Enum rows,
// so a new entry must go into both at the same place.
inline constexpr int32_t kPosSrcValues[] = {vPos_Coords, vPos_LastMousePos, vPos_LastMouseClick,
                                            vPos_ObjectCenter, vPos_Default};

} // namespace DI20
