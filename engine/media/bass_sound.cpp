#include "engine/media/bass_sound.h"

#include "engine/core/cg_math.h"
#include "engine/core/disk_file.h"
#include "engine/media/snd_manager.h"

#include "platform/audio/sound_library.h"
#include "platform/files/win_constants.h"

#include <cmath>

namespace DI20 {

namespace {

constexpr DWORD kEndSyncType = BASS_SYNC_END | BASS_SYNC_MIXTIME;
constexpr DWORD kSlideSyncType = BASS_SYNC_SLIDE | BASS_SYNC_MIXTIME;
// A slide whose span is below this is taken as done: nothing is divided by it.
constexpr float kTinyLevel = 1e-6f;

// lo..hi, NaN to lo.
float Clamp(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// Milliseconds of a fade; 0 for a negative or NaN time (the target is reached at the next mix).
DWORD FadeMs(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (ms >= 2147483647.0) return 2147483647u;
    return static_cast<DWORD>(TruncToInt32(ms));
}

// Length in seconds of a channel or sample, 0 when the library cannot tell.
float LengthOf(DWORD handle) {
    const QWORD bytes = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    if (bytes == static_cast<QWORD>(-1)) return 0.0f;
    const double seconds = BASS_ChannelBytes2Seconds(handle, bytes);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

} // namespace

CGBassSound::CGBassSound(CGSndManager* manager, int32_t group) : m_nGroup(group) {
    m_pManager.Reset(manager);
}

CGBassSound::~CGBassSound() {
    Free();
}

void CGBassSound::RemoveSlideSync() {
    if (m_hSlideSync && m_hSlideSyncChannel) BASS_ChannelRemoveSync(m_hSlideSyncChannel, m_hSlideSync);
    m_hSlideSync = 0;
    m_hSlideSyncChannel = 0;
}

void CGBassSound::RemoveEndSync() {
    if (m_hEndSync && m_hEndSyncChannel) BASS_ChannelRemoveSync(m_hEndSyncChannel, m_hEndSync);
    m_hEndSync = 0;
    m_hEndSyncChannel = 0;
}

void CGBassSound::SetSlideSync(uint32_t channel, void (*proc)(uint32_t, uint32_t, uint32_t, void*)) {
    m_hSlideSync = BASS_ChannelSetSync(channel, kSlideSyncType, 0, proc, this);
    m_hSlideSyncChannel = m_hSlideSync ? channel : 0;
}

void CGBassSound::FreeSound() {
    // Freeing a sample or a stream removes its channels and their syncs: no proc of this sound
    // runs after it.
    if (m_hSample) BASS_SampleFree(m_hSample);
    if (m_hStream) BASS_StreamFree(m_hStream);
    m_hSample = 0;
    m_hStream = 0;
}

bool CGBassSound::Load(const char16_t* fileName) {
    const bool wasPlaying = IsPlaying();

    RemoveSlideSync();
    RemoveEndSync();
    FreeSound();
    m_hChannel.store(0);
    m_nCompletedPlays.store(0);
    m_dwState.store(0);
    m_fLength = 0.0f;
    // The old bytes go only now: a stream decoded from them until it was freed.
    m_bufFile.ZeroFrom(0);
    m_bufFile.Free();
    if (!fileName) return false;

    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) return false;
    const bool read = file.ReadAll(m_bufFile);
    const bool foundInSearchFolder = file.IsFoundInSearchFolder();
    file.Close();
    if (!read) {
        m_bufFile.Free();
        return false;
    }
    m_blLocalised = foundInSearchFolder;

    const uint32_t size = m_bufFile.GetSize();
    if (m_dwOptions & SND_OPT_SAMPLE) {
        m_hSample = BASS_SampleLoad(1, m_bufFile.GetData(), 0, size, 16, BASS_SAMPLE_OVER_POS | BASS_UNICODE);
        if (m_hSample) m_fLength = LengthOf(m_hSample);
        // The sample holds its own decoded copy.
        m_bufFile.Free();
    } else {
        m_hStream = BASS_StreamCreateFile(1, m_bufFile.GetData(), 0, size, BASS_UNICODE);
        if (m_hStream) {
            m_fLength = LengthOf(m_hStream);
        } else {
            m_bufFile.Free();
        }
    }

    if (!AcquireChannel()) return false;
    const uint32_t channel = m_hChannel.load();
    m_fLength = LengthOf(channel);
    m_hEndSync = BASS_ChannelSetSync(channel, kEndSyncType, 0, OnPlaybackEnd, this);
    m_hEndSyncChannel = m_hEndSync ? channel : 0;

    if (wasPlaying) Play(false);
    return true;
}

bool CGBassSound::AcquireChannel() {
    if (m_hSample) {
        // A channel of this sample that no longer plays would only take one of its places.
        const uint32_t old = m_hChannel.load();
        if (old) {
            const DWORD active = BASS_ChannelIsActive(old);
            if (active != BASS_ACTIVE_PLAYING && active != BASS_ACTIVE_PAUSED) BASS_ChannelStop(old);
        }
        m_hChannel.store(BASS_SampleGetChannel(m_hSample, 0));
    } else if (m_hStream) {
        m_hChannel.store(m_hStream);
    }
    return m_hChannel.load() != 0;
}

bool CGBassSound::Play(bool keepLevel) {
    uint32_t channel = m_hChannel.load();
    if (!channel || BASS_ChannelIsActive(channel) != BASS_ACTIVE_PAUSED) StopNow();
    channel = m_hChannel.load();
    if (!channel) {
        if (!AcquireChannel()) return false;
        channel = m_hChannel.load();
    }

    const float groupVolume = m_pManager ? m_pManager->GetVolume(m_nGroup) : 1.0f;
    const float level = Clamp(m_fVolume * groupVolume, 0.0f, 1.0f);
    if ((m_dwOptions & SND_OPT_FADE_IN) && !keepLevel) {
        RemoveSlideSync();
        m_fSlideStart = 0.0f;
        m_fSlideTarget = level;
        m_fSlideTime = m_fFadeInTime;
        // Setting the volume ends any running slide without its sync; the sync is set before the
        // new slide starts, so that even a slide ending at the next mix is seen.
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 0.0f);
        m_dwState.store(SND_STATE_FADING_IN);
        SetSlideSync(channel, OnFadeInEnd);
        if (!m_hSlideSync) m_dwState.store(0);
        BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, level, FadeMs(m_fFadeInTime));
    } else {
        // A paused sound resumed here loses the fade it was paused in: its slide ends now.
        if (m_dwState.load() != 0) {
            RemoveSlideSync();
            m_dwState.store(0);
        }
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, level);
    }
    if (m_dwOptions & SND_OPT_LOOP) BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, m_fPan);
    return BASS_ChannelPlay(channel, 0) != 0;
}

