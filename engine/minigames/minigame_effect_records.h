// The optional particle-system field of the mini-games' records: a presence
// word (written as 1) and, when present, the object's own record. An object that does not read (an
// unknown type word, a cut) fails the reader with the step: records carry no lengths, so nothing
// after it could be read.
#pragma once

namespace DI20 {

class CGERenderer;
class CGRecordReader;
class CGRecordWriter;
class CParticleSystem;

void WriteGameEffect(CGRecordWriter& w, CParticleSystem* system);
// The system read (one reference; reset when asked), or null when absent or unreadable.
CParticleSystem* ReadGameEffect(CGRecordReader& r, CGERenderer* renderer, bool build, bool reset);

} // namespace DI20
