// DI20::CGBassSound: one loaded sound. The file is read whole into memory and handed to the sound
// library as a sample (short effects: decoded at once, the bytes freed) or as a stream (music,
// speech: decoded while it plays from the bytes the sound keeps), together with the one channel the
// program plays it through, its own volume and pan, its fade times and the state of a running fade.
//
// Sounds are made only by the sound manager (CGSndManager::GetSound), which caches and shares them:
// two holders of the same file with the same option bits hold the same object. Level objects,
// sound descriptions and the players play them through the operations below.
//
// Fades are slides of the channel's volume done by the library; their ends and the ends of playback
// are reported by sync procs on the library's mixing thread. The procs touch only the fade state,
// the completed plays and the channel (all atomic here), ignore a channel that is no longer the
// sound's own, and never run after the sound's syncs were removed or its sound freed, so a sound
// may be released at any time. The fade-out's end stops the channel on the mixing thread (a
// sample's channel is then gone and reads as not playing); the next Play takes a fresh one.
// Everything else belongs to the main thread.
#pragma once

#include "engine/core/byte_buffer.h"
#include "engine/core/ref_counter.h"

#include <atomic>
#include <cstdint>

namespace DI20 {

class CGSndManager;

// Option bits of a sound (the cache keys sounds by them together with the file name).
constexpr uint32_t SND_OPT_SAMPLE = 0x00000001u;   // loaded as a sample, else as a stream
constexpr uint32_t SND_OPT_FADE_OUT = 0x20000000u; // Stop slides to silence first
constexpr uint32_t SND_OPT_FADE_IN = 0x40000000u;  // Play starts silent and slides up
constexpr uint32_t SND_OPT_LOOP = 0x80000000u;     // the channel loops

// Bits of the fade state word.
constexpr uint32_t SND_STATE_FADING_OUT = 0x20000000u;
constexpr uint32_t SND_STATE_FADING_IN = 0x40000000u;

class CGBassSound : public CRefCounter {
public:
    // Count 1, fade times 5 s, volume 1, pan 0, nothing loaded; holds a reference to the manager
    // (null allowed: the sound then plays at its own volume alone).
    CGBassSound(CGSndManager* manager, int32_t group);

    // (Re)loads the sound from a file: opened in the current folder through the search folders,
    // else under its shipped name. The old sound and its syncs go first. A sound that was playing
    // plays again from the start. False when the file cannot be read or decoded, or no channel is
    // had; the sound then has no channel and every play does nothing.
    bool Load(const char16_t* fileName);

    // A sample takes a fresh channel from the library (an idle channel it held is freed first); a
    // stream's channel is the stream. True when a channel is held.
    bool AcquireChannel();

    // A paused channel resumes where it stood; anything else is stopped, rewound (a sample on a
    // fresh channel) and played from the start. Level = volume x the manager's volume of the group;
    // with the fade-in option (unless keepLevel) it starts silent and slides up over the fade-in
    // time. The loop option sets the channel's loop. True when the channel plays.
    bool Play(bool keepLevel);
    // Nothing unless the channel plays (a paused sound is left alone). With the fade-out option the
    // volume slides to 0 over the fade-out time and the channel stops when the slide ends;
    // otherwise StopNow. Always false.
    bool Stop();
    // Rewinds and stops at once (a sample then takes a fresh channel); clears the fade state, the
    // completed plays and the channel's loop. True when the library's stop succeeded.
    bool StopNow();
    // False without a channel or when the channel does not play.
    bool Pause();
    // A channel is held and plays (paused counts as not playing).
    bool IsPlaying() const;
    // A channel is held and plays or is paused.
    bool IsPlayingOrPaused() const;

    // Applies a new effective volume of the sound's group (clamped to 0..1): a running fade-in keeps
    // going to the new level over its remaining time, a running fade-out keeps going to silence
    // from the rescaled level; otherwise the channel's volume becomes volume x groupVolume. False
    // without a channel or when the library refuses.
    bool ApplyGroupVolume(float groupVolume);
    // The channel's current volume, 0 when it cannot be read.
    float GetChannelVolume() const;

