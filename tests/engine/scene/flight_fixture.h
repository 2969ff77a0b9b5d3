// What the flight suites share: a level built in code with a root (inventory) frame, a current
// frame and a templates frame whose "replace_default" and "appear_default" objects are written by
// their own Save and read back through the object factory; rectangles that note the events they
// receive and how they are drawn; and an inventory that answers placement requests.
#pragma once

#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_transfer.h"
#include "engine/objects/active_rect_level_object.h"
#include "engine/objects/appear_effect_level_object.h"
#include "engine/objects/counter_level_object.h"
#include "engine/objects/replace_level_object.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/replace_handler.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tools/sampledata/level_builder.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace flighttest {

using namespace DI20;
using sampledata::MakeEvent;
using sampledata::NewFrame;

// Where the recording rectangles note the events they receive (set while a test runs).
inline std::vector<std::u16string>*& Journal() {
    static std::vector<std::u16string>* s_pJournal = nullptr;
    return s_pJournal;
}

// A rectangle that notes the events it receives (its id, '@' and the event's handler index), the
// scale and turn it is given and how often it is drawn.
class CFlyRect : public CGActiveRectLevelObject {
public:
    bool HandleEvent(CGEvent* event) override {
        received.push_back(event);
        if (Journal())
            Journal()->push_back(std::u16string(GetID()) + u"@" +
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
    std::vector<const CGEvent*> received; // compared, never followed
    int drawn = 0;
    float scale = 1.0f;
    float angle = 0.0f;
};

// The inventory as the VM sees it: records the codes and answers a placement request with a cell
// of 64 x 32, the index it is told and the order key index x 100 - 1.
class CInventoryListener : public IGCmdListener {
public:
    void OnCmd(int32_t code, void* argument) override {
        codes.push_back(code);
        if (code == 1 && argument && answers) {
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
    bool answers = true;
    int32_t askedValue = -1;
    int32_t askedKind = -1;
};

// Writes the object with its own Save and reads it back through the factory.
inline CGLevelObject* ThroughRecord(CGLevelObject* object) {
    CGMemFile file(256, GENERIC_READ | GENERIC_WRITE);
    EXPECT_TRUE(object->Save(file));
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    return CGLevelObject::ReadObjectFromFile(file, nullptr, nullptr, 0);
}

class CFlightTest : public scenetest::CSceneTest {
protected:
    void SetUp() override {
        CSceneTest::SetUp();
        Journal() = &journal;
        level = TRefPtr<CGLevel>::Adopt(new CGLevel());
        level->SetGUIManager(m_gui.Get());
        root = NewFrame(u"root");
        cur = NewFrame(u"cur");
        templates = NewFrame(u"templates");
        root->m_nFrameType = EGFrameType_Inventory;
        root->AddChildFrame(cur.Get());
        level->SetRootFrame(root.Get());
        level->SetTemplatesFrame(templates.Get());
        level->SetLogicVM(TRefPtr<CGLogicVM>::Adopt(new CGLogicVM()));
        vm = level->PeekLogicVM();
        ASSERT_TRUE(vm->Init(root.Get(), templates.Get()));
        ASSERT_TRUE(level->SetActiveFrame(u"root\\cur"));
        AddTemplates();
        root->AddListener(&inventory);
    }
    void TearDown() override {
        root->RemoveListener(&inventory);
        level->CleanUp();
        level.Reset();
        Journal() = nullptr;
        CSceneTest::TearDown();
    }

    // The replace parameters fly fast and without the pulse; the switch that enables them is off,
    // which the flights do not look at. The appear effect sends its one event to the appearing
    // or disappearing object, and its disappear list notes "rec" as well.
    void AddTemplates() {
        auto* replace = new CGReplaceLevelObject();
        replace->SetID(u"replace_default");
        replace->m_fFlyingSpeed = 500.0f;
        replace->m_blScale = false;
        replace->m_blEnable = false;
        CGLevelObject* read = ThroughRecord(replace);
        replace->Release();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetCLSID(), EGLevObjCLSID_Replace);
        params = static_cast<CGReplaceLevelObject*>(read);
        templates->AddChild(params);
        params->Release();

        auto* appear = new CGAppearEffectLevelObject();
        appear->SetID(u"appear_default");
        for (TRefArray<CGEvent>* list : {&appear->m_arrOnAppearEvents, &appear->m_arrOnDisappearEvents}) {
            CGEvent* e = Note(u"var_appear_obj");
            e->SetLOIDVariable(true);
            list->AppendRef(e);
            e->Release();
        }
        Append(appear->m_arrOnDisappearEvents, u"rec");
        read = ThroughRecord(appear);
        appear->Release();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetCLSID(), EGLevObjCLSID_AppearEffect);
        appearDefault = static_cast<CGAppearEffectLevelObject*>(read);
        templates->AddChild(appearDefault);
        appearDefault->Release();
    }

    // A recording rectangle of 32 x 32 around (x, y), enabled and clickable; the frame holds it.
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
    // A visible counter of the given category and value; the frame holds it.
    static CGCounterLevelObject* AddCounter(CGLevelFrame& f, const char16_t* id, int32_t category,
                                            int32_t value) {
        auto* counter = new CGCounterLevelObject();
        counter->SetID(id);
        counter->m_nInventoryCategory = category;
        counter->m_nAvailableFlags = 0xFFu;
        counter->m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
        f.AddChild(counter);
        counter->Release();
        counter->SetValue(value);
        return counter;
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
    static TRefPtr<CGReplaceLOEvent> Replace(const char16_t* fly, const char16_t* replaced,
                                             const char16_t* fresh) {
        auto e = MakeEvent<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
        e->m_strFlyLOID.Assign(fly);
        e->m_strReplacedLOID.Assign(replaced);
        e->m_strNewLOID.Assign(fresh);
        e->m_blRotateFlyLO = false;
        return e;
    }
    static TRefPtr<CGAddToInventoryEvent> ToInventory(const char16_t* fly, const char16_t* icon) {
        auto e = MakeEvent<CGAddToInventoryEvent>(EGLEID_AddToInventoryEvent);
        e->m_strFlyLOID.Assign(fly);
        e->m_strNewLOID.Assign(icon);
        e->m_blRotateFlyLO = false;
        return e;
    }
    CGReplaceHandler* Handler(int32_t i = 0) { return static_cast<CGReplaceHandler*>(vm->PeekSysHandler(i)); }
    void Tick(float dt) { level->OnTimeUpdate(dt); }
    // Ticks until no flight runs (at most ten seconds).
    void RunFlights(float dt = 0.05f) {
        for (int ticks = 0; vm->GetSysHandlerCount() > 0 && ticks < 200; ++ticks)
            Tick(dt);
    }
    bool ScenarioHas(const std::u16string& text) {
        return testsupport::ReadEngineLog(m_folder + "/Scenario.log").find(text) != std::u16string::npos;
    }
    bool Send(CGEvent* e) { return vm->SendEvent(e, cur.Get()); }
    // The ids of the frame's objects in order.
    static std::vector<std::u16string> Order(CGLevelFrame& f) {
        std::vector<std::u16string> ids;
        for (uint32_t i = 0; i < f.PeekObjects().GetCount(); ++i)
            ids.push_back(f.PeekObjects().GetAt(i)->GetID());
        return ids;
    }
    static void Empty(CGLevelFrame& f) {
        while (f.PeekObjects().GetCount() > 0)
            f.RemoveChildAt(0);
    }
    static bool Visible(CGLevelObject* o) { return (o->m_nFlags & EGLevObjFlags_Visible) != 0; }

    std::vector<std::u16string> journal;
    CInventoryListener inventory;
    TRefPtr<CGLevel> level;
    TRefPtr<CGLevelFrame> root, cur, templates;
    CGLogicVM* vm = nullptr;
    CGReplaceLevelObject* params = nullptr;             // held by the templates frame
    CGAppearEffectLevelObject* appearDefault = nullptr; // held by the templates frame
};

} // namespace flighttest
