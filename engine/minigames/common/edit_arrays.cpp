// Event lists as editable arrays.
#include "engine/minigames/common/edit_arrays.h"

namespace DI20 {

namespace edit_arrays {

// wanted must not be null. The walk stops at the first differing character, and the names match
// only if both end there, so "row" does not match "rows". Case counts.
bool SameName(const char16_t* name, const char16_t* wanted) {
    if (!name) return false;
    while (*name && *name == *wanted) {
        ++name;
        ++wanted;
    }
    return *name == *wanted;
}

// The lambdas capture nothing, so they convert to the plain function pointers SEditArray holds.
// Each one casts the list back to a TRefArray<CGEvent>, and the event types come straight from
// event_list_params.
SEditArray Events(TRefArray<CGEvent>& list) {
    SEditArray a;
    a.pList = &list;
    a.pfnSize = [](void* l) { return event_list_params::GetSize(ListOf<CGEvent>(l)); };
    a.pfnGet = [](void* l, int32_t i, CEditParamValue& v) {
        return event_list_params::GetElement(ListOf<CGEvent>(l), i, v);
    };
    a.pfnRemove = [](void* l, int32_t i) { return event_list_params::RemoveElement(ListOf<CGEvent>(l), i); };
    a.pfnClear = [](void* l) { return event_list_params::Clear(ListOf<CGEvent>(l)); };
    a.pfnSwap = [](void* l, int32_t i, int32_t j) {
        return event_list_params::Swap(ListOf<CGEvent>(l), i, j);
    };
    a.pfnAdd = [](void* l, int32_t kind) {
        return event_list_params::AddElementOfKind(ListOf<CGEvent>(l), kind);
    };
    a.pfnKindCount = &event_list_params::GetKindCount;
    a.pfnKindID = &event_list_params::GetKindID;
    a.pfnKindName = &event_list_params::GetKindName;
    return a;
}

} // namespace edit_arrays

} // namespace DI20
