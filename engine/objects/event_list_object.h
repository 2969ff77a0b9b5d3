// DI20::TEventListArrays<Base>: a level object whose properties include event lists, edited through
// the array operations of the property protocol. A subclass names its lists in FindEventList; every
// other name goes to Base (the level-object base, or the container for the objects that hold
// children). DI20::CGEventListObject is the form on the level-object base.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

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
    // The list a property name stands for, or null.
    virtual TRefArray<CGEvent>* FindEventList(const char16_t* name) = 0;
};

class CGEventListObject : public TEventListArrays<CGLevelObject> {};

} // namespace DI20
