// Particle systems that a game keeps in its records and passes the device events to without
// drawing them: per slot a presence word and, when set, the system's record (type word first).
#pragma once

#include <cstdint>
#include <vector>

namespace DI20 {

class CGERenderer;
class CParticleSystem;
class CGRecordReader;
class CGRecordWriter;

// A game's particle-system slots in record order (an empty slot holds null).
using GameParticleSlots = std::vector<CParticleSystem**>;

// Writes a presence word and, for a system, its record.
void WriteGameParticles(CGRecordWriter& w, CParticleSystem* system, const char16_t* step);
// Reads a presence word and, when set, a system into *slot (the old one released) and resets it.
// A record that does not read (an unknown type word, a cut) fails r with the step.
void ReadGameParticles(CGRecordReader& r, CParticleSystem** slot, CGERenderer* renderer, bool build,
                       const char16_t* step);

void ReleaseParticles(const GameParticleSlots& slots);
// The renderer's device events and the precache passed to every present system.
void RecreateParticles(const GameParticleSlots& slots, int32_t kind);
void FreeParticles(const GameParticleSlots& slots, int32_t kind);
void BuildParticles(const GameParticleSlots& slots);

} // namespace DI20
