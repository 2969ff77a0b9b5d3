#include "engine/objects/child_index.h"

namespace DI20 {

CGLevelObject* FindIndexedChild(CGChildIndex& index, const TRefArray<CGLevelObject>& children,
                                const char16_t* name, uint32_t required, uint32_t excluded) {
    const std::vector<uint32_t>* hits =
        index.Find(children, name, [](CGLevelObject* o) { return o ? o->GetID() : nullptr; });
    if (!hits) return nullptr;
    for (const uint32_t i : *hits) {
        CGLevelObject* child = children.GetAt(i);
        if ((child->m_nFlags & required) != required || (child->m_nFlags & excluded) != 0) continue;
        return NewRef(child);
    }
    return nullptr;
}

} // namespace DI20
