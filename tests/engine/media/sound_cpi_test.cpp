// Sound clip descriptions on the manual device: the record (byte-exact, older versions, damaged
// bytes), the load-time plays, Play with and without "PlayMulti", the volume factor's clamp, the
// flags' option bits, shared sounds, and the property table.
#include "engine/media/sound_cpi.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/fixtures/media/record_builder.h"
#include "tests/fixtures/support/param_rows.h"

#include <functional>
#include <string>

using namespace DI20;
using namespace sound_test;
using namespace media_fixtures;

namespace {

class SoundCpiTest : public SoundEnv {
protected:
    CpiPtr Create(const char16_t* id, const char16_t* file, uint32_t flags, int32_t type = SndType_FX) {
        return CpiPtr::Adopt(CreateSoundCPI(m_pManager, id, file, type, flags));
    }
};

// The output value of the next frame (the ramp's position).
int NextValue() {
    std::vector<float> out(2);
    EXPECT_TRUE(plat::audio::MixForTest(out.data(), 1));
    return Value16(out[0]);
}

} // namespace

TEST_F(SoundCpiTest, AVersion3RecordIsLaidOutFieldByFieldAndRoundTrips) {
    WriteSound("a.wav", RampWav(4410));
    CpiPtr cpi = Create(u"door", u"a.wav", SND_FLAG_STATIC | SND_FLAG_FADE_OUT, SndType_Voice);
    ASSERT_TRUE(cpi);
    cpi->SetFadeInTime(1.5f);
    cpi->SetFadeOutTime(0.25f);
    cpi->SetLocalVolumeFactor(0.5f);

    const Bytes expected = CRecordBuilder()
                               .Int32(3)
                               .UInt32(0x20000002u)
                               .Int32(4)
                               .String(u"door")
                               .String(u"a.wav")
                               .UInt8(0)
                               .Float32(1.5f)
                               .Float32(0.25f)
                               .Float32(0.5f)
                               .GetBytes();
    EXPECT_EQ(SavedBytes(*cpi), expected);

    CpiPtr loaded = CpiPtr::Adopt(new CGSoundCPI);
    CRecordBuilder in;
    in.Bytes(expected);
    ASSERT_TRUE(loaded->Load(in.File(), m_pManager));
    EXPECT_EQ(SavedBytes(*loaded), expected);
    EXPECT_EQ(loaded->GetManager(), m_pManager);
    ASSERT_NE(loaded->GetSound(), nullptr);
    EXPECT_EQ(loaded->GetSound(), cpi->GetSound()); // one file, one option set: one sound
    EXPECT_FALSE(loaded->IsPlaying());
}

