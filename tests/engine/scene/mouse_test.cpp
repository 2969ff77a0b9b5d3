// The logic VM's mouse and drag logic on code-built levels: clicks that fire rules, objects that
// take the mouse themselves, click sounds and click dialogs, picking objects up onto the cursor,
// drops on targets, the wrong-drop message, the cursor choice, the commands that press and attach,
// and the automatic step around a carried object.
#include "engine/core/random.h"
#include "engine/core/str_loc_table.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/render/sprite_anim_services.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace vmtest;

namespace {

// Base flags for an object that is shown and active. Tests drop Enable to get an object that is
// only visible, like "off" in the click-sound test or "glass" in the disabled CatchUI test.
constexpr uint32_t kOn = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
// Objects with this flag get the press themselves. CUIRect then records "down", which Called()
// checks.
constexpr uint32_t kWantUI = EGLevObjFlags_WantUI;
// A press on an object with these flags looks for a rule whose only condition is that object's id.
// The lever test shows that such a rule may sit in a parent frame.
constexpr uint32_t kClick = EGLevObjFlags_Click | EGLevObjFlags_UILogicClick;
// A press on an object with these flags picks it up onto the cursor, and the result is
// EGClickResult_Attached.
constexpr uint32_t kDrag = EGLevObjFlags_DragAndDrop | EGLevObjFlags_UILogicDrag;

// Sprite-animation services under which every cursor name loads: the renderer's cursor table then
// holds an entry for each name it is given, and its current entry tells which name was set last.
class CCursorServices : public IGSpriteAnimationServices {
public:
    // Each load returns a fresh empty ref-counted object, so no cursor name in kCursorNames fails
    // to load when the renderer rebuilds its table.
    class CStub : public CRefCounter {};
    CRefCounter* LoadSpriteAnimationFile(const char16_t*, CGERenderer*) override { return new CStub(); }
    void SetSpriteAnimationFiltered(CRefCounter*, bool) override {}
    // No rectangle is ever reported; the tests only need the cursor entries to exist, not to be
    // drawn.
    bool GetSpriteAnimationRect(CGRect*, CRefCounter*) override { return false; }
    void DrawSpriteAnimation(CRefCounter*, CGERenderer*) override {}
    // Answers false and never calls the callback, so no animation step reaches the caller.
    bool UpdateSpriteAnimation(CRefCounter*, float, void (*)(void*, int32_t), void*) override {
        return false;
    }
    void SpriteAnimationOnRecreateResources(CRefCounter*, CGERenderer*, int32_t) override {}
    void SpriteAnimationOnFreeResources(CRefCounter*, CGERenderer*, int32_t) override {}
};

// The GUI manager of the fixture that also keeps the text of every command-string packet.
class CPacketGUI : public scenetest::CFakeGUIManager {
public:
    // Records the text of each command-string packet before handing the packet to the fake
    // manager, so the fake's own handling still runs.
    bool OnChanelData(CGChanelData* packet, const char16_t* channelId) override {
        if (packet && packet->GetKind() == EGCDK_CmdString) {
            const char16_t* text = static_cast<CGCmdStringChanelData*>(packet)->m_strCmd.GetText();
            // A packet without text is kept as an empty string, so the number of recorded texts
            // still equals the number of packets.
            texts.push_back(text ? text : u"");
        }
        return CFakeGUIManager::OnChanelData(packet, channelId);
    }
    // Texts in arrival order. The wrong-drop test expects exactly one entry, and the
    // carried-object tests expect none.
    std::vector<std::u16string> texts;
};

// Each name is also its own value in the table built in SetUp. Cursor() searches only these names,
// so a cursor outside the list reads as "".
const char16_t* const kCursorNames[] = {u"default", u"drag_object", u"hand"};

class CMouseTest : public CVMTest {
protected:
    using CVMTest::CVMTest;
    // The base SetUp runs first because the steps below use vm, level and m_renderer. The services
    // are set before the table rebuild, so the rebuild loads every name through CCursorServices.
    void SetUp() override {
        CVMTest::SetUp();
        SetSpriteAnimationServices(&m_services);
        CStrLocTable* cursors = new CStrLocTable();
        for (const char16_t* name : kCursorNames)
            cursors->SetString(name, name);
        m_renderer->RebuildCursorTable(cursors);
        // Released once the rebuild is done; from then on the tests read only the renderer's own
        // cursor table.
        cursors->Release();
        level->SetRenderer(m_renderer.Get());
        // Adopt takes over the reference from new, so gui alone keeps the manager alive while the
        // level points at it.
        gui = TRefPtr<CPacketGUI>::Adopt(new CPacketGUI());
        level->SetGUIManager(gui.Get());
        // As in the fixture's level, the VM chooses the cursor on moves itself.
        vm->SetGUIManagerPresent(false);
        // A fixed seed makes the random choices made during a test, such as which wrong-drop text
        // is sent, the same on every run.
        SeedRandom(5);
    }
    // Undoes SetUp. The cursor table is emptied while the renderer still exists, and the services
    // and GUI are let go only after the base tear-down.
    void TearDown() override {
        m_renderer->RebuildCursorTable(nullptr);
        CVMTest::TearDown();
        SetSpriteAnimationServices(nullptr);
        gui.Reset();
    }

    // The name of the cursor the renderer shows, or "" for none.
    std::u16string Cursor() const {
        const SGERCursorRecord* now = m_renderer->GetCurrentCursor();
        for (const char16_t* name : kCursorNames) {
            const SGERCursorEntry* e = m_renderer->GetCursorTable().FindByName(name);
            if (e && &e->record == now) return name;
        }
        return u"";
    }
    // Presses the left button and answers the result flags the client got.
    uint32_t Press(float x, float y) {
        // The list is cleared first so that back() belongs to this press alone.
        client.clicks.clear();
        vm->OnMouseLBtnDown(CGVec2(x, y), 0);
        // 0xFFFFFFFF means the client got no result at all. 0 means a result was reported with no
        // flag set, which many tests expect for a press that did nothing.
        return client.clicks.empty() ? 0xFFFFFFFFu : client.clicks.back();
    }
    // An item of the root (inventory) frame picked up onto the cursor.
    CUIRect* Carry(const char16_t* id, uint32_t flags = kOn) {
        // The item is placed at 900,700, away from the spots the tests press, so it is never hit
        // by accident before it is attached.
        CUIRect* item = AddUI(*root, id, flags, 900.0f, 700.0f);
        // EXPECT rather than ASSERT: a failed attach is reported, but the item is still returned
        // and the test goes on to its own checks.
        EXPECT_TRUE(vm->AttachCursorObject(item, root.Get()));
        return item;
    }
    // Appends event to the object's list (the property name), made through the editor's switch.
    static void AddEvent(CGLevelObject* o, const char16_t* list, CGEvent* event) {
        // Switching "bool_<list>" on first makes the event list available through GetParam.
        // Without the switch the ASSERT below fails.
        testsupport::SBoolValue on(true);
        o->SetParam((u"bool_" + std::u16string(list)).c_str(), on);
        CEditParamValue held;
        // An ASSERT in this void helper returns only from AddEvent. The calling test goes on
        // running, but it is already marked failed.
        ASSERT_TRUE(o->GetParam(list, held));
        // Adopt means the reference handed out by the held value is released when events goes out
        // of scope.
        TRefPtr<CEditParams> events = TRefPtr<CEditParams>::Adopt(held.GetObject());
        ASSERT_TRUE(events);
        // The cast relies on the event-list parameter holding a CGEventArray. The event is
        // appended after any events already in the list.
        static_cast<CGEventArray*>(events.Get())->Append(event);
    }
    static void RemoveAllObjects(CGLevelFrame& f) {
        // Removes the first child until none is left, which works for any child count, including
        // zero.
        while (f.GetChildCount() > 0)
            f.RemoveChildAt(0);
    }
    // Counts every occurrence rather than testing for presence. An object put back twice would
    // give 2 and fail the checks that expect exactly 1.
    static int32_t CountIn(CGLevelFrame& f, CGLevelObject* o) {
        int32_t n = 0;
        for (uint32_t i = 0; i < f.PeekObjects().GetCount(); ++i)
            n += f.PeekObjects().GetAt(i) == o ? 1 : 0;
        return n;
    }
    static bool Called(CUIRect* o, const char16_t* what) {
        // True if the call appears anywhere in the object's record, not only as the last call.
        return std::find(o->calls.begin(), o->calls.end(), std::u16string(what)) != o->calls.end();
    }
    // An event that reaches the root frame's object of that id.
    static TRefPtr<CGCmdEvent> ToRootObject(const char16_t* id) {
        // Sent by the tests to raise a CRecObject in the root frame by its id; that object's
        // received count then goes up.
        auto e = CmdEvent(8, EGEFA_Inventory);
        e->SetLOID(id);
        return e;
    }

