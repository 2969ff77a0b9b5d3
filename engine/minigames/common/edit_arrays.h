// The array operations of the property protocol for the logic games' element lists (states,
// inputs, lights) and event lists. A class names its arrays in FindEditArray; TEditArrayHost
// answers the protocol's array operations from it and passes every other name to its base.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/minigames/common/minigame_arrays.h"

#include <cstdint>

namespace DI20 {

// One editable array: the list and its operations (type-erased over the element class).
struct SEditArray {
    void* pList = nullptr;
    int32_t (*pfnSize)(void* list) = nullptr;
    bool (*pfnGet)(void* list, int32_t index, CEditParamValue& value) = nullptr;
    bool (*pfnRemove)(void* list, int32_t index) = nullptr;
    bool (*pfnClear)(void* list) = nullptr;
    bool (*pfnSwap)(void* list, int32_t i, int32_t j) = nullptr;
    // Appends a new element of the kind; its index, or -1.
    int32_t (*pfnAdd)(void* list, int32_t kind) = nullptr;
    int32_t (*pfnKindCount)() = nullptr;
    int32_t (*pfnKindID)(int32_t index) = nullptr;
    const char16_t* (*pfnKindName)(int32_t index) = nullptr;
};

namespace edit_arrays {

// Exact comparison of property names (null names nothing).
bool SameName(const char16_t* name, const char16_t* wanted);

template <class T>
TRefArray<T>& ListOf(void* list) {
    return *static_cast<TRefArray<T>*>(list);
}

template <class T>
bool Get(void* list, int32_t index, CEditParamValue& value) {
    if (index < 0) return false;
    value.SetObject(ListOf<T>(list).GetAt(static_cast<uint32_t>(index)));
    return true;
}

template <class T>
bool Swap(void* list, int32_t i, int32_t j) {
    const int32_t n = static_cast<int32_t>(ListOf<T>(list).GetCount());
    return i >= 0 && j >= 0 && i < n && j < n &&
           ListOf<T>(list).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// A list of elements of one kind (T::kKindID, T::kKindName); a new default element is appended
// whatever kind is asked.
template <class T>
SEditArray Objects(TRefArray<T>& list) {
    SEditArray a;
    a.pList = &list;
    a.pfnSize = [](void* l) { return static_cast<int32_t>(ListOf<T>(l).GetCount()); };
    a.pfnGet = &Get<T>;
    a.pfnRemove = [](void* l, int32_t i) {
        return i >= 0 && ListOf<T>(l).RemoveRefAt(static_cast<uint32_t>(i));
    };
    a.pfnClear = [](void* l) {
        ListOf<T>(l).ReleaseAll();
        return true;
    };
    a.pfnSwap = &Swap<T>;
    a.pfnAdd = [](void* l, int32_t) { return AppendNewElement(ListOf<T>(l)); };
    a.pfnKindCount = [] { return 1; };
    a.pfnKindID = [](int32_t i) { return i == 0 ? T::kKindID : -1; };
    a.pfnKindName = [](int32_t i) -> const char16_t* { return i == 0 ? T::kKindName : nullptr; };
    return a;
}

// An event list: the event types are its kinds.
SEditArray Events(TRefArray<CGEvent>& list);

} // namespace edit_arrays

template <class Base>
class TEditArrayHost : public Base {
public:
    using Base::Base;

    int32_t GetArrayElementType(const char16_t* name) override {
        return FindEditArray(name).pList ? EPT_OBJECT : Base::GetArrayElementType(name);
    }
    int32_t GetArraySize(const char16_t* name) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnSize(a.pList) : Base::GetArraySize(name);
    }
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnGet(a.pList, index, value) : Base::GetArrayElement(name, index, value);
    }
    bool RemoveArrayElement(const char16_t* name, int32_t index) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnRemove(a.pList, index) : Base::RemoveArrayElement(name, index);
    }
    bool ClearArray(const char16_t* name) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnClear(a.pList) : Base::ClearArray(name);
    }
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnSwap(a.pList, i, j) : Base::SwapArrayElements(name, i, j);
    }
    int32_t GetArrayKindCount(const char16_t* name) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnKindCount() : Base::GetArrayKindCount(name);
    }
    int32_t GetArrayKindID(const char16_t* name, int32_t index) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnKindID(index) : Base::GetArrayKindID(name, index);
    }
    const char16_t* GetArrayKindName(const char16_t* name, int32_t index) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnKindName(index) : Base::GetArrayKindName(name, index);
    }
    int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId) override {
        const SEditArray a = FindEditArray(name);
        return a.pList ? a.pfnAdd(a.pList, classId) : Base::AddArrayElementOfKind(name, classId);
    }

protected:
    // The array a property name stands for (pList null for none).
    virtual SEditArray FindEditArray(const char16_t* name) = 0;
};

} // namespace DI20
