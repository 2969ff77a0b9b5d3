// DI20::CGResettableArrayGameLevelObject: an array game with an effect sound and a reset sound
// (loaded by name whenever the services are set) that the command string "reset" (as written)
// resets. CleanUp runs the game's ReleaseAll before the family's clean-up.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/minigames/array_game_level_object.h"

namespace DI20 {

class CGBassSound;

class CGResettableArrayGameLevelObject : public CGArrayGameLevelObject {
public:
    void CleanUp() override;
    // Keeps the services and loads the sounds again.
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    // The effect and the reset sound by name; true when both were obtained.
    bool LoadSounds() override;
    // What "reset" runs.
    virtual void Reset() = 0;

    CGBassSound* PeekSound() const { return m_pSound; }
    CGBassSound* PeekResetSound() const { return m_pResetSound; }

    CGString m_strSndFilename;
    CGString m_strSndResetFilename;

protected:
    using CGArrayGameLevelObject::CGArrayGameLevelObject;

    // "skip_btn" skips and "reset" resets.
    bool OnCommandString(const CGString& command) override;
    // Releases what the game holds, its sounds included.
    virtual void ReleaseAll() = 0;

    CGBassSound* m_pSound = nullptr;      // counted
    CGBassSound* m_pResetSound = nullptr; // counted
};

} // namespace DI20