    // A member, so it outlives every use. It is passed by address in SetUp and unset in TearDown
    // before the fixture is destroyed.
    CCursorServices m_services;
    TRefPtr<CPacketGUI> gui;
};

// ---- Clicks ----

TEST_F(CMouseTest, ClickFiresTheRuleOfAParentFrameAndClearsTheHighlights) {
    // The lever lives in the current frame, but its rule is added to the root frame; the click
    // still finds and fires it.
    CUIRect* lever = AddUI(*cur, u"lever", kOn | kClick, 100, 100);
    AddRule(*root, u"pull", {u"lever"}, {u"opened"});
    CRecObject* glow = AddRec(*cur, u"glow", kOn);
    // The hint-class object is the highlight that the click must hide.
    glow->SetCLSID(EGLevObjCLSID_Hint);

    EXPECT_TRUE(vm->OnMouseLBtnDown(CGVec2(100, 100), 0));
    ASSERT_EQ(client.clicks, std::vector<uint32_t>{EGClickResult_ClickRule});
    EXPECT_EQ(client.fired, std::vector<std::u16string>{u"pull"});
    EXPECT_EQ(glow->m_nFlags & EGLevObjFlags_Visible, 0u);
    EXPECT_EQ(vm->PeekMouseOverObject(), lever);
    // The press position is kept as the last click, here the x of 100.
    EXPECT_EQ(vm->GetLastClickX(), 100.0f);
    // The rule used the lever up: a second press finds nothing there.
    EXPECT_EQ(lever->m_nFlags & EGLevObjFlags_Visible, 0u);
    // 0, not the no-result value: the press is still reported to the client, but nothing is left
    // at that spot.
    EXPECT_EQ(Press(100, 100), 0u);
}

TEST_F(CMouseTest, ObjectsThatTakeThePressThemselves) {
    // Each case uses its own column x = 100, 200, 300, 400, so objects left over from earlier
    // cases never lie under a later press.
    struct Case {
        const char* name;
        uint32_t topFlags;
        bool consumes;
        bool sound;
        uint32_t expected;
        bool ruleFires;
        bool belowPressed;
    };
    const Case cases[] = {
        {"press, rule and sound", kWantUI | kClick, false, true,
         EGClickResult_LBtnDown | EGClickResult_ClickRule | EGClickResult_SoundEnabled, true, false},
        {"consumed: no rule, still the sound", kWantUI | kClick, true, true,
         EGClickResult_LBtnDown | EGClickResult_Consumed | EGClickResult_SoundEnabled, false, false},
        {"a bare press lets the walk go on", kWantUI, false, false, EGClickResult_LBtnDown, false, true},
        {"an enabled CatchUI object ends the walk", EGLevObjFlags_CatchUI, false, false, 0u, false, false},
    };
    CRecObject* snd = AddRec(*root, u"snd_click");
    // The sound-event checks below read received, the number of sound events that reached this
    // object.
    snd->markProcessed = true;
    float x = 100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id's digit comes from the column: x = 100 gives "top1" and x = 300 gives "top3".
        const std::u16string id = u"top" + std::u16string(1, char16_t(u'0' + int(x) / 100));
        CUIRect* top = AddUI(*cur, id.c_str(), kOn | c.topFlags, x, 100, 0.0f);
        top->consumes = c.consumes;
        if (c.sound) top->SetEnableSound(u"snd_click");
        // Depth 5 puts this object behind top, at depth 0. It is pressed only when top lets the
        // walk go on, as in the bare-press case.
        CUIRect* below = AddUI(*cur, (id + u"_below").c_str(), kOn | kWantUI, x, 100, 5.0f);
        // A rule with top as its only condition; it fires only when the press neither is consumed
        // nor ends at top.
        AddRule(*cur, (id + u"_rule").c_str(), {id.c_str()}, {});
        client.fired.clear();
        const int soundsBefore = snd->received;

        // The timer is set to a nonzero value so the check below can tell a restart (0) from no
        // restart (10).
        vm->SetHintTimer(10.0f);
        EXPECT_EQ(Press(x, 100), c.expected);
        // A press that did something restarts the idle-hint timer.
        EXPECT_EQ(vm->GetHintTimer(), (c.expected & EGClickResult_RestartsHints) ? 0.0f : 10.0f);
        // top records "down" exactly when its flags include WantUI. The CatchUI case has no
        // WantUI, so nothing is pressed at all.
        EXPECT_TRUE(Called(top, u"down") == ((c.topFlags & kWantUI) != 0));
        EXPECT_EQ(client.fired.size(), c.ruleFires ? 1u : 0u);
        EXPECT_EQ(Called(below, u"down"), c.belowPressed);
        // A consumed press still plays the click sound: case 2 expects one sound event but no
        // rule.
        EXPECT_EQ(snd->received - soundsBefore, c.sound ? 1 : 0);
        x += 100.0f;
    }
}

TEST_F(CMouseTest, ADisabledCatchUIObjectDoesNotStopThePress) {
    // "glass" lacks Enable, unlike the enabled CatchUI case above, so it does not stop the walk,
    // and the object behind it is pressed.
    AddUI(*cur, u"glass", EGLevObjFlags_Visible | EGLevObjFlags_CatchUI, 100, 100, 0.0f);
    CUIRect* below = AddUI(*cur, u"below", kOn | kWantUI, 100, 100, 5.0f);
    EXPECT_EQ(Press(100, 100), EGClickResult_LBtnDown);
    EXPECT_TRUE(Called(below, u"down"));
}