bool CGBassSound::Stop() {
    const uint32_t channel = m_hChannel.load();
    if (!channel || BASS_ChannelIsActive(channel) != BASS_ACTIVE_PLAYING) return false;
    if (!(m_dwOptions & SND_OPT_FADE_OUT)) {
        StopNow();
        return false;
    }
    RemoveSlideSync();
    const float current = GetChannelVolume();
    m_fSlideStart = current;
    m_fSlideTarget = 0.0f;
    m_fSlideTime = m_fFadeOutTime;
    // Ends a running fade-in where it stands, without its sync, before the new sync is set.
    BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, current);
    m_dwState.store(SND_STATE_FADING_OUT);
    SetSlideSync(channel, OnFadeOutEnd);
    if (!m_hSlideSync) {
        // Nothing would end the fade: stop at once instead.
        StopNow();
        return false;
    }
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.0f, FadeMs(m_fFadeOutTime));
    return false;
}

bool CGBassSound::StopNow() {
    // After the removal no fade proc runs any more, so nothing below races one.
    RemoveSlideSync();
    // A stream's end may have been found by a mix whose syncs are still being delivered: its end
    // sync is set afresh, so that such an end is not counted after the count is cleared. (A
    // sample's stop frees its channel with the syncs.)
    const bool streamEnd = m_hStream && m_hEndSync && m_hEndSyncChannel == m_hStream;
    if (streamEnd) RemoveEndSync();
    const uint32_t channel = m_hChannel.load();
    bool stopped = false;
    if (channel) {
        BASS_ChannelSetPosition(channel, 0, BASS_POS_BYTE);
        stopped = BASS_ChannelStop(channel) != 0;
    }
    if (m_hSample) AcquireChannel();
    m_dwState.store(0);
    m_nCompletedPlays.store(0);
    if (streamEnd) {
        m_hEndSync = BASS_ChannelSetSync(m_hStream, kEndSyncType, 0, OnPlaybackEnd, this);
        m_hEndSyncChannel = m_hEndSync ? m_hStream : 0;
    }
    const uint32_t now = m_hChannel.load();
    if (now) BASS_ChannelFlags(now, 0, BASS_SAMPLE_LOOP);
    return stopped;
}

