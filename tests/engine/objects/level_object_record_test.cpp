// The level record (common part v36, container v3, active rectangle v1), the state record, the
// factory and refused input.
#include "engine/core/core_log.h"
#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "platform/files/win_constants.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// Copies the four bytes of v into the vector at offset at, in host byte order, over whatever was
// there. The caller keeps at + 4 within the vector's size, since nothing here checks or grows it.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

// Reads the four bytes at offset at as a host-order int32, so a test can inspect one word of a
// saved record without parsing the rest.
int32_t GetInt32(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A container holding a container (with one active rectangle) and two active rectangles.
CGContainerLevelObject* MakeTree() {
    // The root is given a non-default position, scale, angle and the dead-children flag, so a
    // round trip that drops any of them changes the saved bytes.
    CGContainerLevelObject* root = new CGContainerLevelObject;
    root->SetID(u"root");
    root->SetPos(1, 2, 3);
    root->SetScale(2, 2, 1);
    root->SetAngleZ(0.5f);
    root->m_blRemoveIfDeadChilds = true;
    CGContainerLevelObject* inner = new CGContainerLevelObject;
    inner->SetID(u"inner");
    CGActiveRectLevelObject* a = new CGActiveRectLevelObject;
    a->SetID(u"a");
    a->SetPos(10, 20, 1);
    a->m_blEnableDrawing = false;
    // The adopted pointer is a temporary that goes away at the end of this statement. The array
    // therefore survives only through the reference the object holds, which the next line relies
    // on.
    a->SetOnClickEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray).Get());
    CGEvent* event = CGEvent::CreateEvent(EGLEID_LogicEvent);
    a->PeekOnClickEvents()->Append(event);
    // The array now holds the event, so the creation reference is dropped here, as each child is
    // dropped after AddChild below.
    event->Release();
    CGActiveRectLevelObject* b = new CGActiveRectLevelObject;
    b->SetID(u"b");
    b->m_blHintPosEnable = true;
    b->SetSetToCursorSoundID(u"snd");
    CGActiveRectLevelObject* c = new CGActiveRectLevelObject;
    c->SetID(u"c");
    inner->AddChild(c);
    root->AddChild(inner);
    root->AddChild(a);
    root->AddChild(b);
    // After these releases the tree is the only owner of the children. The root comes back with
    // the single reference the caller must drop.
    inner->Release();
    a->Release();
    b->Release();
    c->Release();
    return root;
}

} // namespace

// The base fixture registers the object classes that the factory and the readers below depend on.
class LevelObjectRecord : public CObjectsTest {};

TEST_F(LevelObjectRecord, FreshBaseObjectWritesTheDefaults) {
    CGLevelObject* object = new CGLevelObject;
    CRecordBuilder want;
    // Each builder call appends one field in record order. A fresh object writes version 36, flags
    // 0, available flags 6 and fade speeds 1.7 and 1.025, so any change in a default or in the
    // field order fails this byte comparison.
    want.Int32(0).Int32(36).UInt32(0).UInt32(6).String(u"").Float32(1.7f).Float32(1.025f).Int32(0);
    want.Float32(0).Float32(0).Float32(1.0f).Int32(0).Float32(0).Float32(0).Float32(0).Int32(0);
    want.Float32(1.7f).Float32(1.025f);
    for (int i = 0; i < 7; ++i)
        want.String(u"");
    want.Int32(0).Float32(-10000).Float32(-10000).Float32(0).String(u"").Int32(0).Int32(0);
    want.Float32(0).Float32(0).Float32(0).Int32(0).String(u"").String(u"").Int32(0x7fffffff);
    EXPECT_EQ(SaveBytes(object), want.GetBytes());
    object->m_blHintPosEnable = true;
    // The hint-position word sits at byte 60 of the record, and setting the flag turns that word
    // from 0 to 1.
    EXPECT_EQ(GetInt32(SaveBytes(object), 60), 1);
    object->Release();

    // A closed memory file makes both Save and Load answer false instead of writing or reading.
    CGMemFile closed(16, GENERIC_READ | GENERIC_WRITE);
    closed.Close();
    CGLevelObject* fresh = new CGLevelObject;
    EXPECT_FALSE(fresh->Save(closed));
    EXPECT_FALSE(fresh->Load(closed, nullptr, nullptr, 0));
    fresh->Release();
}

