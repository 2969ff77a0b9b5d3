/*
 * Tests the logic VM on the fixture's level, whose frames are root with the children cur (current
 * at the start) and other. Recording objects count what they receive and append "id:code" to
 * journal, and the recording client logs fired rules, frame switches and the events that reach it.
 * Each Tick picks and runs at most one rule, searching the current frame first. SendEvent and
 * ExecSystemEvent route events by frame address and handler mode. The tests also cover frame
 * switches with their event lists, fades, locks and close timers, system commands, sub-routines,
 * channel data, handlers, templates, and the nesting guard that stops calls deeper than 32.
 */
#include "engine/events/chanel_data.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_rules.h"
#include "engine/events/sys_command.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/sys_handler.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "tests/engine/scene/vm_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace DI20;
using scenetest::CSceneTest;

using namespace vmtest;

// Rule R needs object "rect" on the left and sets "done" and "fresh" on the right. Running it
// clears rect's actual state, taking its flags from 0xC7 to 0x4. It sets "done" true, and because
// no letter named "fresh" exists it adds a new true variable "fresh" to cur. It also removes the
// text hint keyed by the rule's path "root\cur\{R}".
TEST_F(CVMTest, AutomaticRuleFiresOnceAndConsumesItsLeftPart) {
    vm->SetDebugLog(true);
    auto* rect = AddRect(*cur, u"rect", 0xC7);
    AddVar(*cur, u"done", false);
    AddRule(*cur, u"R", {u"rect"}, {u"done", u"fresh"});
    ASSERT_TRUE(level->GetTextHints()->Add(u"root\\cur\\{R}", u"text", 5));

    // The debug log must show the rule's steps in Scenario.log with the lines listed below.
    Tick();
    EXPECT_EQ(rect->m_nFlags, 0x4u);
    auto* done = cur->FindLogicVariable(u"done");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->GetValue());
    done->Release();
    auto* fresh = cur->FindLogicVariable(u"fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetValue());
    fresh->Release();
    EXPECT_EQ(level->GetTextHints()->FindByKey(u"root\\cur\\{R}"), nullptr);
    EXPECT_EQ(client.fired, std::vector<std::u16string>{u"R"});
    for (const char16_t* line :
         {u"OnTimeUpdate(): preparing for execute predicate <R>...", u"ExecPredicate( <R> ) started...",
          u"\tExec left: object [rect]->SetActual( FALSE )...",
          u"\tExec right: variable [done]->SetValue( TRUE )...",
          u"\tExec right: letter <fresh> is not found, => add to frame as logic var <cur>...",
          u"ExecPredicate( <R> ) ended..."})
        EXPECT_TRUE(LogHasIn("Scenario.log", line)) << std::string(line, line + 10);
    // The left part was consumed by the first run, so a second tick fires nothing.
    Tick();
    EXPECT_EQ(client.fired.size(), 1u);
}

// The tick brings the frames' look-ups up to date once and then resolves every rule from them:
// whatever changed between two ticks (an object added to a parent frame, an ID changed, objects
// moved along the frame's list, a variable's value set) is what the next tick sees.
TEST_F(CVMTest, EachTickSeesWhatChangedSinceTheLastOne) {
    const char16_t* rules[] = {u"added", u"renamed", u"shifted", u"valued"};
    const char16_t* letters[] = {u"late", u"new_name", u"target", u"switch"};
    // Each one-time rule has one left letter that cannot hold yet: "late" and "new_name" do not
    // exist, "target" has flags 0x04 where the others that hold have 0x05, and "switch" is false.
    // Each change below must let exactly its own rule fire on the next tick.
    for (int i = 0; i < 4; ++i)
        AddRule(*cur, rules[i], {letters[i]}, {})->m_nFlags |= LPF_OneTime;
    auto* renamed = AddRect(*cur, u"old_name", 0x05);
    AddRect(*cur, u"decoy", 0x04);
    auto* target = AddRect(*cur, u"target", 0x04);
    auto* value = AddVar(*cur, u"switch", false);
    Tick();
    EXPECT_TRUE(client.fired.empty());

    const std::function<void()> changes[] = {
        [&] { AddRect(*root, u"late", 0x05); },
        [&] { renamed->SetID(u"new_name"); },
        [&] {
            // Every object moves one place down the list; only "target" may answer.
            auto* front = new CGActiveRectLevelObject();
            front->SetID(u"front");
            cur->InsertChild(0, front);
            front->Release();
            // Gives target flags 0x05. The decoy keeps 0x04 and cannot answer.
            target->m_nFlags |= 0x1;
        },
        [&] { value->SetValue(true); },
    };
    std::vector<std::u16string> expected;
    for (int i = 0; i < 4; ++i) {
        changes[i]();
        Tick();
        expected.push_back(rules[i]);
        EXPECT_EQ(client.fired, expected) << i;
        Tick(); // a one-time rule: nothing more
        EXPECT_EQ(client.fired, expected) << i;
    }
}

// A rule that does not hold lets go of every letter, whichever left letter failed: those resolved
// before it in the search, those after it and the right letters, which may still hold what an
// earlier resolution left them.
TEST_F(CVMTest, ARuleThatDoesNotHoldLetsGoOfEveryLetter) {
    AddRect(*cur, u"a", 0x05);
    AddRect(*cur, u"b", 0x05);
    AddVar(*cur, u"outcome", false);
    // In each round a different one of the three left letters is "missing". Before the Tick every
    // letter is resolved by hand, so the right letter holds a resolution too. The rule of each
    // round is disabled at the end so that it plays no part in the next round.
    for (int failing = 0; failing < 3; ++failing) {
        std::vector<const char16_t*> left = {u"a", u"b", u"a"};
        left[static_cast<size_t>(failing)] = u"missing";
        auto* rule = AddRule(*cur, u"R", left, {u"outcome"});
        std::vector<CGLetter*> letters;
        for (uint32_t k = 0; k < rule->m_arrLeft.GetCount(); ++k)
            letters.push_back(rule->m_arrLeft.GetAt(k));
        letters.push_back(rule->m_arrRight.GetAt(0));
        for (CGLetter* letter : letters)
            letter->Resolve(cur, 0, false);
        ASSERT_TRUE(letters.back()->IsResolved()) << failing;
        Tick();
        EXPECT_TRUE(client.fired.empty()) << failing;
        for (size_t k = 0; k < letters.size(); ++k)
            EXPECT_FALSE(letters[k]->IsResolved()) << failing << " letter " << k;
        rule->SetEnabled(false);
    }
}

