// The turn-the-pieces puzzles' common part.
#include "engine/minigames/turning/pipe_game_level_object.h"

#include "engine/media/bass_sound.h"
#include "engine/minigames/common/minigame_flag_words.h"

namespace DI20 {

// The derived puzzle supplies its class id. The input flag words are set, and AutoLogic is added
// to the second set.
CGPipeGameLevelObject::CGPipeGameLevelObject(const char16_t* idPrefix, int32_t classID)
    : CGGeometryGameLevelObject(idPrefix) {
    m_nCLSID = classID;
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | EGLevObjFlags_AutoLogic);
}

CGPipeGameLevelObject::~CGPipeGameLevelObject() {
    ReleaseGameSound(m_pSound);
}

void CGPipeGameLevelObject::CleanUpPipe() {
    // The sound goes first, then the family base's clean-up runs.
    ReleaseGameSound(m_pSound);
    CleanUpKeepingFlags();
}

void CGPipeGameLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
    // The sound is loaded again after the new services are in place, so it comes from the sound
    // manager now set.
    LoadSounds();
}

bool CGPipeGameLevelObject::LoadSounds() {
    // Loads m_strSndFilename into m_pSound and answers the loader's result.
    return LoadGameSound(m_pSound, m_strSndFilename);
}

} // namespace DI20
