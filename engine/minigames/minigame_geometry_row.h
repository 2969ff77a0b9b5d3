// The property row of a geometry slot of a game or of one of its elements: reads the held geometry, and takes
// a render geometry (class 768) or null, holding it with a reference; any other object is refused.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/minigames/mini_game.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

template <auto M>
constexpr CGParamRow MiniGameGeometryRow(const char16_t* name, const char16_t* caption) {
    using Game = minigame_rows::ClassOf<M>;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(768)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->*M;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != 768) return false;
            AssignRef(static_cast<Game*>(self)->*M, static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        });
}

} // namespace DI20
