// The effect player, the manager's effect and music operations, the music blocks and the progress
// of a music list, on the manual device: each step advances the player and mixes as many frames.
#include "tests/engine/media/players_test_util.h"
#include "tests/fixtures/support/param_rows.h"

#include "engine/media/fx_snd_player.h"
#include "engine/media/music_list_player.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"

#include <cmath>
#include <fstream>
#include <iterator>

using namespace DI20;
using namespace sound_test;
using namespace players_test;

namespace {

// The step helpers mix at 44100 frames per second, so one play of a track lasts four updates of
// 0.05 s.
constexpr uint32_t kTrackFrames = 8820; // 0.2 s

class PlayersTest : public SoundEnv {
protected:
    using SoundEnv::SoundEnv;
    // Writes a music block (UTF-16 LE) of the given items into the sound folder.
    void WriteBlock(const std::string& name, const std::u16string& items) {
        // Wraps the items in a named block and encodes the whole text as UTF-16.
        WriteSound(name, Utf16(u"<MUSIC_BLOCK name=\"m\">\r\n" + items + u"\r\n</MUSIC_BLOCK>"));
    }
    // Advances the manager (its music list and effect player) and the device by dt seconds.
    void Step(float dt) {
        // The update runs before the mix, so starts and stops it makes are heard within the same
        // step; 0.2 s mixes lround(8820.0) = 8820 frames.
        m_pManager->Update(dt);
        Mix(static_cast<uint32_t>(std::lround(dt * 44100.0f)));
    }
    // Advances only the given list, not the manager's own music or effects.
    void StepList(CGMusicListPlayer* list, float dt) {
        list->Update(dt);
        Mix(static_cast<uint32_t>(std::lround(dt * 44100.0f)));
    }
    // The cached sound of a music file (a stream).
    SoundPtr Music(const char16_t* file) { return Get(file, 0, SndType_Music); }
    TRefPtr<CGMusicListPlayer> LoadList(const char16_t* name) {
        // The sound folder is entered first so that a bare name resolves against the folder
        // WriteSound writes into.
        m_pManager->EnterSoundFolder();
        return TRefPtr<CGMusicListPlayer>::Adopt(CGMusicListPlayer::LoadFromFile(name, m_pManager));
    }
    // Counts the log lines that contain the text, so repeated messages can be counted rather than
    // just detected.
    int CountLog(const std::string& part) const {
        int n = 0;
        for (const std::string& line : LogLines())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
};

} // namespace

// ---- Effect player ----

TEST_F(PlayersTest, EffectPlayerPlaysRestartsDelaysAndPauses) {
    WriteSound("ramp.wav", RampWav(44100));
    WriteSound("long.wav", FlatWav(44100, 3000));
    ASSERT_TRUE(m_pManager->PlayFx(u"ramp.wav"));
    // Playback moves 1000 frames in, so a restart can be told apart from playing on.
    Mix(1000);
    // The same id again restarts it ("PlayMulti").
    ASSERT_TRUE(m_pManager->PlayFx(u"ramp.wav"));
    // The test reads a first mixed value under 100 as the ramp starting again from its beginning.
    EXPECT_LT(Value16(Mix(4)[0]), 100);
    EXPECT_FALSE(m_pManager->PlayFx(nullptr));

    // Delays of 0 and below play at once; 0.5 plays at the third update of 0.2.
    for (float delay : {0.0f, -1.0f}) {
        m_pManager->StopFx(nullptr);
        EXPECT_FALSE(m_pManager->IsFxPlaying(u"long.wav"));
        ASSERT_TRUE(m_pManager->PlayFxDelayed(u"long.wav", delay));
        EXPECT_TRUE(m_pManager->IsFxPlaying(u"long.wav")) << delay;
    }
    m_pManager->StopFx(u"long.wav");
    // The countdown goes 0.5, 0.3, 0.1, -0.1 over three updates of 0.2 s, so only the third update
    // starts it.
    ASSERT_TRUE(m_pManager->PlayVoiceDelayed(u"long.wav", 0.5f));
    for (int i = 1; i <= 3; ++i) {
        Step(0.2f);
        EXPECT_EQ(m_pManager->IsFxPlaying(u"long.wav"), i == 3) << i;
    }
    // Paused: nothing counts as playing; resumed it plays on.
    m_pManager->PauseAll();
    // While paused, even a started sound does not count as playing.
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"long.wav"));
    m_pManager->ResumeAll();
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"long.wav"));
}

