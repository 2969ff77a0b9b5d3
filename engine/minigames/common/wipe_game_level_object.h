// DI20::CGWipeGameLevelObject: what the wiping games share. The left button held over the game
// wipes at the pointer (Wipe); a release or a leave measures the wiped share (CheckProgress) until
// the game is done. A pointer picture follows the pointer over the game, its top left at the
// pointer minus the hot point; bursts and a sound accompany the strokes, each paced by its delay.
// The completion value and the share are fractions, shown in percent by the editor.
#pragma once

#include "engine/media/bass_sound.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_wipe_effects.h"

namespace DI20 {

class CGERTexture;
class CParticleSystem;

class CGWipeGameLevelObject : public CGMiniGameLevelObject {
public:
    // Empties the pointer picture's name and hot point, runs the family's clean-up, then sets the
    // flags of a cleaned game and empties the ID (the game's own objects are the caller's).
    void CleanUp() override;
    bool IsInputConsumed() override { return true; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool LoadSounds() override { return LoadGameSound(m_pSound, m_strSndFilename); }
    // The state record's second stream (when given) holds the burst system, then the game's own
    // object (each behind its presence word); one that does not read releases the game's objects
    // and fails the load. A read record ends in AfterRead with the stored done flag.
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // One stroke at the level point; false once the goal is reached.
    virtual bool Wipe(float x, float y) = 0;
    // Measures the share and completes when it reaches the goal.
    virtual void CheckProgress() = 0;
    // Holds the burst system with a new reference (null leaves none).
    void SetEffectPS(CParticleSystem* system);

    bool IsDone() const { return m_blDone; }
    CGBassSound* PeekSound() const { return m_pSound; }
    CGWipeEffects& GetEffects() { return m_Effects; }
    const CGRect& GetPointerRect() const { return m_rcPointer; }

    // Fractions (0.8 for 80 %).
    float m_fCompleteValue = 0.8f;
    float m_fCurValue = 0.0f;
    CGVec3 m_vCursorHotPoint;
    CGString m_strCursorFilename;
    float m_fPSEffectDelay = 0.1f;
    float m_fSndEffectDelay = 0.5f;
    CGString m_strSndFilename;
    TRefPtr<CParticleSystem> m_pEffectPS;

protected:
    // The flags of a new wiping game, the position (100, 100, 100) and an empty game rect.
    explicit CGWipeGameLevelObject(const char16_t* idPrefix);
    ~CGWipeGameLevelObject() override;

    // The burst, the sound and the pointer picture released.
    void ReleaseWipeResources();
    // The stroke's bursts and sound at the local point.
    void PaceEffects(float x, float y, float wiped) {
        m_Effects.Stroke(x, y, wiped, m_pEffectPS, m_fPSEffectDelay, m_pSound, m_fSndEffectDelay);
    }
    // Loads the pointer picture when missing (with a renderer) and measures it.
    void LoadPointerPicture();
    void ReleasePointerPicture();
    // While shown: the world matrix replaced by the move to the pointer picture's place, which is
    // drawn with the alpha.
    void DrawPointerPicture(CGERenderer* renderer, float alpha);

    // The game's own object of the state record's second stream, after the burst system.
    virtual void WriteStateObject(CGRecordWriter& s) = 0;
    virtual void ReadStateObject(CGRecordReader& s, CGERenderer* renderer, bool build) = 0;
    // What the game holds released, after a record that did not read.
    virtual void ReleaseGameObjects() = 0;
    // The game shown as read: the done or the fresh puzzle.
    virtual void AfterRead(bool done) = 0;
    // Whether a state record without a second stream ends in AfterRead too.
    virtual bool AfterReadWithoutSecond() const { return false; }

    bool m_blDone = false;
    bool m_blPointerShown = false;
    CGVec2 m_vMouse;
    CGWipeEffects m_Effects;
    TRefPtr<CGBassSound> m_pSound;

private:
    void StorePoint(float x, float y, bool shown);

    TRefPtr<CGERTexture> m_pPointer;
    CGRect m_rcPointer;
    CGVec2 m_vPointerUV;
};

// The editor rows of the family: a fraction shown in percent (set multiplies by 0.01 and then runs
// the member function), and the share, read only.
namespace wipe_rows {
template <auto M>
void GetPercent(CEditParams* self, void* out) {
    using Game = typename param_rows_detail::TMemberOf<decltype(M)>::Class;
    *static_cast<float*>(out) = static_cast<Game*>(self)->*M * 100.0f;
}
template <auto M, auto F>
bool SetPercent(CEditParams* self, const void* value) {
    auto* game = static_cast<minigame_rows::ClassOf<F>*>(self);
    game->*M = *static_cast<const float*>(value) * 0.01f;
    (game->*F)();
    return true;
}
} // namespace wipe_rows

template <auto F>
constexpr CGParamRow WipeCompleteRow() {
    return ParamRow(u"m_fCompleteValue", EPT_FLOAT, u"Complete %")
        .Get(&wipe_rows::GetPercent<&CGWipeGameLevelObject::m_fCompleteValue>)
        .Set(&wipe_rows::SetPercent<&CGWipeGameLevelObject::m_fCompleteValue, F>);
}
// The burst system: a particle system or none; an object of another kind is refused.
constexpr CGParamRow WipeEffectRow() {
    return MiniGameParticlesRow<&CGWipeGameLevelObject::m_pEffectPS>(u"m_pEffectPS", u"Effect PS");
}
constexpr CGParamRow WipeCurrentRow() {
    return ParamRow(u"m_fCurValue", EPT_FLOAT, u"Current %")
        .Get(&wipe_rows::GetPercent<&CGWipeGameLevelObject::m_fCurValue>)
        .ReadOnly();
}

} // namespace DI20
