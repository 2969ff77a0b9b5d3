// Events handled by the base and the container, and running event arrays through the VM.
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_objects.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/container_level_object.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"

#include <gtest/gtest.h>

using namespace DI20;
using namespace objects_test;

namespace {

// Casts the factory's base pointer to T without checking it, so the type ID passed must be the one
// that creates a T.
template <class T>
T* MakeEvent(int32_t type) {
    return static_cast<T*>(CGEvent::CreateEvent(type));
}

} // namespace

// A logic event only changes flag bits that are in the object's available mask. HandleEvent still
// returns true and marks the event processed when nothing changes.
TEST(LevelObjectEvents, LogicEventRespectsTheAvailableMask) {
    CGLevelObject* object = new CGLevelObject;
    CGLogicEvent* logic = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent);
    // A fresh object does not have Click in its available mask, so this set request is ignored.
    logic->m_nOn = EGLevObjFlags_Click; // not available
    EXPECT_TRUE(object->HandleEvent(logic));
    EXPECT_EQ(object->m_nFlags, 0u);
    EXPECT_TRUE(logic->IsProcessed());

    // Making it available and switching it on in one event.
    logic->m_nAvailableOn = EGLevObjFlags_Click;
    // The same event now also carries AvailableOn. Click ends up set in this one call, so the
    // available mask is updated before m_nOn is applied.
    object->HandleEvent(logic);
    EXPECT_EQ(object->m_nFlags, static_cast<uint32_t>(EGLevObjFlags_Click));

    // Bits that stop being available are dropped.
    logic->m_nOn = 0;
    logic->m_nAvailableOn = 0;
    // No Off bit is asked for, yet the flag drops because Click leaves the available mask. What is
    // left of the mask is the 6 checked below.
    logic->m_nAvailableOff = EGLevObjFlags_Click;
    object->HandleEvent(logic);
    EXPECT_EQ(object->m_nFlags, 0u);
    EXPECT_EQ(object->m_nAvailableFlags, 6u);
    // Events and objects are reference counted, and the test gives back its own references.
    logic->Release();
    object->Release();
}

// The appear event's m_nOn is applied to the flags like a logic event's. This object has no frame;
// the last test in this file covers the effect lookup that a frame with a VM adds.
TEST(LevelObjectEvents, AppearEventAppliesItsFlagPart) {
    CGLevelObject* object = new CGLevelObject;
    CGAppearLOEvent* appear = MakeEvent<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    appear->m_nOn = EGLevObjFlags_Visible;
    object->HandleEvent(appear);
    EXPECT_EQ(object->m_nFlags, static_cast<uint32_t>(EGLevObjFlags_Visible));
    EXPECT_TRUE(appear->IsProcessed());
    appear->Release();
    object->Release();
}

