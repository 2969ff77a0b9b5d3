// Flights of the logic VM: replace and add-to-inventory events carried out by the replace handler,
// ticked through the level.
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_objects.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/replace_handler.h"
#include "tests/engine/scene/scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace DI20;
using scenetest::CSceneTest;

namespace {

std::vector<std::u16string>* g_flightJournal = nullptr;

// A rectangle that notes the events it receives and the scale and turn it is given.
class CFlyRect : public CGActiveRectLevelObject {
public:
    bool HandleEvent(CGEvent* event) override {
        if (g_flightJournal)
            g_flightJournal->push_back(std::u16string(GetID()) + u"@" +
                                       std::u16string(1, char16_t(u'0' + event->GetLVMHandlerIndex())));
        return CGActiveRectLevelObject::HandleEvent(event);
    }
    void SetScale(float x, float y, float z) override {
        scale = x;
        (void)y;
        (void)z;
    }
    void SetAngleZ(float radians) override { angle = radians; }
    bool Render(CGERenderer* renderer) override {
        (void)renderer;
        ++drawn;
        return true;
    }
    int drawn = 0;
    float scale = 1.0f;
    float angle = 0.0f;
};

// The inventory as the VM sees it: records the codes and answers a placement request.
class CInventoryListener : public IGCmdListener {
public:
    void OnCmd(int32_t code, void* argument) override {
        codes.push_back(code);
        if (code == 1 && argument) {
            auto* q = static_cast<InventoryPlaceQuery*>(argument);
            askedValue = q->nValue;
            askedKind = q->nKind;
            q->rcCell = CGRect{500.0f, 500.0f, 564.0f, 532.0f, 0.0f};
            q->nIndex = index;
            q->nOrderKey = index * 100 - 1;
        }
    }
    std::vector<int32_t> codes;
    int32_t index = 1;
    int32_t askedValue = -1;
    int32_t askedKind = -1;
};

class CFlightTest : public CSceneTest {
protected:
    void SetUp() override {
        CSceneTest::SetUp();
        g_flightJournal = &journal;
        level = TRefPtr<CGLevel>::Adopt(new CGLevel());
        level->SetGUIManager(m_gui.Get());
        root = NewFrame(u"root");
        cur = NewFrame(u"cur");
        templates = NewFrame(u"templates");
        root->m_nFrameType = EGFrameType_Inventory;
        root->AddChildFrame(cur.Get());
        level->SetRootFrame(root.Get());
        level->SetTemplatesFrame(templates.Get());
        level->m_pLogicVM = new CGLogicVM();
        vm = level->m_pLogicVM;
        ASSERT_TRUE(vm->Init(root.Get(), templates.Get()));
        ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
        params = new CGReplaceLevelObject();
        params->SetID(u"replace_default");
        params->m_fFlyingSpeed = 500.0f;
        params->m_blScale = false;
        templates->AddChild(params);
        params->Release();
        root->AddListener(&inventory);
    }
    void TearDown() override {
        root->RemoveListener(&inventory);
        level->CleanUp();
        level.Reset();
        g_flightJournal = nullptr;
        CSceneTest::TearDown();
    }
    static TRefPtr<CGLevelFrame> NewFrame(const char16_t* name) {
        auto f = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        f->m_strName.Assign(name);
        f->m_blOnDemandLoading = false;
        return f;
    }
    static CFlyRect* AddRect(CGLevelFrame& f, const char16_t* id, float x, float y, bool visible = true) {
        auto* rect = new CFlyRect();
        rect->SetID(id);
        rect->m_nAvailableFlags = 0xFFFFFFFFu & ~EGLevObjFlags_DrawnByHandler;
        rect->m_nFlags = EGLevObjFlags_Enable | EGLevObjFlags_Click | (visible ? EGLevObjFlags_Visible : 0u);
        rect->SetPos(x, y, 0.0f);
        f.AddChild(rect);
        rect->Release();
        return rect;
    }
    // A logic event for a recording rectangle of the current frame.
    static CGEvent* Note(const char16_t* id) {
        CGEvent* e = CGEvent::CreateEvent(EGLEID_LogicEvent);
        e->SetFrameAddr(EGEFA_Current);
        e->SetEventHandler(EGEH_LOID);
        e->SetLOID(id);
        return e;
    }
    static void Append(TRefArray<CGEvent>& list, const char16_t* id) {
        CGEvent* e = Note(id);
        list.AppendRef(e);
        e->Release();
    }
    TRefPtr<CGReplaceLOEvent> Replace(const char16_t* fly, const char16_t* replaced, const char16_t* fresh) {
        auto e = TRefPtr<CGReplaceLOEvent>::Adopt(
            static_cast<CGReplaceLOEvent*>(CGEvent::CreateEvent(EGLEID_ReplaceLOEvent)));
        e->SetFrameAddr(EGEFA_System);
        e->m_strFlyLOID.Assign(fly);
        e->m_strReplacedLOID.Assign(replaced);
        e->m_strNewLOID.Assign(fresh);
        e->m_blRotateFlyLO = false;
        return e;
    }
    CGReplaceHandler* Handler(int32_t i = 0) { return static_cast<CGReplaceHandler*>(vm->PeekSysHandler(i)); }
    void Tick(float dt) { level->OnTimeUpdate(dt); }
    bool ScenarioHas(const std::u16string& text) {
        std::ifstream in(m_folder + "/Scenario.log", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1))
            if (at % 2 == 0) return true;
        return false;
    }
    bool Send(CGEvent* e) { return vm->SendEvent(e, cur.Get()); }

