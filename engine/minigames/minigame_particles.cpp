// The particle-system fields of the games' records.
#include "engine/minigames/minigame_particles.h"

#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"

namespace DI20 {

// The presence word is always written. The record follows only for a system while the writer is
// good. A writer without a file, or a failed record, fails w with the step.
void WriteGameParticles(CGRecordWriter& w, CParticleSystem* system, const char16_t* step) {
    w.WriteBool32(system != nullptr);
    if (!system || !w.Ok()) return;
    if (!w.GetFile() || !WriteParticleSystem(system, *w.GetFile())) w.Fail(step);
}

// The old system is released first. An absent or unreadable system therefore leaves nothing held
// from before. A system that reads is reset before use.
void ReadGameParticles(CGRecordReader& r, CParticleSystem** slot, CGERenderer* renderer, bool build,
                       const char16_t* step) {
    ReleaseRef(*slot);
    if (!r.ReadBool32() || !r.Ok()) return;
    *slot = r.GetFile() ? ReadParticleSystem(*r.GetFile(), renderer, build ? 1 : 0) : nullptr;
    if (!*slot) {
        r.Fail(step);
        return;
    }
    (*slot)->Reset();
}

// Each slot, empty ones included, goes to ReleaseRef.
void ReleaseParticles(const GameParticleSlots& slots) {
    for (CParticleSystem** slot : slots)
        ReleaseRef(*slot);
}

// Null slots are skipped. The same holds for FreeParticles and BuildParticles below.
void RecreateParticles(const GameParticleSlots& slots, int32_t kind) {
    for (CParticleSystem** slot : slots)
        if (*slot) (*slot)->OnRecreateResources(kind);
}

void FreeParticles(const GameParticleSlots& slots, int32_t kind) {
    for (CParticleSystem** slot : slots)
        if (*slot) (*slot)->OnFreeResources(kind);
}

void BuildParticles(const GameParticleSlots& slots) {
    for (CParticleSystem** slot : slots)
        if (*slot) (*slot)->CreateResources();
}

} // namespace DI20
