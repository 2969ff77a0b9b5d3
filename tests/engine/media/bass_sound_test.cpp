// One sound on the manual device: play, pause, resume and restart, fades in and out with their
// state bits, a group change in the middle of a fade, completed plays, clamps, seeking, the procs'
// guards and Free.
#include "tests/engine/media/sound_test_env.h"

#include <algorithm>
#include <limits>

using namespace DI20;
using namespace sound_test;

namespace {

using BassSoundTest = SoundEnv;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Kind {
    const char* name;
    uint32_t options;
};
const Kind kKinds[] = {{"sample", SND_OPT_SAMPLE}, {"stream", 0}};

bool Silent(const std::vector<float>& out) {
    return std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; });
}

} // namespace

TEST_F(BassSoundTest, PlayResumesAPausedSoundAndRestartsAnyOther) {
    WriteSound("ramp.wav", RampWav(22050));
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SoundPtr sound = Get(u"ramp.wav", kind.options);
        ASSERT_TRUE(sound->Play(false));
        std::vector<float> out = Mix(1000);
        EXPECT_EQ(Value16(out[0]), 0);
        EXPECT_EQ(Value16(out[2 * 999]), 999);

        // Paused: Stop leaves it alone, Play resumes where it stood.
        ASSERT_TRUE(sound->Pause());
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_FALSE(sound->Pause());
        EXPECT_FALSE(sound->Stop());
        EXPECT_TRUE(Silent(Mix(100)));
        ASSERT_TRUE(sound->Play(false));
        EXPECT_EQ(Value16(Mix(1)[0]), 1000);

        // Playing: Play starts again from the beginning.
        ASSERT_TRUE(sound->Play(false));
        EXPECT_EQ(Value16(Mix(1)[0]), 0);
        Mix(99);

        // Stopped: the same.
        EXPECT_FALSE(sound->Stop()); // no fade-out: at once
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_TRUE(Silent(Mix(100)));
        ASSERT_TRUE(sound->Play(false));
        EXPECT_EQ(Value16(Mix(1)[0]), 0);

        // Seeking by seconds.
        ASSERT_TRUE(sound->SetPosition(0.25f));
        EXPECT_EQ(Value16(Mix(1)[0]), 11025);
        EXPECT_FALSE(sound->SetPosition(2.0f)); // past the end
        EXPECT_TRUE(sound->StopNow());
        EXPECT_TRUE(Silent(Mix(100)));
    }
}

TEST_F(BassSoundTest, AFadeInStartsSilentAndClearsItsBitAtTheEnd) {
    WriteSound("flat.wav", FlatWav(22050, 16000));
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SoundPtr sound = Get(u"flat.wav", kind.options | SND_OPT_FADE_IN);
        sound->SetFadeInTime(0.1f);
        ASSERT_TRUE(sound->Play(false));
        EXPECT_EQ(sound->GetChannelVolume(), 0.0f);
        EXPECT_EQ(sound->GetState(), SND_STATE_FADING_IN);
        const std::vector<float> out = Mix(2205);
        EXPECT_LT(Value16(out[0]), 10);
        EXPECT_NEAR(Value16(out[2 * 2204]), 8000, 10);
        EXPECT_NEAR(sound->GetChannelVolume(), 0.5f, 1e-3f);
        EXPECT_TRUE(sound->IsFadingIn());
        Mix(2205 + 64);
        EXPECT_EQ(sound->GetChannelVolume(), 1.0f);
        EXPECT_EQ(sound->GetState(), 0u);

        // Kept level: no fade.
        ASSERT_TRUE(sound->Play(true));
        EXPECT_EQ(sound->GetChannelVolume(), 1.0f);
        EXPECT_EQ(sound->GetState(), 0u);
        // A fade-in again from a playing sound starts from silence.
        Mix(100);
        ASSERT_TRUE(sound->Play(false));
        EXPECT_EQ(sound->GetChannelVolume(), 0.0f);
        sound->StopNow();
        EXPECT_EQ(sound->GetState(), 0u);
    }
}

TEST_F(BassSoundTest, AFadeOutEndsStoppedAndRewoundWithBothBitsClear) {
    WriteSound("ramp.wav", RampWav(22050));
    for (const Kind& kind : kKinds) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (loop ? " looping" : ""));
            const uint32_t options =
                kind.options | SND_OPT_FADE_IN | SND_OPT_FADE_OUT | (loop ? SND_OPT_LOOP : 0);
            SoundPtr sound = Get(u"ramp.wav", options);
            sound->SetFadeInTime(0.1f);
            sound->SetFadeOutTime(0.05f);
            ASSERT_TRUE(sound->Play(false));
            Mix(2205); // halfway through the fade-in
            EXPECT_FALSE(sound->Stop());
            EXPECT_EQ(sound->GetState(), SND_STATE_FADING_OUT);
            EXPECT_NEAR(sound->GetChannelVolume(), 0.5f, 1e-3f);
            Mix(1103);
            EXPECT_NEAR(sound->GetChannelVolume(), 0.25f, 1e-3f);
            EXPECT_TRUE(sound->IsPlaying());
            Mix(1102 + 64);
            EXPECT_FALSE(sound->IsPlaying());
            EXPECT_EQ(sound->GetState(), 0u);
            EXPECT_EQ(sound->GetCompletedPlays(), 0);
            EXPECT_TRUE(Silent(Mix(256)));
            // Nothing to stop now.
            EXPECT_FALSE(sound->Stop());
            EXPECT_EQ(sound->GetState(), 0u);
            // The next play starts from the beginning.
            ASSERT_TRUE(sound->Play(true));
            EXPECT_EQ(Value16(Mix(1)[0]), 0);
            sound->StopNow();
        }
    }
}

