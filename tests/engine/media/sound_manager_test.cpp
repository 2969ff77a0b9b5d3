// The sound manager and its cache on the manual device: sharing by (file, options), aliases, the
// cache's order, rebinding a freed sound, idle and busy channels on a hit, volume groups, files
// that do not load, shipped names, reloading localised sounds and the clean-up's log.
#include "tests/engine/media/sound_test_env.h"

#include "engine/core/str_loc_table.h"
#include "engine/media/sound_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace DI20;
using namespace sound_test;

namespace {

using SoundCacheTest = SoundEnv;
using SoundVolumeTest = SoundEnv;

// The UTF-16LE text of an "audio.loc" table.
Bytes LocText(const std::u16string& text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<std::string> CachedNames(CGSndManager* manager) {
    std::vector<std::string> names;
    CSoundCache* cache = manager->GetSoundCache();
    for (uint32_t i = 0; i < cache->GetCount(); ++i)
        names.push_back(Utf16ToUtf8(cache->GetEntry(i)->strFileName.GetText()));
    return names;
}

} // namespace

TEST_F(SoundCacheTest, SameFileAndOptionsShareOneObjectAndAliasesResolveFirst) {
    WriteSound("a.wav", FlatWav(441, 1000));
    WriteSound("b.wav", FlatWav(441, 2000));
    WriteSound("audio.loc", LocText(u"snd_a=a.wav\r\nsnd_missing=gone.wav\r\n"));
    EXPECT_EQ(m_pManager->GetAliasTable(), nullptr);
    m_pManager->EnterSoundFolder();
    ASSERT_TRUE(m_pManager->LoadAliasTable());
    CStrLocTable* aliases = m_pManager->GetAliasTable();
    ASSERT_NE(aliases, nullptr);
    EXPECT_EQ(aliases->GetCount(), 2u);
    aliases->Release();

    SoundPtr first = Get(u"a.wav", SND_OPT_SAMPLE);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->HasSound());
    struct Case {
        const char16_t* name;
        uint32_t options;
        bool same;
    };
    const Case cases[] = {
        {u"a.wav", SND_OPT_SAMPLE, true},
        {u"snd_a", SND_OPT_SAMPLE, true}, // the id is replaced by its file before the lookup
        {u"a.wav", 0, false},
        {u"a.wav", SND_OPT_SAMPLE | SND_OPT_LOOP, false},
        {u"A.wav", SND_OPT_SAMPLE, false}, // names compare case-sensitively
        {u"b.wav", SND_OPT_SAMPLE, false},
    };
    std::vector<SoundPtr> held;
    for (const Case& c : cases) {
        SoundPtr s = Get(c.name, c.options);
        ASSERT_TRUE(s) << Utf16ToUtf8(c.name);
        EXPECT_EQ(s.Get() == first.Get(), c.same) << Utf16ToUtf8(c.name) << " " << c.options;
        held.push_back(s);
    }
    // The cache's reference, the first one and the two shared requests.
    EXPECT_EQ(first->GetRefCount(), 4);
    EXPECT_EQ(Get(nullptr, SND_OPT_SAMPLE).Get(), nullptr);

    // An id whose file is missing is cached under the file name; ids never reach the cache.
    SoundPtr missing = Get(u"snd_missing", SND_OPT_SAMPLE);
    ASSERT_TRUE(missing);
    std::vector<std::string> names = CachedNames(m_pManager);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.wav", "a.wav", "a.wav", "a.wav", "b.wav", "gone.wav"}));
}

