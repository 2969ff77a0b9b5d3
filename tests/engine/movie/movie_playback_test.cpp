// Playback: the update codes with their skipped updates, chunk changes, the end of the movie,
// markers, and the soundtrack on the sound library's manual device.
#include "engine/core/folders.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/media/bass_sound.h"
#include "platform/audio/sound_library.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <filesystem>

using namespace DI20;
using namespace movietest;

namespace {

// Adds nothing to the shared movie fixture; it exists so the playback tests can be instantiated
// per backend, and the end of the file runs them only on the Null one.
class CMoviePlaybackTest : public CMovieTest {};

// Records one update: the code Update returned, the chunk current after it, and that chunk's time.
struct SStep {
    int32_t code;
    int32_t chunk;
    float time;
};

SStep Step(CGMovie& movie, float dt) {
    SStep s;
    s.code = movie.Update(dt);
    s.chunk = movie.GetCurrentChunk();
    CGMovieChunk* chunk = movie.PeekChunk(s.chunk);
    // PeekChunk returns null when no chunk is current (index -1), so the time reads -1 instead of
    // being dereferenced.
    s.time = chunk ? chunk->GetTime() : -1.0f;
    return s;
}

// Updates passed over (code 1, time unchanged) before the time moves.
int SkippedUpdates(CGMovie& movie) {
    CGMovieChunk* chunk = movie.PeekChunk(movie.GetCurrentChunk());
    const float start = chunk->GetTime();
    for (int n = 0; n < 20; ++n) {
        const SStep s = Step(movie, 0.5f);
        // A code other than 1 comes back as -100 - code, so code 4 gives -104 and can never be
        // mistaken for a count of skips.
        if (s.code != 1) return -100 - s.code;
        // The first update that moves the time ends the count: n earlier updates left the time at
        // its start.
        if (s.time != start) return n;
    }
    // Twenty updates of 0.5 with the time never moving give -1.
    return -1;
}

} // namespace

TEST_P(CMoviePlaybackTest, UpdatesPassOverWhatAChangeCosts) {
    auto built = BuildMovie();
    // The cases load these bytes, so each movie starts from the saved state and not from the built
    // one.
    const auto bytes = SaveBytes(*built);
    Dispose(built);

    struct SCase {
        const char* what;
        void (*prepare)(CGMovie& movie, CGERenderer* renderer);
        int skipped;
    };
    const SCase cases[] = {
        {"load", [](CGMovie&, CGERenderer*) {}, 4},
        {"stop",
         [](CGMovie& m, CGERenderer*) {
             m.Play();
             // Eight updates of 0.5 outlast the four skips of a load, so the time has moved before
             // Stop.
             for (int i = 0; i < 8; ++i)
                 m.Update(0.5f);
             m.Stop();
         },
         4},
        {"chunk change", [](CGMovie& m, CGERenderer*) { m.SetCurrentChunk(1); }, 4},
        {"current again", [](CGMovie& m, CGERenderer*) { m.SetCurrentChunk(0); }, 4},
        {"restore",
         [](CGMovie& m, CGERenderer* r) {
             m.Play();
             for (int i = 0; i < 8; ++i)
                 m.Update(0.5f);
             // The restore case expects 6 skips where every other case expects 4.
             m.OnRecreateResources(r, 16);
         },
         6},
    };
    for (const SCase& c : cases) {
        // A fresh load per case keeps one case's playing state out of the next.
        auto movie = Load(bytes);
        ASSERT_TRUE(movie);
        c.prepare(*movie, m_renderer);
        movie->Play();
        EXPECT_EQ(SkippedUpdates(*movie), c.skipped) << c.what;
        Dispose(movie);
    }

    // Not playing: the movie's own skips, then 4.
    auto movie = Load(bytes);
    std::vector<int32_t> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(movie->Update(1.0f));
    // Two skipped updates answer 1, then each further one answers 4, and the time stays 0 because
    // Play was never called.
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 1, 4, 4}));
    EXPECT_EQ(movie->PeekChunk(0)->GetTime(), 0.0f);

    // Played to the end: chunk 0 (length 4), chunk 1 (length 2), then 0 for good.
    movie->Play();
    std::vector<SStep> steps;
    for (int i = 0; i < 20; ++i)
        steps.push_back(Step(*movie, 1.0f));
    int changeAt = -1;
    int endAt = -1;
    for (int i = 0; i < 20; ++i) {
        // The first step that reports chunk 1 is where the change happened.
        if (changeAt < 0 && steps[static_cast<size_t>(i)].chunk == 1) changeAt = i;
        if (endAt < 0 && steps[static_cast<size_t>(i)].code == 0) endAt = i;
    }
    EXPECT_EQ(changeAt, 2 + 4); // two skips of the chunk, four seconds
    // The change step is step 6, so the end is at 6 + 4 + 2 + 1 = 13: four skips of the new chunk,
    // its two seconds, then one more update.
    EXPECT_EQ(endAt, changeAt + 4 + 2 + 1);
    // From the end on, every step holds code 0 on chunk 1 with the time stopped at 2, that chunk's
    // length.
    for (size_t i = static_cast<size_t>(endAt); i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].code, 0) << i;
        EXPECT_EQ(steps[i].chunk, 1) << i;
        EXPECT_EQ(steps[i].time, 2.0f) << i;
    }
    Dispose(movie);
}

