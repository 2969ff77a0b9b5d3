// The property row of an angle shown in degrees and stored in radians; the second form runs a
// member of the game after a set (a new layout).
#pragma once

#include "engine/core/param_rows.h"

namespace DI20 {

inline constexpr float kMiniGameRadToDeg = 57.29578f;
inline constexpr float kMiniGameDegToRad = 0.017453292f;

template <auto M, auto F = nullptr>
constexpr CGParamRow MiniGameDegreesRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_FLOAT, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<Owner*>(self)->*M * kMiniGameRadToDeg;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto* owner = static_cast<Owner*>(self);
            owner->*M = *static_cast<const float*>(value) * kMiniGameDegToRad;
            if constexpr (F != nullptr) (owner->*F)();
            return true;
        });
}

} // namespace DI20
