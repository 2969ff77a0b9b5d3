// The event base, the type table and the five common kinds: records in every version, copying,
// cloning and the property rows.
#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "tests/engine/events/event_test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace DI20;
using events_test::CRecordBuilder;

namespace {

// Gives a CGString's text as a std::u16string, so EXPECT_EQ can compare it with char16_t literals
// and print both sides on failure.
std::u16string Text(const CGString& s) {
    return s.GetText();
}

// Builds an event of the given type id through the factory and adopts the returned pointer. The
// static_cast assumes the id names kind T. A null from the factory gives an empty pointer, which
// the type-table test relies on.
template <class T>
TRefPtr<T> Make(int32_t typeId) {
    return TRefPtr<T>::Adopt(static_cast<T*>(CGEvent::CreateEvent(typeId)));
}

// Non-default values in every base field.
void FillBase(CGEvent& e) {
    // Each value differs from the defaults a fresh event shows: available-for-disabled starts
    // true, and the LOID list starts empty but ends here with two entries.
    e.SetFrameAddr(EGEFA_Parent);
    e.SetEventHandler(EGEH_FirstHandler);
    e.SetLOIDVariable(true);
    e.SetFrameID(u"root\\room\\");
    e.SetLOID(u"door");
    e.SetEventName(u"named");
    e.SetAvailableForDisabledLO(false);
    e.AddLOID(u"key");
    e.AddLOID(u"lamp");
}

// The base part of a record of version v (after the type id).
void WriteBase(CRecordBuilder& b, int32_t version, int32_t loidCount = 0) {
    // Base layout as these tests read it: version, the LOID-variable word (1 reads back as true),
    // frame address, handler, then frame id, LOID and name strings. Version 2 adds the available
    // word and version 3 adds the LOID list.
    b.Int32(version).Int32(1).Int32(EGEFA_Current).Int32(EGEH_All).String(u"fr").String(u"obj").String(u"nm");
    // A 0 here reads as "not available for disabled LO", which is why the version-2 case expects
    // false.
    if (version >= 2) b.Int32(0);
    if (version >= 3) {
        b.Int32(loidCount);
        // Each list entry is a presence word of 1 followed by its string.
        for (int32_t i = 0; i < loidCount; ++i)
            b.Int32(1).String(u"id");
    }
}

// Reads a whole record, type id first, from the builder's file and adopts the event; an empty
// pointer means the read failed.
TRefPtr<CGEvent> ReadFrom(CRecordBuilder& b) {
    return TRefPtr<CGEvent>::Adopt(CGEvent::ReadEventFromFile(b.File()));
}

} // namespace

