// Channel data: the command packets that travel between the level and the GUI. A packet has a
// send method, a handler and an address, and by kind carries level events (1), a GUI-button
// command with an optional return packet (2), two command strings (3) or GUI messages (4).
//
// Record: int32 kind | int32 1, int32 method, int32 handler, address path, address object |
// int32 1, then the kind's fields (1: int32 count + event records; 2: channel id, int32 flags,
// one byte visible, int32 presence + the nested packet record; 3: two strings; 4: int32 presence +
// message-array record). Presence words are written as 1.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/events/chanel_data_holder.h"
#include "engine/events/event_list_arrays.h"

#include <cstdint>

namespace DI20 {

class CGEvent;
class CGFile;
class CGRecordWriter;
class CGUIMessageArray;

// Packet kinds.
enum EGChanelDataKind : int32_t {
    EGCDK_LVMEvents = 1,
    EGCDK_GUIButton = 2,
    EGCDK_CmdString = 3,
    EGCDK_GUIMessage = 4,
};

// Send methods (m_nMethod) and handlers (m_nHdl).
enum : int32_t {
    EGCDM_DoNothing = 0,
    EGCDM_Send = 1,
    EGCDM_Post = 2,
    EGCDH_ToSystem = 0,
    EGCDH_ToObject = 1,
};

// GUI-button command flags (m_nCmdFlags).
enum : int32_t {
    EGCDF_SetVisible = 0x1,
    EGCDF_SetChanelData = 0x2,
    EGCDF_Reset = 0x4,
};

class CGChanelData : public CEditParams {
public:
    int32_t GetKind() const { return m_nKind; }

    // Copies the base fields; each kind copies its own when source is of its kind (kinds 2-4 answer
    // false for another kind, kind 1 true). False for null.
    virtual bool CopyFrom(CGChanelData* source);
    // Empties the address; each kind releases or empties its own part.
    virtual void Clear();
    // A new packet of the same kind made by CopyFrom.
    CGChanelData* Clone() override;
    // The whole record, kind first.
    virtual bool Save(CGFile& file);
    // The record after the kind word.
    virtual bool Load(CGFile& file) { return LoadAtDepth(file, 1); }
    bool LoadAtDepth(CGFile& file, int32_t depth);

    int32_t GetClassID() override { return 2048; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t m_nMethod = EGCDM_Send;
    int32_t m_nHdl = EGCDH_ToSystem;
    CGString m_strAddrPath;
    CGString m_strAddrObj;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    explicit CGChanelData(int32_t kind) : m_nKind(kind) {}
    ~CGChanelData() override = default;

    virtual bool SaveKind(CGFile& file) = 0;
    virtual bool LoadKind(CGFile& file, int32_t depth) = 0;

    int32_t m_nKind;
};

// A new packet of kind 1-4 with its defaults, reference count 1; null for any other kind.
CGChanelData* CreateChanelData(int32_t kind);
// Reads the int32 kind, creates the packet and loads it; null (logged) when the file is not open,
// the kind is unknown (the holder must fail: its bytes cannot be skipped), the nesting is too deep
// or the record is bad.
CGChanelData* ReadChanelData(CGFile& file, int32_t depth = 1);
// A holder's packet stored after its own fields, read one level below the holder's depth into
// slot (emptied first) when present says it is there; false when a present packet is bad.
bool ReadHeldChanelData(CGFile& file, int32_t depth, bool present, TRefPtr<CGChanelData>& slot);
// The writing side: the presence word on w, then the packet's record when there is one; false
// when either fails.
bool WriteHeldChanelData(CGRecordWriter& w, CGFile& file, CGChanelData* packet);
// The property row of a holder's packet: the holder's Peek reads it and its Set holds a new one;
// an object that is not a packet is refused. `classId`: the class the editor offers (0 for any).
template <auto Peek, auto Set>
constexpr CGParamRow ChanelDataRow(const char16_t* name, const char16_t* caption, int32_t classId) {
    using Holder = typename param_rows_detail::TMemberOf<decltype(Peek)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(classId)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = (static_cast<Holder*>(self)->*Peek)();
        })
        .Set([](CEditParams* self, const void* value) {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            auto* packet = dynamic_cast<CGChanelData*>(object);
            if (object && !packet) return false;
            (static_cast<Holder*>(self)->*Set)(packet);
            return true;
        });
}
// slot takes a clone of source; empty for a null source.
void CloneHeldChanelData(TRefPtr<CGChanelData>& slot, CGChanelData* source);

class CGLVMEventChanelData : public TEventListArrays<CGChanelData> {
public:
    CGLVMEventChanelData() : TEventListArrays(EGCDK_LVMEvents) {}
    bool CopyFrom(CGChanelData* source) override;
    void Clear() override;
    int32_t GetClassID() override { return 2049; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    TRefArray<CGEvent> m_arrEvents;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGLVMEventChanelData() override;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;
};

class CGGUIButtonChanelData : public TChanelDataHolder<CGChanelData> {
public:
    CGGUIButtonChanelData() : TChanelDataHolder(EGCDK_GUIButton) {}
    bool CopyFrom(CGChanelData* source) override;
    void Clear() override;
    int32_t GetClassID() override { return 2050; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The return packet (borrowed), or null.
    CGChanelData* GetReturnChanelData() const { return m_pReturnChanelData; }
    // Holds packet (null allowed) with a reference in place of the old one.
    void SetReturnChanelData(CGChanelData* packet);

    CGString m_strChanelID;
    int32_t m_nCmdFlags = 0;
    bool m_blVisible = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGUIButtonChanelData() override;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
    // The return packet's property.
    TRefPtr<CGChanelData>* ChanelDataSlot(const char16_t* name) override;

    TRefPtr<CGChanelData> m_pReturnChanelData;
};

class CGCmdStringChanelData : public CGChanelData {
public:
    CGCmdStringChanelData() : CGChanelData(EGCDK_CmdString) {}
    bool CopyFrom(CGChanelData* source) override;
    void Clear() override;
    int32_t GetClassID() override { return 2051; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strCmd;
    CGString m_strCmd2;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGCmdStringChanelData() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGGUIMsgChanelData : public CGChanelData {
public:
    // Holds a new empty message array.
    CGGUIMsgChanelData();
    bool CopyFrom(CGChanelData* source) override;
    void Clear() override;
    int32_t GetClassID() override { return 2052; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The message array (borrowed), or null after Clear.
    CGUIMessageArray* GetMessageArray() const { return m_parrGUIMsg; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGGUIMsgChanelData() override;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;

    TRefPtr<CGUIMessageArray> m_parrGUIMsg;
};

} // namespace DI20
