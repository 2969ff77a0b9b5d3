// The logic VM's mouse on real buttons: a button takes the press itself (no click rule is looked
// for) and runs its over list once while the mouse stays on it; a charged skip button that is also
// clickable runs its events and then its click rule.
#include "engine/objects/button_level_object.h"
#include "engine/objects/skip_button_level_object.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/render/geometry_builder.h"

using namespace vmtest;

namespace {

constexpr uint32_t kShown = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
constexpr uint32_t kClick = EGLevObjFlags_Click | EGLevObjFlags_UILogicClick;

class CVMButtonsTest : public CVMTest {
protected:
    // An event for the recording object of that id in the current frame.
    static void AddEventFor(TRefArray<CGEvent>& list, const char16_t* target) {
        auto e = CmdEvent(8, EGEFA_Current);
        e->SetLOID(target);
        list.AppendRef(e.Get());
    }
    CGButtonLevelObject* AddButton(const char16_t* id) {
        auto* button = new CGButtonLevelObject;
        button->SetID(id);
        renderfix::QuadGeometrySpec spec;
        spec.rect = CGRect{0.0f, 0.0f, 100.0f, 50.0f, 0.0f};
        spec.name = u"quad";
        for (int32_t state = 0; state < CGButtonLevelObject::StateCount; ++state) {
            CGExpSimpleGeometryR* g = renderfix::MakeQuadGeometry(m_renderer.Get(), spec);
            button->SetGeometry(state, g);
            g->Release();
        }
        button->SetPos(0.0f, 0.0f, 0.0f);
        button->m_nAvailableFlags = 0xFFFFFFFFu;
        button->m_nFlags = kShown | EGLevObjFlags_WantUI | kClick;
        AddEventFor(button->m_arrOnOverEvents, u"over_rec");
        AddEventFor(button->m_arrOnClickEvents, u"click_rec");
        AddEventFor(button->m_arrOnMouseLeaveEvents, u"leave_rec");
        cur->AddChild(button);
        button->Release();
        return button;
    }
};

TEST_F(CVMButtonsTest, ButtonTakesThePressAndRunsItsOverListOnce) {
    CGButtonLevelObject* button = AddButton(u"btn");
    CRecObject* over = AddRec(*cur, u"over_rec");
    CRecObject* click = AddRec(*cur, u"click_rec");
    CRecObject* leave = AddRec(*cur, u"leave_rec");
    AddVar(*cur, u"done", false);
    AddRule(*cur, u"R", {u"btn"}, {u"done"});

    vm->OnMouseMove(CGVec2(20.0f, 20.0f), 0);
    vm->OnMouseMove(CGVec2(30.0f, 25.0f), 0);
    EXPECT_EQ(over->received, 1);
    EXPECT_EQ(button->m_nState, CGButtonLevelObject::StateOver);

    EXPECT_TRUE(vm->OnMouseLBtnDown(CGVec2(30.0f, 25.0f), 1));
    EXPECT_EQ(click->received, 1);
    // The button consumed the press: its click rule is not looked for.
    EXPECT_TRUE(client.fired.empty());
    IGLogicVariable* done = cur->FindLogicVariable(u"done");
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->GetValue());
    done->Release();

    vm->OnMouseMove(CGVec2(500.0f, 500.0f), 0);
    EXPECT_EQ(leave->received, 1);
    EXPECT_EQ(button->m_nState, CGButtonLevelObject::StateNormal);
}

TEST_F(CVMButtonsTest, ChargedSkipButtonRunsItsEventsThenItsClickRule) {
    auto* skip = new CGSkipButtonLevelObject;
    skip->SetID(u"skip");
    skip->m_fDelayTime = 0.0f;
    skip->SetPos(0.0f, 0.0f, 0.0f);
    skip->m_nAvailableFlags = 0xFFFFFFFFu;
    skip->m_nFlags = kShown | EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | kClick;
    AddEventFor(skip->m_arrEvents, u"skip_rec");
    cur->AddChild(skip);
    skip->Release();
    // No picture here to take the size from: the button's area is set by hand.
    skip->m_rcButtonRect = CGRect{0.0f, 0.0f, 80.0f, 40.0f, 0.0f};
    CRecObject* target = AddRec(*cur, u"skip_rec");
    AddRule(*cur, u"R", {u"skip"}, {u"skipped"});

    // Charged at the first update.
    Tick(0.1f);
    journal.clear();
    client.fired.clear();
    vm->OnMouseLBtnDown(CGVec2(10.0f, 10.0f), 1);
    EXPECT_EQ(target->received, 1);
    EXPECT_EQ(client.fired, std::vector<std::u16string>{u"R"});
}

} // namespace