// Command 0 replaces and command 1 adds, only for the fields named in m_nFieldMask. Worked
// examples: position (1, 2, 3) + (10, 20, 30) = (11, 22, 33); scale (1, 1, 1) + (1, 1, 0) = (2, 2,
// 1); angle 0.5 + 0.25 = 0.75; vibro 1 + 2 = 3. Command 2 with every listed field in its mask
// changes nothing.
TEST(LevelObjectEvents, MoveSetAndAdd) {
    struct SCase {
        const char* what;
        int32_t cmd;
        int32_t mask;
        CGVec3 wantPos;
        CGVec3 wantScale;
        float wantAngle;
        float wantVibro;
    };
    // Start: pos (1, 2, 3), scale (1, 1, 1), angle 0.5, vibro 1; event: pos (10, 20, 30),
    // scale (1, 1, 0), angle 0.25, vibro 2.
    const SCase cases[] = {
        {"set pos", 0, EGMF_Pos, {10, 20, 30}, {1, 1, 1}, 0.5f, 1.0f},
        {"add pos", 1, EGMF_Pos, {11, 22, 33}, {1, 1, 1}, 0.5f, 1.0f},
        {"set scale", 0, EGMF_Scale, {1, 2, 3}, {1, 1, 0}, 0.5f, 1.0f},
        {"add scale", 1, EGMF_Scale, {1, 2, 3}, {2, 2, 1}, 0.5f, 1.0f},
        {"set angle", 0, EGMF_AngleZ, {1, 2, 3}, {1, 1, 1}, 0.25f, 1.0f},
        {"add angle", 1, EGMF_AngleZ, {1, 2, 3}, {1, 1, 1}, 0.75f, 1.0f},
        {"set vibro", 0, EGMF_VibroTime, {1, 2, 3}, {1, 1, 1}, 0.5f, 2.0f},
        {"add vibro", 1, EGMF_VibroTime, {1, 2, 3}, {1, 1, 1}, 0.5f, 3.0f},
        {"other command", 2, 0xF, {1, 2, 3}, {1, 1, 1}, 0.5f, 1.0f},
    };
    // Each case gets a fresh container, so results from one case cannot carry into the next.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CGContainerLevelObject* box = new CGContainerLevelObject;
        // Scale is never set here, yet every case expects (1, 1, 1) where scale is untouched, so a
        // new container starts at unit scale.
        box->SetPos(1, 2, 3);
        box->SetAngleZ(0.5f);
        box->m_fVibroTime = 1.0f;
        CGMoveEvent* move = MakeEvent<CGMoveEvent>(EGLEID_MoveEvent);
        move->m_nCmdID = c.cmd;
        move->m_nFieldMask = c.mask;
        move->m_vPos = CGVec3{10, 20, 30};
        move->m_vScale = CGVec3{1, 1, 0};
        move->m_fAngleZ = 0.25f;
        move->m_fVibroTime = 2.0f;
        box->HandleEvent(move);
        // The event counts as processed even for the unknown command that changes nothing.
        EXPECT_TRUE(move->IsProcessed());
        EXPECT_FLOAT_EQ(box->m_vPos.x, c.wantPos.x);
        EXPECT_FLOAT_EQ(box->m_vPos.y, c.wantPos.y);
        EXPECT_FLOAT_EQ(box->m_vPos.z, c.wantPos.z);
        EXPECT_FLOAT_EQ(box->m_vScale.x, c.wantScale.x);
        EXPECT_FLOAT_EQ(box->m_vScale.y, c.wantScale.y);
        EXPECT_FLOAT_EQ(box->m_vScale.z, c.wantScale.z);
        EXPECT_FLOAT_EQ(box->m_fAngleZ, c.wantAngle);
        EXPECT_FLOAT_EQ(box->m_fVibroTime, c.wantVibro);
        move->Release();
        Destroy(box);
    }
}

// A move event with an empty field mask and m_blSortByZ set, sent to a child, reorders that
// child's parent container with the largest Z first. If the parent is a frame, the frame's sort is
// asked for instead.
TEST(LevelObjectEvents, MoveSortByZSortsTheParentDescending) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    const float depths[] = {1.0f, 5.0f, 3.0f};
    for (float z : depths) {
        CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
        rect->SetPos(0, 0, z);
        // The test drops its reference right after adding, so the container's own reference keeps
        // each child alive.
        box->AddChild(rect);
        rect->Release();
    }
    // GetChild hands back a reference the caller must release; this one is released at the end of
    // the test.
    CGLevelObject* first = box->GetChild(0);
    CGMoveEvent* move = MakeEvent<CGMoveEvent>(EGLEID_MoveEvent);
    // With no fields selected, the only effect of the event is the sort.
    move->m_nFieldMask = 0;
    move->m_blSortByZ = true;
    // The event goes to the child, not the container, and still sorts the container.
    first->HandleEvent(move);
    const float want[] = {5.0f, 3.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i) {
        CGLevelObject* child = box->GetChild(i);
        // Children added at depths 1, 5 and 3 are expected in the order 5, 3, 1.
        EXPECT_FLOAT_EQ(child->GetRealZ(), want[i]);
        child->Release();
    }
    // Without a container the frame is asked.
    CTestFrame* frame = new CTestFrame;
    CGActiveRectLevelObject* loose = new CGActiveRectLevelObject;
    frame->AddChild(loose);
    loose->HandleEvent(move);
    // The frame stub records one entry per sort request, holding the flag it was called with.
    ASSERT_EQ(frame->m_sorts.size(), 1u);
    EXPECT_FALSE(frame->m_sorts[0]);
    loose->Release();
    frame->Clear();
    frame->Release();
    move->Release();
    first->Release();
    Destroy(box);
}

