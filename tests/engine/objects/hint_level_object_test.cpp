// The hint template: records (current and older versions, refused input), the state record,
// cloning, life, properties and the running of its events.
#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/hint_level_object.h"
#include "platform/files/win_constants.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Every hint test first runs the base objects fixture's setup and then registers the hint object
// classes, in that order, before the test body asks the factory or the record readers for hints.
class CHintTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        RegisterHintObjectClasses();
    }
};

// A level object whose life the test decides; its clones start alive.
class CLifeObject : public CGLevelObject {
public:
    // Life is only the flag the test sets, so a test can make a child die at any moment and watch
    // the hint follow.
    bool IsAlive() override { return m_blAlive; }
    // A clone is a fresh object with the default flag rather than a copy of m_blAlive, so the
    // clone of a dead child starts alive.
    CGLevelObject* Clone() override { return new CLifeObject; }
    bool m_blAlive = true;
};

// A level object that records the events handed to it.
class CEventRecorder : public CGLevelObject {
public:
    // Keeps each event pointer and reports it handled; the pointers are later compared with the
    // hint's own events to show which of them reached this object.
    bool HandleEvent(CGEvent* event) override {
        m_got.push_back(event);
        return true;
    }
    std::vector<CGEvent*> m_got;
};

// A null loid leaves the event's id unset, which is the "id never set" case in RunningTheEvents;
// the variable flag is set in every case.
CGEvent* MakeEvent(int32_t type, const char16_t* loid, bool variable) {
    CGEvent* event = CGEvent::CreateEvent(type);
    if (loid) event->SetLOID(loid);
    event->SetLOIDVariable(variable);
    return event;
}

// After appending to the common or per-object list, the reference MakeEvent returned is released;
// from here on the event is reached only through the hint's lists.
void AddEvent(CGHintLevelObject* hint, bool common, CGEvent* event) {
    if (common)
        hint->AppendCommonEvent(event);
    else
        hint->AppendEvent(event);
    event->Release();
}

// A template with one active rectangle, two per-object events and one common event.
CGHintLevelObject* MakeHint() {
    CGHintLevelObject* hint = new CGHintLevelObject;
    hint->SetID(u"hint_small");
    // Letter limits of 1 and 3 differ from the defaults (0 and 10000), so a round trip or clone
    // that dropped them would show.
    hint->m_nMinLettersCount = 1;
    hint->m_nMaxLettersCount = 3;
    hint->m_blAutoHintObject = true;
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetID(u"glow");
    hint->AddChild(rect);
    rect->Release();
    // A per-object event addressed to the variable var_hint_obj; RunningTheEvents shows that such
    // events go to the highlighted object instead of the VM.
    AddEvent(hint, false, MakeEvent(EGLEID_CmdStringEvent, u"var_hint_obj", true));
    AddEvent(hint, false, MakeEvent(EGLEID_LogicEvent, u"door", false));
    AddEvent(hint, true, MakeEvent(EGLEID_CounterEvent, u"counter", false));
    return hint;
}

} // namespace

TEST_F(CHintTest, DefaultsAndFactory) {
    // The factory is asked for class id 31, and the result is checked by dynamic_cast before any
    // hint member is touched.
    CGLevelObject* object = CGLevelObject::CreateObject(31);
    CGHintLevelObject* hint = dynamic_cast<CGHintLevelObject*>(object);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(Text(hint->GetID()), u"hint_");
    EXPECT_EQ(hint->GetCLSID(), 31);
    EXPECT_EQ(hint->m_nInventoryCategory, EGLevObjInventoryCategory_NoArrangeableItems);
    EXPECT_EQ(hint->m_nMinLettersCount, 0);
    EXPECT_EQ(hint->m_nMaxLettersCount, 10000);
    EXPECT_FALSE(hint->m_blAutoHintObject);
    EXPECT_TRUE(hint->m_nFlags & EGLevObjFlags_Visible);
    EXPECT_TRUE(hint->m_nFlags & EGLevObjFlags_WantTU);
    // The class ID reported here, 1105, is a separate number from the CLSID 31 checked above.
    EXPECT_EQ(hint->GetClassID(), 1105);
    EXPECT_EQ(Text(CGLevelObject::GetObjectTypeName(31)), u"Hint");
    Destroy(object);
}

