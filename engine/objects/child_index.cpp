/*
 * Looks children up by ID: the index is refreshed from the current array, then the first match by
 * flags is returned with a new reference.
 */
#include "engine/objects/child_index.h"

namespace DI20 {

CGLevelObject* FindIndexedChild(CGChildIndex& index, const TRefArray<CGLevelObject>& children,
                                const char16_t* name, uint32_t required, uint32_t excluded) {
    // A null or empty name matches nothing, and the index is left as it was.
    if (!name || !name[0]) return nullptr;
    UpdateChildIndex(index, children);
    return NewRef(PeekIndexedChild(index, CGHashedName(name), required, excluded));
}

void UpdateChildIndex(CGChildIndex& index, const TRefArray<CGLevelObject>& children) {
    index.Update(children, [](CGLevelObject* o) { return o ? o->GetID() : nullptr; });
}

} // namespace DI20
