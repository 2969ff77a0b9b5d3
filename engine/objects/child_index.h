// The ID look-up of a frame's or container's children through a name index: the first child in
// array order whose ID equals name and whose flags hold every required bit and no excluded one. Also
// the place of one child (an object, a frame, a target) in its list.
#pragma once

#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

namespace DI20 {

using CGChildIndex = TNameIndex<CGLevelObject>;

// The child with a new reference, or null.
CGLevelObject* FindIndexedChild(CGChildIndex& index, const TRefArray<CGLevelObject>& children,
                                const char16_t* name, uint32_t required, uint32_t excluded);

// Brings index up to date with children.
void UpdateChildIndex(CGChildIndex& index, const TRefArray<CGLevelObject>& children);
// The child (borrowed) from index as UpdateChildIndex left it, or null. Inline: the logic VM makes
// thousands of these look-ups a tick.
inline CGLevelObject* PeekIndexedChild(const CGChildIndex& index, const CGHashedName& name, uint32_t required,
                                       uint32_t excluded) {
    const std::vector<CGLevelObject*>* hits = index.FindUpdated(name);
    if (!hits) return nullptr;
    for (CGLevelObject* child : *hits) {
        if ((child->m_nFlags & required) == required && (child->m_nFlags & excluded) == 0) return child;
    }
    return nullptr;
}

// The index of item in list (compared by address), -1 for null or absent.
template <class T>
int32_t IndexOfRef(const TRefArray<T>& list, const T* item) {
    if (!item) return -1;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list.GetAt(i) == item) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace DI20
