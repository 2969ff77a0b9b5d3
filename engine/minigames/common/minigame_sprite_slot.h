// The sprite-animation field of the games' records: an int32 presence word (1 when an animation
// follows) and the animation's record; and the property row of an animation slot.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/sprite_animation.h"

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
void ReadGameAnimation(CGRecordReader& r, TRefPtr<CGSpriteAnimation>* slot, CGERenderer* renderer,
                       CGSndManager* sound, bool build, const char16_t* step);

// The property row of a game's sprite-animation slot: reads the held animation and takes an
// animation (class 258) or null; the animation held before is cleared and released, the new one
// held with a reference. An object of any other class is refused.
template <auto M>
constexpr CGParamRow GameAnimationRow(const char16_t* name, const char16_t* caption) {
    using Owner = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Owner*>(self)->*M;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != CGSpriteAnimation::kClassID) return false;
            TRefPtr<CGSpriteAnimation>& slot = static_cast<Owner*>(self)->*M;
            if (slot && slot != object) ClearSpriteAnimation(slot);
            slot.Reset(static_cast<CGSpriteAnimation*>(object));
            return true;
        });
}

} // namespace DI20