TEST_F(SoundCacheTest, OptionsOrderAsUnsignedValuesSoEveryKeyIsFoundAgain) {
    WriteSound("s.wav", FlatWav(64, 500));
    const uint32_t options[] = {0x00000001u, 0x80000001u, 0x40000001u, 0xC0000001u,
                                0x00000000u, 0x80000000u, 0x20000001u, 0xE0000001u};
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "descending requests" : "ascending requests");
        m_pManager->GetSoundCache()->CleanUp();
        std::vector<uint32_t> order(std::begin(options), std::end(options));
        if (reverse) std::reverse(order.begin(), order.end());
        std::vector<SoundPtr> made;
        for (uint32_t o : order)
            made.push_back(Get(u"s.wav", o));
        ASSERT_EQ(m_pManager->GetSoundCache()->GetCount(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(Get(u"s.wav", order[i]).Get(), made[i].Get()) << std::hex << order[i];
            EXPECT_EQ(made[i]->GetOptions(), order[i]);
        }
        EXPECT_EQ(m_pManager->GetSoundCache()->GetCount(), order.size());
    }

    // The comparator itself: a high bit orders after, in both directions.
    SSoundCacheEntry high, low;
    high.dwOptions = 0x80000001u;
    low.dwOptions = 0x00000001u;
    high.strFileName.Assign(u"x");
    low.strFileName.Assign(u"x");
    const SSoundCacheEntry* ph = &high;
    const SSoundCacheEntry* pl = &low;
    EXPECT_GT(CompareSoundCacheEntry(&ph, &pl), 0);
    EXPECT_LT(CompareSoundCacheEntry(&pl, &ph), 0);
}

TEST_F(SoundCacheTest, AHitLeavesABusyChannelAloneAndReplacesAnIdleOne) {
    WriteSound("loop.wav", FlatWav(4410, 8000));
    const uint32_t options = SND_OPT_SAMPLE | SND_OPT_LOOP | SND_OPT_FADE_OUT;
    SoundPtr sound = Get(u"loop.wav", options);
    sound->SetFadeOutTime(0.05f);
    ASSERT_TRUE(sound->Play(false));
    Mix(1000);
    const uint32_t playing = sound->GetChannel();

    // Another holder asks for it while it plays, then while it is paused: the channel stays.
    EXPECT_EQ(Get(u"loop.wav", options).Get(), sound.Get());
    EXPECT_EQ(sound->GetChannel(), playing);
    EXPECT_TRUE(sound->IsPlaying());
    ASSERT_TRUE(sound->Pause());
    EXPECT_EQ(Get(u"loop.wav", options).Get(), sound.Get());
    EXPECT_EQ(sound->GetChannel(), playing);
    ASSERT_TRUE(sound->Play(false)); // resumes
    EXPECT_EQ(sound->GetChannel(), playing);

    // The looping channel is still the sound's own: its fade-out stops it.
    sound->Stop();
    EXPECT_TRUE(sound->IsFadingOut());
    Mix(2205 + 1024);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetState(), 0u);
    const std::vector<float> after = Mix(512);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));

    // Idle: a hit gives a fresh channel, which plays at full level.
    EXPECT_EQ(Get(u"loop.wav", options).Get(), sound.Get());
    EXPECT_NE(sound->GetChannel(), playing);
    ASSERT_TRUE(sound->Play(false));
    EXPECT_EQ(Value16(Mix(256)[200]), 8000);
}

TEST_F(SoundCacheTest, AFreedSharedSoundIsBoundAndLoadedAgainOnTheNextHit) {
    WriteSound("shared.wav", FlatWav(4410, 3000));
    ASSERT_TRUE(m_pManager->SetVolume(SndType_Voice, 0.5f));
    SoundPtr holder = Get(u"shared.wav", SND_OPT_SAMPLE, SndType_Voice);
    ASSERT_TRUE(holder->HasSound());
    holder->Free(); // a level object drops the sound for good, the cache still holds it
    EXPECT_FALSE(holder->HasSound());
    EXPECT_EQ(holder->GetManager(), nullptr);
    EXPECT_FALSE(holder->Play(false));

    SoundPtr again = Get(u"shared.wav", SND_OPT_SAMPLE, SndType_Voice);
    ASSERT_EQ(again.Get(), holder.Get());
    EXPECT_TRUE(again->HasSound());
    EXPECT_EQ(again->GetManager(), m_pManager);
    EXPECT_EQ(again->GetGroup(), SndType_Voice);
    EXPECT_EQ(again->GetOptions(), SND_OPT_SAMPLE);
    EXPECT_NEAR(again->GetLength(), 0.1f, 1e-4f);
    ASSERT_TRUE(again->Play(false));
    EXPECT_EQ(Value16(Mix(64)[10]), 1500);
}

