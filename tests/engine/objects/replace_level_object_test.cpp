// The system-handler and replace objects: records of every version, refused input, properties,
// copies and the factory.
#include "engine/events/event.h"
#include "engine/objects/replace_level_object.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Creates a command event carrying the given name; every caller here releases its own reference
// once the event is stored or written.
CGEvent* NamedEvent(const char16_t* name) {
    CGEvent* event = CGEvent::CreateEvent(EGLEID_CmdEvent);
    event->SetEventName(name);
    return event;
}

// The local reference from NamedEvent is dropped right after appending, so the list is left as the
// event's only holder here.
void AddEvent(TRefArray<CGEvent>& list, const char16_t* name) {
    CGEvent* event = NamedEvent(name);
    list.AppendRef(event);
    event->Release();
}

// Names come out in list order, so comparing with a vector checks both the entries and their
// order.
std::vector<std::u16string> Names(const TRefArray<CGEvent>& list) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i)->GetEventName().GetText());
    return out;
}

// Several values differ from a fresh object's: enable is true on a new system handler and the
// flying speed starts at 0.5, so a field the read dropped would fall back to its default and show
// up.
CGReplaceLevelObject* MakeReplace() {
    CGReplaceLevelObject* replace = new CGReplaceLevelObject;
    replace->SetID(u"replace_default");
    replace->m_blEnable = false;
    AddEvent(replace->m_arrOnStartEvents, u"start_a");
    AddEvent(replace->m_arrOnStartEvents, u"start_b");
    AddEvent(replace->m_arrOnFlyEvents, u"fly");
    AddEvent(replace->m_arrOnDropEvents, u"drop");
    replace->m_blFlySin = false;
    replace->m_fFlyingSpeed = 300.0f;
    replace->m_fAngleSpeed = 3.5f;
    replace->m_blScale = false;
    replace->m_blFly = true;
    replace->m_nFlyLOFlagsOn = 0x20;
    replace->m_nFlyLOFlagsOff = 0x4;
    replace->m_nFlyLOAvailableFlagsOn = 0x1000;
    replace->m_nFlyLOAvailableFlagsOff = 0x8;
    return replace;
}

// The bytes of a replace record of the given version after the system handler's part; each event
// list holds one entry per name, and a null name writes a presence word of 0.
void AppendReplacePart(CRecordBuilder& b, int32_t version, const std::vector<const char16_t*>& start) {
    // Layout after the version: start count and entries, flight and drop counts, a byte and two
    // floats (the first float becomes m_fFlyingSpeed), four flag words, then one byte from version
    // 2 on and another from version 3 on.
    b.Int32(version);
    b.Int32(static_cast<int32_t>(start.size()));
    for (const char16_t* name : start) {
        // A null name keeps its place in the count but writes no event: for {a, null, b} the count
        // is 3 and only two events follow.
        if (!name) {
            b.Int32(0);
            continue;
        }
        CGEvent* event = NamedEvent(name);
        b.Int32(7).Record(*event); // any non-zero presence word
        event->Release();
    }
    b.Int32(0).Int32(0); // no flight or drop events
    b.UInt8(0).Float32(2.0f).Float32(1.0f);
    b.UInt32(0x20).UInt32(0x4).UInt32(0x1000).UInt32(0x8);
    // Version 2 adds the scale switch and version 3 the fly switch; a record without them leaves
    // the constructor's value, which is true for both.
    if (version >= 2) b.UInt8(0);
    if (version >= 3) b.UInt8(0);
}

class ReplaceObject : public CObjectsTest {};

} // namespace