TEST_F(CVMTest, OneRulePerTickCurrentFrameFirstAndRuleFlagsHonoured) {
    AddRule(*root, u"rootRule", {}, {});
    auto* hidden = AddRule(*cur, u"hidden", {}, {});
    hidden->m_nFlags |= LPF_NoSearch;
    auto* once = AddRule(*cur, u"once", {}, {});
    once->m_nFlags |= LPF_OneTime;
    AddRule(*cur, u"second", {u"missing"}, {});
    for (int i = 0; i < 3; ++i)
        Tick();
    // Tick 1 fires "once", the one-time rule of the current frame, which disables it. "hidden" is
    // never searched and "second" lacks its letter, so ticks 2 and 3 fall through to root's rule,
    // which is not one-time and fires each time.
    EXPECT_EQ(client.fired, (std::vector<std::u16string>{u"once", u"rootRule", u"rootRule"}));
    EXPECT_FALSE(once->IsEnabled());
}

TEST_F(CVMTest, LOIDVariableEventReachesTheObjectOfTheLetter) {
    auto* a = AddRec(*cur, u"a", 0xC7);
    auto* b = AddRec(*cur, u"b", 0xC7);
    (void)b;
    auto* p = AddRule(*cur, u"R", {u"a"}, {});
    auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current, EGEH_LOID);
    // The rule fires on letter "a". Its event is marked as a LOID variable and must reach object a
    // exactly once, and afterwards the event's LOID still reads "a".
    e->SetLOIDVariable(true);
    e->SetLOID(u"a");
    client.markProcessed = true;
    p->m_arrEvents.AppendRef(e.Get());
    Tick();
    EXPECT_EQ(a->received, 1);
    EXPECT_EQ(std::u16string(e->GetLOID().GetText()), u"a");
}

TEST_F(CVMTest, DispatchByFrameAddressAndHandlerMode) {
    struct Case {
        int32_t frameAddr;
        int32_t handler;
        bool availableForDisabled;
        std::vector<std::u16string> expected;
        bool result;
    };
    // Each row is a frame address, a handler mode, the available-for-disabled flag, the expected
    // journal and SendEvent's result. c2 (flags 0x3) is the event's LOID: EGEH_LOID reaches only
    // c2, and only when disabled objects may receive the event. EGEH_All skips c2 in the same
    // case. EGEFA_FramePath uses root\other and EGEFA_Inventory uses root. EGEFA_AllTree visits
    // c1, c2, o1, r1. Every row ends at the client, which UserHandler reaches twice. UserHandler,
    // System, LVMHandler with index -1 and the unknown address 99 all return false.
    const Case cases[] = {
        {EGEFA_Current, EGEH_All, true, {u"c1:1", u"c2:1", u"client"}, true},
        {EGEFA_Current, EGEH_All, false, {u"c1:1", u"client"}, true},
        {EGEFA_Current, EGEH_LOID, true, {u"c2:1", u"client"}, true},
        {EGEFA_Current, EGEH_LOID, false, {u"client"}, true},
        {EGEFA_Current, EGEH_FirstHandler, true, {u"c1:1", u"c2:1", u"client"}, true},
        {EGEFA_Current, EGEH_Frame, true, {u"client"}, true},
        {EGEFA_Current, EGEH_System, true, {u"client"}, true},
        {EGEFA_Current, EGEH_CurrentObject, true, {u"client"}, true},
        {EGEFA_Parent, EGEH_All, true, {u"r1:1", u"client"}, true},
        {EGEFA_FramePath, EGEH_All, true, {u"o1:1", u"client"}, true},
        {EGEFA_Inventory, EGEH_All, true, {u"r1:1", u"client"}, true},
        {EGEFA_AllTree, EGEH_All, true, {u"c1:1", u"c2:1", u"o1:1", u"r1:1", u"client"}, true},
        {EGEFA_UserHandler, EGEH_All, true, {u"client", u"client"}, false},
        {EGEFA_System, EGEH_All, true, {u"client"}, false},
        {EGEFA_LVMHandler, EGEH_All, true, {u"client"}, false},
        {99, EGEH_All, true, {u"client"}, false},
    };
    AddRec(*cur, u"c1", 0x7);
    AddRec(*cur, u"c2", 0x3); // disabled
    AddRec(*other, u"o1", 0x7);
    AddRec(*root, u"r1", 0x7);
    for (const Case& c : cases) {
        journal.clear();
        auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, c.frameAddr, c.handler);
        e->SetAvailableForDisabledLO(c.availableForDisabled);
        e->SetFrameID(u"root\\other");
        e->SetLOID(u"c2");
        e->SetLVMHandlerIndex(-1);
        EXPECT_EQ(vm->SendEvent(e.Get(), nullptr), c.result) << c.frameAddr << "/" << c.handler;
        EXPECT_EQ(journal, c.expected) << c.frameAddr << "/" << c.handler;
    }
}

TEST_F(CVMTest, FirstHandlerStopsAtTheFirstMarkAndTheFlagIsSticky) {
    auto* a = AddRec(*cur, u"a");
    auto* b = AddRec(*cur, u"b");
    a->markProcessed = true;
    auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_FirstHandler);
    auto arr = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
    arr->Append(e.Get());
    // Object a marks the event processed, so delivery stops there and b never gets it. The flag
    // stays set, so sending the same array again delivers nothing at all.
    arr->SendEvents(vm, cur.Get());
    EXPECT_EQ(journal, std::vector<std::u16string>{u"a:1"});
    journal.clear();
    arr->SendEvents(vm, cur.Get());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(b->received, 0);
}

TEST_F(CVMTest, AppearEventSendsItsLogicCopyFirst) {
    AddRec(*cur, u"a");
    auto e = MakeEvent<CGEvent>(EGLEID_AppearLOEvent, EGEFA_Current, EGEH_All);
    client.markProcessed = true;
    vm->SendEvent(e.Get(), nullptr);
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], u"a:1");
    // a first gets the logic copy, code 1. It then gets the appear event itself, whose code 12 the
    // journal writes as the character u'0' + 12.
    EXPECT_EQ(journal[1], std::u16string(u"a:") + char16_t(u'0' + 12));
}

