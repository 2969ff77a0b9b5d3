// DI20::CGSoundCPI: the description of one sound clip of a sound palette: identifier, file, volume
// group, play flags, fade times and volume factor, together with the DI20::CGBassSound it obtained
// from the sound manager. Every change of a field that affects the sound reloads the sound through
// the manager. Because the manager shares sounds, two descriptions of the same file whose flags
// give the same option bits hold the same sound: the last reload sets its fade times and volume,
// and one holder's stop stops it for all.
//
// Record (little-endian): int32 version (written as 3), uint32 flags, int32 type, CGString id,
// CGString file, uint8 playing (since 2), float fade-in, float fade-out, float volume factor
// (since 3). Fields an older record lacks keep the values the description had.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;
class CGFile;
class CGSndManager;

// Play flags of a description (m_dwSndFlags).
constexpr uint32_t SND_FLAG_STATIC = 0x00000002u;   // "Static Sound": a sample, else a stream
constexpr uint32_t SND_FLAG_AUTOPLAY = 0x80000000u; // "AutoPlay": plays as soon as it is loaded
constexpr uint32_t SND_FLAG_LOOP = 0x00000001u;     // "PlayLooping"
constexpr uint32_t SND_FLAG_FADE_IN = 0x40000000u;  // "OnPlayFadeIn"
constexpr uint32_t SND_FLAG_FADE_OUT = 0x20000000u; // "OnStopFadeOut"
constexpr uint32_t SND_FLAG_MULTI = 0x10000000u;    // "PlayMulti": play restarts a playing sound

// Editor class ids of the sound descriptions, palettes, commands and command lists.
constexpr int32_t CLASSID_SOUND_CPI = 2304;
constexpr int32_t CLASSID_SOUND_PALETTE = 2305;
constexpr int32_t CLASSID_SND_CMD = 2306;
constexpr int32_t CLASSID_SND_CMD_ARRAY = 2307;

class CGSoundCPI : public CEditParams {
public:
    // Count 1, id "snd_", no file, flags 0, type 2 (effects), fades 5 s, volume factor 1, no
    // manager, no sound.
    CGSoundCPI();

    // ---- Fields ----
    const CGString& GetID() const { return m_strID; }
    // Renames only (the palette's search probe uses it too); null gives an empty identifier.
    void SetID(const char16_t* id);
    const CGString& GetFilename() const { return m_strFilename; }
    uint32_t GetSndFlags() const { return m_dwSndFlags; }
    int32_t GetSndType() const { return m_dwSndType; }
    float GetFadeInTime() const { return m_fFadeInTime; }
    float GetFadeOutTime() const { return m_fFadeOutTime; }
    float GetLocalVolumeFactor() const { return m_fLocalVolumeFactor; }
    // Each stores the value and reloads the sound.
    void SetFilename(const char16_t* fileName);
    void SetSndFlags(uint32_t flags);
    void SetSndType(int32_t type);
    void SetFadeInTime(float seconds);
    void SetFadeOutTime(float seconds);
    void SetLocalVolumeFactor(float factor);
    // Sets, then clears, bits of m_dwSndFlags without reloading (the players switch "PlayLooping"
    // on a description and the loop option on its sound themselves).
    void ModifySndFlags(uint32_t setBits, uint32_t clearBits);
    // Set by Pause (the sound played), used by Resume.
    bool WasPlaying() const { return m_blWasPlaying; }

    // The manager (borrowed; null until a load, a creation or SetManager binds one).
    CGSndManager* GetManager() const { return m_pManager; }
    // Holds manager with a reference (null allowed), releasing the previous one; no reload.
    void SetManager(CGSndManager* manager);
    // The held sound (borrowed), or null.
    CGBassSound* GetSound() const { return m_pSound; }
    // The sound's length in seconds, 0 without sound.
    float GetDuration() const;

    // ---- Sound ----
    // Stops and releases the held sound; then, with a manager and a file name, gets the sound of
    // the file, the option bits of the flags and the type as group from the manager and gives it
    // the fade times and the volume factor (clamped to 0..1).
    void Reload();
    // False without sound. A sound fading out is stopped at once first; a playing sound without
    // "PlayMulti" is left playing (true); otherwise the sound plays (with its fade-in).
    bool Play();
    // Stops the sound (fading out when the sound has the fade-out option).
    void Stop();
    bool IsPlaying() const;
    // Remembers whether the sound plays (a fading-out sound counts as not playing), then pauses it.
    void Pause();
    // Plays again when Pause found the sound playing.
    void Resume();
    // Sets "OnPlayFadeIn" and "OnStopFadeOut" and both fade options of the held sound (flags only
    // when a sound is held).
    void EnableFades();
    // Forward to the held sound (nothing without one); the description's own fields stay.
    void SetVolume(float v);
    void SetPan(float p);
    void SetFadeTimes(float fadeIn, float fadeOut);

    // ---- Virtual operations ----
    // Stops and releases the sound, releases the manager, resets was-playing, flags (0), type (2),
    // fades (5) and the volume factor (1); the identifier and the file name stay.
    virtual void CleanUp();
    // The option bits of a sound (SND_OPT_*) for a set of flags: "Static Sound" the sample bit,
    // "PlayLooping" the loop bit, the two fade bits as they are; "AutoPlay" and "PlayMulti" do not
    // reach the sound.
    virtual uint32_t GetBassOptions(uint32_t flags);
    // The version 3 record; false when the file is not open or a write falls short.
    virtual bool Save(CGFile& file);
    // Reads the record, binds the manager, reloads the sound, then plays it when the record's
    // playing byte was set or the flags hold "AutoPlay". A short, damaged or unknown-version record
    // fails (a log line) and leaves the description as it was, nothing started.
    virtual bool Load(CGFile& file, CGSndManager* manager);

    // The record alone, for holders that bind and play later (a palette inserts first): reads the
    // fields (the description unchanged on failure), touches neither manager nor sound, and tells
    // whether the load-time play is due (playing byte or "AutoPlay"). A failure is logged under
    // method.
    bool ReadRecord(CGFile& file, bool& outPlayDue, const char16_t* method = u"CGSoundCPI::Load");

    // ---- Property protocol ----
    int32_t GetClassID() override { return CLASSID_SOUND_CPI; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_strFilename" also takes a string record (type 10); the rest goes to the rows.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    // The two buttons read as a boolean true.
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSoundCPI() override;

private:
    void ReleaseSound();

    TRefPtr<CGSndManager> m_pManager;
    TRefPtr<CGBassSound> m_pSound;
    CGString m_strID;
    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    int32_t m_dwSndType = 2;
    bool m_blWasPlaying = false;
    float m_fFadeInTime = 5.0f;
    float m_fFadeOutTime = 5.0f;
    float m_fLocalVolumeFactor = 1.0f;
};

// A new description with one reference, bound to manager, its sound loaded: identifier id (file
// when id is null), file name file, type and flags as given. Null when manager or file is null.
CGSoundCPI* CreateSoundCPI(CGSndManager* manager, const char16_t* id, const char16_t* file, int32_t type,
                           uint32_t flags);

} // namespace DI20
