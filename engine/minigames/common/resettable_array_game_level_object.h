// DI20::CGResettableArrayGameLevelObject: an array game with an effect sound and a reset sound
// (TEffectResetSounds) that the command string "reset" (as written) resets. CleanUp runs the game's
// ReleaseAll before the family's clean-up.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/minigames/common/array_game_level_object.h"
#include "engine/minigames/common/effect_reset_sounds.h"

namespace DI20 {

class CGBassSound;

class CGResettableArrayGameLevelObject : public TEffectResetSounds<CGArrayGameLevelObject> {
public:
    void CleanUp() override;
    // What "reset" runs.
    virtual void Reset() = 0;

protected:
    using TEffectResetSounds::TEffectResetSounds;

    // "skip_btn" skips and "reset" resets.
    bool OnCommandString(const CGString& command) override;
    // Releases what the game holds, its sounds included.
    virtual void ReleaseAll() = 0;
};

} // namespace DI20
