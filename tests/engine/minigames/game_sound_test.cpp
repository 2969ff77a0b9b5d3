// The listen-and-repeat sound game: the playback as a timeline of events on the manual sound
// device, presses right and wrong, the replay after a wrong press, the silent path, clones, the
// sequence text, saved levels and damaged records.
#include "engine/minigames/logic/game_sound_level_object.h"
#include "platform/audio/sound_library.h"

#include "tests/engine/minigames/logic_game_fixture.h"
#include <cstdlib>

using namespace minigametest;

namespace {

class SoundGame : public CLogicGameTest {
protected:
    // Descriptions 0-2 ("s0.wav" ...; start events to "s<i>", stop events to "e<i>"), the sequence
    // 1, 0, 2, playback events to "ps" and "pe", error events to "err".
    CGGameSoundLevelObject* MakeGame(bool withSounds = true, bool wrongSound = true) {
        auto* g = Place<CGGameSoundLevelObject>(20, u"snd");
        for (int i = 0; i < 3; ++i) {
            auto* d = new CGSndDescriptor();
            const std::string n = std::to_string(i);
            if (withSounds) d->m_strSndFilename.Assign(SoundFile("s" + n + ".wav").c_str());
            d->m_arrStartEvents.AppendRef(EventFor(Utf8ToUtf16("s" + n).c_str()).Get());
            d->m_arrStopEvents.AppendRef(EventFor(Utf8ToUtf16("e" + n).c_str()).Get());
            g->AddDescriptor(d);
            d->Release();
            if (Borrow(cur->FindChild(u"ps"))) continue;
            AddRec(*cur, Utf8ToUtf16("s" + n).c_str());
            AddRec(*cur, Utf8ToUtf16("e" + n).c_str());
        }
        for (int32_t entry : {1, 0, 2})
            g->m_arrSndIndexes.Add(entry);
        if (withSounds && wrongSound) g->m_strWrongSndFilename.Assign(SoundFile("wrong.wav").c_str());
        g->m_arrOnStartAutoPlayEvents.AppendRef(EventFor(u"ps").Get());
        g->m_arrOnStopAutoPlayEvents.AppendRef(EventFor(u"pe").Get());
        g->m_arrOnErrorEvents.AppendRef(EventFor(u"err").Get());
        if (!Borrow(cur->FindChild(u"ps"))) {
            for (const char16_t* id : {u"ps", u"pe", u"err"})
                AddRec(*cur, id);
        }
        StartLevel();
        return g;
    }
    // Lets the sounds play to their end (each is 0.1 s long).
    static void PlayOut() {
        std::vector<float> out(2 * 8820);
        plat::audio::MixForTest(out.data(), 8820);
    }
    static bool Done(CGLevelObject* g) { return (g->m_nFlags & kMiniGameDoneFlags) == kMiniGameDoneFlags; }
};

} // namespace

TEST_F(SoundGame, TheReplayWalksTheSequenceOneEntryPerEndedSound) {
    CGGameSoundLevelObject* g = MakeGame();
    struct Step {
        bool playOut; // the sounds end before the update
        Journal events;
    };
    EXPECT_TRUE(SendCmdString(u"snd", u"replay"));
    EXPECT_EQ(TakeJournal(), (Journal{u"ps:4", u"s1:4"}));
    EXPECT_TRUE(Playing(g->PeekSound(1)));
    const Step steps[] = {
        {false, {}},                          // sound 1 still plays
        {true, {u"e1:4", u"s0:4"}},           // it ended: the next entry
        {true, {u"e0:4", u"s2:4"}},           //
        {true, {u"e2:4"}},                    // the last entry ended
        {false, {u"pe:4"}},                   // the end of the playback
        {false, {u"e0:4", u"e1:4", u"e2:4"}}, // the idle poll finds the marks the playback left
        {false, {}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].playOut) PlayOut();
        Tick();
        EXPECT_EQ(TakeJournal(), steps[i].events) << i;
    }
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    EXPECT_EQ(g->GetPosition(), 0);

    // The player repeats it; the last press completes, and again without new bits.
    for (const char16_t* press : {u"1", u"0", u"2"}) {
        EXPECT_FALSE(Done(g));
        EXPECT_TRUE(SendCmdString(u"snd", press));
    }
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetPosition(), 2);
    EXPECT_TRUE(Playing(g->PeekSound(2)));
    TakeJournal();
    EXPECT_TRUE(SendCmdString(u"snd", u"2"));
    EXPECT_EQ(g->CompleteGame(), 0u);
}