TEST_F(CVMTest, FrameSwitchRunsCloseThenActiveEventsAndFades) {
    cur->SetOnCloseEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray()).Get());
    other->SetOnActiveEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray()).Get());
    AddRec(*cur, u"closer");
    AddRec(*other, u"opener");
    auto close = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_All);
    auto open = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_All);
    cur->PeekOnCloseEvents()->Append(close.Get());
    other->PeekOnActiveEvents()->Append(open.Get());
    // A frame that draws with its parent and fades out stays in the level's fading list after the
    // switch. Fade state 2 marks the frame fading out, and 1 the frame fading in.
    cur->m_blDrawWithParent = true;
    cur->m_nFlags |= EGFrameFlags_AlphaFadeOut;
    other->m_nFlags |= EGFrameFlags_AlphaFadeIn;
    for (CGLevelFrame* f : {cur.Get(), other.Get()})
        static_cast<CRecObject*>(f->PeekObjects().GetAt(0))->markProcessed = true;
    // Switching runs cur's close events before other's active events. The client is told the new
    // frame, and the VM's current frame follows it.
    ASSERT_TRUE(level->SetActiveFrame(u"root\\other"));
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"closer:1", u"opener:1"}));
    EXPECT_EQ(client.frames, std::vector<std::u16string>{u"other"});
    EXPECT_EQ(vm->PeekCurrentFrame(), other.Get());
    ASSERT_EQ(level->GetFadingFrameCount(), 1);
    EXPECT_EQ(cur->GetFadeState(), 2);
    EXPECT_EQ(other->GetFadeState(), 1);
    // Alpha is 0.5 after one 0.2 s tick, a drop of 2.5 per second, and the fading list is empty
    // after the second. Nine more 0.1 s ticks, 1.3 s in all, bring the new frame to full alpha and
    // fade state 0.
    Tick(0.2f);
    EXPECT_NEAR(cur->GetFadeAlpha(), 0.5f, 1e-4);
    Tick(0.2f);
    EXPECT_EQ(level->GetFadingFrameCount(), 0);
    for (int i = 0; i < 9; ++i)
        Tick(0.1f);
    EXPECT_NEAR(other->GetFadeAlpha(), 1.0f, 1e-4);
    EXPECT_EQ(other->GetFadeState(), 0);
}

TEST_F(CVMTest, SilhouetteItemsFollowTheCurrentFrame) {
    CListener listener;
    root->AddListener(&listener);
    auto* item = AddRec(*root, u"key_sil", 0x7);
    item->m_nInventoryCategory = 3;
    item->m_nUserExecFlags = 0x1;
    // "shelf_key_1" in other is a match for the silhouette "key_sil" (see
    // SilhouetteLookupByIdSuffix). While other is active, bit 0x1 of the inventory item's user
    // flags is cleared and root's listeners hear code 3. Going back to cur sets the bit again.
    AddRec(*other, u"shelf_key_1", 0x7);
    ASSERT_TRUE(level->SetActiveFrame(u"root\\other"));
    EXPECT_EQ(item->m_nUserExecFlags & 0x1, 0);
    EXPECT_NE(std::find(listener.codes.begin(), listener.codes.end(), 3), listener.codes.end());
    ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
    EXPECT_EQ(item->m_nUserExecFlags & 0x1, 1);
    root->RemoveListener(&listener);
}