TEST_F(LevelObjectRecord, OldVersionsKeepLaterDefaults) {
    // Version 3: flags, available flags and the cursor only; a marker follows.
    CRecordBuilder v3;
    v3.Int32(0).Int32(3).UInt32(6).UInt32(0x18000006).String(u"hand").Int32(0x1234);
    std::vector<uint8_t> bytes = v3.GetBytes();
    uint32_t consumed = 0;
    CGLevelObject* object = ReadBytes(bytes, &consumed);
    ASSERT_NE(object, nullptr);
    // The trailing marker word is left unread, so a version-3 record stops four bytes short of the
    // end.
    EXPECT_EQ(consumed, bytes.size() - 4);
    EXPECT_EQ(object->m_nFlags, 6u);
    EXPECT_EQ(object->m_nAvailableFlags, 0x18000006u);
    EXPECT_EQ(object->GetMouseCur().Compare(u"hand"), 0);
    // Fields that version 3 lacks keep their constructor values: the fade speeds 1.7 and 1.025,
    // the visibility mode All and the initial x of -10000.
    EXPECT_FLOAT_EQ(object->GetFadeAlphaSpeedIn(), 1.7f);
    EXPECT_FLOAT_EQ(object->GetFadeAlphaSpeedOut(), 1.7f);
    EXPECT_FLOAT_EQ(object->GetFadeScaleSpeedOut(), 1.025f);
    EXPECT_EQ(object->GetVisibilityMode(), EGLevObjVisibilityMode_All);
    EXPECT_EQ(object->GetInitialPos().x, -10000.0f);
    object->Release();

    // Version 15: the in-speeds are copied to the out-speeds; the alpha takes the maximum.
    CRecordBuilder v15;
    // Version 15 stores only the in-speeds, 2.0 and 1.5. The two alpha words are 0.25 and 0.75,
    // the inventory category is 3 and the last word is 7.
    v15.Int32(0).Int32(15).UInt32(2).UInt32(6).String(u"").Float32(2.0f).Float32(1.5f).Int32(0);
    v15.Float32(0).Float32(0.25f).Float32(0.75f).Int32(3).Float32(1).Float32(2).Float32(3).Int32(7);
    object = ReadBytes(v15.GetBytes(), &consumed);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(consumed, v15.GetBytes().size());
    EXPECT_FLOAT_EQ(object->GetFadeAlphaSpeedOut(), 2.0f);
    EXPECT_FLOAT_EQ(object->GetFadeScaleSpeedOut(), 1.5f);
    EXPECT_FLOAT_EQ(object->GetFadeAlpha(), 0.75f);
    EXPECT_EQ(object->m_nInventoryCategory, 3);
    // Any nonzero word, here 7, reads as true.
    EXPECT_TRUE(object->m_blHintPosEnable);
    object->Release();
}

TEST_F(LevelObjectRecord, OldFlagWordsAreRewritten) {
    struct SCase {
        uint32_t flags, available, wantFlags, wantAvailable;
    };
    // In a version-2 record a set high bit is cleared and 0xC0 is ORed in, so 0x80000006 becomes
    // 0xC6. 0x800000FF becomes 0xFF because those bits are already set, and words without the high
    // bit pass unchanged.
    const SCase cases[] = {
        {0x80000006u, 0x80000006u, 0xC6u, 0xC6u},
        {0x800000FFu, 0x7u, 0xFFu, 0x7u}, // the flag word is taken as stored
        {0x6u, 0x6u, 0x6u, 0x6u},
    };
    for (const SCase& c : cases) {
        CRecordBuilder b;
        // A version-2 record ends after the two flag words, so nothing else is written.
        b.Int32(0).Int32(2).UInt32(c.flags).UInt32(c.available);
        CGLevelObject* object = ReadBytes(b.GetBytes());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_nFlags, c.wantFlags);
        EXPECT_EQ(object->m_nAvailableFlags, c.wantAvailable);
        object->Release();
    }
}

TEST_F(LevelObjectRecord, PresenceWords) {
    CGLevelObject* object = new CGLevelObject;
    std::vector<uint8_t> absent = SaveBytes(object);
    object->SetOnClickEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray).Get());
    std::vector<uint8_t> present = SaveBytes(object);
    object->Release();
    // The click presence word sits after the drag delta; an empty array follows it when present.
    const size_t clickAt = absent.size() - 16;
    EXPECT_EQ(GetInt32(absent, clickAt), 0);
    EXPECT_EQ(GetInt32(present, clickAt), 1);
    // Any nonzero presence word counts as present: with 5 the empty click array is still read
    // back.
    PutInt32(present, clickAt, 5);

    CGLevelObject* read = ReadBytes(present);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->PeekOnClickEvents(), nullptr);
    // Only the click array was set, so the set-to-cursor array stays absent.
    EXPECT_EQ(read->PeekOnSetToCursorEvents(), nullptr);
    read->Release();
    read = ReadBytes(absent);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PeekOnClickEvents(), nullptr);
    read->Release();
}

