/*
 * Implements the editable description of one palette sound. Every parameter-row setter goes
 * through a Set* method, which stores the value and calls Reload. Reload drops the held sound and
 * asks the bound manager for the sound of the current file, option bits and group. Play, Stop,
 * Pause and Resume act only on that held sound. Save writes the version 3 record. ReadRecord
 * parses a record into locals and commits them only on success, and Load adds the manager bind,
 * the reload and the load-time play, in that order.
 */
#include "engine/media/sound_cpi.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_records.h"

#include <utility>

namespace DI20 {

namespace {

// Save writes this version, and ReadRecord passes it to ReadVersion as the newest it accepts.
constexpr int32_t kNewestVersion = 3;

// Names and values pair by position, so each table pair must keep the same order and length.
constexpr const char16_t* kTypeNames[] = {u"SndType_Music", u"SndType_FX", u"SndType_Ambient",
                                          u"SndType_Voice"};
constexpr int32_t kTypeValues[] = {SndType_Music, SndType_FX, SndType_Ambient, SndType_Voice};

constexpr const char16_t* kFlagNames[] = {u"Static Sound", u"AutoPlay",      u"PlayLooping",
                                          u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
constexpr uint32_t kFlagValues[] = {SND_FLAG_STATIC,  SND_FLAG_AUTOPLAY, SND_FLAG_LOOP,
                                    SND_FLAG_FADE_IN, SND_FLAG_FADE_OUT, SND_FLAG_MULTI};

// Examples: 1.5 gives 1; -0.2 and NaN give 0; 0.4 stays. The negated test catches NaN because
// every comparison with NaN is false.
float Clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

CGSoundCPI* Self(CEditParams* self) {
    return static_cast<CGSoundCPI*>(self);
}

} // namespace

constinit const CGParamRow CGSoundCPI::s_paramRows[] = {
    ParamSection(u"CGSoundCPI"),
    ParamRow(u"m_strID", EPT_STRING, u"ObjectID").Member<&CGSoundCPI::m_strID>(),
    ParamRow(u"m_fDuration", EPT_FLOAT, u"Duration").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<float*>(out) = Self(self)->GetDuration();
    }),
    ParamRow(u"m_fFadeInTime", EPT_FLOAT, u"FadeIn Time")
        .Member<&CGSoundCPI::m_fFadeInTime>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Each setter row calls the Set* method instead of writing the member, so an edit also
            // reloads the sound.
            Self(self)->SetFadeInTime(*static_cast<const float*>(value));
            return true;
        }),
    ParamRow(u"m_fFadeOutTime", EPT_FLOAT, u"FadeOut Time")
        .Member<&CGSoundCPI::m_fFadeOutTime>()
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->SetFadeOutTime(*static_cast<const float*>(value));
            return true;
        }),
    ParamRow(u"m_fLocalVolumeFactor", EPT_FLOAT, u"Local Volume Factor")
        .Member<&CGSoundCPI::m_fLocalVolumeFactor>()
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->SetLocalVolumeFactor(*static_cast<const float*>(value));
            return true;
        }),
    ParamRow(u"m_strFilename", EPT_FILE_NAME, u"Filename")
        .Member<&CGSoundCPI::m_strFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->SetFilename(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_dwSndType", EPT_ENUM, u"Sound Type")
        .Member<&CGSoundCPI::m_dwSndType>()
        .Enum(kTypeNames, kTypeValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->SetSndType(*static_cast<const int32_t*>(value));
            return true;
        }),
    ParamRow(u"m_dwSndFlags", EPT_FLAGS, u"Sound Flags")
        .Member<&CGSoundCPI::m_dwSndFlags>()
        .Flags(kFlagNames, kFlagValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // The flags arrive as an int32 and are reinterpreted as uint32, so the high "AutoPlay"
            // bit survives.
            Self(self)->SetSndFlags(static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
            return true;
        }),
    ParamRow(u"m_btnSoundPlay", EPT_COMMAND, u"Play").Set([](CEditParams* self, const void*) -> bool {
        // A command row carries no value; pressing it runs Play or Stop on the held sound.
        Self(self)->Play();
        return true;
    }),
    ParamRow(u"m_btnSoundStop", EPT_COMMAND, u"Stop").Set([](CEditParams* self, const void*) -> bool {
        Self(self)->Stop();
        return true;
    }),
    ParamSectionEnd(u"__CGSoundCPI"),
};
constinit const CGParamTable CGSoundCPI::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSoundCPI::CGSoundCPI() {
    // Fresh descriptions all share this identifier until renamed, and the palette orders by
    // identifier.
    m_strID.Assign(u"snd_");
}

CGSoundCPI::~CGSoundCPI() {
    CleanUp();
}

bool CGSoundCPI::SetParam(const char16_t* name, const CEditParamValue& value) {
    // The file name is also taken as plain text.
    if (ParamNamesEqual(name, u"m_strFilename") && value.m_nType == EPT_STRING) {
        SetFilename(value.m_strValue.GetText());
        return true;
    }
    return CEditParams::SetParam(name, value);
}