TEST_F(PlayersTest, EffectPlayerGroupsQueueOrderAndPausedCountdown) {
    WriteSound("x.wav", FlatWav(4410, 1000));
    // The guard cleans the player up on every exit from the test, including a failed assertion.
    auto* fx = new CGFXSndPlayer;
    CleanUpOnExit<CGFXSndPlayer> guard{fx};
    fx->SetManager(m_pManager);
    // Two records due in one update play last queued first: the description keeps group 4.
    ASSERT_TRUE(fx->PlayDelayed(SndType_FX, u"x.wav", 0.1f));
    ASSERT_TRUE(fx->PlayDelayed(SndType_Voice, u"x.wav", 0.1f));
    // A null identifier is refused and queues nothing.
    EXPECT_FALSE(fx->PlayDelayed(SndType_FX, nullptr, 0.1f));
    fx->Pause();
    // The delays run out at 0.2 s even though the player is paused.
    fx->Update(0.2f); // delayed sounds start while paused
    EXPECT_EQ(fx->GetQueuedCount(), 0u);
    // FindById hands back a reference, released further down.
    CGSoundCPI* x = fx->GetPalette()->FindById(u"x.wav");
    ASSERT_NE(x, nullptr);
    // The voice record, queued second, ran first and made the description; the effect record then
    // reused it unchanged.
    EXPECT_EQ(x->GetSndType(), SndType_Voice);
    EXPECT_EQ(x->GetSndFlags(), SND_FLAG_STATIC | SND_FLAG_MULTI);
    EXPECT_TRUE(x->IsPlaying());
    // The description plays, but the paused player still reports the file as not playing.
    EXPECT_FALSE(fx->IsPlaying(u"x.wav"));
    x->Release();

    // An id first played as an effect stays in group 2 when played as a voice.
    ASSERT_TRUE(fx->PlayNow(u"y.wav", SndType_FX));
    ASSERT_TRUE(fx->PlayNow(u"y.wav", SndType_Voice));
    CGSoundCPI* y = fx->GetPalette()->FindById(u"y.wav");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->GetSndType(), SndType_FX);
    y->Release();

    // Without a manager no description can be made.
    auto* lone = new CGFXSndPlayer;
    EXPECT_FALSE(lone->PlayNow(u"x.wav", SndType_FX));
    lone->Release();
}

// Three property rows: the section, the palette (an object the editor reads and cannot set),
// the section's end.
TEST_F(PlayersTest, EffectPlayerPropertyRows) {
    auto* fx = new CGFXSndPlayer;
    CleanUpOnExit<CGFXSndPlayer> guard{fx};
    fx->SetManager(m_pManager);
    ASSERT_TRUE(fx->PlayNow(u"y.wav", SndType_FX)); // the palette now holds a description
    ASSERT_EQ(fx->GetParamCount(), 3);
    testsupport::ExpectParamRows(*fx, {{u"CGFXSndPlayer", EPT_SECTION_BEGIN, u"CGFXSndPlayer"},
                                       {u"m_pSndPalette", EPT_OBJECT, u"Snd Palette"},
                                       {u"__CGFXSndPlayer", EPT_SECTION_END, u"__CGFXSndPlayer"}});
    CGSoundPalette* palette = fx->GetPalette();
    ASSERT_NE(palette, nullptr);
    // The baseline count, taken before any property value refers to the palette.
    const int32_t references = palette->GetRefCount();
    {
        CEditParamValue value;
        ASSERT_TRUE(fx->GetParam(u"m_pSndPalette", value));
        EXPECT_EQ(value.m_nType, EPT_OBJECT);
        EXPECT_EQ(palette->GetRefCount(), references + 1); // the value holds its own reference
        // GetObject hands out one more reference, released here so that only the value's own
        // reference remains.
        CEditParams* object = value.GetObject();
        EXPECT_EQ(object, palette->GetObjectPtr());
        if (object) object->Release();
        // The palette row can be read but not set; SetParam refuses it.
        EXPECT_FALSE(fx->SetParam(u"m_pSndPalette", value));
    }
    // Leaving the scope destroys the value, which drops its reference.
    EXPECT_EQ(palette->GetRefCount(), references);
    // The failed SetParam left the palette in place.
    EXPECT_EQ(fx->GetPalette(), palette);
}