TEST_F(BassSoundTest, ALoopingStreamCountsAPlayPerTurnAndASampleNone) {
    WriteSound("short.wav", FlatWav(4410, 100));
    struct Case {
        uint32_t options;
        int32_t plays;
        bool playing;
    };
    const Case cases[] = {
        {SND_OPT_LOOP, 3, true},
        {0, 1, false},
        {SND_OPT_SAMPLE | SND_OPT_LOOP, 0, true},
        {SND_OPT_SAMPLE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        SoundPtr sound = Get(u"short.wav", c.options);
        ASSERT_TRUE(sound->Play(false));
        Mix(3 * 4410 + 10);
        EXPECT_EQ(sound->GetCompletedPlays(), c.plays);
        EXPECT_EQ(sound->IsPlaying(), c.playing);
        sound->StopNow();
        EXPECT_EQ(sound->GetCompletedPlays(), 0);
        EXPECT_FALSE(sound->IsPlaying());
    }
}

TEST_F(BassSoundTest, VolumeAndPanAreClamped) {
    WriteSound("flat.wav", FlatWav(4410, 10000));
    SoundPtr sound = Get(u"flat.wav", SND_OPT_SAMPLE);
    const std::pair<float, float> volumes[] = {{2.0f, 1.0f}, {-0.5f, 0.0f}, {kNaN, 0.0f}, {0.3f, 0.3f}};
    for (const auto& [given, kept] : volumes) {
        EXPECT_TRUE(sound->SetVolume(given));
        EXPECT_EQ(sound->GetVolume(), kept) << given;
    }
    const std::pair<float, float> pans[] = {{-3.0f, -1.0f}, {3.0f, 1.0f}, {kNaN, -1.0f}, {0.5f, 0.5f}};
    for (const auto& [given, kept] : pans) {
        EXPECT_TRUE(sound->SetPan(given)); // the channel takes it
        EXPECT_EQ(sound->GetPan(), kept) << given;
    }
    // The stored pan and volume reach the channel at the next play.
    sound->SetVolume(1.0f);
    sound->SetPan(-1.0f);
    ASSERT_TRUE(sound->Play(false));
    const std::vector<float> out = Mix(4);
    EXPECT_EQ(Value16(out[0]), 10000);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(BassSoundTest, AGroupChangeHalfwayThroughAFadeInScalesItAndKeepsItsEnd) {
    WriteSound("flat.wav", FlatWav(4410, 1000));
    SoundPtr sound = Get(u"flat.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | SND_OPT_FADE_IN);
    sound->SetVolume(0.8f);
    sound->SetFadeInTime(2.0f);
    ASSERT_TRUE(sound->Play(false));
    Mix(44100);
    EXPECT_NEAR(sound->GetChannelVolume(), 0.4f, 1e-3f);

    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.5f));
    EXPECT_NEAR(sound->GetChannelVolume(), 0.2f, 1e-3f);
    EXPECT_TRUE(sound->IsFadingIn());
    Mix(22050);
    EXPECT_NEAR(sound->GetChannelVolume(), 0.3f, 1e-3f);
    Mix(22050);
    EXPECT_NEAR(sound->GetChannelVolume(), 0.4f, 1e-3f);
    Mix(64);
    EXPECT_FLOAT_EQ(sound->GetChannelVolume(), 0.4f);
    EXPECT_EQ(sound->GetState(), 0u);
}

TEST_F(BassSoundTest, AGroupChangeDuringAFadeOutRescalesItsLevel) {
    WriteSound("flat.wav", FlatWav(4410, 1000));
    SoundPtr sound = Get(u"flat.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | SND_OPT_FADE_OUT);
    sound->SetFadeOutTime(1.0f);
    ASSERT_TRUE(sound->Play(false));
    sound->Stop();
    Mix(22050);
    EXPECT_NEAR(sound->GetChannelVolume(), 0.5f, 1e-3f);
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.5f));
    EXPECT_NEAR(sound->GetChannelVolume(), 0.25f, 1e-3f);
    EXPECT_TRUE(sound->IsFadingOut());
    Mix(11025);
    EXPECT_NEAR(sound->GetChannelVolume(), 0.125f, 1e-3f);
    Mix(11025 + 64);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetState(), 0u);
}

