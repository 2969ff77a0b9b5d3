// Sprite animations inside the games' records.
#include "engine/minigames/common/minigame_sprite_slot.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"

#include <utility>

namespace DI20 {

void WriteGameAnimation(CGRecordWriter& w, CGSpriteAnimation* animation, const char16_t* step) {
    // A null animation writes only the presence word; the animation's record follows only while
    // the writer is still ok.
    w.WriteBool32(animation != nullptr);
    if (!animation || !w.Ok()) return;
    if (!w.GetFile() || !SaveSpriteAnimation(*w.GetFile(), animation)) w.Fail(step);
}

void ReadGameAnimation(CGRecordReader& r, TRefPtr<CGSpriteAnimation>* slot, CGERenderer* renderer,
                       CGSndManager* sound, bool build, const char16_t* step) {
    *slot = nullptr;
    // An absent animation or a failed reader leaves the slot null.
    if (!r.ReadBool32() || !r.Ok()) return;
    // The animation is built in a local reference and moved into the slot only once its record
    // loads, so a half-read animation never lands in the slot; on failure the local reference
    // releases it.
    auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    if (!r.GetFile() || !LoadSpriteAnimation(animation, *r.GetFile(), renderer, sound, build)) {
        r.Fail(step);
        return;
    }
    *slot = std::move(animation);
}

} // namespace DI20
