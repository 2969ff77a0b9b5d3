// The property row of an object an effect holds with a reference: the editor reads the held object
// and hands a new one to the holder's setter.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

// H keeps a T in M and holds a new one through SetM; an object of another class is handed over as
// null. `classId`: the class the editor offers for the property (0 for any).
template <class H, class T, TRefPtr<T> H::*M, void (H::*SetM)(T*)>
constexpr CGParamRow HeldObjectRow(const char16_t* name, const char16_t* caption, int32_t classId) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(classId)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = (static_cast<H*>(self)->*M).Get();
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            (static_cast<H*>(self)->*SetM)(dynamic_cast<T*>(*static_cast<CEditParams* const*>(value)));
            return true;
        });
}

} // namespace DI20
