// The sound object on the real sound manager (manual device): sound commands, PlayMulti and the
// fade-out restart, AutoPlay, the playing word of saved music, the level's pause, reloading on new
// flags and the option bits of the flags.
#include "engine/core/mem_file.h"
#include "engine/events/event_kinds.h"
#include "engine/media/sound_cpi.h"
#include "engine/objects/snd_level_object.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using namespace sound_test;
using events_test::CRecordBuilder;

namespace {

// Fixture on the sound test environment. It registers the object classes and writes two ramp
// sounds of different lengths, RampWav(44100) and RampWav(4410), so a mixed sample value tells how
// far playback has gone.
class SndObject : public SoundEnv {
protected:
    void SetUp() override {
        SoundEnv::SetUp();
        RegisterBaseObjectClasses();
        WriteSound("loop.wav", RampWav(44100));
        WriteSound("other.wav", RampWav(4410));
    }
    // Builds an object the way the loader leaves it: filename, flags and type first, then the
    // fixture's manager, then Reload, which is the step that creates the sound. PeekSound is only
    // meaningful after Reload. The caller owns the result and must Destroy it.
    CGSndLevelObject* Make(uint32_t flags, uint32_t type = SndType_FX, const char16_t* file = u"loop.wav") {
        auto* object = new CGSndLevelObject;
        object->m_strFilename.Assign(file);
        object->m_dwSndFlags = flags;
        object->m_dwSndType = type;
        object->SetServices(nullptr, m_pManager);
        object->Reload();
        return object;
    }
    // Writes the bytes into a memory file and rewinds to offset 0 so the factory reads from the
    // start. On empty input nothing is written and the factory sees an empty file. The factory
    // picks the class; a null result means the record was refused, which the cut checks rely on.
    CGSndLevelObject* Read(const std::vector<uint8_t>& bytes) {
        CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file.Seek(0, SEEK_ORIGIN_BEGIN);
        return static_cast<CGSndLevelObject*>(
            CGLevelObject::ReadObjectFromFile(file, nullptr, m_pManager, 0));
    }
    // Without a sound this reads as not playing instead of dereferencing null.
    static bool Playing(CGSndLevelObject* object) {
        return object->PeekSound() && object->PeekSound()->IsPlaying();
    }
};

// Wraps one command in a fresh sound event. It checks that HandleEvent's return value agrees with
// the event's processed mark, so every call tests both. The mark is read before the event is
// released.
bool Send(CGSndLevelObject* object, int32_t command) {
    CGSoundEvent* event = new CGSoundEvent;
    event->m_nCmdID = command;
    const bool handled = object->HandleEvent(event);
    const bool processed = event->IsProcessed();
    event->Release();
    EXPECT_EQ(handled, processed) << command;
    return processed;
}

} // namespace

TEST_F(SndObject, SoundCommandsPlayAndStop) {
    CGSndLevelObject* object = Make(SND_FLAG_LOOP);
    ASSERT_NE(object->PeekSound(), nullptr);
    EXPECT_EQ(object->m_nFlags, static_cast<uint32_t>(EGLevObjFlags_Enable));
    // The Play command is processed and the sound starts. A positive Value16 taken from the
    // 64-sample mix means the loop is actually heard.
    EXPECT_TRUE(Send(object, GSound_Cmd_Play));
    EXPECT_TRUE(Playing(object));
    const std::vector<float> out = Mix(64);
    EXPECT_GT(Value16(out[2 * 40]), 0); // heard
    // None of these command ids is processed, and none may stop or disturb playback that is
    // already running.
    for (int32_t other : {0, 3, 4, 5, 6, 7, 8, 9, 10}) {
        EXPECT_FALSE(Send(object, other)) << other;
        EXPECT_TRUE(Playing(object)) << other;
    }
    EXPECT_TRUE(Send(object, GSound_Cmd_Stop));
    EXPECT_FALSE(Playing(object));
    // Other event kinds go to the base; a missing file gives a sound that never plays.
    CGSndLevelObject* missing = Make(SND_FLAG_LOOP | SND_FLAG_AUTOPLAY, SndType_FX, u"none.wav");
    // Send's result is ignored here; the point is that neither the command nor a direct Play makes
    // a sound with no file play.
    Send(missing, GSound_Cmd_Play);
    missing->Play();
    EXPECT_FALSE(Playing(missing));
    Destroy(missing);
    Destroy(object);
}