    // Clamps to 0..1 (NaN to 0) and stores the sound's own volume; the channel follows at the next
    // play or group-volume change. True.
    bool SetVolume(float v);
    // Clamps to -1..1 (NaN to -1), stores it and sets it on the channel; true when that succeeds.
    bool SetPan(float p);
    // Seeks the channel; false without a channel or when the library refuses.
    bool SetPosition(float seconds);
    // Sets or clears the loop option only (the channel follows at the next play). True.
    bool SetLoop(bool on);
    bool IsLooping() const { return (m_dwOptions & SND_OPT_LOOP) != 0; }
    // Sets both fade options. True.
    bool EnableFades();

    // Silences and unloads the sound: removes the syncs, frees the sample or stream (with its
    // channels) and the file bytes, resets the fields (fade times 5 s, volume 1; handles, pan, length, state,
    // options, plays, localised flag and group 0; the slide fields keep their values) and releases the
    // manager.
    void Free();

    // Rebinds a freed sound before it is loaded again (the cache does it).
    void Bind(CGSndManager* manager, int32_t group, uint32_t options);

    float GetLength() const { return m_fLength; }
    float GetFadeInTime() const { return m_fFadeInTime; }
    float GetFadeOutTime() const { return m_fFadeOutTime; }
    // The owners (descriptions, players) write the fade times directly.
    void SetFadeInTime(float seconds) { m_fFadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { m_fFadeOutTime = seconds; }
    uint32_t GetOptions() const { return m_dwOptions; }
    void SetOptions(uint32_t options) { m_dwOptions = options; }
    // SND_STATE_* bits.
    uint32_t GetState() const { return m_dwState.load(); }
    bool IsFadingIn() const { return (GetState() & SND_STATE_FADING_IN) != 0; }
    bool IsFadingOut() const { return (GetState() & SND_STATE_FADING_OUT) != 0; }
    // Ends of playback counted since the last stop (a stream's only: a sample counts none).
    int32_t GetCompletedPlays() const { return m_nCompletedPlays.load(); }
    float GetVolume() const { return m_fVolume; }
    float GetPan() const { return m_fPan; }
    int32_t GetGroup() const { return m_nGroup; }
    CGSndManager* GetManager() const { return m_pManager; }
    // The file came from a search (language) folder.
    bool IsLocalised() const { return m_blLocalised; }
    // A sample or a stream is loaded.
    bool HasSound() const { return m_hSample != 0 || m_hStream != 0; }
    uint32_t GetChannel() const { return m_hChannel.load(); }

    // The sync procs (mixing thread). user is the sound; null does nothing.
    static void OnPlaybackEnd(uint32_t sync, uint32_t channel, uint32_t data, void* user);
    static void OnFadeInEnd(uint32_t sync, uint32_t channel, uint32_t data, void* user);
    static void OnFadeOutEnd(uint32_t sync, uint32_t channel, uint32_t data, void* user);

protected:
    ~CGBassSound() override;

private:
    // Removes the slide sync from the channel it was set on; after it no fade proc runs.
    void RemoveSlideSync();
    void RemoveEndSync();
    // Sets the slide sync with proc on the channel.
    void SetSlideSync(uint32_t channel, void (*proc)(uint32_t, uint32_t, uint32_t, void*));
    // Frees the sample and the stream (with their channels and syncs).
    void FreeSound();

    uint32_t m_hSlideSync = 0;
    uint32_t m_hEndSync = 0;
    uint32_t m_hSample = 0;
    uint32_t m_hStream = 0;
    std::atomic<uint32_t> m_hChannel{0};
    std::atomic<uint32_t> m_dwState{0};
    uint32_t m_dwOptions = 0;
    float m_fFadeInTime = 5.0f;
    float m_fFadeOutTime = 5.0f;
    float m_fVolume = 1.0f;
    float m_fPan = 0.0f;
    std::atomic<int32_t> m_nCompletedPlays{0};
    float m_fLength = 0.0f;
    float m_fSlideStart = 0.0f;
    float m_fSlideTarget = 1.0f;
    float m_fSlideTime = 0.0f;
    TRefPtr<CGSndManager> m_pManager;
    CGByteBuffer m_bufFile;
    bool m_blLocalised = false;
    int32_t m_nGroup = 0;
    // The channels the two syncs were set on.
    uint32_t m_hSlideSyncChannel = 0;
    uint32_t m_hEndSyncChannel = 0;
};

} // namespace DI20
