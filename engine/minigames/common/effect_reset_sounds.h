// DI20::TEffectResetSounds: a game with an effect sound and a reset sound, loaded by name (samples
// of the effects group) whenever the services are set and released with the game.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/media/bass_sound.h"

namespace DI20 {

class CGBassSound;
class CGERenderer;
class CGSndManager;

template <class Base>
class TEffectResetSounds : public Base {
public:
    using Base::Base;

    // Keeps the services and loads the sounds again.
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override {
        Base::SetServices(renderer, sound);
        this->LoadSounds();
    }
    // The effect and the reset sound by name; true when both were obtained.
    bool LoadSounds() override {
        const bool effect = this->LoadGameSound(m_pSound, m_strSndFilename);
        const bool reset = this->LoadGameSound(m_pResetSound, m_strSndResetFilename);
        return effect && reset;
    }

    CGBassSound* PeekSound() const { return m_pSound; }
    CGBassSound* PeekResetSound() const { return m_pResetSound; }

    CGString m_strSndFilename;
    CGString m_strSndResetFilename;

protected:
    ~TEffectResetSounds() override { ReleaseSounds(); }

    void ReleaseSounds() {
        Base::ReleaseGameSound(m_pSound);
        Base::ReleaseGameSound(m_pResetSound);
    }

    TRefPtr<CGBassSound> m_pSound;
    TRefPtr<CGBassSound> m_pResetSound;
};

} // namespace DI20