TEST_F(CHintTest, RecordRoundTripIsByteExact) {
    CGHintLevelObject* hint = MakeHint();
    const std::vector<uint8_t> first = SaveBytes(hint);
    auto* loaded = ReadWholeAs<CGHintLevelObject>(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Text(loaded->GetID()), u"hint_small");
    EXPECT_EQ(loaded->m_nMinLettersCount, 1);
    EXPECT_EQ(loaded->m_nMaxLettersCount, 3);
    EXPECT_TRUE(loaded->m_blAutoHintObject);
    EXPECT_EQ(loaded->GetChildCount(), 1);
    ASSERT_EQ(loaded->GetEventCount(), 2);
    ASSERT_EQ(loaded->GetCommonEventCount(), 1);
    EXPECT_EQ(loaded->GetEventAt(0)->GetEventID(), EGLEID_CmdStringEvent);
    EXPECT_TRUE(loaded->GetEventAt(0)->IsLOIDVariable());
    EXPECT_EQ(loaded->GetCommonEventAt(0)->GetEventID(), EGLEID_CounterEvent);
    // Saving the loaded copy again and comparing the bytes shows that no field is lost or
    // reordered between writing and reading.
    EXPECT_EQ(SaveBytes(loaded), first);
    Destroy(loaded);
    Destroy(hint);
}

TEST_F(CHintTest, StateRecordRoundTrip) {
    // Saves the state of object, reads it back (all bytes of both streams consumed) and answers
    // the object read with the main stream's bytes.
    auto roundTrip = [](CGLevelObject* object, std::vector<uint8_t>& mainBytes) -> CGLevelObject* {
        CGMemFile main(256, GENERIC_READ | GENERIC_WRITE);
        CGMemFile second(256, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(object->SaveState(&main, &second));
        mainBytes = FileBytes(main);
        const uint32_t secondSize = second.GetSize(false);
        main.Seek(0, SEEK_ORIGIN_BEGIN);
        second.Seek(0, SEEK_ORIGIN_BEGIN);
        CGLevelObject* read = CGLevelObject::ReadObjectStateFromFile(&main, &second, nullptr, nullptr, 0);
        EXPECT_EQ(main.Tell(), mainBytes.size());
        EXPECT_EQ(second.Tell(), secondSize);
        return read;
    };
    CGHintLevelObject* hint = MakeHint();
    std::vector<uint8_t> first, again, third;
    CGLevelObject* read = roundTrip(hint, first);
    CGHintLevelObject* loaded = dynamic_cast<CGHintLevelObject*>(read);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nMinLettersCount, 1);
    EXPECT_EQ(loaded->m_nMaxLettersCount, 3);
    EXPECT_TRUE(loaded->m_blAutoHintObject);
    EXPECT_EQ(loaded->GetChildCount(), 1);
    EXPECT_EQ(loaded->GetEventCount(), 2);
    EXPECT_EQ(loaded->GetCommonEventCount(), 1);
    // Objects read back keep the second stream's offsets as their state-block positions, so the
    // records are the same byte for byte from the second generation on.
    CGLevelObject* read2 = roundTrip(read, again);
    ASSERT_NE(read2, nullptr);
    CGLevelObject* read3 = roundTrip(read2, third);
    EXPECT_EQ(again.size(), first.size());
    EXPECT_EQ(third, again);
    Destroy(read3);
    Destroy(read2);
    Destroy(read);
    Destroy(hint);
}

