// Sound palettes, sound commands and command lists on the manual device: the records (byte-exact,
// round trips, damaged bytes), duplicate identifiers at load time, case-sensitive look-ups,
// play-solo by type, stop-all, pause and resume, the commands against a palette and against the
// manager's effect player, and the property tables.
#include "engine/media/sound_palette.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/fixtures/media/record_builder.h"
#include "tests/fixtures/support/param_rows.h"

#include <string>

using namespace DI20;
using namespace sound_test;
using namespace media_fixtures;

namespace {

using PalettePtr = TRefPtr<CGSoundPalette>;
using CmdPtr = TRefPtr<CGSndCmd>;
using CmdListPtr = TRefPtr<CGSndCmdArray>;

class SoundPaletteTest : public SoundEnv {
protected:
    // Adopt takes over the one reference CreateSoundCPI hands back, so the returned pointer is the
    // only owner; left out, the arguments give a static effect.
    CpiPtr Create(const char16_t* id, const char16_t* file, uint32_t flags = SND_FLAG_STATIC,
                  int32_t type = SndType_FX) {
        return CpiPtr::Adopt(CreateSoundCPI(m_pManager, id, file, type, flags));
    }
    // A palette bound to the manager holding the descriptions.
    PalettePtr Palette(std::initializer_list<CGSoundCPI*> descriptions) {
        // Adopt keeps the single reference from new, and the palette starts empty.
        PalettePtr palette = PalettePtr::Adopt(new CGSoundPalette);
        // The manager is bound before anything is added, so each description goes into a palette
        // that already has its manager.
        palette->SetManager(m_pManager);
        // Add answers false for an identifier already present, so a repeated identifier in the
        // initializer list fails here.
        for (CGSoundCPI* d : descriptions)
            EXPECT_TRUE(palette->Add(d));
        return palette;
    }
    // Whether the cached sample of a file plays.
    bool SamplePlays(const char16_t* file) { return Get(file, SND_OPT_SAMPLE)->IsPlaying(); }
};

// Builds a command that the returned pointer alone owns; the identifier may be empty.
CmdPtr Cmd(int32_t cmd, const char16_t* id) {
    CmdPtr c = CmdPtr::Adopt(new CGSndCmd);
    c->SetCmd(cmd);
    c->SetSndID(id);
    return c;
}

// Each temporary CmdPtr drops its reference at the end of the statement, so a command lives on
// only through the reference the list keeps when it is appended.
CmdListPtr CmdList(std::initializer_list<std::pair<int32_t, const char16_t*>> cmds) {
    CmdListPtr list = CmdListPtr::Adopt(new CGSndCmdArray);
    for (const auto& [cmd, id] : cmds)
        list->Append(Cmd(cmd, id).Get());
    return list;
}

// Joins the identifiers in palette order, each with a trailing comma: descriptions "a" and "z"
// give "a,z,", and an empty palette gives an empty string.
std::u16string Ids(CGSoundPalette& palette) {
    std::u16string out;
    for (int32_t i = 0; i < palette.GetCount(); ++i)
        out += std::u16string(palette.GetAt(i)->GetID().GetText()) + u",";
    return out;
}

} // namespace

