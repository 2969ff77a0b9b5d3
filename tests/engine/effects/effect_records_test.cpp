// Effect records: trees written by Save read back by ReadEffect and written again byte for byte,
// older versions, unknown type words and damaged bytes, and the stand-alone effect file.
#include "effect_fixture.h"

#include "engine/core/folders.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/media/sound_palette.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/file_write.h"

#include <algorithm>

using namespace DI20;
using namespace effects_test;

namespace {

using Bytes = std::vector<uint8_t>;

class CEffectRecordsTest : public CEffectTest {};

// The base part of an effect record with the given counts (no time-function count for version 1).
// varClass >= -1 writes one plain variable record of that class id.
void WriteBase(events_test::CRecordBuilder& b, int32_t version, const char16_t* id, int32_t varClass = -2) {
    b.UInt32(EFFECT_CONTAINER).Int32(version).String(id).String(u"").UInt32(EFF_VISIBLE);
    for (int i = 0; i < 3; ++i)
        b.Float32(0.0f);
    for (int i = 0; i < 3; ++i)
        b.Float32(1.0f);
    b.Float32(0.0f).Float32(1.0f).Float32(1.5f).Float32(1.5f).Int32(0).Int32(0);
    if (varClass >= -1) {
        b.UInt32(1).Int32(varClass).Int32(1).String(u"v").Int32(0).Int32(1).Int32(0).Int32(0);
    } else {
        b.UInt32(0);
    }
    b.UInt32(0).UInt32(0);
    if (version >= 2) b.UInt32(0);
}

// A tree with every record part: nested namespaced containers, flags, transforms, death method and
// alive byte, a palette, handlers with events of the three kinds.
CGEffect* BuildFullTree() {
    auto* root = NewContainer(u"root", u"a");
    root->SetFlags(EFF_VISIBLE | EFF_ALPHA_FADE_IN | EFF_MOUSE_ATTACH);
    root->SetPos({1.0f, 2.0f, 3.0f});
    root->SetScale({0.5f, 2.0f, 1.0f});
    root->SetAngleZ(0.25f);
    root->SetForcedAlpha(0.75f);
    root->SetFadeSpeeds(2.0f, 3.0f);
    root->SetExecType(EET_ALL);
    root->EnableSndPalette(true);
    auto* group = Add(root, NewContainer(u"group", u"b"));
    group->SetDeathMethod(EDM_BY_COMMAND);
    TRefPtr<CGCmdEffectEvent> kill = TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_KILL, EAT_TO_SELF));
    group->ExecEvent(kill.Get(), nullptr); // alive byte 0
    auto* inner = Add(group, NewContainer(u"inner"));
    inner->SetFlags(EFF_TEMPLATE);
    auto* clone = new CGCloneEffectEvent;
    clone->m_strTemplateSrcID.Assign(u"b.inner");
    clone->m_nPosSrc = EPS_FROM_CONTEXT;
    clone->m_vPos = {4.0f, 5.0f, 6.0f};
    clone->m_blSortEffectsByZ = true;
    auto* sound = new CGSoundEffectEvent;
    sound->m_strSoundID.Assign(u"ding");
    sound->m_nCmdID = ESND_STOP;
    CGEffectEventHandler* h =
        AddHandler(root, u"OnReset", EHM_SEND_EVENTS | EHM_SET_VAR,
                   {NewCmd(ECMD_EXEC_HANDLER, EAT_BY_ID, {u"a.b.group", u"x"}, u"go"), clone, sound});
    h->SetVarName(u"v");
    h->SetParentVarName(u"pv");
    h->SetParentProcName(u"pp");
    AddHandler(group, u"go", EHM_EXEC_PARENT_PROC);
    root->BuildFullID();
    return root;
}

} // namespace