TEST_F(CHintTest, OlderVersionsReadWithDefaults) {
    struct SCase {
        int32_t version;
        bool autoExpected;
        int32_t commonExpected;
    };
    // Version 1 has no auto flag and no common list, version 2 adds the common list, and version 3
    // also adds the auto byte; a flag missing from the record reads as false, and a missing list
    // is read as empty.
    const SCase cases[] = {{1, false, 0}, {2, false, 1}, {3, true, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version);
        CGHintLevelObject* proto = new CGHintLevelObject;
        proto->SetID(u"old");
        CGEvent* event = MakeEvent(EGLEID_LogicEvent, u"door", false);
        CGEvent* common = MakeEvent(EGLEID_CounterEvent, u"counter", false);
        CRecordBuilder b;
        // The qualified call writes only the container part, so the hint's own part after it can
        // be built by hand for each version.
        ASSERT_TRUE(proto->CGContainerLevelObject::Save(b.File()));
        // The version comes first, followed by the minimum (2) and maximum (5) letter counts that
        // the checks below expect.
        b.Int32(c.version).Int32(2).Int32(5);
        if (c.version >= 3) b.UInt8(1);
        // Two entries, the second absent: it is skipped.
        b.Int32(2).Int32(1).Record(*event).Int32(0);
        if (c.version >= 2) b.Int32(1).Int32(1).Record(*common);
        const std::vector<uint8_t> bytes = b.GetBytes();
        uint32_t consumed = 0;
        CGLevelObject* read = ReadBytes(bytes, &consumed);
        CGHintLevelObject* hint = dynamic_cast<CGHintLevelObject*>(read);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(consumed, bytes.size());
        EXPECT_EQ(Text(hint->GetID()), u"old");
        EXPECT_EQ(hint->m_nMinLettersCount, 2);
        EXPECT_EQ(hint->m_nMaxLettersCount, 5);
        EXPECT_EQ(hint->m_blAutoHintObject, c.autoExpected);
        ASSERT_EQ(hint->GetEventCount(), 1);
        EXPECT_EQ(hint->GetEventAt(0)->GetEventID(), EGLEID_LogicEvent);
        EXPECT_EQ(hint->GetCommonEventCount(), c.commonExpected);
        Destroy(read);
        event->Release();
        common->Release();
        Destroy(proto);
    }
}

// Every truncation of a valid whole record is refused first; the cases below then damage only the
// hint's part.
TEST_F(CHintTest, BadRecordsAreRefusedWithALogLine) {
    CGHintLevelObject* hint = MakeHint();
    const std::vector<uint8_t> full = SaveBytes(hint);
    Destroy(hint);
    ExpectEveryCutRefusedBy(full, [](const std::vector<uint8_t>& part) { return ReadBytes(part); });

    // The hint's own part after a valid container part.
    enum EBad {
        HugeEventCount,
        HugeCommonCount,
        UnknownEventType,
        NewerVersion,
        ZeroVersion,
        CutEvent
    };
    for (EBad bad :
         {HugeEventCount, HugeCommonCount, UnknownEventType, NewerVersion, ZeroVersion, CutEvent}) {
        SCOPED_TRACE(static_cast<int>(bad));
        CGHintLevelObject* proto = new CGHintLevelObject;
        CGEvent* event = MakeEvent(EGLEID_LogicEvent, u"door", false);
        CRecordBuilder b;
        ASSERT_TRUE(proto->CGContainerLevelObject::Save(b.File()));
        // Version 4 is one past the newest and 0 is below the oldest; every other case uses
        // version 3 with limits 0 and 10 and a zero auto byte.
        b.Int32(bad == NewerVersion ? 4 : bad == ZeroVersion ? 0 : 3).Int32(0).Int32(10).UInt8(0);
        if (bad == HugeEventCount) {
            // Claims 0x7fffffff events but supplies only one record, so the read must fail rather
            // than trust the count.
            b.Int32(0x7fffffff).Int32(1).Record(*event);
        } else if (bad == UnknownEventType) {
            // One present entry whose type is 99, a type the event factory does not know, followed
            // by a few zero words.
            b.Int32(1).Int32(1).Int32(99).Int32(0).Int32(0);
        } else if (bad == CutEvent) {
            CRecordBuilder eventBytes;
            eventBytes.Record(*event);
            std::vector<uint8_t> e = eventBytes.GetBytes();
            // Dropping the last two bytes makes the event record end early, and the stream ends
            // with it.
            e.resize(e.size() - 2);
            b.Int32(1).Int32(1).Bytes(e);
        } else {
            b.Int32(1).Int32(1).Record(*event);
        }
        // A huge common count with nothing after it; CutEvent writes no trailing count because its
        // stream is meant to end inside the event.
        if (bad == HugeCommonCount)
            b.Int32(0x40000000);
        else if (bad != CutEvent)
            b.Int32(0);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(b.GetBytes());
        EXPECT_EQ(read, nullptr);
        // Each refusal must leave a log line that names the hint's loader.
        EXPECT_TRUE(log.Has(u"CGHintLevelObject::Load"));
        Destroy(read);
        event->Release();
        Destroy(proto);
    }
}