TEST_F(PlayersTest, EffectPlayerRecord) {
    auto* fx = new CGFXSndPlayer;
    CleanUpOnExit<CGFXSndPlayer> guard{fx};
    // The player is paused so that the saved flag byte is 0.
    fx->Pause();
    const Bytes saved = SavedBytes([&](CGFile& f) { return fx->Save(f); });
    // Version 1 and one byte, which reads back as IsActive false.
    EXPECT_EQ(saved, CBytes().I32(1).U8(0).Get());

    auto* other = new CGFXSndPlayer;
    CleanUpOnExit<CGFXSndPlayer> guard2{other};
    CStream in(saved);
    // Load binds the manager passed in.
    ASSERT_TRUE(other->Load(in.File(), m_pManager));
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(other->GetManager(), m_pManager);
    EXPECT_EQ(SavedBytes([&](CGFile& f) { return other->Save(f); }), saved);

    // Short or unknown records change nothing.
    for (const Bytes& bad : {CBytes().I32(1).Get(), CBytes().I32(2).U8(1).Get(), Bytes{}}) {
        CStream s(bad);
        EXPECT_FALSE(other->Load(s.File(), nullptr));
        EXPECT_FALSE(other->IsActive());
        EXPECT_EQ(other->GetManager(), m_pManager);
    }
}

// ---- Manager: switching music ----

TEST_F(PlayersTest, ManagerSwitchesMusicLists) {
    for (const char* n : {"a", "b", "c"}) {
        // Each track lasts two seconds at 44100 Hz; with loop -1 it repeats without end.
        WriteSound(std::string(n) + ".wav", FlatWav(88200, 2000));
        WriteBlock(std::string(n) + ".xml",
                   u"<ITEM cmd=\"TRACK\" file=\"" + Wide(n) + u".wav\" volume=\"1\" loop=\"-1\"/>");
    }
    // A null name fails and leaves no current list name.
    EXPECT_FALSE(m_pManager->PlayMusic(nullptr));
    EXPECT_EQ(m_pManager->GetMusicListName(), nullptr);
    EXPECT_FALSE(m_pManager->IsMusicPlaying());
    ASSERT_TRUE(m_pManager->PlayMusic(u"a.xml"));
    EXPECT_EQ(std::u16string(m_pManager->GetMusicListName()), u"a.xml");
    SoundPtr a = Music(u"a.wav");
    SoundPtr b = Music(u"b.wav");
    SoundPtr c = Music(u"c.wav");
    EXPECT_TRUE(a->IsPlaying());
    // The name matches the current list without regard to case, so the call is refused and a keeps
    // playing.
    EXPECT_FALSE(m_pManager->PlayMusic(u"A.XML")); // the current list in another case
    const int32_t aRefs = a->GetRefCount();

    ASSERT_TRUE(m_pManager->PlayMusic(u"b.xml"));
    EXPECT_FALSE(a->IsPlaying());
    // The previous list keeps its reference to a while a is stopped.
    EXPECT_EQ(a->GetRefCount(), aRefs); // kept as the previous list
    EXPECT_TRUE(b->IsPlaying());
    const int32_t bRefs = b->GetRefCount();

    ASSERT_TRUE(m_pManager->PlayMusic(u"c.xml"));
    // A third switch releases the list held as previous (a) and keeps b as the new previous list.
    EXPECT_EQ(a->GetRefCount(), aRefs - 1); // released
    EXPECT_EQ(b->GetRefCount(), bRefs);
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_TRUE(m_pManager->IsMusicPlaying());

    // Pause drops the previous list; resume plays what played.
    m_pManager->PauseAll();
    // PauseAll releases the previous list b but keeps the current one.
    EXPECT_EQ(b->GetRefCount(), bRefs - 1);
    EXPECT_FALSE(c->IsPlaying());
    m_pManager->ResumeAll();
    EXPECT_TRUE(c->IsPlaying());

    // Stopped, the current list keeps its name and refuses itself.
    m_pManager->StopMusic();
    EXPECT_FALSE(m_pManager->IsMusicPlaying());
    EXPECT_FALSE(c->IsPlaying());
    // A stopped current list keeps its name, so the same name in any case is still refused.
    EXPECT_FALSE(m_pManager->PlayMusic(u"C.xml"));
    EXPECT_EQ(std::u16string(m_pManager->GetMusicListName()), u"c.xml");
}