// Three cases. With a plain loop, a second Play keeps the position. With MULTI, Play restarts.
// With FADE_OUT, Stop starts a fade, and a Play during the fade restarts the sound and cancels the
// fade.
TEST_F(SndObject, PlayRestartsOnlyWithPlayMultiOrWhileFadingOut) {
    struct Case {
        uint32_t flags;
        bool stopFirst;
        bool restarts;
    };
    const Case cases[] = {
        {SND_FLAG_LOOP, false, false},
        {SND_FLAG_LOOP | SND_FLAG_MULTI, false, true},
        {SND_FLAG_LOOP | SND_FLAG_FADE_OUT, true, true},
    };
    for (const Case& c : cases) {
        CGSndLevelObject* object = Make(c.flags);
        ASSERT_NE(object->PeekSound(), nullptr);
        // A one-second fade-out time makes Stop leave the sound fading instead of stopped, so
        // IsFadingOut can be observed.
        object->PeekSound()->SetFadeOutTime(1.0f);
        object->Play();
        // Mixing 4410 samples moves the playhead well past the ramp's start. Without this, a
        // restart could not be told apart from continued play.
        Mix(4410);
        if (c.stopFirst) {
            object->Stop();
            EXPECT_TRUE(object->PeekSound()->IsFadingOut()) << c.flags;
        }
        object->Play();
        EXPECT_TRUE(Playing(object)) << c.flags;
        EXPECT_FALSE(object->PeekSound()->IsFadingOut()) << c.flags;
        // The ramp tells the position: near its start after a restart.
        const int value = Value16(Mix(1)[0]);
        // Below 100 means the sound sits near the ramp's start, i.e. it restarted. The plain-loop
        // case keeps going from where the earlier mix left it and must read 100 or more.
        EXPECT_EQ(value < 100, c.restarts) << c.flags << " value " << value;
        Destroy(object);
    }
}

// Pause records, per object, whether its sound was playing. Resume restarts only the sounds that
// were.
TEST_F(SndObject, PauseStopsWhatPlaysAndResumeRestartsOnlyThat) {
    CGSndLevelObject* playing = Make(SND_FLAG_LOOP);
    // Objects of one file and options share the manager's cached sound: another file here.
    CGSndLevelObject* silent = Make(SND_FLAG_LOOP, SndType_FX, u"other.wav");
    playing->Play();
    playing->Pause();
    silent->Pause();
    EXPECT_FALSE(Playing(playing));
    // WasPlaying reports what Pause recorded: true for the object that played and false for the
    // one that never did.
    EXPECT_TRUE(playing->WasPlaying());
    EXPECT_FALSE(silent->WasPlaying());
    playing->Resume();
    silent->Resume();
    EXPECT_TRUE(Playing(playing));
    EXPECT_FALSE(Playing(silent));
    Destroy(playing);
    Destroy(silent);
}

// Setting new flags through SetParam reloads the sound. The old sound is stopped, a different
// sound object replaces it, and the new sound does not take over the playing state.
TEST_F(SndObject, NewFlagsReloadAndStopTheOldSound) {
    CGSndLevelObject* object = Make(SND_FLAG_LOOP);
    object->Play();
    // Holds its own reference so the old sound can still be queried after the object drops it.
    TRefPtr<CGBassSound> old(object->PeekSound());
    testsupport::SIntValue value(static_cast<int32_t>(SND_FLAG_LOOP | SND_FLAG_STATIC));
    EXPECT_TRUE(object->SetParam(u"m_dwSndFlags", value));
    EXPECT_EQ(object->m_dwSndFlags, SND_FLAG_LOOP | SND_FLAG_STATIC);
    EXPECT_FALSE(old->IsPlaying());
    ASSERT_NE(object->PeekSound(), nullptr);
    EXPECT_NE(object->PeekSound(), old.Get());
    EXPECT_FALSE(Playing(object));
    Destroy(object);
}