TEST_F(CHintTest, CloneCopiesTemplateAndEvents) {
    CGHintLevelObject* hint = MakeHint();
    hint->SetPos(4, 5, 6);
    // Clone answers the hint type directly, and the clone's id gains the "_clone" suffix.
    CGHintLevelObject* clone = hint->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Text(clone->GetID()), u"hint_small_clone");
    EXPECT_EQ(clone->GetCLSID(), 31);
    EXPECT_FLOAT_EQ(clone->m_vPos.y, 5.0f);
    EXPECT_EQ(clone->m_nMinLettersCount, 1);
    EXPECT_EQ(clone->m_nMaxLettersCount, 3);
    EXPECT_TRUE(clone->m_blAutoHintObject);
    EXPECT_EQ(clone->GetChildCount(), 1);
    ASSERT_EQ(clone->GetEventCount(), 2);
    ASSERT_EQ(clone->GetCommonEventCount(), 1);
    // Copies, not shared events.
    EXPECT_NE(clone->GetEventAt(0), hint->GetEventAt(0));
    EXPECT_EQ(Text(clone->GetEventAt(0)->GetLOID().GetText()), u"var_hint_obj");
    EXPECT_TRUE(clone->GetEventAt(0)->IsLOIDVariable());
    EXPECT_EQ(clone->GetCommonEventAt(0)->GetEventID(), EGLEID_CounterEvent);
    Destroy(clone);

    // Clean-up releases both lists.
    hint->CleanUp();
    EXPECT_EQ(hint->GetEventCount(), 0);
    EXPECT_EQ(hint->GetCommonEventCount(), 0);
    Destroy(hint);
}

TEST_F(CHintTest, LifeFollowsTheChildrenAndDeadClonesAreDropped) {
    CGHintLevelObject* hint = new CGHintLevelObject;
    // With no children the hint reports dead; after that its life follows the child's flag in both
    // directions.
    EXPECT_FALSE(hint->IsAlive()); // no children: dead at once
    CLifeObject* child = new CLifeObject;
    hint->AddChild(child);
    child->Release();
    EXPECT_TRUE(hint->IsAlive());
    child->m_blAlive = false;
    EXPECT_FALSE(hint->IsAlive());
    child->m_blAlive = true;

    // A clone attached to a highlighted object stays until its children die.
    CGActiveRectLevelObject* target = new CGActiveRectLevelObject;
    CGHintLevelObject* clone = hint->Clone();
    ASSERT_EQ(clone->GetChildCount(), 1);
    // Attached to the active rectangle, the clone survives the first tick because its child is
    // still alive.
    target->AttachObject(clone);
    clone->Release();
    target->OnTimeUpdate(1, 0.1f);
    ASSERT_EQ(target->PeekAttachedObject(), clone);
    CGLevelObject* cloneChild = clone->GetChild(0);
    static_cast<CLifeObject*>(cloneChild)->m_blAlive = false;
    // The object returned by GetChild is released here after use, as the test treats it as
    // counted.
    cloneChild->Release();
    // On the next tick the clone's only child is dead, so the clone is dead and the target drops
    // it.
    target->OnTimeUpdate(2, 0.1f);
    EXPECT_EQ(target->PeekAttachedObject(), nullptr);
    Destroy(target);
    Destroy(hint);
}

