// What the suites of the pick-and-place games with effects share: the play harness with the
// particle kinds registered, named square pieces, a one-shot particle system that dies after
// `life` seconds, and a level record's int32 located by what follows it.
#pragma once

#include <algorithm>

#include "engine/effects/general_particle_system.h"
#include "engine/render/exp_geometry_r.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace minigametest {

class CEffectGameTest : public CMiniGameTest {
protected:
    void SetUp() override {
        CMiniGameTest::SetUp();
        RegisterParticleSystemClasses();
    }
    // A square of half-width half named name, placed at (x, y) by its own matrix; one reference.
    CGExpSimpleGeometryR* Square(const char16_t* name, float x, float y, float half = 10.0f, float z = 0.0f) {
        return turningtest::Square(Renderer(), half, name, x, y, z);
    }
    // A system whose particles live `life` seconds, once; one reference.
    TRefPtr<CParticleSystem> Particles(float life = 0.2f) {
        auto* ps = new CGeneralParticleSystem(Renderer());
        ps->Emitter().m_fLifeTime = {life, life};
        ps->Emitter().m_nMaxLifeCycles = 1;
        ps->Emitter().m_nParticlesCount = 2;
        return TRefPtr<CParticleSystem>::Adopt(ps);
    }
    // The tint and alpha a geometry was last drawn with.
    static uint32_t Tint(CGExpSimpleGeometryR* g) { return g->PeekTVFGR() ? g->PeekTVFGR()->GetColor() : 0; }
    static float DrawnAlpha(CGExpSimpleGeometryR* g) {
        return g->PeekTVFGR() ? g->PeekTVFGR()->GetAlpha() : -1;
    }
    // Where the game's level record holds the presence word of the particle system in slot: the
    // first byte at which the record without it differs.
    static size_t ParticlePresenceAt(CGLevelObject& game, TRefPtr<CParticleSystem>& slot) {
        const Bytes with = Record(game);
        TRefPtr<CParticleSystem> kept = slot;
        slot.Reset();
        const Bytes without = Record(game);
        slot = kept;
        return static_cast<size_t>(std::mismatch(with.begin(), with.end(), without.begin()).first -
                                   with.begin());
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

} // namespace minigametest
