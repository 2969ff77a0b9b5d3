// Event lists as property arrays.
#include "engine/objects/event_list_object.h"

#include "engine/events/event_array.h"

namespace DI20 {

// Every array method below dispatches the same way: a name that FindEventList resolves is served
// by the event_list_params helpers on that list, and any other name goes to the CGLevelObject
// base. An event list therefore hides any base array of the same name. Its elements report
// EPT_OBJECT.
int32_t CGEventListObject::GetArrayElementType(const char16_t* name) {
    return FindEventList(name) ? EPT_OBJECT : CGLevelObject::GetArrayElementType(name);
}

// The list found by name is looked up once and passed to the helper, so the helper never repeats
// the name lookup.
int32_t CGEventListObject::GetArraySize(const char16_t* name) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::GetSize(*list) : CGLevelObject::GetArraySize(name);
}

bool CGEventListObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::GetElement(*list, index, value)
                : CGLevelObject::GetArrayElement(name, index, value);
}

bool CGEventListObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::RemoveElement(*list, index)
                : CGLevelObject::RemoveArrayElement(name, index);
}

bool CGEventListObject::ClearArray(const char16_t* name) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::Clear(*list) : CGLevelObject::ClearArray(name);
}

bool CGEventListObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::Swap(*list, i, j) : CGLevelObject::SwapArrayElements(name, i, j);
}

// The kinds offered for new elements do not depend on which event list is named: only the list's
// presence is checked, and the index goes to event_list_params unchanged.
int32_t CGEventListObject::GetArrayKindCount(const char16_t* name) {
    return FindEventList(name) ? event_list_params::GetKindCount() : CGLevelObject::GetArrayKindCount(name);
}

int32_t CGEventListObject::GetArrayKindID(const char16_t* name, int32_t index) {
    return FindEventList(name) ? event_list_params::GetKindID(index)
                               : CGLevelObject::GetArrayKindID(name, index);
}

const char16_t* CGEventListObject::GetArrayKindName(const char16_t* name, int32_t index) {
    return FindEventList(name) ? event_list_params::GetKindName(index)
                               : CGLevelObject::GetArrayKindName(name, index);
}

// The result is whatever event_list_params::AddElementOfKind returns for the found list; this
// method adds no check of classId before passing it on.
int32_t CGEventListObject::AddArrayElementOfKind(const char16_t* name, int32_t classId) {
    TRefArray<CGEvent>* list = FindEventList(name);
    return list ? event_list_params::AddElementOfKind(*list, classId)
                : CGLevelObject::AddArrayElementOfKind(name, classId);
}

} // namespace DI20