TEST_F(CMouseTest, ClickSoundOfEnabledAndDisabledObjects) {
    CRecObject* snd = AddRec(*root, u"snd_click");
    snd->markProcessed = true;
    // "on" has no click flags, yet a press on it still yields SoundEnabled and plays its sound.
    CUIRect* on = AddUI(*cur, u"on", kOn, 100, 100);
    on->SetEnableSound(u"snd_click");
    // "off" is visible but not enabled. Its rule "never" must stay unfired, and its disable sound
    // plays instead.
    CUIRect* off = AddUI(*cur, u"off", EGLevObjFlags_Visible | kClick, 200, 100);
    off->SetDisableSound(u"snd_click");
    AddRule(*cur, u"never", {u"off"}, {});

    EXPECT_EQ(Press(100, 100), EGClickResult_SoundEnabled);
    EXPECT_EQ(snd->received, 1);
    EXPECT_EQ(Press(200, 100), EGClickResult_SoundDisabled);
    EXPECT_EQ(snd->received, 2);
    EXPECT_TRUE(client.fired.empty());
    // The journal holds an entry for the second sound event.
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), u"snd_click:2") != journal.end());
}

TEST_F(CMouseTest, ClickDialogShowsOnlyWhenNothingElseHappened) {
    // With the debug log on, a shown click dialog writes a line to Scenario.log, which is how each
    // case is checked.
    vm->SetDebugLog(true);
    struct Case {
        uint32_t flags;
        uint32_t expected;
        const char16_t* textId; // null: no dialog
    };
    // The expected string id is the object's id plus "_e" for an enabled object, or "_d" for one
    // that is only visible. Drag and WantUI objects act, so they show no dialog.
    const Case cases[] = {
        {kOn, EGClickResult_Dialog, u"box0_e"},
        {EGLevObjFlags_Visible, EGClickResult_Dialog, u"box1_d"},
        {kOn | kClick, EGClickResult_Dialog, u"box2_e"}, // a click that finds no rule
        {kOn | kDrag, EGClickResult_Attached, nullptr},
        {kOn | kWantUI, EGClickResult_LBtnDown, nullptr},
    };
    float x = 100.0f;
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        const std::u16string id = u"box" + std::u16string(1, char16_t(u'0' + i));
        SCOPED_TRACE(i);
        AddUI(*cur, id.c_str(), c.flags | EGLevObjFlags_OnClickShowModalDialog, x, 300);
        EXPECT_EQ(Press(x, 300), c.expected);
        const std::u16string line = u"mouse click, show modal dialog StrID=<" + id;
        EXPECT_EQ(LogHasIn("Scenario.log", line), c.textId != nullptr);
        if (c.textId) {
            EXPECT_TRUE(LogHasIn("Scenario.log", u"StrID=<" + std::u16string(c.textId) + u">"));
        }
        // Puts back the box picked up in the drag case, so nothing is carried during the next
        // case's press.
        vm->DetachCursorObject();
        x += 100.0f;
    }
}

TEST_F(CMouseTest, GlintGoesOffAfterAClickOrADragThatActed) {
    struct Case {
        uint32_t glintOff;
        bool drop;
        bool rule;
        bool glintLeft;
    };
    // Click-glint goes off only when the click fires a rule. Drag-glint goes off only on a drop
    // that fires a pair rule, not on a plain click rule.
    const Case cases[] = {
        {EGLevObjFlags_GlintOffOnClick, false, true, false},
        {EGLevObjFlags_GlintOffOnClick, false, false, true}, // a bare press does not act
        {EGLevObjFlags_GlintOffOnDrag, false, true, true},
        {EGLevObjFlags_GlintOffOnDrag, true, true, false},
    };
    float x = 100.0f;
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::u16string id = u"shine" + std::u16string(1, char16_t(u'0' + i));
        const std::u16string gem = u"gem" + std::u16string(1, char16_t(u'0' + i));
        // Drop cases give the target the pair flags and carry a gem onto it. The other cases give
        // the target the click flags.
        const uint32_t kind = c.drop ? EGLevObjFlags_DragPair | EGLevObjFlags_UILogicDrag : kClick;
        CUIRect* o = AddUI(*cur, id.c_str(), kOn | kWantUI | EGLevObjFlags_Glint | c.glintOff | kind, x, 100);
        if (c.rule) {
            if (c.drop) {
                // The drag rule names both the carried gem and the target, in that order, as the
                // DropsOnTargets rules do.
                AddRule(*cur, (id + u"_r").c_str(), {gem.c_str(), id.c_str()}, {});
            } else {
                AddRule(*cur, (id + u"_r").c_str(), {id.c_str()}, {});
            }
        }
        if (c.drop) Carry(gem.c_str(), kOn | EGLevObjFlags_UILogicDrag);
        Press(x, 100);
        EXPECT_EQ((o->m_nFlags & EGLevObjFlags_Glint) != 0, c.glintLeft);
        // Puts the gem back if the press left it carried, so the next case starts with an empty
        // cursor.
        vm->DetachCursorObject();
        x += 100.0f;
    }
}

// ---- Picking up and putting back ----