// Every saved record ends with a 32-bit word. Only music saved while playing writes 0xFFFF0000;
// all other cases write zero. On load, that word or AUTOPLAY makes the copy play.
TEST_F(SndObject, RecordsKeepPlayingMusicAndAutoPlayPlaysOnLoad) {
    struct Case {
        const char* name;
        uint32_t flags, type;
        bool playBeforeSave;
        uint32_t word;
        bool playsAfterLoad;
    };
    const Case cases[] = {
        {"music playing", SND_FLAG_LOOP, SndType_Music, true, 0xFFFF0000u, true},
        {"effect playing", SND_FLAG_LOOP, SndType_FX, true, 0u, false},
        {"music stopped", SND_FLAG_LOOP, SndType_Music, false, 0u, false},
        {"autoplay", SND_FLAG_LOOP | SND_FLAG_AUTOPLAY, SndType_FX, false, 0u, true},
    };
    for (const Case& c : cases) {
        CGSndLevelObject* object = Make(c.flags, c.type);
        object->SetID(u"snd_rain");
        object->SetPos(1, 2, 3);
        if (c.playBeforeSave) object->Play();
        const std::vector<uint8_t> bytes = SaveBytes(object);
        ASSERT_GE(bytes.size(), 4u);
        // The last four bytes are assembled little-endian. The top byte is cast to uint32_t before
        // the 24-bit shift so the shift is not done in signed int.
        const uint32_t word = bytes[bytes.size() - 4] | bytes[bytes.size() - 3] << 8 |
                              bytes[bytes.size() - 2] << 16 |
                              static_cast<uint32_t>(bytes[bytes.size() - 1]) << 24;
        EXPECT_EQ(word, c.word) << c.name;
        // Objects with the same file and options share a cached sound, so the source is stopped
        // first. Any playing seen in the copy then comes from the record alone.
        object->Stop();
        CGSndLevelObject* copy = Read(bytes);
        ASSERT_NE(copy, nullptr) << c.name;
        // Saving the copy again must give identical bytes, so the trailing word and every other
        // field survive the round trip.
        EXPECT_EQ(SaveBytes(copy), bytes) << c.name;
        EXPECT_EQ(Playing(copy), c.playsAfterLoad) << c.name;
        EXPECT_EQ(copy->PeekSoundManager(), m_pManager);
        Destroy(copy);

        // The state record carries the same.
        if (c.playBeforeSave) object->Play();
        CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(256, GENERIC_READ | GENERIC_WRITE);
        // The state is saved across two streams. Both are rewound before ReadObjectStateFromFile
        // reads them back.
        ASSERT_TRUE(object->SaveState(&main, &second));
        object->Stop();
        main.Seek(0, SEEK_ORIGIN_BEGIN);
        second.Seek(0, SEEK_ORIGIN_BEGIN);
        auto* state = static_cast<CGSndLevelObject*>(
            CGLevelObject::ReadObjectStateFromFile(&main, &second, nullptr, m_pManager, 0));
        ASSERT_NE(state, nullptr) << c.name;
        EXPECT_EQ(Playing(state), c.playsAfterLoad) << c.name;
        EXPECT_EQ(std::u16string(state->GetID()), u"snd_rain");
        Destroy(state);
        Destroy(object);
    }

    // Version 1 has no playing word: it never restores a playing state.
    CGSndLevelObject* object = Make(SND_FLAG_LOOP, SndType_Music);
    const std::vector<uint8_t> common = BaseBytes(object);
    // With AUTOPLAY, an old record still plays on load. Without it, even a music record stays
    // silent.
    for (uint32_t flags : {SND_FLAG_LOOP, SND_FLAG_LOOP | SND_FLAG_AUTOPLAY}) {
        CRecordBuilder b;
        // The version 1 body: the version, three position floats, flags, type, ID and filename,
        // with no trailing word.
        b.Bytes(common).Int32(1).Float32(0).Float32(0).Float32(0).UInt32(flags).UInt32(SndType_Music);
        b.String(u"snd_old").String(u"loop.wav");
        CGSndLevelObject* old = Read(b.GetBytes());
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(Playing(old), (flags & SND_FLAG_AUTOPLAY) != 0);
        Destroy(old);
    }
    const std::vector<uint8_t> bytes = SaveBytes(object);
    {
        CLogCapture log;
        // Every truncation of a full record must be refused. The log capture absorbs the errors
        // those refusals write.
        ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return Read(part); });
        // A version of 3 is newer than the reader accepts, so the read returns null.
        CGLevelObject* newer = Read(CRecordBuilder().Bytes(common).Int32(3).GetBytes());
        EXPECT_EQ(newer, nullptr);
        Destroy(newer);
    }
    Destroy(object);
}

