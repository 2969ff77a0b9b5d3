// The parts of a game's record that a level record and a state record write differently: a flag
// (four bytes in a level record, one in a state record) and the geometries and particle systems
// that only a level record carries (a state record keeps its objects in the second stream).
#pragma once

#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_particles.h"

namespace DI20 {

class CGERenderer;
class CGRecordReader;
class CGRecordWriter;

void WriteRecordFlag(CGRecordWriter& w, bool state, bool value);
bool ReadRecordFlag(CGRecordReader& r, bool state);

// In a level record, each slot's presence word and record in order (a slot that does not read
// fails r with the step and ends the list); nothing in a state record.
void WriteLevelGeometries(CGRecordWriter& w, bool state, const GameGeometrySlots& slots,
                          const char16_t* step = u"geometry");
void ReadLevelGeometries(CGRecordReader& r, bool state, const GameGeometrySlots& slots, CGERenderer* renderer,
                         bool build, const char16_t* step = u"geometry");
// The same for particle systems, with the step "particle system".
void WriteLevelParticles(CGRecordWriter& w, bool state, const GameParticleSlots& slots);
void ReadLevelParticles(CGRecordReader& r, bool state, const GameParticleSlots& slots, CGERenderer* renderer,
                        bool build);

} // namespace DI20