// Checks the static type table for ids 0 to 24 and the defaults of each kind the factory can
// build. Rows with a null prefix skip the name, frame-address and handler defaults.
TEST(EventTypeTable, NamesClassIdsPrefixesAndAddresses) {
    struct Row {
        int32_t id;
        const char16_t* name;
        int32_t classId;
        const char16_t* prefix; // null: the kind names itself
        int32_t frameAddr;
        int32_t handler;
    };
    const Row rows[] = {
        {0, u"CmdEvent", 1052, u"cmd_event_", 5, 3},
        {1, u"LogicEvent", 1053, u"logic_event_", 3, 1},
        {2, u"SoundEvent", 1054, u"snd_event_", 5, 3},
        {3, u"AnimationEvent", 1055, u"anim_event_", 3, 1},
        {4, u"CmdStringEvent", 1056, u"cmdstr_event_", 3, 1},
        {5, u"CreatePSLOEvent", 1057, u"create_ps_event_", 3, 3},
        {6, u"CounterEvent", 1058, u"counter_event_", 3, 1},
        {7, u"LogicVarEvent", 1059, u"logicvar_event_", 3, 4},
        {8, u"MoveEvent", 1060, u"move_event_", 3, 1},
        {9, u"CloneTemplateLOEvent", 1064, u"clone_obj_event_", 3, 3},
        {10, u"ReplaceLOEvent", 1065, nullptr, 0, 0},
        {11, u"AddToInventoryEvent", 1067, nullptr, 0, 0},
        {12, u"AppearLO Event", 1069, u"appear_", 3, 1},
        {13, u"ChangePropertyEvent", 1061, u"change_event_", 3, 1},
        {14, u"ShowDialogEvent", 1062, u"show_dialog_event_", 5, 3},
        {15, u"SetHintRuleEvent", 1063, u"hint_event_", 3, 3},
        {16, u"AutoReplaceLOEvent", 1066, nullptr, 0, 0},
        {17, u"AutoAddToInventoryEvent", 1068, nullptr, 0, 0},
        {18, u"RuleParamsEvent", 1070, nullptr, 0, 0},
        {19, u"ChanelDataEvent", 1071, nullptr, 0, 0},
        {20, u"TargetList Event", 1072, nullptr, 0, 0},
        {21, u"ISpy Event", 1070, nullptr, 0, 0},
        {22, u"Color Event", 1073, nullptr, 0, 0},
        {23, u"SysCommand Event", 1077, nullptr, 0, 0},
        {24, u"FrameParams Event", 1078, nullptr, 0, 0},
    };
    // Ids run from 0 to count-1, so the probes at 25 and -1 after the loop lie just outside the
    // table.
    EXPECT_EQ(CGEvent::GetEventTypeCount(), 25);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Asserts first, so std::u16string is never built from a null name.
        ASSERT_NE(CGEvent::GetEventTypeName(row.id), nullptr);
        EXPECT_EQ(std::u16string(CGEvent::GetEventTypeName(row.id)), row.name);
        EXPECT_EQ(CGEvent::GetEventClassID(row.id), row.classId);
        TRefPtr<CGEvent> e = Make<CGEvent>(row.id);
        // The name and class id were already checked, so only the instance checks are skipped for
        // a kind the factory returns null for.
        if (!e) continue; // a kind of the second factory half not built yet
        EXPECT_EQ(e->GetEventID(), row.id);
        EXPECT_EQ(e->GetClassID(), row.classId);
        // A fresh event is unprocessed, has handler index -1, is available for disabled LOs and
        // holds no LOIDs.
        EXPECT_FALSE(e->IsProcessed());
        EXPECT_EQ(e->GetLVMHandlerIndex(), -1);
        EXPECT_TRUE(e->IsAvailableForDisabledLO());
        EXPECT_EQ(e->GetLOIDCount(), 0);
        if (row.prefix) {
            EXPECT_EQ(Text(e->GetEventName()), row.prefix);
            EXPECT_EQ(e->GetFrameAddr(), row.frameAddr);
            EXPECT_EQ(e->GetEventHandler(), row.handler);
        }
    }
    EXPECT_EQ(CGEvent::GetEventTypeName(25), nullptr);
    EXPECT_EQ(CGEvent::GetEventTypeName(-1), nullptr);
    EXPECT_EQ(CGEvent::CreateEvent(-1), nullptr);
    EXPECT_EQ(CGEvent::CreateEvent(25), nullptr);
}

TEST(EventKinds, CommonKindsRoundTripAndCloneIndependently) {
    auto cmd = Make<CGCmdEvent>(EGLEID_CmdEvent);
    cmd->m_nCmdID = EGCEC_CloseFrame;
    cmd->m_strArg1.Assign(u"a\\b");
    cmd->m_strArg2.Assign(u"two");
    cmd->m_fFloatArg = 2.5f;
    auto logic = Make<CGLogicEvent>(EGLEID_LogicEvent);
    logic->m_nOn = 0x6;
    logic->m_nOff = 0x20;
    logic->m_nAvailableOn = 0x40000;
    logic->m_nAvailableOff = 0x8;
    auto sound = Make<CGSoundEvent>(EGLEID_SoundEvent);
    sound->m_strSoundID.Assign(u"bell");
    sound->m_nCmdID = GSound_Cmd_PlayVoice;
    sound->m_fVolume = 0.25f;
    sound->m_fDelay = 1.5f;
    auto anim = Make<CGAnimationEvent>(EGLEID_AnimationEvent);
    anim->m_strAnimID.Assign(u"walk");
    anim->m_nCmdID = GAnim_Cmd_Reverse;
    auto str = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    str->m_strCmdID.Assign(u"SHOW_HINT_MSG");
    str->m_strSecondCmdID.Assign(u"text");
    CGEvent* events[] = {cmd.Get(), logic.Get(), sound.Get(), anim.Get(), str.Get()};
    for (CGEvent* e : events) {
        FillBase(*e);
        // The processed flag is set only to show it is not saved or cloned: both helpers expect
        // the copy to come back unprocessed.
        e->SetProcessed(true);
        TRefPtr<CGEvent> loaded = events_test::ExpectEventRoundTrip(*e);
        ASSERT_TRUE(loaded);
        // Both LOIDs added by FillBase survive the save and load.
        EXPECT_EQ(loaded->GetLOIDCount(), 2);
        TRefPtr<CGEvent> clone = events_test::ExpectCloneEqual(*e);
        ASSERT_TRUE(clone);
        // Changing the clone's list and LOID must leave the source's two entries and "door"
        // untouched, so the clone shares neither with the source.
        clone->AddLOID(u"more");
        clone->SetLOID(u"other");
        EXPECT_EQ(e->GetLOIDCount(), 2);
        EXPECT_EQ(Text(e->GetLOID()), u"door");
    }
}

