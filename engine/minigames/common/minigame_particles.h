// Particle systems that a game keeps in its records and passes the device events to without
// drawing them: per slot a presence word and, when set, the system's record (type word first).
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/minigame_object_row.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGERenderer;
class CGRecordReader;
class CGRecordWriter;

// A game's particle-system slots in record order (an empty slot holds null).
using GameParticleSlots = std::vector<TRefPtr<CParticleSystem>*>;

// Writes a presence word and, for a system, its record.
void WriteGameParticles(CGRecordWriter& w, CParticleSystem* system, const char16_t* step);
// Reads a presence word and, when set, a system's record: the system with one reference (reset
// when asked, unless the record carries the system's run-time state), or null when absent. A record that does
// not read (an unknown type word, a cut) fails r with the step: records carry no lengths, so nothing after it
// could be read.
CParticleSystem* ReadParticleSystemField(CGRecordReader& r, CGERenderer* renderer, int32_t materialFlag,
                                         bool reset, const char16_t* step);
// Reads a presence word and, when set, a system into *slot (the old one released) and resets it.
// A record that does not read (an unknown type word, a cut) fails r with the step.
void ReadGameParticles(CGRecordReader& r, TRefPtr<CParticleSystem>* slot, CGERenderer* renderer, bool build,
                       const char16_t* step);
// The same field of the games that name no step: "particle system".
inline void WriteGameEffect(CGRecordWriter& w, CParticleSystem* system) {
    WriteGameParticles(w, system, u"particle system");
}
// The system read (one reference; reset when asked), or null when absent or unreadable.
inline CParticleSystem* ReadGameEffect(CGRecordReader& r, CGERenderer* renderer, bool build, bool reset) {
    return ReadParticleSystemField(r, renderer, build ? 1 : 0, reset, u"particle system");
}

void ReleaseParticles(const GameParticleSlots& slots);
// The renderer's device events and the precache passed to every present system.
void RecreateParticles(const GameParticleSlots& slots, int32_t kind);
void FreeParticles(const GameParticleSlots& slots, int32_t kind);
void BuildParticles(const GameParticleSlots& slots);

// The property row of a particle-system slot: reads the held system, and takes a particle system or
// null, holding it with a reference (a set releases the old one); any other object is refused.
template <auto M>
constexpr CGParamRow MiniGameParticlesRow(const char16_t* name, const char16_t* caption) {
    return MiniGameObjectRow<M, kParticleSystemObjectClass>(name, caption);
}

} // namespace DI20
