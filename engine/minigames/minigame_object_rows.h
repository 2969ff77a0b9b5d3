// Property rows for the objects a game holds with a counted reference: a render geometry (class
// 768) or a particle system. Reading gives the object (the value takes its own reference);
// setting releases the held one and holds the value's object, or nothing for a value without
// one; an object of another kind is refused.
//     MiniGameGeometryRow<&CGXInvertPuzzleLevelObject::m_pGeomPopTile>(u"m_pGeomPopTile", u"Pop Tile"),
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

namespace minigame_rows {

template <auto M>
using HolderOf = typename param_rows_detail::TMemberOf<decltype(M)>::Class;

template <auto M>
void GetHeldObject(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<HolderOf<M>*>(self)->*M;
}

template <auto M>
bool SetHeldGeometry(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    if (object && object->GetClassID() != 768) return false;
    AssignRef(static_cast<HolderOf<M>*>(self)->*M, static_cast<CGExpSimpleGeometryR*>(object));
    return true;
}

template <auto M>
bool SetHeldParticles(CEditParams* self, const void* value) {
    CEditParams* object = *static_cast<CEditParams* const*>(value);
    auto* system = dynamic_cast<CParticleSystem*>(object);
    if (object && !system) return false;
    AssignRef(static_cast<HolderOf<M>*>(self)->*M, system);
    return true;
}

} // namespace minigame_rows

template <auto M>
constexpr CGParamRow MiniGameGeometryRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(768)
        .Get(&minigame_rows::GetHeldObject<M>)
        .Set(&minigame_rows::SetHeldGeometry<M>);
}

template <auto M>
constexpr CGParamRow MiniGameParticlesRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(1)
        .Get(&minigame_rows::GetHeldObject<M>)
        .Set(&minigame_rows::SetHeldParticles<M>);
}

} // namespace DI20
