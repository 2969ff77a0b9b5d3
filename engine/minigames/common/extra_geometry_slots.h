// DI20::TExtraGeometrySlots: a game over Base that holds render geometries of its own beside what
// Base draws (a palette, the bars of a board), named by ExtraGeometrySlots. The renderer's device
// events and the precache reach Base first (its textures, its buttons), then every present one of
// them; TGameResourceHost, by contrast, passes them from the level object's own handling.
#pragma once

#include "engine/minigames/common/minigame_geometry.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGSndManager;

template <class Base>
class TExtraGeometrySlots : public Base {
protected:
    using Base::Base;

    // The game's own geometry slots (an empty slot holds null).
    virtual GameGeometrySlots ExtraGeometrySlots() = 0;

public:
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override {
        Base::OnRecreateResources(renderer, kind);
        RecreateGeometries(ExtraGeometrySlots(), renderer, kind);
    }
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override {
        Base::OnFreeResources(renderer, kind);
        FreeGeometries(ExtraGeometrySlots(), renderer, kind);
    }
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override {
        Base::PrecacheResources(renderer, sound);
        BuildGeometries(ExtraGeometrySlots(), renderer);
    }
};

} // namespace DI20
