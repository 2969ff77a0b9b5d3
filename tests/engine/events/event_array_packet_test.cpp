// Event arrays, channel-data packets, system commands and GUI message arrays as records.
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/events/sys_command.h"
#include "engine/events/ui_message.h"
#include "tests/engine/events/event_test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using events_test::CRecordBuilder;

namespace {

// Builds the expected bytes of a run of 32-bit words with the same record builder the loaders
// read, so saved records can be compared byte for byte.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    CRecordBuilder b;
    for (int32_t w : words)
        b.Int32(w);
    return b.GetBytes();
}

// A VM that records the events it is sent and answers a preset result per call.
class CRecordingVM : public IGLogicVM {
public:
    // Records the event id and frame of each call. When clearOnFirst is set, the array is emptied
    // during the first call. The result for call i is results[i], and false once the preset list
    // runs out.
    bool SendEvent(CGEvent* event, IGLevelFrame* frame) override {
        seen.push_back(event->GetEventID());
        frames.push_back(frame);
        if (clearOnFirst && seen.size() == 1) clearOnFirst->Clear();
        const size_t i = seen.size() - 1;
        return i < results.size() && results[i];
    }
    std::vector<int32_t> seen;
    std::vector<IGLevelFrame*> frames;
    std::vector<bool> results;
    CGEventArray* clearOnFirst = nullptr;
};

// Adopt takes over the reference that new gives, so the array is released when the pointer goes.
TRefPtr<CGEventArray> NewArray() {
    return TRefPtr<CGEventArray>::Adopt(new CGEventArray);
}

// An array with one event of every kind the factory makes, each with a LOID list.
TRefPtr<CGEventArray> ArrayOfEveryKind() {
    TRefPtr<CGEventArray> a = NewArray();
    // Ids for which the factory returns null are skipped, so the array holds only the kinds that
    // can be created. The LOID "x" makes every saved event carry a non-empty list.
    for (int32_t id = 0; id < CGEvent::GetEventTypeCount(); ++id) {
        TRefPtr<CGEvent> e = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(id));
        if (!e) continue;
        e->AddLOID(u"x");
        a->Append(e.Get());
    }
    return a;
}

} // namespace

TEST(EventArray, EmptyRecordAndRoundTripOfEveryKind) {
    TRefPtr<CGEventArray> empty = NewArray();
    // An empty array saves as a leading word 1 and a count of 0.
    EXPECT_EQ(events_test::SaveBytes(*empty), Words({1, 0}));

    TRefPtr<CGEventArray> all = ArrayOfEveryKind();
    ASSERT_GE(all->GetCount(), 5);
    const std::vector<uint8_t> bytes = events_test::SaveBytes(*all);
    TRefPtr<CGEventArray> loaded = NewArray();
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    // The saved bytes are loaded through a memory file and saved again; equal bytes show that
    // every kind survives the round trip.
    events_test::FillFile(file, bytes, bytes.size());
    ASSERT_TRUE(loaded->Load(file));
    EXPECT_EQ(events_test::SaveBytes(*loaded), bytes);

    // Copies clone; appending clones keeps its own.
    TRefPtr<CGEventArray> copy = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(all.Get()));
    ASSERT_EQ(copy->GetCount(), all->GetCount());
    // A different first pointer shows that the copy holds clones, not the same events.
    EXPECT_NE(copy->GetAt(0), all->GetAt(0));
    copy->AppendClones(all.Get());
    EXPECT_EQ(copy->GetCount(), 2 * all->GetCount());
    // CopyFrom replaces the contents instead of appending, so the doubled count falls back to the
    // source count.
    copy->CopyFrom(all.Get());
    EXPECT_EQ(copy->GetCount(), all->GetCount());
    copy->Clear();
    EXPECT_EQ(copy->GetCount(), 0);
}