TEST_F(SoundPaletteTest, RecordsAreLaidOutFieldByFieldAndRoundTrip) {
    WriteSound("a.wav", RampWav(4410));
    CpiPtr z = Create(u"z", u"a.wav");
    // A looping music description, so the two records differ in more than the identifier.
    CpiPtr a = Create(u"a", u"a.wav", SND_FLAG_LOOP, SndType_Music);
    // z is added before a, yet the saved record below puts a first.
    PalettePtr palette = Palette({z.Get(), a.Get()});

    // The palette: version, count, the descriptions in identifier order.
    const Bytes expected = CRecordBuilder().Int32(1).Int32(2).Record(*a).Record(*z).GetBytes();
    EXPECT_EQ(SavedBytes(*palette), expected);
    PalettePtr loaded = PalettePtr::Adopt(new CGSoundPalette);
    CRecordBuilder in;
    in.Bytes(expected);
    // Load takes the manager as a second argument and binds the palette to it, which the next line
    // checks.
    ASSERT_TRUE(loaded->Load(in.File(), m_pManager));
    EXPECT_EQ(loaded->GetManager(), m_pManager);
    EXPECT_EQ(SavedBytes(*loaded), expected);
    // Loading re-sorts the records by identifier, giving "a,z,".
    EXPECT_EQ(Ids(*loaded), u"a,z,");

    // A command: version, command, id.
    CmdPtr cmd = Cmd(SndCmd_Stop, u"bell");
    // The second int is the command value: Stop is 3 in the enum table checked at the end of the
    // file (NOP 0, PlayFX 1, PlayMusic 2, Stop 3).
    const Bytes cmdBytes = CRecordBuilder().Int32(1).Int32(3).String(u"bell").GetBytes();
    EXPECT_EQ(SavedBytes(*cmd), cmdBytes);

    // A command list: version, count, the command records in list order.
    CmdListPtr list = CmdList({{SndCmd_PlayMusic, u"m"}, {SndCmd_NOP, u""}, {SndCmd_Stop, u"bell"}});
    // Count 3, then three command records: version 1, PlayMusic 2, "m"; version 1, NOP 0, then a
    // single zero int for the empty identifier; then the Stop record built above.
    const Bytes listBytes = CRecordBuilder()
                                .Int32(1)
                                .Int32(3)
                                .Int32(1)
                                .Int32(2)
                                .String(u"m")
                                .Int32(1)
                                .Int32(0)
                                .Int32(0)
                                .Bytes(cmdBytes)
                                .GetBytes();
    EXPECT_EQ(SavedBytes(*list), listBytes);
    CmdListPtr listLoaded = CmdListPtr::Adopt(new CGSndCmdArray);
    CRecordBuilder listIn;
    listIn.Bytes(listBytes);
    // The whole list record loads back and saves to the same bytes.
    ASSERT_TRUE(listLoaded->Load(listIn.File()));
    EXPECT_EQ(SavedBytes(*listLoaded), listBytes);

    // Versions are not checked on reading.
    CRecordBuilder v7;
    // Version 7, count 1, command version 7, command 2, identifier "x": only the command value is
    // read for meaning.
    v7.Int32(7).Int32(1).Int32(7).Int32(2).String(u"x");
    CmdListPtr other = CmdListPtr::Adopt(new CGSndCmdArray);
    ASSERT_TRUE(other->Load(v7.File()));
    ASSERT_EQ(other->GetCount(), 1);
    // Command value 2 reads back as PlayMusic.
    EXPECT_EQ(other->GetAt(0)->GetCmd(), SndCmd_PlayMusic);
}

