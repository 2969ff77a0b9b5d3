// The lever: clicks through its states and their messages, active area and geometry hits, the
// mouse-over state, release and device handling, data blocks and records.
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_lever.h"
#include "engine/gui/gui_value_data_block.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/boxed_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

using Log = std::vector<std::string>;

// A lever "l" in a box whose handler records; three states with a square of half size 10 as the
// normal and 12 as the over geometry, and the messages "s0", "s1", "s2".
class CLeverTest : public guitest::TBoxedControlTest<CGUILever3> {
protected:
    // The active area (20,20)-(40,40) lies wholly outside the half-size-10 normal square, so a
    // click at (30,30) lands only while m_blActiveAreaEnable is set.
    void Prepare() override {
        m_pCtrl->SetID(u"l");
        m_pCtrl->m_blActiveAreaEnable = false;
        m_pCtrl->m_rcActiveArea = CGRect{20, 20, 40, 40, 0};
        for (const char16_t* name : {u"s0", u"s1", u"s2"}) {
            CGUILever3::CGUILeverState* state = m_pCtrl->AddState();
            ASSERT_NE(state, nullptr);
            TRefPtr<CGExpSimpleGeometryR> norm =
                TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_pRenderer, 10.0f));
            TRefPtr<CGExpSimpleGeometryR> over =
                TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_pRenderer, 12.0f));
            state->SetNormGeometry(norm.Get());
            state->SetOverGeometry(over.Get());
            // Each state carries one KeyReturn message whose user text is the state's name, which
            // is what Received reports for it.
            guitest::AddMessage(state->PeekMessages(), u"x", c_nGUIMsg3_KeyReturn, name);
        }
    }
    // Drains the handler's log, so each call returns only what was posted since the previous call.
    // Command messages become "cmd:" plus the control id, and any other message becomes its user
    // text.
    Log Received() {
        return m_handler.TakeDescribed([](const guitest::SReceived& r) {
            return r.msg == c_nGUIMsg3_Command ? "cmd:" + r.ctrl : r.user;
        });
    }
    // Only the press result is returned and the release result is dropped, so a test of the
    // release itself calls OnMouseLBtnUp directly.
    int32_t Click(float x, float y) {
        const int32_t code = m_pCtrl->OnMouseLBtnDown(x, y, 1);
        m_pCtrl->OnMouseLBtnUp(x, y, 0);
        return code;
    }
};

} // namespace

TEST_P(CLeverTest, ClicksCycleThroughTheStatesPostingEach) {
    TOwned<CGUILever3> fresh(new CGUILever3);
    TOwned<guitest::CTestLeaf> leaf(new guitest::CTestLeaf);
    guitest::ExpectNewControl(fresh.get(), "lever_", 26, leaf->GetParamCount() + 5);
    EXPECT_EQ(fresh->GetClassID(), 0x71C);
    EXPECT_TRUE(fresh->m_blActiveAreaEnable);
    EXPECT_EQ(fresh->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(fresh->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_UI);

    struct SStep {
        int32_t state;
        Log posted;
    };
    // Starting from state 0, each click advances one state and wraps after the last: 0→1→2→0→1.
    // Each step posts only the messages of the state it reaches.
    for (const SStep& s : {SStep{1, {"s1"}}, SStep{2, {"s2"}}, SStep{0, {"s0"}}, SStep{1, {"s1"}}}) {
        EXPECT_EQ(Click(5, 5), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
        EXPECT_EQ(m_pCtrl->GetCurrentState(), s.state);
        EXPECT_EQ(Received(), s.posted);
        EXPECT_NE(m_pCtrl->GetStateFlags() & GUI_STATE_MOUSE_OVER, 0);
    }
    // Outside the normal geometry and without the active area: nothing turns.
    EXPECT_EQ(Click(30, 30), 0);
    // The miss at (30,30) returned 0, left the state at 1 and also cleared the mouse-over flag.
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 1);
    EXPECT_EQ(m_pCtrl->GetStateFlags() & GUI_STATE_MOUSE_OVER, 0);
    m_pCtrl->m_blActiveAreaEnable = true;
    // With the area enabled, (30,30) falls inside 20..40 and the lever turns from 1 to 2.
    EXPECT_NE(Click(30, 30) & GUI_HIT_TAKEN, 0);
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 2);
    EXPECT_EQ(Received(), Log{"s2"});

    // Hover: over on the lever, normal again off it and after leaving.
    m_pCtrl->OnMouseMove(100, 100, 0);
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_EQ(m_pCtrl->OnMouseMove(5, 5, 0), GUI_HIT_TAKEN | GUI_HIT_CAUGHT);
    EXPECT_NE(m_pCtrl->GetStateFlags() & GUI_STATE_MOUSE_OVER, 0);
    // Deactivation clears the mouse-over flag just as moving off the lever does.
    m_pCtrl->OnDeactivate();
    EXPECT_EQ(m_pCtrl->GetStateFlags(), GUI_STATE_NORMAL);
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    // Drawing without a renderer fails.
    EXPECT_FALSE(m_pCtrl->Render(nullptr));
}