bool CGSoundCPI::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!CEditParams::GetParam(name, value)) return false;
    if (value.m_nType == EPT_COMMAND) value.m_blValue = true; // the buttons read as true
    return true;
}

void CGSoundCPI::SetID(const char16_t* id) {
    // A failed Assign also leaves the identifier empty rather than partly set.
    if (!id || !m_strID.Assign(id)) m_strID.Empty();
}

void CGSoundCPI::SetFilename(const char16_t* fileName) {
    if (!fileName || !m_strFilename.Assign(fileName)) m_strFilename.Empty();
    // Reloads even when the name is unchanged; an empty name leaves no sound held.
    Reload();
}

void CGSoundCPI::SetSndFlags(uint32_t flags) {
    m_dwSndFlags = flags;
    Reload();
}

void CGSoundCPI::SetSndType(int32_t type) {
    m_dwSndType = type;
    Reload();
}

void CGSoundCPI::SetFadeInTime(float seconds) {
    m_fFadeInTime = seconds;
    Reload();
}

void CGSoundCPI::SetFadeOutTime(float seconds) {
    m_fFadeOutTime = seconds;
    Reload();
}

void CGSoundCPI::SetLocalVolumeFactor(float factor) {
    m_fLocalVolumeFactor = factor;
    Reload();
}

void CGSoundCPI::ModifySndFlags(uint32_t setBits, uint32_t clearBits) {
    // Clearing comes after setting, so a bit in both masks ends cleared: flags 0x1 with set 0x2
    // and clear 0x3 give 0.
    m_dwSndFlags = (m_dwSndFlags | setBits) & ~clearBits;
}

void CGSoundCPI::SetManager(CGSndManager* manager) {
    m_pManager.Reset(manager);
}

float CGSoundCPI::GetDuration() const {
    return m_pSound ? m_pSound->GetLength() : 0.0f;
}

void CGSoundCPI::ReleaseSound() {
    if (!m_pSound) return;
    m_pSound->StopNow();
    m_pSound.Reset();
}

void CGSoundCPI::Reload() {
    // The old sound is stopped and released before the manager is asked, so no field change leaves
    // the previous sound playing.
    ReleaseSound();
    if (!m_pManager || !m_strFilename.HasText()) return;
    m_pSound = TRefPtr<CGBassSound>::Adopt(
        m_pManager->GetSound(m_strFilename.GetText(), GetBassOptions(m_dwSndFlags), m_dwSndType));
    if (!m_pSound) return;
    m_pSound->SetFadeInTime(m_fFadeInTime);
    m_pSound->SetFadeOutTime(m_fFadeOutTime);
    // Only the clamped factor reaches the sound; m_fLocalVolumeFactor keeps the raw value.
    m_pSound->SetVolume(Clamp01(m_fLocalVolumeFactor));
}

bool CGSoundCPI::Play() {
    if (!m_pSound) return false;
    // A fade-out in progress is cut first, so the sound starts afresh instead of finishing its
    // fade.
    if (m_pSound->IsFadingOut()) m_pSound->StopNow();
    // Without "PlayMulti", a second Play on a playing sound changes nothing and still reports
    // success.
    if (m_pSound->IsPlaying() && !(m_dwSndFlags & SND_FLAG_MULTI)) return true;
    return m_pSound->Play(false);
}

void CGSoundCPI::Stop() {
    if (m_pSound) m_pSound->Stop();
}

bool CGSoundCPI::IsPlaying() const {
    return m_pSound && m_pSound->IsPlaying();
}

void CGSoundCPI::Pause() {
    // A fading-out sound is left out, so Resume does not bring back a sound that was being
    // stopped.
    m_blWasPlaying = m_pSound && m_pSound->IsPlaying() && !m_pSound->IsFadingOut();
    if (m_pSound) m_pSound->Pause();
}

void CGSoundCPI::Resume() {
    // Without a preceding Pause the flag is false, so Resume plays nothing.
    if (m_blWasPlaying) Play();
}

void CGSoundCPI::EnableFades() {
    if (!m_pSound) return;
    // The flags change only when a sound is held, because of the early return above.
    m_dwSndFlags |= SND_FLAG_FADE_IN | SND_FLAG_FADE_OUT;
    m_pSound->EnableFades();
}

void CGSoundCPI::SetVolume(float v) {
    if (m_pSound) m_pSound->SetVolume(v);
}

void CGSoundCPI::SetPan(float p) {
    if (m_pSound) m_pSound->SetPan(p);
}

void CGSoundCPI::SetFadeTimes(float fadeIn, float fadeOut) {
    if (!m_pSound) return;
    m_pSound->SetFadeInTime(fadeIn);
    m_pSound->SetFadeOutTime(fadeOut);
}

