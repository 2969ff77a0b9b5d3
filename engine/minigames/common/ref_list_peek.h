// The borrowed element of a game's reference list (palettes, controls, bottles) by a signed index,
// for the games' accessors.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

// The element at i, borrowed; null below 0, past the end or for an empty place.
template <class T>
T* PeekListItem(const TRefArray<T>& list, int32_t i) {
    return i >= 0 ? list.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

} // namespace DI20