TEST_F(CMouseTest, PickedUpObjectFollowsTheMouseAndARightPressPutsItBack) {
    // Each round ends with the flag cleared by the put-back, as a new one would be.
    CGBasicLogicVariable* flag = AddVar(*root, u"OnSetObjToCursor_key", false);
    // Every category is picked up the same way, but the put-back differs: Default goes to the root
    // frame, and the other categories go back to the frame they came from.
    for (int32_t category : {EGLevObjInventoryCategory_Default, EGLevObjInventoryCategory_InitialPlaceItems,
                             EGLevObjInventoryCategory_CharacterItems}) {
        SCOPED_TRACE(category);
        // Both frames are emptied each round so the ids "near", "far", "key", "onset" and "ondrop"
        // are unique again.
        for (CGLevelFrame* f : {root.Get(), cur.Get()})
            RemoveAllObjects(*f);
        // The z values 1, 3 and 2 are chosen so that the key, put back into the frame, must land
        // between the other two when the frame is sorted.
        CUIRect* near = AddUI(*cur, u"near", kOn, 500, 500, 1.0f);
        CUIRect* far = AddUI(*cur, u"far", kOn, 600, 500, 3.0f);
        CUIRect* key = AddUI(*cur, u"key", kOn | kDrag, 200, 200, 2.0f);
        key->SetInventoryCategory(category);
        CRecObject* onSet = AddRec(*root, u"onset");
        CRecObject* onDrop = AddRec(*root, u"ondrop");
        onSet->markProcessed = onDrop->markProcessed = true;
        // Picking the key up raises "onset", and putting it back raises "ondrop". Each must be
        // received exactly once.
        AddEvent(key, u"m_pArrOnSetToCursorEvents", ToRootObject(u"onset").Get());
        AddEvent(key, u"m_pArrOnDropFromCursorEvents", ToRootObject(u"ondrop").Get());

        EXPECT_EQ(Press(200, 200), EGClickResult_Attached);
        EXPECT_EQ(cur->IndexOfChild(key), -1);
        EXPECT_EQ(key->GetViewMode(), EGLevObjViewMode_MouseCursor);
        EXPECT_TRUE(flag->GetValue());
        EXPECT_EQ(onSet->received, 1);
        // Adopt makes this test release the reference that GetCursorObject hands back.
        TRefPtr<CGLevelObject> carried = TRefPtr<CGLevelObject>::Adopt(level->GetCursorObject());
        EXPECT_EQ(carried.Get(), key);
        EXPECT_TRUE(cur->HasCursorObject());

        // The carried key takes the mouse's x and y, but it keeps its own z of 2.
        EXPECT_TRUE(vm->OnMouseMove(CGVec2(300, 310), 0));
        CGVec3 pos;
        key->GetPos(pos);
        EXPECT_EQ(pos.x, 300.0f);
        EXPECT_EQ(pos.y, 310.0f);
        EXPECT_EQ(pos.z, 2.0f);

        // A right press anywhere, here far from the key, puts the carried object back.
        EXPECT_TRUE(vm->OnMouseRBtnDown(CGVec2(10, 10), 0));
        EXPECT_FALSE(vm->HasCursorObject());
        EXPECT_FALSE(flag->GetValue());
        EXPECT_EQ(onDrop->received, 1);
        key->GetPos(pos);
        // The Default category ends in the root frame as an inventory object at x = -10000. The
        // others return to their frame at their old position, 200,200.
        if (category == EGLevObjInventoryCategory_Default) {
            EXPECT_EQ(CountIn(*root, key), 1);
            EXPECT_EQ(key->GetViewMode(), EGLevObjViewMode_Inventory);
            EXPECT_EQ(pos.x, -10000.0f);
        } else {
            EXPECT_EQ(CountIn(*root, key), 0);
            EXPECT_EQ(key->GetViewMode(), EGLevObjViewMode_Frame);
            EXPECT_EQ(pos.x, 200.0f);
            EXPECT_EQ(pos.y, 200.0f);
            ASSERT_EQ(cur->PeekObjects().GetCount(), 3u);
            // Sorted back to front.
            EXPECT_EQ(cur->PeekObjects().GetAt(0), far);
            EXPECT_EQ(cur->PeekObjects().GetAt(1), key);
            EXPECT_EQ(cur->PeekObjects().GetAt(2), near);
        }
    }
}

TEST_F(CMouseTest, ACarriedObjectIsNeverTheTargetOfItsOwnDrop) {
    // Left in its frame on purpose: the press must still look through it.
    CUIRect* key =
        AddUI(*cur, u"key", kOn | kWantUI | EGLevObjFlags_WantDropObjects | EGLevObjFlags_DragPair, 100, 100);
    // The mouse is placed over the key before it is attached, so the key sits under the press that
    // follows.
    vm->SetMousePos(100, 100);
    ASSERT_TRUE(vm->AttachCursorObject(key, nullptr));
    // Confirms that the key itself still answers the hit test at this spot. The empty press result
    // therefore comes from the VM passing over the carried object, not from a miss.
    ASSERT_TRUE(key->HitTest(100, 100, nullptr));
    EXPECT_EQ(Press(100, 100), 0u);
    EXPECT_TRUE(key->calls.empty());
    EXPECT_EQ(key->m_nFlags & kOn, kOn);
    EXPECT_TRUE(vm->HasCursorObject());
    // No packet was sent, so no wrong-drop message went out for this press.
    EXPECT_TRUE(gui->texts.empty());
}

TEST_F(CMouseTest, ThePressLooksPastACarriedObjectWithoutTouchingItsFlags) {
    // A target under the carried object notes the carried object's flags while the frame looks.
    struct CWatcher : CUIRect {
        const CGLevelObject* watched = nullptr;
        std::vector<uint32_t> seen;
        // Records the carried object's flags at each moment the frame tests this target during the
        // press.
        bool HitTest(float x, float y, float* depth) override {
            if (watched) seen.push_back(watched->m_nFlags);
            return CUIRect::HitTest(x, y, depth);
        }
    };
    // The key is given WantDropObjects and DragPair so that, if the press did not pass over it, it
    // would take the drop itself.
    const uint32_t keyFlags = kOn | kWantUI | EGLevObjFlags_WantDropObjects | EGLevObjFlags_DragPair;
    CUIRect* key = AddUI(*cur, u"key", keyFlags, 100, 100);
    auto* target = new CWatcher();
    target->SetID(u"target");
    target->m_nAvailableFlags = 0xFFFFFFFFu;
    target->m_nFlags = kOn | kWantUI | EGLevObjFlags_WantDropObjects;
    target->SetPos(100, 100, 1.0f);
    target->watched = key;
    cur->AddChild(target);
    // Released right after AddChild; the test keeps using target through the raw pointer while the
    // frame holds it.
    target->Release();
    vm->SetMousePos(100, 100);
    ASSERT_TRUE(vm->AttachCursorObject(key, nullptr));
    // Read after attaching, because these are the flags the carried object must keep for the whole
    // press.
    const uint32_t carriedFlags = key->m_nFlags;
    Press(100, 100);
    ASSERT_FALSE(target->seen.empty());
    // Each recorded value must equal the flags read after attaching, so no change to the carried
    // object is visible while the frame looks.
    for (uint32_t flags : target->seen)
        EXPECT_EQ(flags, carriedFlags);
    EXPECT_TRUE(key->calls.empty()) << "the carried object is never collected";
}

