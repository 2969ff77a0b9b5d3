// The editor's array operations on a node's list of int32 indexes (graph neighbours): get and set
// an element as an int, insert a 0, remove, clear and swap; indexes out of range answer false.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

struct SMiniGameIntListOps {
    static int32_t Count(const TValueArray<int32_t>& list) { return static_cast<int32_t>(list.GetCount()); }
    static bool Get(const TValueArray<int32_t>& list, int32_t i, CEditParamValue& value) {
        if (i < 0 || i >= Count(list)) return false;
        value.m_nType = EPT_INT;
        value.m_nValue = list.GetAt(static_cast<uint32_t>(i));
        return true;
    }
    static bool Set(TValueArray<int32_t>& list, int32_t i, const CEditParamValue& value) {
        int32_t* slot = i >= 0 ? list.GetItemPtr(static_cast<uint32_t>(i)) : nullptr;
        if (!slot || value.m_nType != EPT_INT) return false;
        *slot = value.m_nValue;
        return true;
    }
    static bool Insert(TValueArray<int32_t>& list, int32_t i) {
        return i >= 0 && list.InsertAt(static_cast<uint32_t>(i), 0);
    }
    static bool Remove(TValueArray<int32_t>& list, int32_t i) {
        return i >= 0 && list.EraseAt(static_cast<uint32_t>(i));
    }
    static bool Clear(TValueArray<int32_t>& list) {
        list.FreeBuffer();
        return true;
    }
    static bool Swap(TValueArray<int32_t>& list, int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && i < Count(list) && j < Count(list) &&
               list.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
    // " -> " and each index followed by a blank.
    static const char16_t* DisplayText(const TValueArray<int32_t>& list, CGString& out) {
        out.Assign(u" -> ");
        for (int32_t i = 0; i < Count(list); ++i) {
            out.AppendInt(list.GetAt(static_cast<uint32_t>(i)));
            out.Append(u" ");
        }
        return out.GetText();
    }
};

} // namespace DI20
