// A game's counted list of render geometries.
#include "engine/minigames/common/minigame_geometry_list.h"

#include "engine/core/ref_counter.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"

#include <utility>

namespace DI20 {

void CGGameGeometryList::Adopt(CGExpSimpleGeometryR* geometry) {
    // A null geometry is dropped, so the count does not grow.
    if (geometry) m_items.push_back(TRefPtr<CGExpSimpleGeometryR>::Adopt(geometry));
}

bool CGGameGeometryList::Get(int32_t i, CEditParamValue& value) const {
    CGExpSimpleGeometryR* geometry = Peek(i);
    if (!geometry) return false;
    value.SetObject(geometry);
    value.m_nType = EPT_OBJECT;
    return true;
}

bool CGGameGeometryList::Set(int32_t i, const CEditParamValue& value) {
    const auto object =
        TRefPtr<CEditParams>::Adopt(value.m_nType == EPT_OBJECT ? value.GetObject() : nullptr);
    // An object of another class or a negative index leaves the list as it is, yet Set still
    // reports true.
    if (object && object->GetClassID() == kGameGeometryClassID && i >= 0) {
        auto* geometry = static_cast<CGExpSimpleGeometryR*>(object.Get());
        if (i < Count()) {
            m_items[static_cast<size_t>(i)].Reset(geometry);
        } else {
            // An index at or past the end appends, without filling the gap: setting index 5 on a
            // two-element list puts the geometry at index 2.
            m_items.emplace_back(geometry);
        }
    }
    return true;
}

int32_t CGGameGeometryList::AddEmpty() {
    // The list takes the new geometry's only reference; the returned index is that of the last
    // element.
    m_items.push_back(TRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR()));
    return Count() - 1;
}

bool CGGameGeometryList::Remove(int32_t i) {
    if (i < 0 || i >= Count()) return false;
    // Erasing drops the reference and moves later elements down by one.
    m_items.erase(m_items.begin() + i);
    return true;
}

bool CGGameGeometryList::Swap(int32_t i, int32_t j) {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return false;
    std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
    return true;
}

void CGGameGeometryList::Clear() {
    // Released first to last.
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_items)
        geometry = nullptr;
    // The vector is emptied after every pointer has been nulled.
    m_items.clear();
}

void CGGameGeometryList::AppendSlots(GameGeometrySlots& slots) {
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_items)
        slots.push_back(&geometry);
}

} // namespace DI20

namespace DI20 {

SMiniGameArray MiniGameArray(const char16_t* name, CGGameGeometryList& list) {
    // The editor's array table works on a void pointer that each entry casts back to the list.
    SMiniGameArray a{
        name,
        &list,
        [](void* l) { return static_cast<CGGameGeometryList*>(l)->Count(); },
        [](void* l, int32_t i, CEditParamValue& v) { return static_cast<CGGameGeometryList*>(l)->Get(i, v); },
        [](void* l) { return static_cast<CGGameGeometryList*>(l)->AddEmpty(); },
        [](void* l, int32_t i) { return static_cast<CGGameGeometryList*>(l)->Remove(i); },
        [](void* l) { static_cast<CGGameGeometryList*>(l)->Clear(); },
        [](void* l, int32_t i, int32_t j) { return static_cast<CGGameGeometryList*>(l)->Swap(i, j); },
    };
    // The set operation is assigned after the positional initializer, apart from the other
    // operations.
    a.pfnSet = [](void* l, int32_t i, const CEditParamValue& v) {
        return static_cast<CGGameGeometryList*>(l)->Set(i, v);
    };
    return a;
}

} // namespace DI20
