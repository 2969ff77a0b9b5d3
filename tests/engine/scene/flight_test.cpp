// Flights of the logic VM through replace events: the flight itself, its phases, the events it
// sends, the drop that settles the replaced and the new object, silhouette counters and the
// look-ups of the replace parameters and of the objects. Ticks of fixed length through the level.
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/replace_handler.h"
#include "tests/engine/scene/flight_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace DI20;
using flighttest::CFlightTest;
using flighttest::CFlyRect;
using sampledata::MakeEvent;

// Drives replace and add-to-inventory flights through the logic VM with the fixture's helpers and
// checks what each flight does to the scene. A test places rectangles in the current frame or the
// root, sends a flight event, then moves time on with Tick, RunFlights or PrepareForSave.
// PrepareForSave leaves no handler running, as the exec-type test checks. Each test then reads the
// handler's state, object flags, positions and the order of a frame's children. Objects reached by
// the phase events append their id and the handler index the event carries to the journal, so its
// order shows which phase ran when. Frames outlive a test's cases, so each case empties what it
// added before the next one starts.
TEST_F(CFlightTest, FlightEasesLandsAndSettlesTheTarget) {
    struct Case {
        bool sine;
        float half; // x after a third of the flight
    };
    // Gem and slot stand 300 by 400 apart. With linear easing a third of the time covers a third
    // of the way: x = 300 / 3 = 100, and y = 400 / 3 ≈ 133.33. The sine case is expected halfway
    // after the same third, at x = 150 and y = 200. The y check reuses x times 4/3, so both cases
    // must stay on the straight line to the slot.
    for (const Case c : {Case{true, 150.0f}, Case{false, 100.0f}}) {
        SCOPED_TRACE(c.sine);
        params->m_blFlySin = c.sine;
        CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        CFlyRect* slot = AddRect(*cur, u"slot", 300.0f, 400.0f);
        // The icon starts hidden, so showing it at the drop is the handler's doing.
        CFlyRect* icon = AddRect(*cur, u"icon", 300.0f, 400.0f, false);
        // The slot is deleted at the drop, and this reference keeps it alive so Visible(slot) can
        // still be read afterwards.
        TRefPtr<CGLevelObject> slotRef(slot);
        auto e = Replace(u"gem", u"slot", u"icon");
        // Without delete-fly the gem stays in the frame after landing, which the checks at the end
        // rely on.
        e->m_blDelFlyLO = false;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_FALSE(vm->CanSave());
        // While it flies, the gem can be neither clicked nor enabled, and the clickable flag only
        // comes back at the drop.
        EXPECT_EQ(gem->m_nFlags & (EGLevObjFlags_Click | EGLevObjFlags_Enable), 0u);
        EXPECT_FALSE(gem->IsDrawable()); // the VM layer draws it now, not its frame
        EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, 1.0f);
        Tick(1.0f / 3.0f);
        CGVec3 pos;
        gem->GetPos(pos);
        EXPECT_NEAR(pos.x, c.half, 0.01f);
        EXPECT_NEAR(pos.y, c.half * 4.0f / 3.0f, 0.01f);
        Tick(1.0f / 3.0f);
        // The three ticks add up to about 1.17 s, past the end of the flight, so the handler is
        // expected to be in its drop phase by now.
        Tick(0.5f);
        EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Drop);
        EXPECT_FALSE(Visible(slot));
        EXPECT_TRUE(Visible(icon));
        EXPECT_EQ(cur->IndexOfChild(slot), -1); // deleted with delete-replaced
        EXPECT_NE(gem->m_nFlags & EGLevObjFlags_Click, 0u);
        // It vanishes where it landed: hidden, fading out.
        EXPECT_FALSE(Visible(gem));
        EXPECT_NE(gem->m_nFlags & EGLevObjFlags_AlphaFadeOut, 0u);
        // After 1 s more the handler still runs, and after 0.6 s more it is gone. So the fade that
        // follows the drop lasts longer than 1 s and at most 1.6 s.
        Tick(1.0f);
        EXPECT_EQ(vm->GetSysHandlerCount(), 1);
        Tick(0.6f);
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        EXPECT_EQ(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
        EXPECT_GE(cur->IndexOfChild(gem), 0); // without delete-fly it stays
        EXPECT_TRUE(vm->CanSave());
        // The frame is cleared so that the second case starts from the same three objects.
        Empty(*cur);
    }
}

