// The property row of a render-geometry member (object class 768): reading answers the geometry
// held; writing holds the value's geometry with a new reference (null leaves none) and refuses any
// other object, then runs the optional hook on the owner:
//     MiniGameGeometryRow<&CGGameClockLevelObject::m_pGeomArrowHour>(u"m_pGeomArrowHour", u"Hour arrow")
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

inline constexpr int32_t kGeometryObjectClass = 768;

namespace minigame_rows {

template <auto M, auto Hook>
bool SetGeometry(CEditParams* self, const void* value) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    if (object && object->GetClassID() != kGeometryObjectClass) return false;
    auto* owner = static_cast<Owner*>(self);
    AssignRef(owner->*M, static_cast<CGExpSimpleGeometryR*>(object));
    if constexpr (Hook != nullptr) (owner->*Hook)();
    return true;
}

template <auto M>
void GetGeometry(CEditParams* self, void* out) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    *static_cast<CEditParams**>(out) = static_cast<Owner*>(self)->*M;
}

} // namespace minigame_rows

template <auto M, auto Hook = nullptr>
constexpr CGParamRow MiniGameGeometryRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(kGeometryObjectClass)
        .Get(&minigame_rows::GetGeometry<M>)
        .Set(&minigame_rows::SetGeometry<M, Hook>);
}

} // namespace DI20
