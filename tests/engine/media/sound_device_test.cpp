// The sound manager on SDL's drivers: fade-outs ending on the device's thread while the main
// thread plays, stops, frees and releases the same sounds (dummy driver), a tone reaching the disk
// driver's file, and the silent path when no driver opens. Each group runs only under its driver
// (CTest runs the program once per driver).
#include "tests/engine/media/sound_test_env.h"

#include <cstdio>

using namespace DI20;
using namespace sound_test;

namespace {

class SoundThreadTest : public SoundEnv {
protected:
    SoundThreadTest() : SoundEnv("dummy") {}
    void SetUp() override {
        SoundEnv::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(m_blOpened);
        }
    }
};

class SoundDiskDevice : public SoundEnv {
protected:
    SoundDiskDevice() : SoundEnv("disk") {}
};

class SoundNoDevice : public SoundEnv {
protected:
    SoundNoDevice() : SoundEnv("nosuchdriver") {}
};

// A small fixed sequence of waits (0 to 59 ms) instead of a random source.
int WaitMs(int i) {
    return (i * 37 + 11) % 60;
}

} // namespace

TEST_F(SoundThreadTest, PlayAndStopRaceFadeOutsEndingOnTheDeviceThread) {
    WriteSound("loop.wav", FlatWav(2205, 3000));
    WriteSound("once.wav", FlatWav(2205, 3000));
    const uint32_t fades = SND_OPT_FADE_IN | SND_OPT_FADE_OUT;
    SoundPtr sounds[] = {
        Get(u"loop.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | fades),
        Get(u"loop.wav", SND_OPT_LOOP | fades),
        Get(u"once.wav", SND_OPT_SAMPLE | fades),
        Get(u"once.wav", fades),
    };
    for (SoundPtr& s : sounds) {
        s->SetFadeInTime(0.02f);
        s->SetFadeOutTime(0.05f);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        SoundPtr& s = sounds[i % 4];
        switch (i % 5) {
            case 0:
            case 1:
                s->Play(i % 2 == 0);
                break;
            case 2:
                s->Stop();
                break;
            case 3:
                // Another holder asks for it while its fade-out may be ending.
                Get(u"loop.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | fades);
                m_pManager->SetVolume(SndType_FX, (i % 3) * 0.5f);
                break;
            default:
                s->Stop();
                s->Play(true);
                s->Stop();
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitMs(i) / 4));
    }
    // Every fade-out ends on the device's thread: the sounds stop with their bits clear.
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 1.0f));
    for (SoundPtr& s : sounds) {
        s->Play(true);
        s->Stop();
    }
    for (SoundPtr& s : sounds) {
        EXPECT_TRUE(WaitFor([&] { return !s->IsPlaying() && s->GetState() == 0; }));
    }
}

TEST_F(SoundThreadTest, TheLastReleaseOrAFreeWhileAFadeOutIsDueIsSafe) {
    WriteSound("loop.wav", FlatWav(2205, 3000));
    m_pManager->EnterSoundFolder();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        const bool sample = i % 2 == 0;
        // Made directly, so that the test's reference is the last one.
        SoundPtr own = SoundPtr::Adopt(new CGBassSound(m_pManager, SndType_FX));
        own->SetOptions((sample ? SND_OPT_SAMPLE : 0) | SND_OPT_LOOP | SND_OPT_FADE_OUT);
        own->SetFadeOutTime(0.05f);
        ASSERT_TRUE(own->Load(u"loop.wav"));
        ASSERT_TRUE(own->Play(false));
        own->Stop();
        // A cached one that a holder frees for good while its fade-out is due.
        SoundPtr shared = Get(u"loop.wav", (sample ? SND_OPT_SAMPLE : 0) | SND_OPT_LOOP | SND_OPT_FADE_OUT);
        shared->SetFadeOutTime(0.05f);
        shared->Play(false);
        shared->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitMs(i)));
        own.Reset();
        shared->Free();
    }
}

TEST_F(SoundDiskDevice, AToneReachesTheOutputFile) {
    ASSERT_TRUE(m_blOpened);
    const char* path = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(path, nullptr);
    WriteSound("tone.wav", audio_fixtures::WriteWav(audio_fixtures::WavFormat{},
                                                    audio_fixtures::Tone(440.0, 0.5, 44100, 1, 22050)));
    SoundPtr tone = Get(u"tone.wav", SND_OPT_SAMPLE);
    ASSERT_TRUE(tone->Play(false));
    EXPECT_TRUE(WaitFor([&] { return !tone->IsPlaying(); }, 10.0));
    tone.Reset();
    m_pManager->CleanUp(); // closes the device: the file is complete

    std::FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(1 << 16);
    size_t loud = 0;
    for (size_t n; (n = std::fread(samples.data(), sizeof(float), samples.size(), file)) > 0;)
        for (size_t i = 0; i < n; ++i)
            loud += std::fabs(samples[i]) > 0.1f;
    std::fclose(file);
    EXPECT_GT(loud, 1000u);
}

TEST_F(SoundNoDevice, TheManagerHandsOutSilentSounds) {
    EXPECT_FALSE(m_blOpened);
    EXPECT_TRUE(LogHas("BASS_Init")); // the library's reason, through the engine log
    WriteSound("a.wav", FlatWav(441, 1000));
    SoundPtr sound = Get(u"a.wav", SND_OPT_SAMPLE);
    ASSERT_TRUE(sound);
    EXPECT_EQ(Get(u"a.wav", SND_OPT_SAMPLE).Get(), sound.Get());
    EXPECT_FALSE(sound->HasSound());
    EXPECT_FALSE(sound->Play(false));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->Stop());
    EXPECT_TRUE(m_pManager->SetVolume(SndType_Music, 0.5f));
    EXPECT_EQ(m_pManager->ReloadSounds(), 0);
    m_pManager->OnActivate(false);
    m_pManager->OnActivate(true);
}
