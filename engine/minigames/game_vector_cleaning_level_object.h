// DI20::CGGameVectorCleaningLevelObject (class id 10015, "Game Vector Cleaning"): dirt drawn as a
// triangle mesh over the scene is rubbed away by dragging with the left button held; a pen picture
// follows the pointer. Each stroke lowers the vertex alphas around the pointer; the cleaned share
// is one minus the mean vertex alpha, measured when the button is released or the pointer leaves.
// When it reaches the completion value the dirt vanishes and the game completes. While wiping, a
// particle burst and the wipe sound are each paced by their own countdown.
//
// A saved game keeps only whether the game was finished: an unfinished one comes back fully dirty.
#pragma once

#include "engine/minigames/mini_game.h"
#include "engine/minigames/minigame_wipe_effects.h"

namespace DI20 {

class CGERTexture;
class CGExpSimpleGeometryR;
class CParticleSystem;

class CGGameVectorCleaningLevelObject : public CGMiniGameLevelObject {
public:
    CGGameVectorCleaningLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return true; }
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    void Start() override {}
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override;
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override;
    bool SaveState(CGFile* main, CGFile* second) override;
    bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                   int32_t flag) override;
    bool LoadSounds() override { return ReloadSound(); }
    void Skip() override { Complete(); }

    // Countdowns, done, pen and share back to 0; the pen picture set up; the dirt whole again.
    void ResetGame();
    // The dirt gone, the share 1, the completion flags raised, done.
    void Complete();
    // Done with the dirt gone, without touching the flags.
    void ShowSolved();
    // One stroke at the level point; false when the goal is already reached.
    bool Wipe(float x, float y);
    // Measures the share and completes when it reaches the goal.
    void CheckProgress();
    void LoadCursorTexture();
    // Stores the pen picture's name and loads it again.
    void SetCursorFilename(const CGString& name);
    bool ReloadSound();
    // Holds the object with a new reference (null leaves none).
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    void SetEffectPS(CParticleSystem* system);

    bool IsDone() const { return m_blDone; }
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeom; }
    CGBassSound* PeekSound() const { return m_pSound; }
    CGPSInstanceArray& GetBursts() { return m_Effects.GetBursts(); }
    const CGRect& GetPenRect() const { return m_rcPen; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fSndEffectDelay = 0.5f;
    float m_fPSEffectDelay = 0.1f;
    CGString m_strSndFilename;
    float m_fPenRadius = 32.0f;
    float m_fPenAlphaValue = 0.35f;
    // Fractions (0.8 for 80 %); the editor shows percent.
    float m_fCompleteValue = 0.8f;
    float m_fCurValue = 0.0f;
    CGString m_strCursorFilename;
    CGVec3 m_vCursorHotPoint;

protected:
    ~CGGameVectorCleaningLevelObject() override;
    void WriteGame(CGRecordWriter& w, bool state) override;
    void ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                  bool createResources) override;
    const SRecordNames& RecordNames() const override;

private:
    void ReleaseResources();
    void StorePoint(float x, float y, bool penShown);
    // ShowSolved or ResetGame, by the done flag read.
    void AfterRead(bool done);

    CParticleSystem* m_pEffectPS = nullptr; // counted
    CGBassSound* m_pSound = nullptr;        // counted
    CGWipeEffects m_Effects;
    bool m_blDone = false;
    CGERTexture* m_pPenTexture = nullptr; // counted
    bool m_blPenShown = false;
    CGRect m_rcPen;
    CGVec2 m_vPenUV;
    CGVec2 m_vMouse;
    CGExpSimpleGeometryR* m_pGeom = nullptr; // counted
};

} // namespace DI20