TEST_F(CVMTest, CloseFrameAndTimers) {
    struct Case {
        float arg;
        float storedTimer;
        int ticksUntilClosed; // -1: not within 3 ticks
    };
    // Each row is a close argument, the stored timer and the ticks of 0.1 s until cur closes.
    // 0.00001 closes during the send and 0.00002 after one tick. 0.25 closes after three ticks
    // (0.1, 0.2, then 0.3 ≥ 0.25). 2.0 is still open after three.
    const Case cases[] = {{0.00001f, -1.0f, 0}, {0.00002f, -1.0f, 1}, {0.25f, -1.0f, 3}, {2.0f, -1.0f, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
        cur->SetOnCloseSetActiveFramePath(u"root\\other");
        // -1 is stored before the send and again after each row, so every row starts with cur's
        // own close timer off.
        cur->SetCloseTimer(c.storedTimer);
        auto e = CmdEvent(EGCEC_CloseFrame, EGEFA_Current);
        e->SetEventHandler(EGEH_Frame);
        e->m_fFloatArg = c.arg;
        e->m_strArg1.Assign(u"root\\other");
        vm->SendEvent(e.Get(), nullptr);
        EXPECT_TRUE(e->IsProcessed());
        int ticks = 0;
        while (level->PeekActiveFrame() == cur.Get() && ticks < 3) {
            Tick(0.1f);
            ++ticks;
        }
        EXPECT_EQ(level->PeekActiveFrame() == cur.Get() ? -1 : ticks, c.ticksUntilClosed) << c.arg;
        cur->SetCloseTimer(-1.0f);
    }
    // A stored timer of 0 closes at the next update.
    ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
    // A stored timer of 0, unlike -1, closes cur at the next update and opens its on-close frame
    // root\other.
    cur->SetCloseTimer(0.0f);
    Tick();
    EXPECT_EQ(level->PeekActiveFrame(), other.Get());
}

TEST_F(CVMTest, LockFrameShowsTheLockObjectAndADeadLockMessageCloses) {
    auto* lock = AddRec(*other, u"_lock", 0);
    lock->m_nAvailableFlags = 0;
    auto lockCmd = CmdEvent(EGCEC_LockFrame, EGEFA_FramePath);
    lockCmd->SetFrameID(u"root\\other");
    lockCmd->SetEventHandler(EGEH_Frame);
    lockCmd->m_strArg1.Assign(u"root\\cur");
    // Locks other with root\cur as argument. The lock object "_lock" starts with flags 0 and
    // available flags 0.
    vm->SendEvent(lockCmd.Get(), nullptr);
    EXPECT_TRUE(other->m_nFlags & EGFrameFlags_Locked);
    auto go = CmdEvent(EGCEC_SetActiveFrame);
    go->SetFrameID(u"root\\other");
    vm->SendEvent(go.Get(), nullptr);
    // Entering the locked frame sets the lock object's flags to 0x206 and starts the lock dialog
    // timer at 1.25.
    EXPECT_EQ(lock->m_nFlags, 0x206u);
    EXPECT_NEAR(other->GetLockDialogTimer(), 1.25f, 1e-5);

    // A lock message object of CLSID 29 that is no longer alive makes the next tick return to
    // root\cur and remove the message from other.
    auto* msg = AddRec(*other, u"__blmsg_lock", 0x6);
    msg->SetCLSID(29);
    msg->alive = false;
    Tick();
    EXPECT_EQ(level->PeekActiveFrame(), cur.Get());
    EXPECT_EQ(other->IndexOfChild(msg), -1);

    // Not in advanced mode only.
    lock->m_nFlags = 0;
    // In advanced mode, entering the locked frame leaves the lock object's flags at 0.
    vm->SetAdvancedMode(true);
    EXPECT_TRUE(level->GetSystemVariableValue(u"SysVar_AdvancedMode"));
    vm->SendEvent(go.Get(), nullptr);
    EXPECT_EQ(lock->m_nFlags, 0u);
}

TEST_F(CVMTest, FrameHandlesCounterLogicVariableAndParamsEvents) {
    AddVar(*cur, u"plain", false);
    auto* counter = static_cast<CGRefCounterLogicVariable*>(AddVar(*cur, u"count", false, 2));
    auto ce = MakeEvent<CGCounterEvent>(EGLEID_CounterEvent, EGEFA_Current, EGEH_Frame);
    ce->SetLOID(u"plain");
    // "plain" is no counter, so the counter event stays unprocessed.
    EXPECT_FALSE(cur->HandleEvent(ce.Get()) && ce->IsProcessed());
    EXPECT_FALSE(ce->IsProcessed());
    ce->SetLOID(u"count");
    ce->m_nValue = 3;
    // m_nValue is added to the counter. From a fresh counter 3 gives 3, and INT32_MAX plus 1 gives
    // INT32_MIN.
    cur->HandleEvent(ce.Get());
    EXPECT_TRUE(ce->IsProcessed());
    EXPECT_EQ(counter->GetCounter(), 3);
    // A counter at the end of the range wraps as the x86 addition did.
    counter->SetCounter(INT32_MAX);
    ce->SetProcessed(false);
    ce->m_nValue = 1;
    cur->HandleEvent(ce.Get());
    EXPECT_EQ(counter->GetCounter(), INT32_MIN);

    auto lv = MakeEvent<CGLogicVarEvent>(EGLEID_LogicVarEvent, EGEFA_Current, EGEH_Frame);
    // Five names of which only "plain" exists. The event counts as processed when one of its names
    // is a variable; with only "n1" it is not.
    lv->SetLOID(u"n1");
    for (const char16_t* n : {u"n2", u"plain", u"n3", u"n4"})
        lv->AddLOID(n);
    lv->m_blValue = true;
    cur->HandleEvent(lv.Get());
    EXPECT_TRUE(lv->IsProcessed());
    auto none = MakeEvent<CGLogicVarEvent>(EGLEID_LogicVarEvent, EGEFA_Current, EGEH_Frame);
    none->SetLOID(u"n1");
    cur->HandleEvent(none.Get());
    EXPECT_FALSE(none->IsProcessed());

    auto fp = MakeEvent<CGFrameParamsEvent>(EGLEID_FrameParamsEvent, EGEFA_Current, EGEH_Frame);
    // The same bit is asked both on and off; the frame ends with it cleared.
    fp->m_nFlags = EGFrameFlags_ShowMapEnable;
    fp->m_nFlagsOff = EGFrameFlags_ShowMapEnable;
    cur->HandleEvent(fp.Get());
    EXPECT_TRUE(fp->IsProcessed());
    EXPECT_EQ(cur->m_nFlags & EGFrameFlags_ShowMapEnable, 0u);
}

TEST_F(CVMTest, SystemCommandsRowByRow) {
    vm->SetDebugLog(true);
    CListener listener;
    root->AddListener(&listener);
    struct Case {
        int32_t code;
        bool processed;
        const char16_t* logLine; // null: none checked
    };
    // Each row is a command code, whether the VM marks it processed and an optional Scenario.log
    // line. Codes the VM does not handle itself (DeleteObject without an object, UpdateInventory,
    // raw code 8, and CloseFrame or LockFrame sent this way) stay unprocessed. The rows run in
    // order on one level, so state carries over: AutoHintEnable comes after AutoHintDisable.
    const Case cases[] = {
        {EGCEC_DropDraggedObjectToInventory, true, u"info: EGCEC_DropDraggedObjectToInventory event..."},
        {EGCEC_SendMouseLBtnDown, true, u"info: SendMouseLBtnDown"},
        {EGCEC_CloseAllModalDialogs, true, u"info: CloseAllModalDialogs"},
        {EGCEC_SetCursorObjectFromInventory, true, nullptr},
        {EGCEC_SetCursorObjectFromActiveFrame, true, nullptr},
        {EGCEC_SetMouseCursor, true, u"CmdEvent, SetMouseCursor ) CursorID = <x>"},
        {EGCEC_DeleteObject, false, nullptr},
        {EGCEC_LevelComplete, true, u"info: EGCEC_LevelComplete event"},
        {EGCEC_AddTarget, true, u"info: AddTarget( <x> )"},
        {EGCEC_DelTarget, true, u"info: DelTarget( <x> )"},
        {EGCEC_DisableUILogic, true, u"info: DisableUILogic"},
        {EGCEC_EnableUILogic, true, u"info: EnableUILogic"},
        {EGCEC_DoSkip, true, u"info: DoSkip"},
        {EGCEC_DoHelp, true, u"info: DoHelp"},
        {EGCEC_DoBack, true, u"info: DoBack"},
        {EGCEC_SetTextHint, true, nullptr},
        {EGCEC_UpdateInventory, false, nullptr},
        {EGCEC_AutoHintDisable, true, u"info: AutoHint Disabled"},
        {EGCEC_AutoHintEnable, true, u"info: AutoHint Enabled"},
        {EGCEC_ArrangeInventoryObjects, false, nullptr},
        {EGCEC_ForceFirstAutoHintMode, true, u"info: Forced FirstAutoHint Mode"},
        {EGCEC_DelTextHint, false, nullptr},
        {EGCEC_DisableSysCmdExec, true, u"info: DisableSysCmdExec"},
        {EGCEC_EnableSysCmdExec, true, u"info: EnableSysCmdExec"},
        {EGCEC_MoveToTopTextHints, false, nullptr},
        {8, false, nullptr},
        {EGCEC_CloseFrame, false, nullptr},
        {EGCEC_LockFrame, false, nullptr},
    };
    for (const Case& c : cases) {
        client.events.clear();
        auto e = CmdEvent(c.code);
        e->SetEventName(u"ev");
        e->SetLOID(u"x");
        vm->SendEvent(e.Get(), cur.Get());
        EXPECT_EQ(e->IsProcessed(), c.processed) << c.code;
        // Unprocessed commands end at the client; LevelComplete goes there itself.
        const bool toClient = !c.processed || c.code == EGCEC_LevelComplete;
        EXPECT_EQ(client.events.size(), toClient ? 1u : 0u) << c.code;
        if (c.logLine) {
            std::u16string line(c.logLine);
            EXPECT_TRUE(LogHasIn("Scenario.log", line)) << c.code;
        }
    }
    // One of the rows makes root's listeners hear code 6. Afterwards auto hints are on and the
    // hint state is 1.
    EXPECT_NE(std::find(listener.codes.begin(), listener.codes.end(), 6), listener.codes.end());
    EXPECT_TRUE(vm->IsAutoHintsOn());
    EXPECT_EQ(vm->GetHintState(), 1);

    // SetActiveFrame to an unknown path is processed and the root listeners hear code 2.
    listener.codes.clear();
    // A path that matches no frame still counts as processed. The failure is logged and root's
    // listeners hear code 2 only.
    auto go = CmdEvent(EGCEC_SetActiveFrame);
    go->SetFrameID(u"nowhere");
    vm->SendEvent(go.Get(), cur.Get());
    EXPECT_TRUE(go->IsProcessed());
    EXPECT_EQ(listener.codes, std::vector<int32_t>{2});
    EXPECT_TRUE(LogHasIn("Scenario.log", u"SetActiveFrame ) FAILED: Can't set active frame to <nowhere>"));
    root->RemoveListener(&listener);
}

TEST_F(CVMTest, SoundTargetsUILogicAndDeletion) {
    // Sound events with command ids 3 and 6 both count as processed.
    for (int32_t code : {3, 6}) {
        auto s = MakeEvent<CGSoundEvent>(EGLEID_SoundEvent, EGEFA_System);
        s->m_nCmdID = code;
        EXPECT_TRUE(vm->SendEvent(s.Get(), nullptr));
        EXPECT_TRUE(s->IsProcessed());
    }
    // Adding the same target id twice keeps one entry, and DelTarget removes it.
    auto add = CmdEvent(EGCEC_AddTarget);
    add->SetLOID(u"goal");
    vm->SendEvent(add.Get(), nullptr);
    vm->SendEvent(add.Get(), nullptr);
    EXPECT_EQ(level->GetTargetCount(), 1);
    auto del = CmdEvent(EGCEC_DelTarget);
    del->SetLOID(u"goal");
    vm->SendEvent(del.Get(), nullptr);
    EXPECT_EQ(level->GetTargetCount(), 0);

    // DisableUILogic turns off the VM's UI logic and the level's system commands together, and
    // tells the client once.
    auto off = CmdEvent(EGCEC_DisableUILogic);
    vm->SendEvent(off.Get(), nullptr);
    EXPECT_FALSE(vm->IsUILogicEnabled());
    EXPECT_FALSE(level->AreSysCommandsEnabled());
    EXPECT_EQ(client.uiChanges, 1);

    struct Case {
        int32_t mode;
        CGLevelFrame* frame;
        bool deleted;
    };
    // The frame address decides where the victim is looked for. Current and System search cur, and
    // Parent and Inventory search root. FramePath uses the event's frame id root\other. AllTree
    // deletes nothing.
    const Case cases[] = {{EGEFA_Current, cur.Get(), true},    {EGEFA_System, cur.Get(), true},
                          {EGEFA_Parent, root.Get(), true},    {EGEFA_FramePath, other.Get(), true},
                          {EGEFA_Inventory, root.Get(), true}, {EGEFA_AllTree, cur.Get(), false}};
    for (const Case& c : cases) {
        auto* victim = AddRec(*c.frame, u"victim");
        // The extra reference keeps the victim alive after deletion, so IndexOfChild and the
        // cleanup RemoveChild still have a valid object.
        victim->AddRef();
        auto e = CmdEvent(EGCEC_DeleteObject, EGEFA_System);
        e->SetFrameAddr(c.mode);
        e->SetFrameID(u"root\\other");
        e->SetLOID(u"victim");
        EXPECT_EQ(vm->ExecSystemEvent(cur.Get(), e.Get()), c.deleted) << c.mode;
        EXPECT_EQ(c.frame->IndexOfChild(victim) < 0, c.deleted) << c.mode;
        EXPECT_EQ(e->IsProcessed(), c.deleted);
        c.frame->RemoveChild(victim);
        victim->Release();
    }
}

TEST_F(CVMTest, LogicVariableEventsOnSystemVariablesNeedALevelFrame) {
    level->SetSystemVariable(u"SysVar_X", false, false);
    auto e = MakeEvent<CGLogicVarEvent>(EGLEID_LogicVarEvent, EGEFA_System);
    e->SetLOID(u"SysVar_X");
    e->m_blValue = true;
    // Through ExecSystemEvent the call returns false, yet the event is marked processed and the
    // system variable takes the value true.
    EXPECT_FALSE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_TRUE(level->GetSystemVariableValue(u"SysVar_X"));
}

TEST_F(CVMTest, SystemCommandsRunOnceAndSurviveDeletingThemselves) {
    auto cmd = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
    cmd->SetCmdID(u"once");
    cmd->SetCmdFlags(EGSCF_OneTime);
    // It deletes itself first, then its other two events still run.
    auto delEvent = MakeEvent<CGSysCommandEvent>(EGLEID_SysCommandEvent, EGEFA_System);
    delEvent->m_nOpCode = CGSysCommandEvent::OpDeleteSysCommand;
    delEvent->GetSysCommand()->SetCmdID(u"once");
    cmd->GetEventsArray()->Append(delEvent.Get());
    auto* a = AddRec(*root, u"a");
    // Two events for object a in root after the self-delete event. Both still run, so a receives
    // 2.
    for (int i = 0; i < 2; ++i) {
        auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Inventory, EGEH_LOID);
        e->SetLOID(u"a");
        cmd->GetEventsArray()->Append(e.Get());
    }
    ASSERT_TRUE(level->SetSysCommand(cmd.Get()));
    client.markProcessed = true;
    EXPECT_TRUE(level->ExecSysCommand(u"once"));
    EXPECT_EQ(a->received, 2);
    // The command deleted itself, so a second run fails and the GUI hears "-once".
    EXPECT_FALSE(level->ExecSysCommand(u"once"));
    EXPECT_NE(std::find(m_gui->calls.begin(), m_gui->calls.end(), u"-once"), m_gui->calls.end());

    // A OneTime command kept in the list runs once only.
    cmd->GetEventsArray()->RemoveAt(0);
    // With the self-delete event removed, the one-time command stays in the list but runs once:
    // a's count goes from 2 to 4 and the second call fails.
    ASSERT_TRUE(level->SetSysCommand(cmd.Get()));
    EXPECT_TRUE(level->ExecSysCommand(u"once"));
    EXPECT_FALSE(level->ExecSysCommand(u"once"));
    EXPECT_EQ(a->received, 4);

    // Nothing runs while logic is inactive or commands are disabled.
    cmd->SetCmdFlags(0);
    ASSERT_TRUE(level->SetSysCommand(cmd.Get()));
    // With flags 0 the command can repeat, but SetLogicActive(false) or EnableSysCommands(false)
    // each block it until switched back.
    level->SetLogicActive(false);
    EXPECT_FALSE(level->ExecSysCommand(u"once"));
    level->SetLogicActive(true);
    level->EnableSysCommands(false);
    EXPECT_FALSE(level->ExecSysCommand(u"once"));
    level->EnableSysCommands(true);
    EXPECT_TRUE(level->ExecSysCommand(u"once"));
}