TEST_F(SoundCacheTest, FilesThatDoNotLoadGiveCachedSilentSounds) {
    audio_fixtures::WavFormat noChannels;
    noChannels.channels = 0;
    const Bytes good = FlatWav(441, 100);
    struct Case {
        const char* name;
        Bytes content; // empty: no file at all
        bool writeFile;
        bool libraryLogs;
    };
    const Case cases[] = {
        {"missing.wav", {}, false, false},
        {"empty.wav", {}, true, false},
        {"garbage.wav", Bytes(300, 0x5A), true, true},
        {"cut.wav", Bytes(good.begin(), good.begin() + 20), true, true},
        {"nochannels.wav", audio_fixtures::WriteWav(noChannels, {1, 2, 3, 4}), true, true},
        {"cut.ogg",
         [] {
             Bytes ogg = audio_fixtures::EncodeOgg(std::vector<int16_t>(4410, 100), 44100, 1);
             ogg.resize(60);
             return ogg;
         }(),
         true, true},
    };
    for (const Case& c : cases) {
        if (c.writeFile) WriteSound(c.name, c.content);
        for (uint32_t options : {SND_OPT_SAMPLE, 0u}) {
            SCOPED_TRACE(std::string(c.name) + (options ? " sample" : " stream"));
            const size_t linesBefore = LogLines().size();
            const std::u16string name = Wide(c.name);
            SoundPtr sound = Get(name.c_str(), options);
            ASSERT_TRUE(sound);
            EXPECT_FALSE(sound->HasSound());
            EXPECT_EQ(sound->GetChannel(), 0u);
            EXPECT_FALSE(sound->Play(false));
            EXPECT_FALSE(sound->IsPlaying());
            EXPECT_FALSE(sound->Stop());
            EXPECT_FALSE(sound->StopNow());
            EXPECT_FALSE(sound->SetPosition(0.5f));
            EXPECT_EQ(sound->GetLength(), 0.0f);
            EXPECT_EQ(LogLines().size() > linesBefore, c.libraryLogs);
            // Cached all the same: the second request is the same object.
            EXPECT_EQ(Get(name.c_str(), options).Get(), sound.Get());
        }
    }
    const std::vector<float> out = Mix(256);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(SoundCacheTest, ShippedNamesLoadByContent) {
    // The shipped name of an ".ogg" is ".sd", of an ".mp3" ".sdm"; the content decides the decoder.
    WriteSound("theme.sd", RampWav(2205));
    SoundPtr wav = Get(u"theme.ogg", 0, SndType_Music);
    ASSERT_TRUE(wav->HasSound());
    EXPECT_NEAR(wav->GetLength(), 0.05f, 1e-4f);
    EXPECT_FALSE(wav->IsLocalised());
#ifdef ZARVO_HAVE_MP3_ENCODER
    const std::vector<int16_t> tone = audio_fixtures::Tone(440.0, 0.5, 44100, 2, 44100);
    WriteSound("intro.sd", audio_fixtures::EncodeMp3(tone, 44100, 2));
    for (uint32_t options : {0u, SND_OPT_SAMPLE}) {
        SoundPtr mp3 = Get(u"intro.ogg", options, SndType_Music);
        ASSERT_TRUE(mp3->HasSound()) << options;
        EXPECT_NEAR(mp3->GetLength(), 1.0f, 1152.0f / 44100.0f) << options;
        EXPECT_TRUE(mp3->Play(false));
    }
    WriteSound("voice.sdm", audio_fixtures::EncodeMp3(tone, 44100, 2));
    EXPECT_TRUE(Get(u"voice.mp3", 0, SndType_Voice)->HasSound());
#endif
}

TEST_F(SoundCacheTest, ReloadSoundsLoadsSearchFolderSoundsAgainAndRestartsThem) {
    WriteSound("lang/voice.wav", RampWav(44100));
    WriteSound("voice.wav", FlatWav(441, 1));
    WriteSound("fx.wav", RampWav(44100));
    ASSERT_TRUE(AddSearchFolder(Wide(Abs("sounds/lang")).c_str()));

    SoundPtr voice = Get(u"voice.wav", SND_OPT_SAMPLE, SndType_Voice);
    SoundPtr music = Get(u"voice.wav", 0, SndType_Music);
    SoundPtr fx = Get(u"fx.wav", SND_OPT_SAMPLE);
    EXPECT_TRUE(voice->IsLocalised());
    EXPECT_TRUE(music->IsLocalised());
    EXPECT_FALSE(fx->IsLocalised());
    ASSERT_TRUE(voice->Play(false));
    ASSERT_TRUE(fx->Play(false));
    Mix(1000);

    // The language changes: its folder now holds another voice.
    WriteSound("lang/voice.wav", FlatWav(44100, 1234));
    EXPECT_EQ(m_pManager->ReloadSounds(), 2);
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CSoundCache::ReloadSound() =>> voice.wav"), 2);
    EXPECT_FALSE(LogHas("fx.wav"));
    EXPECT_TRUE(voice->IsPlaying()); // played again, from the start, with the new content
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(fx->IsPlaying());
    const std::vector<float> out = Mix(4);
    // fx goes on at 1000..1003; the voice starts again at its flat 1234.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Value16(out[2 * i]), 1000 + i + 1234);

    // Without the language folder the base voice loads and is no longer localised.
    ClearSearchFolders();
    EXPECT_EQ(m_pManager->ReloadSounds(), 2);
    EXPECT_FALSE(voice->IsLocalised());
    EXPECT_EQ(m_pManager->ReloadSounds(), 0);
}

TEST_F(SoundCacheTest, CleanUpAndTheDestructorLogTheirSteps) {
    WriteSound("kept.wav", FlatWav(441, 10));
    WriteSound("dropped.wav", FlatWav(441, 20));
    SoundPtr kept = Get(u"kept.wav", SND_OPT_SAMPLE);
    Get(u"dropped.wav", SND_OPT_SAMPLE);
    ASSERT_TRUE(kept->Play(false));
    m_pManager->CleanUp();
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_EQ(m_pManager->GetSoundCache()->GetCount(), 0u);
    EXPECT_EQ(m_pManager->GetAliasTable(), nullptr);
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"CGSndManager::CleanUp() started",
                                               "\tCSoundCache::CleanUp() FREE sound = kept.wav, n_refs = 1",
                                               "CGSndManager::CleanUp() ended"}));
    // The library is closed: the held sound stays safe to use and falls silent.
    EXPECT_FALSE(kept->Play(false));
    kept.Reset();

    const size_t before = LogLines().size();
    m_pManager->Release();
    m_pManager = nullptr;
    lines = LogLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "CGSndManager::~CGSndManager() started", "\tCGSndManager::CleanUp() started",
                         "\tCGSndManager::CleanUp() ended", "CGSndManager::~CGSndManager() ended"}));
}