bool CGBassSound::Pause() {
    const uint32_t channel = m_hChannel.load();
    return channel && BASS_ChannelPause(channel) != 0;
}

bool CGBassSound::IsPlaying() const {
    const uint32_t channel = m_hChannel.load();
    return channel && BASS_ChannelIsActive(channel) == BASS_ACTIVE_PLAYING;
}

bool CGBassSound::IsPlayingOrPaused() const {
    const uint32_t channel = m_hChannel.load();
    if (!channel) return false;
    const DWORD active = BASS_ChannelIsActive(channel);
    return active == BASS_ACTIVE_PLAYING || active == BASS_ACTIVE_PAUSED;
}

bool CGBassSound::ApplyGroupVolume(float groupVolume) {
    const float g = Clamp(groupVolume, 0.0f, 1.0f);
    const uint32_t channel = m_hChannel.load();
    if (!channel) return false;
    RemoveSlideSync();
    const float current = GetChannelVolume();
    const uint32_t state = m_dwState.load();
    const float level = Clamp(m_fVolume * g, 0.0f, 1.0f);

    if (state & SND_STATE_FADING_IN) {
        // The part of the fade done so far decides the time left; a fade without a span is done.
        const float span = m_fSlideTarget - m_fSlideStart;
        float remaining = 0.0f;
        if (std::fabs(span) >= kTinyLevel) {
            const float done = Clamp((current - m_fSlideStart) / span, 0.0f, 1.0f);
            remaining = Clamp(m_fSlideTime - done * m_fSlideTime, 0.0f, m_fSlideTime);
        }
        const float start = m_fSlideTarget >= kTinyLevel
                                ? Clamp(current * (level / m_fSlideTarget), 0.0f, 1.0f)
                                : Clamp(current, 0.0f, 1.0f);
        m_fSlideStart = start;
        m_fSlideTarget = level;
        m_fSlideTime = remaining;
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, start);
        SetSlideSync(channel, OnFadeInEnd);
        return BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, level, FadeMs(remaining)) != 0;
    }
    if (state & SND_STATE_FADING_OUT) {
        float remaining = 0.0f;
        float start = Clamp(current, 0.0f, 1.0f);
        if (m_fSlideStart >= kTinyLevel) {
            const float done = Clamp((m_fSlideStart - current) / m_fSlideStart, 0.0f, 1.0f);
            remaining = Clamp(m_fSlideTime - done * m_fSlideTime, 0.0f, m_fSlideTime);
            start = Clamp(current * (level / m_fSlideStart), 0.0f, 1.0f);
        }
        m_fSlideStart = start;
        m_fSlideTime = remaining;
        BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, start);
        SetSlideSync(channel, OnFadeOutEnd);
        return BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.0f, FadeMs(remaining)) != 0;
    }
    return BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, level) != 0;
}