TEST_F(CVMTest, SubRoutineFiresFromTheCallFrameAndSelfCallsStop) {
    AddVar(*cur, u"go", true);
    // The sub-routine lives in other and is never searched. Called with other as its frame, it
    // still finds "go" in cur and creates "went" there, so its letters resolve from the frame the
    // call came from.
    auto* sub = AddRule(*other, u"sub", {u"go"}, {u"went"});
    sub->m_nFlags |= LPF_NoSearch;
    auto call = MakeEvent<CGSysCommandEvent>(EGLEID_SysCommandEvent, EGEFA_System);
    call->SetOpCode(CGSysCommandEvent::OpExecSubRoutine);
    call->m_strSubRoutineFrame.Assign(u"root\\other");
    call->m_strSubRoutineID.Assign(u"sub");
    client.markProcessed = true;
    EXPECT_TRUE(vm->SendEvent(call.Get(), nullptr));
    EXPECT_EQ(client.fired, std::vector<std::u16string>{u"sub"});
    auto* went = cur->FindLogicVariable(u"went");
    ASSERT_NE(went, nullptr);
    went->Release();

    // A rule that calls itself ends at the nesting guard.
    auto* loop = AddRule(*cur, u"loop", {}, {});
    // Each run of "loop" sends the call to itself again. The guard stops the chain: more than 5
    // but fewer than 40 firings, a "nesting deeper than 32" log line, and the depth back at 0
    // afterwards.
    loop->m_nFlags |= LPF_NoSearch;
    auto again = MakeEvent<CGSysCommandEvent>(EGLEID_SysCommandEvent, EGEFA_System);
    again->SetOpCode(CGSysCommandEvent::OpExecSubRoutine);
    again->m_strSubRoutineID.Assign(u"loop");
    loop->m_arrEvents.AppendRef(again.Get());
    client.fired.clear();
    vm->SendEvent(again.Get(), nullptr);
    EXPECT_GT(client.fired.size(), 5u);
    EXPECT_LT(client.fired.size(), 40u);
    EXPECT_TRUE(LogHas(u"nesting deeper than 32"));
    EXPECT_EQ(vm->GetNestingDepth(), 0);
}

