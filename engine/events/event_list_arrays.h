// The event-list operations of the property protocol, and DI20::TEventListArrays<Base>: a class
// whose properties include lists of events, edited through the protocol's array operations. A
// holder names its lists in FindEventList; every other name goes to Base.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGEvent;
class CGFile;

// Shared by every holder of a list of events (the event array, the kind-1 packet, the extension
// lists of the flight events, the level objects' lists). Each answers as the protocol's operation
// of the same name does for an array of objects whose element kinds are the 25 event types.
namespace event_list_params {
int32_t GetSize(const TRefArray<CGEvent>& events);
bool GetElement(const TRefArray<CGEvent>& events, int32_t index, CEditParamValue& value);
bool RemoveElement(TRefArray<CGEvent>& events, int32_t index);
bool Clear(TRefArray<CGEvent>& events);
bool Swap(TRefArray<CGEvent>& events, int32_t i, int32_t j);
int32_t GetKindCount();
// Kind index's class id is the type id; -1 out of range.
int32_t GetKindID(int32_t index);
const char16_t* GetKindName(int32_t index);
// Appends CGEvent::CreateEvent(typeId); its index, or -1.
int32_t AddElementOfKind(TRefArray<CGEvent>& events, int32_t typeId);
// Saves count and the event records; loads count records appending each event (a bad or unknown
// record fails the load). method names the holder in failure lines.
bool SaveEvents(const TRefArray<CGEvent>& events, CGFile& file, const char16_t* method);
bool LoadEvents(TRefArray<CGEvent>& events, CGFile& file, int32_t depth, const char16_t* method);
} // namespace event_list_params

template <class Base>
class TEventListArrays : public Base {
public:
    int32_t GetArrayElementType(const char16_t* name) override {
        return FindEventList(name) ? EPT_OBJECT : Base::GetArrayElementType(name);
    }
    int32_t GetArraySize(const char16_t* name) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::GetSize(*list) : Base::GetArraySize(name);
    }
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::GetElement(*list, index, value)
                    : Base::GetArrayElement(name, index, value);
    }
    bool RemoveArrayElement(const char16_t* name, int32_t index) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::RemoveElement(*list, index) : Base::RemoveArrayElement(name, index);
    }
    bool ClearArray(const char16_t* name) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::Clear(*list) : Base::ClearArray(name);
    }
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::Swap(*list, i, j) : Base::SwapArrayElements(name, i, j);
    }
    int32_t GetArrayKindCount(const char16_t* name) override {
        return FindEventList(name) ? event_list_params::GetKindCount() : Base::GetArrayKindCount(name);
    }
    int32_t GetArrayKindID(const char16_t* name, int32_t index) override {
        return FindEventList(name) ? event_list_params::GetKindID(index) : Base::GetArrayKindID(name, index);
    }
    const char16_t* GetArrayKindName(const char16_t* name, int32_t index) override {
        return FindEventList(name) ? event_list_params::GetKindName(index)
                                   : Base::GetArrayKindName(name, index);
    }
    int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId) override {
        TRefArray<CGEvent>* list = FindEventList(name);
        return list ? event_list_params::AddElementOfKind(*list, classId)
                    : Base::AddArrayElementOfKind(name, classId);
    }

protected:
    using Base::Base;

    // The list a property name stands for, or null.
    virtual TRefArray<CGEvent>* FindEventList(const char16_t* name) = 0;
};

} // namespace DI20
