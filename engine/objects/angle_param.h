// Property rows of an angle the object keeps in radians and the editor shows in degrees:
// ParamRow(...).Get(&GetDegreesParam<&C::m_fAngleZ>).Set(&SetDegreesParam<&C::m_fAngleZ>).
#pragma once

#include "engine/core/param_rows.h"

namespace DI20 {

inline constexpr float kParamRadToDeg = 57.29578f;
inline constexpr float kParamDegToRad = 0.017453292f;

template <auto M>
void GetDegreesParam(CEditParams* self, void* out) {
    *static_cast<float*>(out) =
        *static_cast<float*>(param_rows_detail::MemberAddress<M>(self)) * kParamRadToDeg;
}

template <auto M>
bool SetDegreesParam(CEditParams* self, const void* value) {
    *static_cast<float*>(param_rows_detail::MemberAddress<M>(self)) =
        *static_cast<const float*>(value) * kParamDegToRad;
    return true;
}

} // namespace DI20