TEST_F(CVMTest, ActivationThatSwitchesAgainLeavesAConsistentCurrentFrame) {
    other->SetOnActiveEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray()).Get());
    auto back = CmdEvent(EGCEC_SetActiveFrame);
    back->SetFrameID(u"root\\cur");
    other->PeekOnActiveEvents()->Append(back.Get());
    cur->SetOnActiveEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray()).Get());
    auto forth = CmdEvent(EGCEC_SetActiveFrame);
    forth->SetFrameID(u"root\\other");
    cur->PeekOnActiveEvents()->Append(forth.Get());
    // other's active events switch back to cur, whose active events switch to other again. The
    // nesting guard ends the loop, and the VM's current frame must still equal the level's active
    // frame.
    level->SetActiveFrame(u"root\\other");
    EXPECT_EQ(vm->PeekCurrentFrame(), level->PeekActiveFrame());
    EXPECT_TRUE(LogHas(u"nesting deeper than 32"));
}

TEST_F(CVMTest, ChannelDataBothWays) {
    auto* a = AddRec(*cur, u"a");
    auto packet = TRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
    auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_LOID);
    e->SetLOID(u"a");
    packet->m_arrEvents.AppendRef(e.Get());
    // Post delivers nothing to a during the call, and the call still returns true.
    packet->m_nMethod = EGCDM_Post;
    EXPECT_TRUE(level->OnChanelData(packet.Get(), nullptr));
    EXPECT_EQ(a->received, 0);
    // Send with a non-null address returns false. Without an address the events are delivered at
    // once and a receives 1.
    packet->m_nMethod = EGCDM_Send;
    EXPECT_FALSE(level->OnChanelData(packet.Get(), u"addr"));
    EXPECT_TRUE(level->OnChanelData(packet.Get(), nullptr));
    EXPECT_EQ(a->received, 1);

    // A channel data event goes to the GUI as a packet. It is not marked processed and does not
    // reach the client.
    auto ce = MakeEvent<CGChanelDataEvent>(EGLEID_ChanelDataEvent, EGEFA_Current);
    auto data = TRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
    ce->SetChanelData(data.Get());
    client.events.clear();
    EXPECT_TRUE(vm->SendEvent(ce.Get(), nullptr));
    EXPECT_EQ(m_gui->packets, 1);
    EXPECT_FALSE(ce->IsProcessed());
    EXPECT_TRUE(client.events.empty());
}