// OpSetIfEmpty writes a string only where the object's string is still empty. The cursor "keep"
// stays, while the empty enable sound becomes "ding". The inventory category is written either
// way. The object has no frame here.
TEST(LevelObjectEvents, ChangeProperty) {
    CGLevelObject* object = new CGLevelObject;
    object->SetMouseCur(u"keep");
    CGChangePropertyEvent* change = MakeEvent<CGChangePropertyEvent>(EGLEID_ChangePropertyEvent);
    change->m_nCmdID = CGChangePropertyEvent::OpSetIfEmpty;
    change->m_nFieldMask = EGCPF_MouseCur | EGCPF_EnableSound | EGCPF_InventoryCategory;
    change->m_strMouseCur.Assign(u"new");
    change->m_strEnableSound.Assign(u"ding");
    change->m_nInventoryCategory = 5;
    object->HandleEvent(change);
    EXPECT_TRUE(change->IsProcessed());
    EXPECT_EQ(object->GetMouseCur().Compare(u"keep"), 0);
    EXPECT_EQ(object->GetEnableSound().Compare(u"ding"), 0);
    EXPECT_EQ(object->m_nInventoryCategory, 5);
    EXPECT_EQ(object->m_strInitialPosFramePath.GetLength(), 0); // no path capture

    // OpSet overwrites a string that is already set.
    change->m_nCmdID = CGChangePropertyEvent::OpSet;
    object->HandleEvent(change);
    EXPECT_EQ(object->GetMouseCur().Compare(u"new"), 0);

    // For the unknown command 7 the strings are left alone, but the category still becomes 2. So
    // the category is applied outside the per-command choice.
    change->m_nCmdID = 7;
    change->m_nInventoryCategory = 2;
    change->m_strMouseCur.Assign(u"other");
    object->HandleEvent(change);
    EXPECT_EQ(object->GetMouseCur().Compare(u"new"), 0);
    EXPECT_EQ(object->m_nInventoryCategory, 2);
    change->Release();
    object->Release();
}

// For these event types the base returns false and leaves the event unprocessed. A null event also
// returns false.
TEST(LevelObjectEvents, OtherTypesStayUnprocessed) {
    CGLevelObject* object = new CGLevelObject;
    for (int32_t type : {EGLEID_CmdEvent, EGLEID_SoundEvent, EGLEID_CounterEvent, EGLEID_ShowDialogEvent}) {
        CGEvent* event = CGEvent::CreateEvent(type);
        EXPECT_FALSE(object->HandleEvent(event));
        EXPECT_FALSE(event->IsProcessed()) << type;
        event->Release();
    }
    EXPECT_FALSE(object->HandleEvent(nullptr));
    object->Release();
}

// The container passes the logic event on to its child, which gets the Enable bit.
TEST(LevelObjectEvents, ContainerPassesEventsToItsChildren) {
    CGContainerLevelObject* box = new CGContainerLevelObject;
    CGLevelObject* child = new CGLevelObject;
    box->AddChild(child);
    CGLogicEvent* logic = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent);
    logic->m_nOn = EGLevObjFlags_Enable;
    box->HandleEvent(logic);
    EXPECT_TRUE(child->m_nFlags & EGLevObjFlags_Enable);
    logic->Release();
    // The test still holds the reference it created the child with, separate from the container's.
    child->Release();
    Destroy(box);
}

