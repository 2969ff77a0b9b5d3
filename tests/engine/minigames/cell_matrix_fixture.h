// What the cell-matrix puzzle suites share: square tile geometries and a particle system made by
// its own writer's class, and a check that a level saved mid-game reads back restarted.
#pragma once

#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace celltest {

using namespace minigametest;

class CCellMatrixTest : public CMiniGameTest {
protected:
    void SetUp() override {
        CMiniGameTest::SetUp();
        RegisterParticleSystemClasses();
    }
    // A square tile of half-width half about its origin (one reference).
    CGExpSimpleGeometryR* Tile(float half = 4.0f, const char16_t* name = u"tile") {
        return turningtest::Square(Renderer(), half, name);
    }
    // Hands a new tile to a counted slot.
    void GiveTile(CGExpSimpleGeometryR*& slot, float half = 4.0f) {
        CGExpSimpleGeometryR* tile = Tile(half);
        AssignRef(slot, tile);
        ReleaseRef(tile);
    }
    // Hands a new general particle system to a counted slot.
    void GiveParticles(CParticleSystem*& slot) {
        CParticleSystem* system = CreateParticleSystem(EPST_GENERAL, Renderer());
        ASSERT_NE(system, nullptr);
        AssignRef(slot, system);
        ReleaseRef(system);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }

    // Saves the level and reads it back as a saved game: the object of that ID reads back to
    // the record given (null: not compared), and the read level writes itself back unchanged;
    // answers the object in the read level.
    template <class T>
    T* ReloadSaved(const Bytes* expected, const char16_t* id) {
        if (!ReadBack(SaveLevel(*level))) {
            ADD_FAILURE() << "the saved level does not read";
            return nullptr;
        }
        CGLevelObject* back = FindBack(id);
        if (!back) return nullptr;
        if (expected) {
            EXPECT_EQ(Record(*back), *expected) << "the saved game does not read back restarted";
        }
        const Bytes first = SaveLevel(*m_back);
        if (!ReadBack(first)) return nullptr;
        EXPECT_EQ(SaveLevel(*m_back), first) << "the read level writes other bytes";
        return static_cast<T*>(FindBack(id));
    }
};

} // namespace celltest