TEST_P(CMoviePlaybackTest, ChunkChanges) {
    // A first chunk without controllers ends at its first real update.
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    // Two chunks, each holding one test layer and no controllers.
    for (int i = 0; i < 2; ++i) {
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        auto* layer = new CTestLayer();
        chunk->AddChild(layer);
        layer->Release();
        movie->AddChunk(chunk.Get());
    }
    auto bytes = SaveBytes(*movie);
    Dispose(movie);
    // The movie is saved and loaded so playback runs on a loaded movie.
    movie = Load(bytes);
    movie->Play();
    std::vector<int32_t> chunks;
    for (int i = 0; i < 5; ++i)
        chunks.push_back(Step(*movie, 0.1f).chunk);
    // The fifth update of 0.1 already reports chunk 1.
    EXPECT_EQ(chunks, (std::vector<int32_t>{0, 0, 0, 0, 1}));
    // Leaving a chunk freed both resource kinds of its layers.
    EXPECT_EQ(TestLayer(movie->PeekChunk(0), 0)->freed, (std::vector<int32_t>{16, 17}));
    EXPECT_TRUE(TestLayer(movie->PeekChunk(1), 0)->freed.empty());
    EXPECT_EQ(TestLayer(movie->PeekChunk(1), 0)->refreshes, 1);
    // From chunk 1, PrevChunk answers 1 and moves to chunk 0; from chunk 0 it answers 3 and stays
    // put.
    EXPECT_EQ(movie->PrevChunk(), 1);
    EXPECT_EQ(movie->GetCurrentChunk(), 0);
    EXPECT_EQ(movie->PrevChunk(), 3);
    // Index 2 is past the last chunk, so the change is refused and chunk 0 stays current.
    EXPECT_FALSE(movie->SetCurrentChunk(2));
    EXPECT_EQ(movie->GetCurrentChunk(), 0);
    Dispose(movie);

    // Without a renderer the chunk changes answer 2 and nothing moves.
    movie = Load(bytes, false);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->NextChunk(), 2);
    EXPECT_EQ(movie->PrevChunk(), 2);
    EXPECT_EQ(movie->GetCurrentChunk(), 0);
    EXPECT_FALSE(movie->RenderInRect(nullptr, CGRect{0, 0, 10, 10, 0}));
    Dispose(movie);

    // A movie without chunks never ends: 4 playing or not, nothing current, nothing drawn.
    movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    movie = Load(SaveBytes(*movie));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetCurrentChunk(), -1);
    movie->Play();
    for (int i = 0; i < 2; ++i)
        movie->Update(1.0f);
    // Two updates are spent first; the third must answer 4 even though the movie is playing.
    EXPECT_EQ(movie->Update(1.0f), 4);
    EXPECT_FALSE(movie->RenderInRect(m_renderer, CGRect{0, 0, 10, 10, 0}));
    Dispose(movie);
}

TEST_P(CMoviePlaybackTest, MarkersMoveTheTimeForward) {
    auto built = BuildMovie();
    auto movie = Load(SaveBytes(*built));
    Dispose(built);
    CGMovieChunk* chunk = movie->PeekChunk(0);
    struct SCase {
        float from;
        bool moves;
        float to;
    };
    // Each case gives a start time, whether NextTimeMarker moves, and the time afterwards: on the
    // last marker (5) or past it (6) nothing moves, and 2.00005 counts as past 2, so it goes to 5.
    const SCase cases[] = {{1.0f, true, 2.0f},  {3.0f, true, 5.0f},     {5.0f, false, 5.0f},
                           {6.0f, false, 6.0f}, {2.00005f, true, 5.0f}, {0.0f, true, 2.0f}};
    for (const SCase& c : cases) {
        chunk->SetTime(c.from);
        EXPECT_EQ(chunk->NextTimeMarker(), c.moves) << c.from;
        EXPECT_FLOAT_EQ(chunk->GetTime(), c.to) << c.from;
    }
    // The way back moves only from just above a marker that is not the first.
    chunk->SetTime(5.00005f);
    // From just above 5 the way back lands on the marker before it, 2.
    EXPECT_TRUE(chunk->PrevTimeMarker());
    EXPECT_FLOAT_EQ(chunk->GetTime(), 2.0f);
    chunk->SetTime(4.0f);
    EXPECT_FALSE(chunk->PrevTimeMarker());

    // The movie: a marker first, else the next chunk; the last chunk without one stays.
    chunk->SetTime(3.0f);
    EXPECT_TRUE(movie->NextMarker());
    EXPECT_EQ(chunk->GetTime(), 5.0f);
    // The time now sits on the chunk's last marker, so this call changes to the next chunk.
    EXPECT_TRUE(movie->NextMarker());
    EXPECT_EQ(movie->GetCurrentChunk(), 1);
    // Chunk 1 is last and has no marker ahead, so nothing moves.
    EXPECT_FALSE(movie->NextMarker());
    EXPECT_EQ(movie->GetCurrentChunk(), 1);

    // Markers added through the editor stay sorted and unique.
    EXPECT_EQ(chunk->AddArrayElement(u"m_arrTimeMarkers"), 0);
    EXPECT_EQ(chunk->AddArrayElement(u"m_arrTimeMarkers"), 0);
    // Two additions leave three markers, because duplicates are not kept.
    EXPECT_EQ(chunk->GetMarkerCount(), 3);
    testsupport::SFloatValue v(9.0f);
    EXPECT_TRUE(chunk->SetArrayElement(u"m_arrTimeMarkers", 0, v));
    chunk->OnParamsChanged();
    // After OnParamsChanged re-sorts, the 9 written at index 0 is last.
    EXPECT_EQ(chunk->GetMarker(2), 9.0f);
    // Inserting or swapping could break the order, so both are refused.
    EXPECT_FALSE(chunk->InsertArrayElement(u"m_arrTimeMarkers", 0));
    EXPECT_FALSE(chunk->SwapArrayElements(u"m_arrTimeMarkers", 0, 1));
    Dispose(movie);
}