TEST_F(CHintTest, RunningTheEvents) {
    CGHintLevelObject* hint = new CGHintLevelObject;
    // Per-object events 0 to 3 differ only in loid and variable flag; the checks below show that
    // events 0 and 3 reach the highlighted object, while events 1 and 2 go through the VM.
    AddEvent(hint, false, MakeEvent(EGLEID_CmdStringEvent, u"var_hint_obj", true));
    AddEvent(hint, false, MakeEvent(EGLEID_CmdStringEvent, u"var_hint_obj", false)); // not a variable
    AddEvent(hint, false, MakeEvent(EGLEID_CmdStringEvent, u"var_hint_objX", true));
    AddEvent(hint, false, MakeEvent(EGLEID_CmdStringEvent, nullptr, true)); // id never set
    AddEvent(hint, true, MakeEvent(EGLEID_LogicEvent, u"c1", false));
    AddEvent(hint, true, MakeEvent(EGLEID_LogicEvent, u"c2", false));

    // Without a frame, or a frame without VM, nothing runs.
    EXPECT_FALSE(hint->RunCommonEvents());
    EXPECT_FALSE(hint->RunObjectEvents(nullptr));
    CTestFrame* frame = new CTestFrame;
    frame->AddChild(hint);
    EXPECT_FALSE(hint->RunCommonEvents());
    CTestVM* vm = new CTestVM;
    frame->SetVM(vm);

    // Common events go to the VM in list order, each with the hint's frame.
    EXPECT_TRUE(hint->RunCommonEvents());
    ASSERT_EQ(vm->m_sent.size(), 2u);
    EXPECT_EQ(vm->m_sent[0].loid, u"c1");
    EXPECT_EQ(vm->m_sent[1].loid, u"c2");
    EXPECT_EQ(vm->m_sent[0].frame, frame);
    vm->m_sent.clear();

    // A disabled highlighted object still receives the events addressed to it.
    CEventRecorder* target = new CEventRecorder;
    // Zero flags leave the target disabled, yet the events addressed to it still arrive.
    target->m_nFlags = 0;
    EXPECT_TRUE(hint->RunObjectEvents(target));
    ASSERT_EQ(target->m_got.size(), 2u);
    EXPECT_EQ(target->m_got[0], hint->GetEventAt(0));
    EXPECT_EQ(target->m_got[1], hint->GetEventAt(3));
    ASSERT_EQ(vm->m_sent.size(), 2u);
    EXPECT_EQ(vm->m_sent[0].event, hint->GetEventAt(1));
    EXPECT_EQ(vm->m_sent[1].event, hint->GetEventAt(2));
    EXPECT_EQ(vm->m_sent[1].frame, frame);
    vm->m_sent.clear();

    // Without a highlighted object every event goes through the VM.
    EXPECT_TRUE(hint->RunObjectEvents(nullptr));
    EXPECT_EQ(vm->m_sent.size(), 4u);
    Destroy(target);
    vm->Release();
    hint->Release();
    frame->Clear();
    frame->Release();
}

