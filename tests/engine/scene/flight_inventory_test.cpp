// Flights into the inventory, saving while objects fly, what draws a flying object, the appear
// effect of the templates frame, and the guards that end every flight soundly.
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/replace_handler.h"
#include "tests/engine/scene/flight_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace DI20;
using flighttest::CFlightTest;
using flighttest::CFlyRect;
using sampledata::MakeEvent;

namespace {

// The ids of journal entries, without the handler index.
std::vector<std::u16string> Ids(const std::vector<std::u16string>& journal) {
    std::vector<std::u16string> ids;
    // An entry with no '@' is kept whole, because find returns npos and substr(0, npos) takes the
    // rest of the string.
    for (const std::u16string& entry : journal)
        ids.push_back(entry.substr(0, entry.find(u'@')));
    return ids;
}

bool IsNumber(const CGVec3& v) {
    // NaN and both infinities fail std::isfinite, so any of them in a single coordinate makes the
    // vector not a number.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Expected outcomes: a visible icon is itself the target, and the listener gets codes 4 and 5. A
// hidden icon gets a placeholder at the index the inventory answers, clamped to 0..3 since the
// root holds three objects. When the inventory does not answer, the placeholder goes to index 0
// and the target scale is 0.
TEST_F(CFlightTest, InventoryFlightsUsePlaceholderOrVisibleIcon) {
    struct Case {
        const char* name;
        bool iconVisible;
        int32_t index; // the inventory's answer
        bool answers;
        bool clone;
        int32_t expectIndex; // of the placeholder in the root frame
        std::vector<int32_t> codes;
        float targetScale;
    };
    // The root frame holds a, b and the icon; the inventory's cell is 64 x 32, the gem 32 x 32.
    const Case cases[] = {
        {"visible icon", true, 0, true, false, -1, {4, 5}, 1.0f},
        {"hidden icon", false, 1, true, false, 1, {4, 1, 0}, 1.0f},
        {"index beyond the list", false, 1000, true, false, 3, {4, 1, 0}, 1.0f},
        {"index below zero", false, -5, true, false, 0, {4, 1, 0}, 1.0f},
        {"no answer", false, 1, false, false, 0, {4, 1, 0}, 0.0f},
        {"a clone flies", false, 1, true, true, 1, {4, 1, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects are added for each case and removed at the end, so indices in the root
        // always start from a, b, gem_icon.
        AddRect(*root, u"a", 0.0f, 0.0f);
        AddRect(*root, u"b", 0.0f, 0.0f);
        CFlyRect* icon = AddRect(*root, u"gem_icon", 40.0f, 40.0f, c.iconVisible);
        CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        inventory.codes.clear();
        inventory.index = c.index;
        inventory.answers = c.answers;
        auto e = ToInventory(u"gem", u"gem_icon");
        // Position type 3 is passed through to the query's nValue; the check at askedValue reads
        // it back.
        e->m_nInvPosType = 3;
        e->m_blCloneFlyLO = c.clone;
        ASSERT_TRUE(Send(e.Get()));
        // One flight handler must run right after the send, whichever path was taken.
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_EQ(inventory.codes, c.codes);
        EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, c.targetScale);
        if (c.iconVisible) {
            EXPECT_EQ(Handler()->PeekReplacedLO(), icon);
        } else {
            if (c.answers) {
                // The position type reaches the inventory unchanged; the kind is always 2.
                EXPECT_EQ(inventory.askedValue, 3);
                EXPECT_EQ(inventory.askedKind, 2);
            }
            CGLevelObject* holder = Handler()->PeekReplacedLO();
            ASSERT_NE(holder, nullptr);
            EXPECT_NE(holder, icon);
            EXPECT_EQ(root->IndexOfChild(holder), c.expectIndex);
            EXPECT_EQ(holder->m_nInventoryCategory, EGLevObjInventoryCategory_InventoryItems);
            EXPECT_EQ(holder->m_nFlags & EGLevObjFlags_Enable, 0u);
            EXPECT_FALSE(static_cast<CGActiveRectLevelObject*>(holder)->m_blEnableDrawing);
            EXPECT_EQ(std::u16string(holder->GetID()), u"");
            // The draw order follows the listener's answer index x 100 - 1. Index 1 gives 99,
            // index 1000 gives 99999, and index -5 gives -501, even though that placeholder sits
            // at position 0. With no answer it stays 0.
            EXPECT_EQ(holder->m_nDrawOrder, c.answers ? c.index * 100 - 1 : 0);
        }
        if (c.clone) {
            // The clone flies; the object itself is left as it was in the scene.
            EXPECT_NE(Handler()->PeekFlyLO(), gem);
            // Only the clone flies, so the original keeps click, enable and visible, and it is not
            // marked as drawn by a handler.
            EXPECT_EQ(gem->m_nFlags & (EGLevObjFlags_Click | EGLevObjFlags_Enable | EGLevObjFlags_Visible |
                                       EGLevObjFlags_DrawnByHandler),
                      EGLevObjFlags_Click | EGLevObjFlags_Enable | EGLevObjFlags_Visible);
        } else {
            EXPECT_EQ(Handler()->PeekFlyLO(), gem);
        }
        // Holding a reference keeps the flying object alive after PrepareForSave makes the handler
        // let go, so its flags and owner can still be checked.
        TRefPtr<CGLevelObject> flying(Handler()->PeekFlyLO());
        vm->PrepareForSave();
        // The clone belonged to no frame; at the end it is let go.
        EXPECT_EQ(flying->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
        if (c.clone) {
            EXPECT_EQ(flying->PeekFrame(), nullptr);
            // Only this TRefPtr still holds the clone after the flight ends.
            EXPECT_EQ(flying->GetRefCount(), 1);
        }
        EXPECT_TRUE(Visible(icon));
        // The icon took the placeholder's place (an icon already shown stays where it was), and
        // the placeholder is gone.
        EXPECT_EQ(root->IndexOfChild(icon), c.iconVisible ? 2 : std::min(c.expectIndex, 2));
        EXPECT_EQ(Order(*root).size(), 3u);
        // The gem itself leaves the current frame when it flew. In the clone case it stays at
        // index 0.
        EXPECT_EQ(cur->IndexOfChild(gem), c.clone ? 0 : -1);
        if (c.clone) {
            EXPECT_TRUE(Visible(gem));
        }
        Empty(*root);
        Empty(*cur);
    }
}

TEST_F(CFlightTest, SavingFinishesTheFlightFirst) {
    // The icon has no visible flag, so the flight into the inventory uses a placeholder.
    auto* icon = new CGActiveRectLevelObject();
    icon->SetID(u"gem_icon");
    icon->m_nAvailableFlags = 0xFFu;
    icon->m_nFlags = EGLevObjFlags_Enable;
    root->AddChild(icon);
    icon->Release();
    auto* gem = new CGActiveRectLevelObject();
    gem->SetID(u"gem");
    gem->m_nAvailableFlags = 0xFFu;
    gem->m_nFlags = EGLevObjFlags_Enable | EGLevObjFlags_Visible;
    cur->AddChild(gem);
    gem->Release();
    ASSERT_TRUE(Send(ToInventory(u"gem", u"gem_icon").Get()));
    // A running flight blocks saving.
    EXPECT_FALSE(level->CanSave());

    // Writing the level finishes the flight first; afterwards saving is allowed again.
    const std::vector<uint8_t> bytes = Write(*level);
    EXPECT_TRUE(level->CanSave());
    TRefPtr<CGLevel> copy = Read(bytes);
    ASSERT_TRUE(copy);
    CGLevelObject* read = copy->PeekRootFrame()->FindChild(u"gem_icon");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Visible(read));
    EXPECT_EQ(copy->PeekRootFrame()->PeekObjects().GetCount(), 1u); // no placeholder was written
    read->Release();
    // The templates came back as they were written, and no flight runs in the copy.
    CGLevelObject* replace = copy->PeekTemplatesFrame()->FindChild(u"replace_default");
    ASSERT_NE(replace, nullptr);
    EXPECT_FLOAT_EQ(static_cast<CGReplaceLevelObject*>(replace)->m_fFlyingSpeed, 500.0f);
    replace->Release();
    ASSERT_NE(copy->PeekLogicVM(), nullptr);
    EXPECT_EQ(copy->PeekLogicVM()->GetSysHandlerCount(), 0);
    EXPECT_TRUE(copy->CanSave());
    scenetest::Dispose(copy);
}

TEST_F(CFlightTest, PrepareForSaveRunsWhatAPulsingFlightHasLeft) {
    // With scaling on, the flight starts in State_Scale, the pulse, before flying.
    params->m_blScale = true;
    for (const char16_t* id : {u"pf", u"pd"})
        AddRect(*cur, id, 0.0f, 0.0f);
    Append(params->m_arrOnFlyEvents, u"pf");
    Append(params->m_arrOnDropEvents, u"pd");
    CFlyRect* gem = AddRect(*cur, u"gem", 5.0f, 6.0f);
    CFlyRect* slot = AddRect(*cur, u"slot", 100.0f, 0.0f);
    auto e = Replace(u"gem", u"slot", u"");
    e->m_blDelFlyLO = false;
    ASSERT_TRUE(Send(e.Get()));
    ASSERT_EQ(Handler()->GetState(), CGReplaceHandler::State_Scale);
    EXPECT_FALSE(level->CanSave());
    journal.clear();
    vm->PrepareForSave();
    // PrepareForSave runs the fly events and then the drop events the flight has not run yet. Each
    // event carries handler index 0, the flight it came from.
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"pf@0", u"pd@0"}));
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    EXPECT_TRUE(level->CanSave());
    // Left where it was, fading out, its interaction back and no longer drawn by a flight.
    CGVec3 pos;
    gem->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
    EXPECT_FLOAT_EQ(pos.y, 6.0f);
    EXPECT_FALSE(Visible(gem));
    EXPECT_NE(gem->m_nFlags & EGLevObjFlags_AlphaFadeOut, 0u);
    EXPECT_NE(gem->m_nFlags & EGLevObjFlags_Click, 0u);
    EXPECT_EQ(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
    // The slot, the replaced object, is taken out of the frame even though the flight was cut
    // short.
    EXPECT_EQ(cur->IndexOfChild(slot), -1);
}

TEST_F(CFlightTest, OnlyTheVMLayerDrawsAFlyingObject) {
    params->m_blScale = true;
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    // How often the scene (the frames) and the layer above the GUI draw the gem.
    auto draws = [&]() {
        gem->drawn = 0;
        level->Render(m_renderer.Get());
        const int scene = gem->drawn;
        gem->drawn = 0;
        level->RenderTopLayer(m_renderer.Get());
        return std::make_pair(scene, gem->drawn);
    };
    // Before the flight the scene draws the gem once and the top layer not at all.
    EXPECT_EQ(draws(), std::make_pair(1, 0));
    auto e = Replace(u"gem", u"slot", u"");
    e->m_blDelFlyLO = false;
    ASSERT_TRUE(Send(e.Get()));
    for (const int32_t state :
         {CGReplaceHandler::State_Scale, CGReplaceHandler::State_Fly, CGReplaceHandler::State_Drop}) {
        SCOPED_TRACE(state);
        // Ticks of 0.02 s, at most 100 of them, until the state is reached. The loop assumes the
        // state values increase in the order listed.
        for (int ticks = 0; Handler()->GetState() < state && ticks < 100; ++ticks)
            Tick(0.02f);
        ASSERT_EQ(Handler()->GetState(), state);
        EXPECT_NE(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
        // In each flight state, only the top layer draws the gem and the scene skips it.
        EXPECT_EQ(draws(), std::make_pair(0, 1));
    }
    RunFlights();
    EXPECT_EQ(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
    EXPECT_EQ(draws().second, 0);
    // What is left of its fading out is the scene's again, and then it is gone.
    for (int ticks = 0; gem->IsDrawable() && ticks < 100; ++ticks)
        Tick(0.05f);
    EXPECT_EQ(draws(), std::make_pair(0, 0));
}

TEST_F(CFlightTest, PrepareForSaveFinishesFlightsStartedByDrops) {
    AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    CFlyRect* gem2 = AddRect(*cur, u"gem2", 0.0f, 0.0f);
    CFlyRect* slot2 = AddRect(*cur, u"slot2", 100.0f, 0.0f);
    // A reference to slot2 keeps it readable after the second flight removes it from the frame.
    TRefPtr<CGLevelObject> keep(slot2);
    auto second = Replace(u"gem2", u"slot2", u"");
    auto first = Replace(u"gem", u"slot", u"");
    // The first flight's drop adds the second flight's event, so the second flight starts only
    // when the first drops.
    first->m_nOnDropEventExec = EGEE_AddEvents;
    first->m_arrOnDropEventsExt.AppendRef(second.Get());
    ASSERT_TRUE(Send(first.Get()));
    EXPECT_FALSE(level->CanSave());
    vm->PrepareForSave();
    // PrepareForSave also finishes the flight that the drop started, not just the one running when
    // it was called.
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    EXPECT_FALSE(Visible(slot2));
    EXPECT_EQ(cur->IndexOfChild(gem2), -1);
    EXPECT_TRUE(level->CanSave());

    // Drops that start flights without end: bounded, and what runs stays in the list.
    AddRect(*cur, u"g", 0.0f, 0.0f);
    AddRect(*cur, u"s", 10.0f, 0.0f);
    auto endless = Replace(u"g", u"s", u"");
    endless->m_blDelReplacedLO = false;
    endless->m_blDelFlyLO = false;
    // Every drop sends this same event again, and the event keeps both objects, so each drop
    // starts a new flight of g into s with no end.
    params->m_arrOnDropEvents.AppendRef(endless.Get());
    ASSERT_TRUE(Send(endless.Get()));
    vm->PrepareForSave();
    // PrepareForSave gives up after a bounded number of rounds. The flight is left running and
    // saving stays blocked, with the round count written to the scenario log.
    EXPECT_GT(vm->GetSysHandlerCount(), 0);
    EXPECT_FALSE(level->CanSave());
    EXPECT_TRUE(ScenarioHas(u"flights still running after 16 rounds"));
    // Once the drop list no longer restarts the flight, the next PrepareForSave ends it.
    params->m_arrOnDropEvents.ReleaseAll();
    vm->PrepareForSave();
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
}

TEST_F(CFlightTest, ClonesFlyAndCloneTemplatesRideTheHandler) {
    level->SetRenderer(m_renderer.Get());
    vm->SetDebugLog(true);
    auto* tpl = new CGActiveRectLevelObject();
    tpl->SetID(u"spark");
    templates->AddChild(tpl);
    tpl->Release();
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    auto e = Replace(u"gem", u"slot", u"");
    // The event flies a clone and leaves the gem in place.
    e->m_blCloneFlyLO = true;
    e->m_blDelFlyLO = false;
    ASSERT_TRUE(Send(e.Get()));
    CGLevelObject* clone = Handler()->PeekFlyLO();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, gem);
    // During the flight the clone is a child of the current frame.
    EXPECT_GE(cur->IndexOfChild(clone), 0);
    EXPECT_TRUE(Visible(gem)); // the original stays where it was

    auto made = MakeEvent<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent);
    // The event is addressed to flight handler 0, which makes the created object ride with that
    // flight.
    made->SetFrameAddr(EGEFA_LVMHandler);
    made->m_strTemplateID.Assign(u"spark");
    made->m_strCreatedLOID.Assign(u"spark1");
    made->SetLVMHandlerIndex(0);
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), made.Get()));
    ASSERT_EQ(Handler()->GetObjectCount(), 1);
    Tick(0.1f);
    CGVec3 fly, spark;
    clone->GetPos(fly);
    Handler()->PeekObject(0)->GetPos(spark);
    // After one 0.1 s tick the spark has the flying clone's x, and that x has moved off 0 towards
    // the slot.
    EXPECT_FLOAT_EQ(spark.x, fly.x); // carried objects follow the flying one
    EXPECT_GT(spark.x, 0.0f);
    TRefPtr<CGLevelObject> cloneRef(clone);
    vm->PrepareForSave();
    // Finishing the flight removes the clone from the frame, while the gem it was copied from
    // stays.
    EXPECT_EQ(cur->IndexOfChild(cloneRef.Get()), -1);
    EXPECT_GE(cur->IndexOfChild(gem), 0);
}