TEST_F(SoundPaletteTest, ADuplicateIdentifierAtLoadKeepsTheFirstAndTheDroppedOneNeverSounds) {
    WriteSound("a.wav", RampWav(22050));
    WriteSound("b.wav", RampWav(22050));
    // Both descriptions have AutoPlay, so whichever one the load keeps starts playing during the
    // load.
    CpiPtr first = Create(u"dup", u"a.wav", SND_FLAG_STATIC | SND_FLAG_AUTOPLAY);
    CpiPtr second = Create(u"dup", u"b.wav", SND_FLAG_STATIC | SND_FLAG_AUTOPLAY);
    CRecordBuilder in;
    // One palette record holding two descriptions with the same identifier, "dup".
    in.Int32(1).Int32(2).Record(*first).Record(*second);
    // The original descriptions are released here, so the only descriptions left are the ones the
    // load builds.
    first.Reset();
    second.Reset();

    PalettePtr palette = PalettePtr::Adopt(new CGSoundPalette);
    // A duplicate does not make the load fail; the later record is dropped.
    ASSERT_TRUE(palette->Load(in.File(), m_pManager));
    ASSERT_EQ(palette->GetCount(), 1);
    // FindById returns a reference that the caller must release, so it is adopted.
    CpiPtr kept = CpiPtr::Adopt(palette->FindById(u"dup"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetFilename().Compare(u"a.wav"), 0);
    EXPECT_TRUE(kept->IsPlaying()); // AutoPlay of the kept one
    EXPECT_TRUE(SamplePlays(u"a.wav"));
    EXPECT_FALSE(SamplePlays(u"b.wav"));

    // Loading again appends nothing new: every identifier is present already.
    CRecordBuilder again;
    // A record with only the kept description, written while it still plays.
    again.Int32(1).Int32(1).Record(*kept);
    // Stopped first, so a new start during the second load would show in the sample.
    kept->Stop();
    ASSERT_TRUE(palette->Load(again.File(), m_pManager));
    EXPECT_EQ(palette->GetCount(), 1);
    // The re-read description is dropped as a duplicate, so its AutoPlay never runs and the sample
    // stays silent.
    EXPECT_FALSE(SamplePlays(u"a.wav"));
}

TEST_F(SoundPaletteTest, DamagedRecordsFailWithALogLineAndLeaveThePaletteOrListAsItWas) {
    WriteSound("a.wav", RampWav(22050));
    CpiPtr autoPlay = Create(u"auto", u"a.wav", SND_FLAG_STATIC | SND_FLAG_AUTOPLAY);
    // One complete description record, used as the payload of the damaged palettes.
    const Bytes good = SavedBytes(*autoPlay);
    autoPlay.Reset();
    struct Case {
        const char* name;
        Bytes bytes;
        const char* logPart;
    };
    // Each case pairs damaged bytes with a fragment that the log line must contain; the "second
    // record short" case names the field whose read fails.
    const Case paletteCases[] = {
        {"huge count", CRecordBuilder().Int32(1).Int32(0x7FFFFFFF).Bytes(good).GetBytes(),
         "CGSoundPalette::Load"},
        {"negative count", CRecordBuilder().Int32(1).Int32(-1).GetBytes(), "count"},
        {"no count", CRecordBuilder().Int32(1).GetBytes(), "count"},
        {"second record short",
         CRecordBuilder().Int32(1).Int32(2).Bytes(good).Bytes(Bytes(good.begin(), good.end() - 3)).GetBytes(),
         "m_fFadeInTime"},
        {"huge id length",
         CRecordBuilder().Int32(1).Int32(1).Int32(3).Int32(0).Int32(2).Int32(0x40000000).Int32(0).GetBytes(),
         "m_strID"},
    };
    for (const Case& c : paletteCases) {
        SCOPED_TRACE(c.name);
        // A fresh palette holding only "old" for each case, so every case starts from the same
        // state.
        CpiPtr old = Create(u"old", u"a.wav");
        PalettePtr palette = Palette({old.Get()});
        // The manager is cleared so the check below can tell whether a failed load bound the
        // palette anyway.
        palette->SetManager(nullptr);
        CRecordBuilder in;
        in.Bytes(c.bytes);
        // Every case fails even though the manager passed in is valid.
        EXPECT_FALSE(palette->Load(in.File(), m_pManager));
        // Nothing from a partly read record stays in the palette: neither the first good record
        // nor the AutoPlay start.
        EXPECT_EQ(Ids(*palette), u"old,");
        EXPECT_EQ(palette->GetManager(), nullptr);
        EXPECT_FALSE(SamplePlays(u"a.wav")); // no load-time play ran
        EXPECT_TRUE(LogHas(c.logPart));
    }

    // "Huge count" declares far more commands than the bytes hold; "second command short" gives a
    // full PlayFX "abcd" command followed by one with a version and a command value but no
    // identifier.
    const Case listCases[] = {
        {"huge count", CRecordBuilder().Int32(1).Int32(0x7FFFFFFF).GetBytes(), "CGSndCmdArray::Load"},
        {"negative count", CRecordBuilder().Int32(1).Int32(-3).GetBytes(), "count"},
        {"huge id", CRecordBuilder().Int32(1).Int32(1).Int32(1).Int32(1).Int32(0x7FFFFFFF).GetBytes(),
         "m_strSndID"},
        {"second command short",
         CRecordBuilder().Int32(1).Int32(2).Int32(1).Int32(1).String(u"abcd").Int32(1).Int32(1).GetBytes(),
         "CGSndCmd::Load"},
    };
    for (const Case& c : listCases) {
        SCOPED_TRACE(c.name);
        // A one-command list whose identifier shows that a failed load leaves the old contents
        // untouched.
        CmdListPtr list = CmdList({{SndCmd_PlayFX, u"keep"}});
        CRecordBuilder in;
        in.Bytes(c.bytes);
        EXPECT_FALSE(list->Load(in.File()));
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetAt(0)->GetSndID().Compare(u"keep"), 0);
        EXPECT_TRUE(LogHas(c.logPart));
    }

    // A single command keeps its fields when its record is short.
    CmdPtr cmd = Cmd(SndCmd_PlayFX, u"keep");
    CRecordBuilder shortCmd;
    // Version 1, Stop, then an identifier length of 5 followed by fewer bytes than that length
    // needs.
    shortCmd.Int32(1).Int32(3).Int32(5).Raw(u"ab", 4);
    EXPECT_FALSE(cmd->Load(shortCmd.File()));
    // Neither the command value nor the identifier changes on failure, although the command value
    // was read before the short identifier.
    EXPECT_EQ(cmd->GetCmd(), SndCmd_PlayFX);
    EXPECT_EQ(cmd->GetSndID().Compare(u"keep"), 0);

    // Streams that are not open.
    CGMemFile closed(16, 0);
    PalettePtr palette = PalettePtr::Adopt(new CGSoundPalette);
    EXPECT_FALSE(palette->Save(closed));
    EXPECT_FALSE(palette->Load(closed, m_pManager));
    EXPECT_FALSE(cmd->Save(closed));
    // Even an empty list, with nothing to write, fails on the closed stream.
    EXPECT_FALSE(CmdList({})->Save(closed));
}