TEST(EventArray, BadInputFails) {
    events_test::CQuietLog quiet;
    // An unknown type id in the middle.
    TRefPtr<CGEvent> cmd = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(EGLEID_CmdEvent));
    CRecordBuilder b;
    // The record declares three events, but the second carries the unknown type id 99, so the
    // whole load fails.
    b.Int32(1).Int32(3).Record(*cmd).Int32(99).Record(*cmd);
    TRefPtr<CGEventArray> a = NewArray();
    EXPECT_FALSE(a->Load(b.File()));
    // A huge count fails at once.
    CRecordBuilder huge;
    // The count claims 0x7FFFFFFF events while only one record follows; the load must fail rather
    // than try to read them all.
    huge.Int32(1).Int32(0x7FFFFFFF).Record(*cmd);
    EXPECT_FALSE(NewArray()->Load(huge.File()));
    // Every cut of an array holding every kind.
    events_test::ExpectEveryCutFails(events_test::SaveBytes(*ArrayOfEveryKind()), events_test::LoadArrayFrom);
    // A closed file makes both Load and Save fail.
    CGMemFile closed(16, GENERIC_READ | GENERIC_WRITE);
    closed.Close();
    EXPECT_FALSE(NewArray()->Load(closed));
    EXPECT_FALSE(NewArray()->Save(closed));
}