    std::vector<std::u16string> journal;
    CInventoryListener inventory;
    TRefPtr<CGLevel> level;
    TRefPtr<CGLevelFrame> root, cur, templates;
    CGLogicVM* vm = nullptr;
    CGReplaceLevelObject* params = nullptr;
};

} // namespace

TEST_F(CFlightTest, FlightEasesLandsAndSettlesTheTarget) {
    struct Case {
        bool sine;
        float half; // x after a third of the flight
    };
    for (const Case c : {Case{true, 150.0f}, Case{false, 100.0f}}) {
        SCOPED_TRACE(c.sine);
        params->m_blFlySin = c.sine;
        CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        CFlyRect* slot = AddRect(*cur, u"slot", 300.0f, 400.0f);
        CFlyRect* icon = AddRect(*cur, u"icon", 300.0f, 400.0f, false);
        TRefPtr<CGLevelObject> slotRef(slot);
        auto e = Replace(u"gem", u"slot", u"icon");
        e->m_blDelFlyLO = false;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_FALSE(vm->CanSave());
        EXPECT_EQ(gem->m_nFlags & (EGLevObjFlags_Click | EGLevObjFlags_Enable), 0u);
        EXPECT_FALSE(gem->IsDrawable()); // the VM layer draws it now, not its frame
        gem->drawn = 0;
        cur->Render(m_renderer.Get());
        EXPECT_EQ(gem->drawn, 0);
        vm->Render(m_renderer.Get());
        EXPECT_EQ(gem->drawn, 1);
        EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, 1.0f);
        Tick(1.0f / 3.0f);
        CGVec3 pos;
        gem->GetPos(pos);
        EXPECT_NEAR(pos.x, c.half, 0.01f);
        EXPECT_NEAR(pos.y, c.half * 4.0f / 3.0f, 0.01f);
        Tick(1.0f / 3.0f);
        Tick(0.5f);
        EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Drop);
        EXPECT_EQ(slot->m_nFlags & EGLevObjFlags_Visible, 0u);
        EXPECT_NE(icon->m_nFlags & EGLevObjFlags_Visible, 0u);
        EXPECT_EQ(cur->IndexOfChild(slot), -1); // deleted with delete-replaced
        EXPECT_NE(gem->m_nFlags & EGLevObjFlags_Click, 0u);
        Tick(1.0f);
        EXPECT_EQ(vm->GetSysHandlerCount(), 1);
        Tick(0.6f);
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        EXPECT_EQ(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
        EXPECT_TRUE(vm->CanSave());
        cur->RemoveChild(gem);
        cur->RemoveChild(icon);
    }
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
        e->m_nOnStartEventExec = e->m_nOnFlyEventExec = e->m_nOnDropEventExec = c.exec;
        Append(e->m_arrOnStartEventsExt, u"es");
        Append(e->m_arrOnFlyEventsExt, u"ef");
        Append(e->m_arrOnDropEventsExt, u"ed");
        journal.clear();
        ASSERT_TRUE(Send(e.Get()));
        vm->PrepareForSave();
        EXPECT_EQ(journal, c.order);
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    }
}