TEST_F(SoundPaletteTest, LookupsAreCaseSensitiveAndUnknownIdsAnswerFalse) {
    WriteSound("a.wav", RampWav(4410));
    CpiPtr upper = Create(u"Snd", u"a.wav");
    CpiPtr lower = Create(u"snd", u"a.wav", SND_FLAG_STATIC | SND_FLAG_LOOP);
    // The lower-case one is added first; the sorted order below does not depend on the order of
    // adding.
    PalettePtr palette = Palette({lower.Get(), upper.Get()});
    EXPECT_EQ(palette->GetCount(), 2);
    // "Snd" sorts before "snd", which matches comparing UTF-16 code units ('S' is 0x53 and 's' is
    // 0x73).
    EXPECT_EQ(Ids(*palette), u"Snd,snd,");
    // Each FindById reference is adopted so that it is released at the end of the statement.
    EXPECT_EQ(CpiPtr::Adopt(palette->FindById(u"Snd")).Get(), upper.Get());
    EXPECT_EQ(CpiPtr::Adopt(palette->FindById(u"snd")).Get(), lower.Get());
    // A different case of a present identifier, and a null identifier, both find nothing.
    EXPECT_FALSE(CpiPtr::Adopt(palette->FindById(u"SND")));
    EXPECT_FALSE(CpiPtr::Adopt(palette->FindById(nullptr)));
    EXPECT_FALSE(palette->Play(u"SND"));
    EXPECT_FALSE(palette->PlaySolo(u"SND"));
    EXPECT_FALSE(palette->Stop(u"SND"));
    EXPECT_FALSE(palette->IsPlaying(u"SND"));
    EXPECT_FALSE(palette->IsPlaying(nullptr));
    EXPECT_FALSE(palette->Play(nullptr));
    // Adding an equal identifier keeps the first.
    CpiPtr again = Create(u"snd", u"a.wav");
    // The refused description gets no reference from the palette: its count stays at the test's
    // single one.
    EXPECT_FALSE(palette->Add(again.Get()));
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_EQ(palette->GetCount(), 2);
}

