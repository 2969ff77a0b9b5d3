// The button: its input sequence and event lists, drawing, hits, bounds, placing, clones and
// records.
#include "engine/core/mem_file.h"
#include "engine/events/event.h"
#include "engine/objects/button_level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_bytes.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/scene_stubs.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/render/geometry_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using namespace objects_test;
using events_test::CRecordBuilder;

namespace {

// The list takes a reference of its own through AppendRef, so the creation reference is dropped.
// The returned pointer is borrowed and lives as long as the list keeps the event.
CGEvent* AddEvent(TRefArray<CGEvent>& list, const char16_t* name) {
    CGEvent* event = CGEvent::CreateEvent(EGLEID_CmdEvent);
    event->SetEventName(name);
    list.AppendRef(event);
    event->Release();
    return event;
}

// Names come in send order. The VM's list is emptied, so each call reports only what was sent
// since the previous call.
std::vector<std::u16string> SentNames(CTestVM* vm) {
    std::vector<std::u16string> out;
    for (const SSentEvent& sent : vm->m_sent)
        out.push_back(sent.event->GetEventName().GetText());
    vm->m_sent.clear();
    return out;
}

// A quad geometry that records the world matrix and alpha it is drawn with.
class CSpyGeometry : public CGExpSimpleGeometryR {
public:
    // The world matrix is read at draw time, so each entry shows the transform the button had set
    // for this draw.
    bool Render(CGERenderer* renderer) override {
        m_world.push_back(renderer->GetWorldMatrix());
        m_alphas.push_back(m_fDrawAlpha);
        return CGExpSimpleGeometryR::Render(renderer);
    }
    void SetAlpha(float alpha) override {
        m_fDrawAlpha = alpha;
        CGExpSimpleGeometryR::SetAlpha(alpha);
    }
    // -1 marks a geometry on which SetAlpha was never called.
    float m_fDrawAlpha = -1.0f;
    std::vector<CGMatrix> m_world;
    std::vector<float> m_alphas;
};

class Button : public CRenderedObjectsTest {
protected:
    // Releases the reference the fixture kept for each geometry made by Quad or Spy.
    void TearDown() override {
        for (CGExpSimpleGeometryR* g : m_geometries)
            g->Release();
    }
    // The default is a 20 by 20 quad centred on the origin with no transform. It is made with the
    // host renderer, and the fixture keeps the reference.
    CGExpSimpleGeometryR* Quad(CGRect rect = CGRect{-10, -10, 10, 10, 0}, CGMatrix matrix = kIdentityMatrix) {
        renderfix::QuadGeometrySpec spec;
        spec.rect = rect;
        spec.name = u"quad";
        spec.matrix = matrix;
        m_geometries.push_back(renderfix::MakeQuadGeometry(m_host.Get(), spec));
        return m_geometries.back();
    }
    // The faces are adopted, so their reference drops at the end of the scope. The data is
    // released after Create, and the fixture keeps the spy's reference.
    CSpyGeometry* Spy() {
        auto* spy = new CSpyGeometry;
        auto* data = new CGExpSimpleGeometry;
        TRefPtr<TVFG> faces = TRefPtr<TVFG>::Adopt(renderfix::QuadFaces(-10, -10, 10, 10, 0));
        data->SetFaces(faces.Get());
        spy->Create(data, m_host.Get(), false);
        data->Release();
        m_geometries.push_back(spy);
        return spy;
    }
    CGButtonLevelObject* Read(const std::vector<uint8_t>& bytes) {
        // The host renderer is passed so that stored geometries can be rebuilt while reading.
        return static_cast<CGButtonLevelObject*>(ReadBytes(bytes, nullptr, m_host.Get()));
    }

    std::vector<CGExpSimpleGeometryR*> m_geometries;
};

// Each of the three lists holds one command event named after it, so SentNames shows which list
// ran.
CGButtonLevelObject* MakeButton() {
    auto* button = new CGButtonLevelObject;
    AddEvent(button->m_arrOnClickEvents, u"click");
    AddEvent(button->m_arrOnOverEvents, u"over");
    AddEvent(button->m_arrOnMouseLeaveEvents, u"leave");
    return button;
}

} // namespace

