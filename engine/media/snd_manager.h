// DI20::CGSndManager: the game's one sound manager. It opens the sound library's output, keeps the
// four volume groups, the "audio.loc" alias table (sound id -> file name) and the sound cache, and
// hands out the shared DI20::CGBassSound objects every part of the engine plays. It also holds the
// effect player (one-shot effects and voice lines) and the current and previous music-list players.
//
// Volume groups (the sound type of a sound description and of a sound): 1 "SndType_Music",
// 2 "SndType_FX", 3 "SndType_Ambient", 4 "SndType_Voice". A group's effective volume is its master
// factor x its second factor; every sound plays at its own volume x that. The masters of 1, 2 and 4
// come from the game settings; the ambient group stays at 1 x 1; only the music group has a second
// factor that changes (driven by level scripts).
//
// Relative sound file names open in the sound folder, which the manager makes the current folder
// before every load. Without an output device (Initialize false) the manager still hands out
// sounds; they never sound.
//
// Everything here runs on the main thread; the library's procs reach only the sounds.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;
class CGFXSndPlayer;
class CGMusicListPlayer;
class CSoundCache;
class CStrLocTable;

// Volume groups.
enum ESndType : int32_t {
    SndType_Music = 1,
    SndType_FX = 2,
    SndType_Ambient = 3,
    SndType_Voice = 4,
};

class CGSndManager : public CRefCounter {
public:
    // Count 1, every factor 1.0, an empty cache, no alias table, no sound folder.
    CGSndManager();

    // Stores the sound folder (replacing the old one) and opens the library's output on the default
    // device at 44100 Hz; the library's refusals (bad sound data, no device) are written to the
    // log from then on. False when no output opens: the game goes on silent.
    bool Initialize(const char16_t* folder, void* window);
    // Makes the sound folder current, remembered as the base folder (nothing without a folder).
    void EnterSoundFolder();
    const char16_t* GetSoundFolder() const { return m_strSoundFolder.GetText(); }

    // Creates the alias table on the first call and loads "audio.loc" into it (search folders,
    // then the shipped name; the old pairs go). True whenever a table exists, also when the file
    // is missing.
    bool LoadAliasTable();
    // The alias table with a new reference, or null.
    CStrLocTable* GetAliasTable() const;

    // A sound with a new reference for the caller. name is a sound id of the alias table or a file
    // name; options are the SND_OPT_* bits (bass_sound.h); group is the volume group. The cached
    // sound of (file, options) is handed out again (it plays in the group it was first made for);
    // otherwise it is made, loaded and cached, also when the file cannot be loaded (it then never
    // sounds). Null only for a null name or without a cache.
    CGBassSound* GetSound(const char16_t* name, uint32_t options, int32_t group);
    // Makes a new sound of the group bound to this manager, sets its options and loads it from the
    // file in the sound folder; a loaded sound gets the group's volume. The sound comes back (with
    // its one reference) also when the load failed; null only when memory runs out. The cache
    // calls it for a sound it does not hold.
    CGBassSound* CreateSound(const char16_t* fileName, uint32_t options, int32_t group);

    // The effective volume of a group (master x second factor); 0 for a group other than 1 to 4.
    float GetVolume(int32_t group) const;
    // The master factor of group 1, 2 or 4 (as SetVolume stored it); 1 for group 3; 0 otherwise.
    float GetMasterVolume(int32_t group) const;
    // Sets the master factor of group 1, 2 or 4 and hands the new effective volume to the cached
    // sounds of the group (running fades included). False, with nothing changed, for another group.
    bool SetVolume(int32_t group, float value);
    // Sets the music group's second factor and applies it likewise. True.
    bool SetMusicFactor(float value);

    // Resumes (active) or pauses every output together.
    void OnActivate(bool active);

    // Per frame: the current music list, then the effect player's delayed sounds.
    void Update(float dt);
    // Pause / resume the effect player and the current music list; PauseAll also drops the
    // previous music list.
    void PauseAll();
    void ResumeAll();
    // Effects (group 2) and voice lines (group 4) through the effect player, at once or after a
    // delay; false for a null id, without an effect player, or when the sound cannot be set up.
    bool PlayFx(const char16_t* id);
    bool PlayVoice(const char16_t* id);
    bool PlayFxDelayed(const char16_t* id, float delay);
    bool PlayVoiceDelayed(const char16_t* id, float delay);
    // Stops the effect-player sound of the id (null: all of them).
    bool StopFx(const char16_t* id);
    // Whether that effect-player sound plays; false while the effect player is paused.
    bool IsFxPlaying(const char16_t* id);
    // Switches the music to a music-block file; false for a null name, for the current list's name
    // (compared case-insensitively) or when the list cannot be loaded.
    bool PlayMusic(const char16_t* listFile);
    // Stops the current list (it stays current) and drops the previous one.
    void StopMusic();
    bool IsMusicPlaying() const;
    // The current list's file name, or null.
    const char16_t* GetMusicListName() const;

    // After a language change: makes the sound folder current and reloads every cached sound that
    // came from a search folder; answers how many.
    int32_t ReloadSounds();

    // Empties the cache, drops the alias table, cleans up the players and closes the library's
    // output, logging "CGSndManager::CleanUp() started" ... "CGSndManager::CleanUp() ended".
    void CleanUp();

    CSoundCache* GetSoundCache() const { return m_pSoundCache; }

protected:
    ~CGSndManager() override;

private:
    // The players' share of CleanUp (the effect player cleaned and bound again, the music lists
    // stopped and released) and of the destructor (the effect player released).
    void CleanUpPlayers();
    void ReleasePlayers();

    float m_fVoiceMaster = 1.0f;
    float m_fFxMaster = 1.0f;
    float m_fAmbientMaster = 1.0f;
    float m_fMusicMaster = 1.0f;
    float m_fVoiceFactor = 1.0f;
    float m_fFxFactor = 1.0f;
    float m_fAmbientFactor = 1.0f;
    float m_fMusicFactor = 1.0f;
    CSoundCache* m_pSoundCache = nullptr;
    TRefPtr<CStrLocTable> m_pAliasTable;
    CGString m_strSoundFolder;
    TRefPtr<CGFXSndPlayer> m_pFxPlayer;
    TRefPtr<CGMusicListPlayer> m_pCurMusicList;
    TRefPtr<CGMusicListPlayer> m_pPrevMusicList;
};

} // namespace DI20
