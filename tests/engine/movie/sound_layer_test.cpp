// The sound layer on the sound library's manual device: the options of its flags, "AutoPlay" at
// load, play and stop with "PlayMulti" and the fades, the play command and the seek of
// "m_dwSndPlay", a sound controller driving it in a chunk, and clones.
#include "engine/media/bass_sound.h"
#include "engine/movie/movie_controllers.h"
#include "engine/movie/sound_movie_layer.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/support/param_values.h"

using namespace DI20;
using namespace movietest;

namespace {

class CSoundLayerTest : public CMovieSoundTest {
protected:
    // A one-chunk movie holding the sound layer "s" of track.wav with the flags (and, with a
    // delay, a sound controller on it), saved and loaded on the sound manager.
    TRefPtr<CGMovie> LayerMovie(uint32_t flags, float delay = -1.0f, float action = 0.0f) {
        auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        auto layer = TRefPtr<CGSndMovieLayer>::Adopt(new CGSndMovieLayer());
        layer->SetID(u"s");
        layer->m_strFilename.Assign(u"track.wav");
        layer->m_dwSndFlags = flags;
        chunk->AddChild(layer.Get());
        if (delay >= 0.0f) {
            auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_SOUND));
            c->SetStartDelay(delay);
            testsupport::SFloatValue v(action);
            c->SetParam(u"m_fActionTime", v);
            EXPECT_TRUE(c->BindParam(layer.Get(), u"m_dwSndPlay"));
            chunk->AddParamController(c.Get());
        }
        movie->AddChunk(chunk.Get());
        const auto bytes = SaveBytes(*movie);
        Dispose(movie);
        return Load(bytes, true, m_sound);
    }
    static CGSndMovieLayer* Layer(CGMovie& movie) {
        CGMovieLayer* layer = movie.PeekChunk(0)->GetChild(0);
        layer->Release();
        return static_cast<CGSndMovieLayer*>(layer);
    }
    static bool SetPlay(CGSndMovieLayer& layer, int32_t type, float f, int32_t n) {
        CEditParamValue v;
        v.m_nType = type;
        v.m_fValue = f;
        v.m_nValue = n;
        return layer.SetParam(u"m_dwSndPlay", v);
    }
};

} // namespace

TEST_P(CSoundLayerTest, FlagsGiveTheOptionsAndAutoPlayStartsAtLoad) {
    struct SCase {
        uint32_t flags;
        uint32_t options;
        bool playing;
    };
    const SCase cases[] = {
        {0x80000001u, 0x80000000u, true}, {0x2, 0x1, false}, {0x70000000u, 0x60000000u, false}};
    for (const SCase& c : cases) {
        auto movie = LayerMovie(c.flags);
        ASSERT_TRUE(movie);
        CGSndMovieLayer* layer = Layer(*movie);
        ASSERT_NE(layer->PeekSound(), nullptr) << std::hex << c.flags;
        EXPECT_EQ(layer->PeekSound()->GetOptions(), c.options) << std::hex << c.flags;
        EXPECT_EQ(layer->PeekSound()->IsPlaying(), c.playing) << std::hex << c.flags;
        Dispose(movie);
    }
}

TEST_P(CSoundLayerTest, PlayGoesOnOrStartsOverAndCutsAFadeOut) {
    auto movie = LayerMovie(0);
    CGSndMovieLayer* layer = Layer(*movie);
    CGBassSound* sound = layer->PeekSound();
    ASSERT_NE(sound, nullptr);
    layer->Play();
    const float first = Mix();
    Mix(4000);
    layer->Play();
    EXPECT_NE(Mix(), first);
    layer->m_dwSndFlags |= kMovieSndPlayMulti;
    layer->Play();
    EXPECT_EQ(Mix(), first);

    // A play during the fade-out of a stop starts over, with its fade-in when asked.
    layer->m_dwSndFlags = kMovieSndFadeOut | kMovieSndFadeIn;
    sound->SetOptions(SndFlagsToOptions(layer->m_dwSndFlags));
    Mix(4000);
    CEditParamValue any;
    EXPECT_TRUE(layer->SetParam(u"m_blStop", any));
    EXPECT_TRUE(sound->IsFadingOut());
    EXPECT_TRUE(layer->SetParam(u"m_blPlay", any));
    EXPECT_FALSE(sound->IsFadingOut());
    EXPECT_TRUE(sound->IsFadingIn());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(Mix(), 0.0f); // the fade-in starts silent at the beginning
    Dispose(movie);
}

