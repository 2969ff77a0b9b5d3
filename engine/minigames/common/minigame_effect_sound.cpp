// The effect sounds of the mini-games.
#include "engine/minigames/common/minigame_effect_sound.h"

#include "engine/core/cg_string.h"
#include "engine/media/snd_manager.h"

#include <cstdint>

namespace DI20 {

namespace {
// Sample, effects volume group.
constexpr uint32_t kSoundOptionSample = 1;
constexpr int32_t kSoundGroupEffects = 2;
} // namespace

CGBassSound* GetEffectSound(CGSndManager* sound, const CGString& name) {
    if (!sound || !name.HasText()) return nullptr;
    return sound->GetSound(name.GetText(), kSoundOptionSample, kSoundGroupEffects);
}

} // namespace DI20