TEST_F(CMouseTest, DropsOnTargets) {
    struct Case {
        const char* name;
        uint32_t targetFlags;
        int32_t dropAnswer;
        bool consumes;
        bool multiAction;
        // A rule code of 3 lists the item among the rule's results, which hands the item back.
        // With MultiAction it stays carried; without it, it ends in the root frame.
        int rule; // 0 none, 1 click rule on the target, 2 drag rule, 3 drag rule giving the item back
        uint32_t expected;
        bool carriedAfter;
    };
    // Targets with the pair flags fire a drag rule when the item is dropped. Without them, as in
    // the kClick case, the drop is wrong and a dialog result comes back.
    const uint32_t pair = EGLevObjFlags_DragPair | EGLevObjFlags_UILogicDrag;
    const uint32_t wantDrop = EGLevObjFlags_WantDropObjects;
    const Case cases[] = {
        {"drag rule uses the item up", pair, 0, false, false, 2, EGClickResult_DragRule, false},
        {"drag rule, item given back", pair, 0, false, false, 3, EGClickResult_DragRule, false},
        {"MultiAction item comes back", pair, 0, false, true, 3, EGClickResult_DragRule, true},
        {"no pair: wrong drop", kClick, 0, false, false, 2, EGClickResult_Dialog, false},
        {"answer 1: click rule", wantDrop | kClick, EGLevObjOnDropRet_FindClickPredicate, false, false, 1,
         EGClickResult_Dropped | EGClickResult_ClickRule, false},
        {"answer 2: drag rule", wantDrop, EGLevObjOnDropRet_FindDragPredicate, false, false, 2,
         EGClickResult_Dropped | EGClickResult_DragRule, false},
        {"answer 3: into the inventory", wantDrop, EGLevObjOnDropRet_DropCursorObjectToInventory, true, false,
         0, EGClickResult_Dropped | EGClickResult_Consumed, false},
        {"consumed drop skips the pair rule", wantDrop | pair, EGLevObjOnDropRet_None, true, false, 2,
         EGClickResult_Dropped | EGClickResult_Consumed, true},
        {"WantUI target gets the press", kWantUI | pair, 0, false, false, 2,
         EGClickResult_LBtnDown | EGClickResult_DragRule, false},
        {"ConvertDropToClick turns it into a click", EGLevObjFlags_ConvertDropToClick | kClick, 0, false,
         false, 1, EGClickResult_ClickRule, true},
    };
    // Slots sit 70 apart starting at x = 50, so the tenth case uses x = 680 and no slot overlaps
    // another.
    float x = 50.0f;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The letter suffix from 'a' upward keeps every slot, item and rule id unique across
        // cases.
        const std::u16string n(1, char16_t(u'a' + i++));
        const std::u16string slotId = u"slot_" + n, itemId = u"item_" + n;
        CUIRect* slot = AddUI(*cur, slotId.c_str(), kOn | c.targetFlags, x, 400);
        // dropAnswer is what the slot replies to a drop. The replies send the VM on to a click
        // rule, a drag rule or the inventory.
        slot->dropAnswer = c.dropAnswer;
        slot->consumes = c.consumes;
        if (c.rule == 1) AddRule(*cur, (n + u"_r").c_str(), {slotId.c_str()}, {});
        if (c.rule == 2) AddRule(*cur, (n + u"_r").c_str(), {itemId.c_str(), slotId.c_str()}, {});
        if (c.rule == 3)
            AddRule(*cur, (n + u"_r").c_str(), {itemId.c_str(), slotId.c_str()}, {itemId.c_str()});
        // The item gets MultiAction only in the case that expects it to come back onto the cursor
        // after its rule.
        CUIRect* item = Carry(itemId.c_str(), kOn | EGLevObjFlags_UILogicDrag |
                                                  (c.multiAction ? uint32_t{EGLevObjFlags_MultiAction} : 0u));

        EXPECT_EQ(Press(x, 400), c.expected);
        EXPECT_EQ(vm->HasCursorObject(), c.carriedAfter);
        // Only WantDropObjects targets are told about the drop, recorded as "drop:<item id>".
        EXPECT_EQ(Called(slot, (u"drop:" + itemId).c_str()), (c.targetFlags & wantDrop) != 0);
        if (!c.carriedAfter) {
            // Whenever nothing is carried afterwards, the item is found exactly once in the root
            // frame, whether a rule used it, gave it back or it was dropped into the inventory.
            EXPECT_EQ(CountIn(*root, item), 1);
        }
        // Empties the cursor for the cases that keep the item carried, such as MultiAction, the
        // consumed drop and ConvertDropToClick.
        vm->DetachCursorObject();
        x += 70.0f;
    }
}

// ---- Wrong drops ----

TEST_F(CMouseTest, WrongDropOnASceneShowsTheMessageAndPutsTheItemBack) {
    // Two default wrong-drop texts. With the seed fixed in SetUp, one of them is chosen.
    gui->m_pTable->SetInt(u"def_dlg_drag_count", 2);
    gui->m_pTable->SetString(u"def_dlg_drag_0", u"Not there.");
    gui->m_pTable->SetString(u"def_dlg_drag_1", u"That will not work.");
    // The black-bar object in the templates frame receives the message. The only packet CPacketGUI
    // records is its command-string text.
    auto* bar = new CGSendMsgToBlackBarLevelObject();
    level->PeekTemplatesFrame()->AddChild(bar);
    bar->Release();
    CUIRect* rock = AddUI(*cur, u"rock", kOn, 100, 100);
    CUIRect* item = Carry(u"item");

    // "rock" has no click, drag or drop flags, so a press with an item carried is a wrong drop: a
    // dialog result, and the item goes back to the root frame.
    EXPECT_EQ(Press(100, 100), EGClickResult_Dialog);
    EXPECT_FALSE(vm->HasCursorObject());
    EXPECT_EQ(CountIn(*root, item), 1);
    EXPECT_TRUE(rock->calls.empty());
    // The black bar carries one of the default wrong-drop texts (shown by the dialog code).
    ASSERT_EQ(gui->texts.size(), 1u);
    // Either text is accepted, so the check holds whichever index the random choice picks.
    EXPECT_TRUE(gui->texts[0] == u"Not there." || gui->texts[0] == u"That will not work.")
        << gui->texts.size();
}

TEST_F(CMouseTest, NoWrongDropOnTheInventoryOrOnAnEmptySpot) {
    auto* bar = new CGSendMsgToBlackBarLevelObject();
    level->PeekTemplatesFrame()->AddChild(bar);
    bar->Release();
    // One text is set up, so a wrong drop could send a message. The empty packet list below
    // therefore shows that none was sent.
    gui->m_pTable->SetInt(u"def_dlg_drag_count", 1);
    AddUI(*root, u"pouch", kOn, 500, 500);
    CUIRect* item = Carry(u"item");
    // A press on an inventory object, then one on an empty spot. Both report 0, and the item stays
    // on the cursor.
    EXPECT_EQ(Press(500, 500), 0u);
    EXPECT_EQ(Press(800, 100), 0u);
    EXPECT_TRUE(vm->HasCursorObject());
    EXPECT_EQ(CountIn(*root, item), 0);
    EXPECT_TRUE(gui->texts.empty());
}

// ---- UI logic off and the cursor ----

TEST_F(CMouseTest, WithUILogicOffOnlyMovesTrackTheMouse) {
    CUIRect* btn = AddUI(*cur, u"btn", kOn | kWantUI | kClick, 100, 100);
    AddRule(*cur, u"press_btn", {u"btn"}, {});
    vm->SetUILogic(false);
    // Only the logic is off: the renderer still shows the cursor the VM chooses.
    m_renderer->AllowCursorSwitching(true);

    // With UI logic off, presses report 0, and the other button handlers return false without
    // pressing the button or firing its rule.
    EXPECT_EQ(Press(100, 100), 0u);
    EXPECT_FALSE(vm->OnMouseLBtnUp(CGVec2(100, 100), 0));
    EXPECT_FALSE(vm->OnMouseRBtnDown(CGVec2(100, 100), 0));
    EXPECT_FALSE(vm->OnMouseRBtnUp(CGVec2(100, 100), 0));
    EXPECT_TRUE(btn->calls.empty());
    EXPECT_TRUE(client.fired.empty());

    // Moves still work: the button gets "over" and becomes the mouse-over object, then gets
    // "leave" once the mouse moves away.
    EXPECT_TRUE(vm->OnMouseMove(CGVec2(100, 100), 0));
    EXPECT_EQ(btn->calls, std::vector<std::u16string>{u"over"});
    EXPECT_EQ(vm->PeekMouseOverObject(), btn);
    EXPECT_EQ(Cursor(), u"default");
    vm->OnMouseMove(CGVec2(300, 300), 0);
    EXPECT_EQ(btn->calls.back(), u"leave");
    EXPECT_EQ(vm->PeekMouseOverObject(), nullptr);

    Carry(u"item");
    // With an item carried, a move shows the drag cursor even though the logic is off.
    EXPECT_TRUE(vm->OnMouseMove(CGVec2(310, 300), 0));
    EXPECT_EQ(Cursor(), u"drag_object");
}

