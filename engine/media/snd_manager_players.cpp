// The sound manager's operations on its players: the effect player and the music lists. While a
// slot is empty these answer false (or null) and do nothing.
#include "engine/media/fx_snd_player.h"
#include "engine/media/music_list_player.h"
#include "engine/media/snd_manager.h"

#include <utility>

namespace DI20 {

namespace {

// Stops, cleans up and releases a music list slot.
void DropMusicList(TRefPtr<CGMusicListPlayer>& list) {
    // An empty slot is left alone, so callers need not check it.
    if (!list) return;
    // Stop clears the playing byte and stops the tracks before CleanUp releases the palette's
    // descriptions and the manager; Reset then drops the slot's reference.
    list->Stop();
    list->CleanUp();
    list.Reset();
}

} // namespace

void CGSndManager::Update(float dt) {
    // Only the current list gets time; the previous one never moves on to another item.
    if (m_pCurMusicList) m_pCurMusicList->Update(dt);
    if (m_pFxPlayer) m_pFxPlayer->Update(dt);
}

void CGSndManager::PauseAll() {
    if (m_pFxPlayer) m_pFxPlayer->Pause();
    if (m_pCurMusicList) m_pCurMusicList->Pause();
    // The previous list is dropped rather than kept paused, so ResumeAll has only the current list
    // to resume.
    if (m_pPrevMusicList) {
        m_pPrevMusicList->Pause();
        m_pPrevMusicList->CleanUp();
        m_pPrevMusicList.Reset();
    }
}

void CGSndManager::ResumeAll() {
    if (m_pFxPlayer) m_pFxPlayer->Resume();
    if (m_pCurMusicList) m_pCurMusicList->Resume();
}

bool CGSndManager::PlayFx(const char16_t* id) {
    return id && m_pFxPlayer && m_pFxPlayer->PlayNow(id, SndType_FX);
}

bool CGSndManager::PlayVoice(const char16_t* id) {
    return id && m_pFxPlayer && m_pFxPlayer->PlayNow(id, SndType_Voice);
}

bool CGSndManager::PlayFxDelayed(const char16_t* id, float delay) {
    return id && m_pFxPlayer && m_pFxPlayer->PlayDelayed(SndType_FX, id, delay);
}

bool CGSndManager::PlayVoiceDelayed(const char16_t* id, float delay) {
    return id && m_pFxPlayer && m_pFxPlayer->PlayDelayed(SndType_Voice, id, delay);
}

bool CGSndManager::StopFx(const char16_t* id) {
    return m_pFxPlayer && m_pFxPlayer->Stop(id);
}

bool CGSndManager::IsFxPlaying(const char16_t* id) {
    return m_pFxPlayer && m_pFxPlayer->IsPlaying(id);
}

bool CGSndManager::PlayMusic(const char16_t* listFile) {
    if (!listFile) return false;
    // The current list's name, in any letter case, changes nothing (also once it was stopped).
    if (m_pCurMusicList && m_pCurMusicList->IsSameList(listFile)) return false;
    // Dropping the older previous list first keeps at most two lists; the replaced list moves into
    // the previous slot and is stopped with its fade-outs rather than dropped.
    DropMusicList(m_pPrevMusicList);
    if (m_pCurMusicList) {
        m_pPrevMusicList = std::move(m_pCurMusicList);
        m_pPrevMusicList->Stop();
    }
    // LoadFromFile opens the block relative to the current folder, so the sound folder must be
    // current first.
    EnterSoundFolder();
    // Adopt takes over LoadFromFile's one reference; a failed load leaves the current slot empty
    // while the old list stays stopped in the previous slot.
    m_pCurMusicList = TRefPtr<CGMusicListPlayer>::Adopt(CGMusicListPlayer::LoadFromFile(listFile, this));
    if (!m_pCurMusicList) return false;
    m_pCurMusicList->Start();
    return true;
}

void CGSndManager::StopMusic() {
    if (m_pCurMusicList) m_pCurMusicList->Stop();
    DropMusicList(m_pPrevMusicList);
}

bool CGSndManager::IsMusicPlaying() const {
    return m_pCurMusicList && m_pCurMusicList->IsPlaying();
}

const char16_t* CGSndManager::GetMusicListName() const {
    return m_pCurMusicList ? m_pCurMusicList->GetListName() : nullptr;
}

void CGSndManager::CleanUpPlayers() {
    if (m_pFxPlayer) {
        // CleanUp drops the effect player's manager, so it is bound to this manager again,
        // uncounted, to stay usable.
        m_pFxPlayer->CleanUp();
        m_pFxPlayer->BindOwner(this);
    }
    DropMusicList(m_pCurMusicList);
    DropMusicList(m_pPrevMusicList);
}

void CGSndManager::ReleasePlayers() {
    if (m_pFxPlayer) {
        // The effect player is released here instead, since the manager is going away.
        m_pFxPlayer->CleanUp();
        m_pFxPlayer.Reset();
    }
    DropMusicList(m_pCurMusicList);
    DropMusicList(m_pPrevMusicList);
}

} // namespace DI20