TEST_F(SoundPaletteTest, PlaySoloStopsOnlyTheSameTypeAndStopNullStopsAll) {
    WriteSound("m.wav", RampWav(22050));
    WriteSound("f1.wav", RampWav(22050));
    WriteSound("f2.wav", RampWav(22050));
    CpiPtr music = Create(u"music", u"m.wav", SND_FLAG_STATIC, SndType_Music);
    CpiPtr fx1 = Create(u"fx1", u"f1.wav");
    CpiPtr fx2 = Create(u"fx2", u"f2.wav");
    PalettePtr palette = Palette({music.Get(), fx1.Get(), fx2.Get()});
    EXPECT_TRUE(palette->Play(u"music"));
    EXPECT_TRUE(palette->Play(u"fx1"));
    // PlaySolo stops fx1, which has the same effect type, but not the music description.
    EXPECT_TRUE(palette->PlaySolo(u"fx2"));
    EXPECT_TRUE(palette->IsPlaying(u"music"));
    EXPECT_FALSE(palette->IsPlaying(u"fx1"));
    EXPECT_TRUE(palette->IsPlaying(u"fx2"));

    // Pause remembers who played; resume plays them again.
    palette->Stop(u"fx2");
    EXPECT_TRUE(palette->Play(u"fx1"));
    palette->PauseAll();
    EXPECT_FALSE(palette->IsPlaying(u"music"));
    EXPECT_FALSE(palette->IsPlaying(u"fx1"));
    palette->ResumeAll();
    EXPECT_TRUE(palette->IsPlaying(u"music"));
    EXPECT_TRUE(palette->IsPlaying(u"fx1"));
    EXPECT_FALSE(palette->IsPlaying(u"fx2"));

    // A null identifier stops every description and answers true.
    EXPECT_TRUE(palette->Stop(nullptr));
    EXPECT_FALSE(palette->IsPlaying(u"music"));
    EXPECT_FALSE(palette->IsPlaying(u"fx1"));

    // Clean up: empty, no manager.
    palette->CleanUp();
    EXPECT_EQ(palette->GetCount(), 0);
    EXPECT_EQ(palette->GetManager(), nullptr);
    EXPECT_EQ(music->GetRefCount(), 1);
}

TEST_F(SoundPaletteTest, ACommandListRunsAgainstAPalette) {
    WriteSound("m1.wav", RampWav(22050));
    WriteSound("m2.wav", RampWav(22050));
    WriteSound("f.wav", RampWav(22050));
    CpiPtr m1 = Create(u"m1", u"m1.wav", SND_FLAG_STATIC, SndType_Music);
    CpiPtr m2 = Create(u"m2", u"m2.wav", SND_FLAG_STATIC, SndType_Music);
    CpiPtr f = Create(u"f", u"f.wav");
    // Two music descriptions and one effect, so the cases can tell a play-solo on music apart from
    // a plain play.
    PalettePtr palette = Palette({m1.Get(), m2.Get(), f.Get()});
    struct Case {
        const char* name;
        CmdListPtr list;
        bool m1, m2, f;
    };
    // Expected playing states of m1, m2 and f after each list. PlayFX starts even a music
    // description; PlayMusic on m2 stops m1 but leaves the effect f; Stop with an empty identifier
    // stops all; NOP, the unknown command 7 and an unknown identifier change nothing.
    const Case cases[] = {
        {"play", CmdList({{SndCmd_PlayFX, u"m1"}, {SndCmd_PlayFX, u"f"}}), true, false, true},
        {"play solo", CmdList({{SndCmd_PlayFX, u"m1"}, {SndCmd_PlayFX, u"f"}, {SndCmd_PlayMusic, u"m2"}}),
         false, true, true},
        {"stop one", CmdList({{SndCmd_PlayFX, u"m1"}, {SndCmd_PlayFX, u"f"}, {SndCmd_Stop, u"f"}}), true,
         false, false},
        {"stop with no id", CmdList({{SndCmd_PlayFX, u"m1"}, {SndCmd_PlayFX, u"m2"}, {SndCmd_Stop, u""}}),
         false, false, false},
        {"nop, unknown command and id",
         CmdList({{SndCmd_NOP, u"m1"}, {7, u"f"}, {SndCmd_PlayFX, u"nothing"}}), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with all three sounds stopped.
        palette->Stop(nullptr);
        // The result is false in every case, including ones where sounds started, so the sound
        // states are what is checked.
        EXPECT_FALSE(c.list->ExecuteOnPalette(palette.Get()));
        EXPECT_EQ(palette->IsPlaying(u"m1"), c.m1);
        EXPECT_EQ(palette->IsPlaying(u"m2"), c.m2);
        EXPECT_EQ(palette->IsPlaying(u"f"), c.f);
        // A null palette is refused and changes nothing.
        EXPECT_FALSE(c.list->ExecuteOnPalette(nullptr));
    }
}

TEST_F(SoundPaletteTest, ACommandListRunsAgainstTheManagersEffectPlayer) {
    WriteSound("x.wav", RampWav(22050));
    WriteSound("y.wav", RampWav(22050));
    // On the manager the identifiers are file names, because the effect player looks descriptions
    // up by file.
    CmdListPtr play = CmdList({{SndCmd_PlayMusic, u"x.wav"}, {SndCmd_PlayFX, u"y.wav"}});
    EXPECT_FALSE(play->ExecuteOnManager(m_pManager));
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"x.wav"));
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"y.wav"));
    // "PlayMusic" went through the effect player: a sample in group 2, played once (not looped).
    SoundPtr x = Get(u"x.wav", SND_OPT_SAMPLE, SndType_Voice);
    EXPECT_EQ(x->GetGroup(), SndType_FX);
    EXPECT_FALSE(x->IsLooping());

    // A Stop with an identifier stops just that file; y keeps playing.
    EXPECT_FALSE(CmdList({{SndCmd_Stop, u"x.wav"}})->ExecuteOnManager(m_pManager));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"x.wav"));
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"y.wav"));
    EXPECT_FALSE(play->ExecuteOnManager(m_pManager));
    // A Stop with an empty identifier stops every effect, just as on a palette.
    EXPECT_FALSE(CmdList({{SndCmd_Stop, u""}})->ExecuteOnManager(m_pManager));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"x.wav"));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"y.wav"));
    // A null manager is refused.
    EXPECT_FALSE(play->ExecuteOnManager(nullptr));
}

