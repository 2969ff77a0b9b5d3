// The ambient scheduler: its text parser, the random draws, the text and binary forms, and the
// scheduling of entries on the manual device with a seeded generator.
#include "tests/engine/media/players_test_util.h"

#include "engine/core/random.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"

#include <cmath>

using namespace DI20;
using namespace sound_test;
using namespace players_test;

namespace {

using AmbientTest = SoundEnv;

std::string Ranges(const CGAmbientRangeList& list) {
    std::string out;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const SAmbientRange r = list.GetAt(i);
        char buf[64];
        if (r.blRange) {
            std::snprintf(buf, sizeof buf, "%g/%g;", r.a, r.b);
        } else {
            std::snprintf(buf, sizeof buf, "%g;", r.a);
        }
        out += buf;
    }
    return out;
}

// Entries as "file|volume|delay|pause|playtime|pan|loop|fade" lines.
std::string Describe(const CGAmbientSndPlayer& p) {
    std::string out;
    for (int32_t i = 0; i < p.GetEntryCount(); ++i) {
        const SAmbientEntry* e = p.GetEntry(i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "|%d|%g", e->blLoop ? 1 : 0, e->fFade);
        out += Utf16ToUtf8(e->strSndID.GetText()) + ":" + Utf16ToUtf8(e->strFile.GetText()) + "|" +
               Ranges(e->volumeRanges) + "|" + Ranges(e->delayRanges) + "|" + Ranges(e->pauseRanges) + "|" +
               Ranges(e->playTimeRanges) + "|" + Ranges(e->panRanges) + buf + "\n";
    }
    return out;
}

} // namespace

