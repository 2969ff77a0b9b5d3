// The sprite-animation field of the games' records: an int32 presence word (1 when an animation
// follows) and the animation's record.
#pragma once

namespace DI20 {

class CGERenderer;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class CGSpriteAnimation;

// Writes the presence word and, for an animation, its record; a failed record fails w.
void WriteGameAnimation(CGRecordWriter& w, CGSpriteAnimation* animation, const char16_t* step);
// Releases *slot, then reads a presence word and, when set, a new animation's record into *slot.
// A record that does not read fails r with the step (records carry no lengths).
void ReadGameAnimation(CGRecordReader& r, CGSpriteAnimation** slot, CGERenderer* renderer,
                       CGSndManager* sound, bool build, const char16_t* step);

} // namespace DI20