TEST_F(CMouseTest, CursorChoice) {
    // An active rect that asks for the "hand" cursor while the mouse is over it.
    CGActiveRectLevelObject* sign = AddRect(*cur, u"sign", kOn | EGLevObjFlags_ChangeMouseCursor);
    sign->SetPos(100, 100, 0);
    sign->SetMouseCur(u"hand");
    CUIRect* adv = AddUI(
        *cur, u"adv", kOn | EGLevObjFlags_ChangeMouseCursor | EGLevObjFlags_AdvModeIgnoreChangeMC, 300, 100);

    vm->OnMouseMove(CGVec2(100, 100), 0);
    EXPECT_EQ(Cursor(), u"hand");
    // An object that catches the mouse in front of it ends the search.
    AddUI(*cur, u"glass", kOn | EGLevObjFlags_CatchUI, 100, 100, -1.0f);
    // The glass at depth -1 lies in front of the sign (depth 0), so the sign is no longer reached
    // and the cursor falls back to "default".
    vm->OnMouseMove(CGVec2(101, 100), 0);
    EXPECT_EQ(Cursor(), u"default");
    vm->OnMouseMove(CGVec2(300, 100), 0);
    // "adv" is asked (it records "cursor"), yet the cursor stays "default".
    EXPECT_EQ(adv->calls.back(), u"cursor");
    EXPECT_EQ(Cursor(), u"default");

    // In advanced mode the object counts as choosing without being asked.
    vm->SetAdvancedMode(true);
    // The current cursor is cleared, so an empty name afterwards shows that this update set no
    // cursor.
    m_renderer->SetMouseCursor(nullptr);
    adv->calls.clear();
    EXPECT_TRUE(vm->UpdateMouseCursor(CGVec2(300, 100), 0));
    EXPECT_FALSE(Called(adv, u"cursor"));
    EXPECT_EQ(Cursor(), u"");
    vm->SetAdvancedMode(false);

    // Nothing is asked while an object is carried; the top layer answers for it.
    EXPECT_FALSE(vm->UpdateMouseCursorTopLayer(CGVec2(100, 100), 0));
    Carry(u"item");
    EXPECT_TRUE(vm->UpdateMouseCursor(CGVec2(100, 100), 0));
    EXPECT_EQ(Cursor(), u"drag_object");
    // Cleared again, so the drag cursor seen next must come from the top-layer update alone.
    m_renderer->SetMouseCursor(nullptr);
    EXPECT_TRUE(vm->UpdateMouseCursorTopLayer(CGVec2(100, 100), 0));
    EXPECT_EQ(Cursor(), u"drag_object");
    vm->DetachCursorObject();

    // Switching frames chooses the cursor again at the last mouse position.
    CGActiveRectLevelObject* door = AddRect(*other, u"door", kOn | EGLevObjFlags_ChangeMouseCursor);
    door->SetPos(500, 500, 0);
    door->SetMouseCur(u"hand");
    vm->OnMouseMove(CGVec2(500, 500), 0);
    // The door is in the other frame, so the move over its spot in the current frame still gives
    // "default".
    EXPECT_EQ(Cursor(), u"default");
    auto go = CmdEvent(EGCEC_SetActiveFrame);
    go->SetFrameID(u"root\\other");
    vm->SendEvent(go.Get(), cur.Get());
    // No new move is sent: the frame switch alone chooses "hand" at the last mouse position,
    // 500,500.
    EXPECT_EQ(Cursor(), u"hand");
}

TEST_F(CMouseTest, TopLayerAndUnderGUIReachTheirObjects) {
    // The root-frame object draws over the GUI; the top-layer handlers reach it, and the current
    // frame's object stays untouched.
    CUIRect* hud = AddUI(*root, u"hud", kOn | kWantUI | EGLevObjFlags_DrawOverGUI, 50, 50);
    CUIRect* scene = AddUI(*cur, u"scene", kOn | kWantUI, 50, 50);
    vm->SetInventoryInputFromGUI(true);

    EXPECT_TRUE(vm->OnMouseLBtnDownTopLayer(CGVec2(50, 50), 0));
    // A top-layer press reports no click result to the client.
    EXPECT_TRUE(client.clicks.empty());
    EXPECT_EQ(hud->calls, std::vector<std::u16string>{u"down"});
    EXPECT_TRUE(scene->calls.empty());
    EXPECT_TRUE(vm->OnMouseMoveTopLayer(CGVec2(50, 50), 0));
    EXPECT_EQ(hud->calls.back(), u"over");

    // The inventory's input comes from the GUI: the level's own press skips the root frame.
    hud->calls.clear();
    // The scene object is pressed and the root-frame object is not, because the root frame's input
    // now comes from the GUI.
    EXPECT_EQ(Press(50, 50), EGClickResult_LBtnDown);
    EXPECT_EQ(scene->calls, std::vector<std::u16string>{u"down"});
    EXPECT_TRUE(hud->calls.empty());

    // The under-GUI handlers reach the current frame's object and make it the mouse-over object.
    // The root-frame object gets no "underMove".
    EXPECT_TRUE(vm->OnMouseMoveUnderGUI(CGVec2(50, 50), 0));
    EXPECT_TRUE(vm->OnMouseLBtnDownUnderGUI(CGVec2(50, 50), 0));
    EXPECT_EQ(scene->calls.back(), u"underDown");
    EXPECT_TRUE(Called(scene, u"underMove"));
    EXPECT_EQ(vm->PeekMouseOverObject(), scene);
    EXPECT_FALSE(Called(hud, u"underMove"));
}

// ---- Commands ----