TEST_F(CFlightTest, GuardsEndTheFlightSoundly) {
    struct Case {
        const char* name;
        float speed;
        float flyWidth;
        bool sameObject;
        float targetScale;
        bool starts;
        int32_t stateAfterTick;
    };
    const Case cases[] = {
        {"speed 0", 0.0f, 32.0f, false, 2.0f, true, CGReplaceHandler::State_Drop},
        {"speed -1", -1.0f, 32.0f, false, 2.0f, true, CGReplaceHandler::State_Drop},
        {"width 0", 500.0f, 0.0f, false, 1.0f, true, CGReplaceHandler::State_Fly},
        {"fly is replaced", 500.0f, 32.0f, true, 0.0f, false, 0},
    };
    vm->m_blDebugLog = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params->m_fFlyingSpeed = c.speed;
        CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
        gem->m_rcActiveRect = CGRect{-c.flyWidth / 2, -16.0f, c.flyWidth / 2, 16.0f, 0.0f};
        CFlyRect* slot = AddRect(*cur, u"slot", 100.0f, 0.0f);
        slot->m_rcActiveRect = CGRect{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
        auto e = Replace(u"gem", c.sameObject ? u"gem" : u"slot", u"");
        e->m_blDelFlyLO = false;
        EXPECT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, c.targetScale);
            Tick(0.1f);
            EXPECT_EQ(Handler()->GetState(), c.stateAfterTick);
            CGVec3 pos;
            gem->GetPos(pos);
            EXPECT_FALSE(std::isnan(pos.x));
            vm->PrepareForSave();
        } else {
            EXPECT_TRUE(ScenarioHas(u"is the Replaced Object..."));
            EXPECT_NE(gem->m_nFlags & EGLevObjFlags_Visible, 0u);
        }
        cur->RemoveChild(gem);
        cur->RemoveChild(slot);
    }
}

TEST_F(CFlightTest, AHandlerWithoutParametersLandsAtOnce) {
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    CFlyRect* slot = AddRect(*cur, u"slot", 100.0f, 0.0f);
    CGReplaceHandler h;
    h.SetReplacedObject(gem);
    h.SetReplacedLO(slot);
    h.SetState(CGReplaceHandler::State_Fly, 0);
    EXPECT_EQ(h.Update(1, 0, 0.1f), CGReplaceHandler::State_Drop);
    EXPECT_NE(slot->m_nFlags & EGLevObjFlags_Visible, 0u); // no parameters: the drop settles nothing
    h.Finish(0);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_EQ(gem->m_nFlags & EGLevObjFlags_DrawnByHandler, 0u);
}

TEST_F(CFlightTest, MissingObjectsAndParameters) {
    vm->m_blDebugLog = false;
    AddRect(*cur, u"slot", 0.0f, 0.0f);
    auto e = Replace(u"ghost", u"slot", u"");
    EXPECT_TRUE(Send(e.Get()));
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    // A replace object named by id with no id given: found nowhere, and said even without the switch.
    AddRect(*cur, u"gem", 0.0f, 0.0f);
    auto byId = Replace(u"gem", u"slot", u"");
    byId->m_nSysReplaceLOAddr = 1;
    EXPECT_FALSE(vm->ExecReplaceLOEvent(byId.Get()));
    EXPECT_TRUE(ScenarioHas(u"\t\tExecReplaceLOEvent( <"));
    EXPECT_TRUE(ScenarioHas(u"FAILED: SysReplace Object is not found..."));
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
}

TEST_F(CFlightTest, SilhouetteCounterNeedsAFlightPerCount) {
    auto* counter = new CGCounterLevelObject();
    counter->SetID(u"key_sil");
    counter->m_nInventoryCategory = EGLevObjInventoryCategory_SilhouetteItems;
    counter->m_nAvailableFlags = 0xFFu;
    counter->m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    root->AddChild(counter);
    counter->Release();
    counter->SetValue(3);
    CFlyRect* icon = AddRect(*root, u"key_icon", 0.0f, 0.0f, false);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        std::u16string id = u"shelf_key_" + std::u16string(1, char16_t(u'0' + i));
        AddRect(*cur, id.c_str(), 0.0f, 0.0f);
        auto e = TRefPtr<CGAutoReplaceLOEvent>::Adopt(
            static_cast<CGAutoReplaceLOEvent*>(CGEvent::CreateEvent(EGLEID_AutoReplaceLOEvent)));
        e->SetFrameAddr(EGEFA_System);
        e->SetLOID(id.c_str());
        e->m_strReplacedLOIDSuff.Assign(u"_sil");
        e->m_strNewLOIDSuff.Assign(u"_icon");
        e->m_blDelReplacedLO = false;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        // The flying piece still stands for the silhouette.
        CGLevelObject* found = vm->FindObjectForSilhouette(nullptr, u"key_sil");
        EXPECT_NE(found, nullptr);
        if (found) found->Release();
        vm->PrepareForSave();
        EXPECT_EQ(counter->GetValue(), 3 - i);
        EXPECT_EQ((counter->m_nFlags & EGLevObjFlags_Visible) != 0, i < 3);
        EXPECT_EQ((icon->m_nFlags & EGLevObjFlags_Visible) != 0, i == 3);
    }
}