// Reads base records of older versions and checks that fields a version lacks keep their defaults.
// Any version from 3 up, 7 included, is read with the list.
TEST(EventRecord, OldBaseVersionsKeepDefaults) {
    struct Case {
        int32_t version;
        bool available;
        int32_t loids;
    };
    // Version 1 has no available word, so it stays true. Version 2 reads false from WriteBase's 0.
    // Versions 3 and 7 bring two list entries.
    const Case cases[] = {{1, true, 0}, {2, false, 0}, {3, false, 2}, {7, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CRecordBuilder b;
        b.Int32(EGLEID_AnimationEvent);
        // A record older than 3 has no list.
        WriteBase(b, c.version, c.version >= 3 ? 2 : 0);
        // Animation part: kind version 1, command id, then the animation id string.
        b.Int32(1).Int32(GAnim_Cmd_Stop).String(u"a");
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->IsLOIDVariable());
        EXPECT_EQ(e->GetFrameAddr(), EGEFA_Current);
        EXPECT_EQ(e->GetEventHandler(), EGEH_All);
        EXPECT_EQ(Text(e->GetFrameID()), u"fr");
        EXPECT_EQ(Text(e->GetLOID()), u"obj");
        EXPECT_EQ(Text(e->GetEventName()), u"nm");
        EXPECT_EQ(e->IsAvailableForDisabledLO(), c.available);
        EXPECT_EQ(e->GetLOIDCount(), c.loids);
        EXPECT_EQ(static_cast<CGAnimationEvent*>(e.Get())->m_nCmdID, GAnim_Cmd_Stop);
    }
}