TEST(AmbientParser, TextTable) {
    struct Case {
        std::u16string text;
        const char* entries;
    };
    const Case cases[] = {
        {u"\xFEFFjunk=1\r\n[a.ogg]\r\nVOLUME=0.5/1\r\nDelay = 2/5\r\npause=1, 3, 10\r\nloop=1\r\nfade=2.5\r\n"
         u"PlayTime=20/30\r\npan=-1/1",
         "0:a.ogg|0.5/1;|2/5;|1;3;10;|20/30;|-1/1;|1|2.5\n"},
        // Empty items, a dropped last "a/", further "/" ignored, unparsable numbers.
        {u"[ b ]\nvolume=1,,2, x ,3/4/5, 6/", "0: b |1;0;2;0;3/4;|||||0|0\n"},
        {u"[a]\nvolume=1/,2", "0:a|1/0;2;|||||0|0\n"},
        // A line without "=" joins the next key, which is then not recognised.
        {u"[a]\npause\npause=3\nloop=abc", "0:a||||||0|0\n"},
        // An empty first section takes the next name; a later empty one drops its keys.
        {u"[]\nvolume=1\n[a]\ndelay=2\n[]\npause=5\n[b]\nfade=1", "0:a|1;|2;||||0|0\n1:b||||||0|1\n"},
        // A "[" in a value starts the next section; an unterminated last name is dropped.
        {u"[a]volume=0.25[b]pause=1\n[c", "0:a|0.25;|||||0|0\n1:b|||1;|||0|0\n"},
        {u"no section at all", ""},
        {u"[a]\nfade=", "0:a||||||0|0\n"},
        {u"[a]\nfade= 1.5e1xyz\r\nvolume=", "0:a||||||0|15\n"},
    };
    for (const Case& c : cases) {
        auto* p = new CGAmbientSndPlayer;
        p->ParseText(c.text.data(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(Describe(*p), c.entries) << Utf16ToUtf8(c.text);
        p->Release();
    }
}

TEST(AmbientParser, DrawsAreUniform) {
    SeedRandom(12345);
    CGAmbientRangeList interval;
    const std::u16string a = u"2/5";
    ParseAmbientValueList(a.data(), 3, interval);
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const float v = DrawAmbientValue(interval);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 1000.0, 3.5, 0.15);

    CGAmbientRangeList three;
    const std::u16string b = u"1, 3, 10";
    ParseAmbientValueList(b.data(), static_cast<int32_t>(b.size()), three);
    int counts[3] = {};
    for (int i = 0; i < 1000; ++i) {
        const float v = DrawAmbientValue(three);
        counts[v == 1.0f ? 0 : v == 3.0f ? 1 : v == 10.0f ? 2 : -100] += 1;
    }
    for (int n : counts)
        EXPECT_NEAR(n, 333, 60);
    EXPECT_EQ(DrawAmbientValue(CGAmbientRangeList()), kAmbientNoValue);
}

TEST_F(AmbientTest, TextRoundTripAndRecord) {
    const std::u16string text =
        u"[a.wav]\nvolume=0.5/1, 0.25\npause=3\nloop=1\nfade=2\nplaytime=20/30\npan=-0.5\n"
        u"[b.wav]\ndelay=1/2\n";
    auto* p = new CGAmbientSndPlayer;
    CleanUpOnExit<CGAmbientSndPlayer> guard{p};
    p->ParseText(text.data(), static_cast<int32_t>(text.size()));
    const Bytes written = SavedBytes([&](CGFile& f) { return p->SaveText(f); });
    const std::u16string expected =
        u"\n\r[a.wav]\n\rvolume=0.5/1, 0.25\n\rpause=3\n\rloop=1\n\rfade=2\n\r"
        u"playtime=20/30\n\rpan=-0.5\n\r\n\r[b.wav]\n\rdelay=1/2\n\rloop=0\n\rfade=0\n\r";
    EXPECT_EQ(written, Utf16(expected));
    CStream in(written);
    auto* back = new CGAmbientSndPlayer;
    CleanUpOnExit<CGAmbientSndPlayer> guard2{back};
    ASSERT_TRUE(back->LoadText(in.File(), m_pManager));
    EXPECT_EQ(Describe(*back), Describe(*p));

    // The binary record, version 2.
    p->SetManager(m_pManager);
    p->BuildPalette();
    const Bytes saved = SavedBytes([&](CGFile& f) { return p->Save(f); });
    auto range = [](CBytes& b, uint8_t flag, float x, float y) {
        b.U8(flag).U8(0).U8(0).U8(0).F32(x).F32(y);
    };
    CBytes e;
    e.I32(2).U8(1).I32(1);
    e.I32(1)
        .I32(2)
        .Append(DescriptionRecord(SND_FLAG_STATIC, SndType_FX, u"0", u"a.wav", 0))
        .Append(DescriptionRecord(SND_FLAG_STATIC, SndType_FX, u"1", u"b.wav", 0));
    e.I32(2);
    e.I32(1).I32(1).Str(u"0").Str(u"a.wav").I32(2).F32(0).U8(1).F32(2).F32(1).I32(2);
    range(e, 1, 0.5f, 1.0f);
    range(e, 0, 0.25f, 0.0f);
    e.F32(0).I32(1);
    range(e, 0, -0.5f, 0.0f);
    e.F32(0).I32(0).F32(0).I32(1);
    range(e, 0, 3.0f, 0.0f);
    e.F32(-1000.0f).I32(1);
    range(e, 1, 20.0f, 30.0f);
    e.I32(1).I32(1).Str(u"1").Str(u"b.wav").I32(2).F32(0).U8(0).F32(0).F32(1).I32(0).F32(0).I32(0).F32(0).I32(
        1);
    range(e, 1, 1.0f, 2.0f);
    e.F32(0).I32(0).F32(-1000.0f).I32(0);
    EXPECT_EQ(saved, e.Get());

    auto* loaded = new CGAmbientSndPlayer;
    CleanUpOnExit<CGAmbientSndPlayer> guard3{loaded};
    ASSERT_NO_FATAL_FAILURE(ExpectLoadsWhole(loaded, saved, m_pManager, 2));

    // Damaged records: nothing changes; version 1 ends after its version.
    const Bytes bigList = CBytes()
                              .I32(2)
                              .U8(1)
                              .I32(0)
                              .I32(1)
                              .I32(1)
                              .I32(1)
                              .Str(u"0")
                              .Str(u"a")
                              .I32(2)
                              .F32(0)
                              .U8(0)
                              .F32(0)
                              .F32(1)
                              .I32(0x7FFFFFFF)
                              .Get();
    const Bytes truncated(saved.begin(), saved.end() - 5);
    for (const Bytes& bad :
         {bigList, truncated, CBytes().I32(3).Get(), CBytes().I32(2).U8(1).I32(0).I32(0x7FFFFFFF).Get()}) {
        CStream s(bad);
        EXPECT_FALSE(loaded->Load(s.File(), nullptr));
        EXPECT_EQ(loaded->GetEntryCount(), 2);
        EXPECT_EQ(loaded->GetPalette()->GetCount(), 2);
        EXPECT_EQ(loaded->GetManager(), m_pManager);
    }
    EXPECT_TRUE(LogHas("CGAmbientSndPlayer::Load"));
    CStream v1(CBytes().I32(1).I32(77).Get());
    EXPECT_TRUE(loaded->Load(v1.File(), m_pManager));
    EXPECT_EQ(v1.BytesLeft(), 4u);
    EXPECT_EQ(loaded->GetEntryCount(), 2);
}

TEST_F(AmbientTest, SchedulingOnTheManualDevice) {
    WriteSound("once.wav", FlatWav(4410, 1000));
    WriteSound("loop.wav", FlatWav(4410, 1000));
    WriteSound("mute.wav", FlatWav(441000, 1000));
    const std::u16string text =
        u"[once.wav]\nvolume=1\n[loop.wav]\nvolume=1\nloop=1\nplaytime=20/30\nfade=2\n"
        u"pause=100\n[mute.wav]\npause=100\n[gone.wav]\npause=1\n";
    WriteSound("amb.txt", Utf16(text));
    m_pManager->EnterSoundFolder();
    EXPECT_EQ(LoadAmbientSndPlayer(u"none.txt", m_pManager), nullptr);
    EXPECT_EQ(LoadAmbientSndPlayer(u"amb.txt", nullptr), nullptr);
    auto* p = LoadAmbientSndPlayer(u"amb.txt", m_pManager);
    ASSERT_NE(p, nullptr);
    CleanUpOnExit<CGAmbientSndPlayer> guard{p};
    ASSERT_EQ(p->GetEntryCount(), 4);
    SeedRandom(7);
    p->Start();
    auto step = [&](float dt) {
        p->Update(dt);
        Mix(static_cast<uint32_t>(std::lround(dt * 44100.0f)));
    };
    auto desc = [&](const char16_t* id) {
        CGSoundCPI* d = p->GetPalette()->FindById(id);
        d->Release(); // the palette keeps it
        return d;
    };
    step(0.05f); // no delays: everything starts at the first update
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->GetEntry(i)->nState, AmbientState_Playing) << i;
    EXPECT_FLOAT_EQ(desc(u"2")->GetSound()->GetVolume(), 0.0f); // no "volume": silent
    step(0.05f);
    EXPECT_EQ(p->GetEntry(3)->nState, AmbientState_Pause); // missing file: straight to its pause
    for (int i = 0; i < 4; ++i)
        step(0.05f);
    EXPECT_EQ(p->GetEntry(0)->nState, AmbientState_Finished); // no pause: played once
    const float playTime = p->GetEntry(1)->fPlayTime;
    EXPECT_GE(playTime, 20.0f);
    EXPECT_LE(playTime, 30.0f);
    CGBassSound* looped = desc(u"1")->GetSound();
    EXPECT_TRUE(looped->IsLooping());
    float t = 0.3f;
    while (p->GetEntry(1)->nState == AmbientState_Playing && t < 40.0f) {
        step(0.1f);
        t += 0.1f;
    }
    EXPECT_NEAR(t, playTime, 0.2f);
    EXPECT_EQ(p->GetEntry(1)->nState, AmbientState_Pause);
    EXPECT_FLOAT_EQ(p->GetEntry(1)->fPause, 100.0f);
    EXPECT_TRUE(looped->IsFadingOut());
    EXPECT_FLOAT_EQ(looped->GetFadeOutTime(), 2.0f);
    for (int i = 0; i < 25; ++i)
        step(0.1f);
    EXPECT_FALSE(looped->IsPlaying());

    // Paused and stopped players schedule nothing.
    p->Stop();
    const float timer = p->GetEntry(1)->fTimer;
    step(1.0f);
    EXPECT_EQ(p->GetEntry(1)->fTimer, timer);
}

class AmbientNoDevice : public SoundEnv {
protected:
    AmbientNoDevice() : SoundEnv("nosuchdriver") {}
};

TEST_F(AmbientNoDevice, EntriesGoStraightToTheirPause) {
    ASSERT_FALSE(m_blOpened);
    WriteSound("a.wav", FlatWav(44100, 1000));
    auto* p = new CGAmbientSndPlayer;
    CleanUpOnExit<CGAmbientSndPlayer> guard{p};
    const std::u16string text = u"[a.wav]\nvolume=1\npause=0.5";
    p->ParseText(text.data(), static_cast<int32_t>(text.size()));
    p->SetManager(m_pManager);
    p->Start();
    p->Update(0.01f);
    EXPECT_EQ(p->GetEntry(0)->nState, AmbientState_Playing);
    p->Update(0.01f);
    EXPECT_EQ(p->GetEntry(0)->nState, AmbientState_Pause);
    p->Update(0.6f);
    EXPECT_EQ(p->GetEntry(0)->nState, AmbientState_Playing);
}