TEST_F(LevelObjectRecord, NewerVersionReadsAs36) {
    CGLevelObject* object = new CGLevelObject;
    object->SetVisibilityMode(2);
    std::vector<uint8_t> bytes = SaveBytes(object);
    object->Release();
    // Offset 4 holds the version word. The reader logs one line for a version newer than 36 and
    // reads the rest as 36, so the visibility mode 2 survives.
    PutInt32(bytes, 4, 40);
    CLogCapture log;
    CGLevelObject* read = ReadBytes(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetVisibilityMode(), 2);
    EXPECT_EQ(log.lines.size(), 1u);
    read->Release();
}

TEST_F(LevelObjectRecord, TreeRoundTripIsByteIdentical) {
    CGContainerLevelObject* root = MakeTree();
    const std::vector<uint8_t> first = SaveBytes(root);
    CGLevelObject* read = ReadBytes(first);
    ASSERT_NE(read, nullptr);
    // Saving what was loaded gives back the first bytes exactly, so every field written is also
    // read.
    EXPECT_EQ(SaveBytes(read), first);
    ASSERT_EQ(read->GetCLSID(), EGLevObjCLSID_Container);
    auto* box = static_cast<CGContainerLevelObject*>(read);
    EXPECT_EQ(box->GetChildCount(), 3);
    EXPECT_FLOAT_EQ(box->m_vScale.x, 2.0f);
    EXPECT_TRUE(box->m_blRemoveIfDeadChilds);
    CGLevelObject* a = box->FindChild(u"a");
    ASSERT_NE(a, nullptr);
    // Children read from a record point back to the loaded container as their parent.
    EXPECT_EQ(a->PeekParent(), read);
    EXPECT_FALSE(static_cast<CGActiveRectLevelObject*>(a)->m_blEnableDrawing);
    EXPECT_EQ(a->PeekOnClickEvents()->GetCount(), 1);
    // The test releases the found child, so FindChild hands back a counted reference.
    a->Release();
    Destroy(read);
    Destroy(root);
}

TEST_F(LevelObjectRecord, StateRecordReadsBackWhatItWrites) {
    CGContainerLevelObject* root = MakeTree();
    CGMemFile main(256, GENERIC_READ | GENERIC_WRITE);
    CGMemFile second(64, GENERIC_READ | GENERIC_WRITE);
    // The state goes into two streams. Both are rewound before reading, because the reader starts
    // at the current position.
    ASSERT_TRUE(root->SaveState(&main, &second));
    main.Seek(0, SEEK_ORIGIN_BEGIN);
    second.Seek(0, SEEK_ORIGIN_BEGIN);
    CGLevelObject* read = CGLevelObject::ReadObjectStateFromFile(&main, &second, nullptr, nullptr, 0);
    ASSERT_NE(read, nullptr);
    // The reader consumes the whole main stream, and the loaded object saves the same level bytes
    // as the original.
    EXPECT_EQ(main.Tell(), main.GetSize(false));
    EXPECT_EQ(SaveBytes(read), SaveBytes(root));
    Destroy(read);
    // Without a main stream no object is read.
    EXPECT_EQ(CGLevelObject::ReadObjectStateFromFile(nullptr, &second, nullptr, nullptr, 0), nullptr);

    // Without a main file only the second stream's version word is written, and the answer is false.
    CGLevelObject* base = new CGLevelObject;
    CGMemFile only(16, GENERIC_READ | GENERIC_WRITE);
    EXPECT_FALSE(base->SaveState(nullptr, &only));
    EXPECT_EQ(only.GetSize(false), 4u);
    // Loading without a main stream fails the same way.
    EXPECT_FALSE(base->LoadState(nullptr, &only, nullptr, nullptr, 0));
    base->Release();
    Destroy(root);
}

