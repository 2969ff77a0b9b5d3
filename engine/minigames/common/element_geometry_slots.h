// The geometry slots of a game's element list: every element's own slots (E::Geometries()),
// element by element, after the slots the game names first (its own geometries, when it has any).
// The list holds no null element.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <cstdint>

namespace DI20 {

template <class E>
GameGeometrySlots ElementGeometrySlots(const TRefArray<E>& elements, GameGeometrySlots slots = {}) {
    for (uint32_t i = 0; i < elements.GetCount(); ++i)
        for (TRefPtr<CGExpSimpleGeometryR>* slot : elements.GetAt(i)->Geometries())
            slots.push_back(slot);
    return slots;
}

} // namespace DI20
