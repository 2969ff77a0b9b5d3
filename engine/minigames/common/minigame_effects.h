// What the mini-games with effects share: the particle-system and sprite-animation fields of their
// records (a presence word, then the record), the one-shot copies they start where a piece lands
// and the group key of named geometries.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/effects/sprite_animation.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/objects/level_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;
class CGRecordReader;
class CGRecordWriter;
class CGFile;
class CGSndManager;

// Reads a presence word and, when set, a particle system into slot (reset at once); see
// ReadParticleSystemField (the field is written by WriteGameParticles).
bool ReadGameParticleSystem(CGRecordReader& r, TRefPtr<CParticleSystem>& slot, CGERenderer* renderer,
                            int32_t materialFlag, const char16_t* step);

// A state record's second stream after its version word: each particle system behind its presence
// word, then each geometry slot behind its presence word. Nothing without an open stream.
bool WriteEffectStream(CGFile* second, const char16_t* method, const std::vector<CParticleSystem*>& systems,
                       const std::vector<TRefPtr<CGExpSimpleGeometryR>*>& geometries);
bool ReadEffectStream(CGFile* second, const char16_t* method,
                      const std::vector<TRefPtr<CParticleSystem>*>& systems,
                      const std::vector<TRefPtr<CGExpSimpleGeometryR>*>& geometries, CGERenderer* renderer,
                      int32_t flag);

// A copy of the prototype (nothing for null) running once at pos, unnamed and not kept alive.
void SpawnParticleCopy(CGPSInstanceArray& running, CParticleSystem* prototype, const CGVec3& pos);
// A copy of the animation (nothing for null) playing cycles times at pos.
void SpawnSpriteAnimCopy(CGRunningSpriteAnimList& running, CGSpriteAnimation* prototype, const CGVec3& pos,
                         int32_t cycles);
// The device events and the precache passed to a prototype (null allowed).
void ParticleSystemResources(CParticleSystem* system, int32_t kind, bool create);
void SpriteAnimResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind, bool create);

// A game's device resources: its geometries, particle prototypes (null allowed) and running copies.
struct SGameResources {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> geometries;
    std::vector<CParticleSystem*> prototypes;
    std::vector<CGPSInstanceArray*> running;
};
enum class EGameResourceStep {
    Precache,
    Recreate,
    Free
};
// The precache or the renderer's device event passed to every one of them.
void PassGameResources(const SGameResources& resources, CGERenderer* renderer, int32_t kind,
                       EGameResourceStep step);
// The same for sprite animations (null allowed).
void PassSpriteAnimResources(const std::vector<CGSpriteAnimation*>& animations, CGERenderer* renderer,
                             int32_t kind, EGameResourceStep step);

// A game whose precache and device events reach the resources it names (Resources).
template <class Base>
class TGameResourceHost : public Base {
public:
    using Base::Base;

    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override {
        CGLevelObject::OnRecreateResources(renderer, kind);
        PassResources(renderer, kind, EGameResourceStep::Recreate);
    }
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override {
        CGLevelObject::OnFreeResources(renderer, kind);
        PassResources(renderer, kind, EGameResourceStep::Free);
    }
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override {
        CGLevelObject::PrecacheResources(renderer, sound);
        PassResources(renderer, 0, EGameResourceStep::Precache);
    }

protected:
    virtual SGameResources Resources() { return SGameResources{}; }
    // The step passed on; a game with resources beyond those Resources names adds its own.
    virtual void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) {
        PassGameResources(Resources(), renderer, kind, step);
    }
};

// The name up to its last underscore (a name without one stays whole); empty for null.
std::u16string GeometryGroupKey(const char16_t* name);
// The union of the geometries' own bounding rectangles (the first present one gives the depth),
// moved by offset; all 0 moved by offset without any.
CGRect GeometriesBounds(const std::vector<CGExpSimpleGeometryR*>& geometries, const CGVec3& offset);
// The first geometry that holds the point (x, y) minus offset, or -1; null entries are skipped.
int32_t FindGeometryAt(const std::vector<CGExpSimpleGeometryR*>& geometries, const CGVec3& offset, float x,
                       float y);
// The translation of the geometry's own matrix: where its local origin stands.
CGVec3 GeometryOrigin(CGExpSimpleGeometryR* geometry);
// The centre of the geometry's own bounding rectangle at depth z; (0, 0, 0) without a geometry.
CGVec3 GeometryCentre(CGExpSimpleGeometryR* geometry, float z);

} // namespace DI20
