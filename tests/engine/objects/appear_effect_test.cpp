// The appear effect object: running its lists for an appearing object, records, state records,
// refused input, properties and clones.
#include "engine/events/event.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/appear_effect_level_object.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// A command event addressed to loid; variable marks the address as a variable name.
CGEvent* AddEvent(TRefArray<CGEvent>& list, const char16_t* name, const char16_t* loid, bool variable) {
    // CreateEvent hands back one reference and AppendRef adds the list's own, so the Release below
    // leaves the list as the only holder; the returned pointer stays usable only while the list
    // keeps the event.
    CGEvent* event = CGEvent::CreateEvent(EGLEID_CmdEvent);
    event->SetEventName(name);
    // A null loid leaves the address unset, which the run test uses for an event whose address was
    // never given.
    if (loid) event->SetLOID(loid);
    event->SetLOIDVariable(variable);
    list.AppendRef(event);
    event->Release();
    return event;
}

// Collects the event names in list order, so lists can be compared after round trips and clones
// without comparing event objects.
std::vector<std::u16string> Names(const TRefArray<CGEvent>& list) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i)->GetEventName().GetText());
    return out;
}

// Two appear events, one addressed through the variable name and one to a fixed sound, and one
// disappear event through the variable; the caller owns the result and must destroy it.
CGAppearEffectLevelObject* MakeAppear() {
    CGAppearEffectLevelObject* appear = new CGAppearEffectLevelObject;
    appear->SetID(u"appear_default");
    AddEvent(appear->m_arrOnAppearEvents, u"glint", u"var_appear_obj", true);
    AddEvent(appear->m_arrOnAppearEvents, u"sound", u"snd_appear", false);
    AddEvent(appear->m_arrOnDisappearEvents, u"puff", u"var_appear_obj", true);
    return appear;
}

class AppearEffect : public CObjectsTest {};

} // namespace

// Five events cover each addressing case: redirected, plain, unaddressed, another name, and one in
// the disappear list that must not run on appearing.
TEST_F(AppearEffect, RunsItsListsForTheAppearingObject) {
    CGAppearEffectLevelObject* appear = new CGAppearEffectLevelObject;
    CGEvent* redirected = AddEvent(appear->m_arrOnAppearEvents, u"a", u"var_appear_obj", true);
    CGEvent* plain = AddEvent(appear->m_arrOnAppearEvents, u"b", u"var_appear_obj", false);
    CGEvent* unnamed = AddEvent(appear->m_arrOnAppearEvents, u"c", nullptr, true); // never set: matches
    CGEvent* other = AddEvent(appear->m_arrOnAppearEvents, u"d", u"lamp", true);
    CGEvent* gone = AddEvent(appear->m_arrOnDisappearEvents, u"e", u"var_appear_obj", true);

    CGActiveRectLevelObject* target = new CGActiveRectLevelObject;
    target->SetID(u"key");
    // Neither object is in a frame yet, so there is nothing to send through.
    EXPECT_FALSE(appear->RunEvents(target, true)); // no frame

    // Placing the effect in the templates frame is not enough: RunEvents still fails until that
    // frame has a VM.
    CTestFrame* templates = new CTestFrame;
    templates->AddChild(appear);
    EXPECT_FALSE(appear->RunEvents(target, true)); // a frame without a VM
    CTestVM* vm = new CTestVM;
    templates->SetVM(vm);

    // The target sits in a different frame from the effect, and that scene frame, not the
    // templates frame, is what each sent event carries.
    CTestFrame* scene = new CTestFrame;
    scene->AddChild(target);
    EXPECT_TRUE(appear->RunEvents(target, true));
    // Only the four appear events go out, in list order.
    ASSERT_EQ(vm->m_sent.size(), 4u);
    // Variable events aimed at var_appear_obj, and the unaddressed one, go to the target's ID
    // "key"; the plain event keeps its address even though it names the variable, and "lamp" stays
    // as is.
    const std::u16string loids[] = {u"key", u"var_appear_obj", u"key", u"lamp"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vm->m_sent[i].loid, loids[i]) << i;
        EXPECT_EQ(vm->m_sent[i].frame, scene) << i;
    }
    // Redirected events are clones; the others are sent as stored.
    EXPECT_NE(vm->m_sent[0].event, redirected);
    EXPECT_EQ(vm->m_sent[1].event, plain);
    EXPECT_NE(vm->m_sent[2].event, unnamed);
    EXPECT_EQ(vm->m_sent[3].event, other);
    // The stored events keep their own addresses, because redirection works on the clones checked
    // above.
    EXPECT_EQ(redirected->GetLOID().Compare(u"var_appear_obj"), 0);
    EXPECT_EQ(unnamed->GetLOID().GetLength(), 0);

    vm->m_sent.clear();
    EXPECT_TRUE(appear->RunEvents(target, false)); // the disappear list, once
    ASSERT_EQ(vm->m_sent.size(), 1u);
    EXPECT_EQ(vm->m_sent[0].loid, u"key");
    EXPECT_EQ(gone->GetLOID().Compare(u"var_appear_obj"), 0);

    vm->m_sent.clear();
    // With no target nothing is redirected, so the stored event itself goes out with a null frame.
    EXPECT_TRUE(appear->RunEvents(nullptr, false)); // no target: sent as stored, without a frame
    ASSERT_EQ(vm->m_sent.size(), 1u);
    EXPECT_EQ(vm->m_sent[0].event, gone);
    EXPECT_EQ(vm->m_sent[0].frame, nullptr);

    vm->m_sent.clear();
    // An emptied list still counts as a successful run that sends nothing.
    appear->m_arrOnDisappearEvents.ReleaseAll();
    EXPECT_TRUE(appear->RunEvents(target, false)); // an empty list
    EXPECT_TRUE(vm->m_sent.empty());

    // The test's own references go first; clearing each frame then drops the references it holds
    // to its children before the frame itself is released.
    vm->Release();
    target->Release();
    appear->Release();
    scene->Clear();
    scene->Release();
    templates->Clear();
    templates->Release();
}