void CGSoundCPI::CleanUp() {
    // Back to the member defaults; the identifier and file name are kept.
    ReleaseSound();
    m_pManager.Reset();
    m_blWasPlaying = false;
    m_dwSndFlags = 0;
    m_dwSndType = SndType_FX;
    m_fFadeInTime = 5.0f;
    m_fFadeOutTime = 5.0f;
    m_fLocalVolumeFactor = 1.0f;
}

uint32_t CGSoundCPI::GetBassOptions(uint32_t flags) {
    // The fade options are masked straight out of the flags, so they carry over only at the bit
    // positions that SND_OPT_FADE_IN and SND_OPT_FADE_OUT occupy.
    uint32_t options = flags & (SND_OPT_FADE_IN | SND_OPT_FADE_OUT);
    if (flags & SND_FLAG_STATIC) options |= SND_OPT_SAMPLE;
    if (flags & SND_FLAG_LOOP) options |= SND_OPT_LOOP;
    return options;
}

bool CGSoundCPI::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGSoundCPI::Save");
    if (w.Failed()) return false;
    // A sound paused by Pause while it played still counts as playing.
    const bool playing = IsPlaying() || (m_blWasPlaying && m_pSound && m_pSound->IsPlayingOrPaused() &&
                                         !m_pSound->IsFadingOut());
    // This field order is the record layout that ReadRecord expects.
    w.WriteInt32(kNewestVersion);
    w.WriteUInt32(m_dwSndFlags);
    w.WriteInt32(m_dwSndType);
    w.WriteString(m_strID);
    w.WriteString(m_strFilename);
    w.WriteBool8(playing);
    w.WriteFloat(m_fFadeInTime);
    w.WriteFloat(m_fFadeOutTime);
    w.WriteFloat(m_fLocalVolumeFactor);
    return w.Ok();
}

bool CGSoundCPI::ReadRecord(CGFile& file, bool& outPlayDue, const char16_t* method) {
    outPlayDue = false;
    CGRecordReader r(file, method ? method : u"CGSoundCPI::Load");
    // Twelve bytes are the three fixed 4-byte fields ahead of the strings.
    NeedSoundRecordBytes(r, 12, u"version, m_dwSndFlags, m_dwSndType: the record ends early");
    const int32_t version = r.ReadVersion(kNewestVersion);
    const uint32_t flags = r.ReadUInt32();
    const int32_t type = r.ReadInt32();
    CGString id;
    CGString fileName;
    ReadSoundRecordString(r, id, u"m_strID: length larger than the bytes left");
    ReadSoundRecordString(r, fileName, u"m_strFilename: length larger than the bytes left");
    // Version 1 records have no playing byte, so it stays false.
    bool playing = false;
    if (version >= 2) {
        NeedSoundRecordBytes(r, 1, u"playing: the record ends early");
        playing = r.ReadBool8();
    }
    // The defaults are the current fields, so a version 1 or 2 record leaves the fades and the
    // factor unchanged.
    float fadeIn = m_fFadeInTime;
    float fadeOut = m_fFadeOutTime;
    float factor = m_fLocalVolumeFactor;
    if (version >= 3) {
        NeedSoundRecordBytes(r, 12,
                             u"m_fFadeInTime, m_fFadeOutTime, m_fLocalVolumeFactor: the record ends early");
        fadeIn = r.ReadFloat();
        fadeOut = r.ReadFloat();
        factor = r.ReadFloat();
    }
    // Nothing is committed before this check, so any failure above leaves the description
    // untouched.
    if (!r.Ok()) return false;
    m_dwSndFlags = flags;
    m_dwSndType = type;
    m_strID = std::move(id);
    m_strFilename = std::move(fileName);
    m_fFadeInTime = fadeIn;
    m_fFadeOutTime = fadeOut;
    m_fLocalVolumeFactor = factor;
    // Either the saved playing state or "AutoPlay" makes the play due; the caller decides when to
    // start it.
    outPlayDue = playing || (flags & SND_FLAG_AUTOPLAY) != 0;
    return true;
}

bool CGSoundCPI::Load(CGFile& file, CGSndManager* manager) {
    bool playDue = false;
    if (!ReadRecord(file, playDue)) return false;
    // The manager is bound before Reload, which needs it, and Play comes last so it acts on the
    // freshly loaded sound.
    SetManager(manager);
    Reload();
    if (playDue) Play();
    return true;
}

CGSoundCPI* CreateSoundCPI(CGSndManager* manager, const char16_t* id, const char16_t* file, int32_t type,
                           uint32_t flags) {
    if (!manager || !file) return nullptr;
    CGSoundCPI* description = new CGSoundCPI;
    description->SetID(id ? id : file);
    // Setting the flags and clearing their complement leaves m_dwSndFlags equal to flags whatever
    // it held, since (old | f) & f is f.
    description->ModifySndFlags(flags, ~flags);
    description->SetManager(manager);
    // The last setter loads the sound with every field in place.
    description->SetSndType(type);
    // SetSndType's reload found no file name yet and loaded nothing; this reload is the one that
    // gets the sound.
    description->SetFilename(file);
    return description;
}

} // namespace DI20