// Each block writes a kind part of an older version and checks that fields that version lacks keep
// their defaults.
TEST(EventRecord, OldKindVersionsKeepDefaults) {
    {
        CRecordBuilder b;
        b.Int32(EGLEID_CmdEvent);
        WriteBase(b, 3);
        // Cmd kind version 1 holds only the command id, so both arguments stay empty and the float
        // stays 0.
        b.Int32(1).Int32(EGCEC_DoHint);
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        auto* c = static_cast<CGCmdEvent*>(e.Get());
        EXPECT_EQ(c->m_nCmdID, EGCEC_DoHint);
        EXPECT_EQ(c->m_strArg1.GetLength(), 0);
        EXPECT_EQ(c->m_strArg2.GetLength(), 0);
        EXPECT_EQ(c->m_fFloatArg, 0.0f);
    }
    {
        CRecordBuilder b;
        b.Int32(EGLEID_CmdEvent);
        WriteBase(b, 3);
        // Version 2 adds the two argument strings but not the float.
        b.Int32(2).Int32(EGCEC_CloseFrame).String(u"x").String(u"y");
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        auto* c = static_cast<CGCmdEvent*>(e.Get());
        EXPECT_EQ(Text(c->m_strArg1), u"x");
        EXPECT_EQ(Text(c->m_strArg2), u"y");
        EXPECT_EQ(c->m_fFloatArg, 0.0f);
    }
    {
        CRecordBuilder b;
        b.Int32(EGLEID_LogicEvent);
        WriteBase(b, 3);
        // Logic version 1 stores only the on and off sets, so both available sets stay 0.
        b.Int32(1).Int32(0x2).Int32(0x4);
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        auto* l = static_cast<CGLogicEvent*>(e.Get());
        EXPECT_EQ(l->m_nOn, 0x2);
        EXPECT_EQ(l->m_nOff, 0x4);
        EXPECT_EQ(l->m_nAvailableOn, 0);
        EXPECT_EQ(l->m_nAvailableOff, 0);
    }
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        b.Int32(EGLEID_SoundEvent);
        WriteBase(b, 3);
        b.Int32(version).Int32(GSound_Cmd_Play).String(u"s");
        if (version >= 2) b.Float32(0.5f);
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        auto* s = static_cast<CGSoundEvent*>(e.Get());
        EXPECT_EQ(Text(s->m_strSoundID), u"s");
        // A version-1 sound record has no volume word, so the volume keeps its default 1.0.
        // Neither version sets the delay, which stays 0.
        EXPECT_EQ(s->m_fVolume, version == 1 ? 1.0f : 0.5f);
        EXPECT_EQ(s->m_fDelay, 0.0f);
    }
    {
        CRecordBuilder b;
        b.Int32(EGLEID_CmdStringEvent);
        WriteBase(b, 3);
        b.Int32(1).String(u"only");
        TRefPtr<CGEvent> e = ReadFrom(b);
        ASSERT_TRUE(e);
        EXPECT_EQ(Text(static_cast<CGCmdStringEvent*>(e.Get())->m_strCmdID), u"only");
        EXPECT_EQ(static_cast<CGCmdStringEvent*>(e.Get())->m_strSecondCmdID.GetLength(), 0);
    }
}

// Stored flag words with bit 31 set are converted on load, and words without it are kept as
// stored. By the expected values, 0x80000001 becomes 0xC1, 0x800000C4 becomes 0xC4, and 0x41 and
// 0x80 stay unchanged.
TEST(EventRecord, LogicFlagSetsWithBit31AreConverted) {
    CRecordBuilder b;
    b.Int32(EGLEID_LogicEvent);
    WriteBase(b, 3);
    // Logic kind version 2: on, off, available-on and available-off, written as raw unsigned words
    // so bit 31 can be set.
    b.Int32(2).UInt32(0x80000001u).Int32(0x41).UInt32(0x800000C4u).Int32(0x80);
    TRefPtr<CGEvent> e = ReadFrom(b);
    ASSERT_TRUE(e);
    auto* l = static_cast<CGLogicEvent*>(e.Get());
    EXPECT_EQ(l->m_nOn, 0xC1);
    EXPECT_EQ(l->m_nOff, 0x41);
    EXPECT_EQ(l->m_nAvailableOn, 0xC4);
    EXPECT_EQ(l->m_nAvailableOff, 0x80);
    // With every bit set, only bit 31 is dropped, giving 0x7FFFFFFF.
    EXPECT_EQ(CGLogicEvent::ConvertStoredFlags(static_cast<int32_t>(0xFFFFFFFFu)), 0x7FFFFFFF);
}