TEST_F(SoundGame, AWrongPressReplaysAfterTheDelay) {
    const struct {
        float delay;
        std::vector<float> waits; // updates that still wait
    } cases[] = {{1.5f, {1.0f, 0.6f}}, {0.0f, {}}};
    for (const auto& c : cases) {
        CGGameSoundLevelObject* g = MakeGame();
        g->m_fDelayBeforeReplay = c.delay;
        EXPECT_TRUE(SendCmdString(u"snd", u"0")); // "1" was expected
        EXPECT_TRUE(Playing(g->PeekWrongSound()));
        EXPECT_FALSE(Playing(g->PeekSound(0)));
        EXPECT_EQ(TakeJournal(), (Journal{u"e1:4", u"e2:4", u"s0:4", u"err:4"}));
        EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Waiting);
        // Presses while a replay is due are not taken.
        EXPECT_FALSE(SendCmdString(u"snd", u"1"));
        for (float dt : c.waits) {
            Tick(dt);
            EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Waiting) << c.delay;
        }
        Tick(0.0f);
        // Stop-all, then the playback from its start.
        EXPECT_EQ(TakeJournal(), (Journal{u"e0:4", u"e1:4", u"e2:4", u"ps:4", u"s1:4"})) << c.delay;
        EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Playing);
        EXPECT_FALSE(SendCmdString(u"snd", u"1")); // nor during the playback
        cur->RemoveChild(g);
        TakeJournal();
    }
}

TEST_F(SoundGame, PressesWithoutReplayOrWrongSound) {
    // Auto replay off: the position stays and the expected press goes on.
    CGGameSoundLevelObject* g = MakeGame(true, false);
    g->m_blAutoReplay = false;
    EXPECT_TRUE(SendCmdString(u"snd", u"2"));
    EXPECT_TRUE(Playing(g->PeekSound(2))); // no wrong sound: the pressed one plays
    EXPECT_EQ(g->GetPending(), 2);
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    TakeJournal();
    PlayOut();
    Tick();
    // Its stop events run twice: its mark, then as the pending description.
    EXPECT_EQ(TakeJournal(), (Journal{u"e2:4", u"e2:4"}));
    EXPECT_EQ(g->GetPending(), -1);
    EXPECT_TRUE(SendCmdString(u"snd", u"1"));
    EXPECT_EQ(g->GetPosition(), 1);
    // A word that is not a number is a press of -1: every stop event, the error events.
    TakeJournal();
    EXPECT_TRUE(SendCmdString(u"snd", u"skip_btn"));
    EXPECT_EQ(TakeJournal(), (Journal{u"e0:4", u"e1:4", u"e2:4", u"err:4"}));
    EXPECT_FALSE(Done(g));
    // DoSkip stops everything and completes.
    EXPECT_TRUE(SendCmd(u"snd", kMiniGameCmdDoSkip));
    EXPECT_TRUE(Done(g));
    EXPECT_EQ(g->GetPosition(), 1);
}

TEST_F(SoundGame, WithoutSoundsTheReplayStillWalksEveryEntry) {
    CGGameSoundLevelObject* g = MakeGame(false);
    g->SetServices(Renderer(), nullptr);
    EXPECT_TRUE(SendCmdString(u"snd", u"replay"));
    const Journal steps[] = {
        {u"ps:4", u"s1:4"}, {u"e1:4", u"s0:4"}, {u"e0:4", u"s2:4"}, {u"e2:4"}, {u"pe:4"}, {},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(TakeJournal(), steps[i]) << i;
        Tick();
    }
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    // Entries naming no description pass too, without events.
    g->m_arrSndIndexes.Add(7);
    g->m_arrSndIndexes.Add(-4);
    SendCmdString(u"snd", u"replay");
    for (int i = 0; i < 8; ++i)
        Tick();
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    // An empty sequence: "replay" ends at the next update; presses never complete.
    g->m_arrSndIndexes.ResetValues();
    TakeJournal();
    SendCmdString(u"snd", u"replay");
    Tick();
    EXPECT_EQ(TakeJournal(), (Journal{u"ps:4", u"pe:4"}));
    EXPECT_TRUE(SendCmdString(u"snd", u"0"));
    EXPECT_EQ(TakeJournal(), (Journal{u"e1:4", u"e2:4"}));
    EXPECT_FALSE(Done(g));
}