TEST_F(CFlightTest, GuardsEndEveryFlightSoundly) {
    level->SetRenderer(m_renderer.Get()); // the clone-template event needs one
    vm->SetDebugLog(true);
    auto* spark = new CGActiveRectLevelObject();
    spark->SetID(u"spark");
    templates->AddChild(spark);
    spark->Release();
    CFlyRect* gem = nullptr;
    CFlyRect* slot = nullptr;
    // NaN in targetScale marks a case whose target scale is not checked.
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Guard {
        const char* name;
        std::function<bool()> act; // starts the case; the result of its event
        bool result;
        int32_t handlers;           // running after the start
        float targetScale;          // NaN: not looked at
        int32_t stateAfterTick;     // of the first flight after one tick of 0.05 s; -1: none
        std::function<void()> then; // what else must hold after the start (may be empty)
        const char16_t* line;       // in the scenario log, or null
    };
    auto replace = [&](const char16_t* fly, const char16_t* replaced) {
        auto e = Replace(fly, replaced, u"");
        // The event name "guard" is what the expected log lines quote between angle brackets.
        e->SetEventName(u"guard");
        return Send(e.Get());
    };
    auto toInventory = [&](const char16_t* fly) {
        auto e = ToInventory(fly, u"gem_icon");
        e->SetEventName(u"guard");
        return Send(e.Get());
    };
    auto cloneForHandler = [&](int32_t index) {
        auto made = MakeEvent<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent);
        made->SetFrameAddr(EGEFA_LVMHandler);
        made->SetEventName(u"spark_event");
        made->m_strTemplateID.Assign(u"spark");
        made->m_strCreatedLOID.Assign(u"spark1");
        made->SetLVMHandlerIndex(index);
        return vm->ExecSystemEvent(cur.Get(), made.Get());
    };
    // The state after a refused event: no flight, the gem's flags exactly as AddRect set them, the
    // slot visible and the frame order untouched.
    auto unchanged = [&]() {
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        EXPECT_EQ(gem->m_nFlags, EGLevObjFlags_Enable | EGLevObjFlags_Click | EGLevObjFlags_Visible);
        EXPECT_TRUE(Visible(slot));
        EXPECT_EQ(Order(*cur), (std::vector<std::u16string>{u"gem", u"slot"}));
    };
    const Guard guards[] = {
        {"speed 0",
         [&] {
             // A zero or negative speed skips the flight: after one tick the handler is already
             // dropping.
             params->m_fFlyingSpeed = 0.0f;
             return replace(u"gem", u"slot");
         },
         true, 1, 1.0f, CGReplaceHandler::State_Drop, nullptr, nullptr},
        {"speed -1",
         [&] {
             params->m_fFlyingSpeed = -1.0f;
             return replace(u"gem", u"slot");
         },
         true, 1, 1.0f, CGReplaceHandler::State_Drop, nullptr, nullptr},
        {"flying object of width 0",
         [&] {
             // A zero-width or negative-height flying object must not yield a non-finite scale or
             // position. The flight stays in Fly after one tick with target scale 1.
             gem->m_rcActiveRect = CGRect{0.0f, -16.0f, 0.0f, 16.0f, 0.0f};
             return replace(u"gem", u"slot");
         },
         true, 1, 1.0f, CGReplaceHandler::State_Fly, nullptr, nullptr},
        {"flying object of negative height",
         [&] {
             gem->m_rcActiveRect = CGRect{-16.0f, 16.0f, 16.0f, 8.0f, 0.0f};
             return toInventory(u"gem");
         },
         true, 1, 1.0f, CGReplaceHandler::State_Fly, nullptr, nullptr},
        {"no replace object",
         [&] {
             // A handler added by hand, with no replace parameters, still moves from Fly to Drop.
             // Its drop leaves the slot visible.
             auto* h = new CGReplaceHandler();
             h->SetReplacedObject(gem);
             h->SetReplacedLO(slot);
             EXPECT_TRUE(vm->AddSysHandler(h));
             h->SetState(CGReplaceHandler::State_Fly, 0);
             return true;
         },
         true, 1, none, CGReplaceHandler::State_Drop,
         [&] {
             Tick(0.05f);
             EXPECT_TRUE(Visible(slot)); // without parameters the drop settles nothing
         },
         nullptr},
        {"index 1000 from the inventory",
         [&] {
             // An index past the end of the root's three objects appends the placeholder at index
             // 3.
             inventory.index = 1000;
             return toInventory(u"gem");
         },
         true, 1, 1.0f, CGReplaceHandler::State_Fly,
         [&] { EXPECT_EQ(root->IndexOfChild(Handler()->PeekReplacedLO()), 3); }, nullptr},
        {"flying object is the replaced one", [&] { return replace(u"gem", u"gem"); }, true, 0, none, -1,
         unchanged, u"\t\tExecReplaceLOEvent( <guard> ) FAILED: Fly Object <gem> is the Replaced Object..."},
        {"drop starts a new flight",
         [&] {
             AddRect(*cur, u"gem2", 0.0f, 0.0f);
             AddRect(*cur, u"slot2", 0.0f, 100.0f);
             auto first = Replace(u"gem", u"slot", u"");
             first->m_nOnDropEventExec = EGEE_AddEvents;
             first->m_arrOnDropEventsExt.AppendRef(Replace(u"gem2", u"slot2", u"").Get());
             return Send(first.Get());
         },
         true, 1, 1.0f, CGReplaceHandler::State_Fly,
         [&] {
             vm->PrepareForSave(); // the second flight is finished as well
             EXPECT_EQ(Order(*cur), (std::vector<std::u16string>{}));
         },
         nullptr},
        {"clone for a handler index beyond the list",
         [&] { return replace(u"gem", u"slot") && cloneForHandler(7) && cloneForHandler(-1); }, true, 1, 1.0f,
         CGReplaceHandler::State_Fly, [&] { EXPECT_EQ(Handler()->GetObjectCount(), 0); },
         u"LVM Handler <7> is not found..."},
        {"missing fly object", [&] { return replace(u"ghost", u"slot"); }, true, 0, none, -1, unchanged,
         u"\t\tExecReplaceLOEvent( <guard> ) FAILED: Fly Object <ghost> is not found..."},
        {"missing replaced object", [&] { return replace(u"gem", u"ghost"); }, true, 0, none, -1, unchanged,
         u"\t\tExecReplaceLOEvent( <guard> ) FAILED: Replaced Object <ghost> is not found..."},
        {"missing fly object into the inventory", [&] { return toInventory(u"ghost"); }, true, 0, none, -1,
         unchanged, u"\t\tExecAddToInventoryEvent( <guard> ) FAILED: Fly Object <ghost> is not found..."},
    };
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.name);
        // Settings and objects are rebuilt for each case, since cases change the speed, the answer
        // index and the frames.
        params->m_fFlyingSpeed = 500.0f;
        inventory.index = 1;
        gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        slot = AddRect(*cur, u"slot", 100.0f, 0.0f);
        // Holds the gem so its scale can still be read after a flight removes it from the frame.
        TRefPtr<CGLevelObject> keep(gem); // looked at after the flight let it go
        AddRect(*root, u"a", 0.0f, 0.0f);
        AddRect(*root, u"b", 0.0f, 0.0f);
        AddRect(*root, u"gem_icon", 0.0f, 0.0f, false);
        EXPECT_EQ(g.act(), g.result);
        ASSERT_EQ(vm->GetSysHandlerCount(), g.handlers);
        if (!std::isnan(g.targetScale)) {
            EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, g.targetScale);
        }
        // Four ticks of 0.05 s each. On every tick, each running flight's position and target
        // scale and the gem's scale must stay finite.
        for (int tick = 0; tick < 4; ++tick) {
            Tick(0.05f);
            if (tick == 0 && g.stateAfterTick >= 0) {
                EXPECT_EQ(Handler()->GetState(), g.stateAfterTick);
            }
            for (int32_t i = 0; i < vm->GetSysHandlerCount(); ++i) {
                CGReplaceHandler* h = Handler(i);
                if (CGLevelObject* fly = h->PeekFlyLO()) {
                    CGVec3 pos;
                    fly->GetPos(pos);
                    EXPECT_TRUE(IsNumber(pos)) << "tick " << tick;
                }
                EXPECT_TRUE(std::isfinite(h->m_fTargetScale));
            }
            EXPECT_TRUE(std::isfinite(gem->scale));
        }
        if (g.then) g.then();
        // Whatever the case left running, PrepareForSave must end all of it.
        vm->PrepareForSave();
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        if (g.line) {
            EXPECT_TRUE(ScenarioHas(g.line));
        }
        Empty(*cur);
        Empty(*root);
    }
}