// Saves three LOIDs, zeroes the middle entry's presence word and removes that entry's string. The
// load must then skip the entry and keep the other two.
TEST(EventRecord, AbsentLOIDEntryIsSkipped) {
    auto e = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    e->AddLOID(u"one");
    e->AddLOID(u"two");
    e->AddLOID(u"three");
    std::vector<uint8_t> bytes = events_test::SaveBytes(*e);
    // Type id, version, 3 words, three strings of the base (name "cmdstr_event_", 13 units), flag,
    // count; then the first entry (presence, 3 units) and the middle presence word.
    const size_t nameBytes = 4 + 13 * 2;
    // Worked: 20 words + 4 + 4 for the empty frame id and LOID + 30 for the name + 4 + 4 for flag
    // and count + 14 for the first entry gives offset 80.
    const size_t middle = 4 * 5 + 4 + 4 + nameBytes + 4 + 4 + (4 + 4 + 6);
    // Guarantees the record reaches past the presence word before it is read or edited.
    ASSERT_LT(middle + 4, bytes.size());
    // The word's first byte holds 1 here, so zeroing that byte makes the whole presence word 0.
    ASSERT_EQ(bytes[middle], 1);
    bytes[middle] = 0;
    // Without its presence word, the middle string's bytes would be read as the next entry, so
    // drop them too: the record then holds the first and the third.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(middle + 4),
                bytes.begin() + static_cast<std::ptrdiff_t>(middle + 4 + 4 + 6));
    // The count word still says 3, but the absent entry reads no string and adds nothing, so two
    // LOIDs load.
    TRefPtr<CGEvent> loaded = events_test::LoadEvent(bytes);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetLOIDCount(), 2);
    EXPECT_EQ(Text(*loaded->GetLOIDAt(0)), u"one");
    EXPECT_EQ(Text(*loaded->GetLOIDAt(1)), u"three");
}

// CopyFrom copies the base fields and appends LOIDs but leaves the target's kind fields and event
// id alone. CreateFrom builds a new logic event from any event.
TEST(EventCopy, BaseCopyAppendsLOIDsAndKindsCopyOnlyTheirOwn) {
    auto sound = Make<CGSoundEvent>(EGLEID_SoundEvent);
    FillBase(*sound);
    sound->m_nCmdID = GSound_Cmd_Stop;
    sound->SetLVMHandlerIndex(4);
    sound->SetProcessed(true);
    auto cmd = Make<CGCmdEvent>(EGLEID_CmdEvent);
    cmd->m_nCmdID = EGCEC_DoSkip;
    cmd->AddLOID(u"mine");
    cmd->CopyFrom(sound.Get());
    EXPECT_EQ(cmd->GetEventID(), EGLEID_CmdEvent);
    EXPECT_EQ(cmd->m_nCmdID, EGCEC_DoSkip);
    // The processed flag is not copied, but the LVM handler index is.
    EXPECT_FALSE(cmd->IsProcessed());
    EXPECT_EQ(cmd->GetLVMHandlerIndex(), 4);
    EXPECT_EQ(Text(cmd->GetEventName()), u"named");
    EXPECT_EQ(Text(cmd->GetLOID()), u"door");
    EXPECT_FALSE(cmd->IsAvailableForDisabledLO());
    // One own LOID plus the source's two gives 3. A second copy appends both again for 5, and
    // copying from null changes nothing.
    EXPECT_EQ(cmd->GetLOIDCount(), 3);
    cmd->CopyFrom(sound.Get());
    EXPECT_EQ(cmd->GetLOIDCount(), 5);
    cmd->CopyFrom(nullptr);
    EXPECT_EQ(cmd->GetLOIDCount(), 5);

    auto logic = Make<CGLogicEvent>(EGLEID_LogicEvent);
    logic->m_nOn = 1;
    logic->m_nOff = 2;
    logic->m_nAvailableOn = 4;
    logic->m_nAvailableOff = 8;
    TRefPtr<CGLogicEvent> made = TRefPtr<CGLogicEvent>::Adopt(CGLogicEvent::CreateFrom(logic.Get()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_nAvailableOff, 8);
    EXPECT_EQ(CGLogicEvent::CreateFrom(nullptr), nullptr);
    // From a non-logic source only the base is taken; the logic sets keep their defaults.
    TRefPtr<CGLogicEvent> fromSound = TRefPtr<CGLogicEvent>::Adopt(CGLogicEvent::CreateFrom(sound.Get()));
    ASSERT_TRUE(fromSound);
    EXPECT_EQ(fromSound->m_nOn, 0);
    EXPECT_EQ(Text(fromSound->GetLOID()), u"door");
}

// GetAddress fills the address from the base fields. SetInventoryObjectAddress replaces them with
// an inventory address that names only the object.
TEST(EventAddress, GetAddressAndInventoryAddress) {
    auto e = Make<CGLogicEvent>(EGLEID_LogicEvent);
    FillBase(*e);
    CGEventAddress a;
    e->GetAddress(a);
    EXPECT_EQ(a.nFrameAddr, EGEFA_Parent);
    EXPECT_EQ(a.nEventHandler, EGEH_FirstHandler);
    EXPECT_TRUE(a.blLOIDVariable);
    EXPECT_EQ(Text(a.strFrameID), u"root\\room\\");
    EXPECT_EQ(Text(a.strLOID), u"door");
    e->SetInventoryObjectAddress(u"coin");
    e->GetAddress(a);
    EXPECT_EQ(a.nFrameAddr, EGEFA_Inventory);
    EXPECT_EQ(a.nEventHandler, EGEH_LOID);
    EXPECT_FALSE(a.blLOIDVariable);
    // The inventory address clears the frame id, turns off the LOID-variable flag and forces the
    // LOID handler.
    EXPECT_EQ(a.strFrameID.GetLength(), 0);
    EXPECT_EQ(Text(a.strLOID), u"coin");

    // The set-active-frame command is addressed to the system frame and keeps the default cmd
    // name.
    TRefPtr<CGCmdEvent> set = TRefPtr<CGCmdEvent>::Adopt(CGCmdEvent::ConstructSetActiveFrame());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->m_nCmdID, EGCEC_SetActiveFrame);
    EXPECT_EQ(set->GetFrameAddr(), EGEFA_System);
    EXPECT_EQ(Text(set->GetEventName()), u"cmd_event_");
}

