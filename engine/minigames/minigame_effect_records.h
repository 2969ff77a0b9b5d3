// The optional particle system and sprite animation fields of the mini-games' records: a presence
// word (written as 1) and, when present, the object's own record. An object that does not read (an
// unknown type word, a cut) fails the reader with the step: records carry no lengths, so nothing
// after it could be read.
#pragma once

namespace DI20 {

class CGERenderer;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class CGSpriteAnimation;
class CParticleSystem;

void WriteGameEffect(CGRecordWriter& w, CParticleSystem* system);
// The system read (one reference; reset when asked), or null when absent or unreadable.
CParticleSystem* ReadGameEffect(CGRecordReader& r, CGERenderer* renderer, bool build, bool reset);

void WriteGameAnimation(CGRecordWriter& w, CGSpriteAnimation* animation);
// The animation read (one reference), or null when absent or unreadable.
CGSpriteAnimation* ReadGameAnimation(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                     bool build);

} // namespace DI20