TEST_F(CMouseTest, CommandsAttachPutBackAndPress) {
    CUIRect* gem = AddUI(*root, u"gem", kOn, 900, 700);
    CUIRect* coin = AddUI(*cur, u"coin", kOn, 800, 700);
    // Every command must come back marked processed, including the one naming an object that does
    // not exist.
    auto send = [&](int32_t code, const char16_t* arg1, const char16_t* arg2 = nullptr) {
        auto e = CmdEvent(code);
        e->m_strArg1.Assign(arg1);
        e->m_strArg2.Assign(arg2);
        vm->SendEvent(e.Get(), cur.Get());
        EXPECT_TRUE(e->IsProcessed()) << code;
    };
    // The object leaves the root frame while it is on the cursor, and the put-back returns it
    // there exactly once.
    send(EGCEC_SetCursorObjectFromInventory, u"gem");
    EXPECT_EQ(vm->PeekCursorObject(), gem);
    EXPECT_EQ(CountIn(*root, gem), 0);
    send(EGCEC_DropDraggedObjectToInventory, nullptr);
    EXPECT_FALSE(vm->HasCursorObject());
    EXPECT_EQ(CountIn(*root, gem), 1);
    // The same pick-up works from the current frame, removing the object from that frame.
    send(EGCEC_SetCursorObjectFromActiveFrame, u"coin");
    EXPECT_EQ(vm->PeekCursorObject(), coin);
    EXPECT_EQ(CountIn(*cur, coin), 0);
    // An unknown id leaves the object already carried in place.
    send(EGCEC_SetCursorObjectFromInventory, u"nothing");
    EXPECT_EQ(vm->PeekCursorObject(), coin);
    // Empties the cursor before the press cases.
    send(EGCEC_DropDraggedObjectToInventory, nullptr);

    CUIRect* target = AddUI(*cur, u"target", kOn | kWantUI, 40, 60);
    struct Case {
        const char16_t* x;
        const char16_t* y;
        float lastX, lastY;
        bool pressed;
    };
    // Both arguments must parse as numbers for the press to happen. When one of them does not, the
    // last click stays at -1000 for that axis, no object is pressed, and the client still gets one
    // result.
    const Case cases[] = {
        {u"40", u"60", 40.0f, 60.0f, true},
        {u"x", u"y", -1000.0f, -1000.0f, false},
        {u"40", u"", 40.0f, -1000.0f, false},
    };
    for (const Case& c : cases) {
        target->calls.clear();
        client.clicks.clear();
        send(EGCEC_SendMouseLBtnDown, c.x, c.y);
        EXPECT_EQ(vm->GetLastClickX(), c.lastX);
        EXPECT_EQ(vm->GetLastClickY(), c.lastY);
        EXPECT_EQ(Called(target, u"down"), c.pressed);
        EXPECT_EQ(client.clicks.size(), 1u);
    }
}

TEST_F(CMouseTest, APressThatPressesItselfAgainEndsAtTheNestingGuard) {
    CUIRect* echo = AddUI(*cur, u"echo", kOn, 100, 100);
    // Each press of echo sends a new press at the same spot, so the presses nest until the VM's
    // nesting limit stops them.
    auto again = CmdEvent(EGCEC_SendMouseLBtnDown);
    again->m_strArg1.Assign(u"100");
    again->m_strArg2.Assign(u"100");
    AddEvent(echo, u"m_pArrOnClickEvents", again.Get());
    Press(100, 100);
    EXPECT_GT(client.clicks.size(), 1u);
    // At most kMaxLogicNesting + 1 results: the first press plus one per nested level the guard
    // allows.
    EXPECT_LE(client.clicks.size(), static_cast<size_t>(kMaxLogicNesting) + 1);
    EXPECT_TRUE(LogHas(u"nesting deeper than"));
}

// ---- Objects changed under the VM's feet ----

TEST_F(CMouseTest, DropEventsSeeTheObjectOffTheCursor) {
    // The item's own drop events put it back or pick it up again while it is being put back.
    for (int32_t code : {EGCEC_DropDraggedObjectToInventory, EGCEC_SetCursorObjectFromInventory}) {
        SCOPED_TRACE(code);
        // Only the root frame is emptied, so each round creates a new "item" that the put-back and
        // pick-up commands find by id.
        RemoveAllObjects(*root);
        CUIRect* item = AddUI(*root, u"item", kOn, 900, 700);
        auto e = CmdEvent(code);
        e->m_strArg1.Assign(u"item");
        AddEvent(item, u"m_pArrOnDropFromCursorEvents", e.Get());
        ASSERT_TRUE(vm->AttachCursorObject(item, root.Get()));
        // The put-back reports success even when the item's own drop event picks it up again.
        EXPECT_TRUE(vm->DetachCursorObject());
        const bool again = code == EGCEC_SetCursorObjectFromInventory;
        EXPECT_EQ(vm->HasCursorObject(), again);
        // Exactly one copy in the root frame after the re-drop shows the item was put back once,
        // not twice.
        EXPECT_EQ(CountIn(*root, item), again ? 0 : 1);
        if (again) {
            // The drop events are cleared first, so the final put-back does not pick the item up
            // yet again.
            item->PeekOnDropFromCursorEvents()->Clear();
            vm->DetachCursorObject();
        }
    }
}

TEST_F(CMouseTest, AClickedObjectDeletedByItsOwnClickEvents) {
    CRecObject* snd = AddRec(*root, u"snd_click");
    snd->markProcessed = true;
    CUIRect* doomed = AddUI(*cur, u"doomed", kOn | kWantUI, 100, 100);
    doomed->SetEnableSound(u"snd_click");
    auto del = CmdEvent(EGCEC_DeleteObject);
    del->SetLOID(u"doomed");
    // The press fires this click event, which deletes the object while the press is still handling
    // it.
    AddEvent(doomed, u"m_pArrOnClickEvents", del.Get());

    // The result still holds the press and the enabled sound, even though the object is gone
    // afterwards.
    EXPECT_EQ(Press(100, 100), EGClickResult_LBtnDown | EGClickResult_SoundEnabled);
    EXPECT_EQ(cur->PeekObjects().GetCount(), 0u);
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), u"doomed.down") != journal.end());
    EXPECT_EQ(snd->received, 1);
}

// ---- The automatic step and saving ----

TEST_F(CMouseTest, AutomaticRuleParksTheCarriedObject) {
    // The lamp is on the cursor before the tick, so it is out of the root frame.
    CUIRect* lamp = Carry(u"lamp");
    AddVar(*cur, u"go", true);
    CGLogicPredicate* look = AddRule(*cur, u"look", {u"go"}, {});
    // The rule's event is sent to the root frame's "lamp", so the rule needs the lamp in the
    // inventory while it runs.
    look->m_arrEvents.AppendRef(ToRootObject(u"lamp").Get());
    Tick();
    EXPECT_EQ(client.fired, std::vector<std::u16string>{u"look"});
    // The rule saw the lamp in the inventory; then it went back onto the cursor.
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), u"lamp:0") != journal.end());
    EXPECT_EQ(vm->PeekCursorObject(), lamp);
    EXPECT_EQ(CountIn(*root, lamp), 0);
    // The lamp was ticked during this very tick, although it spent the tick on the cursor.
    EXPECT_EQ(lamp->GetLastTickID(), static_cast<int32_t>(level->GetTickID()));

    // A rule that picks up another object leaves the lamp in the inventory.
    AddUI(*root, u"rope", kOn, 900, 600);
    AddVar(*cur, u"go2", true);
    CGLogicPredicate* swap = AddRule(*cur, u"swap", {u"go2"}, {});
    // A rule that puts a different object on the cursor; afterwards the lamp is left in the root
    // frame, where the automatic step had parked it.
    auto take = CmdEvent(EGCEC_SetCursorObjectFromInventory);
    take->m_strArg1.Assign(u"rope");
    swap->m_arrEvents.AppendRef(take.Get());
    Tick();
    EXPECT_NE(vm->PeekCursorObject(), lamp);
    EXPECT_EQ(CountIn(*root, lamp), 1);

    // Preparing the save empties the cursor, and the level then reports that it can be saved.
    vm->PrepareForSave();
    EXPECT_FALSE(vm->HasCursorObject());
    EXPECT_TRUE(level->CanSave());
}