TEST_P(CEffectRecordsTest, TreeRoundTripsByteForByte) {
    CTree tree(BuildFullTree());
    static_cast<CGEffectContainer*>(tree.Get())->SetFlags(EFF_VISIBLE | EFF_ALPHA_FADE_IN | EFF_MOUSE_ATTACH);
    const Bytes first = SaveBytes(tree.Get());
    uint32_t consumed = 0;
    CTree read(ReadBytes(first, nullptr, &consumed));
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(SaveBytes(read.Get()), first);
    // Loaded flags start no fade; full ids are built; the fade factor is 1.
    EXPECT_EQ(read->GetFadeState(), EFS_NONE);
    EXPECT_EQ(read->GetFadeAlpha(), 1.0f);
    EXPECT_EQ(Utf8(read->GetFullID()), "a.root");
    TRefPtr<CGEffect> group = TRefPtr<CGEffect>::Adopt(read->GetChild(0));
    TRefPtr<CGEffect> inner = TRefPtr<CGEffect>::Adopt(group->GetChild(0));
    EXPECT_EQ(Utf8(inner->GetFullID()), "a.b.inner");
    EXPECT_FALSE(group->IsAlive());
    EXPECT_NE(static_cast<CGEffectContainer*>(read.Get())->PeekSndPalette(), nullptr);
    EXPECT_EQ(static_cast<CGEffectContainer*>(read.Get())->GetDeathMethod(), EDM_IF_ALL_CHILDS_DEAD);
    EXPECT_EQ(static_cast<CGEffectContainer*>(group.Get())->GetDeathMethod(), EDM_BY_COMMAND);
}

TEST_P(CEffectRecordsTest, OlderVersions) {
    // Effect v1 and container v1: no time-function count, method 0, alive; saved back as v2/v3.
    events_test::CRecordBuilder v1;
    WriteBase(v1, 1, u"old");
    v1.UInt32(1).UInt32(0);
    CTree old(ReadBytes(v1.GetBytes()));
    ASSERT_NE(old.Get(), nullptr);
    EXPECT_TRUE(old->GetDynProcs().GetCount() == 0);
    EXPECT_FALSE(old->IsAlive()); // no children
    EXPECT_EQ(static_cast<CGEffectContainer*>(old.Get())->GetDeathMethod(), EDM_IF_ALL_CHILDS_DEAD);
    EXPECT_TRUE(static_cast<CGEffectContainer*>(old.Get())->GetAliveFlag());
    events_test::CRecordBuilder expected;
    WriteBase(expected, 2, u"old");
    expected.UInt32(3).UInt32(0).Int32(0).UInt8(1).UInt32(0);
    EXPECT_EQ(SaveBytes(old.Get()), expected.GetBytes());

    // Container v2: method and alive byte, no palette word.
    events_test::CRecordBuilder v2;
    WriteBase(v2, 2, u"two");
    v2.UInt32(2).UInt32(0).Int32(EDM_BY_COMMAND).UInt8(0);
    const Bytes bytes2 = v2.GetBytes();
    uint32_t consumed = 0;
    CTree two(ReadBytes(bytes2, nullptr, &consumed));
    ASSERT_NE(two.Get(), nullptr);
    EXPECT_EQ(consumed, bytes2.size());
    EXPECT_FALSE(two->IsAlive());

    // A command part of version 1 reads no argument.
    events_test::CRecordBuilder cmd;
    cmd.UInt32(EEV_CMD).UInt32(1).String(u"n").Int32(EAT_TO_SELF).Int32(0).UInt32(1).UInt32(1).String(u"id");
    cmd.UInt32(1).Int32(ECMD_HIDE).UInt32(0xDEADBEEF);
    const size_t cmdSize = cmd.GetBytes().size();
    CGMemFile& f = cmd.File();
    TRefPtr<CGEffectEvent> second = TRefPtr<CGEffectEvent>::Adopt(ReadEffectEvent(f));
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_EQ(f.Tell(), cmdSize - 4);
    auto* c = static_cast<CGCmdEffectEvent*>(second.Get());
    EXPECT_EQ(c->GetCmdID(), ECMD_HIDE);
    EXPECT_FALSE(c->GetArg1().HasText());
    ASSERT_EQ(c->GetAddrIDCount(), 1);
    EXPECT_EQ(Utf8(*c->GetAddrID(0)), "id");

    // A handler record whose presence word is 0 reads no event array.
    events_test::CRecordBuilder hdl;
    hdl.UInt32(0).UInt32(1).UInt32(EHM_SEND_EVENTS).String(u"h").String(u"").String(u"").String(u"");
    hdl.UInt32(0).Int32(1).UInt32(0).UInt32(0);
    TRefPtr<CGEffectEventHandler> handler(new CGEffectEventHandler);
    handler->Release();
    CGMemFile& hf = hdl.File();
    EXPECT_TRUE(handler->Load(hf));
    EXPECT_EQ(hf.Tell(), hdl.GetBytes().size());
    EXPECT_EQ(handler->PeekEvents()->GetCount(), 0);
    EXPECT_EQ(handler->GetExecType(), 1);
}