TEST_F(LevelObjectRecord, Factory) {
    // These ids lie just outside or between the named ranges, so they have neither a name nor a
    // class.
    for (int32_t id : {35, 60, 9999, 10032, -1}) {
        EXPECT_EQ(CGLevelObject::GetObjectTypeName(id), nullptr) << id;
        EXPECT_EQ(CGLevelObject::CreateObject(id), nullptr) << id;
    }
    struct SName {
        int32_t id;
        const char16_t* name;
    };
    const SName names[] = {
        {0, u"GLevelObject"},
        {5, u"Container"},
        {6, u"Active Rect"},
        {25, u"Game Ring-puzzle"},
        {29, u"Balon Text Message"},
        {34, u"Game Pipe"},
        {36, u"Replace"},
        {50, u"Send Message to BlackBar"},
        {59, u"Dialog Player LO"},
        {10000, u"Game 4-Numbers"},
        {10023, u"Game Rotate Matrix & Match"},
        {10027, u"Game CashMashine"},
        {10031, u"Game Rotate Keys"},
    };
    for (const SName& n : names)
        EXPECT_EQ(std::u16string(CGLevelObject::GetObjectTypeName(n.id)), n.name);
    int named = 0;
    for (int32_t id = -5; id < 10040; ++id)
        named += CGLevelObject::GetObjectTypeName(id) != nullptr;
    // 0 to 59 without 35 gives 59 ids and 10000 to 10031 gives 32. That is 91 names over the
    // scanned range, matching the bounds probed above.
    EXPECT_EQ(named, 59 + 32);

    // For the three registered classes, the created object carries that id as its CLSID and starts
    // with one reference.
    for (int32_t id : {0, 5, 6}) {
        CGLevelObject* object = CGLevelObject::CreateObject(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetCLSID(), id);
        EXPECT_EQ(object->GetRefCount(), 1);
        Destroy(object);
    }
    // Named but not registered yet.
    CLogCapture log;
    // 10000 has a name but no registered class, so creation fails with one log line.
    EXPECT_EQ(CGLevelObject::CreateObject(10000), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);

    CGMemFile closed(16, GENERIC_READ | GENERIC_WRITE);
    // A closed file refuses the read even though an id word was written into it before closing.
    closed.Write("\0\0\0\0", 4);
    closed.Close();
    EXPECT_EQ(CGLevelObject::ReadObjectFromFile(closed, nullptr, nullptr, 0), nullptr);
}

TEST_F(LevelObjectRecord, UnregisteredChildFailsTheContainer) {
    CGContainerLevelObject* root = MakeTree();
    const std::vector<uint8_t> bytes = SaveBytes(root);
    Destroy(root);
    // With the active rectangle unregistered, the nested children cannot be made, so the whole
    // container read fails and logs.
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_ActiveRect, nullptr);
    {
        CLogCapture log;
        EXPECT_EQ(ReadBytes(bytes), nullptr);
        EXPECT_FALSE(log.lines.empty());
    }
    // Registration is restored inside the test so that later tests and the same bytes read
    // normally again.
    RegisterBaseObjectClasses();
    CGLevelObject* read = ReadBytes(bytes);
    EXPECT_NE(read, nullptr);
    Destroy(read);
}

TEST_F(LevelObjectRecord, TruncatedContainerFailsAtEveryByte) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetOnClickEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray).Get());
    CGEvent* event = CGEvent::CreateEvent(EGLEID_MoveEvent);
    rect->PeekOnClickEvents()->Append(event);
    event->Release();
    box->AddChild(rect);
    rect->Release();
    const std::vector<uint8_t> bytes = SaveBytes(box);
    Destroy(box);
    CLogCapture log;
    // Every prefix from zero bytes up to one byte short is refused, including cuts inside the
    // nested click event.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        CGLevelObject* read = ReadBytes(cut);
        EXPECT_EQ(read, nullptr) << n;
        Destroy(read);
    }
    CGLevelObject* whole = ReadBytes(bytes);
    EXPECT_NE(whole, nullptr);
    Destroy(whole);
}

TEST_F(LevelObjectRecord, HostileChildCountFailsAtOnce) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    std::vector<uint8_t> bytes = SaveBytes(box);
    Destroy(box);
    // An empty container's record ends with its child count. 0x7FFFFFFF children with only 64 zero
    // bytes behind them is refused, with a log line.
    PutInt32(bytes, bytes.size() - 4, 0x7FFFFFFF);
    bytes.resize(bytes.size() + 64, 0);
    CLogCapture log;
    EXPECT_EQ(ReadBytes(bytes), nullptr);
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(LevelObjectRecord, NestingIsBounded) {
    // The loop makes levels containers counting the outer one. 32 nested containers load and 33
    // are refused.
    for (int32_t levels : {32, 33}) {
        CGContainerLevelObject* outer = new CGContainerLevelObject;
        CGContainerLevelObject* current = outer;
        for (int32_t i = 1; i < levels; ++i) {
            CGContainerLevelObject* next = new CGContainerLevelObject;
            current->AddChild(next);
            next->Release();
            current = next;
        }
        const std::vector<uint8_t> bytes = SaveBytes(outer);
        Destroy(outer);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(bytes);
        EXPECT_EQ(read != nullptr, levels == 32) << levels;
        Destroy(read);
    }
}
