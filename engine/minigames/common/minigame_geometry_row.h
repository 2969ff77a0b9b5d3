// The property row of a geometry slot of a game or of one of its elements: reads the held
// geometry, and takes a render geometry (class 768) or null, holding it with a reference (a set
// releases the old geometry); an object of any other class is refused.
#pragma once

#include "engine/minigames/common/minigame_object_row.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

inline constexpr int32_t kGameGeometryClassID = CGExpSimpleGeometryR::kClassID;

template <auto M>
constexpr CGParamRow GameGeometryRow(const char16_t* name, const char16_t* caption) {
    return MiniGameObjectRow<M, kGameGeometryClassID, &minigame_rows::HasClassID<kGameGeometryClassID>>(
        name, caption);
}

} // namespace DI20
