// The send-to-black-bar object: its event and packet, records (current, version 1 from bytes,
// refused input), the state record and properties.
#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/events_rules.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/objects/hint_level_object.h"
#include "platform/files/win_constants.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Adds the hint object classes to the common set-up; the tests below create objects by class
// number and read them back from bytes.
class CBlackBarTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        RegisterHintObjectClasses();
    }
};

// The packet of the object's event, or null; checks that it is a command-string packet.
CGCmdStringChanelData* PacketOf(CGSendMsgToBlackBarLevelObject* bar) {
    // The event comes back with a reference the caller owns, so it is released here. The packet
    // pointer returned is borrowed: it stays valid only while the object keeps its event.
    CGChanelDataEvent* event = bar->GetChanelData();
    if (!event) return nullptr;
    CGChanelData* packet = event->GetChanelData();
    event->Release();
    // Another packet kind gives null rather than a wrong static cast, so callers can assert on the
    // result.
    if (!packet || packet->GetKind() != EGCDK_CmdString) return nullptr;
    return static_cast<CGCmdStringChanelData*>(packet);
}

// A channel-data event carrying a command-string packet with the given command.
CGChanelDataEvent* MakeEvent(const char16_t* cmd) {
    // After SetChanelData the event holds the packet, so the creation reference is dropped. The
    // caller owns the one reference to the event and must release it.
    CGChanelDataEvent* event = new CGChanelDataEvent;
    CGCmdStringChanelData* packet = new CGCmdStringChanelData;
    packet->m_strCmd.Assign(cmd);
    packet->m_strAddrObj.Assign(u"black_bar");
    event->SetChanelData(packet);
    packet->Release();
    return event;
}

} // namespace

// Class number 50 is created through the factory; the expectations fix its default ID, flags,
// inventory category, class ID 1050 and type name.
TEST_F(CBlackBarTest, FreshObjectHoldsAnEmptyCommandStringPacket) {
    CGLevelObject* object = CGLevelObject::CreateObject(50);
    CGSendMsgToBlackBarLevelObject* bar = dynamic_cast<CGSendMsgToBlackBarLevelObject*>(object);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Text(bar->GetID()), u"SendToBlackBar_default");
    EXPECT_EQ(bar->GetCLSID(), 50);
    EXPECT_EQ(bar->m_nFlags, static_cast<uint32_t>(EGLevObjFlags_Enable));
    EXPECT_EQ(bar->m_nAvailableFlags, static_cast<uint32_t>(EGLevObjFlags_Enable));
    EXPECT_EQ(bar->m_nInventoryCategory, EGLevObjInventoryCategory_NoArrangeableItems);
    EXPECT_EQ(bar->GetClassID(), 1050);
    EXPECT_EQ(Text(CGLevelObject::GetObjectTypeName(50)), u"Send Message to BlackBar");
    CGCmdStringChanelData* packet = PacketOf(bar);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->m_strCmd.GetLength(), 0);

    // Two messages reuse the same event and packet.
    CGChanelDataEvent* first = bar->GetChanelData();
    // Each call hands out a reference of its own, so both are released below even though they are
    // the same event.
    CGChanelDataEvent* second = bar->GetChanelData();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetChanelData(), second->GetChanelData());
    first->Release();
    second->Release();

    // Saved and read back, the empty packet survives; the bytes are the same again.
    const std::vector<uint8_t> bytes = SaveBytes(bar);
    // Comparing the saved bytes of the copy with the originals shows that the load restores every
    // stored field, not only the packet.
    auto* loaded = ReadWholeAs<CGSendMsgToBlackBarLevelObject>(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(PacketOf(loaded), nullptr);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    Destroy(loaded);
    Destroy(object);
}

