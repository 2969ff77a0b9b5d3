// The mini-games' particle-system and sprite-animation slots and their one-shot copies.
#include "engine/minigames/common/minigame_effects.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"

#include <algorithm>

namespace DI20 {

// Empties the slot before reading, so a failed read leaves it null rather than holding the
// previous system; on success the slot adopts the system the field reader returned.
bool ReadGameParticleSystem(CGRecordReader& r, TRefPtr<CParticleSystem>& slot, CGERenderer* renderer,
                            int32_t materialFlag, const char16_t* step) {
    slot.Reset();
    CParticleSystem* system = ReadParticleSystemField(r, renderer, materialFlag, true, step);
    if (!system) return false;
    slot = TRefPtr<CParticleSystem>::Adopt(system);
    return true;
}

// The particle systems go into one state stream, then the geometries into a second; the && stops
// before the geometry stream when the first write fails. ReadEffectStream must read in this same
// order.
bool WriteEffectStream(CGFile* second, const char16_t* method, const std::vector<CParticleSystem*>& systems,
                       const std::vector<TRefPtr<CGExpSimpleGeometryR>*>& geometries) {
    return WriteStateStream(second, method,
                            [&](CGRecordWriter& w) {
                                for (CParticleSystem* system : systems)
                                    WriteGameParticles(w, system, u"particle effect");
                            }) &&
           WriteGeometryStream(second, method, geometries, u"geometry");
}

// Mirrors WriteEffectStream. Inside the stream each system's read result is ignored, so a system
// that fails to read leaves its own slot empty while the rest still read. A nonzero flag also asks
// the geometry stream to make resources.
bool ReadEffectStream(CGFile* second, const char16_t* method,
                      const std::vector<TRefPtr<CParticleSystem>*>& systems,
                      const std::vector<TRefPtr<CGExpSimpleGeometryR>*>& geometries, CGERenderer* renderer,
                      int32_t flag) {
    return ReadStateStream(second, method,
                           [&](CGRecordReader& r) {
                               for (TRefPtr<CParticleSystem>* system : systems)
                                   ReadGameParticleSystem(r, *system, renderer, flag, u"particle effect");
                           }) &&
           ReadGeometryStream(second, method, geometries, renderer, flag != 0, u"geometry");
}

// The running array gets a clone, so the prototype itself is never played and can spawn again; a
// null prototype or a failed clone adds nothing.
void SpawnParticleCopy(CGPSInstanceArray& running, CParticleSystem* prototype, const CGVec3& pos) {
    if (!prototype) return;
    auto copy = TRefPtr<CParticleSystem>::Adopt(prototype->Clone());
    if (copy) running.Add(copy, pos, nullptr, false);
}

// Same as SpawnParticleCopy for a sprite animation, which runs for the given number of cycles.
void SpawnSpriteAnimCopy(CGRunningSpriteAnimList& running, CGSpriteAnimation* prototype, const CGVec3& pos,
                         int32_t cycles) {
    if (!prototype) return;
    auto copy = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(prototype));
    if (copy) AddRunningSpriteAnimation(copy.Get(), running, pos, cycles);
}

// create true recreates the system's resources of that kind, false frees them; null is ignored.
void ParticleSystemResources(CParticleSystem* system, int32_t kind, bool create) {
    if (!system) return;
    if (create) {
        system->OnRecreateResources(kind);
    } else {
        system->OnFreeResources(kind);
    }
}

void SpriteAnimResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind, bool create) {
    if (!animation) return;
    if (create) {
        SpriteAnimationOnRecreateResources(animation, renderer, kind);
    } else {
        SpriteAnimationOnFreeResources(animation, renderer, kind);
    }
}