// ReadWholeAs also checks that the read used the whole record, and saving the copy must give back
// the same bytes.
TEST_F(ReplaceObject, RoundTripIsByteIdentical) {
    CGReplaceLevelObject* replace = MakeReplace();
    const std::vector<uint8_t> bytes = SaveBytes(replace);
    auto* copy = ReadWholeAs<CGReplaceLevelObject>(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetID()), u"replace_default");
    EXPECT_FALSE(copy->m_blEnable);
    EXPECT_EQ(Names(copy->m_arrOnStartEvents), (std::vector<std::u16string>{u"start_a", u"start_b"}));
    EXPECT_EQ(Names(copy->m_arrOnFlyEvents), (std::vector<std::u16string>{u"fly"}));
    EXPECT_EQ(Names(copy->m_arrOnDropEvents), (std::vector<std::u16string>{u"drop"}));
    EXPECT_FALSE(copy->m_blFlySin);
    EXPECT_FLOAT_EQ(copy->m_fFlyingSpeed, 300.0f);
    EXPECT_FLOAT_EQ(copy->m_fAngleSpeed, 3.5f);
    EXPECT_FALSE(copy->m_blScale);
    EXPECT_EQ(copy->m_nFlyLOAvailableFlagsOff, 0x8u);
    EXPECT_EQ(SaveBytes(copy), bytes);
    Destroy(copy);
    Destroy(replace);
}

TEST_F(ReplaceObject, OlderVersionsKeepScaleAndFly) {
    CGReplaceLevelObject* base = new CGReplaceLevelObject;
    const std::vector<uint8_t> common = BaseBytes(base);
    struct SCase {
        int32_t version;
        bool scale;
        bool fly;
    };
    // The records write 0 for both switches where their version has them.
    const SCase cases[] = {{1, true, true}, {2, false, true}, {3, false, false}};
    for (const SCase& c : cases) {
        CRecordBuilder b;
        // The common base part of a fresh object, then the system handler's version 1, its id and
        // an enable word of 1, before the replace part.
        b.Bytes(common).Int32(1).String(u"replace_old").Int32(1);
        AppendReplacePart(b, c.version, {u"a", nullptr, u"b"});
        const std::vector<uint8_t> bytes = b.GetBytes();
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        auto* replace = ReadWholeAs<CGReplaceLevelObject>(bytes);
        ASSERT_NE(replace, nullptr);
        EXPECT_EQ(replace->m_blScale, c.scale) << "version " << c.version;
        EXPECT_EQ(replace->m_blFly, c.fly) << "version " << c.version;
        // The entry whose presence word is 0 is skipped.
        EXPECT_EQ(Names(replace->m_arrOnStartEvents), (std::vector<std::u16string>{u"a", u"b"}));
        EXPECT_EQ(std::u16string(replace->GetID()), u"replace_old");
        EXPECT_FLOAT_EQ(replace->m_fFlyingSpeed, 2.0f);
        EXPECT_EQ(replace->m_nFlyLOFlagsOn, 0x20u);
        Destroy(replace);
    }
    Destroy(base);
}

// Every prefix of a good record is refused with a log line, then four whole records that each
// break one rule.
TEST_F(ReplaceObject, BadRecordsAreRefused) {
    CGReplaceLevelObject* replace = MakeReplace();
    const std::vector<uint8_t> full = SaveBytes(replace);
    ExpectEveryCutRefusedWithALogLine(full);
    const std::vector<uint8_t> common = BaseBytes(replace);
    enum EBad {
        HugeIdLength,
        HugeCount,
        UnknownEventType,
        NewerVersion
    };
    for (EBad bad : {HugeIdLength, HugeCount, UnknownEventType, NewerVersion}) {
        CRecordBuilder b;
        // The system handler's part: version, id (or a length far beyond the record), enable.
        b.Bytes(common).Int32(1);
        if (bad == HugeIdLength) {
            // HugeIdLength still reaches the else branch below and gets a well-formed version 3
            // replace part, so its only fault is this length.
            b.Int32(0x7FFFFFFF);
        } else {
            b.String(u"r");
        }
        b.Int32(1);
        if (bad == HugeCount) {
            // Version 3 and a start count of 0x7FFFFFFF, with no entries following it.
            b.Int32(3).Int32(0x7FFFFFFF);
        } else if (bad == UnknownEventType) {
            // Version 3, one start entry with presence word 1, and then 99, a type word that
            // AddArrayElementOfKind below also refuses.
            b.Int32(3).Int32(1).Int32(1).Int32(99).Int32(0).Int32(0);
        } else {
            // Only NewerVersion writes version 4, one past the highest version AppendReplacePart
            // knows; HugeIdLength gets version 3 here.
            AppendReplacePart(b, bad == NewerVersion ? 4 : 3, {});
        }
        // The same tail bytes follow every case, so none of the records simply runs out before its
        // fault; each must still be refused and log a line.
        b.Int32(0)
            .Int32(0)
            .UInt8(1)
            .Float32(1)
            .Float32(1)
            .UInt32(0)
            .UInt32(0)
            .UInt32(0)
            .UInt32(0)
            .UInt8(1)
            .UInt8(1);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(b.GetBytes());
        EXPECT_EQ(read, nullptr) << "case " << bad;
        EXPECT_FALSE(log.lines.empty()) << "case " << bad;
        Destroy(read);
    }
    Destroy(replace);
}

