// The ID look-up of a frame's or container's children through a name index: the first child in
// array order whose ID equals name and whose flags hold every required bit and no excluded one.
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
// The child (borrowed) from index as UpdateChildIndex left it, or null.
CGLevelObject* PeekIndexedChild(const CGChildIndex& index, const CGHashedName& name, uint32_t required,
                                uint32_t excluded);

} // namespace DI20
