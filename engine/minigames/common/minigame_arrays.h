// The editor's array operations on a game's element arrays, shared by the games whose elements are
// edited as arrays: a game names its arrays (EditArrays of the mini-game base) and the base answers
// the property protocol's array calls from them.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"

#include <cstdint>
#include <vector>

namespace DI20 {

// Appends a new default element; its index, or -1 when it cannot be held.
template <class T>
int32_t AppendNewElement(TRefArray<T>& list) {
    const auto element = TRefPtr<T>::Adopt(new T());
    return list.AppendRef(element) ? static_cast<int32_t>(list.GetCount()) - 1 : -1;
}

// Inserts a new default element at index (0 to the count); false outside that range or when it
// cannot be held.
template <class T>
bool InsertNewElement(TRefArray<T>& list, int32_t index) {
    if (index < 0 || index > static_cast<int32_t>(list.GetCount())) return false;
    const auto element = TRefPtr<T>::Adopt(new T());
    return list.InsertAt(static_cast<uint32_t>(index), element);
}

template <class T>
struct SMiniGameArrayOps {
    static bool Get(TRefArray<T>& a, int32_t i, CEditParamValue& value) {
        if (i < 0 || static_cast<uint32_t>(i) >= a.GetCount()) return false;
        value.SetObject(a.GetAt(static_cast<uint32_t>(i)));
        value.m_nType = EPT_OBJECT;
        return true;
    }
    // The new element's index, or -1.
    static int32_t Add(TRefArray<T>& a) { return AppendNewElement(a); }
    // A new default element at i (0 to the count); false out of range.
    static bool Insert(TRefArray<T>& a, int32_t i) { return InsertNewElement(a, i); }
    static bool Remove(TRefArray<T>& a, int32_t i) {
        return i >= 0 && a.RemoveRefAt(static_cast<uint32_t>(i));
    }
    static bool Swap(TRefArray<T>& a, int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && a.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

class CGGameGeometryList;

// One named array, its operations bound to its element type. Insert and Set may be null (the
// array does not take them).
struct SMiniGameArray {
    const char16_t* szName;
    void* pArray;
    int32_t (*pfnSize)(void* array);
    bool (*pfnGet)(void* array, int32_t index, CEditParamValue& value);
    int32_t (*pfnAdd)(void* array);
    bool (*pfnRemove)(void* array, int32_t index);
    void (*pfnClear)(void* array);
    bool (*pfnSwap)(void* array, int32_t i, int32_t j);
    bool (*pfnInsert)(void* array, int32_t index) = nullptr;
    bool (*pfnSet)(void* array, int32_t index, const CEditParamValue& value) = nullptr;
};

// A counted array of elements made by their default constructor.
template <class T>
SMiniGameArray MiniGameArray(const char16_t* name, TRefArray<T>& array) {
    using Ops = SMiniGameArrayOps<T>;
    return SMiniGameArray{
        name,
        &array,
        [](void* a) { return static_cast<int32_t>(static_cast<TRefArray<T>*>(a)->GetCount()); },
        [](void* a, int32_t i, CEditParamValue& v) { return Ops::Get(*static_cast<TRefArray<T>*>(a), i, v); },
        [](void* a) { return Ops::Add(*static_cast<TRefArray<T>*>(a)); },
        [](void* a, int32_t i) { return Ops::Remove(*static_cast<TRefArray<T>*>(a), i); },
        [](void* a) { static_cast<TRefArray<T>*>(a)->ReleaseItems(); },
        [](void* a, int32_t i, int32_t j) { return Ops::Swap(*static_cast<TRefArray<T>*>(a), i, j); },
        [](void* a, int32_t i) { return Ops::Insert(*static_cast<TRefArray<T>*>(a), i); },
    };
}

// The same array without insertion: the editor's insert is refused.
template <class T>
SMiniGameArray MiniGameAppendArray(const char16_t* name, TRefArray<T>& array) {
    SMiniGameArray a = MiniGameArray(name, array);
    a.pfnInsert = nullptr;
    return a;
}

// A list of render geometries (its own operations, Set included).
SMiniGameArray MiniGameArray(const char16_t* name, CGGameGeometryList& list);

// The array of that property name (exact comparison); false when none has it.
bool FindMiniGameArray(const std::vector<SMiniGameArray>& arrays, const char16_t* name, SMiniGameArray& out);

// The editor's array calls answered from the arrays the class names (EditArrays); other names go to
// the base. The mini-game base and the elements holding arrays of their own share it.
template <class Base>
class TMiniGameArrayHost : public Base {
public:
    using Base::Base;

    int32_t GetArrayElementType(const char16_t* name) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? EPT_OBJECT : Base::GetArrayElementType(name);
    }
    int32_t GetArraySize(const char16_t* name) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? a.pfnSize(a.pArray) : Base::GetArraySize(name);
    }
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override {
        SMiniGameArray a;
        if (!FindEditArray(name, a)) return Base::SetArrayElement(name, index, value);
        return a.pfnSet && a.pfnSet(a.pArray, index, value);
    }
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? a.pfnGet(a.pArray, index, value)
                                      : Base::GetArrayElement(name, index, value);
    }
    int32_t AddArrayElement(const char16_t* name) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? a.pfnAdd(a.pArray) : Base::AddArrayElement(name);
    }
    bool InsertArrayElement(const char16_t* name, int32_t index) override {
        SMiniGameArray a;
        if (!FindEditArray(name, a)) return Base::InsertArrayElement(name, index);
        return a.pfnInsert && a.pfnInsert(a.pArray, index);
    }
    bool RemoveArrayElement(const char16_t* name, int32_t index) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? a.pfnRemove(a.pArray, index) : Base::RemoveArrayElement(name, index);
    }
    bool ClearArray(const char16_t* name) override {
        SMiniGameArray a;
        if (!FindEditArray(name, a)) return Base::ClearArray(name);
        a.pfnClear(a.pArray);
        return true;
    }
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override {
        SMiniGameArray a;
        return FindEditArray(name, a) ? a.pfnSwap(a.pArray, i, j) : Base::SwapArrayElements(name, i, j);
    }

protected:
    // The element arrays the editor edits by property name (none by default).
    virtual std::vector<SMiniGameArray> EditArrays() { return {}; }
    bool FindEditArray(const char16_t* name, SMiniGameArray& out) {
        return FindMiniGameArray(EditArrays(), name, out);
    }
};

// A range over a counted array's elements, for range-for loops: for (T& item : RefItems(array)).
// The array must not change size during the loop.
template <class T>
class TRefItems {
public:
    explicit TRefItems(const TRefArray<T>& array) : m_array(array) {}
    class Iterator {
    public:
        Iterator(const TRefArray<T>& array, uint32_t i) : m_pArray(&array), m_nIndex(i) {}
        T& operator*() const { return *m_pArray->GetAt(m_nIndex); }
        Iterator& operator++() {
            ++m_nIndex;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_nIndex != other.m_nIndex; }

    private:
        const TRefArray<T>* m_pArray;
        uint32_t m_nIndex;
    };
    Iterator begin() const { return Iterator(m_array, 0); }
    Iterator end() const { return Iterator(m_array, m_array.GetCount()); }

private:
    const TRefArray<T>& m_array;
};

template <class T>
TRefItems<T> RefItems(const TRefArray<T>& array) {
    return TRefItems<T>(array);
}

} // namespace DI20