TEST_F(CFlightTest, PhasesFollowTheReplaceParameters) {
    // These two rectangles receive the fly and drop events and log them to the journal. They stay
    // for every case, while gem and slot are removed at the end of each case.
    for (const char16_t* id : {u"pf", u"pd"})
        AddRect(*cur, id, 0.0f, 0.0f);
    Append(params->m_arrOnFlyEvents, u"pf");
    Append(params->m_arrOnDropEvents, u"pd");
    struct Case {
        const char* name;
        bool scale;
        bool fly;
        float targetX;
        int32_t firstState;
        int32_t ticksToDrop; // ticks of 0.05 s after the pulse
        std::vector<std::u16string> events;
    };
    // The scale and fly switches choose the first phase. "neither" goes straight to the drop and
    // sends no fly event, even though the slot stands 100 away. A target on the gem's own spot
    // still enters the fly phase and needs one tick to leave it. A distance of 110 takes five
    // ticks of 0.05 s.
    const Case cases[] = {
        {"neither", false, false, 100.0f, CGReplaceHandler::State_Drop, 0, {u"pd@0"}},
        {"pulse only", true, false, 100.0f, CGReplaceHandler::State_Scale, 0, {u"pd@0"}},
        {"start on the target", false, true, 0.0f, CGReplaceHandler::State_Fly, 1, {u"pf@0", u"pd@0"}},
        {"fly only", false, true, 110.0f, CGReplaceHandler::State_Fly, 5, {u"pf@0", u"pd@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params->m_blScale = c.scale;
        params->m_blFly = c.fly;
        CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        CFlyRect* slot = AddRect(*cur, u"slot", c.targetX, 0.0f);
        auto e = Replace(u"gem", u"slot", u"");
        e->m_blDelFlyLO = false;
        e->m_blDelReplacedLO = false;
        journal.clear();
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_EQ(Handler()->GetState(), c.firstState);
        int ticks = 0;
        // Each loop is capped at 100 ticks so a phase that never ends fails the expectations
        // instead of hanging the test.
        while (Handler()->GetState() == CGReplaceHandler::State_Scale && ticks < 100) {
            Tick(0.05f);
            ++ticks;
        }
        if (c.scale) {
            EXPECT_GT(ticks, 1); // the pulse takes its time
        }
        ticks = 0;
        while (Handler()->GetState() == CGReplaceHandler::State_Fly && ticks < 100) {
            Tick(0.05f);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticksToDrop);
        EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Drop);
        EXPECT_EQ(journal, c.events);
        EXPECT_FALSE(Visible(slot));
        CGVec3 pos;
        gem->GetPos(pos);
        // It lands after its last step toward the target; without the flight, where it stood.
        if (c.fly) {
            EXPECT_GE(pos.x, 0.9f * c.targetX);
            EXPECT_LE(pos.x, c.targetX);
        } else {
            EXPECT_FLOAT_EQ(pos.x, 0.0f);
        }
        EXPECT_FALSE(Visible(gem));
        // RunFlights finishes the drop phase so the handler is gone before the objects are
        // removed.
        RunFlights();
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        cur->RemoveChild(gem);
        cur->RemoveChild(slot);
    }
}

TEST_F(CFlightTest, PulseThenTurningScaledFlight) {
    params->m_blScale = true;
    // The slot is at (60, 80), which is 100 away. At 100 units per second the flight lasts exactly
    // 1 s.
    params->m_fFlyingSpeed = 100.0f; // one second for the distance below
    params->m_fAngleSpeed = 10.0f;
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    CFlyRect* slot = AddRect(*cur, u"slot", 60.0f, 80.0f);
    // The slot is given a 64 by 64 active rectangle centred on its position.
    slot->m_rcActiveRect = CGRect{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    auto e = Replace(u"gem", u"slot", u"");
    e->m_blRotateFlyLO = true;
    ASSERT_TRUE(Send(e.Get()));
    EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Scale);
    // During the pulse the gem carries the scale-fade-out flag.
    EXPECT_NE(gem->m_nFlags & EGLevObjFlags_ScaleFadeOut, 0u);
    int ticks = 0;
    while (Handler()->GetState() == CGReplaceHandler::State_Scale && ticks < 100) {
        Tick(0.05f);
        ++ticks;
    }
    ASSERT_EQ(Handler()->GetState(), CGReplaceHandler::State_Fly);
    CGVec3 pos;
    gem->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 0.0f); // the pulse does not move it
    EXPECT_NE(gem->m_nFlags & EGLevObjFlags_Visible, 0u);
    std::vector<float> turns;
    float last = 0.0f;
    // Nine ticks of 0.1 s record how far the gem turns in each tick. Three ticks in, 0.3 s into
    // the one-second flight, its scale is checked against the sine growth.
    for (int i = 0; i < 9; ++i) {
        Tick(0.1f);
        turns.push_back(gem->angle - last);
        last = gem->angle;
        if (i == 2) {
            EXPECT_NEAR(gem->scale, 1.0f + std::sin(0.3f * 1.5707964f), 1e-4f); // toward scale 2
        }
    }
    // The turn rate ramps up and then down again. The fifth tick, around mid-flight, turns at the
    // full angle speed: 0.1 s times 10 = 1.0. The first and the last ticks turn less than that.
    EXPECT_LT(turns.front(), turns[4]);
    EXPECT_LT(turns.back(), turns[4]);
    EXPECT_NEAR(turns[4], 0.1f * 10.0f, 1e-4f);
    // The total reaches 1.1 s, past the one-second flight, so the gem has landed.
    Tick(0.2f);
    EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Drop);
    // PrepareForSave ends the remaining drop so the fixture is left without a running handler.
    vm->PrepareForSave();
}

