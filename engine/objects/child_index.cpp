#include "engine/objects/child_index.h"

namespace DI20 {

CGLevelObject* FindIndexedChild(CGChildIndex& index, const TRefArray<CGLevelObject>& children,
                                const char16_t* name, uint32_t required, uint32_t excluded) {
    if (!name || !name[0]) return nullptr;
    UpdateChildIndex(index, children);
    return NewRef(PeekIndexedChild(index, CGHashedName(name), required, excluded));
}

void UpdateChildIndex(CGChildIndex& index, const TRefArray<CGLevelObject>& children) {
    index.Update(children, [](CGLevelObject* o) { return o ? o->GetID() : nullptr; });
}

CGLevelObject* PeekIndexedChild(const CGChildIndex& index, const CGHashedName& name, uint32_t required,
                                uint32_t excluded) {
    const std::vector<CGLevelObject*>* hits = index.FindUpdated(name);
    if (!hits) return nullptr;
    for (CGLevelObject* child : *hits) {
        if ((child->m_nFlags & required) != required || (child->m_nFlags & excluded) != 0) continue;
        return child;
    }
    return nullptr;
}

} // namespace DI20