TEST_F(PlayersTest, ManagerMissingListLeavesOldMusicFading) {
    WriteSound("a.wav", FlatWav(88200, 2000));
    // A one-second fade on a looping track.
    WriteBlock("a.xml", u"<ITEM cmd=\"TRACK\" file=\"a.wav\" volume=\"1\" fade=\"1\" loop=\"-1\"/>");
    ASSERT_TRUE(m_pManager->PlayMusic(u"a.xml"));
    // 1.2 s takes the track past its one-second fade-in.
    Step(1.2f);
    SoundPtr a = Music(u"a.wav");
    // A missing list fails and clears the name, but the old music is faded out instead of cut.
    EXPECT_FALSE(m_pManager->PlayMusic(u"missing.xml"));
    EXPECT_EQ(m_pManager->GetMusicListName(), nullptr);
    EXPECT_TRUE(a->IsFadingOut());
    Step(0.1f);
    // 0.1 s later the fade-out has not yet silenced the track.
    EXPECT_TRUE(a->IsPlaying());
}

// ---- Music blocks ----

namespace {

// One entry per item: kind, track name, file, loop, fade, volume, pan, pause, with a semicolon
// after each.
std::string Describe(const CGMusicListPlayer& list) {
    std::string out;
    for (int32_t i = 0; i < list.GetItemCount(); ++i) {
        const SMusicItem* it = list.GetItem(i);
        char buf[256];
        std::snprintf(buf, sizeof buf, "%d:%s:%s:%d:%g:%g:%g:%g;", it->nKind,
                      Utf16ToUtf8(it->strName.GetText()).c_str(), Utf16ToUtf8(it->strFile.GetText()).c_str(),
                      it->nLoop, it->fFade, it->fVolume, it->fPan, it->fPause);
        out += buf;
    }
    return out;
}

} // namespace