// ---- The soundtrack ----

TEST_P(CMovieSoundTest, PauseStopsAndPlayStartsAgain) {
    auto movie = SoundtrackMovie(0, 10.0f);
    ASSERT_TRUE(movie);
    CGBassSound* track = movie->PeekSoundtrack();
    ASSERT_NE(track, nullptr);
    movie->Play();
    // Mix returns a sample of the manual device; the first one after Play is the start of the
    // track.
    const float first = Mix();
    Mix(4000);
    EXPECT_NE(Mix(), first);
    movie->Pause();
    EXPECT_FALSE(track->IsPlaying());
    movie->Play();
    // Pause stopped the track, so Play starts it over and the mix matches the first sample again.
    EXPECT_EQ(Mix(), first);
    // Playing again while it plays goes on; with "PlayMulti" it starts over.
    Mix(4000);
    movie->Play();
    EXPECT_NE(Mix(), first);
    // With this flag, Play on a playing track restarts it instead of continuing.
    movie->m_dwSndFlags |= kMovieSndPlayMulti;
    movie->Play();
    EXPECT_EQ(Mix(), first);
    Dispose(movie);
}

TEST_P(CMovieSoundTest, APlayCutsTheFadeOfAPause) {
    auto movie = SoundtrackMovie(kMovieSndFadeOut, 10.0f);
    CGBassSound* track = movie->PeekSoundtrack();
    ASSERT_NE(track, nullptr);
    movie->Play();
    Mix(100);
    movie->Pause();
    EXPECT_TRUE(track->IsFadingOut());
    // A Play during the pause's fade-out cancels the fade and keeps the track playing.
    movie->Play();
    EXPECT_FALSE(track->IsFadingOut());
    EXPECT_TRUE(track->IsPlaying());
    Dispose(movie);
}

TEST_P(CMovieSoundTest, TheLastChunkFadesTheMusicOnce) {
    auto movie = SoundtrackMovie(kMovieSndFadeOut, 10.0f);
    CGBassSound* track = movie->PeekSoundtrack();
    ASSERT_NE(track, nullptr);
    movie->Play();
    CGMovieChunk* chunk = movie->PeekChunk(0);
    float startedAt = -1.0f;
    int starts = 0;
    bool wasFading = false;
    // Thirty updates of 0.5 cover fifteen seconds; only the moments where the fade begins are
    // counted.
    for (int i = 0; i < 30; ++i) {
        movie->Update(0.5f);
        const bool fading = track->IsFadingOut();
        if (fading && !wasFading) {
            ++starts;
            if (startedAt < 0) startedAt = chunk->GetTime();
        }
        wasFading = fading;
    }
    EXPECT_EQ(starts, 1);
    // The fade begins when chunk 0's time reaches 5, and the armed flag is cleared once it fires.
    EXPECT_EQ(startedAt, 5.0f);
    EXPECT_FALSE(movie->IsFadeOutArmed());
    Dispose(movie);
}

TEST(MovieSoundFlags, OptionsOfTheSoundtrackFlags) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x2, 0x1},       {0x1, 0x80000000u}, {0x60000000u, 0x60000000u},
        {0x80000000u, 0}, {0x10000000u, 0},   {0x20000003u, 0xA0000001u},
    };
    // Each pair is a flags word and the options SndFlagsToOptions must return for it; a failure
    // prints the flags in hexadecimal.
    for (const auto& [flags, options] : cases)
        EXPECT_EQ(SndFlagsToOptions(flags), options) << std::hex << flags;
}

// The playback and soundtrack tests need no drawing, so they run only on the Null backend.
INSTANTIATE_TEST_SUITE_P(Null, CMoviePlaybackTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
INSTANTIATE_TEST_SUITE_P(Null, CMovieSoundTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
