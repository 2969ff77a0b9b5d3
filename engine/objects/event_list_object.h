// DI20::CGEventListObject: a level object whose properties include event lists, edited through
// the array operations of the property protocol. A subclass names its lists in FindEventList; every
// other name goes to the level-object base.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGEventListObject : public CGLevelObject {
public:
    int32_t GetArrayElementType(const char16_t* name) override;
    int32_t GetArraySize(const char16_t* name) override;
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;
    bool ClearArray(const char16_t* name) override;
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;
    int32_t GetArrayKindCount(const char16_t* name) override;
    int32_t GetArrayKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetArrayKindName(const char16_t* name, int32_t index) override;
    int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId) override;

protected:
    // The list a property name stands for, or null.
    virtual TRefArray<CGEvent>* FindEventList(const char16_t* name) = 0;
};

} // namespace DI20