TEST_F(PlayersTest, MusicBlockParser) {
    struct Case {
        const char16_t* text;
        const char* items;
    };
    // Kinds seen: DELAY 0, TRACK 1, LOOP with a track id 2, LOOP without one 3. Attribute names
    // match case-sensitively (Track_ID is ignored) while cmd values do not ("Loop"); a TRACK with
    // no volume gets 0, the others 1. loop "0x10" reads as 16 and "010" as 8; JUMP and items with
    // no cmd are dropped; items outside the block are ignored; unfinished items at the end are
    // still kept.
    const Case cases[] = {
        {u"<MUSIC_BLOCK><ITEM cmd=\"track\" track_id=\"t\" file=\"a.ogg\" fade=\"1.5\" pan=\"-0.5\" "
         u"volume=\"0.5\" "
         u"loop=\"2\"/></MUSIC_BLOCK>",
         "1:t:a.ogg:2:1.5:0.5:-0.5:0;"},
        {u"<MUSIC_BLOCK><ITEM cmd=\"TRACK\" Track_ID=\"x\" file=\"a\"/></MUSIC_BLOCK>", "1::a:0:0:0:0:0;"},
        {u"<MUSIC_BLOCK><ITEM cmd=\"DELAY\" pause=\"1.5\"></ITEM><ITEM cmd=\"LOOP\"></ITEM></MUSIC_BLOCK>",
         "0:::0:0:1:0:1.5;3:::0:0:1:0:0;"},
        // "/>" wins over an earlier "</ITEM>": the item reaches the next item's end.
        {u"<MUSIC_BLOCK><ITEM cmd=\"DELAY\" pause=\"1\"></ITEM><ITEM cmd=\"LOOP\"/></MUSIC_BLOCK>",
         "0:::0:0:1:0:1;"},
        {u"<MUSIC_BLOCK><ITEM cmd=\"LOOP\" track_id=\"t\"/><ITEM cmd=\"Loop\" track_id=\"\"/></MUSIC_BLOCK>",
         "2:t::0:0:1:0:0;3:::0:0:1:0:0;"},
        {u"<MUSIC_BLOCK><ITEM cmd=\"JUMP\"/><ITEM file=\"a\"/><ITEM cmd=\"TRACK\" loop=\"0x10\"/>"
         u"<ITEM cmd=\"TRACK\" loop=\"010\"/></MUSIC_BLOCK>",
         "1:::16:0:0:0:0;1:::8:0:0:0:0;"},
        {u"<ITEM cmd=\"TRACK\"/>", ""},                                    // no block
        {u"<MUSIC_BLOCK a=\"1\"></MUSIC_BLOCK><ITEM cmd=\"TRACK\"/>", ""}, // items after the block
        {u"<MUSIC_BLOCK><ITEM cmd=\"DELAY\" pause=\"2\"/><ITEM cmd=\"TRACK\" file=\"b",
         "0:::0:0:1:0:2;1:::0:0:0:0:0;"},
        {u"<MUSIC_BLOCK><ITEM cmd=\"DELAY\" pause=\"2\"", "0:::0:0:1:0:2;"},
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        CStream in(Utf16(text));
        auto* list = new CGMusicListPlayer;
        CleanUpOnExit<CGMusicListPlayer> guard{list};
        // LoadXML succeeds for all of these, even when no item is found.
        EXPECT_TRUE(list->LoadXML(in.File(), m_pManager)) << Utf16ToUtf8(text);
        EXPECT_EQ(Describe(*list), c.items) << Utf16ToUtf8(text);
    }
    auto* list = new CGMusicListPlayer;
    CleanUpOnExit<CGMusicListPlayer> guard{list};
    CStream empty;
    // An empty stream fails to load, yet SaveXML on it answers true.
    EXPECT_FALSE(list->LoadXML(empty.File(), m_pManager));
    EXPECT_TRUE(list->SaveXML(empty.File()));
}

TEST_F(PlayersTest, MusicBlockShippedNamePaletteAndMissingFile) {
    // Only the .ctf file exists; LoadFromFile finds it when asked for list.xml.
    WriteSound("list.ctf",
               Utf16(u"<MUSIC_BLOCK><ITEM cmd=\"DELAY\" pause=\"1\"/><ITEM cmd=\"TRACK\" file=\"a.wav\"/>"
                     u"</MUSIC_BLOCK>"));
    EXPECT_FALSE(LoadList(u"none.xml"));
    // Without a manager LoadFromFile returns null even though the file exists.
    EXPECT_EQ(CGMusicListPlayer::LoadFromFile(u"list.xml", nullptr), nullptr);
    auto list = LoadList(u"list.xml");
    ASSERT_TRUE(list);
    // The list keeps the name it was asked for, not the name of the file it read.
    EXPECT_EQ(std::u16string(list->GetListName()), u"list.xml");
    EXPECT_TRUE(list->IsSameList(u"LIST.XML"));
    EXPECT_FALSE(list->IsSameList(nullptr));
    // BuildPalette numbers the items from 1 as "<n>_id"; only items with a file get a description,
    // as a music stream with no flags.
    list->BuildPalette();
    EXPECT_EQ(std::u16string(list->GetItem(0)->strSndID.GetText()), u"1_id");
    EXPECT_EQ(std::u16string(list->GetItem(1)->strSndID.GetText()), u"2_id");
    ASSERT_EQ(list->GetPalette()->GetCount(), 1); // the delay has no file
    CGSoundCPI* d = list->GetPalette()->GetAt(0);
    EXPECT_EQ(std::u16string(d->GetID().GetText()), u"2_id");
    EXPECT_EQ(d->GetSndType(), SndType_Music);
    EXPECT_EQ(d->GetSndFlags(), 0u);
    list->CleanUp();
}