TEST_F(SoundPaletteTest, ListsAppendOnLoadCopyDeeplyAndSwapWithinRange) {
    CmdListPtr list = CmdList({{SndCmd_PlayFX, u"a"}});
    CmdListPtr source = CmdList({{SndCmd_Stop, u"b"}, {SndCmd_PlayMusic, u"c"}});
    CRecordBuilder in;
    // The source list's whole saved record, with count 2.
    in.Record(*source);
    // Loading appends after the existing "a": the list holds a, then Stop b, then PlayMusic c.
    ASSERT_TRUE(list->Load(in.File()));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAt(0)->GetSndID().Compare(u"a"), 0);
    EXPECT_EQ(list->GetAt(2)->GetCmd(), SndCmd_PlayMusic);

    CmdListPtr copy = CmdListPtr::Adopt(CreateSndCmdArrayCopy(list.Get()));
    ASSERT_EQ(copy->GetCount(), 3);
    // The copy saves to the same bytes but holds distinct command objects, so changing one list
    // leaves the other unchanged.
    EXPECT_EQ(SavedBytes(*copy), SavedBytes(*list));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(copy->GetAt(i), list->GetAt(i));
    // Copying a null list yields an empty list rather than null.
    EXPECT_EQ(CmdListPtr::Adopt(CreateSndCmdArrayCopy(nullptr))->GetCount(), 0);

    // Swapping the ends of the three-item list puts "c" first.
    EXPECT_TRUE(list->SwapArrayElements(u"m_arrCmd", 0, 2));
    EXPECT_EQ(list->GetAt(0)->GetSndID().Compare(u"c"), 0);
    // Index 3 equals the count and is refused, like -1 and an unknown array name.
    EXPECT_FALSE(list->SwapArrayElements(u"m_arrCmd", 0, 3));
    EXPECT_FALSE(list->SwapArrayElements(u"m_arrCmd", -1, 0));
    EXPECT_FALSE(list->SwapArrayElements(u"m_arrNo", 0, 1));
}

