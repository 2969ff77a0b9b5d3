// The geometry-drawn games' device events and state streams.
#include "engine/minigames/common/geometry_game_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

// The base's device event runs first; then the slots GeometrySlots names are handed to
// RecreateGeometries for the same resource kind. GeometrySlots is asked afresh on each call, so a
// slot filled since the last call is included.
void CGGeometryGameLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries(GeometrySlots(), renderer, kind);
}

// This mirrors OnRecreateResources. The base frees its resources before the slots' geometries are
// freed for that kind.
void CGGeometryGameLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries(GeometrySlots(), renderer, kind);
}

void CGGeometryGameLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    // The geometries are built only after the base has precached.
    BuildGeometries(GeometrySlots(), renderer);
}

void CGGeometryGameLevelObject::ReleaseGeometries() {
    // GeometrySlots hands out pointers to the game's own members, so writing null through each one
    // empties the game's fields themselves.
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        *slot = nullptr;
}

bool CGGeometryGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The && skips the geometry stream when the base fails. The base writes the second stream's
    // version word first, so the geometries follow that word.
    return CGMiniGameLevelObject::SaveState(main, second) &&
           WriteGeometryStream(second, RecordNames().szSaveState, GeometrySlots(), u"geometry");
}

bool CGGeometryGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                          CGSndManager* sound, int32_t flag) {
    // The read follows the write order. flag != 0 is passed on as a bool, and a failed base read
    // or a failed geometry read answers false.
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag) ||
        !ReadGeometryStream(second, RecordNames().szLoadState, GeometrySlots(), renderer, flag != 0,
                            u"geometry"))
        return false;
    // The hook runs only after both reads succeeded and only when a second stream was open.
    if (second && second->IsOpen()) OnStateGeometriesRead();
    return true;
}

} // namespace DI20