// The system handler's class id makes nothing through the factory and has no type name, while
// Replace is made, reports class id 1108 and still counts as a system handler.
TEST_F(ReplaceObject, FactoryAndClassIds) {
    EXPECT_EQ(CGLevelObject::CreateObject(EGLevObjCLSID_SysHandler), nullptr);
    EXPECT_EQ(CGLevelObject::GetObjectTypeName(EGLevObjCLSID_SysHandler), nullptr);
    EXPECT_EQ(std::u16string(CGLevelObject::GetObjectTypeName(EGLevObjCLSID_Replace)), u"Replace");
    CGLevelObject* object = CGLevelObject::CreateObject(EGLevObjCLSID_Replace);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetCLSID(), EGLevObjCLSID_Replace);
    EXPECT_EQ(object->GetClassID(), 1108);
    EXPECT_TRUE(object->IsSysHandler());
    EXPECT_EQ(std::u16string(object->GetID()), u"replace_");
    Destroy(object);

    // Built directly, the system handler answers class id 1107, the default id "sys_" and 42
    // parameters, against the replace object's 57.
    CGSysHandlerLevelObject* sys = new CGSysHandlerLevelObject;
    EXPECT_EQ(sys->GetClassID(), 1107);
    EXPECT_EQ(sys->GetCLSID(), EGLevObjCLSID_SysHandler);
    EXPECT_EQ(std::u16string(sys->GetID()), u"sys_");
    EXPECT_EQ(sys->GetParamCount(), 42);
    EXPECT_TRUE(sys->m_blEnable);
    Destroy(sys);
}

