// DI20::CGEventArray: an ordered list of events, one reference held on each, with its record
// (int32 version 1, int32 count, the event records) and the send of every event through the VM.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/events/event.h"
#include "engine/events/event_list_arrays.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class IGLevelFrame;
class IGLogicVM;

class CGEventArray : public TEventListArrays<CEditParams> {
public:
    // Empty, reference count 1.
    CGEventArray();

    // A new array holding a clone of every event of source (null: an empty array).
    static CGEventArray* CreateCopy(CGEventArray* source);

    int32_t GetCount() const { return static_cast<int32_t>(m_arrEvents.GetCount()); }
    // Event i (borrowed), null out of range.
    CGEvent* GetAt(int32_t i) const;
    // Appends event with a new reference; false for null.
    bool Append(CGEvent* event);
    // Releases event i; false out of range.
    bool RemoveAt(int32_t i);

    // Releases its own events, then appends a clone of every event of source.
    void CopyFrom(CGEventArray* source);
    // Appends a clone of every event of source, keeping its own.
    void AppendClones(CGEventArray* source);
    // Releases every event.
    void Clear();

    bool Save(CGFile& file);
    // Reads the record and appends its events; a bad or unknown event record fails the load.
    bool Load(CGFile& file) { return LoadAtDepth(file, 1); }
    bool LoadAtDepth(CGFile& file, int32_t depth);

    // Sends every event, in order, through vm->SendEvent with frame (may be null). The events are
    // taken (each with a reference) before the first send, so a receiver may change or release
    // this array. Answers the OR of the sends; false for an empty array or a null VM.
    bool SendEvents(IGLogicVM* vm, IGLevelFrame* frame);

    // Property protocol: the one array property "m_arrEvents".
    int32_t GetClassID() override { return 1075; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override;
    int32_t AddArrayElementValue(const char16_t* name, const CEditParamValue& value) override;
    int32_t AddArrayElement(const char16_t* name) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGEventArray() override;
    TRefArray<CGEvent>* FindEventList(const char16_t* name) override;

    TRefArray<CGEvent> m_arrEvents;
};

} // namespace DI20