TEST_F(SoundPaletteTest, PropertyTablesOfThePaletteTheCommandAndTheList) {
    PalettePtr palette = PalettePtr::Adopt(new CGSoundPalette);
    CmdPtr cmd = CmdPtr::Adopt(new CGSndCmd);
    CmdListPtr list = CmdListPtr::Adopt(new CGSndCmdArray);
    // Each class reports its own fixed identifier, one higher than the one before.
    EXPECT_EQ(CpiPtr::Adopt(new CGSoundCPI)->GetClassID(), 2304);
    EXPECT_EQ(palette->GetClassID(), 2305);
    EXPECT_EQ(cmd->GetClassID(), 2306);
    EXPECT_EQ(list->GetClassID(), 2307);

    EXPECT_EQ(palette->GetParamCount(), 1);
    EXPECT_EQ(cmd->GetParamCount(), 2);
    EXPECT_EQ(list->GetParamCount(), 1);
    testsupport::ExpectParamRows(*palette, {{u"m_arraySounds", EPT_ARRAY, u"Sound palette"}});
    testsupport::ExpectParamRows(
        *cmd, {{u"m_strSndID", EPT_STRING, u"Sound ID"}, {u"m_nCmd", EPT_ENUM, u"Command"}});
    testsupport::ExpectParamRows(*list, {{u"m_arrCmd", EPT_ARRAY, u"Sound Commands"}});
    EXPECT_EQ(palette->GetArrayElementType(u"m_arraySounds"), EPT_OBJECT);
    EXPECT_EQ(list->GetArrayElementType(u"m_arrCmd"), EPT_OBJECT);
    // The enum values equal their indexes 0 to 3, the same numbers the command records above
    // carry.
    ASSERT_EQ(cmd->GetParamEnumCount(u"m_nCmd"), 4);
    const char16_t* cmdNames[] = {u"NOP", u"PlayFX", u"PlayMusic", u"Stop"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(cmd->GetParamEnumNames(u"m_nCmd")[i]), std::u16string(cmdNames[i]));
        EXPECT_EQ(cmd->GetParamEnumValues(u"m_nCmd")[i], i);
    }
    CEditParamValue v;
    v.m_nValue = SndCmd_Stop;
    v.m_nType = EPT_ENUM;
    // An enum value set through the property table reaches the command directly.
    ASSERT_TRUE(cmd->SetParam(u"m_nCmd", v));
    EXPECT_EQ(cmd->GetCmd(), SndCmd_Stop);

    // The palette's add makes "snd_" at its sorted place, bound to the palette's manager.
    palette->SetManager(m_pManager);
    CpiPtr a = CpiPtr::Adopt(new CGSoundCPI);
    a->SetID(u"a");
    CpiPtr z = CpiPtr::Adopt(new CGSoundCPI);
    z->SetID(u"z");
    palette->Add(a.Get());
    palette->Add(z.Get());
    // "snd_" sorts between "a" and "z", so the new element lands at index 1 and that index is
    // returned.
    EXPECT_EQ(palette->AddArrayElement(u"m_arraySounds"), 1);
    EXPECT_EQ(Ids(*palette), u"a,snd_,z,");
    EXPECT_EQ(palette->GetAt(1)->GetManager(), m_pManager);
    // A second add would repeat "snd_" and returns -1; the size stays 3.
    EXPECT_EQ(palette->AddArrayElement(u"m_arraySounds"), -1);
    EXPECT_EQ(palette->GetArraySize(u"m_arraySounds"), 3);
    CEditParamValue element;
    // Index 2 is "z" after the insertion; the value carries a reference to the object, released by
    // the Adopt.
    ASSERT_TRUE(palette->GetArrayElement(u"m_arraySounds", 2, element));
    EXPECT_EQ(element.m_nType, EPT_OBJECT);
    EXPECT_EQ(TRefPtr<CEditParams>::Adopt(element.GetObject()).Get(), z.Get());
    // Index 3 equals the size and is refused.
    EXPECT_FALSE(palette->GetArrayElement(u"m_arraySounds", 3, element));
    // Removing index 0 drops the palette's reference to "a", leaving only the test's own.
    EXPECT_TRUE(palette->RemoveArrayElement(u"m_arraySounds", 0));
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(palette->RemoveArrayElement(u"m_arraySounds", 5));
    EXPECT_TRUE(palette->ClearArray(u"m_arraySounds"));
    EXPECT_EQ(palette->GetCount(), 0);
    // An unknown array name reports size 0.
    EXPECT_EQ(palette->GetArraySize(u"m_nothing"), 0);

    // The list's add appends a "NOP" command.
    list->Append(Cmd(SndCmd_Stop, u"s").Get());
    // The new NOP is appended at the end, so index 1 is returned.
    EXPECT_EQ(list->AddArrayElement(u"m_arrCmd"), 1);
    EXPECT_EQ(list->GetAt(1)->GetCmd(), SndCmd_NOP);
    EXPECT_EQ(list->GetArraySize(u"m_arrCmd"), 2);
    // Removing index 0 shifts the NOP down to index 0.
    EXPECT_TRUE(list->RemoveArrayElement(u"m_arrCmd", 0));
    EXPECT_EQ(list->GetAt(0)->GetCmd(), SndCmd_NOP);
    EXPECT_TRUE(list->ClearArray(u"m_arrCmd"));
    EXPECT_EQ(list->GetCount(), 0);
}
