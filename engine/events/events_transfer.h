// The event kinds that make an object fly: replace object (10), auto replace object (16), add to
// inventory (11) and auto add to inventory (17). Each carries three extension event lists (at the
// flight's start, during it and at its drop) with how each is combined with the replace
// parameters' own lists. Data only: fields, own record parts, copying and property rows.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/events/event.h"
#include "engine/events/event_list_arrays.h"

#include <cstdint>

namespace DI20 {

class CGRecordReader;
class CGRecordWriter;

// How an extension list is combined with the replace parameters' own list (m_nOn...EventExec).
enum EGEventExec : int32_t {
    EGEE_NotExecute = 0,
    EGEE_AddEvents = 1,
    EGEE_ReplaceEvents = 2,
};

// How the replace-parameters object is found (m_nSysReplaceLOAddr).
enum : int32_t {
    EGRA_Default = 0,
    EGRA_ByObjectID = 1,
};

// Where a new inventory item goes (m_nInvPosType).
enum : int32_t {
    EGIP_First = 0,
    EGIP_Center = 1,
    EGIP_Last = 2,
};

// What the four flight events share: the flags of the flying object, the three extension lists
// (each holding one reference on its events) with their exec types, and how the replace
// parameters are found. An implementation base: the four kinds are events in their own right.
// The lists' array operations come from TEventListArrays; other names go to CGEvent.
class CGFlightEvent : public TEventListArrays<CGEvent> {
public:
    // The list named "m_arrOnStartEventsExt", "m_arrOnFlyEventsExt" or "m_arrOnDropEventsExt"; null
    // for any other name.
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;

    bool m_blDelFlyLO = true;
    bool m_blCloneFlyLO = false;
    bool m_blRotateFlyLO = true;
    bool m_blScaleFlyLO = true;
    int32_t m_nOnStartEventExec = EGEE_NotExecute;
    TRefArray<CGEvent> m_arrOnStartEventsExt;
    int32_t m_nOnFlyEventExec = EGEE_NotExecute;
    TRefArray<CGEvent> m_arrOnFlyEventsExt;
    int32_t m_nOnDropEventExec = EGEE_NotExecute;
    TRefArray<CGEvent> m_arrOnDropEventsExt;
    int32_t m_nSysReplaceLOAddr = EGRA_Default;
    CGString m_strSysReplaceLOID;

protected:
    // Handler mode "System", the given name.
    CGFlightEvent(int32_t typeId, const char16_t* name);
    ~CGFlightEvent() override;

    // Copies the shared fields from source (of the same kind): flags, exec types, address, and
    // each list emptied and refilled with a clone of every source event.
    void CopyFlightFields(const CGFlightEvent& source);
    // Empties the three lists.
    void ReleaseEventLists();
    // The lists in the record's order: fly, drop (version > 1 of the fixed kinds), then start.
    bool SaveList(TRefArray<CGEvent>& list, CGFile& file, const char16_t* method);
    bool LoadList(TRefArray<CGEvent>& list, CGFile& file, int32_t depth, const char16_t* method);

    // The four flight flags (delete, clone, rotate, scale the flying object), one byte each.
    void WriteFlightFlags(CGRecordWriter& w) const;
    void ReadFlightFlags(CGRecordReader& r);
    // The event part every flight kind stores: the fly and drop execution types and lists, then the
    // start execution type and list with the system replace address and id. The reader takes the
    // parts the record's version has.
    bool SaveFlightEvents(CGRecordWriter& w, CGFile& file, const char16_t* method);
    bool LoadFlightEvents(CGRecordReader& r, CGFile& file, int32_t depth, bool flyAndDrop, bool start,
                          const char16_t* method);
};

class CGReplaceLOEvent : public CGFlightEvent {
public:
    CGReplaceLOEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strReplacedLOID;
    CGString m_strNewLOID;
    CGString m_strFlyLOID;
    bool m_blDelReplacedLO = true;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGReplaceLOEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGAutoReplaceLOEvent : public CGFlightEvent {
public:
    CGAutoReplaceLOEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // The base of an object's id: the id without its last '_' part (an id without '_' whole);
    // with cut, only what follows the last '_' of that (all of it when it has none).
    static void MakeBaseID(CGString& out, const char16_t* id, bool cut);

    CGString m_strReplacedLOIDSuff;
    CGString m_strNewLOIDSuff;
    bool m_blCutPrefix = true;
    bool m_blDelReplacedLO = true;
    CGString m_strISpyListContainerID;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAutoReplaceLOEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGAddToInventoryEvent : public CGFlightEvent {
public:
    CGAddToInventoryEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strNewLOID;
    CGString m_strFlyLOID;
    int32_t m_nInvPosType = EGIP_First;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAddToInventoryEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

class CGAutoAddToInventoryEvent : public CGFlightEvent {
public:
    CGAutoAddToInventoryEvent();
    void CopyFrom(CGEvent* source) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    CGString m_strNewLOIDSuff;
    int32_t m_nInvPosType = EGIP_First;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAutoAddToInventoryEvent() override = default;
    bool SaveKind(CGFile& file) override;
    bool LoadKind(CGFile& file, int32_t depth) override;
};

} // namespace DI20