// ConvertSndFlags must give the same options as CGSoundCPI::GetBassOptions for each word. The
// words cover no bits, single options, combinations and all bits set.
TEST_F(SndObject, FlagsConvertAsTheSoundDescriptionsDo) {
    CGSndLevelObject* object = new CGSndLevelObject;
    TRefPtr<CGSoundCPI> cpi = TRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    const uint32_t words[] = {0u,
                              SND_FLAG_STATIC,
                              SND_FLAG_LOOP,
                              SND_FLAG_AUTOPLAY,
                              SND_FLAG_MULTI,
                              SND_FLAG_FADE_IN | SND_FLAG_FADE_OUT,
                              0xFFFFFFFFu,
                              0x0000FFFCu,
                              SND_FLAG_STATIC | SND_FLAG_LOOP | SND_FLAG_FADE_IN};
    for (uint32_t word : words)
        EXPECT_EQ(object->ConvertSndFlags(word), cpi->GetBassOptions(word)) << word;
    // A fixed check that LOOP alone maps to SND_OPT_LOOP, so the test cannot pass merely because
    // both sides map flags the same way.
    EXPECT_EQ(object->ConvertSndFlags(SND_FLAG_LOOP), SND_OPT_LOOP);
    Destroy(object);
}

TEST_F(SndObject, PropertiesOfTheSoundObject) {
    CGSndLevelObject* object = Make(SND_FLAG_LOOP);
    CEditParamValue value;
    value.m_nType = EPT_STRING;
    value.m_strValue.Assign(u"snd_wind");
    EXPECT_TRUE(object->SetParam(u"m_strID", value));
    EXPECT_EQ(std::u16string(object->GetID()), u"snd_wind");
    CEditParamValue read;
    EXPECT_TRUE(object->GetParam(u"m_strID", read));
    EXPECT_EQ(std::u16string(read.m_strValue.GetText()), u"snd_wind");
    EXPECT_EQ(object->GetParamType(u"m_strID"), EPT_STRING);
    EXPECT_EQ(std::u16string(object->GetParamCaption(u"m_strID")), u"ObjectID");
    // The count of editable parameters, split as the trailing comment says.
    EXPECT_EQ(object->GetParamCount(), 47); // the 39 common ones and 8 own

    // The play button plays and reads as true; a new type reloads the sound.
    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    EXPECT_TRUE(object->SetParam(u"m_btnSoundPlay", command));
    EXPECT_TRUE(Playing(object));
    // Playback state is read back through the stop button's parameter, whose m_blValue is true
    // while the sound plays.
    EXPECT_TRUE(object->GetParam(u"m_btnSoundStop", read));
    EXPECT_TRUE(read.m_blValue);
    testsupport::SIntValue type(SndType_Ambient);
    // A new type reloads the sound the same way new flags do, so the replacement sound is not
    // playing.
    EXPECT_TRUE(object->SetParam(u"m_dwSndType", type));
    EXPECT_EQ(object->m_dwSndType, static_cast<uint32_t>(SndType_Ambient));
    EXPECT_FALSE(Playing(object));
    Destroy(object);
}
