/*
 * Implements the manager's setup, sound lookup, volumes and shutdown. A name goes through the
 * alias table to the sound cache, which calls CreateSound back for a file it does not hold. A
 * volume change stores the master or factor and pushes master x factor to the cached sounds. Only
 * the thread that called Initialize writes library lines to the log. The destructor runs CleanUp,
 * which closes the output and removes the hook, before it deletes the cache.
 */
#include "engine/media/snd_manager.h"

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/str_loc_table.h"
#include "engine/media/bass_sound.h"
#include "engine/media/fx_snd_player.h"
#include "engine/media/music_list_player.h"
#include "engine/media/sound_cache.h"

#include "platform/audio/sound_library.h"

namespace DI20 {

namespace {

// The log is written from the main thread only: the library's lines from any other thread (it
// may report from its mixing thread) are dropped.
thread_local bool t_blSoundLogThread = false;

void WriteSoundLibraryLine(const char* line) {
    if (t_blSoundLogThread && line) WriteLog(u"%s", line);
}

} // namespace

// The cache is a raw pointer the manager owns and deletes in its destructor; Adopt takes over the
// effect player's one reference.
CGSndManager::CGSndManager()
    : m_pSoundCache(new CSoundCache), m_pFxPlayer(TRefPtr<CGFXSndPlayer>::Adopt(new CGFXSndPlayer)) {
    // The manager owns its effect player: the player's link back is not counted.
    m_pFxPlayer->BindOwner(this);
}

CGSndManager::~CGSndManager() {
    WriteLog(u"CGSndManager::~CGSndManager() started");
    LogIndent();
    // CleanUp already drops both music lists and binds the effect player again; ReleasePlayers
    // afterwards releases the effect player itself.
    CleanUp();
    delete m_pSoundCache;
    m_pSoundCache = nullptr;
    ReleasePlayers();
    LogUnindent();
    WriteLog(u"CGSndManager::~CGSndManager() ended");
}

bool CGSndManager::Initialize(const char16_t* folder, void* window) {
    m_strSoundFolder.Free();
    if (folder) m_strSoundFolder.Assign(folder);
    // The calling thread is marked as the log thread before the hook goes in, so lines the library
    // reports while it opens the output are kept.
    t_blSoundLogThread = true;
    plat::audio::SetLogHook(WriteSoundLibraryLine);
    // Device -1 is the default device; a nonzero result means the output opened.
    return BASS_Init(-1, 44100, 0, window, nullptr) != 0;
}

void CGSndManager::EnterSoundFolder() {
    if (m_strSoundFolder.HasText()) SetCurrentFolder(m_strSoundFolder.GetText(), true);
}

bool CGSndManager::LoadAliasTable() {
    if (!m_pAliasTable) m_pAliasTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    m_pAliasTable->LoadFile(u"audio.loc", false);
    return true;
}

CStrLocTable* CGSndManager::GetAliasTable() const {
    return m_pAliasTable.NewRef();
}

CGBassSound* CGSndManager::GetSound(const char16_t* name, uint32_t options, int32_t group) {
    if (!name) return nullptr;
    EnterSoundFolder();
    if (!m_pSoundCache) return nullptr;
    const char16_t* fileName = name;
    if (m_pAliasTable) {
        // An id missing from the table stays the file name; the cache sees only the resolved file
        // name, so an id and its file share one sound.
        if (const char16_t* aliased = m_pAliasTable->GetString(name)) fileName = aliased;
    }
    return m_pSoundCache->GetSound(fileName, options, group, this);
}

CGBassSound* CGSndManager::CreateSound(const char16_t* fileName, uint32_t options, int32_t group) {
    EnterSoundFolder();
    auto* sound = new CGBassSound(this, group);
    sound->SetOptions(options);
    // A failed load skips the volume, but the sound is still returned so the cache can keep it.
    if (sound->Load(fileName)) sound->ApplyGroupVolume(GetVolume(group));
    return sound;
}

float CGSndManager::GetVolume(int32_t group) const {
    switch (group) {
        case SndType_Music:
            // Example: master 0.8 and music factor 0.5 give 0.4.
            return m_fMusicMaster * m_fMusicFactor;
        case SndType_FX:
            return m_fFxMaster * m_fFxFactor;
        case SndType_Ambient:
            return m_fAmbientMaster * m_fAmbientFactor;
        case SndType_Voice:
            return m_fVoiceMaster * m_fVoiceFactor;
        default:
            return 0.0f;
    }
}

float CGSndManager::GetMasterVolume(int32_t group) const {
    switch (group) {
        case SndType_Music:
            return m_fMusicMaster;
        case SndType_FX:
            return m_fFxMaster;
        case SndType_Ambient:
            return 1.0f;
        case SndType_Voice:
            return m_fVoiceMaster;
        default:
            return 0.0f;
    }
}

bool CGSndManager::SetVolume(int32_t group, float value) {
    switch (group) {
        case SndType_Music:
            m_fMusicMaster = value;
            break;
        case SndType_FX:
            m_fFxMaster = value;
            break;
        case SndType_Voice:
            m_fVoiceMaster = value;
            break;
        default:
            // Ambient (3) is refused like an unknown group, so its master and factor stay at 1.
            return false;
    }
    if (m_pSoundCache) m_pSoundCache->ApplyGroupVolume(group, GetVolume(group));
    return true;
}

bool CGSndManager::SetMusicFactor(float value) {
    m_fMusicFactor = value;
    if (m_pSoundCache) m_pSoundCache->ApplyGroupVolume(SndType_Music, GetVolume(SndType_Music));
    return true;
}

void CGSndManager::OnActivate(bool active) {
    if (active) {
        BASS_Start();
    } else {
        BASS_Pause();
    }
}

int32_t CGSndManager::ReloadSounds() {
    EnterSoundFolder();
    return m_pSoundCache ? m_pSoundCache->ReloadSound() : 0;
}

void CGSndManager::CleanUp() {
    WriteLog(u"CGSndManager::CleanUp() started");
    LogIndent();
    if (m_pSoundCache) m_pSoundCache->CleanUp();
    if (m_pAliasTable) {
        m_pAliasTable->Clear();
        // Clear comes before Reset, so a holder of another reference from GetAliasTable sees an
        // empty table.
        m_pAliasTable.Reset();
    }
    CleanUpPlayers();
    // The output closes only after the cache and players let go of their sounds; the log hook is
    // removed last.
    BASS_Free();
    plat::audio::SetLogHook(nullptr);
    LogUnindent();
    WriteLog(u"CGSndManager::CleanUp() ended");
}

} // namespace DI20