TEST_F(CFlightTest, AppearEventsRunTheTemplatesAppearEffect) {
    // The effect's "rec" event goes to the frame of the object that appears.
    AddRect(*cur, u"rec", 0.0f, 0.0f);
    AddRect(*root, u"rec", 0.0f, 0.0f);
    struct Case {
        const char* name;
        bool appear;
        bool inInventory;
        std::vector<std::u16string> heard; // the appear event itself, then its effect's list
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {"disappear", false, false, {u"box", u"box", u"rec"}, {}},
        {"appear", true, false, {u"box", u"box"}, {}},
        {"disappear in the inventory", false, true, {u"box", u"box", u"rec"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box starts in the opposite of the state the event asks for, so every case changes
        // its visibility.
        CFlyRect* box = AddRect(c.inInventory ? *root : *cur, u"box", 0.0f, 0.0f, !c.appear);
        auto e = MakeEvent<CGAppearLOEvent>(EGLEID_AppearLOEvent);
        e->m_blAppear = c.appear;
        // m_nOn and m_nOff set or clear only the visible flag, depending on the direction.
        e->m_nOn = c.appear ? static_cast<int32_t>(EGLevObjFlags_Visible) : 0;
        e->m_nOff = c.appear ? 0 : static_cast<int32_t>(EGLevObjFlags_Visible);
        journal.clear();
        inventory.codes.clear();
        box->HandleEvent(e.Get());
        EXPECT_EQ(Visible(box), c.appear);
        // The box hears the appear event first, then the effect's event, which is addressed
        // through var_appear_obj and reaches the box. On a disappear the extra "rec" entry
        // follows.
        EXPECT_EQ(Ids(journal), c.heard);
        // Only a disappear from the root, the inventory frame, sends the inventory code 0.
        EXPECT_EQ(inventory.codes, c.codes);
        // The event addressed to the appearing object reached it as a clone; the stored one is as
        // it was written.
        const TRefArray<CGEvent>& list =
            c.appear ? appearDefault->m_arrOnAppearEvents : appearDefault->m_arrOnDisappearEvents;
        ASSERT_EQ(box->received.size(), 2u);
        // The box's second event is the effect's event. It arrived as a copy, so the stored entry
        // is not the one handled.
        EXPECT_NE(box->received[1], list.GetAt(0));
        // Resolving the variable did not rewrite the stored event: its LOID and variable flag are
        // unchanged.
        EXPECT_EQ(list.GetAt(0)->GetLOID().Compare(u"var_appear_obj"), 0);
        EXPECT_TRUE(list.GetAt(0)->IsLOIDVariable());
        (c.inInventory ? root : cur)->RemoveChild(box);
    }

    // A clone of the stored effect has its own copies of the events.
    CGAppearEffectLevelObject* clone = appearDefault->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetID()), u"appear_default_clone");
    for (const auto& lists :
         {std::make_pair(&clone->m_arrOnAppearEvents, &appearDefault->m_arrOnAppearEvents),
          std::make_pair(&clone->m_arrOnDisappearEvents, &appearDefault->m_arrOnDisappearEvents)}) {
        ASSERT_EQ(lists.first->GetCount(), lists.second->GetCount());
        for (uint32_t i = 0; i < lists.first->GetCount(); ++i) {
            EXPECT_NE(lists.first->GetAt(i), lists.second->GetAt(i));
            EXPECT_EQ(lists.first->GetAt(i)->GetLOID().Compare(lists.second->GetAt(i)->GetLOID().GetText()),
                      0);
        }
    }
    // The clone was never added to a frame, so the test cleans it up and releases it itself.
    clone->CleanUp();
    clone->Release();
}
