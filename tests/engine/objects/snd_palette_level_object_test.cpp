// The sound-palette object on the real sound manager (manual device): play solo within the sound
// type, stop, unknown ids, pause and resume, and its records.
#include "engine/core/mem_file.h"
#include "engine/events/event_kinds.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "engine/objects/snd_palette_level_object.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace objects_test;
using namespace sound_test;

namespace {

// Fixture with one palette object on the manager. It holds two static looped music tracks, A and
// B, from separate files. Each track is released after Add, so the palette keeps the only
// remaining reference. TearDown destroys the object before the sound environment goes away.
class SndPaletteObject : public SoundEnv {
protected:
    void SetUp() override {
        SoundEnv::SetUp();
        RegisterBaseObjectClasses();
        WriteSound("a.wav", RampWav(44100));
        WriteSound("b.wav", RampWav(44100));
        m_object = new CGSndPaletteLevelObject;
        m_object->SetServices(nullptr, m_pManager);
        for (const char16_t* id : {u"A", u"B"}) {
            CGSoundCPI* track = CreateSoundCPI(m_pManager, id, id[0] == u'A' ? u"a.wav" : u"b.wav",
                                               SndType_Music, SND_FLAG_STATIC | SND_FLAG_LOOP);
            EXPECT_TRUE(m_object->PeekPalette()->Add(track));
            track->Release();
        }
    }
    void TearDown() override {
        Destroy(m_object);
        SoundEnv::TearDown();
    }
    // Returns only the processed mark. A null id leaves the event's sound id empty.
    bool Send(int32_t command, const char16_t* id) {
        auto* event = new CGSoundEvent;
        event->m_nCmdID = command;
        if (id) event->m_strSoundID.Assign(id);
        m_object->HandleEvent(event);
        const bool processed = event->IsProcessed();
        event->Release();
        return processed;
    }
    bool Playing(const char16_t* id) { return m_object->PeekPalette()->IsPlaying(id); }

    CGSndPaletteLevelObject* m_object = nullptr;
};

// While m_blMusicContent is as constructed, playing B stops A, so one music track plays at a time.
// Once it is set to false, A and B play together.
TEST_F(SndPaletteObject, MusicPlaysSoloAndStopsByIdOrAll) {
    EXPECT_TRUE(Send(GSound_Cmd_Play, u"A"));
    EXPECT_TRUE(Send(GSound_Cmd_Play, u"B"));
    EXPECT_FALSE(Playing(u"A"));
    EXPECT_TRUE(Playing(u"B"));
    m_object->m_blMusicContent = false;
    EXPECT_TRUE(Send(GSound_Cmd_Play, u"A"));
    EXPECT_TRUE(Playing(u"A"));
    EXPECT_TRUE(Playing(u"B"));
    EXPECT_TRUE(Send(GSound_Cmd_Play, u"nope")); // taken, plays nothing
    // A Stop with no id stops every track in the palette.
    EXPECT_TRUE(Send(GSound_Cmd_Stop, nullptr));
    EXPECT_FALSE(Playing(u"A"));
    EXPECT_FALSE(Playing(u"B"));
    // These command ids are not processed by the palette object.
    for (int32_t other : {3, 4, 5, 7, 8, 9, 10})
        EXPECT_FALSE(Send(other, u"A")) << other;
}

// C is an FX track that is never played. After pause and resume, A and B come back and C stays
// silent.
TEST_F(SndPaletteObject, PauseAndResumeBringBackOnlyWhatPlayed) {
    CGSoundCPI* third = CreateSoundCPI(m_pManager, u"C", u"a.wav", SndType_FX, SND_FLAG_STATIC);
    m_object->PeekPalette()->Add(third);
    third->Release();
    m_object->m_blMusicContent = false;
    Send(GSound_Cmd_Play, u"A");
    Send(GSound_Cmd_Play, u"B");
    m_object->Pause();
    EXPECT_FALSE(Playing(u"A"));
    m_object->Resume();
    EXPECT_TRUE(Playing(u"A"));
    EXPECT_TRUE(Playing(u"B"));
    EXPECT_FALSE(Playing(u"C"));
}

// Both the plain record and the state record read back, and the plain copy keeps both tracks.
// Every cut of the record must be refused.
TEST_F(SndPaletteObject, RecordsRoundTrip) {
    CGLevelObject* copy = LevelRoundTrip(m_object, nullptr, m_pManager);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGSndPaletteLevelObject*>(copy)->PeekPalette()->GetCount(), 2);
    Destroy(copy);
    copy = StateRoundTrip(m_object, nullptr, m_pManager);
    Destroy(copy);
    ExpectEveryCutRefused(m_object);
}

} // namespace
