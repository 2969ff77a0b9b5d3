// The sound level object.
#include "engine/objects/snd_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_cpi.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"

namespace DI20 {

namespace {

constexpr int32_t kSndVersion = 2;
constexpr int32_t kSndStateVersion = 1;
constexpr uint32_t kPlayingWord = 0xFFFF0000u;

} // namespace

// Starts enabled and outside the inventory arrangement, with "snd_" as its ID.
CGSndLevelObject::CGSndLevelObject() {
    m_nCLSID = EGLevObjCLSID_Sound;
    m_nFlags = EGLevObjFlags_Enable;
    m_nAvailableFlags = EGLevObjFlags_Enable;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
    m_strID.Assign(u"snd_");
}

// The sound is stopped at once before the references are dropped, so a destroyed object leaves
// nothing sounding.
CGSndLevelObject::~CGSndLevelObject() {
    ReleaseSound();
    m_pSndManager = nullptr;
}

void CGSndLevelObject::ReleaseSound() {
    if (m_pSound) m_pSound->StopNow();
    m_pSound = nullptr;
}

// Returns the object to its constructed values (effect type, no flags, origin, not paused while
// playing) but keeps the ID and file name, then clears the base part.
void CGSndLevelObject::CleanUp() {
    ReleaseSound();
    m_pSndManager = nullptr;
    m_vPos = CGVec3{};
    m_dwSndFlags = 0;
    m_blWasPlaying = false;
    m_dwSndType = SndType_FX;
    CGLevelObject::CleanUp();
}

// Maps editor flags to the options the manager builds a sound with. Bits of flags at the fade
// option positions pass through unchanged, Static becomes the sample option and PlayLooping the
// loop option. AutoPlay and PlayMulti are dropped because this object acts on them itself.
// Example: STATIC|LOOP gives SAMPLE|LOOP.
uint32_t CGSndLevelObject::ConvertSndFlags(uint32_t flags) {
    uint32_t options = flags & (SND_OPT_FADE_IN | SND_OPT_FADE_OUT);
    if (flags & SND_FLAG_STATIC) options |= SND_OPT_SAMPLE;
    if (flags & SND_FLAG_LOOP) options |= SND_OPT_LOOP;
    return options;
}

// The manager is kept so Reload can build sounds later; without one, Reload leaves the object
// silent.
void CGSndLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::SetServices(renderer, sound);
    m_pSndManager.Reset(sound);
}

// Run after every change of file, type or flags, because all three choose how the manager builds
// the sound. With no manager or an empty file name the object ends up with no sound.
void CGSndLevelObject::Reload() {
    ReleaseSound();
    if (!m_pSndManager || m_strFilename.GetLength() == 0) return;
    // The manager's result is adopted, so this object owns the reference it returns.
    m_pSound = TRefPtr<CGBassSound>::Adopt(m_pSndManager->GetSound(
        m_strFilename.GetText(), ConvertSndFlags(m_dwSndFlags), static_cast<int32_t>(m_dwSndType)));
}

void CGSndLevelObject::Play() {
    if (!m_pSound) return;
    // A fading sound still reports playing; cutting it first lets the next check restart it
    // instead of ignoring the call.
    if (m_pSound->IsFadingOut()) m_pSound->StopNow();
    if (m_pSound->IsPlaying() && !(m_dwSndFlags & SND_FLAG_MULTI)) return;
    m_pSound->Play(false);
}

void CGSndLevelObject::Stop() {
    if (m_pSound) m_pSound->Stop();
}

void CGSndLevelObject::Pause() {
    // Records whether the sound was audible, so Resume restarts only a sound that this pause
    // stopped.
    m_blWasPlaying = m_pSound && m_pSound->IsPlaying();
    Stop();
}

void CGSndLevelObject::Resume() {
    if (m_blWasPlaying) Play();
}