TEST_F(CFlightTest, MakeBaseIDCutsTheLastPartAndThePrefix) {
    struct Case {
        const char16_t* id;
        bool cut;
        const char16_t* base;
    };
    const Case cases[] = {{u"shelf_key_1", false, u"shelf_key"},
                          {u"shelf_key_1", true, u"key"},
                          {u"key", false, u"key"},
                          {u"key", true, u"key"}};
    for (const Case& c : cases) {
        CGString out;
        CGAutoReplaceLOEvent::MakeBaseID(out, c.id, c.cut);
        EXPECT_EQ(std::u16string(out.GetText()), std::u16string(c.base));
    }
}

TEST_F(CFlightTest, InventoryFlightsUsePlaceholderOrVisibleIcon) {
    struct Case {
        bool iconVisible;
        int32_t index;
        int32_t expectIndex;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {true, 0, 0, {4, 5}},
        {false, 1, 1, {4, 1, 0}},
        {false, 1000, 3, {4, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AddRect(*root, u"a", 0.0f, 0.0f);
        AddRect(*root, u"b", 0.0f, 0.0f);
        CFlyRect* icon = AddRect(*root, u"gem_icon", 40.0f, 40.0f, c.iconVisible);
        AddRect(*cur, u"gem", 0.0f, 0.0f);
        inventory.codes.clear();
        inventory.index = c.index;
        auto e = TRefPtr<CGAddToInventoryEvent>::Adopt(
            static_cast<CGAddToInventoryEvent*>(CGEvent::CreateEvent(EGLEID_AddToInventoryEvent)));
        e->SetFrameAddr(EGEFA_System);
        e->m_strFlyLOID.Assign(u"gem");
        e->m_strNewLOID.Assign(u"gem_icon");
        e->m_nInvPosType = 3;
        ASSERT_TRUE(Send(e.Get()));
        ASSERT_EQ(vm->GetSysHandlerCount(), 1);
        EXPECT_EQ(inventory.codes, c.codes);
        if (!c.iconVisible) {
            EXPECT_EQ(inventory.askedValue, 3);
            EXPECT_EQ(inventory.askedKind, 2);
            CGLevelObject* holder = Handler()->PeekReplacedLO();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(root->IndexOfChild(holder), c.expectIndex);
            EXPECT_EQ(holder->m_nInventoryCategory, EGLevObjInventoryCategory_InventoryItems);
            EXPECT_EQ(holder->m_nFlags & EGLevObjFlags_Enable, 0u);
            EXPECT_FALSE(static_cast<CGActiveRectLevelObject*>(holder)->m_blEnableDrawing);
            EXPECT_EQ(std::u16string(holder->GetID()), u"");
            EXPECT_EQ(holder->m_nDrawOrder, c.index * 100 - 1);
            EXPECT_FLOAT_EQ(Handler()->m_fTargetScale, 1.0f);
        }
        vm->PrepareForSave();
        EXPECT_NE(icon->m_nFlags & EGLevObjFlags_Visible, 0u);
        // The icon took the placeholder's place (the icon already shown stays where it was), and
        // the placeholder is gone.
        EXPECT_EQ(root->IndexOfChild(icon), c.iconVisible ? 2 : std::min(c.expectIndex, 2));
        EXPECT_EQ(root->m_arrObjects.GetCount(), 3u);
        while (root->m_arrObjects.GetCount() > 0)
            root->RemoveChildAt(0);
        while (cur->m_arrObjects.GetCount() > 0)
            cur->RemoveChildAt(0);
    }
}

TEST_F(CFlightTest, AppearEventRunsTheLevelsAppearEffect) {
    CFlyRect* rec = AddRect(*cur, u"rec", 0.0f, 0.0f);
    (void)rec;
    auto* effect = new CGAppearEffectLevelObject();
    effect->SetID(u"appear_default");
    templates->AddChild(effect);
    effect->Release();
    CGEvent* note = Note(u"rec");
    effect->m_arrOnDisappearEvents.AppendRef(note);
    note->Release();
    CFlyRect* box = AddRect(*cur, u"box", 0.0f, 0.0f);
    auto e = TRefPtr<CGAppearLOEvent>::Adopt(
        static_cast<CGAppearLOEvent*>(CGEvent::CreateEvent(EGLEID_AppearLOEvent)));
    e->m_blAppear = false;
    e->m_nOff = EGLevObjFlags_Visible;
    journal.clear();
    box->HandleEvent(e.Get());
    EXPECT_EQ(box->m_nFlags & EGLevObjFlags_Visible, 0u);
    ASSERT_EQ(journal.size(), 2u); // the appear event itself, then the disappear list
    EXPECT_EQ(journal[1].substr(0, 4), u"rec@");
    // An inventory object tells the inventory its content changed.
    CFlyRect* item = AddRect(*root, u"item", 0.0f, 0.0f);
    inventory.codes.clear();
    item->HandleEvent(e.Get());
    EXPECT_EQ(inventory.codes, std::vector<int32_t>{0});
}

TEST_F(CFlightTest, PulseThenTurningScaledFlight) {
    params->m_blScale = true;
    params->m_fFlyingSpeed = 100.0f; // one second for the distance below
    params->m_fAngleSpeed = 10.0f;
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    CFlyRect* slot = AddRect(*cur, u"slot", 60.0f, 80.0f);
    slot->m_rcActiveRect = CGRect{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    auto e = Replace(u"gem", u"slot", u"");
    e->m_blRotateFlyLO = true;
    ASSERT_TRUE(Send(e.Get()));
    EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Scale);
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
    for (int i = 0; i < 9; ++i) {
        Tick(0.1f);
        turns.push_back(gem->angle - last);
        last = gem->angle;
        if (i == 2) {
            EXPECT_NEAR(gem->scale, 1.0f + std::sin(0.3f * 1.5707964f), 1e-4f); // toward scale 2
        }
    }
    EXPECT_LT(turns.front(), turns[4]);
    EXPECT_LT(turns.back(), turns[4]);
    EXPECT_NEAR(turns[4], 0.1f * 10.0f, 1e-4f);
    Tick(0.2f);
    EXPECT_EQ(Handler()->GetState(), CGReplaceHandler::State_Drop);
    vm->PrepareForSave();
}

TEST_F(CFlightTest, PrepareForSaveFinishesFlightsStartedByDrops) {
    AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    CFlyRect* gem2 = AddRect(*cur, u"gem2", 0.0f, 0.0f);
    CFlyRect* slot2 = AddRect(*cur, u"slot2", 100.0f, 0.0f);
    TRefPtr<CGLevelObject> keep(slot2);
    auto second = Replace(u"gem2", u"slot2", u"");
    auto first = Replace(u"gem", u"slot", u"");
    first->m_nOnDropEventExec = EGEE_AddEvents;
    first->m_arrOnDropEventsExt.AppendRef(second.Get());
    ASSERT_TRUE(Send(first.Get()));
    EXPECT_FALSE(level->CanSave());
    vm->PrepareForSave();
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    EXPECT_EQ(slot2->m_nFlags & EGLevObjFlags_Visible, 0u);
    EXPECT_EQ(cur->IndexOfChild(gem2), -1);
    EXPECT_TRUE(level->CanSave());

    // Drops that start flights without end: bounded, and what runs stays in the list.
    AddRect(*cur, u"g", 0.0f, 0.0f);
    AddRect(*cur, u"s", 10.0f, 0.0f);
    auto endless = Replace(u"g", u"s", u"");
    endless->m_blDelReplacedLO = false;
    endless->m_blDelFlyLO = false;
    params->m_arrOnDropEvents.AppendRef(endless.Get());
    ASSERT_TRUE(Send(endless.Get()));
    vm->PrepareForSave();
    EXPECT_GT(vm->GetSysHandlerCount(), 0);
    EXPECT_TRUE(ScenarioHas(u"flights still running after 16 rounds"));
    params->m_arrOnDropEvents.ReleaseAll();
    vm->PrepareForSave();
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
}

TEST_F(CFlightTest, ClonesFlyAndCloneTemplatesRideTheHandler) {
    level->m_pRenderer = m_renderer.Get();
    m_renderer->AddRef();
    vm->m_blDebugLog = true;
    auto* tpl = new CGActiveRectLevelObject();
    tpl->SetID(u"spark");
    templates->AddChild(tpl);
    tpl->Release();
    CFlyRect* gem = AddRect(*cur, u"gem", 0.0f, 0.0f);
    AddRect(*cur, u"slot", 100.0f, 0.0f);
    auto e = Replace(u"gem", u"slot", u"");
    e->m_blCloneFlyLO = true;
    e->m_blDelFlyLO = false;
    ASSERT_TRUE(Send(e.Get()));
    CGLevelObject* clone = Handler()->PeekFlyLO();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, gem);
    EXPECT_GE(cur->IndexOfChild(clone), 0);

    struct Case {
        int32_t index;
        bool carried;
    };
    for (const Case c : {Case{0, true}, Case{7, false}}) {
        auto made = TRefPtr<CGCloneTemplateLOEvent>::Adopt(
            static_cast<CGCloneTemplateLOEvent*>(CGEvent::CreateEvent(EGLEID_CloneTemplateLOEvent)));
        made->SetFrameAddr(EGEFA_LVMHandler);
        made->m_strTemplateID.Assign(u"spark");
        made->m_strCreatedLOID.Assign(u"spark1");
        made->SetLVMHandlerIndex(c.index);
        EXPECT_TRUE(vm->ExecSystemEvent(cur.Get(), made.Get()));
        EXPECT_EQ(Handler()->GetObjectCount(), 1);
    }
    EXPECT_TRUE(ScenarioHas(u"LVM Handler <7> is not found..."));
    Tick(0.1f);
    CGVec3 fly, spark;
    clone->GetPos(fly);
    Handler()->PeekObject(0)->GetPos(spark);
    EXPECT_FLOAT_EQ(spark.x, fly.x); // carried objects follow the flying one
    EXPECT_GT(spark.x, 0.0f);
    TRefPtr<CGLevelObject> cloneRef(clone);
    vm->PrepareForSave();
    EXPECT_EQ(cur->IndexOfChild(cloneRef.Get()), -1);
    EXPECT_GE(cur->IndexOfChild(gem), 0);
}

TEST_F(CFlightTest, SavingFinishesTheFlightFirst) {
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
    auto e = TRefPtr<CGAddToInventoryEvent>::Adopt(
        static_cast<CGAddToInventoryEvent*>(CGEvent::CreateEvent(EGLEID_AddToInventoryEvent)));
    e->SetFrameAddr(EGEFA_System);
    e->m_strFlyLOID.Assign(u"gem");
    e->m_strNewLOID.Assign(u"gem_icon");
    ASSERT_TRUE(Send(e.Get()));
    EXPECT_FALSE(level->CanSave());

    const std::vector<uint8_t> bytes = Write(*level);
    EXPECT_TRUE(level->CanSave());
    TRefPtr<CGLevel> copy = Read(bytes);
    ASSERT_TRUE(copy);
    CGLevelObject* read = copy->PeekRootFrame()->FindChild(u"gem_icon");
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->m_nFlags & EGLevObjFlags_Visible, 0u);
    EXPECT_EQ(copy->PeekRootFrame()->m_arrObjects.GetCount(), 1u); // no placeholder was written
    read->Release();
    scenetest::Dispose(copy);
}

