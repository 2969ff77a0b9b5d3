// What the cell-matrix puzzle suites share: square tile geometries and a particle system made by
// its own writer's class, and a check that a level saved mid-game reads back restarted.
#pragma once

#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"
#include "tests/fixtures/support/param_values.h"

namespace celltest {

using namespace minigametest;

class CCellMatrixTest : public CMiniGameTest {
protected:
    void SetUp() override {
        CMiniGameTest::SetUp();
        RegisterParticleSystemClasses();
    }
    // A square tile of half-width half about its origin, built for drawing (one reference).
    CGExpSimpleGeometryR* Tile(float half = 4.0f, const char16_t* name = u"tile") {
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{-half, -half, half, half, 0.0f};
        spec.name = name;
        spec.build = true;
        return renderfix::MakeQuadGeometry(Renderer(), spec);
    }
    // Hands a new tile to a counted slot.
    void GiveTile(TRefPtr<CGExpSimpleGeometryR>& slot, float half = 4.0f) {
        slot = TRefPtr<CGExpSimpleGeometryR>::Adopt(Tile(half));
    }
    // Hands a new general particle system to a counted slot.
    void GiveParticles(TRefPtr<CParticleSystem>& slot) {
        auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, Renderer()));
        ASSERT_NE(system, nullptr);
        slot = std::move(system);
    }
    // Sets an int property (which runs what the property runs).
    void SetInt(CGLevelObject* g, const char16_t* name, int32_t value) {
        testsupport::SIntValue v(value);
        ASSERT_TRUE(g->SetParam(name, v));
    }
    // Ticks of 0.1 s until the game's move ends (at most n); the ticks taken.
    template <class T>
    int32_t Glide(T* g, int32_t n = 20) {
        int32_t ticks = 0;
        while (g->IsMoving() && ticks < n) {
            Tick(0.1f);
            ++ticks;
        }
        return ticks;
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