bool CGSndLevelObject::HandleEvent(CGEvent* event) {
    auto* command = dynamic_cast<CGSoundEvent*>(event);
    // Non-sound events go to the base. A sound event fails while no sound is loaded, and an
    // unknown command is left unprocessed.
    if (!command) return CGLevelObject::HandleEvent(event);
    if (!m_pSound) return false;
    switch (command->m_nCmdID) {
        case GSound_Cmd_Play:
            Play();
            break;
        case GSound_Cmd_Stop:
            Stop();
            break;
        default:
            return false;
    }
    command->SetProcessed(true);
    return true;
}

// ---- Records ----

void CGSndLevelObject::WriteFields(CGRecordWriter& w) {
    w.WriteVec3(m_vPos);
    w.WriteUInt32(m_dwSndFlags);
    w.WriteUInt32(m_dwSndType);
    w.WriteString(m_strID);
    w.WriteString(m_strFilename);
    // A sound silenced by a pause still counts as playing, so a save made during a pause restarts
    // it on load.
    const bool playing = (m_pSound && m_pSound->IsPlaying()) || m_blWasPlaying;
    // Only music writes the playing word. Effects, ambient sounds and voices start after loading
    // only when they have AutoPlay.
    w.WriteUInt32(playing && m_dwSndType == SndType_Music ? kPlayingWord : 0u);
}

// Reads in WriteFields's order. Records without the playing word give false.
bool CGSndLevelObject::ReadFields(CGRecordReader& r, bool withPlayingWord) {
    m_vPos = r.ReadVec3();
    m_dwSndFlags = r.ReadUInt32();
    m_dwSndType = r.ReadUInt32();
    r.ReadString(m_strID);
    r.ReadString(m_strFilename);
    return withPlayingWord && r.ReadUInt32() != 0;
}

void CGSndLevelObject::StartAfterLoad(CGSndManager* sound, bool wasPlaying) {
    // The manager is set before Reload, which needs it to build the sound.
    m_pSndManager.Reset(sound);
    Reload();
    if ((m_dwSndFlags & SND_FLAG_AUTOPLAY) || wasPlaying) Play();
}

bool CGSndLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSndLevelObject::Save");
    w.WriteInt32(kSndVersion);
    WriteFields(w);
    return w.Ok();
}

bool CGSndLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGSndLevelObject::Load");
    // Version 1 level records end before the playing word.
    const int32_t version = r.ReadVersion(kSndVersion);
    const bool wasPlaying = ReadFields(r, version >= 2);
    // On a short or bad record no sound is built or played.
    if (!r.Ok()) return false;
    StartAfterLoad(sound, wasPlaying);
    return true;
}

bool CGSndLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGSndLevelObject::SaveState");
    w.WriteInt32(kSndStateVersion);
    WriteFields(w);
    // The second stream gets only a versioned header; all sound fields go into the main record.
    WriteSecondHeader(w, second, u"CGSndLevelObject::SaveState", {kSndStateVersion});
    return w.Ok();
}

bool CGSndLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                 int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGSndLevelObject::LoadState");
    // The version word is skipped, and state records are always read with the playing word.
    r.ReadInt32();
    const bool wasPlaying = ReadFields(r, true);
    // Consumes the header that SaveState wrote to the second stream.
    SkipSecondHeader(r, second, u"CGSndLevelObject::LoadState", 1);
    if (!r.Ok()) return false;
    StartAfterLoad(sound, wasPlaying);
    return true;
}

// ---- Properties ----

