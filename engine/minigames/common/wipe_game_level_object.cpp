// The wiping games' pointer, strokes and pointer picture.
#include "engine/minigames/common/wipe_game_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_pen.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

CGWipeGameLevelObject::CGWipeGameLevelObject(const char16_t* idPrefix) : CGMiniGameLevelObject(idPrefix) {
    // The first word is the flags in force; the second adds the fading, cursor and auto-logic
    // flags to those available.
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | EGLevObjFlags_ChangeMouseCursor |
                         EGLevObjFlags_AutoLogic);
    m_vPos = CGVec3{100.0f, 100.0f, 100.0f};
    m_rcGame = CGRect{};
}

// The destructor releases only the wipe resources; the game's own objects are left to the derived
// game.
CGWipeGameLevelObject::~CGWipeGameLevelObject() {
    ReleaseWipeResources();
}

void CGWipeGameLevelObject::CleanUp() {
    m_strCursorFilename.Empty();
    m_vCursorHotPoint = CGVec3{};
    // The ID is emptied after the family clean-up, so that clean-up still runs with the old ID.
    CleanUpGameWithFlags(*this, kMiniGameInputFlags,
                         kMiniGameInputFlags | kMiniGameAlphaFadeFlags | EGLevObjFlags_AutoLogic);
    m_strID.Empty();
}

void CGWipeGameLevelObject::ReleaseWipeResources() {
    // Assigning null drops the held reference to the burst system; the running bursts are cleared
    // separately.
    m_pEffectPS = nullptr;
    ReleaseGameSound(m_pSound);
    ReleasePointerPicture();
    m_Effects.GetBursts().Clear();
}

void CGWipeGameLevelObject::SetEffectPS(CParticleSystem* system) {
    m_pEffectPS.Reset(system);
}

// Without a renderer nothing is loaded or measured. An existing picture is kept, but it is
// measured again on each call.
void CGWipeGameLevelObject::LoadPointerPicture() {
    if (!m_pRenderer) return;
    if (!m_pPointer) m_pPointer = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strCursorFilename));
    MeasurePenPicture(m_pPointer, m_rcPointer, m_vPointerUV);
}

void CGWipeGameLevelObject::ReleasePointerPicture() {
    m_pPointer = nullptr;
}

void CGWipeGameLevelObject::DrawPointerPicture(CGERenderer* renderer, float alpha) {
    if (!m_blPointerShown || !m_pPointer) return;
    CGMatrix at;
    // Half the picture's size is added to the pointer minus the hot point. With the pointer at
    // (200, 150), the hot point (10, 5, 0) and a 64 by 32 picture, the move is (222, 161, 0).
    at.SetTranslation(m_vMouse.x - m_vCursorHotPoint.x + (m_rcPointer.right - m_rcPointer.left) / 2.0f,
                      m_vMouse.y - m_vCursorHotPoint.y + (m_rcPointer.bottom - m_rcPointer.top) / 2.0f,
                      -m_vCursorHotPoint.z);
    renderer->SetWorldMatrix(at);
    renderer->ApplyFixedFunctionTransforms();
    DrawPenPicture(renderer, m_pPointer, m_rcPointer, m_vPointerUV, alpha);
}

void CGWipeGameLevelObject::StorePoint(float x, float y, bool shown) {
    m_vMouse = CGVec2{x, y};
    m_blPointerShown = shown;
}

bool CGWipeGameLevelObject::OnMouseLeave(float x, float y, uint32_t) {
    StorePoint(x, y, false);
    // CheckProgress runs only while the game is not done, so a finished game is never measured
    // again.
    if (!m_blDone) CheckProgress();
    return true;
}

bool CGWipeGameLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    StorePoint(x, y, true);
    // The point is stored on every move, but a move wipes only when bit 1u of flags is set.
    return (flags & 1u) != 0 && Wipe(x, y);
}

bool CGWipeGameLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    StorePoint(x, y, true);
    return Wipe(x, y);
}

bool CGWipeGameLevelObject::OnMouseLBtnUp(float x, float y, uint32_t) {
    StorePoint(x, y, true);
    if (!m_blDone) CheckProgress();
    return true;
}

int32_t CGWipeGameLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // When the base handles the tick, the effects are not advanced that tick.
    const int32_t handled = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    if (handled) return handled;
    m_Effects.Update(dt);
    return 0;
}

bool CGWipeGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The write order (burst system, then the game's object) is the order LoadState reads back.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& s) {
        WriteGameEffect(s, m_pEffectPS);
        WriteStateObject(s);
    });
}

bool CGWipeGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                      CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    if (second && second->IsOpen()) {
        CGRecordReader s(*second, RecordNames().szLoadState);
        m_pEffectPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(s, renderer, flag != 0, true));
        // The game's object is read only if the burst system read cleanly; one failure check
        // covers both reads.
        if (s.Ok()) ReadStateObject(s, renderer, flag != 0);
        if (!s.Ok()) {
            ReleaseGameObjects();
            return false;
        }
    } else if (!AfterReadWithoutSecond()) {
        return true;
    }
    AfterRead(m_blDone);
    return true;
}

} // namespace DI20
