// The sound manager's operations on its players: the effect player and the music lists. While a
// slot is empty these answer false (or null) and do nothing.
#include "engine/media/snd_manager.h"

namespace DI20 {

void CGSndManager::Update(float) {}

void CGSndManager::PauseAll() {}

void CGSndManager::ResumeAll() {}

bool CGSndManager::PlayFx(const char16_t*) {
    return false;
}

bool CGSndManager::PlayVoice(const char16_t*) {
    return false;
}

bool CGSndManager::PlayFxDelayed(const char16_t*, float) {
    return false;
}

bool CGSndManager::PlayVoiceDelayed(const char16_t*, float) {
    return false;
}

bool CGSndManager::StopFx(const char16_t*) {
    return false;
}

bool CGSndManager::IsFxPlaying(const char16_t*) {
    return false;
}

bool CGSndManager::PlayMusic(const char16_t*) {
    return false;
}

void CGSndManager::StopMusic() {}

bool CGSndManager::IsMusicPlaying() const {
    return false;
}

const char16_t* CGSndManager::GetMusicListName() const {
    return nullptr;
}

void CGSndManager::CleanUpPlayers() {}

void CGSndManager::ReleasePlayers() {}

} // namespace DI20