TEST_F(CMouseTest, DebugTextHintLinesOnlyWithTheDebugSwitch) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        vm->SetDebugLog(debug);
        // Every id differs between the two rounds, so the checks can tell which round wrote each
        // log line.
        const char16_t* rule = debug ? u"open_on" : u"open_off";
        const char16_t* key = debug ? u"key_on" : u"key_off";
        // Different spots, so the second round's press does not land on the first round's lock.
        const float x = debug ? 300.0f : 100.0f;
        AddUI(*cur, debug ? u"lock_on" : u"lock_off", kOn | EGLevObjFlags_DragPair, x, 100);
        AddRule(*cur, rule, {key, debug ? u"lock_on" : u"lock_off"}, {});
        Carry(key);
        EXPECT_EQ(Press(x, 100), EGClickResult_DragRule);
    }
    // The round with the debug switch off writes nothing to either help file.
    EXPECT_FALSE(LogHasIn("text_help.loc", u"open_off"));
    // With debug on, the drag help line names the rule by its frame path and pairs it with the
    // first help index, "txt_help_0".
    EXPECT_TRUE(LogHasIn("DragLogic.log", u"txt_help_0=root\\cur\\{open_on}"));
    EXPECT_TRUE(LogHasIn("DragLogic.log", u"object [key_on]"));
    EXPECT_TRUE(LogHasIn("text_help.loc", u"root\\cur\\{open_on}=txt_help_0"));
    EXPECT_TRUE(LogHasIn("text_help_new.loc", u"root\\cur\\{open_on}=root\\cur\\{open_on}"));
    EXPECT_FALSE(LogHasIn("DragLogic.log", u"open_off"));
}

// ---- The pick-up sound ----

class CMouseSoundTest : public CMouseTest {
protected:
    CMouseSoundTest() : CMouseTest(true) {}
    // Writes a sound file of that name, which the alias table below can then find.
    void WriteSound(const std::string& name) { voices.Write(name); }
};

TEST_F(CMouseSoundTest, PickUpSoundPlaysANumberedVariantWhenTheAliasTableDoesNotNameIt) {
    // The numbered files pick_0 to pick_2 exist, but no "pick" entry is set, while "chime" is
    // named in the table.
    for (const char* name : {"pick_0", "pick_1", "pick_2", "chime.wav"})
        WriteSound(name);
    ASSERT_TRUE(sound->LoadAliasTable());
    CStrLocTable* aliases = sound->GetAliasTable();
    // A count of 3 without a named entry makes "pick" play one of pick_0, pick_1 or pick_2.
    aliases->SetInt(u"pick_count", 3);
    aliases->SetString(u"chime", u"chime.wav");
    aliases->SetInt(u"chime_count", 3);
    // The table returned by GetAliasTable is released once the test has filled it.
    aliases->Release();

    CUIRect* item = AddUI(*root, u"item", kOn, 0, 0);
    item->SetSetToCursorSoundID(u"pick");
    SeedRandom(11);
    // The expected index is drawn from seed 11, and the seed is then reset, so the level's own
    // draw sees the same first value. Exactly one numbered variant must play.
    const int32_t expected = RandomValue() % 3;
    SeedRandom(11);
    EXPECT_TRUE(level->PlaySetToCursorSound(item));
    for (int32_t n = 0; n < 3; ++n) {
        const std::u16string id = u"pick_" + std::u16string(1, char16_t(u'0' + n));
        EXPECT_EQ(sound->IsFxPlaying(id.c_str()), n == expected) << n;
    }

    // "chime" has both a count and a named entry in the table, and the check expects the named
    // sound to play.
    item->SetSetToCursorSoundID(u"chime");
    EXPECT_TRUE(level->PlaySetToCursorSound(item));
    EXPECT_TRUE(sound->IsFxPlaying(u"chime"));

    // An empty sound id still answers true, but a null item answers false.
    item->SetSetToCursorSoundID(u"");
    EXPECT_TRUE(level->PlaySetToCursorSound(item));
    EXPECT_FALSE(level->PlaySetToCursorSound(nullptr));
}

} // namespace

// ---- The level's and the frames' entry points ----

TEST_F(CMouseTest, LevelAndFrameInputReachTheVMOnlyWhileLogicRuns) {
    // Both objects sit at 100,100 and take the press themselves, one in the scene and one in the
    // inventory.
    CUIRect* inScene = AddUI(*cur, u"scene_obj", kOn | kWantUI, 100, 100);
    CUIRect* inInventory = AddUI(*root, u"inv_obj", kOn | kWantUI, 100, 100);

    // The level presses the current frame, then the inventory.
    EXPECT_TRUE(level->OnMouseLBtnDown(CGVec2(100, 100), 0));
    EXPECT_TRUE(Called(inScene, u"down"));
    EXPECT_TRUE(Called(inInventory, u"down"));

    // With the inventory's input coming from the GUI, the level leaves the inventory out; the
    // inventory control routes the press through its frame instead.
    inScene->calls.clear();
    inInventory->calls.clear();
    // The level's press now reaches only the scene object. Pressing the root frame directly still
    // reaches the inventory object.
    level->SetInventoryInputFromGUI(true);
    EXPECT_TRUE(level->OnMouseLBtnDown(CGVec2(100, 100), 0));
    EXPECT_TRUE(Called(inScene, u"down"));
    EXPECT_FALSE(Called(inInventory, u"down"));
    EXPECT_TRUE(root->OnMouseLBtnDown(100, 100, 0));
    EXPECT_TRUE(Called(inInventory, u"down"));
    level->SetInventoryInputFromGUI(false);

    // While the level's logic is inactive nothing reaches the VM, neither through the level nor
    // through a frame; the cursor object stays where it is.
    inScene->calls.clear();
    inInventory->calls.clear();
    Carry(u"item");
    // With the logic inactive, every entry point, the hint included, answers false and presses
    // nothing, and the carried item stays on the cursor.
    level->SetLogicActive(false);
    EXPECT_FALSE(level->OnMouseLBtnDown(CGVec2(100, 100), 0));
    EXPECT_FALSE(level->OnMouseRBtnDown(CGVec2(100, 100), 0));
    EXPECT_FALSE(level->OnMouseMove(CGVec2(100, 100), 0));
    EXPECT_FALSE(cur->OnMouseLBtnDown(100, 100, 0));
    EXPECT_FALSE(level->DoHint());
    EXPECT_TRUE(inScene->calls.empty());
    EXPECT_TRUE(inInventory->calls.empty());
    EXPECT_TRUE(cur->HasCursorObject());
    level->SetLogicActive(true);

    // The level's put-back and its cursor object.
    TRefPtr<CGLevelObject> carried = TRefPtr<CGLevelObject>::Adopt(level->GetCursorObject());
    ASSERT_TRUE(carried);
    EXPECT_EQ(std::u16string(carried->GetID()), u"item");
    // The first put-back succeeds. The second finds nothing carried and fails, and the cursor
    // object is then null.
    EXPECT_TRUE(level->DetachCursorObject());
    EXPECT_FALSE(level->DetachCursorObject());
    EXPECT_EQ(level->GetCursorObject(), nullptr);
}