// Precache builds the geometries and creates resources on each non-null prototype and each running
// array; Recreate and Free pass the resource kind to all three groups. Entries of running are used
// as they stand, so each must point to an array.
void PassGameResources(const SGameResources& resources, CGERenderer* renderer, int32_t kind,
                       EGameResourceStep step) {
    switch (step) {
        case EGameResourceStep::Precache:
            BuildGeometries(resources.geometries, renderer);
            break;
        case EGameResourceStep::Recreate:
            RecreateGeometries(resources.geometries, renderer, kind);
            break;
        case EGameResourceStep::Free:
            FreeGeometries(resources.geometries, renderer, kind);
            break;
    }
    for (CParticleSystem* system : resources.prototypes) {
        if (system && step == EGameResourceStep::Precache) system->CreateResources();
        if (step != EGameResourceStep::Precache)
            ParticleSystemResources(system, kind, step == EGameResourceStep::Recreate);
    }
    for (CGPSInstanceArray* running : resources.running) {
        if (step == EGameResourceStep::Precache) running->CreateResources();
        if (step == EGameResourceStep::Recreate) running->OnRecreateResources(kind);
        if (step == EGameResourceStep::Free) running->OnFreeResources(kind);
    }
}

// Same steps as PassGameResources, applied to each non-null animation.
void PassSpriteAnimResources(const std::vector<CGSpriteAnimation*>& animations, CGERenderer* renderer,
                             int32_t kind, EGameResourceStep step) {
    for (CGSpriteAnimation* animation : animations) {
        if (animation && step == EGameResourceStep::Precache)
            SpriteAnimationCreateResources(animation, renderer);
        if (step != EGameResourceStep::Precache)
            SpriteAnimResources(animation, renderer, kind, step == EGameResourceStep::Recreate);
    }
}

// Cuts the name at its last underscore, so "tile_12" and "tile_3" share the key "tile" and "a_b_3"
// gives "a_b"; a name without an underscore is its own key, and null gives an empty key.
std::u16string GeometryGroupKey(const char16_t* name) {
    std::u16string key = name ? name : u"";
    const size_t cut = key.rfind(u'_');
    if (cut != std::u16string::npos) key.resize(cut);
    return key;
}

// Merges the bounding rects of the geometries that report one, starting from the first, then moves
// the result by offset. z comes from the first rect only. With none, the zero rect is just moved,
// e.g. offset (10, 20, 0) gives (10, 20, 10, 20).
CGRect GeometriesBounds(const std::vector<CGExpSimpleGeometryR*>& geometries, const CGVec3& offset) {
    bool first = true;
    CGRect all{};
    for (CGExpSimpleGeometryR* g : geometries) {
        CGRect rc{};
        if (!g || !g->GetBoundingRect(rc)) continue;
        if (first) {
            all = rc;
            first = false;
            continue;
        }
        all.left = std::min(all.left, rc.left);
        all.top = std::min(all.top, rc.top);
        all.right = std::max(all.right, rc.right);
        all.bottom = std::max(all.bottom, rc.bottom);
    }
    return CGRect{all.left + offset.x, all.top + offset.y, all.right + offset.x, all.bottom + offset.y,
                  all.z + offset.z};
}

// The point is moved into the geometries' space first: with offset (100, 50), the point (130, 70)
// is tested as (30, 20). Answers the first index in vector order that holds it, or -1.
int32_t FindGeometryAt(const std::vector<CGExpSimpleGeometryR*>& geometries, const CGVec3& offset, float x,
                       float y) {
    for (size_t i = 0; i < geometries.size(); ++i) {
        float depth = 0.0f;
        if (geometries[i] && geometries[i]->HitTest(x - offset.x, y - offset.y, &depth))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The translation row of the world matrix; geometry must not be null.
CGVec3 GeometryOrigin(CGExpSimpleGeometryR* geometry) {
    const CGMatrix& m = geometry->m_mtrxWorld;
    return CGVec3{m.At(3, 0), m.At(3, 1), m.At(3, 2)};
}

// With the rect (10, 20, 30, 60) this gives (20, 40, z); null or no rect gives the zero vector.
CGVec3 GeometryCentre(CGExpSimpleGeometryR* geometry, float z) {
    CGRect rc{};
    if (!geometry || !geometry->GetBoundingRect(rc)) return CGVec3{};
    return CGVec3{(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f, z};
}

} // namespace DI20