TEST_F(SoundVolumeTest, GroupsTakeTheirFactorsAndReachTheirSoundsOnly) {
    struct Case {
        int32_t group;
        bool accepted;
        float volumeAfter;
        float masterAfter;
    };
    const Case cases[] = {
        {0, false, 0.0f, 0.0f},
        {SndType_Music, true, 0.5f, 0.5f},
        {SndType_FX, true, 0.5f, 0.5f},
        {SndType_Ambient, false, 1.0f, 1.0f},
        {SndType_Voice, true, 0.5f, 0.5f},
        {5, false, 0.0f, 0.0f},
        {-1, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pManager->SetVolume(c.group, 0.5f), c.accepted) << c.group;
        EXPECT_EQ(m_pManager->GetVolume(c.group), c.volumeAfter) << c.group;
        EXPECT_EQ(m_pManager->GetMasterVolume(c.group), c.masterAfter) << c.group;
    }
    // The music group's second factor multiplies; its master reads back unchanged.
    EXPECT_TRUE(m_pManager->SetMusicFactor(0.5f));
    EXPECT_EQ(m_pManager->GetVolume(SndType_Music), 0.25f);
    EXPECT_EQ(m_pManager->GetMasterVolume(SndType_Music), 0.5f);

    // A change reaches the cached sounds of its group only, at once.
    WriteSound("m.wav", FlatWav(4410, 1000));
    SoundPtr music = Get(u"m.wav", 0, SndType_Music);
    SoundPtr fx = Get(u"m.wav", SND_OPT_SAMPLE, SndType_FX);
    SoundPtr ambient = Get(u"m.wav", SND_OPT_SAMPLE | SND_OPT_LOOP, SndType_Ambient);
    music->SetVolume(0.8f);
    ASSERT_TRUE(music->Play(false));
    ASSERT_TRUE(fx->Play(false));
    ASSERT_TRUE(ambient->Play(false));
    EXPECT_FLOAT_EQ(music->GetChannelVolume(), 0.2f);
    EXPECT_FLOAT_EQ(fx->GetChannelVolume(), 0.5f);
    EXPECT_FLOAT_EQ(ambient->GetChannelVolume(), 1.0f);
    ASSERT_TRUE(m_pManager->SetVolume(SndType_Music, 1.0f));
    EXPECT_FLOAT_EQ(music->GetChannelVolume(), 0.4f);
    EXPECT_FLOAT_EQ(fx->GetChannelVolume(), 0.5f);
    EXPECT_FALSE(m_pManager->SetVolume(SndType_Ambient, 0.1f));
    EXPECT_FLOAT_EQ(ambient->GetChannelVolume(), 1.0f);
    EXPECT_EQ(Value16(Mix(8)[4]), 400 + 500 + 1000);

    // Out of range and NaN factors never reach the library as such.
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(fx->GetChannelVolume(), 0.0f);
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 3.0f));
    EXPECT_EQ(fx->GetChannelVolume(), 1.0f);
}

TEST_F(SoundVolumeTest, OnActivatePausesAndResumesAllOutput) {
    WriteSound("r.wav", RampWav(4410));
    SoundPtr sound = Get(u"r.wav", SND_OPT_SAMPLE);
    ASSERT_TRUE(sound->Play(false));
    Mix(100);
    m_pManager->OnActivate(false);
    EXPECT_EQ(Value16(Mix(16)[0]), 0);
    EXPECT_TRUE(sound->IsPlaying()); // the channel keeps its state
    m_pManager->OnActivate(true);
    EXPECT_EQ(Value16(Mix(16)[0]), 100);
}

TEST_F(SoundVolumeTest, WithoutAMusicListTheMusicOperationsAnswerFalse) {
    EXPECT_FALSE(m_pManager->PlayMusic(u"music.xml")); // no such list
    EXPECT_FALSE(m_pManager->IsMusicPlaying());
    EXPECT_EQ(m_pManager->GetMusicListName(), nullptr);
    m_pManager->Update(0.1f);
    m_pManager->PauseAll();
    m_pManager->ResumeAll();
    m_pManager->StopMusic();
    EXPECT_FALSE(m_pManager->IsMusicPlaying());
}