TEST_F(AppearEffect, RecordsRoundTrip) {
    CGAppearEffectLevelObject* appear = MakeAppear();
    // The bytes are taken before any round trip, so the state copy can be checked against them
    // later.
    const std::vector<uint8_t> bytes = SaveBytes(appear);
    CGLevelObject* read = LevelRoundTrip(appear);
    auto* copy = dynamic_cast<CGAppearEffectLevelObject*>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetID()), u"appear_default");
    EXPECT_EQ(Names(copy->m_arrOnAppearEvents), (std::vector<std::u16string>{u"glint", u"sound"}));
    EXPECT_EQ(Names(copy->m_arrOnDisappearEvents), (std::vector<std::u16string>{u"puff"}));
    // The variable flag of each address survives the record, not only the names.
    EXPECT_TRUE(copy->m_arrOnAppearEvents.GetAt(0)->IsLOIDVariable());

    // The state record reads back what it writes, into an object that held other events.
    CGLevelObject* state = StateRoundTrip(appear);
    auto* restored = dynamic_cast<CGAppearEffectLevelObject*>(state);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Names(restored->m_arrOnAppearEvents), (std::vector<std::u16string>{u"glint", u"sound"}));
    // Matching names and identical saved bytes show the state read replaced the events the object
    // held before rather than adding to them.
    EXPECT_EQ(SaveBytes(restored), bytes);
    Destroy(state);
    Destroy(read);
    Destroy(appear);
}

TEST_F(AppearEffect, VersionOneFromBytesAndBadInput) {
    CGAppearEffectLevelObject* appear = new CGAppearEffectLevelObject;
    // The base-class part of a record; each hand-built record below starts with it.
    const std::vector<uint8_t> common = BaseBytes(appear);
    CGEvent* event = CGEvent::CreateEvent(EGLEID_CmdEvent);
    event->SetEventName(u"x");
    {
        // A presence word of 0 is an entry without an event.
        CRecordBuilder b;
        // Version 1, then the object ID.
        b.Bytes(common).Int32(1).String(u"appear_old");
        // Appear list of two entries: the first has presence word 0 and no event, the second has
        // presence 1 and a record, so only "x" is read.
        b.Int32(2).Int32(0).Int32(1).Record(*event);
        // A presence word of -1 also reads an event, so presence is not limited to the value 1.
        b.Int32(1).Int32(-1).Record(*event);
        const std::vector<uint8_t> bytes = b.GetBytes();
        auto* old = ReadWholeAs<CGAppearEffectLevelObject>(bytes);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(Names(old->m_arrOnAppearEvents), (std::vector<std::u16string>{u"x"}));
        EXPECT_EQ(Names(old->m_arrOnDisappearEvents), (std::vector<std::u16string>{u"x"}));
        Destroy(old);
    }
    // Cut at every byte, a huge count, an unknown event type, a newer version.
    CGAppearEffectLevelObject* full = MakeAppear();
    const std::vector<uint8_t> bytes = SaveBytes(full);
    // Every truncated prefix of a full record must be refused and leave a log line.
    ExpectEveryCutRefusedWithALogLine(bytes);
    struct SBad {
        const char* what;
        int32_t version;
        int32_t count;
        int32_t typeId;
    };
    // 0x40000000 entries, an event type id of 77 after a presence word of 1, or version 2: each
    // must fail.
    const SBad cases[] = {{"huge count", 1, 0x40000000, 0}, {"unknown type", 1, 1, 77}, {"newer", 2, 0, 0}};
    for (const SBad& c : cases) {
        CRecordBuilder b;
        b.Bytes(common).Int32(c.version).String(u"a").Int32(c.count);
        // Only the unknown-type case writes an entry; the others leave the appear list with no
        // entries written.
        if (c.typeId) b.Int32(1).Int32(c.typeId).Int32(1).Int32(0);
        // The disappear count, 0 in every case.
        b.Int32(0);
        CLogCapture log;
        CGLevelObject* read = ReadBytes(b.GetBytes());
        EXPECT_EQ(read, nullptr) << c.what;
        EXPECT_FALSE(log.lines.empty()) << c.what;
        Destroy(read);
    }
    event->Release();
    Destroy(full);
    Destroy(appear);
}