TEST_F(CFlightTest, StartFlyAndDropEventsFollowTheExecTypes) {
    for (const char16_t* id : {u"ps", u"pf", u"pd", u"es", u"ef", u"ed"})
        AddRect(*cur, id, 0.0f, 0.0f);
    Append(params->m_arrOnStartEvents, u"ps");
    Append(params->m_arrOnFlyEvents, u"pf");
    Append(params->m_arrOnDropEvents, u"pd");
    struct Case {
        int32_t exec;
        std::vector<std::u16string> order;
    };
    // Only the three parameter events are wired up, so each list shows which source an exec type
    // draws on. NotExecute uses the parameters alone, and ReplaceEvents uses the event's own lists
    // alone. With AddEvents both run: the event's own events come before the parameters' for fly
    // and drop, but after them for start.
    const Case cases[] = {
        // The flight is entered before the start events run.
        {EGEE_NotExecute, {u"pf@0", u"ps@0", u"pd@0"}},
        {EGEE_AddEvents, {u"ef@0", u"pf@0", u"ps@0", u"es@0", u"ed@0", u"pd@0"}},
        {EGEE_ReplaceEvents, {u"ef@0", u"es@0", u"ed@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        AddRect(*cur, u"gem", 0.0f, 0.0f);
        AddRect(*cur, u"slot", 10.0f, 0.0f);
        auto e = Replace(u"gem", u"slot", u"");
        // One chained assignment gives the start, fly and drop phases the same exec type.
        e->m_nOnStartEventExec = e->m_nOnFlyEventExec = e->m_nOnDropEventExec = c.exec;
        Append(e->m_arrOnStartEventsExt, u"es");
        Append(e->m_arrOnFlyEventsExt, u"ef");
        Append(e->m_arrOnDropEventsExt, u"ed");
        journal.clear();
        ASSERT_TRUE(Send(e.Get()));
        // The whole flight, start to drop, runs inside PrepareForSave. No tick is needed, and the
        // journal holds every phase.
        vm->PrepareForSave();
        EXPECT_EQ(journal, c.order);
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    }
}

TEST_F(CFlightTest, HandlerAddressedEventsReachTheObjectsEachFlightCarries) {
    // Without the pulse, Send could enter the fly phase and send its events before the test hands
    // each flight its extra object.
    params->m_blScale = true; // the pulse leaves time to hand the flights their objects
    struct Case {
        const char* phase;
        TRefArray<CGEvent>* list;
    };
    for (const Case& c : {Case{"fly", &params->m_arrOnFlyEvents}, Case{"drop", &params->m_arrOnDropEvents}}) {
        SCOPED_TRACE(c.phase);
        // The note is addressed to a logic VM handler rather than to a scene object. The bystander
        // in the frame must therefore never log it.
        auto* note = Note(u"");
        note->SetFrameAddr(EGEFA_LVMHandler);
        note->SetLVMHandlerIndex(5); // each flight stamps its own index before sending
        c.list->AppendRef(note);
        // The list keeps the note, so the test drops its own reference.
        note->Release();
        AddRect(*cur, u"bystander", 0.0f, 0.0f);
        for (const char16_t* id : {u"gem0", u"gem1"})
            AddRect(*cur, id, 0.0f, 0.0f);
        AddRect(*cur, u"slot0", 100.0f, 0.0f);
        AddRect(*cur, u"slot1", 0.0f, 100.0f);
        ASSERT_TRUE(Send(Replace(u"gem0", u"slot0", u"").Get()));
        ASSERT_TRUE(Send(Replace(u"gem1", u"slot1", u"").Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 2);
        const char16_t* carried[] = {u"carried0", u"carried1"};
        for (int32_t i = 0; i < 2; ++i) {
            auto* rect = new CFlyRect();
            rect->SetID(carried[i]);
            // Each handler gets its own carried object. The test then releases its reference, and
            // the journal below shows the carried objects still receive events.
            EXPECT_TRUE(Handler(i)->AddObject(rect));
            rect->Release();
        }
        journal.clear();
        RunFlights();
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        // The two flights may deliver in either order, so the journal is sorted. Each carried
        // object must log only its own flight's index.
        std::sort(journal.begin(), journal.end());
        EXPECT_EQ(journal, (std::vector<std::u16string>{u"carried0@0", u"carried1@1"}));
        // The note is cleared from the shared parameter list so the next phase's case starts
        // without it.
        c.list->ReleaseAll();
        Empty(*cur);
    }
}

TEST_F(CFlightTest, DropSettlesTheReplacedAndTheNewObject) {
    struct Case {
        const char* name;
        const char16_t* replaced;
        const char16_t* fresh;
        bool iconInRoot;
        bool iconVisible;
        bool delReplaced;
        std::vector<std::u16string> order; // the current frame afterwards
        bool slotVisible;                  // when it is still there
        bool iconShown;
    };
    // Before: gem (flying), slot, x and, in the current frame or the inventory, icon.
    const Case cases[] = {
        // The new object takes the replaced one's place in their parent.
        {"shared parent", u"slot", u"icon", false, false, true, {u"icon", u"x"}, false, true},
        {"replaced kept", u"slot", u"icon", false, false, false, {u"icon", u"x", u"slot"}, false, true},
        {"new already shown", u"slot", u"icon", false, true, true, {u"x", u"icon"}, false, true},
        {"new in another parent", u"slot", u"icon", true, false, true, {u"x"}, false, true},
        {"replaced is the new", u"icon", u"icon", false, true, false, {u"slot", u"x", u"icon"}, true, true},
        {"no new object", u"slot", u"nothing", false, false, true, {u"x", u"icon"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddRect(*cur, u"gem", 0.0f, 0.0f);
        AddRect(*cur, u"slot", 10.0f, 0.0f);
        AddRect(*cur, u"x", 20.0f, 0.0f);
        CFlyRect* icon = AddRect(c.iconInRoot ? *root : *cur, u"icon", 30.0f, 0.0f, c.iconVisible);
        // Holds the icon so its visibility can be read even in a case where it leaves the frame.
        TRefPtr<CGLevelObject> iconRef(icon);
        auto e = Replace(u"gem", c.replaced, c.fresh);
        e->m_blDelReplacedLO = c.delReplaced;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        // PrepareForSave runs the flight to its end, so the order and visibility below are final.
        vm->PrepareForSave();
        EXPECT_EQ(Order(*cur), c.order);
        EXPECT_EQ(Visible(icon), c.iconShown);
        // FindChild hands back a reference the caller must release, and it returns null once the
        // slot has been deleted.
        if (CGLevelObject* slot = cur->FindChild(u"slot")) {
            EXPECT_EQ(Visible(slot), c.slotVisible);
            slot->Release();
        }
        Empty(*cur);
        Empty(*root);
    }
}

TEST_F(CFlightTest, ACounterIconCountsUpOnEveryDrop) {
    for (const bool toInventory : {false, true}) {
        SCOPED_TRACE(toInventory ? "into the inventory" : "onto a slot");
        CGCounterLevelObject* icon =
            AddCounter(*root, u"gem_icon", EGLevObjInventoryCategory_InventoryItems, 2);
        for (int32_t drop = 1; drop <= 2; ++drop) {
            AddRect(*cur, u"gem", 0.0f, 0.0f);
            AddRect(*cur, u"slot", 10.0f, 0.0f);
            inventory.codes.clear();
            // The same counter is reached either as the new object of a replace onto the slot or
            // as the icon of an add-to-inventory.
            ASSERT_TRUE(toInventory ? Send(ToInventory(u"gem", u"gem_icon").Get())
                                    : Send(Replace(u"gem", u"slot", u"gem_icon").Get()));
            ASSERT_EQ(vm->GetSysHandlerCount(), 1);
            // An icon already shown is the target itself: no placeholder is asked for.
            if (toInventory) {
                // Only the inventory flight sends these codes. The codes are cleared before each
                // drop, so each inventory flight must send exactly this pair.
                EXPECT_EQ(inventory.codes, (std::vector<int32_t>{4, 5}));
            }
            RunFlights();
            EXPECT_EQ(icon->GetValue(), 2 + drop);
            EXPECT_TRUE(Visible(icon));
            EXPECT_EQ(root->IndexOfChild(icon), 0);
            Empty(*cur);
        }
        Empty(*root);
    }
}

TEST_F(CFlightTest, SilhouetteCounterNeedsAFlightPerCount) {
    CGCounterLevelObject* counter =
        AddCounter(*root, u"key_sil", EGLevObjInventoryCategory_SilhouetteItems, 3);
    CFlyRect* icon = AddRect(*root, u"key_icon", 0.0f, 0.0f, false);
    // Pieces that only fade out when they hide (no scale pulse), as a flight without the pulse
    // leaves them.
    for (const char16_t* id : {u"shelf_key_1", u"shelf_key_2", u"shelf_key_3"})
        AddRect(*cur, id, 0.0f, 0.0f)->m_nAvailableFlags &= ~EGLevObjFlags_ScaleFadeOut;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // The piece ids are built by appending a single digit character, which holds only while i
        // stays below 10.
        const std::u16string id = u"shelf_key_" + std::u16string(1, char16_t(u'0' + i));
        // The auto-replace derives both ids from the piece's id. Here they resolve to key_sil, the
        // counter, and key_icon. Keeping the replaced object lets the counter stay in place and
        // count down.
        auto e = MakeEvent<CGAutoReplaceLOEvent>(EGLEID_AutoReplaceLOEvent);
        e->SetLOID(id.c_str());
        e->m_strReplacedLOIDSuff.Assign(u"_sil");
        e->m_strNewLOIDSuff.Assign(u"_icon");
        e->m_blDelReplacedLO = false;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        RunFlights();
        // Each flight takes one off the counter, so after the i-th drop it reads 3 minus i.
        EXPECT_EQ(counter->GetValue(), 3 - i);
        // The first two drops leave both in place; the third hides the counter and shows the icon.
        EXPECT_EQ(Visible(counter), i < 3);
        EXPECT_EQ(Visible(icon), i == 3);
        // Once no piece of the silhouette is left in the scene, the counter says so.
        EXPECT_EQ(counter->m_nUserExecFlags & 0x1, i == 3 ? 0x1 : 0x0);
        EXPECT_EQ(cur->FindChild(id.c_str()), nullptr); // the piece left with delete-fly
    }
}

TEST_F(CFlightTest, FlyingObjectsStillStandForTheirSilhouette) {
    struct Case {
        const char16_t* flyId;
        bool found;
    };
    // The pieces fly from the inventory: only the flight can find them.
    for (const Case c : {Case{u"shelf_key_1", true}, Case{u"key_1", false}}) {
        // Both ids have at least five characters, so the trace label is their first five, narrowed
        // to plain chars.
        SCOPED_TRACE(std::string(c.flyId, c.flyId + 5));
        CFlyRect* piece = AddRect(*root, c.flyId, 0.0f, 0.0f);
        AddRect(*cur, u"slot", 100.0f, 0.0f);
        ASSERT_TRUE(Send(Replace(c.flyId, u"slot", u"").Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        // One tick puts the piece in flight, so while it is on its way the search can only reach
        // it through the handler.
        Tick(0.05f);
        CGLevelObject* found = vm->FindObjectForSilhouette(nullptr, u"key_sil");
        // The expectation is that shelf_key_1 counts for key_sil and key_1 does not. The search
        // returns a reference, which is released below.
        EXPECT_EQ(found, c.found ? piece : nullptr);
        if (found) found->Release();
        RunFlights();
        // After the flight ends the piece no longer counts for the silhouette.
        EXPECT_EQ(vm->FindObjectForSilhouette(nullptr, u"key_sil"), nullptr);
        Empty(*cur);
        Empty(*root);
    }
}

TEST_F(CFlightTest, AutoReplaceDerivesItsIds) {
    struct Case {
        bool cut;
        const char16_t* replaced;
        const char16_t* shown;
        std::vector<std::u16string> order; // the current frame afterwards
    };
    // Before: shelf_key_1, key_sil, shelf_key_sil, key_icon, shelf_key_icon (the icons hidden).
    const Case cases[] = {
        {true, u"key_sil", u"key_icon", {u"key_icon", u"shelf_key_sil", u"shelf_key_icon"}},
        {false, u"shelf_key_sil", u"shelf_key_icon", {u"key_sil", u"shelf_key_icon", u"key_icon"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        AddRect(*cur, u"shelf_key_1", 0.0f, 0.0f);
        for (const char16_t* id : {u"key_sil", u"shelf_key_sil"})
            AddRect(*cur, id, 10.0f, 0.0f);
        for (const char16_t* id : {u"key_icon", u"shelf_key_icon"})
            AddRect(*cur, id, 10.0f, 0.0f, false);
        auto e = MakeEvent<CGAutoReplaceLOEvent>(EGLEID_AutoReplaceLOEvent);
        e->SetLOID(u"shelf_key_1");
        e->m_blCutPrefix = c.cut;
        e->m_strReplacedLOIDSuff.Assign(u"_sil");
        e->m_strNewLOIDSuff.Assign(u"_icon");
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        // The derived replaced object is visible on the handler right after Send, before any tick.
        EXPECT_EQ(std::u16string(Handler()->PeekReplacedLO()->GetID()), c.replaced);
        EXPECT_EQ(e->GetLOID().Compare(u"shelf_key_1"), 0); // the event's id is left as it was
        vm->PrepareForSave();
        EXPECT_EQ(Order(*cur), c.order);
        // The shown icon and the other silhouette are visible, the other icon is not.
        for (const std::u16string& id : c.order) {
            CGLevelObject* o = cur->FindChild(id.c_str());
            ASSERT_NE(o, nullptr);
            // Every remaining id with _sil in it, and the derived icon, must be visible. The icon
            // that was not derived must stay hidden.
            EXPECT_EQ(Visible(o), id.find(u"_sil") != std::u16string::npos || id == c.shown)
                << std::string(id.begin(), id.end());
            o->Release();
        }
        Empty(*cur);
    }

    // Into the inventory, the icon's id is always made with the prefix cut.
    AddRect(*cur, u"shelf_key_1", 0.0f, 0.0f);
    // The inventory icon is hidden in the root. Only the id key_inv matches it, the id made from
    // key with the prefix cut.
    CFlyRect* icon = AddRect(*root, u"key_inv", 0.0f, 0.0f, false);
    auto e = MakeEvent<CGAutoAddToInventoryEvent>(EGLEID_AutoAddToInventoryEvent);
    e->SetLOID(u"shelf_key_1");
    e->m_strNewLOIDSuff.Assign(u"_inv");
    ASSERT_TRUE(Send(e.Get()));
    ASSERT_EQ(vm->GetSysHandlerCount(), 1);
    EXPECT_EQ(Handler()->PeekNewLO(), icon);
    vm->PrepareForSave();
    EXPECT_TRUE(Visible(icon));
}

TEST_F(CFlightTest, ReplaceParametersAreFoundByAddressAndId) {
    // The template's enable switch is off (as written and read back) and plays no part.
    EXPECT_FALSE(params->m_blEnable);
    // A second replace object in the templates, replace_slow, lets the cases tell lookup by
    // address from lookup by id. The templates keep it once it is added.
    auto* slow = new CGReplaceLevelObject();
    slow->SetID(u"replace_slow");
    templates->AddChild(slow);
    slow->Release();
    struct Case {
        const char16_t* name;
        bool toInventory;
        int32_t addr;
        const char16_t* id;
        bool debugLog;
        const char16_t* used; // the replace object the flight takes; null: the event fails
        const char16_t* line; // written to the scenario log, or null
    };
    // The default address with an empty id uses replace_default. A given id is looked up even
    // under the default address. The by-id address with an empty or unknown id finds nothing. A
    // plain replace logs that failure even without the debug log. An add-to-inventory event logs
    // it only when the debug log is on.
    const Case cases[] = {
        {u"l0", false, EGRA_Default, u"", false, u"replace_default", nullptr},
        // By id without an id: nothing is found, and a plain replace event says so without the switch.
        {u"l1", false, EGRA_ByObjectID, u"", false, nullptr,
         u"\t\tExecReplaceLOEvent( <l1> ) FAILED: SysReplace Object is not found..."},
        {u"l2", false, EGRA_ByObjectID, u"replace_slow", false, u"replace_slow", nullptr},
        {u"l3", false, EGRA_Default, u"replace_slow", false, u"replace_slow", nullptr},
        {u"l4", false, EGRA_ByObjectID, u"replace_none", false, nullptr,
         u"\t\tExecReplaceLOEvent( <l4> ) FAILED: SysReplace Object is not found..."},
        {u"l5", true, EGRA_ByObjectID, u"", false, nullptr, nullptr},
        {u"l6", true, EGRA_ByObjectID, u"", true, nullptr,
         u"\t\tExecAddToInventoryEvent( <l6> ) FAILED: SysReplace Object is not found..."},
        {u"l7", true, EGRA_Default, u"", false, u"replace_default", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + 2));
        vm->SetDebugLog(c.debugLog);
        AddRect(*cur, u"gem", 0.0f, 0.0f);
        AddRect(*cur, u"slot", 10.0f, 0.0f);
        AddRect(*root, u"gem_icon", 10.0f, 0.0f);
        TRefPtr<CGFlightEvent> e;
        if (c.toInventory) {
            auto add = ToInventory(u"gem", u"gem_icon");
            // Both event kinds are handled through their shared flight-event type, so the same
            // fields are set on either.
            e = TRefPtr<CGFlightEvent>(add.Get());
        } else {
            auto replace = Replace(u"gem", u"slot", u"");
            e = TRefPtr<CGFlightEvent>(replace.Get());
        }
        e->SetEventName(c.name);
        e->m_nSysReplaceLOAddr = c.addr;
        e->m_strSysReplaceLOID.Assign(c.id);
        // ExecSystemEvent reports success exactly when a replace object was found, and a handler
        // is started only then.
        EXPECT_EQ(vm->ExecSystemEvent(cur.Get(), e.Get()), c.used != nullptr);
        ASSERT_EQ(vm->GetSysHandlerCount(), c.used ? 1 : 0);
        if (c.used) {
            EXPECT_EQ(std::u16string(Handler()->PeekReplaceLO()->GetID()), c.used);
        }
        // When no log line is expected, the check looks for any FAILED entry carrying this case's
        // name, not for one exact line.
        const std::u16string failed = std::u16string(u"( <") + c.name + u"> ) FAILED";
        if (c.line) {
            EXPECT_TRUE(ScenarioHas(c.line));
        } else {
            EXPECT_FALSE(ScenarioHas(failed));
        }
        // PrepareForSave ends any flight started, so the next case starts with no handler.
        vm->PrepareForSave();
        Empty(*cur);
        Empty(*root);
    }
}

TEST_F(CFlightTest, AFlightStartedByADropRunsFromTheNextTick) {
    AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 10.0f, 0.0f);
    CFlyRect* gem2 = AddRect(*cur, u"gem2", 0.0f, 0.0f);
    AddRect(*cur, u"slot2", 100.0f, 0.0f);
    auto second = Replace(u"gem2", u"slot2", u"");
    // The second replace is put in the first one's own drop events. With AddEvents those events
    // are sent together with the parameters' ones when the first flight lands.
    auto first = Replace(u"gem", u"slot", u"");
    first->m_nOnDropEventExec = EGEE_AddEvents;
    first->m_arrOnDropEventsExt.AppendRef(second.Get());
    ASSERT_TRUE(Send(first.Get()));
    // The slot is 10 away, so one 0.1 s tick lands the first gem, and its drop starts the second
    // flight inside the same tick.
    Tick(0.1f); // the first lands, and its drop starts the second
    ASSERT_EQ(vm->GetSysHandlerCount(), 2);
    EXPECT_EQ(Handler(0)->GetState(), CGReplaceHandler::State_Drop);
    EXPECT_EQ(Handler(1)->GetState(), CGReplaceHandler::State_Fly);
    // The new handler is not advanced in the tick that created it. Its fly time is still zero and
    // gem2 has not moved.
    EXPECT_FLOAT_EQ(Handler(1)->m_fFlyTime, 0.0f);
    CGVec3 pos;
    gem2->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 0.0f);
    Tick(0.1f);
    // From the next tick on it counts the full 0.1 s and gem2 moves toward slot2.
    EXPECT_FLOAT_EQ(Handler(1)->m_fFlyTime, 0.1f);
    gem2->GetPos(pos);
    EXPECT_GT(pos.x, 0.0f);
    RunFlights();
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
}