TEST_F(CVMTest, CanSaveWaitsForRunningHandlers) {
    auto* h = new CRecHandler();
    ASSERT_TRUE(vm->AddSysHandler(h));
    Tick();
    // A running system handler blocks saving until PrepareForSave.
    EXPECT_FALSE(level->CanSave());
    vm->PrepareForSave();
    EXPECT_TRUE(level->CanSave());
    // A handler event with a stale index is still executed as a system event.
    auto e = CmdEvent(EGCEC_AddTarget, EGEFA_LVMHandler);
    // Index 5 matches no handler, yet AddTarget still runs and adds "t".
    e->SetLVMHandlerIndex(5);
    e->SetLOID(u"t");
    vm->SendEvent(e.Get(), nullptr);
    EXPECT_EQ(level->GetTargetCount(), 1);
}

TEST_F(CVMTest, ASaveFromInsideAHandlersUpdateLeavesTheWalkIntact) {
    // The first handler's update saves the game (as a drop event reaching the game may): every
    // handler finishes, none is pulled from under the walk, and all are gone after the tick.
    class CSavingHandler : public CRecHandler {
    public:
        CSavingHandler(CGLogicVM* vm, int& updates) : m_pVM(vm), m_updates(updates) {}
        // Every update of this handler calls PrepareForSave until the handler is finished.
        int32_t Update(int32_t tickId, int32_t index, float dt) override {
            ++m_updates;
            if (!finished) m_pVM->PrepareForSave();
            return CRecHandler::Update(tickId, index, dt);
        }
        CGLogicVM* m_pVM;
        int& m_updates;
    };
    int updates = 0;
    auto* below = new CRecHandler();
    auto* saving = new CSavingHandler(vm, updates);
    ASSERT_TRUE(vm->AddSysHandler(below));
    ASSERT_TRUE(vm->AddSysHandler(saving));
    // One tick updates the saving handler once, after which no handler is left and the level can
    // be saved.
    Tick();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    EXPECT_TRUE(level->CanSave());
}

TEST_F(CVMTest, SavedMidScenarioFiresTheSameNextRules) {
    AddVar(*cur, u"step1", true);
    AddRule(*cur, u"first", {u"step1"}, {u"step2"});
    AddRule(*cur, u"second", {u"step2"}, {u"step3"});
    Tick();
    ASSERT_EQ(client.fired, std::vector<std::u16string>{u"first"});
    // The copy is written after "first" fired, so it must already hold "step2" and fire "second"
    // next.
    auto bytes = Write(*level);
    auto copy = Read(bytes);
    ASSERT_TRUE(copy);
    CRecClient other;
    // The copy reports to its own client, while Tick also advances the original level, which fires
    // "second" on its own.
    copy->SetClientHandler(&other);
    copy->OnTimeUpdate(0.1f);
    Tick();
    EXPECT_EQ(other.fired, std::vector<std::u16string>{u"second"});
    EXPECT_EQ(client.fired, (std::vector<std::u16string>{u"first", u"second"}));
    scenetest::Dispose(copy);
}

TEST_F(CVMTest, SwitchFromNoFrameSendsNoEvents) {
    level->SetActiveFrameObject(nullptr);
    EXPECT_EQ(vm->PeekCurrentFrame(), nullptr);
    other->SetOnActiveEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray()).Get());
    AddRec(*other, u"opener");
    auto open = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_All);
    other->PeekOnActiveEvents()->Append(open.Get());
    // With no current frame the switch sends no close or active events: the journal stays empty.
    // The client hears "-" for the null frame and then "other".
    ASSERT_TRUE(level->SetActiveFrame(u"root\\other"));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(client.frames, (std::vector<std::u16string>{u"-", u"other"}));
    // Nothing is searched without a current frame.
    AddRule(*root, u"any", {}, {});
    // A rule that needs nothing is still not fired without a current frame.
    level->SetActiveFrameObject(nullptr);
    Tick();
    EXPECT_TRUE(client.fired.empty());
}

TEST_F(CVMTest, ReceiversThatRemoveLaterObjectsDuringAnAllDelivery) {
    // The first receiver takes the second out of the frame: the second gets nothing.
    class CRemover : public CRecObject {
    public:
        // Removes victim from the parent after its own delivery. GetParent returns a reference,
        // which is released.
        bool HandleEvent(CGEvent* event) override {
            CRecObject::HandleEvent(event);
            if (victim) {
                IGLVCAPI* parent = GetParent();
                if (parent) {
                    parent->RemoveChild(victim);
                    parent->Release();
                }
                victim = nullptr;
            }
            return true;
        }
        CGLevelObject* victim = nullptr;
    };
    auto* remover = new CRemover();
    remover->SetID(u"remover");
    remover->m_nFlags = 0x7;
    cur->AddChild(remover);
    remover->Release();
    remover->victim = AddRec(*cur, u"victim");
    client.markProcessed = true;
    auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Current, EGEH_All);
    vm->SendEvent(e.Get(), nullptr);
    // The victim was removed before its turn, so the journal shows only the remover and the
    // client.
    EXPECT_EQ(journal, (std::vector<std::u16string>{u"remover:1", u"client"}));
}

TEST_F(CVMTest, SystemCommandEventsSetAddAndSkip) {
    auto set = MakeEvent<CGSysCommandEvent>(EGLEID_SysCommandEvent, EGEFA_System);
    set->GetSysCommand()->SetCmdID(kSysCmdBtnSkip);
    auto* a = AddRec(*root, u"a");
    auto e = MakeEvent<CGLogicEvent>(EGLEID_LogicEvent, EGEFA_Inventory, EGEH_LOID);
    e->SetLOID(u"a");
    set->GetSysCommand()->GetEventsArray()->Append(e.Get());
    client.markProcessed = true;
    // Sets the Skip command with one event for a. The add below appends a second event, so DoSkip
    // delivers both and a receives 2.
    vm->SendEvent(set.Get(), nullptr);
    auto add = MakeEvent<CGSysCommandEvent>(EGLEID_SysCommandEvent, EGEFA_System);
    add->m_nOpCode = CGSysCommandEvent::OpAddSysCommandEvents;
    add->GetSysCommand()->SetCmdID(kSysCmdBtnSkip);
    add->GetSysCommand()->GetEventsArray()->Append(e.Get());
    vm->SendEvent(add.Get(), nullptr);
    auto skip = CmdEvent(EGCEC_DoSkip);
    vm->SendEvent(skip.Get(), nullptr);
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_EQ(a->received, 2);
    // Without UI logic the buttons do nothing.
    vm->SetUILogic(false);
    // Only the UI switch is off: the level itself would still run its commands.
    level->EnableSysCommands(true);
    // With UI logic off, DoSkip and ExecSkipCommand both fail although the level's system commands
    // are enabled.
    EXPECT_FALSE(vm->DoSkip());
    EXPECT_FALSE(level->ExecSkipCommand());
}