// Each property table opens with "Common properties" at row 0 and closes it at row 10. The kind's
// section opens at row 11, and its "__"-prefixed title closes it at the last row. Logic's 17 rows
// leave indexes 12 to 15 for its four sets.
TEST(EventParams, SectionCountsAndRows) {
    struct Case {
        int32_t type;
        int32_t count;
        const char16_t* title;
    };
    const Case cases[] = {{0, 18, u"Command params"},
                          {1, 17, u"Logic properties"},
                          {2, 17, u"Sound properties"},
                          {3, 15, u"Animation properties"},
                          {4, 15, u"Command string properties"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto e = Make<CGEvent>(c.type);
        // Asserted first, because the last-row check indexes count - 1.
        ASSERT_EQ(e->GetParamCount(), c.count);
        EXPECT_EQ(std::u16string(e->GetParamName(0)), u"Common properties");
        EXPECT_EQ(std::u16string(e->GetParamName(10)), u"__Common properties");
        EXPECT_EQ(std::u16string(e->GetParamName(11)), c.title);
        EXPECT_EQ(std::u16string(e->GetParamName(c.count - 1)), u"__" + std::u16string(c.title));
        CEditParamValue v;
        // The event id is shown as its type name string, and setting it is refused.
        ASSERT_TRUE(e->GetParam(u"m_nEventID", v));
        EXPECT_EQ(v.m_nType, EPT_STRING);
        EXPECT_EQ(Text(v.m_strValue), CGEvent::GetEventTypeName(c.type));
        EXPECT_FALSE(e->SetParam(u"m_nEventID", v));
    }
    auto sound = Make<CGEvent>(EGLEID_SoundEvent);
    // The frame id caption depends on the kind: "Frame ID" for sound, "Frame Path" for cmd.
    EXPECT_EQ(std::u16string(sound->GetParamCaption(u"m_strFrameID")), u"Frame ID");
    auto cmd = Make<CGCmdEvent>(EGLEID_CmdEvent);
    EXPECT_EQ(std::u16string(cmd->GetParamCaption(u"m_strFrameID")), u"Frame Path");
    EXPECT_EQ(std::u16string(cmd->GetParamEditorType(u"m_strLOID")), u"CGString_ObjectName");
    EXPECT_EQ(cmd->GetParamEnumCount(u"m_nCmdID"), 32);
    EXPECT_EQ(cmd->GetParamEnumCount(u"m_nFrameAddr"), 8);
    EXPECT_EQ(cmd->GetParamEnumCount(u"m_nEventHandler"), 6);
    CEditParamValue help;
    // The help row reads as help text and cannot be set.
    ASSERT_TRUE(cmd->GetParam(u"str_help", help));
    EXPECT_EQ(help.m_nType, EPT_HELP_TEXT);
    EXPECT_FALSE(cmd->SetParam(u"str_help", help));

    CEditParamValue s;
    s.SetString(u"p");
    EXPECT_TRUE(cmd->SetParam(u"m_strArg1", s));
    EXPECT_EQ(Text(cmd->m_strArg1), u"p");
    EXPECT_FALSE(cmd->SetParam(u"m_fFloatArg", s)); // wrong type code
    // SetParam accepts a value only when its type code matches the field's: a bool sets the
    // LOID-variable flag but is refused for the LOID string.
    testsupport::SBoolValue b(true);
    EXPECT_TRUE(cmd->SetParam(u"m_blLOIDVariable", b));
    EXPECT_TRUE(cmd->IsLOIDVariable());
    EXPECT_FALSE(cmd->SetParam(u"m_strLOID", b));
}

// Works the LOID list through its array rows. Adding answers the new element's index, and any
// index outside 0 to size-1 is refused by set, swap, get and remove.
TEST(EventParams, LOIDArrayOperations) {
    auto e = Make<CGCmdEvent>(EGLEID_CmdEvent);
    const char16_t* name = u"m_arrStrLOIDS";
    EXPECT_EQ(e->GetParamType(name), EPT_ARRAY);
    EXPECT_EQ(e->GetArrayElementType(name), EPT_STRING);
    EXPECT_EQ(e->AddArrayElement(name), 0);
    EXPECT_EQ(e->AddArrayElement(name), 1);
    CEditParamValue v;
    v.SetString(u"a");
    EXPECT_TRUE(e->SetArrayElement(name, 0, v));
    v.SetString(u"b");
    EXPECT_TRUE(e->SetArrayElement(name, 1, v));
    EXPECT_FALSE(e->SetArrayElement(name, 2, v));
    EXPECT_FALSE(e->SetArrayElement(name, -1, v));
    EXPECT_TRUE(e->SwapArrayElements(name, 0, 1));
    EXPECT_FALSE(e->SwapArrayElements(name, 0, 2));
    CEditParamValue out;
    ASSERT_TRUE(e->GetArrayElement(name, 0, out));
    // After the swap, index 0 holds "b".
    EXPECT_EQ(Text(out.m_strValue), u"b");
    EXPECT_FALSE(e->GetArrayElement(name, 2, out));
    EXPECT_FALSE(e->RemoveArrayElement(name, 2));
    EXPECT_TRUE(e->RemoveArrayElement(name, 0));
    EXPECT_EQ(e->GetArraySize(name), 1);
    EXPECT_TRUE(e->ClearArray(name));
    EXPECT_EQ(e->GetArraySize(name), 0);
}

TEST(EventRecord, ClosedFileAndBadInput) {
    // Captures the failure lines the bad inputs below produce while it lives.
    events_test::CQuietLog quiet;
    CGMemFile closed(16, GENERIC_READ | GENERIC_WRITE);
    closed.Close();
    // On a closed file, reading, saving and loading all fail.
    EXPECT_EQ(CGEvent::ReadEventFromFile(closed), nullptr);
    auto e = Make<CGCmdEvent>(EGLEID_CmdEvent);
    EXPECT_FALSE(e->Save(closed));
    EXPECT_FALSE(e->Load(closed));
    // An oversized LOID count fails at once.
    CRecordBuilder b;
    // Type id, version 3, variable 0, frame address 5, handler 3, three empty strings, available
    // 1, then a LOID count of 0x7FFFFFFF.
    b.Int32(EGLEID_CmdEvent)
        .Int32(3)
        .Int32(0)
        .Int32(5)
        .Int32(3)
        .Int32(0)
        .Int32(0)
        .Int32(0)
        .Int32(1)
        .Int32(0x7FFFFFFF);
    EXPECT_FALSE(ReadFrom(b));
    // A negative string length.
    CRecordBuilder neg;
    // The same base up to the handler, then a frame id length of -5.
    neg.Int32(EGLEID_CmdEvent).Int32(3).Int32(0).Int32(5).Int32(3).Int32(-5);
    EXPECT_FALSE(ReadFrom(neg));
}