TEST_F(SoundGame, ACloneAndTheSequenceText) {
    CGGameSoundLevelObject* g = MakeGame();
    g->m_fDelayBeforeReplay = 2.5f;
    SendCmdString(u"snd", u"replay");
    TRefPtr<CGLevelObject> copy = TRefPtr<CGLevelObject>::Adopt(g->Clone());
    ASSERT_NE(copy.Get(), nullptr);
    auto* c = static_cast<CGGameSoundLevelObject*>(copy.Get());
    EXPECT_EQ(std::u16string(c->GetID()), u"snd_clone");
    EXPECT_EQ(c->GetDescriptorCount(), 3);
    EXPECT_NE(c->PeekDescriptor(0), g->PeekDescriptor(0));
    EXPECT_EQ(c->PeekDescriptor(2)->m_arrStopEvents.GetCount(), 1u);
    EXPECT_EQ(c->m_arrSndIndexes.GetCount(), 3u);
    EXPECT_EQ(c->m_fDelayBeforeReplay, 2.5f);
    EXPECT_NE(c->PeekSound(1), nullptr);
    EXPECT_EQ(c->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    EXPECT_EQ(c->GetPosition(), 0);
    c->CleanUp();

    CEditParamValue value;
    value.m_nType = EPT_STRING;
    value.m_strValue.Assign(u"2, 0,1,x, 3");
    EXPECT_TRUE(g->SetParam(u"m_strSndIndexes", value));
    CEditParamValue out;
    EXPECT_TRUE(g->GetParam(u"m_strSndIndexes", out));
    EXPECT_EQ(std::u16string(out.m_strValue.GetText()), u"2,0,1,3");
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Playing); // not reset
    g->m_arrOnErrorEvents.ReleaseAll();
    ExpectEditArray(*g, u"m_arrOnErrorEvents", 0, nullptr);
    g->m_arrSndStates.ReleaseAll();
    ExpectEditArray(*g, u"m_arrSndStates", 1095, u"Sound Description");
}

TEST_F(SoundGame, ASavedLevelKeepsThePlaybackAndDamagedRecordsAreRefused) {
    CGGameSoundLevelObject* g = MakeGame();
    g->m_fDelayBeforeReplay = 1.5f;
    SendCmdString(u"snd", u"0");
    Tick(0.5f);
    auto* back = SaveAndReload<CGGameSoundLevelObject>(u"snd");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPlayback(), CGGameSoundLevelObject::Playback_Waiting);
    EXPECT_FLOAT_EQ(back->GetCountdown(), 1.0f);
    EXPECT_EQ(back->GetPending(), 0);
    EXPECT_NE(back->PeekSound(2), nullptr);
    EXPECT_NE(back->PeekWrongSound(), nullptr);
    EXPECT_TRUE(StateRoundTrip(*g));

    const Bytes record = RecordRefusingEveryCut(*g, u"CGGameSoundLevelObject::Load");
    // A bare game: ID, description count, sequence length, then the later fields.
    auto* bare = Place<CGGameSoundLevelObject>(20, u"bare");
    const Bytes empty = Record(*bare);
    // After the sequence length: delay, error events, auto replay, start and stop events, the
    // wrong sound's name, countdown, position, state, pending (four bytes each).
    const size_t sequenceAt = empty.size() - 4 * 10 - 4;
    ExpectHostileCountsRefused(empty, sequenceAt);
    ExpectHostileCountsRefused(empty, sequenceAt - 4);
    // An unknown event type in the error events fails the load.
    bare->m_arrOnErrorEvents.AppendRef(EventFor(u"x").Get());
    const Bytes withEvent = Record(*bare);
    ASSERT_TRUE(Reads(withEvent));
    EXPECT_FALSE(Reads(Patched(withEvent, sequenceAt + 16, 99)));
}

namespace {

// The level's sound manager on a driver that does not open (CTest runs this group under
// SDL_AUDIODRIVER=nosuchdriver): it hands out sounds that never play.
class SoundGameNoDevice : public SoundGame {
protected:
    void SetUp() override {
        SoundGame::SetUp();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (!driver || std::string(driver) != "nosuchdriver")
            GTEST_SKIP() << "runs under SDL_AUDIODRIVER=nosuchdriver";
        m_sound.Close();
        ASSERT_TRUE(InitScrambleKey());
        ASSERT_TRUE(InitScrambleSignature());
        ASSERT_TRUE(InitShippedNameTable());
        m_sound.sound = new CGSndManager();
        EXPECT_FALSE(m_sound.sound->Initialize(Utf8ToUtf16(m_folder + "/sounds").c_str(), nullptr));
        level->SetSoundManager(m_sound.sound);
    }
};

} // namespace

TEST_F(SoundGameNoDevice, SilentSoundsCountAsEndedAndTheGameStillPlays) {
    CGGameSoundLevelObject* g = MakeGame();
    ASSERT_NE(g->PeekSound(1), nullptr);
    EXPECT_TRUE(SendCmdString(u"snd", u"replay"));
    const Journal steps[] = {
        {u"ps:4", u"s1:4"}, {u"e1:4", u"s0:4"}, {u"e0:4", u"s2:4"}, {u"e2:4"}, {u"pe:4"}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(TakeJournal(), steps[i]) << i;
        Tick();
    }
    EXPECT_EQ(g->GetPlayback(), CGGameSoundLevelObject::Playback_Idle);
    for (const char16_t* press : {u"1", u"0", u"2"})
        EXPECT_TRUE(SendCmdString(u"snd", press));
    EXPECT_TRUE(Done(g));
}
