// DI20::CGGeometryGameLevelObject: what the geometry-drawn games share over the family's base.
// Their pieces are render geometries of their own, named by GeometrySlots in record order: the
// renderer's device events and the precache reach every present geometry, and the state record
// carries the geometries in its second stream after its version word (per slot a presence word
// and the geometry record).
#pragma once

#include "engine/minigames/common/mini_game.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGGeometryGameLevelObject : public CGMiniGameLevelObject {
public:
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

protected:
    using CGMiniGameLevelObject::CGMiniGameLevelObject;

    // The game's geometry slots in record order (an empty slot holds null).
    virtual std::vector<TRefPtr<CGExpSimpleGeometryR>*> GeometrySlots() = 0;
    // Releases every geometry the slots hold.
    void ReleaseGeometries();
    // After the state record's geometries were read.
    virtual void OnStateGeometriesRead() {}
};

} // namespace DI20
