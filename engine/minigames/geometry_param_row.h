// The editor row of a render-geometry member held by a game: reading gives the geometry (borrowed),
// writing holds a render geometry (class 768) with a new reference, or clears it for null; any
// other object is refused.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/objects/level_object.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

inline constexpr int32_t kRenderGeometryClassID = 768;

template <auto M>
constexpr CGParamRow MiniGameGeometryRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(kRenderGeometryClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Owner*>(self)->*M;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != kRenderGeometryClassID) return false;
            AssignRef(static_cast<Owner*>(self)->*M, static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        });
}

} // namespace DI20