TEST_P(CLeverTest, ReleaseDoesNotTurnOrPostAgain) {
    // With this flag the press also posts a command, and it is logged before the state's own
    // message.
    m_pCtrl->ModifyGUIFlags(0, GUI_FLAG_LBTN_POSTS_COMMAND);
    Click(5, 5);
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 1);
    EXPECT_EQ(Received(), (Log{"cmd:l", "s1"}));
    // A second release on its own answers TAKEN without CAUGHT, and it neither turns the lever nor
    // posts.
    EXPECT_EQ(m_pCtrl->OnMouseLBtnUp(5, 5, 0), GUI_HIT_TAKEN);
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 1);
    EXPECT_EQ(Received(), Log{});
}

TEST_P(CLeverTest, StatesOutOfRangeAndNoStates) {
    // Index 5 is past the three states. Hit tests fail and nothing is posted, but rendering still
    // succeeds, and the next turn wraps to state 0.
    m_pCtrl->SetCurrentState(5);
    EXPECT_FALSE(m_pCtrl->HitTest(5, 5, nullptr, true));
    EXPECT_TRUE(m_pCtrl->Render(m_pRenderer));
    m_pCtrl->PostStateMessages();
    EXPECT_EQ(Received(), Log{});
    m_pCtrl->m_blActiveAreaEnable = true;
    Click(30, 30);
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 0);
    EXPECT_EQ(Received(), Log{"s0"});

    CEditParamValue none;
    // With no states, clicks leave the index at 0 and post nothing. AddArrayElement answers with
    // the new index 0, so a swap with the missing index 1 fails.
    EXPECT_TRUE(m_pCtrl->ClearArray(u"m_arrStates"));
    EXPECT_EQ(m_pCtrl->GetArraySize(u"m_arrStates"), 0);
    Click(30, 30);
    Click(30, 30);
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 0);
    EXPECT_EQ(Received(), Log{});
    EXPECT_EQ(m_pCtrl->AddArrayElement(u"m_arrStates"), 0);
    EXPECT_FALSE(m_pCtrl->SwapArrayElements(u"m_arrStates", 0, 1));
    EXPECT_TRUE(m_pCtrl->GetArrayElement(u"m_arrStates", 0, none));
    // A state takes geometries only.
    CEditParamValue wrong;
    wrong.SetObject(m_pCtrl);
    // A lever is refused as a normal geometry.
    EXPECT_FALSE(m_pCtrl->PeekState(0)->SetParam(u"m_pNormGeometry", wrong));
}

TEST_P(CLeverTest, HandlerHearsDeviceEventsAfterTheGeometries) {
    CTestHandler own;
    own.Attach(m_pCtrl);
    // The handler hears both events with the same argument 16. Afterwards the geometry still
    // answers hit tests.
    m_pCtrl->OnFreeResources(m_pRenderer, 16);
    m_pCtrl->OnRecreateResources(m_pRenderer, 16);
    EXPECT_EQ(own.m_arrEvents, (std::vector<std::string>{"free16", "recreate16"}));
    EXPECT_TRUE(m_pCtrl->HitTest(5, 5, nullptr, true));
    own.Detach();
}

TEST_P(CLeverTest, DataBlockRestoresTheStateWithoutMessages) {
    Click(5, 5);
    Click(5, 5);
    Received();
    std::unique_ptr<CGUIControlDataBlock> block(guitest::DataBlockRoundTrip(m_pCtrl, GUI_BLOCK_LEVER));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetKind(), GUI_BLOCK_LEVER);
    // The lever block stores the current state index, 2.
    EXPECT_EQ(static_cast<CGUIValueDataBlock*>(block.get())->m_nStoredValue, 2);
    m_pCtrl->SetCurrentState(0);
    EXPECT_TRUE(m_pCtrl->ApplyDataBlock(block.get()));
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 2);
    EXPECT_EQ(Received(), Log{});
    CGUIControlDataBlock other;
    m_pCtrl->SetCurrentState(1);
    // A plain control block is accepted but leaves the state at 1.
    EXPECT_TRUE(m_pCtrl->ApplyDataBlock(&other));
    EXPECT_EQ(m_pCtrl->GetCurrentState(), 1);
}

TEST_P(CLeverTest, RecordsRoundTripAndCopies) {
    m_pCtrl->SetCurrentState(2);
    const std::vector<uint8_t> bytes = guitest::SaveControlBytes(m_pCtrl);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* lever = dynamic_cast<CGUILever3*>(read.get());
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->GetStateCount(), 3);
    EXPECT_EQ(lever->GetCurrentState(), 2);
    // Saving the lever that was read back gives the same bytes.
    EXPECT_EQ(guitest::SaveControlBytes(lever), bytes);
    TOwned<CGUIControl3> copy(m_pCtrl->Clone());
    auto* cloned = dynamic_cast<CGUILever3*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetStateCount(), 3);
    // The clone refers to the same geometry object as the source, not a different one.
    EXPECT_EQ(cloned->PeekState(1)->PeekNormGeometry(), m_pCtrl->PeekState(1)->PeekNormGeometry());
    EXPECT_EQ(cloned->PeekState(1)->PeekMessages()->GetMessageCount(), 1);
    CGRect r;
    EXPECT_TRUE(m_pCtrl->GetRect(r));
    // The reported rect spans the over square of half size 12, not the normal square of half size
    // 10.
    EXPECT_EQ(r.left, -12.0f);
    EXPECT_EQ(r.right, 12.0f);
}

// The suite runs only on the Null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, CLeverTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