TEST_F(AppearEffect, PropertiesCloneAndCleanUp) {
    CGLevelObject* created = CGLevelObject::CreateObject(EGLevObjCLSID_AppearEffect);
    ASSERT_NE(created, nullptr);
    // The factory gives class ID 1111 and the default ID "appear_".
    EXPECT_EQ(created->GetClassID(), 1111);
    EXPECT_EQ(std::u16string(created->GetID()), u"appear_");
    EXPECT_EQ(std::u16string(CGLevelObject::GetObjectTypeName(EGLevObjCLSID_AppearEffect)), u"Appear Effect");
    Destroy(created);

    CGAppearEffectLevelObject* appear = MakeAppear();
    // 44 properties in all; index 40 is the appear list.
    EXPECT_EQ(appear->GetParamCount(), 44);
    EXPECT_EQ(std::u16string(appear->GetParamName(40)), u"m_arrOnAppearEvents");
    CEditParamValue value;
    ASSERT_TRUE(appear->GetParam(u"str_object_help", value));
    const std::u16string help = value.m_strValue.GetText();
    // The help text names var_appear_obj and ends with this object's ID: the last 14 characters
    // are exactly "appear_default".
    EXPECT_NE(help.find(u"var_appear_obj.\n Имя"), std::u16string::npos);
    EXPECT_EQ(help.substr(help.size() - 14), u"appear_default");
    // The help text is read-only: setting it is refused.
    EXPECT_FALSE(appear->SetParam(u"str_object_help", value));
    EXPECT_EQ(appear->GetArraySize(u"m_arrOnAppearEvents"), 2);
    // Kind 12 is accepted and returns the new index 1, after the single existing disappear event.
    EXPECT_EQ(appear->AddArrayElementOfKind(u"m_arrOnDisappearEvents", 12), 1);
    // The list reports 25 kinds, so kind 25 falls outside 0 to 24 and gets a negative result.
    EXPECT_LT(appear->AddArrayElementOfKind(u"m_arrOnDisappearEvents", 25), 0);
    EXPECT_EQ(appear->GetArrayKindCount(u"m_arrOnDisappearEvents"), 25);
    // Removes the element just added, leaving one disappear event again.
    EXPECT_TRUE(appear->RemoveArrayElement(u"m_arrOnDisappearEvents", 1));

    // The clone's ID gains "_clone"; its lists have the same names but hold separate event
    // objects.
    CGAppearEffectLevelObject* clone = appear->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"appear_default_clone");
    EXPECT_EQ(Names(clone->m_arrOnAppearEvents), Names(appear->m_arrOnAppearEvents));
    EXPECT_EQ(Names(clone->m_arrOnDisappearEvents), Names(appear->m_arrOnDisappearEvents));
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_NE(clone->m_arrOnAppearEvents.GetAt(i), appear->m_arrOnAppearEvents.GetAt(i));

    // Clean-up empties both lists and keeps the ID.
    clone->CleanUp();
    EXPECT_EQ(clone->m_arrOnAppearEvents.GetCount(), 0u);
    EXPECT_EQ(clone->m_arrOnDisappearEvents.GetCount(), 0u);
    EXPECT_EQ(std::u16string(clone->GetID()), u"appear_default_clone");
    Destroy(clone);
    Destroy(appear);
}
