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
    static bool Remove(TRefArray<T>& a, int32_t i) {
        return i >= 0 && a.RemoveRefAt(static_cast<uint32_t>(i));
    }
    static bool Swap(TRefArray<T>& a, int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && a.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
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