TEST_F(BassSoundTest, SilentGroupsDuringFadesGiveFiniteLevelsAndFinishAtTheNextMix) {
    WriteSound("flat.wav", FlatWav(4410, 1000));
    // A fade-in meets a master of 0, then 0.5.
    SoundPtr in = Get(u"flat.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | SND_OPT_FADE_IN);
    in->SetVolume(0.8f);
    in->SetFadeInTime(2.0f);
    ASSERT_TRUE(in->Play(false));
    Mix(22050);
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.0f));
    EXPECT_EQ(in->GetChannelVolume(), 0.0f);
    EXPECT_TRUE(in->IsFadingIn());
    Mix(100);
    EXPECT_EQ(in->GetChannelVolume(), 0.0f);
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.5f));
    EXPECT_TRUE(std::isfinite(in->GetChannelVolume()));
    Mix(64);
    EXPECT_FLOAT_EQ(in->GetChannelVolume(), 0.4f);
    EXPECT_EQ(in->GetState(), 0u);
    in->StopNow();

    // A fade-out from silence: the group's change ends it at the next mix.
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.0f));
    SoundPtr out = Get(u"flat.wav", SND_OPT_SAMPLE | SND_OPT_LOOP | SND_OPT_FADE_OUT);
    ASSERT_TRUE(out->Play(false));
    out->Stop();
    EXPECT_TRUE(out->IsFadingOut());
    ASSERT_TRUE(m_pManager->SetVolume(SndType_FX, 0.7f));
    EXPECT_TRUE(std::isfinite(out->GetChannelVolume()));
    Mix(64);
    EXPECT_FALSE(out->IsPlaying());
    EXPECT_EQ(out->GetState(), 0u);
}

TEST_F(BassSoundTest, ProcsIgnoreOtherChannelsAndNullSounds) {
    WriteSound("flat.wav", FlatWav(4410, 1000));
    SoundPtr sound = Get(u"flat.wav", SND_OPT_LOOP | SND_OPT_FADE_OUT);
    sound->SetFadeOutTime(10.0f);
    ASSERT_TRUE(sound->Play(false));
    sound->Stop();
    const uint32_t own = sound->GetChannel();
    const uint32_t other = own + 1;
    CGBassSound::OnFadeOutEnd(0, other, 2, sound.Get());
    CGBassSound::OnFadeInEnd(0, other, 2, sound.Get());
    CGBassSound::OnPlaybackEnd(0, other, 0, sound.Get());
    CGBassSound::OnFadeOutEnd(0, own, 2, nullptr);
    CGBassSound::OnPlaybackEnd(0, own, 0, nullptr);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsFadingOut());
    EXPECT_EQ(sound->GetCompletedPlays(), 0);
    // Its own channel: stopped and rewound at once.
    CGBassSound::OnFadeOutEnd(0, own, 2, sound.Get());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetState(), 0u);
}

TEST_F(BassSoundTest, ASoundWithoutManagerPlaysAtItsOwnVolumeAndFreeResetsIt) {
    WriteSound("flat.wav", FlatWav(4410, 1000));
    m_pManager->SetVolume(SndType_FX, 0.1f);
    m_pManager->EnterSoundFolder();
    SoundPtr sound = SoundPtr::Adopt(new CGBassSound(nullptr, SndType_FX));
    sound->SetOptions(SND_OPT_SAMPLE);
    sound->EnableFades();
    sound->SetLoop(true);
    EXPECT_EQ(sound->GetOptions(), SND_OPT_SAMPLE | SND_OPT_FADE_IN | SND_OPT_FADE_OUT | SND_OPT_LOOP);
    EXPECT_TRUE(sound->IsLooping());
    sound->SetLoop(false);
    EXPECT_FALSE(sound->IsLooping());
    ASSERT_TRUE(sound->Load(u"flat.wav"));
    sound->SetVolume(0.5f);
    ASSERT_TRUE(sound->Play(true));
    EXPECT_EQ(Value16(Mix(4)[0]), 500);

    sound->SetFadeInTime(1.0f);
    sound->SetFadeOutTime(2.0f);
    sound->SetPan(0.5f);
    sound->Free();
    EXPECT_TRUE(Silent(Mix(64)));
    EXPECT_FALSE(sound->HasSound());
    EXPECT_EQ(sound->GetChannel(), 0u);
    EXPECT_EQ(sound->GetFadeInTime(), 5.0f);
    EXPECT_EQ(sound->GetFadeOutTime(), 5.0f);
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetPan(), 0.0f);
    EXPECT_EQ(sound->GetOptions(), 0u);
    EXPECT_EQ(sound->GetGroup(), 0);
    EXPECT_EQ(sound->GetLength(), 0.0f);
    EXPECT_FALSE(sound->Play(false));
    sound->Free(); // twice is harmless
}