// ExecEvents needs the object to sit in a frame that has a VM. It sends every event in the array
// to that VM with the frame. An event marked EGEH_CurrentObject has its LOID overwritten with the
// object's ID, and the event keeps that ID after the call.
TEST(LevelObjectEvents, ExecEventsNeedsAFrameAndVM) {
    CGEventArray* events = new CGEventArray;
    CGEvent* plain = CGEvent::CreateEvent(EGLEID_CmdEvent);
    plain->SetLOID(u"other");
    CGEvent* current = CGEvent::CreateEvent(EGLEID_CmdEvent);
    current->SetEventHandler(EGEH_CurrentObject);
    current->SetLOID(u"placeholder");
    events->Append(plain);
    events->Append(current);

    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetID(u"lamp");
    // Without a frame the call fails before any rewrite, so the placeholder LOID is untouched.
    EXPECT_FALSE(rect->ExecEvents(events));
    EXPECT_EQ(current->GetLOID().Compare(u"placeholder"), 0);

    CTestFrame* frame = new CTestFrame;
    frame->AddChild(rect);
    EXPECT_FALSE(rect->ExecEvents(events)); // a frame without a VM

    CTestVM* vm = new CTestVM;
    frame->SetVM(vm);
    // Both events reach the VM in array order. The plain event keeps its own LOID "other", while
    // the current-object event carries "lamp".
    EXPECT_TRUE(rect->ExecEvents(events));
    ASSERT_EQ(vm->m_sent.size(), 2u);
    EXPECT_EQ(vm->m_sent[0].event, plain);
    EXPECT_EQ(vm->m_sent[0].loid, u"other");
    EXPECT_EQ(vm->m_sent[1].loid, u"lamp");
    EXPECT_EQ(vm->m_sent[0].frame, frame);
    EXPECT_EQ(vm->m_sent[1].frame, frame);
    EXPECT_EQ(current->GetLOID().Compare(u"lamp"), 0); // kept

    vm->Release();
    plain->Release();
    current->Release();
    events->Release();
    rect->Release();
    frame->Clear();
    frame->Release();
}

// UpdateMouseCursor sets the frame's cursor and returns true only when the object is in a frame
// and has ChangeMouseCursor set. An enabled object uses its normal cursor; a disabled one uses the
// disabled cursor.
TEST(LevelObjectEvents, MouseCursorChoice) {
    CTestFrame* frame = new CTestFrame;
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetMouseCur(u"hand");
    // Outside a frame there is no cursor to set, so the call returns false.
    EXPECT_FALSE(rect->UpdateMouseCursor(0, 0, 0));
    frame->AddChild(rect);
    EXPECT_FALSE(rect->UpdateMouseCursor(0, 0, 0)); // without ChangeMouseCursor
    rect->m_nFlags |= EGLevObjFlags_ChangeMouseCursor;
    EXPECT_TRUE(rect->UpdateMouseCursor(0, 0, 0));
    EXPECT_EQ(frame->m_strCursor, u"hand");
    // Once Enable is cleared the disabled cursor applies. It is still empty here, so nothing is
    // set and the call returns false.
    rect->m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_Enable);
    EXPECT_FALSE(rect->UpdateMouseCursor(0, 0, 0));
    rect->SetMouseCurDisable(u"no");
    EXPECT_TRUE(rect->UpdateMouseCursor(0, 0, 0));
    EXPECT_EQ(frame->m_strCursor, u"no");
    rect->Release();
    frame->Clear();
    frame->Release();
}