TEST_F(SoundCpiTest, OlderRecordsKeepTheFieldsTheyLackAndOnlyVersion2OnReadsThePlayingByte) {
    WriteSound("a.wav", RampWav(22050));
    struct Case {
        int32_t version;
        bool playingByte;
        bool expectPlaying;
        float expectFadeIn;
        float expectFactor;
    };
    const Case cases[] = {
        {1, false, false, 2.0f, 0.75f},
        {2, true, true, 2.0f, 0.75f},
        {2, false, false, 2.0f, 0.75f},
        {3, true, true, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CRecordBuilder in;
        in.Int32(c.version).UInt32(SND_FLAG_STATIC).Int32(SndType_FX).String(u"x").String(u"a.wav");
        if (c.version >= 2) in.UInt8(c.playingByte ? 1 : 0);
        if (c.version >= 3) in.Float32(0.5f).Float32(0.5f).Float32(0.25f);
        // Version 1 has no playing byte: a stray byte after it must stay unread.
        if (c.version == 1) in.UInt8(1);

        CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
        cpi->SetFadeInTime(2.0f);
        cpi->SetLocalVolumeFactor(0.75f);
        CGFile& file = in.File();
        ASSERT_TRUE(cpi->Load(file, m_pManager));
        EXPECT_EQ(file.GetBytesLeft(), c.version == 1 ? 1u : 0u);
        EXPECT_EQ(cpi->IsPlaying(), c.expectPlaying);
        EXPECT_FLOAT_EQ(cpi->GetFadeInTime(), c.expectFadeIn);
        EXPECT_FLOAT_EQ(cpi->GetLocalVolumeFactor(), c.expectFactor);
        EXPECT_FLOAT_EQ(cpi->GetSound()->GetFadeInTime(), c.expectFadeIn);
        EXPECT_EQ(cpi->GetID().Compare(u"x"), 0);
        cpi->Stop();
    }
}

TEST_F(SoundCpiTest, AutoPlayAndASavePausedMidPlayBothPlayAfterLoad) {
    WriteSound("a.wav", RampWav(22050));
    // "AutoPlay" with a playing byte of 0.
    {
        CRecordBuilder in;
        in.Int32(3)
            .UInt32(SND_FLAG_STATIC | SND_FLAG_AUTOPLAY)
            .Int32(SndType_FX)
            .String(u"auto")
            .String(u"a.wav");
        in.UInt8(0).Float32(5.0f).Float32(5.0f).Float32(1.0f);
        CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
        ASSERT_TRUE(cpi->Load(in.File(), m_pManager));
        EXPECT_TRUE(cpi->IsPlaying());
        EXPECT_EQ(NextValue(), 0);
    }
    // Saved while paused in the middle: the playing byte is 1 and the sound plays after loading.
    Bytes saved;
    {
        CpiPtr cpi = Create(u"p", u"a.wav", SND_FLAG_STATIC);
        ASSERT_TRUE(cpi->Play());
        Mix(1000);
        cpi->Pause();
        EXPECT_TRUE(cpi->WasPlaying());
        EXPECT_FALSE(cpi->IsPlaying());
        saved = SavedBytes(*cpi);
        ASSERT_EQ(saved.size(), 4u + 4 + 4 + 6 + 14 + 1 + 12);
        EXPECT_EQ(saved[4 + 4 + 4 + 6 + 14], 1);
    } // released: the shared sound is stopped
    CpiPtr loaded = CpiPtr::Adopt(new CGSoundCPI);
    CRecordBuilder in;
    in.Bytes(saved);
    ASSERT_TRUE(loaded->Load(in.File(), m_pManager));
    EXPECT_TRUE(loaded->IsPlaying());
    // A stopped description saves 0.
    loaded->GetSound()->StopNow();
    EXPECT_EQ(SavedBytes(*loaded)[4 + 4 + 4 + 6 + 14], 0);
}

TEST_F(SoundCpiTest, PlayOnAPlayingLoopLeavesItUnlessPlayMultiRestartsIt) {
    WriteSound("a.wav", RampWav(22050));
    struct Case {
        uint32_t flags;
        int expectValue;
    };
    const Case cases[] = {
        {SND_FLAG_STATIC | SND_FLAG_LOOP, 1000},
        {SND_FLAG_STATIC | SND_FLAG_LOOP | SND_FLAG_MULTI, 0},
        {SND_FLAG_LOOP, 1000},
        {SND_FLAG_LOOP | SND_FLAG_MULTI, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CpiPtr cpi = Create(u"loop", u"a.wav", c.flags);
        ASSERT_TRUE(cpi->Play());
        Mix(1000);
        EXPECT_TRUE(cpi->Play());
        EXPECT_EQ(NextValue(), c.expectValue);
        EXPECT_TRUE(cpi->IsPlaying());
    }
}

TEST_F(SoundCpiTest, PlayStopsASoundFadingOutAtOnceAndStartsItAgain) {
    WriteSound("a.wav", RampWav(44100));
    CpiPtr cpi = Create(u"f", u"a.wav", SND_FLAG_STATIC | SND_FLAG_FADE_OUT);
    ASSERT_TRUE(cpi->Play());
    Mix(1000);
    cpi->Stop();
    ASSERT_TRUE(cpi->GetSound()->IsFadingOut());
    EXPECT_TRUE(cpi->Play());
    EXPECT_FALSE(cpi->GetSound()->IsFadingOut());
    EXPECT_EQ(NextValue(), 0);
    // Paused while fading out: not remembered as playing.
    cpi->Stop();
    cpi->Pause();
    EXPECT_FALSE(cpi->WasPlaying());
}

TEST_F(SoundCpiTest, TheVolumeFactorIsStoredAsGivenAndClampedForTheSound) {
    WriteSound("a.wav", RampWav(4410));
    CpiPtr cpi = Create(u"v", u"a.wav", SND_FLAG_STATIC);
    const float factors[][2] = {{1.5f, 1.0f}, {0.25f, 0.25f}, {-2.0f, 0.0f}};
    for (const auto& f : factors) {
        cpi->SetLocalVolumeFactor(f[0]);
        EXPECT_FLOAT_EQ(cpi->GetLocalVolumeFactor(), f[0]);
        EXPECT_FLOAT_EQ(cpi->GetSound()->GetVolume(), f[1]);
    }
}

TEST_F(SoundCpiTest, FlagsGiveTheirOptionBits) {
    CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
    const uint32_t cases[][2] = {
        {0x00000002u, 0x00000001u}, {0x00000001u, 0x80000000u}, {0x60000000u, 0x60000000u},
        {0x80000000u, 0u},          {0x10000000u, 0u},          {0xF0000003u, 0xE0000001u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpi->GetBassOptions(c[0]), c[1]) << std::hex << c[0];
}

TEST_F(SoundCpiTest, TwoDescriptionsOfOneFileShareTheSoundAndTheLastReloadSetsIt) {
    WriteSound("a.wav", RampWav(4410));
    CpiPtr a = Create(u"a", u"a.wav", SND_FLAG_STATIC | SND_FLAG_MULTI);
    CpiPtr b = Create(u"b", u"a.wav", SND_FLAG_STATIC | SND_FLAG_AUTOPLAY);
    ASSERT_NE(a->GetSound(), nullptr);
    EXPECT_EQ(a->GetSound(), b->GetSound());
    b->SetFadeInTime(1.25f);
    b->SetLocalVolumeFactor(0.5f);
    EXPECT_FLOAT_EQ(a->GetSound()->GetFadeInTime(), 1.25f);
    EXPECT_FLOAT_EQ(a->GetSound()->GetVolume(), 0.5f);
    a->SetFadeOutTime(0.75f); // a's own fade-in (5 s) and volume (1) now win
    EXPECT_FLOAT_EQ(b->GetSound()->GetFadeInTime(), 5.0f);
    EXPECT_FLOAT_EQ(b->GetSound()->GetVolume(), 1.0f);
    // Another option set is another sound.
    CpiPtr c = Create(u"c", u"a.wav", SND_FLAG_STATIC | SND_FLAG_LOOP);
    EXPECT_NE(c->GetSound(), a->GetSound());
    // One holder's stop stops it for all.
    ASSERT_TRUE(a->Play());
    EXPECT_TRUE(b->IsPlaying());
    b->Stop();
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(SoundCpiTest, CreationNeedsAManagerAndAFileAndCleanUpKeepsIdAndFile) {
    EXPECT_EQ(CreateSoundCPI(nullptr, u"id", u"a.wav", 2, 0), nullptr);
    EXPECT_EQ(CreateSoundCPI(m_pManager, u"id", nullptr, 2, 0), nullptr);
    CpiPtr cpi = Create(nullptr, u"missing.wav", SND_FLAG_STATIC | SND_FLAG_LOOP, SndType_Music);
    ASSERT_TRUE(cpi);
    EXPECT_EQ(cpi->GetID().Compare(u"missing.wav"), 0);
    EXPECT_EQ(cpi->GetSndType(), SndType_Music);
    EXPECT_EQ(cpi->GetSndFlags(), SND_FLAG_STATIC | SND_FLAG_LOOP);
    ASSERT_NE(cpi->GetSound(), nullptr); // a sound without channel
    EXPECT_FALSE(cpi->Play());
    EXPECT_FLOAT_EQ(cpi->GetDuration(), 0.0f);

    cpi->CleanUp();
    EXPECT_EQ(cpi->GetSound(), nullptr);
    EXPECT_EQ(cpi->GetManager(), nullptr);
    EXPECT_EQ(cpi->GetSndFlags(), 0u);
    EXPECT_EQ(cpi->GetSndType(), SndType_FX);
    EXPECT_EQ(cpi->GetID().Compare(u"missing.wav"), 0);
    EXPECT_EQ(cpi->GetFilename().Compare(u"missing.wav"), 0);
    EXPECT_FALSE(cpi->Play());
}

TEST_F(SoundCpiTest, DamagedRecordsFailWithALogLineAndLeaveTheDescriptionAsItWas) {
    WriteSound("a.wav", RampWav(4410));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* logPart;
    };
    const Bytes good = CRecordBuilder()
                           .Int32(3)
                           .UInt32(SND_FLAG_AUTOPLAY | SND_FLAG_STATIC)
                           .Int32(2)
                           .String(u"new")
                           .String(u"a.wav")
                           .UInt8(1)
                           .Float32(1.0f)
                           .Float32(1.0f)
                           .Float32(1.0f)
                           .GetBytes();
    auto truncated = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)); };
    const Case cases[] = {
        {"empty", {}, "m_dwSndFlags"},
        {"huge id", CRecordBuilder().Int32(3).UInt32(0).Int32(2).Int32(0x7FFFFFFF).GetBytes(), "m_strID"},
        {"negative file", CRecordBuilder().Int32(3).UInt32(0).Int32(2).String(u"a").Int32(-5).GetBytes(),
         "m_strFilename"},
        {"no playing byte", truncated(good.size() - 13), "playing"},
        {"short floats", truncated(good.size() - 2), "m_fFadeInTime"},
        {"unknown version", CRecordBuilder().Int32(4).Bytes(Bytes(good.begin() + 4, good.end())).GetBytes(),
         "unknown version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
        cpi->SetID(u"old");
        cpi->SetFadeInTime(0.5f);
        CRecordBuilder in;
        in.Bytes(c.bytes);
        EXPECT_FALSE(cpi->Load(in.File(), m_pManager));
        EXPECT_EQ(cpi->GetID().Compare(u"old"), 0);
        EXPECT_FALSE(cpi->GetFilename().HasText());
        EXPECT_EQ(cpi->GetSndFlags(), 0u);
        EXPECT_FLOAT_EQ(cpi->GetFadeInTime(), 0.5f);
        EXPECT_EQ(cpi->GetManager(), nullptr);
        EXPECT_EQ(cpi->GetSound(), nullptr);
        EXPECT_TRUE(LogHas("CGSoundCPI::Load")) << c.logPart;
        EXPECT_TRUE(LogHas(c.logPart));
    }
    // A stream that is not open.
    CGMemFile closed(16, 0);
    CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
    EXPECT_FALSE(cpi->Save(closed));
}

TEST_F(SoundCpiTest, ThePropertyTableListsTwelveRowsWithTheirTypesAndCaptions) {
    CpiPtr cpi = CpiPtr::Adopt(new CGSoundCPI);
    EXPECT_EQ(cpi->GetClassID(), 2304);
    ASSERT_EQ(cpi->GetParamCount(), 12);
    testsupport::ExpectParamRows(*cpi, {
                                           {u"CGSoundCPI", EPT_SECTION_BEGIN, nullptr},
                                           {u"m_strID", EPT_STRING, u"ObjectID"},
                                           {u"m_fDuration", EPT_FLOAT, u"Duration"},
                                           {u"m_fFadeInTime", EPT_FLOAT, u"FadeIn Time"},
                                           {u"m_fFadeOutTime", EPT_FLOAT, u"FadeOut Time"},
                                           {u"m_fLocalVolumeFactor", EPT_FLOAT, u"Local Volume Factor"},
                                           {u"m_strFilename", EPT_FILE_NAME, u"Filename"},
                                           {u"m_dwSndType", EPT_ENUM, u"Sound Type"},
                                           {u"m_dwSndFlags", EPT_FLAGS, u"Sound Flags"},
                                           {u"m_btnSoundPlay", EPT_COMMAND, u"Play"},
                                           {u"m_btnSoundStop", EPT_COMMAND, u"Stop"},
                                           {u"__CGSoundCPI", EPT_SECTION_END, nullptr},
                                       });
    ASSERT_EQ(cpi->GetParamEnumCount(u"m_dwSndType"), 4);
    EXPECT_EQ(std::u16string(cpi->GetParamEnumNames(u"m_dwSndType")[3]), u"SndType_Voice");
    EXPECT_EQ(cpi->GetParamEnumValues(u"m_dwSndType")[3], 4);
    ASSERT_EQ(cpi->GetParamFlagCount(u"m_dwSndFlags"), 6);
    const uint32_t flagValues[] = {0x2u, 0x80000000u, 0x1u, 0x40000000u, 0x20000000u, 0x10000000u};
    const char16_t* flagNames[] = {u"Static Sound", u"AutoPlay",      u"PlayLooping",
                                   u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cpi->GetParamFlagValues(u"m_dwSndFlags")[i], flagValues[i]);
        EXPECT_EQ(std::u16string(cpi->GetParamFlagNames(u"m_dwSndFlags")[i]), std::u16string(flagNames[i]));
    }
}