TEST_F(CFlightTest, HandlerAddressedEventsReachTheObjectsEachFlightCarries) {
    params->m_blScale = true; // the pulse leaves time to hand the flights their objects
    struct Case {
        const char* phase;
        TRefArray<CGEvent>* list;
    };
    for (const Case& c : {Case{"fly", &params->m_arrOnFlyEvents}, Case{"drop", &params->m_arrOnDropEvents}}) {
        SCOPED_TRACE(c.phase);
        auto* note = Note(u"");
        note->SetFrameAddr(EGEFA_LVMHandler);
        note->SetLVMHandlerIndex(5); // each flight stamps its own index before sending
        c.list->AppendRef(note);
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
            EXPECT_TRUE(Handler(i)->AddObject(rect));
            rect->Release();
        }
        journal.clear();
        for (int ticks = 0; vm->GetSysHandlerCount() > 0 && ticks < 200; ++ticks)
            Tick(0.05f);
        EXPECT_EQ(vm->GetSysHandlerCount(), 0);
        std::sort(journal.begin(), journal.end());
        EXPECT_EQ(journal, (std::vector<std::u16string>{u"carried0@0", u"carried1@1"}));
        c.list->ReleaseAll();
        for (const char16_t* id : {u"bystander", u"gem0", u"gem1"})
            if (CGLevelObject* o = cur->FindChild(id)) {
                cur->RemoveChild(o);
                o->Release();
            }
    }
}
