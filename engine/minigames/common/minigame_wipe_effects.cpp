// The bursts and sounds of the wiping games.
#include "engine/minigames/common/minigame_wipe_effects.h"

#include "engine/core/cg_math.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"

namespace DI20 {

namespace {
// The least share of a burst's particles.
constexpr float kLeastBurst = 0.05f;
} // namespace

// Amounts add up over strokes until a burst fires; a stroke while the burst countdown still runs
// only adds. Example: 0.02 and 0.01 before the countdown ends give 0.03, raised to 0.05, so a
// 200-particle burst spawns 10.
void CGWipeEffects::Stroke(float x, float y, float amount, CParticleSystem* burst, float burstDelay,
                           CGBassSound* sound, float soundDelay) {
    if (amount > 0.0f) m_fAmount += amount;
    if (m_fBurstTimer <= 0.0f) {
        m_fBurstTimer = burstDelay;
        if (burst && m_fAmount > 0.0f) {
            // The copy is spawned rather than the given system, so the given system keeps its full
            // count for later strokes.
            if (const auto copy = TRefPtr<CParticleSystem>::Adopt(burst->Clone())) {
                if (m_fAmount < 1.0f) {
                    if (m_fAmount < kLeastBurst) m_fAmount = kLeastBurst;
                    copy->SetParticleCount(
                        TruncToInt32(static_cast<float>(copy->GetParticleCount()) * m_fAmount));
                }
                m_arrBursts.Add(copy, CGVec3{x, y, 0.0f}, nullptr, false);
            }
            m_fAmount = 0.0f;
        }
    }
    if (m_fSoundTimer <= 0.0f) {
        m_fSoundTimer = soundDelay;
        if (sound) sound->Play(false);
    }
}

void CGWipeEffects::Update(float dt) {
    m_arrBursts.Update(dt);
    if (m_fBurstTimer > 0.0f) m_fBurstTimer -= dt;
    if (m_fSoundTimer > 0.0f) m_fSoundTimer -= dt;
}

void CGWipeEffects::Reset() {
    // Bursts already spawned stay; only the countdowns and the amount restart.
    m_fBurstTimer = m_fSoundTimer = m_fAmount = 0.0f;
}

} // namespace DI20
