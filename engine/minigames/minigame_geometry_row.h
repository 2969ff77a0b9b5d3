// The property row of a geometry slot of a game or of one of its elements: reads the held
// geometry, and takes a render geometry (class 768) or null, holding it with a reference (a set
// releases the old geometry); an object of any other class is refused.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

inline constexpr int32_t kGameGeometryClassID = 768;

namespace minigame_rows {

// The getter of a row over a counted object member: the value takes its own reference.
template <auto M>
void GetHeldObject(CEditParams* self, void* out) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    *static_cast<CEditParams**>(out) = static_cast<Owner*>(self)->*M;
}

} // namespace minigame_rows

template <auto M>
constexpr CGParamRow GameGeometryRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(kGameGeometryClassID)
        .Get(&minigame_rows::GetHeldObject<M>)
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != kGameGeometryClassID) return false;
            AssignRef(static_cast<Owner*>(self)->*M, static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        });
}

} // namespace DI20