TEST_F(CHintTest, Properties) {
    CGHintLevelObject* hint = new CGHintLevelObject;
    // There are 54 parameters: indices 46 to 53 form the hint's own section, and index 45 closes
    // the container's section before it.
    ASSERT_EQ(hint->GetParamCount(), 54);
    struct SRow {
        int32_t index;
        const char16_t* name;
        int32_t type;
        const char16_t* caption;
    };
    const SRow rows[] = {
        {46, u"Hint Level Object", EPT_SECTION_BEGIN, u"Hint Level Object"},
        {47, u"str_object_help", EPT_HELP_TEXT, u"Object Help"},
        {48, u"m_blAutoHintObject", EPT_BOOL, u"Is AutoHint Object"},
        {49, u"m_nMinLettersCount", EPT_INT, u"Min Letters Count"},
        {50, u"m_nMaxLettersCount", EPT_INT, u"Max Letters Count"},
        {51, u"m_arrOnActivateEventsCommon", EPT_ARRAY, u"On Activate Common Events"},
        {52, u"m_arrOnActivateEvents", EPT_ARRAY, u"On Activate Events"},
        {53, u"__Hint Level Object", EPT_SECTION_END, u"__Hint Level Object"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(Text(hint->GetParamName(row.index)), row.name);
        EXPECT_EQ(hint->GetParamType(row.name), row.type);
        EXPECT_EQ(Text(hint->GetParamCaption(row.name)), row.caption);
    }
    EXPECT_EQ(Text(hint->GetParamName(45)), u"__Container Level Object");

    CEditParamValue value;
    ASSERT_TRUE(hint->GetParam(u"str_object_help", value));
    EXPECT_EQ(value.m_nType, EPT_HELP_TEXT);
    // The help text names var_hint_obj, the variable through which events reach the highlighted
    // object.
    EXPECT_EQ(Text(value.m_strValue.GetText()),
              u"Для обращения к подсвечиваемому объекту используйте переменную: var_hint_obj");
    // The help text is read-only, so SetParam refuses it even when given the value just read.
    EXPECT_FALSE(hint->SetParam(u"str_object_help", value));
    testsupport::SIntValue number(7);
    EXPECT_TRUE(hint->SetParam(u"m_nMaxLettersCount", number));
    EXPECT_EQ(hint->m_nMaxLettersCount, 7);
    testsupport::SBoolValue flag(true);
    EXPECT_TRUE(hint->SetParam(u"m_blAutoHintObject", flag));
    EXPECT_TRUE(hint->m_blAutoHintObject);

    // The two event lists through the array operations.
    for (const char16_t* name : {u"m_arrOnActivateEvents", u"m_arrOnActivateEventsCommon"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        EXPECT_EQ(hint->GetArrayElementType(name), EPT_OBJECT);
        // There are 25 kinds, and each kind's ID equals its index; kind 25 is therefore out of
        // range, and adding it answers -1 without changing the size.
        EXPECT_EQ(hint->GetArrayKindCount(name), 25);
        EXPECT_EQ(hint->GetArrayKindID(name, 19), 19);
        EXPECT_EQ(Text(hint->GetArrayKindName(name, 4)), Text(CGEvent::GetEventTypeName(4)));
        // AddArrayElementOfKind answers the new element's index: 0 for the first, 1 for the
        // second.
        EXPECT_EQ(hint->AddArrayElementOfKind(name, EGLEID_CmdStringEvent), 0);
        EXPECT_EQ(hint->AddArrayElementOfKind(name, EGLEID_LogicEvent), 1);
        EXPECT_EQ(hint->AddArrayElementOfKind(name, 25), -1);
        EXPECT_EQ(hint->GetArraySize(name), 2);
        CEditParamValue element;
        ASSERT_TRUE(hint->GetArrayElement(name, 1, element));
        CEditParams* object = element.GetObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<CGEvent*>(object)->GetEventID(), EGLEID_LogicEvent);
        // The object taken from the element is released after the check, as the test treats it as
        // counted.
        object->Release();
        EXPECT_TRUE(hint->SwapArrayElements(name, 0, 1));
        EXPECT_TRUE(hint->RemoveArrayElement(name, 1));
        EXPECT_EQ(hint->GetArraySize(name), 1);
        EXPECT_TRUE(hint->ClearArray(name));
        EXPECT_EQ(hint->GetArraySize(name), 0);
    }
    // Clearing both arrays also empties the event list that GetEventCount reads.
    EXPECT_EQ(hint->GetEventCount(), 0);
    // An array name the hint does not have is refused by every array operation.
    EXPECT_EQ(hint->AddArrayElementOfKind(u"m_arrOther", 4), -1);
    EXPECT_FALSE(hint->RemoveArrayElement(u"m_arrOther", 0));
    EXPECT_FALSE(hint->ClearArray(u"m_arrOther"));
    EXPECT_FALSE(hint->SwapArrayElements(u"m_arrOther", 0, 1));
    Destroy(hint);
}