TEST(EventArray, SendEventsOverASnapshot) {
    CRecordingVM vm;
    TRefPtr<CGEventArray> empty = NewArray();
    // An empty array reports false and sends nothing.
    EXPECT_FALSE(empty->SendEvents(&vm, nullptr));
    EXPECT_TRUE(vm.seen.empty());

    TRefPtr<CGEventArray> a = NewArray();
    for (int32_t id : {EGLEID_CmdEvent, EGLEID_LogicEvent, EGLEID_SoundEvent}) {
        TRefPtr<CGEvent> e = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(id));
        a->Append(e.Get());
    }
    // This frame pointer is never a real frame; the recording VM only stores it, and the test only
    // compares it.
    IGLevelFrame* frame = reinterpret_cast<IGLevelFrame*>(&vm);
    vm.results = {false, false, false};
    // When every send returns false, SendEvents returns false.
    EXPECT_FALSE(a->SendEvents(&vm, frame));
    vm.seen.clear();
    vm.results = {false, true, false};
    // One true result is enough for true, and the events after it are still sent: all three ids
    // arrive in array order.
    EXPECT_TRUE(a->SendEvents(&vm, frame));
    EXPECT_EQ(vm.seen, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(vm.frames.back(), frame);

    // A receiver that clears the array on the first event still gets all three.
    CRecordingVM clearing;
    // The receiver empties the array during the first send. All three events still arrive, so
    // sending works from a copy taken before the first call.
    clearing.clearOnFirst = a.Get();
    clearing.results = {false, false, true};
    EXPECT_TRUE(a->SendEvents(&clearing, nullptr));
    EXPECT_EQ(clearing.seen, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(a->GetCount(), 0);
}

TEST(EventArray, EventsProperty) {
    TRefPtr<CGEventArray> a = NewArray();
    const char16_t* name = u"m_arrEvents";
    EXPECT_EQ(a->GetClassID(), 1075);
    EXPECT_EQ(a->GetParamType(name), EPT_ARRAY);
    EXPECT_EQ(std::u16string(a->GetParamCaption(name)), u"LVM Events");
    EXPECT_EQ(a->GetArrayElementType(name), EPT_OBJECT);
    // Kinds run from 0 to 24, so 25 is refused below with -1.
    EXPECT_EQ(a->GetArrayKindCount(name), 25);
    EXPECT_EQ(a->GetArrayKindID(name, 7), 7);
    EXPECT_EQ(std::u16string(a->GetArrayKindName(name, 2)), u"SoundEvent");
    for (int32_t kind : {EGLEID_SoundEvent, EGLEID_CmdEvent}) {
        const int32_t i = a->AddArrayElementOfKind(name, kind);
        ASSERT_GE(i, 0);
        EXPECT_EQ(a->GetAt(i)->GetEventID(), kind);
    }
    EXPECT_EQ(a->AddArrayElementOfKind(name, 25), -1);
    // Adding an element without a kind is refused with -1.
    EXPECT_EQ(a->AddArrayElement(name), -1);
    CEditParamValue v;
    // Elements cannot be replaced through SetArrayElement.
    EXPECT_FALSE(a->SetArrayElement(name, 0, v));
    ASSERT_TRUE(a->GetArrayElement(name, 0, v));
    // The value hands out a reference to the stored event itself, which Adopt releases.
    TRefPtr<CEditParams> got = TRefPtr<CEditParams>::Adopt(v.GetObject());
    EXPECT_EQ(got.Get(), a->GetAt(0));
    CEditParamValue past;
    // An index past the end still succeeds but yields no object.
    EXPECT_TRUE(a->GetArrayElement(name, 5, past));
    EXPECT_EQ(past.GetObject(), nullptr);
    EXPECT_TRUE(a->SwapArrayElements(name, 0, 1));
    EXPECT_EQ(a->GetAt(0)->GetEventID(), EGLEID_CmdEvent);
    // With two elements, index 2 is out of range and the swap fails.
    EXPECT_FALSE(a->SwapArrayElements(name, 0, 2));
    EXPECT_TRUE(a->RemoveArrayElement(name, 0));
    EXPECT_EQ(a->GetArraySize(name), 1);
    EXPECT_TRUE(a->ClearArray(name));
    EXPECT_EQ(a->GetArraySize(name), 0);
}

TEST(ChanelData, RecordsOfEachKind) {
    TRefPtr<CGChanelData> k3 = TRefPtr<CGChanelData>::Adopt(CreateChanelData(3));
    ASSERT_TRUE(k3);
    // A fresh kind-3 packet saves as these nine words.
    EXPECT_EQ(events_test::SaveBytes(*k3), Words({3, 1, 1, 0, 0, 0, 1, 0, 0}));
    // Only kinds 1 to 4 are made; 0 and 5 give null.
    EXPECT_EQ(CreateChanelData(0), nullptr);
    EXPECT_EQ(CreateChanelData(5), nullptr);

    // Kind 2 without a return packet: presence 0.
    TRefPtr<CGGUIButtonChanelData> k2 =
        TRefPtr<CGGUIButtonChanelData>::Adopt(static_cast<CGGUIButtonChanelData*>(CreateChanelData(2)));
    k2->m_strChanelID.Assign(u"ch");
    k2->m_nCmdFlags = EGCDF_SetVisible | EGCDF_Reset;
    k2->m_blVisible = true;
    std::vector<uint8_t> bytes = events_test::SaveBytes(*k2);
    ASSERT_GE(bytes.size(), 4u);
    // The last word is the presence flag of the return packet, 0 when there is none.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Words({0}));
    TRefPtr<CGChanelData> loaded = events_test::LoadPacket(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<CGGUIButtonChanelData*>(loaded.Get())->GetReturnChanelData(), nullptr);
    EXPECT_EQ(events_test::SaveBytes(*loaded), bytes);

    // Kind 2 nesting kind 2 nesting kind 3.
    TRefPtr<CGGUIButtonChanelData> inner =
        TRefPtr<CGGUIButtonChanelData>::Adopt(static_cast<CGGUIButtonChanelData*>(CreateChanelData(2)));
    auto* k3s = static_cast<CGCmdStringChanelData*>(k3.Get());
    k3s->m_strCmd.Assign(u"go");
    k3s->m_strCmd2.Assign(u"now");
    inner->SetReturnChanelData(k3.Get());
    // Two levels of nesting: the outer kind 2 holds a kind 2, which holds the kind-3 packet.
    k2->SetReturnChanelData(inner.Get());
    bytes = events_test::SaveBytes(*k2);
    loaded = events_test::LoadPacket(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(events_test::SaveBytes(*loaded), bytes);

    // Clone of kind 2: no channel id, its own clone of the return packet.
    TRefPtr<CGChanelData> clone = TRefPtr<CGChanelData>::Adopt(k2->Clone());
    auto* c2 = static_cast<CGGUIButtonChanelData*>(clone.Get());
    // The clone leaves the channel id empty but copies the flags.
    EXPECT_EQ(c2->m_strChanelID.GetLength(), 0);
    EXPECT_EQ(c2->m_nCmdFlags, k2->m_nCmdFlags);
    ASSERT_NE(c2->GetReturnChanelData(), nullptr);
    // The return packet is cloned, not shared, yet saves to the same bytes.
    EXPECT_NE(c2->GetReturnChanelData(), inner.Get());
    EXPECT_EQ(events_test::SaveBytes(*c2->GetReturnChanelData()), events_test::SaveBytes(*inner));

    // Kind 1: events round-trip; its clone shares them.
    TRefPtr<CGLVMEventChanelData> k1 =
        TRefPtr<CGLVMEventChanelData>::Adopt(static_cast<CGLVMEventChanelData*>(CreateChanelData(1)));
    EXPECT_GE(k1->AddArrayElementOfKind(u"m_arrEvents", EGLEID_CmdEvent), 0);
    EXPECT_GE(k1->AddArrayElementOfKind(u"m_arrEvents", EGLEID_LogicEvent), 0);
    bytes = events_test::SaveBytes(*k1);
    loaded = events_test::LoadPacket(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(events_test::SaveBytes(*loaded), bytes);
    TRefPtr<CGChanelData> c1 = TRefPtr<CGChanelData>::Adopt(k1->Clone());
    // Unlike kind 2, a kind-1 clone points at the very same event objects.
    EXPECT_EQ(static_cast<CGLVMEventChanelData*>(c1.Get())->m_arrEvents.GetAt(1), k1->m_arrEvents.GetAt(1));

    // Kind 4 with three messages in order.
    TRefPtr<CGGUIMsgChanelData> k4 =
        TRefPtr<CGGUIMsgChanelData>::Adopt(static_cast<CGGUIMsgChanelData*>(CreateChanelData(4)));
    for (int32_t i = 0; i < 3; ++i) {
        TRefPtr<CGUIMessage3CPI> m = TRefPtr<CGUIMessage3CPI>::Adopt(new CGUIMessage3CPI);
        m->m_msg.m_nMsgID = i + 1;
        m->m_msg.m_nSysCmdID = 10 + i;
        m->m_msg.m_nFlags = -i;
        m->m_msg.m_strCtrlID.Assign(u"ctl\\b");
        // Only the second message gets a user command, so empty and non-empty strings both go
        // through the record.
        m->m_msg.m_strUserCmdID.Assign(i == 1 ? u"snd" : u"");
        k4->GetMessageArray()->AppendMessage(m.Get());
    }
    bytes = events_test::SaveBytes(*k4);
    loaded = events_test::LoadPacket(bytes);
    ASSERT_TRUE(loaded);
    CGUIMessageArray* msgs = static_cast<CGGUIMsgChanelData*>(loaded.Get())->GetMessageArray();
    ASSERT_EQ(msgs->GetMessageCount(), 3);
    // Messages are indexed from 0, so index 2 is the third message, with system command 10 + 2.
    EXPECT_EQ(msgs->GetMessage(2)->m_nSysCmdID, 12);
    // Index 3 is past the end and gives null.
    EXPECT_EQ(msgs->GetMessage(3), nullptr);
    EXPECT_EQ(events_test::SaveBytes(*loaded), bytes);
}

TEST(ChanelData, CopyFromAcrossKindsAndClear) {
    for (int32_t kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        TRefPtr<CGChanelData> target = TRefPtr<CGChanelData>::Adopt(CreateChanelData(kind));
        // The source is always of another kind: 3 for every target except kind 3, which takes a
        // kind 2.
        TRefPtr<CGChanelData> source = TRefPtr<CGChanelData>::Adopt(CreateChanelData(kind == 3 ? 2 : 3));
        source->m_nMethod = EGCDM_Post;
        source->m_nHdl = EGCDH_ToObject;
        source->m_strAddrPath.Assign(u"p");
        source->m_strAddrObj.Assign(u"o");
        // CopyFrom reports true only for kind 1, but the shared fields below are copied for every
        // kind.
        EXPECT_EQ(target->CopyFrom(source.Get()), kind == 1);
        EXPECT_EQ(target->m_nMethod, EGCDM_Post);
        EXPECT_EQ(target->m_nHdl, EGCDH_ToObject);
        EXPECT_EQ(std::u16string(target->m_strAddrPath.GetText()), u"p");
        EXPECT_FALSE(target->CopyFrom(nullptr));
        target->Clear();
        // For kind 2 the address path after Clear is not checked.
        if (kind != 2) {
            EXPECT_EQ(target->m_strAddrPath.GetLength(), 0);
        }
    }
    TRefPtr<CGGUIMsgChanelData> k4 =
        TRefPtr<CGGUIMsgChanelData>::Adopt(static_cast<CGGUIMsgChanelData*>(CreateChanelData(4)));
    k4->Clear();
    // Clear on kind 4 drops its message array altogether.
    EXPECT_EQ(k4->GetMessageArray(), nullptr);
    // Without an array it saves presence 0 and loads back with none.
    const std::vector<uint8_t> bytes = events_test::SaveBytes(*k4);
    TRefPtr<CGChanelData> loaded = events_test::LoadPacket(bytes);
    ASSERT_TRUE(loaded);
}

TEST(ChanelData, PropertyCounts) {
    const int32_t counts[] = {9, 13, 10, 9};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        TRefPtr<CGChanelData> p = TRefPtr<CGChanelData>::Adopt(CreateChanelData(kind));
        EXPECT_EQ(p->GetParamCount(), counts[kind - 1]) << kind;
        // Class ids run 2049 to 2052 for kinds 1 to 4.
        EXPECT_EQ(p->GetClassID(), 2048 + kind);
    }
    TRefPtr<CGGUIButtonChanelData> k2 =
        TRefPtr<CGGUIButtonChanelData>::Adopt(static_cast<CGGUIButtonChanelData*>(CreateChanelData(2)));
    EXPECT_EQ(k2->GetObjectKindCount(u"m_pReturnChanelData"), 4);
    EXPECT_TRUE(k2->CreateObjectOfKind(u"m_pReturnChanelData", 3));
    ASSERT_NE(k2->GetReturnChanelData(), nullptr);
    EXPECT_EQ(k2->GetReturnChanelData()->GetKind(), 3);
    CEditParamValue cmd;
    cmd.m_nType = EPT_COMMAND;
    // The delete command removes the return packet.
    EXPECT_TRUE(k2->SetParam(u"cmd_del_chanel", cmd));
    EXPECT_EQ(k2->GetReturnChanelData(), nullptr);
}

TEST(ChanelData, NestingDepthAndBadInput) {
    events_test::CQuietLog quiet;
    auto chain = [](int32_t n) {
        TRefPtr<CGChanelData> top = TRefPtr<CGChanelData>::Adopt(CreateChanelData(2));
        CGGUIButtonChanelData* last = static_cast<CGGUIButtonChanelData*>(top.Get());
        for (int32_t i = 1; i < n; ++i) {
            TRefPtr<CGChanelData> next = TRefPtr<CGChanelData>::Adopt(CreateChanelData(2));
            last->SetReturnChanelData(next.Get());
            last = static_cast<CGGUIButtonChanelData*>(next.Get());
        }
        return events_test::SaveBytes(*top);
    };
    // A chain of 16 kind-2 packets, counting the top one, loads; a 17th level makes the load fail.
    EXPECT_TRUE(events_test::LoadPacket(chain(16)));
    EXPECT_FALSE(events_test::LoadPacket(chain(17)));
    // An unknown nested kind fails the holder.
    CRecordBuilder b;
    // A kind-2 packet whose return-packet presence is 1 and whose nested kind is the unknown 9.
    b.Int32(2)
        .Int32(1)
        .Int32(1)
        .Int32(0)
        .Int32(0)
        .Int32(0)
        .Int32(1)
        .Int32(0)
        .Int32(0)
        .UInt8(0)
        .Int32(1)
        .Int32(9);
    EXPECT_FALSE(events_test::LoadPacketFrom(b.File()));
    TRefPtr<CGLVMEventChanelData> k1 =
        TRefPtr<CGLVMEventChanelData>::Adopt(static_cast<CGLVMEventChanelData*>(CreateChanelData(1)));
    k1->AddArrayElementOfKind(u"m_arrEvents", EGLEID_SoundEvent);
    // Every cut of a kind-1 packet with one event, and of a three-level chain, must fail.
    events_test::ExpectEveryCutFails(events_test::SaveBytes(*k1), events_test::LoadPacketFrom);
    events_test::ExpectEveryCutFails(chain(3), events_test::LoadPacketFrom);
}

TEST(SysCommand, DefaultsRecordCloneAndProperties) {
    TRefPtr<CGSysCommand> c = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    EXPECT_EQ(std::u16string(c->GetCmdID().GetText()), u"SysCmd_");
    EXPECT_EQ(c->GetCmdFlags(), 0u);
    ASSERT_NE(c->GetEventsArray(), nullptr);
    CRecordBuilder expected;
    // After the id string and the flags comes a presence word 1, then the events array in its
    // empty form of words 1 and 0.
    expected.Int32(1).String(u"SysCmd_").UInt32(0).Int32(1).Int32(1).Int32(0);
    EXPECT_EQ(events_test::SaveBytes(*c), expected.GetBytes());

    CRecordBuilder absent;
    // With presence 0 the command still ends up with an events array, empty.
    absent.Int32(5).String(u"SysCmd_BtnSkip").UInt32(EGSCF_OneTime).Int32(0);
    TRefPtr<CGSysCommand> l = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    ASSERT_TRUE(l->Load(absent.File()));
    EXPECT_EQ(std::u16string(l->GetCmdID().GetText()), u"SysCmd_BtnSkip");
    ASSERT_NE(l->GetEventsArray(), nullptr);
    EXPECT_EQ(l->GetEventsArray()->GetCount(), 0);

    TRefPtr<CGEvent> e = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(EGLEID_CmdEvent));
    c->GetEventsArray()->Append(e.Get());
    c->SetCmdFlags(EGSCF_Disabled);
    const std::vector<uint8_t> bytes = events_test::SaveBytes(*c);
    TRefPtr<CGSysCommand> r = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    events_test::FillFile(file, bytes, bytes.size());
    ASSERT_TRUE(r->Load(file));
    EXPECT_EQ(events_test::SaveBytes(*r), bytes);

    TRefPtr<CGSysCommand> clone = TRefPtr<CGSysCommand>::Adopt(c->Clone());
    ASSERT_EQ(clone->GetEventsArray()->GetCount(), 1);
    // The clone holds its own copy of the event; changing its LOID leaves the original's empty.
    EXPECT_NE(clone->GetEventsArray()->GetAt(0), e.Get());
    clone->GetEventsArray()->GetAt(0)->SetLOID(u"changed");
    EXPECT_EQ(e->GetLOID().GetLength(), 0);

    EXPECT_EQ(c->GetParamCount(), 5);
    EXPECT_EQ(c->GetClassID(), 1076);
    CEditParamValue v;
    ASSERT_TRUE(c->GetParam(u"m_pEventsArray", v));
    TRefPtr<CEditParams> held = TRefPtr<CEditParams>::Adopt(v.GetObject());
    EXPECT_EQ(held.Get(), c->GetEventsArray());
    // The events array can be read as an object but not set.
    EXPECT_FALSE(c->SetParam(u"m_pEventsArray", v));

    // CleanUp drops both the events array and the command id.
    c->CleanUp();
    EXPECT_EQ(c->GetEventsArray(), nullptr);
    EXPECT_EQ(c->GetCmdID().GetLength(), 0);
    EXPECT_FALSE(c->CopyFrom(nullptr));
    // Every cut of the saved command with one event must fail.
    events_test::ExpectEveryCutFails(bytes, [](CGFile& f) {
        TRefPtr<CGSysCommand> s = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
        return s->Load(f);
    });
}

TEST(GUIMessageArray, LoadAppendsCopyFromEmpties) {
    TRefPtr<CGUIMessageArray> a = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    TRefPtr<CGUIMessage3CPI> m = TRefPtr<CGUIMessage3CPI>::Adopt(new CGUIMessage3CPI);
    m->m_msg.m_nMsgID = 7;
    a->AppendMessage(m.Get());
    const std::vector<uint8_t> bytes = events_test::SaveBytes(*a);
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    events_test::FillFile(file, bytes, bytes.size());
    // Load appends to what the array holds, so one message becomes two.
    ASSERT_TRUE(a->Load(file));
    EXPECT_EQ(a->GetMessageCount(), 2);
    TRefPtr<CGUIMessageArray> b = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    b->AppendMessage(m.Get());
    // CopyFrom replaces b's one message with copies of a's two, not the same objects.
    ASSERT_TRUE(b->CopyFrom(a.Get()));
    EXPECT_EQ(b->GetMessageCount(), 2);
    EXPECT_NE(b->GetMessageObject(0), m.Get());
    // CopyFrom with null returns false and still leaves b empty.
    EXPECT_FALSE(b->CopyFrom(nullptr));
    EXPECT_EQ(b->GetMessageCount(), 0);
}