TEST_F(ReplaceObject, Properties) {
    CGReplaceLevelObject* replace = new CGReplaceLevelObject;
    EXPECT_EQ(replace->GetParamCount(), 57);
    EXPECT_EQ(std::u16string(replace->GetParamName(39)), u"SysHandler Level Object");
    EXPECT_EQ(std::u16string(replace->GetParamName(42)), u"Replace Level Object");
    EXPECT_EQ(std::u16string(replace->GetParamName(56)), u"__Replace Level Object");
    EXPECT_EQ(replace->GetParamType(u"m_arrOnDropEvents"), EPT_ARRAY);

    testsupport::SIntValue value(0x24);
    EXPECT_TRUE(replace->SetParam(u"m_nFlyLOFlagsOn", value)); // a flag set takes a plain int
    EXPECT_EQ(replace->m_nFlyLOFlagsOn, 0x24u);
    EXPECT_FALSE(replace->SetParam(u"m_fFlyingSpeed", value)); // but a float does not
    // The refused set leaves the constructor's speed of 0.5 unchanged.
    EXPECT_FLOAT_EQ(replace->m_fFlyingSpeed, 0.5f);
    value.m_nType = EPT_FLOAT;
    value.m_fValue = 120.0f;
    EXPECT_TRUE(replace->SetParam(u"m_fFlyingSpeed", value));
    EXPECT_FLOAT_EQ(replace->m_fFlyingSpeed, 120.0f);
    value.m_nType = EPT_BOOL;
    value.m_blValue = false;
    EXPECT_TRUE(replace->SetParam(u"m_blEnable", value));
    EXPECT_FALSE(replace->m_blEnable);
    // The help string can be read but not set.
    EXPECT_TRUE(replace->GetParam(u"str_help", value));
    EXPECT_EQ(value.m_strValue.Compare(u"Имя по умолчанию replace_default"), 0);
    EXPECT_FALSE(replace->SetParam(u"str_help", value));

    // The event lists through the array operations.
    const char16_t* list = u"m_arrOnFlyEvents";
    // Each event list offers 25 event kinds, and kind 6 answers id 6; adding returns the new
    // element's index, and the unknown kind 99 gives a negative one.
    EXPECT_EQ(replace->GetArrayElementType(list), EPT_OBJECT);
    EXPECT_EQ(replace->GetArrayKindCount(list), 25);
    EXPECT_EQ(replace->GetArrayKindID(list, 6), 6);
    EXPECT_EQ(std::u16string(replace->GetArrayKindName(list, 6)), CGEvent::GetEventTypeName(6));
    EXPECT_EQ(replace->AddArrayElementOfKind(list, EGLEID_CmdEvent), 0);
    EXPECT_EQ(replace->AddArrayElementOfKind(list, 6), 1);
    EXPECT_LT(replace->AddArrayElementOfKind(list, 99), 0);
    EXPECT_EQ(replace->GetArraySize(list), 2);
    EXPECT_TRUE(replace->SwapArrayElements(list, 0, 1));
    EXPECT_EQ(replace->m_arrOnFlyEvents.GetAt(0)->GetEventID(), 6);
    // With two elements, index 2 is out of range, so the swap fails.
    EXPECT_FALSE(replace->SwapArrayElements(list, 0, 2));
    EXPECT_TRUE(replace->RemoveArrayElement(list, 0));
    EXPECT_EQ(replace->GetArraySize(list), 1);
    EXPECT_TRUE(replace->ClearArray(list));
    // The start list of this fresh object was never filled, so it still reads 0 here.
    EXPECT_EQ(replace->GetArraySize(u"m_arrOnStartEvents"), 0);
    EXPECT_EQ(replace->GetArraySize(list), 0);
    Destroy(replace);
}

TEST_F(ReplaceObject, CloneAndCopyHoldOwnEvents) {
    CGReplaceLevelObject* replace = MakeReplace();
    // The clone gets the default id "replace_" and its own event objects: the names match, but the
    // pointers differ.
    CGReplaceLevelObject* clone = replace->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"replace_"); // the ID is not copied
    EXPECT_EQ(Names(clone->m_arrOnStartEvents), Names(replace->m_arrOnStartEvents));
    EXPECT_NE(clone->m_arrOnStartEvents.GetAt(0), replace->m_arrOnStartEvents.GetAt(0));
    EXPECT_NE(clone->m_arrOnDropEvents.GetAt(0), replace->m_arrOnDropEvents.GetAt(0));
    EXPECT_FALSE(clone->m_blEnable);
    EXPECT_FALSE(clone->m_blScale);
    EXPECT_FLOAT_EQ(clone->m_fFlyingSpeed, 300.0f);
    EXPECT_EQ(clone->m_nFlyLOFlagsOff, 0x4u);
    // A copy appends to the lists it already has.
    clone->CopyFrom(replace);
    EXPECT_EQ(Names(clone->m_arrOnStartEvents),
              (std::vector<std::u16string>{u"start_a", u"start_b", u"start_a", u"start_b"}));
    Destroy(clone);
    Destroy(replace);
}
