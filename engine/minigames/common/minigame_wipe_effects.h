// What the wiping games share while the player wipes: a particle burst and the wipe sound, each
// at most once per its own delay. Each stroke adds what it wiped to an amount; when the burst
// countdown has run out, a copy of the burst system is spawned with its particle count scaled by
// that amount (at least 5 %, the full count from 1 on) and the amount starts again; when the sound
// countdown has run out, the sound plays. The countdowns run down in the owner's update.
#pragma once

#include "engine/effects/ps_instance_array.h"

namespace DI20 {

class CGBassSound;
class CParticleSystem;

class CGWipeEffects {
public:
    // One stroke at the local point that wiped amount (0 when nothing).
    void Stroke(float x, float y, float amount, CParticleSystem* burst, float burstDelay, CGBassSound* sound,
                float soundDelay);
    // The bursts advance; each countdown above 0 runs down by dt.
    void Update(float dt);
    // Countdowns and amount back to 0.
    void Reset();

    float GetAmount() const { return m_fAmount; }
    CGPSInstanceArray& GetBursts() { return m_arrBursts; }

private:
    float m_fBurstTimer = 0.0f;
    float m_fSoundTimer = 0.0f;
    float m_fAmount = 0.0f;
    CGPSInstanceArray m_arrBursts;
};

} // namespace DI20
