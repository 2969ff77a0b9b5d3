// The editor's array operations on a game's counted element array (append makes a default
// element), shared by the games whose elements are edited as arrays.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

template <class T>
struct SMiniGameArrayOps {
    static bool Get(TRefArray<T>& a, int32_t i, CEditParamValue& value) {
        if (i < 0 || static_cast<uint32_t>(i) >= a.GetCount()) return false;
        value.SetObject(a.GetAt(static_cast<uint32_t>(i)));
        value.m_nType = EPT_OBJECT;
        return true;
    }
    // The new element's index, or -1.
    static int32_t Add(TRefArray<T>& a) {
        T* e = new T();
        const bool added = a.AppendRef(e);
        e->Release();
        return added ? static_cast<int32_t>(a.GetCount()) - 1 : -1;
    }
    // A new default element at i (0 to the count); false out of range.
    static bool Insert(TRefArray<T>& a, int32_t i) {
        if (i < 0 || static_cast<uint32_t>(i) > a.GetCount()) return false;
        T* e = new T();
        const bool inserted = a.InsertAt(static_cast<uint32_t>(i), e);
        e->Release();
        return inserted;
    }
    static bool Remove(TRefArray<T>& a, int32_t i) {
        return i >= 0 && a.RemoveRefAt(static_cast<uint32_t>(i));
    }
    static bool Swap(TRefArray<T>& a, int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && a.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

} // namespace DI20
