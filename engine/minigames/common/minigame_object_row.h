// The property row of a counted object member (raw or TRefPtr) of a game or of one of its
// elements: reads the held object, and takes an object the row accepts or null, holding it with a
// reference (a set releases the old one); any other object is refused. By default the row accepts
// objects of the member's type.
#pragma once

#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

// The editor object class of a particle system.
inline constexpr int32_t kParticleSystemObjectClass = 1;

namespace minigame_rows {

template <auto M>
using MemberType = typename param_rows_detail::TMemberOf<decltype(M)>::Type;

template <class T>
CEditParams* PeekObject(T* p) {
    return p;
}
template <class T>
CEditParams* PeekObject(const TRefPtr<T>& p) {
    return p.Get();
}
template <class T>
void HoldObject(T*& slot, CEditParams* object) {
    AssignRef(slot, static_cast<T*>(object));
}
template <class T>
void HoldObject(TRefPtr<T>& slot, CEditParams* object) {
    slot.Reset(static_cast<T*>(object));
}
template <class T>
struct TPointee;
template <class T>
struct TPointee<T*> {
    using Type = T;
};
template <class T>
struct TPointee<TRefPtr<T>> {
    using Type = T;
};
template <auto M>
using Pointee = typename TPointee<MemberType<M>>::Type;

// An object of the class T (or derived from it).
template <class T>
bool IsOfType(CEditParams* object) {
    return dynamic_cast<T*>(object) != nullptr;
}
// An object that answers the editor class id.
template <int32_t classId>
bool HasClassID(CEditParams* object) {
    return object->GetClassID() == classId;
}

// The getter of a row over a counted object member: the value takes its own reference.
template <auto M>
void GetHeldObject(CEditParams* self, void* out) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    *static_cast<CEditParams**>(out) = PeekObject(static_cast<Owner*>(self)->*M);
}

} // namespace minigame_rows

template <auto M, int32_t classId,
          bool (*Accepts)(CEditParams*) = &minigame_rows::IsOfType<minigame_rows::Pointee<M>>>
constexpr CGParamRow MiniGameObjectRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(classId)
        .Get(&minigame_rows::GetHeldObject<M>)
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && !Accepts(object)) return false;
            minigame_rows::HoldObject(static_cast<Owner*>(self)->*M, object);
            return true;
        });
}

} // namespace DI20