TEST_F(CVMTest, RunningCloseTimerKeepsTheFrameWhenTheLockMessageDies) {
    auto* msg = AddRec(*cur, u"__blmsg_lock", 0x6);
    msg->SetCLSID(29);
    msg->alive = false;
    cur->SetOnCloseSetActiveFramePath(u"root\\other");
    // While a 5 s close timer runs, the dead lock message is removed, but cur stays active.
    cur->SetCloseTimer(5.0f);
    Tick();
    EXPECT_EQ(level->PeekActiveFrame(), cur.Get());
    EXPECT_EQ(cur->IndexOfChild(msg), -1);
}

TEST_F(CVMTest, CloneTemplateNeedsARendererAndPlacesTheClone) {
    auto* tpl = new CGActiveRectLevelObject();
    tpl->SetID(u"tpl");
    tpl->m_nAvailableFlags = 0x7;
    tpl->m_nFlags = 0x6;
    vm->PeekTemplatesFrame()->AddChild(tpl);
    tpl->Release();
    auto e = MakeEvent<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent, EGEFA_System);
    e->m_strTemplateID.Assign(u"tpl");
    e->m_strCreatedLOID.Assign(u"made");
    e->m_nPosSrc = 1;
    e->m_vPos = CGVec3{10.0f, 20.0f, 0.5f};
    // Without a renderer the clone fails and the event stays unprocessed.
    EXPECT_FALSE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_FALSE(e->IsProcessed());

    // With a renderer the clone "made" appears in cur. With m_nPosSrc 1 it takes the event's
    // position (10, 20), and it is visible.
    level->SetRenderer(m_renderer.Get());
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), e.Get()));
    EXPECT_TRUE(e->IsProcessed());
    CGLevelObject* made = cur->FindChild(u"made");
    ASSERT_NE(made, nullptr);
    CGVec3 pos;
    made->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 10.0f);
    EXPECT_FLOAT_EQ(pos.y, 20.0f);
    EXPECT_TRUE(made->m_nFlags & EGLevObjFlags_Visible);
    made->Release();

    // A missing template is logged and the event still counts as processed.
    vm->SetDebugLog(true);
    // An unknown template id is logged, yet the call returns true and the event is processed.
    auto missing = MakeEvent<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent, EGEFA_System);
    missing->m_strTemplateID.Assign(u"none");
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), missing.Get()));
    EXPECT_TRUE(missing->IsProcessed());
    EXPECT_TRUE(LogHasIn("Scenario.log", u"Can't clone template object <none>"));
}

TEST_F(CVMTest, SilhouetteLookupByIdSuffix) {
    struct Case {
        const char16_t* objectId;
        uint32_t flags;
        const char16_t* silhouette;
        bool found;
    };
    // Each row is an object id, its flags, the silhouette id and whether the lookup returns that
    // object. "shelf_key_1" matches "key_sil" with flags 0x2 or 0x8000000, but not with 0x4.
    // "key_1" does not match "key_sil". "a_big_key_2" matches "big_key_s". An empty silhouette id
    // finds nothing.
    const Case cases[] = {
        {u"shelf_key_1", 0x2, u"key_sil", true},   {u"key_1", 0x2, u"key_sil", false},
        {u"shelf_key_1", 0x4, u"key_sil", false},  {u"shelf_key_1", 0x8000000, u"key_sil", true},
        {u"a_big_key_2", 0x2, u"big_key_s", true}, {u"a_key_2", 0x2, u"", false},
    };
    for (const Case& c : cases) {
        auto* o = AddRec(*cur, c.objectId, c.flags);
        // The object is removed after each row, so only one candidate is in cur at a time.
        CGLevelObject* found = vm->FindObjectForSilhouette(nullptr, c.silhouette);
        EXPECT_EQ(found == o, c.found) << std::string(c.objectId, c.objectId + 3);
        if (found) found->Release();
        cur->RemoveChild(o);
    }
}

TEST_F(CVMTest, RuleEventsActOnNamedRulesOfALevelFrameOnly) {
    auto* a = AddRule(*cur, u"a", {}, {});
    auto* b = AddRule(*cur, u"b", {}, {});
    a->m_nFlags |= LPF_NoSearch;
    b->m_nFlags |= LPF_NoSearch;
    auto params = MakeEvent<CGRuleParamsEvent>(EGLEID_RuleParamsEvent, EGEFA_System);
    params->SetLOID(u"a");
    params->AddLOID(u"b");
    // Applied to both named rules: OneTime on and NoSearch off leave each with Enable | OneTime.
    params->m_nOn = LPF_OneTime;
    params->m_nOff = LPF_NoSearch;
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), params.Get()));
    EXPECT_TRUE(params->IsProcessed());
    EXPECT_EQ(a->m_nFlags, LPF_Enable | LPF_OneTime);
    EXPECT_EQ(b->m_nFlags, LPF_Enable | LPF_OneTime);

    // The hint flag is set only on the rule named by the event, b.
    auto hint = MakeEvent<CGSetHintRuleEvent>(EGLEID_SetHintRuleEvent, EGEFA_System);
    hint->SetLOID(u"b");
    hint->m_blValue = true;
    EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), hint.Get()));
    EXPECT_TRUE(b->m_nFlags & LPF_Hint);
    EXPECT_FALSE(a->m_nFlags & LPF_Hint);

    // Sent for something that is not a level frame, nothing happens and the event stays open.
    class CNotAFrame : public CGLevelFrame {
    public:
        // Class id 7 makes the frame fail the level frame check: the call returns false and the
        // event stays unprocessed.
        int32_t GetClassID() override { return 7; }
    };
    auto fake = TRefPtr<CGLevelFrame>::Adopt(new CNotAFrame());
    auto again = MakeEvent<CGSetHintRuleEvent>(EGLEID_SetHintRuleEvent, EGEFA_System);
    again->SetLOID(u"a");
    again->m_blValue = true;
    EXPECT_FALSE(vm->ExecSystemEvent(fake.Get(), again.Get()));
    EXPECT_FALSE(again->IsProcessed());
}