TEST_F(SoundCpiTest, SettingSoundFieldsReloadsWhileTheIdOnlyRenames) {
    WriteSound("a.wav", RampWav(22050));
    WriteSound("b.wav", RampWav(4410));
    CpiPtr cpi = Create(u"s", u"a.wav", SND_FLAG_STATIC);
    auto set = [&](const char16_t* name, auto fill) {
        CEditParamValue v;
        fill(v);
        return cpi->SetParam(name, v);
    };
    auto setFloat = [&](const char16_t* name, float f) {
        return set(name, [f](CEditParamValue& v) {
            v.m_fValue = f;
            v.m_nType = EPT_FLOAT;
        });
    };
    auto setInt = [&](const char16_t* name, int32_t n, int32_t type) {
        return set(name, [n, type](CEditParamValue& v) {
            v.m_nValue = n;
            v.m_nType = type;
        });
    };
    // Each reloading write stops the playing sound at once (and the new sound carries the field).
    struct Case {
        const char* name;
        std::function<bool()> write;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"fade in", [&] { return setFloat(u"m_fFadeInTime", 0.5f); },
         [&] { return cpi->GetSound()->GetFadeInTime() == 0.5f; }},
        {"fade out", [&] { return setFloat(u"m_fFadeOutTime", 0.25f); },
         [&] { return cpi->GetSound()->GetFadeOutTime() == 0.25f; }},
        {"factor", [&] { return setFloat(u"m_fLocalVolumeFactor", 0.5f); },
         [&] { return cpi->GetSound()->GetVolume() == 0.5f; }},
        {"type", [&] { return setInt(u"m_dwSndType", SndType_Ambient, EPT_ENUM); },
         [&] { return cpi->GetSndType() == SndType_Ambient; }},
        {"flags", [&] { return setInt(u"m_dwSndFlags", SND_FLAG_STATIC | SND_FLAG_LOOP, EPT_FLAGS); },
         [&] { return cpi->GetSound()->IsLooping(); }},
        {"file as a file name",
         [&] {
             CEditParamValue v;
             v.SetFileName(u"b.wav", nullptr, 0);
             return cpi->SetParam(u"m_strFilename", v);
         },
         [&] { return cpi->GetSound()->GetLength() < 0.2f; }},
        {"file as a string",
         [&] {
             CEditParamValue v;
             v.SetString(u"a.wav");
             return cpi->SetParam(u"m_strFilename", v);
         },
         [&] { return cpi->GetSound()->GetLength() > 0.4f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cpi->Play());
        ASSERT_TRUE(c.write());
        EXPECT_FALSE(cpi->IsPlaying());
        EXPECT_TRUE(c.check());
    }
    // The id renames only: the sound plays on.
    ASSERT_TRUE(cpi->Play());
    CEditParamValue id;
    id.SetString(u"renamed");
    ASSERT_TRUE(cpi->SetParam(u"m_strID", id));
    EXPECT_EQ(cpi->GetID().Compare(u"renamed"), 0);
    EXPECT_TRUE(cpi->IsPlaying());

    // Duration is read only; the buttons read true and play and stop.
    CEditParamValue v;
    ASSERT_TRUE(cpi->GetParam(u"m_fDuration", v));
    EXPECT_NEAR(v.m_fValue, 0.5f, 0.01f);
    v.m_nType = EPT_FLOAT;
    EXPECT_FALSE(cpi->SetParam(u"m_fDuration", v));
    CEditParamValue button;
    ASSERT_TRUE(cpi->GetParam(u"m_btnSoundPlay", button));
    EXPECT_TRUE(button.m_blValue);
    CEditParamValue press;
    press.m_nType = EPT_COMMAND;
    ASSERT_TRUE(cpi->SetParam(u"m_btnSoundStop", press));
    EXPECT_FALSE(cpi->IsPlaying());
    ASSERT_TRUE(cpi->SetParam(u"m_btnSoundPlay", press));
    EXPECT_TRUE(cpi->IsPlaying());
    EXPECT_FALSE(cpi->SetParam(u"m_nNoSuchParam", press));
}