// Saving a list as XML writes no content: an existing list file is kept as it was (not emptied)
// and the call reports failure, scrambled or not.
TEST_F(PlayersTest, SavingAListAsXmlKeepsTheExistingFile) {
    WriteBlock("list.xml", u"<ITEM cmd=\"TRACK\" file=\"a.wav\"/>");
    auto list = LoadList(u"list.xml");
    ASSERT_TRUE(list);
    const Bytes old = Utf16(u"<MUSIC_BLOCK/>");
    WriteSound("saved.xml", old);
    const std::u16string target = Wide(Abs("sounds/saved.xml"));
    // Both plain and scrambled saves fail and leave saved.xml byte for byte as it was.
    for (bool scrambled : {false, true}) {
        EXPECT_FALSE(list->SaveXMLFile(target.c_str(), scrambled)) << scrambled;
        std::ifstream in(Abs("sounds/saved.xml"), std::ios::binary);
        EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), old);
    }
    // A null path fails as well.
    EXPECT_FALSE(list->SaveXMLFile(nullptr, false));
    list->CleanUp();
}

// ---- Music progression (tracks of 0.2 s) ----

TEST_F(PlayersTest, MusicProgression) {
    WriteSound("t.wav", FlatWav(kTrackFrames, 2000));
    WriteSound("u.wav", FlatWav(kTrackFrames, 3000));
    struct Case {
        const char* name;
        std::u16string items;
        // (time, expected current item) checkpoints, stepping by 0.05 s
        std::vector<std::pair<float, int32_t>> marks;
    };
    // Left without its closing "/>" so that cases can add attributes first.
    const std::u16string t = u"<ITEM cmd=\"TRACK\" file=\"t.wav\" volume=\"1\"";
    const std::u16string u = u"<ITEM cmd=\"TRACK\" file=\"u.wav\" volume=\"1\"/>";
    // With 0.2 s tracks: plain, item 1 begins at 0.2 s and index 2 (past the end) at 0.4 s; loop 3
    // holds item 0 for 0.6 s; the delay holds for 0.5 s; a LOOP with no id returns to item 0; the
    // named LOOP at 0.4 s jumps back to the track named x.
    const std::vector<Case> cases = {
        {"end moves on", (t + u"/>" + u), {{0.15f, 0}, {0.3f, 1}, {0.6f, 2}}},
        {"loop 3", (t + u" loop=\"3\"/>" + u), {{0.5f, 0}, {0.75f, 1}}},
        {"loop -1", (t + u" loop=\"-1\"/>" + u), {{1.5f, 0}}},
        {"delay", (u"<ITEM cmd=\"DELAY\" pause=\"0.5\"/>" + u), {{0.45f, 0}, {0.55f, 1}}},
        {"loop to first", (t + u"/><ITEM cmd=\"LOOP\"/>"), {{0.15f, 0}, {0.35f, 0}}},
        {"named jump",
         (t + u" track_id=\"x\"/>" + u + u"<ITEM cmd=\"LOOP\" track_id=\"x\"/>"),
         {{0.3f, 1}, {0.55f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBlock("p.xml", c.items);
        auto list = LoadList(u"p.xml");
        ASSERT_TRUE(list);
        list->Start();
        float time = 0.0f;
        for (const auto& [at, item] : c.marks) {
            // Sums of 0.05 fall slightly short of marks such as 0.15, so 0.001 of slack stops an
            // extra step from being taken.
            while (time < at - 0.001f) {
                StepList(list.Get(), 0.05f);
                time += 0.05f;
            }
            EXPECT_EQ(list->GetCurrentItem(), item) << "at " << at;
        }
        list->Stop();
        list->CleanUp();
    }
}

TEST_F(PlayersTest, MusicFadesAndFallsSilentAfterTheLastTrack) {
    WriteSound("t.wav", FlatWav(kTrackFrames, 2000));
    WriteBlock("f.xml", u"<ITEM cmd=\"TRACK\" file=\"t.wav\" volume=\"1\" fade=\"2.0\" loop=\"2\"/>");
    auto list = LoadList(u"f.xml");
    ASSERT_TRUE(list);
    list->Start();
    SoundPtr t = Music(u"t.wav");
    // Start begins the fade-in with the item's full 2 s.
    EXPECT_TRUE(t->IsFadingIn());
    EXPECT_FLOAT_EQ(t->GetFadeInTime(), 2.0f);
    // At most nine steps (0.45 s); two plays of 0.2 s end at 0.4 s, which moves the list to item
    // 1.
    for (int i = 0; i < 9 && list->GetCurrentItem() == 0; ++i)
        StepList(list.Get(), 0.05f);
    ASSERT_EQ(list->GetCurrentItem(), 1); // left after two plays
    EXPECT_TRUE(t->IsFadingOut());
    // The leaving fade lasts 0.2 s, not the item's 2 s, and looping is turned off.
    EXPECT_FLOAT_EQ(t->GetFadeOutTime(), 0.2f);
    EXPECT_FALSE(t->IsLooping());
    // Six steps (0.3 s) outlast the 0.2 s fade-out.
    for (int i = 0; i < 6; ++i)
        StepList(list.Get(), 0.05f);
    EXPECT_FALSE(t->IsPlaying());
    // Past its last item the list still reports playing, but it mixes nothing but zeros.
    EXPECT_TRUE(list->IsPlaying());
    const std::vector<float> out = Mix(441);
    for (float s : out)
        EXPECT_EQ(s, 0.0f);
    list->CleanUp();
}

TEST_F(PlayersTest, MusicJumpRingsStopWithOneLogLine) {
    WriteSound("t.wav", FlatWav(kTrackFrames, 2000));
    struct Case {
        const char* name;
        const char16_t* items;
        int32_t stays;
    };
    const Case cases[] = {
        {"self jump", u"<ITEM cmd=\"TRACK\" file=\"t.wav\"/><ITEM cmd=\"LOOP\" track_id=\"j\"/>", 1},
        {"jump to a first jump", u"<ITEM cmd=\"LOOP\"/><ITEM cmd=\"TRACK\" file=\"t.wav\"/>", 0},
    };
    // The log is kept across cases, so each case must add exactly one more "reached again" line.
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBlock("r.xml", c.items);
        auto list = LoadList(u"r.xml");
        ASSERT_TRUE(list);
        list->Start();
        for (int i = 0; i < 10; ++i)
            StepList(list.Get(), 0.05f);
        EXPECT_EQ(list->GetCurrentItem(), c.stays);
        EXPECT_EQ(CountLog("reached again"), ++lines);
        list->CleanUp();
    }
}

TEST_F(PlayersTest, MusicMissingTracksMoveOnOneItemPerUpdate) {
    // Two missing files and a track with no file at all.
    WriteBlock("m.xml", u"<ITEM cmd=\"TRACK\" file=\"no1.wav\"/><ITEM cmd=\"TRACK\" file=\"no2.wav\"/>"
                        u"<ITEM cmd=\"TRACK\"/>");
    auto list = LoadList(u"m.xml");
    ASSERT_TRUE(list);
    list->Start();
    // Each update skips exactly one unplayable item, so after three updates the index is 3, one
    // past the last item.
    for (int32_t i = 1; i <= 3; ++i) {
        list->Update(0.01f);
        EXPECT_EQ(list->GetCurrentItem(), i);
    }
    list->CleanUp();
}

// ---- Music record ----

TEST_F(PlayersTest, MusicRecord) {
    CStream in(
        Utf16(u"<MUSIC_BLOCK><ITEM cmd=\"TRACK\" track_id=\"a\" file=\"a.wav\" volume=\"0.5\" fade=\"1\" "
              u"loop=\"2\"/><ITEM cmd=\"DELAY\" pause=\"3\"/></MUSIC_BLOCK>"));
    auto* list = new CGMusicListPlayer;
    CleanUpOnExit<CGMusicListPlayer> guard{list};
    ASSERT_TRUE(list->LoadXML(in.File(), m_pManager));
    // BuildPalette runs first so the saved record holds the descriptions and the "<n>_id"
    // identifiers.
    list->BuildPalette();
    const Bytes saved = SavedBytes([&](CGFile& f) { return list->Save(f); });
    // Per item the strings are the track id, the sound id and the file, then kind, loop, fade,
    // volume, pan and pause: "a", "1_id", "a.wav", 1, 2, 1.0, 0.5, 0, 0 for the track and "",
    // "2_id", "", 0, 0, 0, 1.0, 0, 3.0 for the delay.
    const Bytes expected = CBytes()
                               .I32(1)
                               .Str(u"")
                               .U8(1)
                               .I32(1)
                               .I32(1)
                               .I32(1)
                               .Append(DescriptionRecord(0, 1, u"1_id", u"a.wav", 0))
                               .I32(2)
                               .I32(1)
                               .I32(1)
                               .Str(u"a")
                               .Str(u"1_id")
                               .Str(u"a.wav")
                               .I32(1)
                               .I32(2)
                               .F32(1.0f)
                               .F32(0.5f)
                               .F32(0.0f)
                               .F32(0.0f)
                               .I32(1)
                               .I32(1)
                               .Str(u"")
                               .Str(u"2_id")
                               .Str(u"")
                               .I32(0)
                               .I32(0)
                               .F32(0.0f)
                               .F32(1.0f)
                               .F32(0.0f)
                               .F32(3.0f)
                               .Get();
    EXPECT_EQ(saved, expected);

    auto* other = new CGMusicListPlayer;
    CleanUpOnExit<CGMusicListPlayer> guard2{other};
    // A fresh player loads the saved bytes back through the shared helper.
    ASSERT_NO_FATAL_FAILURE(ExpectLoadsWhole(other, saved, m_pManager, 1));

    // Damaged records leave the player as it was.
    Bytes truncated(saved.begin(), saved.end() - 3);
    Bytes bigCount = CBytes().I32(1).Str(u"x").U8(1).I32(0).I32(0x7FFFFFFF).Get();
    Bytes negative = CBytes().I32(1).Str(u"x").U8(0).I32(0).I32(-1).Get();
    for (const Bytes& bad : {truncated, bigCount, CBytes().I32(2).Get()}) {
        auto* fresh = new CGMusicListPlayer;
        CleanUpOnExit<CGMusicListPlayer> g{fresh};
        CStream s(bad);
        // Each fails, leaving no items, no descriptions and no manager.
        EXPECT_FALSE(fresh->Load(s.File(), m_pManager));
        EXPECT_EQ(fresh->GetItemCount(), 0);
        EXPECT_EQ(fresh->GetPalette()->GetCount(), 0);
        EXPECT_EQ(fresh->GetManager(), nullptr);
    }
    auto* neg = new CGMusicListPlayer;
    CleanUpOnExit<CGMusicListPlayer> g{neg};
    CStream s(negative);
    // A negative count is read as an empty list: the load succeeds and writes a log line.
    EXPECT_TRUE(neg->Load(s.File(), m_pManager));
    EXPECT_EQ(neg->GetItemCount(), 0);
    EXPECT_TRUE(LogHas("CGMusicListPlayer::Load"));
}

// ---- The silent path (no output device) ----

class PlayersNoDevice : public PlayersTest {
protected:
    // An unknown driver name leaves the device unopened, so the manager runs without output.
    PlayersNoDevice() : PlayersTest("nosuchdriver") {}
};

TEST_F(PlayersNoDevice, MusicMovesOnOneItemPerUpdate) {
    ASSERT_FALSE(m_blOpened);
    WriteSound("t.wav", FlatWav(kTrackFrames, 2000));
    WriteBlock("s.xml",
               u"<ITEM cmd=\"TRACK\" file=\"t.wav\"/><ITEM cmd=\"TRACK\" file=\"t.wav\" loop=\"-1\"/>");
    // Without a device PlayMusic still succeeds.
    ASSERT_TRUE(m_pManager->PlayMusic(u"s.xml"));
    auto list = LoadList(u"s.xml");
    ASSERT_TRUE(list);
    list->Start();
    // With no device a track ends at its first update, so the list moves on one item per update,
    // even past the item with loop -1.
    list->Update(0.01f);
    EXPECT_EQ(list->GetCurrentItem(), 1);
    list->Update(0.01f);
    EXPECT_EQ(list->GetCurrentItem(), 2);
    list->CleanUp();
    // PlayFx still answers true, but nothing counts as playing.
    EXPECT_TRUE(m_pManager->PlayFx(u"t.wav"));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"t.wav"));
}