TEST_P(CSoundLayerTest, PlayValueSeeksStoresAndCommands) {
    auto movie = LayerMovie(kMovieSndStatic);
    CGSndMovieLayer* layer = Layer(*movie);
    CGBassSound* sound = layer->PeekSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(SetPlay(*layer, EPT_INT, 0.0f, SLP_PLAY));
    EXPECT_TRUE(sound->IsPlaying());
    Mix(110250);
    const float at25 = Mix();
    Mix(4000);
    // A float seeks to 2.5 s and keeps the stored value.
    EXPECT_TRUE(SetPlay(*layer, EPT_FLOAT, 2.5f, 0));
    EXPECT_EQ(layer->m_dwSndPlay, SLP_PLAY);
    EXPECT_EQ(Mix(), at25);
    // Another int is stored and does nothing else; another type is refused.
    EXPECT_TRUE(SetPlay(*layer, EPT_INT, 0.0f, 3));
    EXPECT_EQ(layer->m_dwSndPlay, 3);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_FALSE(SetPlay(*layer, EPT_BOOL, 0.0f, SLP_STOP));
    EXPECT_TRUE(sound->IsPlaying());
    // The controllers' setter runs the command and stores nothing.
    const int32_t stop = SLP_STOP;
    ASSERT_EQ(layer->GetParamSetter(u"m_dwSndPlay"), &CGSndMovieLayer::SetSndPlay);
    EXPECT_TRUE(layer->GetParamSetter(u"m_dwSndPlay")(layer, &stop));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(layer->m_dwSndPlay, 3);
    EXPECT_TRUE(layer->IsControllableParam(u"m_dwSndPlay"));
    EXPECT_FALSE(layer->IsControllableParam(u"m_dwSndType"));

    // A new type while it plays: the sound is made again at once and stays silent.
    layer->Play();
    testsupport::SIntValue type(4);
    EXPECT_TRUE(layer->SetParam(u"m_dwSndType", type));
    ASSERT_NE(layer->PeekSound(), nullptr);
    EXPECT_FALSE(layer->PeekSound()->IsPlaying());
    EXPECT_FALSE(sound == layer->PeekSound() && sound->IsPlaying());
    Mix(100);
    EXPECT_FALSE(layer->PeekSound()->IsPlaying());
    Dispose(movie);
}

TEST_P(CSoundLayerTest, ASoundControllerStartsStopsAndSeeksIt) {
    auto movie = LayerMovie(kMovieSndStatic, 1.0f, 2.0f);
    ASSERT_TRUE(movie);
    CGSndMovieLayer* layer = Layer(*movie);
    ASSERT_NE(layer->PeekSound(), nullptr);
    movie->Play();
    // The chunk's time is the controller's local time after each update.
    CGMovieChunk* chunk = movie->PeekChunk(0);
    float startedAt = -1.0f;
    float stoppedAt = -1.0f;
    for (int i = 0; i < 400 && stoppedAt < 0.0f; ++i) {
        movie->Update(0.01f);
        const bool playing = layer->PeekSound()->IsPlaying();
        if (playing && startedAt < 0.0f) startedAt = chunk->GetTime();
        if (!playing && startedAt >= 0.0f) stoppedAt = chunk->GetTime();
    }
    EXPECT_GT(startedAt, 1.0f);
    EXPECT_LT(startedAt, 1.015f);
    EXPECT_GE(stoppedAt, 2.999f);
    EXPECT_LT(stoppedAt, 3.015f);
    // A seek to 2.5 plays it from 2.5 s.
    movie->PeekChunk(0)->SetTime(2.5f);
    EXPECT_TRUE(layer->PeekSound()->IsPlaying());
    const float seeked = Mix();
    layer->PeekSound()->StopNow();
    layer->PeekSound()->Play(false);
    Mix(110250);
    EXPECT_EQ(Mix(), seeked);
    Dispose(movie);
}

TEST_P(CSoundLayerTest, ClonesShareTheSoundAndClearSilencesIt) {
    auto movie = LayerMovie(kMovieSndAutoPlay | kMovieSndLooping);
    CGSndMovieLayer* layer = Layer(*movie);
    auto clone = TRefPtr<CGSndMovieLayer>::Adopt(static_cast<CGSndMovieLayer*>(layer->Clone()));
    EXPECT_EQ(clone->PeekSound(), layer->PeekSound());
    EXPECT_EQ(clone->GetID().Compare(u"s_clone"), 0);
    EXPECT_EQ(clone->m_dwSndFlags, layer->m_dwSndFlags);
    EXPECT_EQ(clone->m_strFilename.Compare(u"track.wav"), 0);
    CGBassSound* sound = layer->PeekSound();
    clone->Clear();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(clone->PeekSound(), nullptr);
    EXPECT_EQ(clone->m_dwSndType, 2u);
    EXPECT_EQ(clone->m_strFilename.Compare(u"track.wav"), 0);
    Dispose(movie);
}

TEST_P(CSoundLayerTest, MissingFileOrManagerLeavesNoSound) {
    auto layer = TRefPtr<CGSndMovieLayer>::Adopt(new CGSndMovieLayer());
    CEditParamValue name;
    name.SetString(u"track.wav");
    EXPECT_TRUE(layer->SetParam(u"m_strFilename", name)); // no chunk, no manager
    EXPECT_EQ(layer->PeekSound(), nullptr);
    layer->Play();
    layer->Stop();
    EXPECT_TRUE(SetPlay(*layer, EPT_FLOAT, 1.0f, 0));
    auto movie = LayerMovie(kMovieSndAutoPlay);
    CGSndMovieLayer* loaded = Layer(*movie);
    name.SetString(u"nothing.wav");
    EXPECT_TRUE(loaded->SetParam(u"m_strFilename", name));
    loaded->Play(); // the manager hands out a sound that never sounds
    EXPECT_TRUE(!loaded->PeekSound() || !loaded->PeekSound()->IsPlaying());
    CEditParamValue number;
    number.m_nType = EPT_FLOAT;
    EXPECT_FALSE(loaded->SetParam(u"m_strFilename", number));
    Dispose(movie);
}

INSTANTIATE_TEST_SUITE_P(Null, CSoundLayerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