TEST_P(CEffectRecordsTest, UnknownWordsFailTheirHolders) {
    // A type word of 4: null after exactly four bytes.
    events_test::CRecordBuilder four;
    four.UInt32(4).UInt32(2).String(u"x");
    uint32_t consumed = 0;
    EXPECT_EQ(ReadBytes(four.GetBytes(), nullptr, &consumed), nullptr);
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(LogContains("ReadEffect: unknown effect type 4"), 1);

    // ... and the container holding it fails.
    events_test::CRecordBuilder holder;
    WriteBase(holder, 2, u"holder");
    holder.UInt32(3).UInt32(1).UInt32(4);
    EXPECT_EQ(ReadBytes(holder.GetBytes()), nullptr);

    // A logic variable of class 0 reads; of class 2 it fails the effect.
    for (int32_t varClass : {0, 2}) {
        events_test::CRecordBuilder vars;
        WriteBase(vars, 2, u"vars", varClass);
        vars.UInt32(3).UInt32(0).Int32(0).UInt8(1).UInt32(0);
        CTree read(ReadBytes(vars.GetBytes()));
        EXPECT_EQ(read.Get() != nullptr, varClass == 0) << varClass;
    }
    EXPECT_EQ(LogContains("ReadEffectLogicVariable: unknown class id 2"), 1);

    // An unknown event type fails the handler, and the effect with it.
    CTree tree(BuildFullTree());
    Bytes bytes = SaveBytes(tree.Get());
    const Bytes pattern = {'d', 0, 'i', 0, 'n', 0, 'g', 0};
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    // The sound event record: type word, version, name, addr type, handler, count 0, version,
    // cmd, id count and units; its type word sits 4 + 4 + (4 + 2 x 10) + 4 + 4 + 4 + 4 + 4 + 4
    // bytes before the id's units.
    const size_t typeAt = static_cast<size_t>(at - bytes.begin()) - (4 + 4 + 24 + 4 + 4 + 4 + 4 + 4 + 4);
    ASSERT_EQ(bytes[typeAt], EEV_SOUND);
    bytes[typeAt] = 7;
    EXPECT_EQ(ReadBytes(bytes), nullptr);
    EXPECT_EQ(LogContains("ReadEffectEvent: unknown event type 7"), 1);
}

TEST_P(CEffectRecordsTest, DamagedBytes) {
    CTree tree(BuildFullTree());
    const Bytes bytes = SaveBytes(tree.Get());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CGEffect* effect = ReadBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_EQ(effect, nullptr) << cut;
        if (effect) {
            effect->Clear();
            effect->Release();
        }
    }

    // Counts of 0x7FFFFFFF fail at once.
    events_test::CRecordBuilder children;
    WriteBase(children, 2, u"c");
    children.UInt32(3).UInt32(0x7FFFFFFF);
    EXPECT_EQ(ReadBytes(children.GetBytes()), nullptr);
    EXPECT_GE(LogContains("count larger than the bytes left"), 1);

    // 32 nested containers load, 33 fail; once the refusal has unwound, 32 load again.
    for (int levels : {32, 33, 32}) {
        events_test::CRecordBuilder nest;
        for (int i = 0; i < levels; ++i) {
            WriteBase(nest, 2, u"n");
            nest.UInt32(3).UInt32(i + 1 < levels ? 1 : 0);
        }
        for (int i = 0; i < levels; ++i)
            nest.Int32(0).UInt8(1).UInt32(0);
        CGEffect* effect = ReadBytes(nest.GetBytes());
        EXPECT_EQ(effect != nullptr, levels == 32) << levels;
        if (effect) {
            effect->Clear();
            effect->Release();
        }
    }
}

TEST_P(CEffectRecordsTest, ClickPenaltyFile) {
    ASSERT_TRUE(SetCurrentFolder(Utf8ToUtf16(m_strRoot).c_str(), false));
    EXPECT_EQ(LoadClickPenaltyEffect(nullptr), nullptr);
    CTree tree(BuildFullTree());
    const Bytes bytes = SaveBytes(tree.Get());
    testsupport::WriteFileBytes(m_strRoot + "/ClickPenalty.fx", bytes);
    CTree loaded(LoadClickPenaltyEffect(nullptr));
    ASSERT_NE(loaded.Get(), nullptr);
    EXPECT_EQ(SaveBytes(loaded.Get()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Null, CEffectRecordsTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