TEST_F(CBlackBarTest, RecordAndStateRoundTrips) {
    CGSendMsgToBlackBarLevelObject* bar = new CGSendMsgToBlackBarLevelObject;
    bar->SetID(u"bar_top");
    CGChanelDataEvent* event = bar->GetChanelData();
    // The cast relies on the object's packet being the command-string kind, which PacketOf checks
    // for the loaded copy.
    static_cast<CGCmdStringChanelData*>(event->GetChanelData())->m_strCmd2.Assign(u"second");
    event->SetProcessed(true); // not stored
    event->Release();

    const std::vector<uint8_t> bytes = SaveBytes(bar);
    // ReadBytes gives the base type; the cast below relies on the record's class being the bar.
    CGLevelObject* read = ReadBytes(bytes);
    ASSERT_NE(read, nullptr);
    CGSendMsgToBlackBarLevelObject* loaded = static_cast<CGSendMsgToBlackBarLevelObject*>(read);
    EXPECT_EQ(Text(loaded->GetID()), u"bar_top");
    ASSERT_NE(PacketOf(loaded), nullptr);
    EXPECT_EQ(Text(PacketOf(loaded)->m_strCmd2.GetText()), u"second");
    EXPECT_EQ(SaveBytes(loaded), bytes);
    Destroy(read);

    // The state is split over two streams, each a 256-byte memory file that can be read and
    // written.
    CGMemFile main(256, GENERIC_READ | GENERIC_WRITE);
    CGMemFile second(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(bar->SaveState(&main, &second));
    const std::vector<uint8_t> mainBytes = FileBytes(main);
    const std::vector<uint8_t> secondBytes = FileBytes(second);
    // Both streams are rewound, since writing left them at their ends.
    main.Seek(0, SEEK_ORIGIN_BEGIN);
    second.Seek(0, SEEK_ORIGIN_BEGIN);
    read = CGLevelObject::ReadObjectStateFromFile(&main, &second, nullptr, nullptr, 0);
    ASSERT_NE(read, nullptr);
    // Each stream's position equals its written size, so the state reader consumes exactly what
    // SaveState wrote in both.
    EXPECT_EQ(main.Tell(), mainBytes.size());
    EXPECT_EQ(second.Tell(), secondBytes.size());
    loaded = static_cast<CGSendMsgToBlackBarLevelObject*>(read);
    EXPECT_EQ(Text(loaded->GetID()), u"bar_top");
    CGMemFile main2(256, GENERIC_READ | GENERIC_WRITE);
    CGMemFile second2(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(loaded->SaveState(&main2, &second2));
    // The stored state-block position is the second stream's offset once read back; the rest
    // is the same byte for byte.
    const std::vector<uint8_t> again = FileBytes(main2);
    ASSERT_EQ(again.size(), mainBytes.size());
    // Only the first 12 bytes of the main stream are left out; the sizes must still match.
    EXPECT_TRUE(std::equal(again.begin() + 12, again.end(), mainBytes.begin() + 12));
    EXPECT_EQ(FileBytes(second2), secondBytes);
    Destroy(read);
    Destroy(bar);
}

TEST_F(CBlackBarTest, VersionOneRecordsFromBytes) {
    // The record after the common part: version, ID, presence word, then the event (type id 19
    // written by the event itself).
    struct SCase {
        const char16_t* name;
        bool present;
        const char16_t* wantCmd; // null: the constructor's empty packet
    };
    // One record carries a saved event with the command "hello". The other has presence word 0 and
    // no event bytes, so the loaded object must keep the empty packet its constructor made.
    const SCase cases[] = {{u"with event", true, u"hello"}, {u"without event", false, nullptr}};
    for (const SCase& c : cases) {
        // Each char16_t is narrowed to one char; this is enough for the plain ASCII case names.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        CGSendMsgToBlackBarLevelObject* proto = new CGSendMsgToBlackBarLevelObject;
        CGChanelDataEvent* event = MakeEvent(u"hello");
        CRecordBuilder b;
        // The qualified call writes only the common part of the record, so the bar's own fields
        // can be built by hand after it.
        ASSERT_TRUE(proto->CGLevelObject::Save(b.File()));
        b.Int32(1).String(u"bar_2").Int32(c.present ? 1 : 0);
        // Record writes the event with its leading type id, as the reader expects after a presence
        // word of 1.
        if (c.present) b.Record(*event);
        const std::vector<uint8_t> bytes = b.GetBytes();
        uint32_t consumed = 0;
        CGLevelObject* read = ReadBytes(bytes, &consumed);
        ASSERT_NE(read, nullptr);
        // The reader must stop at the end of the record and consume every byte, including the
        // event.
        EXPECT_EQ(consumed, bytes.size());
        CGSendMsgToBlackBarLevelObject* bar = static_cast<CGSendMsgToBlackBarLevelObject*>(read);
        EXPECT_EQ(Text(bar->GetID()), u"bar_2");
        CGCmdStringChanelData* packet = PacketOf(bar);
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(Text(packet->m_strCmd.GetText()), c.wantCmd ? c.wantCmd : u"");
        Destroy(read);
        // The hand-made event and the prototype are only used to build bytes, so they are freed
        // after each case.
        event->Release();
        Destroy(proto);
    }
}

TEST_F(CBlackBarTest, BadRecordsAreRefusedWithALogLine) {
    CGSendMsgToBlackBarLevelObject* bar = new CGSendMsgToBlackBarLevelObject;
    const std::vector<uint8_t> full = SaveBytes(bar);
    // Every shorter prefix of a valid record must be refused.
    ExpectEveryCutRefusedBy(full, [](const std::vector<uint8_t>& part) { return ReadBytes(part); });

    // The event's bytes after its type id, behind another type id; a newer version; a packet of
    // an unknown kind.
    CGChanelDataEvent* event = MakeEvent(u"x");
    CRecordBuilder eventBuilder;
    eventBuilder.Record(*event);
    std::vector<uint8_t> eventBody = eventBuilder.GetBytes();
    // The first 4 bytes are the type id the event writes itself. Dropping them lets each case put
    // its own type id in front of the same body.
    eventBody.erase(eventBody.begin(), eventBody.begin() + 4);
    CRecordBuilder packetBuilder;
    packetBuilder.Record(*event->GetChanelData());
    // The packet's record ends the event's body, so it starts packetSize bytes before the end. Its
    // first 4 bytes are overwritten with kind 9. For example, with a 60-byte body and a 20-byte
    // packet the write lands at offset 40.
    const size_t packetSize = packetBuilder.GetBytes().size();
    std::vector<uint8_t> badKind = eventBody;
    const int32_t unknownKind = 9;
    std::memcpy(badKind.data() + badKind.size() - packetSize, &unknownKind, 4);
    event->Release();

    struct SCase {
        const char* name;
        int32_t version;
        int32_t typeId;
        const std::vector<uint8_t>* body;
    };
    // Only the channel-data event id is accepted with version 1; a command-string event id, id 0,
    // version 2 and packet kind 9 must each fail.
    const SCase cases[] = {
        {"type id 4", 1, EGLEID_CmdStringEvent, &eventBody},
        {"type id 0", 1, 0, &eventBody},
        {"version 2", 2, EGLEID_ChanelDataEvent, &eventBody},
        {"unknown packet kind", 1, EGLEID_ChanelDataEvent, &badKind},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordBuilder b;
        ASSERT_TRUE(bar->CGLevelObject::Save(b.File()));
        // Same layout as the version 1 records: version, ID, presence word 1, then the type id and
        // the event body.
        b.Int32(c.version).String(u"bar").Int32(1).Int32(c.typeId).Bytes(*c.body);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(b.GetBytes());
        EXPECT_EQ(read, nullptr);
        // Each refusal must leave a log line naming the bar's Load method.
        EXPECT_TRUE(log.Has(u"CGSendMsgToBlackBarLevelObject::Load"));
        Destroy(read);
    }
    Destroy(bar);
}

TEST_F(CBlackBarTest, Properties) {
    CGSendMsgToBlackBarLevelObject* bar = new CGSendMsgToBlackBarLevelObject;
    // Asserted, so that the indices 39 to 41 below are in range.
    ASSERT_EQ(bar->GetParamCount(), 42);
    EXPECT_EQ(Text(bar->GetParamName(39)), u"SendChanel");
    EXPECT_EQ(Text(bar->GetParamName(40)), u"m_pChanelData");
    EXPECT_EQ(Text(bar->GetParamName(41)), u"__SendChanel");
    EXPECT_EQ(bar->GetParamType(u"SendChanel"), EPT_SECTION_BEGIN);
    EXPECT_EQ(bar->GetParamType(u"m_pChanelData"), EPT_OBJECT);
    EXPECT_EQ(bar->GetParamType(u"__SendChanel"), EPT_SECTION_END);
    EXPECT_EQ(Text(bar->GetParamCaption(u"m_pChanelData")), u"Send Data");

    CEditParamValue value;
    ASSERT_TRUE(bar->GetParam(u"m_pChanelData", value));
    EXPECT_EQ(value.m_nType, EPT_OBJECT);
    // GetObject hands out a reference, released with ReleaseRef; the pointer must be the very
    // event the object holds.
    CEditParams* held = value.GetObject();
    CGChanelDataEvent* event = bar->GetChanelData();
    EXPECT_EQ(held, static_cast<CEditParams*>(event));
    ReleaseRef(held);
    // Not settable by value.
    CEditParamValue other;
    CGChanelDataEvent* replacement = MakeEvent(u"y");
    other.SetObject(replacement);
    replacement->Release();
    // The event row is read-only, so the setter refuses a new event and the object keeps its old
    // one.
    EXPECT_FALSE(bar->SetParam(u"m_pChanelData", other));
    CGChanelDataEvent* after = bar->GetChanelData();
    EXPECT_EQ(after, event);
    after->Release();
    event->Release();

    // The ID goes through the common "Object ID" row.
    CEditParamValue id;
    id.m_nType = EPT_STRING;
    id.m_strValue.Assign(u"bar_named");
    // A string value written to the m_nOBJID row renames the object.
    EXPECT_TRUE(bar->SetParam(u"m_nOBJID", id));
    EXPECT_EQ(Text(bar->GetID()), u"bar_named");
    Destroy(bar);
}
