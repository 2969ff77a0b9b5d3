// The particle-system fields of the games' records.
#include "engine/minigames/common/minigame_particles.h"

#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

void WriteGameParticles(CGRecordWriter& w, CParticleSystem* system, const char16_t* step) {
    w.WriteBool32(system != nullptr);
    if (!system || !w.Ok()) return;
    if (!w.GetFile() || !WriteParticleSystem(system, *w.GetFile())) w.Fail(step);
}

CParticleSystem* ReadParticleSystemField(CGRecordReader& r, CGERenderer* renderer, int32_t materialFlag,
                                         bool reset, const char16_t* step) {
    if (!r.ReadBool32() || !r.Ok()) return nullptr;
    CParticleSystem* system =
        r.GetFile() ? ReadParticleSystem(*r.GetFile(), renderer, materialFlag) : nullptr;
    if (!system) {
        r.Fail(step);
        return nullptr;
    }
    // A record that carries the run-time state keeps it: a reset would roll the born budget and the
    // emission timer again, so the level written back would differ from the one read.
    if (reset && !system->GetSaveDynamicParams()) system->Reset();
    return system;
}

void ReadGameParticles(CGRecordReader& r, TRefPtr<CParticleSystem>* slot, CGERenderer* renderer, bool build,
                       const char16_t* step) {
    *slot = nullptr;
    *slot = TRefPtr<CParticleSystem>::Adopt(ReadParticleSystemField(r, renderer, build ? 1 : 0, true, step));
}

void ReleaseParticles(const GameParticleSlots& slots) {
    for (TRefPtr<CParticleSystem>* slot : slots)
        *slot = nullptr;
}

void RecreateParticles(const GameParticleSlots& slots, int32_t kind) {
    for (TRefPtr<CParticleSystem>* slot : slots)
        if (*slot) (*slot)->OnRecreateResources(kind);
}

void FreeParticles(const GameParticleSlots& slots, int32_t kind) {
    for (TRefPtr<CParticleSystem>* slot : slots)
        if (*slot) (*slot)->OnFreeResources(kind);
}

void BuildParticles(const GameParticleSlots& slots) {
    for (TRefPtr<CParticleSystem>* slot : slots)
        if (*slot) (*slot)->CreateResources();
}

} // namespace DI20