namespace {

// Paired by index with kSndTypeValues; the default type 2 is "SndType_FX".
constexpr const char16_t* kSndTypeNames[] = {u"SndType_Music", u"SndType_FX", u"SndType_Ambient",
                                             u"SndType_Voice"};
constexpr int32_t kSndTypeValues[] = {1, 2, 3, 4};
// Paired by index with kSndFlagValues for the editor's flag list.
constexpr const char16_t* kSndFlagNames[] = {u"Static Sound", u"AutoPlay",      u"PlayLooping",
                                             u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
constexpr uint32_t kSndFlagValues[] = {SND_FLAG_STATIC,  SND_FLAG_AUTOPLAY, SND_FLAG_LOOP,
                                       SND_FLAG_FADE_IN, SND_FLAG_FADE_OUT, SND_FLAG_MULTI};

CGSndLevelObject* Self(CEditParams* self) {
    return static_cast<CGSndLevelObject*>(self);
}

} // namespace

// m_strID given a non-string value falls through to the base.
bool CGSndLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (ParamNamesEqual(name, u"m_strID")) {
        if (value.m_nType != EPT_STRING) return CGLevelObject::SetParam(name, value);
        m_strID.Assign(value.m_strValue);
        return true;
    }
    // The file name is also taken as plain text.
    if (ParamNamesEqual(name, u"m_strFilename") && value.m_nType == EPT_STRING) {
        // Reloads so the new file takes effect at once.
        m_strFilename.Assign(value.m_strValue);
        Reload();
        return true;
    }
    // Other names are resolved through the table rows; a name the table does not handle goes to
    // the base.
    bool handled = false;
    const bool result = WriteIntAsTypedRow(this, &s_paramTable, name, value, &handled);
    return handled ? result : CGLevelObject::SetParam(name, value);
}

bool CGSndLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    if (ParamNamesEqual(name, u"m_strID")) {
        value.m_nType = EPT_STRING;
        value.m_strValue.Assign(m_strID);
        return true;
    }
    if (!CGLevelObject::GetParam(name, value)) return false;
    if (value.m_nType == EPT_COMMAND) value.m_blValue = true; // the buttons read as true
    return true;
}

// m_strID has no table row, so its type and caption are answered here.
int32_t CGSndLevelObject::GetParamType(const char16_t* name) {
    return ParamNamesEqual(name, u"m_strID") ? EPT_STRING : CGLevelObject::GetParamType(name);
}

const char16_t* CGSndLevelObject::GetParamCaption(const char16_t* name) {
    return ParamNamesEqual(name, u"m_strID") ? u"ObjectID" : CGLevelObject::GetParamCaption(name);
}

const CGParamTable* CGSndLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGSndLevelObject::s_paramRows[] = {
    ParamSection(u"SndLevelObject"),
    ParamRow(u"m_strFilename", EPT_FILE_NAME, u"Filename")
        .Member<&CGSndLevelObject::m_strFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            Self(self)->m_strFilename.Assign(*static_cast<const CGString*>(value));
            Self(self)->Reload();
            return true;
        }),
    ParamRow(u"m_dwSndType", EPT_ENUM, u"Sound Type")
        .Member<&CGSndLevelObject::m_dwSndType>()
        .Enum(kSndTypeNames, kSndTypeValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // The editor passes the enum value as an int32; Reload then hands the new type to the
            // manager.
            Self(self)->m_dwSndType = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            Self(self)->Reload();
            return true;
        }),
    ParamRow(u"m_dwSndFlags", EPT_FLAGS, u"Sound Flags")
        .Member<&CGSndLevelObject::m_dwSndFlags>()
        .Flags(kSndFlagNames, kSndFlagValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // The flags change how the sound is built (static, loop, fades), so the sound is
            // reloaded.
            Self(self)->m_dwSndFlags = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
            Self(self)->Reload();
            return true;
        }),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGSndLevelObject::m_vPos>(),
    ParamRow(u"m_btnSoundPlay", EPT_COMMAND, u"Play").Set([](CEditParams* self, const void*) -> bool {
        Self(self)->Play();
        return true;
    }),
    ParamRow(u"m_btnSoundStop", EPT_COMMAND, u"Stop").Set([](CEditParams* self, const void*) -> bool {
        Self(self)->Stop();
        return true;
    }),
    ParamSectionEnd(u"__Snd Level Object"),
};
// Its parent is the base class's table.
constinit const CGParamTable CGSndLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
