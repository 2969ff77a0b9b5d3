// DI20::CGGameVectorCleaningLevelObject (class id 10015, "Game Vector Cleaning"): dirt drawn as a
// triangle mesh over the scene is rubbed away by dragging with the left button held; a pen picture
// follows the pointer. Each stroke lowers the vertex alphas around the pointer; the cleaned share
// is one minus the mean vertex alpha, measured when the button is released or the pointer leaves.
// When it reaches the completion value the dirt vanishes and the game completes. While wiping, a
// particle burst and the wipe sound are each paced by their own countdown.
//
// A saved game keeps only whether the game was finished: an unfinished one comes back fully dirty.
#pragma once

#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/wipe_game_level_object.h"

namespace DI20 {

class CGERTexture;
class CGExpSimpleGeometryR;
class CParticleSystem;

class CGGameVectorCleaningLevelObject : public TGameResourceHost<CGWipeGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10015;

    CGGameVectorCleaningLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void Start() override {}
    bool Render(CGERenderer* renderer) override;
    void Skip() override { Complete(); }

    // Countdowns, done, pen and share back to 0; the pen picture set up; the dirt whole again.
    void ResetGame();
    // The dirt gone, the share 1, the completion flags raised, done.
    void Complete();
    // Done with the dirt gone, without touching the flags.
    void ShowSolved();
    bool Wipe(float x, float y) override;
    void CheckProgress() override;
    void LoadCursorTexture();
    // Stores the pen picture's name and loads it again.
    void SetCursorFilename(const CGString& name);
    bool ReloadSound();
    // Holds the object with a new reference (null leaves none).
    void SetGeometry(CGExpSimpleGeometryR* geometry);

    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeom; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fPenRadius = 32.0f;
    float m_fPenAlphaValue = 0.35f;

protected:
    ~CGGameVectorCleaningLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // The geometry follows the burst system in the state record's second stream.
    void WriteStateObject(CGRecordWriter& s) override;
    void ReadStateObject(CGRecordReader& s, CGERenderer* renderer, bool build) override;
    void ReleaseGameObjects() override { ReleaseResources(); }
    // ShowSolved or ResetGame, by the done flag read.
    void AfterRead(bool done) override;

    // The geometry and the bursts; the pointer picture follows the device.
    SGameResources Resources() override { return {{&m_pGeom}, {m_pEffectPS}, {&m_Effects.GetBursts()}}; }
    void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) override;

private:
    void ReleaseResources();

    TRefPtr<CGExpSimpleGeometryR> m_pGeom;
};

} // namespace DI20