// The single output variable name is "OnSetObjToCursor_" followed by the object's ID.
TEST(LevelObjectEvents, OutputNamesCategoryAndCopy) {
    CTestFrame* frame = new CTestFrame;
    frame->SetID(u"scene");
    CGActiveRectLevelObject* rect = new CGActiveRectLevelObject;
    rect->SetID(u"key");
    CGStringArray names;
    EXPECT_TRUE(rect->GetOutputVarNames(names));
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names.GetAt(0)->Compare(u"OnSetObjToCursor_key"), 0);

    // Categories 5 and 6 capture the frame's path and the position.
    frame->AddChild(rect);
    rect->SetPos(7, 8, 9);
    // Setting InventoryItems does not record a frame path. InitialPlaceItems records the frame ID
    // plus a backslash, and the position (7, 8, 9) at that moment.
    rect->SetInventoryCategory(EGLevObjInventoryCategory_InventoryItems);
    EXPECT_EQ(rect->m_strInitialPosFramePath.GetLength(), 0);
    rect->SetInventoryCategory(EGLevObjInventoryCategory_InitialPlaceItems);
    EXPECT_EQ(rect->m_strInitialPosFramePath.Compare(u"scene\\"), 0);
    EXPECT_FLOAT_EQ(rect->GetInitialPos().y, 8.0f);
    rect->SetPos(0, 0, 0);
    // MoveToInitialPos puts back the position recorded when the category was set.
    rect->MoveToInitialPos();
    EXPECT_FLOAT_EQ(rect->m_vPos.x, 7.0f);

    // CopyFrom clones the source's event arrays and keeps its own where the source has none.
    rect->SetOnClickEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray).Get());
    CGEvent* event = CGEvent::CreateEvent(EGLEID_LogicEvent);
    rect->PeekOnClickEvents()->Append(event);
    // The array holds its own reference, so the event survives this release.
    event->Release();
    CGActiveRectLevelObject* copy = new CGActiveRectLevelObject;
    copy->SetOnDropFromCursorEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray).Get());
    // CopyFrom leaves m_nUserExecFlags alone but copies the inventory category and the recorded
    // frame path.
    copy->m_nUserExecFlags = 3;
    copy->CopyFrom(rect);
    ASSERT_NE(copy->PeekOnClickEvents(), nullptr);
    ASSERT_EQ(copy->PeekOnClickEvents()->GetCount(), 1);
    // The copied array holds different event objects, so CopyFrom clones the events and does not
    // share them.
    EXPECT_NE(copy->PeekOnClickEvents()->GetAt(0), rect->PeekOnClickEvents()->GetAt(0));
    EXPECT_NE(copy->PeekOnDropFromCursorEvents(), nullptr);
    EXPECT_EQ(copy->m_nUserExecFlags, 3);
    EXPECT_EQ(copy->m_nInventoryCategory, EGLevObjInventoryCategory_InitialPlaceItems);
    EXPECT_EQ(copy->m_strInitialPosFramePath.Compare(u"scene\\"), 0);
    Destroy(copy);
    rect->Release();
    frame->Clear();
    frame->Release();
}

// In a frame with a VM, an appear event asks the VM for a system object of class
// EGLevObjCLSID_AppearEffect, address mode 0, named "appear_default". A null answer does not stop
// the flag change or the processed mark.
TEST(LevelObjectEvents, AppearEventLooksTheEffectUpThroughTheVM) {
    class CLookupVM : public CTestVM {
    public:
        CGLevelObject* FindSystemObject(int32_t classId, int32_t addrMode, const char16_t* name) override {
            m_nClassId = classId;
            m_nAddrMode = addrMode;
            // A null name is recorded as an empty string, so the check below can tell it apart
            // from no call.
            m_strName = name ? name : u"";
            return nullptr;
        }
        int32_t m_nClassId = -1;
        int32_t m_nAddrMode = -1;
        std::u16string m_strName;
    };
    CTestFrame* frame = new CTestFrame;
    CLookupVM* vm = new CLookupVM;
    frame->SetVM(vm);
    CGLevelObject* object = new CGLevelObject;
    frame->AddChild(object);
    CGAppearLOEvent* appear = MakeEvent<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    appear->m_nOn = EGLevObjFlags_Visible;
    object->HandleEvent(appear);
    EXPECT_EQ(vm->m_nClassId, EGLevObjCLSID_AppearEffect);
    EXPECT_EQ(vm->m_nAddrMode, 0);
    EXPECT_EQ(vm->m_strName, u"appear_default");
    EXPECT_TRUE(appear->IsProcessed());
    EXPECT_TRUE(object->m_nFlags & EGLevObjFlags_Visible);
    appear->Release();
    object->Release();
    vm->Release();
    frame->Clear();
    frame->Release();
}