float CGBassSound::GetChannelVolume() const {
    float value = 0.0f;
    const uint32_t channel = m_hChannel.load();
    if (!channel || !BASS_ChannelGetAttribute(channel, BASS_ATTRIB_VOL, &value)) return 0.0f;
    return value;
}

bool CGBassSound::SetVolume(float v) {
    m_fVolume = Clamp(v, 0.0f, 1.0f);
    return true;
}

bool CGBassSound::SetPan(float p) {
    m_fPan = Clamp(p, -1.0f, 1.0f);
    const uint32_t channel = m_hChannel.load();
    return channel && BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, m_fPan) != 0;
}

bool CGBassSound::SetPosition(float seconds) {
    const uint32_t channel = m_hChannel.load();
    if (!channel) return false;
    const QWORD bytes = BASS_ChannelSeconds2Bytes(channel, seconds);
    if (bytes == static_cast<QWORD>(-1)) return false;
    return BASS_ChannelSetPosition(channel, bytes, BASS_POS_BYTE) != 0;
}

bool CGBassSound::SetLoop(bool on) {
    if (on) {
        m_dwOptions |= SND_OPT_LOOP;
    } else {
        m_dwOptions &= ~SND_OPT_LOOP;
    }
    return true;
}

bool CGBassSound::EnableFades() {
    m_dwOptions |= SND_OPT_FADE_IN | SND_OPT_FADE_OUT;
    return true;
}

void CGBassSound::Free() {
    RemoveSlideSync();
    RemoveEndSync();
    FreeSound();
    m_bufFile.Free();
    m_fFadeInTime = 5.0f;
    m_fFadeOutTime = 5.0f;
    m_fVolume = 1.0f;
    m_hChannel.store(0);
    m_fPan = 0.0f;
    m_fLength = 0.0f;
    m_dwState.store(0);
    m_dwOptions = 0;
    m_nCompletedPlays.store(0);
    m_blLocalised = false;
    m_nGroup = 0;
    m_pManager.Reset();
}

void CGBassSound::Bind(CGSndManager* manager, int32_t group, uint32_t options) {
    m_pManager.Reset(manager);
    m_nGroup = group;
    m_dwOptions = options;
}

void CGBassSound::OnPlaybackEnd(uint32_t, uint32_t channel, uint32_t, void* user) {
    auto* self = static_cast<CGBassSound*>(user);
    if (!self || channel != self->m_hChannel.load()) return;
    self->m_nCompletedPlays.fetch_add(1);
}

void CGBassSound::OnFadeInEnd(uint32_t, uint32_t channel, uint32_t data, void* user) {
    auto* self = static_cast<CGBassSound*>(user);
    if (!self || data != BASS_ATTRIB_VOL || channel != self->m_hChannel.load()) return;
    self->m_dwState.fetch_and(~SND_STATE_FADING_IN);
}

void CGBassSound::OnFadeOutEnd(uint32_t, uint32_t channel, uint32_t data, void* user) {
    auto* self = static_cast<CGBassSound*>(user);
    if (!self || data != BASS_ATTRIB_VOL || channel != self->m_hChannel.load()) return;
    const uint32_t old = self->m_dwState.fetch_and(~SND_STATE_FADING_OUT);
    if (!(old & SND_STATE_FADING_OUT)) return;
    // Stops as StopNow does, but takes no channel here: a sample's channel is freed by the stop
    // and reads as not playing; the next Play takes a fresh one.
    BASS_ChannelSetPosition(channel, 0, BASS_POS_BYTE);
    BASS_ChannelFlags(channel, 0, BASS_SAMPLE_LOOP);
    BASS_ChannelStop(channel);
    self->m_nCompletedPlays.store(0);
}

} // namespace DI20