TEST_F(Button, InputSequenceRunsEachListOnce) {
    enum Op {
        Over,
        Down,
        Up,
        Leave
    };
    struct Step {
        Op op;
        uint32_t flags;
        bool result;
        int32_t state;
        std::vector<std::u16string> sent;
    };
    struct Case {
        bool clickOnOver;
        std::vector<Step> steps;
    };
    // With click-on-over, an over with flags 1 goes straight to state 2 and sends "over" then
    // "click". A down while already in state 2 sends nothing until an up drops the state to 1. A
    // repeated over in the same state returns false, and a leave resets to 0 and sends "leave".
    // Without click-on-over, an over with flags 1 sends only "over", and the click waits for the
    // next down.
    const Case cases[] = {
        {true,
         {{Over, 0, true, 1, {u"over"}},
          {Over, 0, false, 1, {}},
          {Leave, 0, true, 0, {u"leave"}},
          {Over, 1, true, 2, {u"over", u"click"}},
          {Over, 1, false, 2, {}},
          {Down, 1, true, 2, {}},
          {Up, 0, true, 1, {}},
          {Down, 1, true, 2, {u"click"}},
          {Down, 1, true, 2, {}},
          {Leave, 0, true, 0, {u"leave"}},
          {Down, 1, true, 2, {u"click"}}}},
        {false, {{Over, 1, true, 2, {u"over"}}, {Up, 0, true, 1, {}}, {Down, 1, true, 2, {u"click"}}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh frame and VM. Adding the button as a child is what lets its
        // events reach the VM.
        CTestFrame* frame = new CTestFrame;
        CTestVM* vm = new CTestVM;
        frame->SetVM(vm);
        CGButtonLevelObject* button = MakeButton();
        button->m_blEnableClickOnMouseOver = c.clickOnOver;
        frame->AddChild(button);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            bool result = false;
            switch (s.op) {
                case Over:
                    result = button->OnMouseOver(1, 2, s.flags);
                    break;
                case Down:
                    result = button->OnMouseLBtnDown(1, 2, s.flags);
                    break;
                case Up:
                    result = button->OnMouseLBtnUp(1, 2, s.flags);
                    break;
                case Leave:
                    result = button->OnMouseLeave(1, 2, s.flags);
                    break;
            }
            // The case flag and step index in each message show which row failed.
            EXPECT_EQ(result, s.result) << c.clickOnOver << " step " << i;
            EXPECT_EQ(button->m_nState, s.state) << c.clickOnOver << " step " << i;
            EXPECT_EQ(SentNames(vm), s.sent) << c.clickOnOver << " step " << i;
        }
        EXPECT_TRUE(button->IsInputConsumed());
        frame->Clear();
        frame->Release();
        vm->Release();
        button->Release();
    }

    // Without a frame, or with a frame without a VM, nothing is sent and the over answer is false.
    CGButtonLevelObject* lone = MakeButton();
    // With no frame, the first over is answered false while a down still returns true.
    EXPECT_FALSE(lone->OnMouseOver(0, 0, 0));
    EXPECT_TRUE(lone->OnMouseLBtnDown(0, 0, 1));
    CTestFrame* frame = new CTestFrame;
    frame->AddChild(lone);
    // The leave resets the state, so the next over is a fresh entry. Its false answer then comes
    // from the missing VM, not from a repeated over.
    lone->OnMouseLeave(0, 0, 0);
    EXPECT_FALSE(lone->OnMouseOver(0, 0, 0));
    EXPECT_FALSE(lone->RunEventList(lone->m_arrOnClickEvents));
    frame->Clear();
    frame->Release();
    lone->Release();
}

namespace {

// Removes the button from the test at the first event it receives.
class CDeletingVM : public CTestVM {
public:
    // The name is copied before the button is cleaned up, since the event may be freed with the
    // button's list. The button is deleted only at the first event, and each send reports success.
    bool SendEvent(CGEvent* event, IGLevelFrame* frame) override {
        (void)frame;
        // The events die with the button's list: keep their names.
        m_names.push_back(event->GetEventName().GetText());
        if (m_pButton) {
            m_pButton->CleanUp();
            m_pButton->Release();
            m_pButton = nullptr;
        }
        return true;
    }
    CGButtonLevelObject* m_pButton = nullptr;
    std::vector<std::u16string> m_names;
};

} // namespace

// All three click events must still be delivered after the first one deletes the button, and the
// VM's pointer shows the deletion happened.
TEST_F(Button, AnEventMayDeleteItsOwnButton) {
    CTestFrame* frame = new CTestFrame;
    CDeletingVM* vm = new CDeletingVM;
    frame->SetVM(vm);
    auto* button = new CGButtonLevelObject;
    AddEvent(button->m_arrOnClickEvents, u"a");
    AddEvent(button->m_arrOnClickEvents, u"b");
    AddEvent(button->m_arrOnClickEvents, u"c");
    // The button is tied to the frame with SetFrame but not added as a child.
    button->SetFrame(frame);
    vm->m_pButton = button; // the test's only reference
    EXPECT_TRUE(button->OnMouseLBtnDown(0, 0, 1));
    EXPECT_EQ(vm->m_names, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(vm->m_pButton, nullptr);
    frame->Clear();
    frame->Release();
    vm->Release();
}

TEST_F(Button, DrawsTheStatesGeometryAtItsPositionWithoutThePulse) {
    auto* button = new CGButtonLevelObject;
    CSpyGeometry* normal = Spy();
    CSpyGeometry* pressed = Spy();
    button->SetGeometry(CGButtonLevelObject::StateNormal, normal);
    button->SetGeometry(CGButtonLevelObject::StatePressed, pressed);
    button->SetLocalPos(30, 40, 5);
    // A pulse scale of 2 is set, yet the expected world matrix below is a pure translation, so the
    // pulse must not reach the drawn transform.
    button->SetPulseScale(2.0f);
    button->m_fAlphaFactor = 0.5f;
    const CGMatrix before = m_host.Get()->GetWorldMatrix();
    EXPECT_TRUE(button->Render(m_host.Get()));
    ASSERT_EQ(normal->m_world.size(), 1u);
    CGMatrix want;
    // The expected matrix is the translation (30, 40, 5) combined with the renderer's matrix from
    // before the draw; entries are compared to within 1e-4.
    Translation(30, 40, 5).MultiplyTo(want, before);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(normal->m_world[0].m[i], want.m[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(normal->m_alphas[0], button->GetAlpha());
    // Render must put back the renderer's world matrix exactly as it found it.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_host.Get()->GetWorldMatrix().m[i], before.m[i]);

    button->OnMouseOver(0, 0, 0); // state 1: no over geometry
    // A state with no geometry draws nothing and reports false.
    EXPECT_FALSE(button->Render(m_host.Get()));
    button->OnMouseLBtnDown(0, 0, 1);
    // The down with flags 1 moves to the pressed state. Only the pressed geometry is drawn, and
    // the normal one keeps its single earlier draw.
    EXPECT_TRUE(button->Render(m_host.Get()));
    EXPECT_EQ(pressed->m_world.size(), 1u);
    EXPECT_EQ(normal->m_world.size(), 1u);
    Destroy(button);
}

TEST_F(Button, HitsBoundsAndPlacing) {
    auto* button = new CGButtonLevelObject;
    button->SetLocalPos(100, 50, 7);
    float depth = 0;
    // Without geometry there is nothing to hit. GetBoundingRect fails and leaves the rect
    // untouched, as right still holding 3 shows.
    EXPECT_FALSE(button->HitTest(100, 50, &depth));
    CGRect untouched{1, 2, 3, 4, 5};
    EXPECT_FALSE(button->GetBoundingRect(&untouched, false));
    EXPECT_EQ(untouched.right, 3.0f);

    // Only the disabled geometry: never drawn, still hit.
    button->SetGeometry(CGButtonLevelObject::StateDisabled, Quad(CGRect{-10, -5, 10, 5, 0}));
    // The quad spans -10 to 10 by -5 to 5 around (100, 50), so x from 90 to 110 and y from 45 to
    // 55. (109, 54) is inside and (111, 50) is not; the depth reported is the button's z of 7.
    EXPECT_TRUE(button->HitTest(109, 54, &depth));
    EXPECT_EQ(depth, 7.0f);
    EXPECT_FALSE(button->HitTest(111, 50, nullptr));
    CGRect rc{};
    EXPECT_TRUE(button->GetBoundingRect(&rc, false));
    EXPECT_EQ(rc.left, 90.0f);
    EXPECT_EQ(rc.bottom, 55.0f);

    // The over geometry widens the union.
    button->SetGeometry(CGButtonLevelObject::StateOver, Quad(CGRect{-20, -1, 1, 30, 0}));
    // The over quad spans x 80 to 101 and y 49 to 80 at this position. Its union with 90 to 110
    // and 45 to 55 gives 80, 45, 110, 80.
    EXPECT_TRUE(button->GetBoundingRect(&rc, false));
    EXPECT_EQ(rc.left, 80.0f);
    EXPECT_EQ(rc.top, 45.0f);
    EXPECT_EQ(rc.right, 110.0f);
    EXPECT_EQ(rc.bottom, 80.0f);

    // The normal geometry's own translation moves the apparent position, not m_vPos.
    button->SetGeometry(CGButtonLevelObject::StateNormal,
                        Quad(CGRect{-1, -1, 1, 1, 0}, Translation(5, 6, 0)));
    CGVec3 pos;
    button->GetPos(pos);
    // GetPos adds the normal geometry's (5, 6) offset to m_vPos. SetPos takes it off again:
    // setting (105, 56) gives back 100 and 50, and setting 0 gives -5.
    EXPECT_EQ(pos.x, 105.0f);
    EXPECT_EQ(pos.y, 56.0f);
    button->SetPos(pos.x, pos.y, pos.z);
    EXPECT_EQ(button->m_vPos.x, 100.0f);
    EXPECT_EQ(button->m_vPos.y, 50.0f);
    EXPECT_EQ(button->GetRealZ(), 7.0f);
    button->SetPos(0, 0, 0);
    EXPECT_EQ(button->m_vPos.x, -5.0f);
    Destroy(button);
}

TEST_F(Button, ClonesShareGeometriesAndCloneEvents) {
    CGButtonLevelObject* source = MakeButton();
    source->SetID(u"ok");
    source->SetGeometry(CGButtonLevelObject::StateNormal, Quad());
    source->SetGeometry(CGButtonLevelObject::StatePressed, Quad());
    source->m_blEnableClickOnMouseOver = true;
    source->SetLocalPos(1, 2, 3);
    // The source is pressed first, so the clone's zero state and false pressed flag show that
    // input state is not copied.
    source->OnMouseLBtnDown(0, 0, 1);
    CGButtonLevelObject* clone = source->Clone();
    // The clone's ID is the source's with "_clone" appended. Geometries are the same objects,
    // while events are new copies.
    EXPECT_EQ(std::u16string(clone->GetID()), u"ok_clone");
    EXPECT_EQ(clone->PeekGeometry(0), source->PeekGeometry(0));
    EXPECT_EQ(clone->PeekGeometry(2), source->PeekGeometry(2));
    EXPECT_EQ(clone->m_nState, 0);
    EXPECT_FALSE(clone->m_blPressed);
    EXPECT_TRUE(clone->m_blEnableClickOnMouseOver);
    EXPECT_EQ(clone->m_vPos.z, 3.0f);
    ASSERT_EQ(clone->m_arrOnOverEvents.GetCount(), 1u);
    EXPECT_NE(clone->m_arrOnOverEvents.GetAt(0), source->m_arrOnOverEvents.GetAt(0));
    Destroy(source);
    // The clone holds its own geometry references, so they outlive the source.
    EXPECT_NE(clone->PeekGeometry(0)->GetRenderer(), nullptr);
    Destroy(clone);
}

TEST_F(Button, RecordsRoundTripAndOldOrOddRecordsLoad) {
    CGButtonLevelObject* button = MakeButton();
    button->SetID(u"btn_ok");
    button->SetLocalPos(1, 2, 3);
    button->SetGeometry(CGButtonLevelObject::StateNormal, Quad(CGRect{-4, -3, 4, 3, 1}));
    button->SetGeometry(CGButtonLevelObject::StateDisabled, Quad());
    button->m_blEnableClickOnMouseOver = true;
    const std::vector<uint8_t> bytes = SaveBytes(button);
    CGButtonLevelObject* copy = Read(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SaveBytes(copy), bytes);
    // The over geometry was never set, so it stays null through the save and load.
    EXPECT_EQ(copy->PeekGeometry(1), nullptr);
    Destroy(copy);

    CGMemFile geometryFile(256, GENERIC_READ | GENERIC_WRITE), eventFile(256, GENERIC_READ | GENERIC_WRITE);
    // The geometry and the click event are saved on their own, so their bytes can be spliced into
    // hand-made records.
    ASSERT_TRUE(button->PeekGeometry(0)->SaveAsData(&geometryFile));
    ASSERT_TRUE(button->m_arrOnClickEvents.GetAt(0)->Save(eventFile));
    const std::vector<uint8_t> geometry = FileBytes(geometryFile), event = FileBytes(eventFile);
    const std::vector<uint8_t> common = BaseBytes(button);
    // The record up to and with the geometry count.
    auto head = [&](int32_t version, int32_t count) {
        CRecordBuilder b;
        b.Bytes(common).Int32(version).String(u"old").Float32(1).Float32(2).Float32(3).Int32(count);
        return b.GetBytes();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        int32_t geometries;
        uint32_t clicks, over;
        bool clickOnOver, dropLogged;
    };
    std::vector<Case> cases;
    // Version 1 has one geometry behind a presence word and only the click list (count 1, presence
    // 1, event). It has no over or leave lists and no click-on-over byte, so those keep their
    // defaults.
    cases.push_back({"version 1",
                     CRecordBuilder()
                         .Bytes(head(1, 1))
                         .Int32(1)
                         .Bytes(geometry)
                         .Int32(1)
                         .Int32(1)
                         .Bytes(event)
                         .GetBytes(),
                     1, 1, 0, false, false});
    {
        // Version 4 with six present geometries: only four slots are kept and the drop is logged.
        // Then come the click list, the over list, an empty leave list and the click-on-over byte
        // 1.
        CRecordBuilder b;
        b.Bytes(head(4, 6));
        for (int i = 0; i < 6; ++i)
            b.Int32(1).Bytes(geometry);
        b.Int32(1).Int32(1).Bytes(event).Int32(1).Int32(1).Bytes(event).Int32(0).UInt8(1);
        cases.push_back({"six geometries", b.GetBytes(), 4, 1, 1, true, true});
    }
    // A count of -1 is read as no geometries; three empty lists and a zero flag byte follow.
    cases.push_back({"count -1",
                     CRecordBuilder().Bytes(head(4, -1)).Int32(0).Int32(0).Int32(0).UInt8(0).GetBytes(), 0, 0,
                     0, false, false});
    for (const Case& c : cases) {
        CLogCapture log;
        CGButtonLevelObject* old = Read(c.record);
        ASSERT_NE(old, nullptr) << c.name;
        int32_t present = 0;
        for (int32_t s = 0; s < 4; ++s)
            present += old->PeekGeometry(s) ? 1 : 0;
        EXPECT_EQ(present, c.geometries) << c.name;
        EXPECT_EQ(old->m_arrOnClickEvents.GetCount(), c.clicks) << c.name;
        EXPECT_EQ(old->m_arrOnOverEvents.GetCount(), c.over) << c.name;
        EXPECT_EQ(old->m_arrOnMouseLeaveEvents.GetCount(), 0u) << c.name;
        EXPECT_EQ(old->m_blEnableClickOnMouseOver, c.clickOnOver) << c.name;
        EXPECT_EQ(!log.lines.empty(), c.dropLogged) << c.name;
        Destroy(old);
    }

    // State records round-trip, the geometries in the second stream.
    auto* state = static_cast<CGButtonLevelObject*>(ReadStateBack(button, m_host.Get()));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::u16string(state->GetID()), u"btn_ok");
    EXPECT_NE(state->PeekGeometry(3), nullptr);
    EXPECT_EQ(state->PeekGeometry(1), nullptr);
    EXPECT_EQ(state->m_arrOnMouseLeaveEvents.GetCount(), 1u);
    EXPECT_TRUE(state->m_blEnableClickOnMouseOver);
    Destroy(state);

    // Cut at every byte, a newer version, an unknown geometry class and a hostile count fail.
    ExpectEveryCutRefusedBy(bytes, [&](const std::vector<uint8_t>& part) { return Read(part); });
    // In order: version 5; a present geometry whose class word is 7; a geometry count of
    // 0x7FFFFFFF with one word behind it; a click count of 0x40000000; and a click event with type
    // id 9999. Each must be refused with a log line.
    const std::vector<std::vector<uint8_t>> refused = {
        CRecordBuilder().Bytes(common).Int32(5).GetBytes(),
        CRecordBuilder().Bytes(head(4, 1)).Int32(1).Int32(7).GetBytes(),
        CRecordBuilder().Bytes(head(4, 0x7FFFFFFF)).Int32(0).GetBytes(),
        CRecordBuilder().Bytes(head(4, 0)).Int32(0x40000000).Int32(1).GetBytes(),
        CRecordBuilder().Bytes(head(4, 0)).Int32(1).Int32(1).Int32(9999).GetBytes(),
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        CLogCapture log;
        CGButtonLevelObject* bad = Read(refused[i]);
        EXPECT_EQ(bad, nullptr) << i;
        EXPECT_FALSE(log.lines.empty()) << i;
        Destroy(bad);
    }
    Destroy(button);
}

TEST_F(Button, EventListsAsPropertyArrays) {
    auto* button = new CGButtonLevelObject;
    // The common 39 rows plus 11 for the button.
    EXPECT_EQ(button->GetParamCount(), 39 + 11);
    // Geometry rows name class 768 for their objects, while a row that holds no object gives 0.
    EXPECT_EQ(button->GetParamObjectClassID(u"m_GeometryDisable"), 768);
    EXPECT_EQ(button->GetParamObjectClassID(u"m_vPos"), 0);
    EXPECT_EQ(button->GetArrayKindCount(u"m_arrOnOverEvents"), 25);
    EXPECT_GE(button->AddArrayElementOfKind(u"m_arrOnOverEvents", EGLEID_CmdEvent), 0);
    // An unknown event kind gives a negative index and adds nothing, so the list still holds the
    // single command event.
    EXPECT_LT(button->AddArrayElementOfKind(u"m_arrOnOverEvents", 9999), 0);
    EXPECT_EQ(button->GetArraySize(u"m_arrOnOverEvents"), 1);
    EXPECT_EQ(button->GetArraySize(u"m_arrOnClickEvents"), 0);
    EXPECT_TRUE(button->ClearArray(u"m_arrOnOverEvents"));
    EXPECT_EQ(button->m_arrOnOverEvents.GetCount(), 0u);

    CGExpSimpleGeometryR* quad = Quad();
    CEditParamValue value;
    value.SetObject(quad);
    // An object value sets the over slot to that very geometry, and a null object value empties it
    // again.
    EXPECT_TRUE(button->SetParam(u"m_GeometryOver", value));
    EXPECT_EQ(button->PeekGeometry(1), quad);
    CEditParamValue none;
    none.SetObject(nullptr);
    EXPECT_TRUE(button->SetParam(u"m_GeometryOver", none));
    EXPECT_EQ(button->PeekGeometry(1), nullptr);
    Destroy(button);
}
