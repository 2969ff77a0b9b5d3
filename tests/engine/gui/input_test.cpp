// The manager's input routing over windows: the active and modal window, the window under the
// pointer, activation by moves and presses, the right button and releases, and the keyboard.
#include "engine/core/mem_file.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/scene/level.h"
#include "engine/scene/logic_vm.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace DI20;
using guitest::CTestHandler;
using guitest::CTestLeaf;

namespace {

// The mouse path's entry points (the manager's from the host, the level's from the GUI, the logic
// VM's from the level) take the point as one value and the key flags after it: a call that swaps
// the flags with a coordinate, or passes the coordinates loose, does not compile.
template <class C, auto... Entries>
constexpr bool TakePointThenFlags() {
    return ((std::is_invocable_v<decltype(Entries), C&, CGVec2, uint32_t> &&
             !std::is_invocable_v<decltype(Entries), C&, uint32_t, CGVec2> &&
             !std::is_invocable_v<decltype(Entries), C&, float, float, uint32_t> &&
             !std::is_invocable_v<decltype(Entries), C&, uint32_t, float, float>)&&...);
}
static_assert(
    TakePointThenFlags<CGUIManager3, &CGUIManager3::OnMouseMove, &CGUIManager3::OnMouseLBtnDown,
                       &CGUIManager3::OnMouseLBtnUp, &CGUIManager3::OnMouseRBtnDown,
                       &CGUIManager3::OnMouseRBtnUp, &CGUIManager3::OnLButtonDown, &CGUIManager3::OnLButtonUp,
                       &CGUIManager3::OnRButtonDown, &CGUIManager3::OnRButtonUp>());
static_assert(TakePointThenFlags<CGLevel, &CGLevel::UpdateMouseCursor, &CGLevel::UpdateMouseCursorTopLayer,
                                 &CGLevel::OnMouseMove, &CGLevel::OnMouseMoveTopLayer,
                                 &CGLevel::OnMouseLBtnDown, &CGLevel::OnMouseLBtnDownTopLayer,
                                 &CGLevel::OnMouseLBtnUp, &CGLevel::OnMouseRBtnDown, &CGLevel::OnMouseRBtnUp,
                                 &CGLevel::OnMouseMoveUnderGUI, &CGLevel::OnMouseLBtnDownUnderGUI>());
static_assert(
    TakePointThenFlags<CGLogicVM, &CGLogicVM::UpdateMouseCursor, &CGLogicVM::UpdateMouseCursorTopLayer,
                       &CGLogicVM::OnMouseMove, &CGLogicVM::OnMouseMoveTopLayer, &CGLogicVM::OnMouseLBtnDown,
                       &CGLogicVM::OnMouseLBtnDownTopLayer, &CGLogicVM::OnMouseLBtnUp,
                       &CGLogicVM::OnMouseRBtnDown, &CGLogicVM::OnMouseRBtnUp,
                       &CGLogicVM::OnMouseMoveUnderGUI, &CGLogicVM::OnMouseLBtnDownUnderGUI>());

constexpr int32_t kLeafClass = 21;

// A leaf a window file can hold (class 21 while registered): 100 x 50, taking input.
class CInputLeaf : public CTestLeaf {
public:
    CInputLeaf() : CTestLeaf(u"leaf", CGRect{0, 0, 100, 50, 0}) {
        m_nCLSID = kLeafClass;
        m_nGUICtrlFlags |= GUI_FLAG_WANT_UI;
        m_blWantsFocus = true;
    }
};

CGUIControl3* CreateInputLeaf() {
    return new CInputLeaf;
}

class CInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGUIControlClasses();
        RegisterGUIControlClass(kLeafClass, &CreateInputLeaf);
        m_pManager = new CGUIManager3;
    }
    void TearDown() override {
        m_pManager->CleanUp();
        m_pManager->Release();
        RegisterGUIControlClass(kLeafClass, nullptr);
    }
    // A listed window at x with one leaf (borrowed).
    CGUIWnd3* Add(const char16_t* id, float x, int32_t flags = 0) {
        auto* wnd = new CGUIWnd3;
        wnd->SetID(id);
        wnd->SetPos(CGVec3{x, 0, 0});
        auto* leaf = new CInputLeaf;
        wnd->AddChild(leaf);
        leaf->Release();
        CGUIWnd3* read = guitest::ReadWndThrough(m_pManager, wnd, flags);
        if (read) read->Release();
        return read;
    }
    static CInputLeaf* LeafOf(CGUIWnd3* wnd) {
        CGUIControl3* leaf = wnd->GetChild(0);
        leaf->Release();
        return static_cast<CInputLeaf*>(leaf);
    }

    CGUIManager3* m_pManager = nullptr;
};

} // namespace

TEST_F(CInputTest, AModalWindowKeepsPressesFromOtherWindows) {
    CGUIWnd3* b = Add(u"B", 200);
    CGUIWnd3* a = Add(u"A", 0, GUI_WND_MODAL);
    ASSERT_EQ(m_pManager->PeekActiveWnd(), a);
    EXPECT_FALSE(m_pManager->OnMouseLBtnDown(CGVec2(250, 10), 1));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), a);
    EXPECT_EQ(LeafOf(b)->m_nPressed, 0);
    EXPECT_FALSE(m_pManager->OnMouseMove(CGVec2(250, 10), 0));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), a);
}

TEST_F(CInputTest, PressesActivateTheWindowUnderThePointer) {
    CGUIWnd3* a = Add(u"A", 0);
    CGUIWnd3* b = Add(u"B", 200);
    m_pManager->ActivateWnd(a);
    // A press on the window behind brings it to the front and gives it the press.
    EXPECT_FALSE(m_pManager->OnMouseLBtnDown(CGVec2(250, 10), 1));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), b);
    EXPECT_EQ(b->GetPos().z, -100.0f);
    EXPECT_EQ(LeafOf(b)->m_nPressed, 1);
    // A window that catches the press keeps it: no other window is searched.
    LeafOf(b)->ModifyGUIFlags(0, GUI_FLAG_CATCH_UI);
    EXPECT_TRUE(m_pManager->OnMouseLBtnDown(CGVec2(210, 10), 1));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), b);
    // A press where no window is deactivates the active one; the keyboard window stays.
    EXPECT_FALSE(m_pManager->OnMouseLBtnDown(CGVec2(500, 500), 1));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), nullptr);
    EXPECT_EQ(m_pManager->PeekKeyboardWnd(), b);
}

TEST_F(CInputTest, MovesFocusWithoutReordering) {
    CGUIWnd3* a = Add(u"A", 0);
    CGUIWnd3* b = Add(u"B", 200);
    m_pManager->ActivateWnd(a);
    const float bz = b->GetPos().z;
    m_pManager->OnMouseMove(CGVec2(250, 10), 0);
    EXPECT_EQ(m_pManager->PeekActiveWnd(), b);
    EXPECT_EQ(m_pManager->PeekKeyboardWnd(), b);
    EXPECT_EQ(b->GetPos().z, bz);
    EXPECT_TRUE(LeafOf(b)->IsTooltipTimerRunning());
    // Without window input no window hears the move.
    m_pManager->EnableWindowInput(false);
    LeafOf(a)->OnMouseLeave(0);
    EXPECT_FALSE(m_pManager->OnMouseMove(CGVec2(10, 10), 0));
    EXPECT_FALSE(LeafOf(a)->IsTooltipTimerRunning());
    EXPECT_EQ(m_pManager->PeekActiveWnd(), b);
}

TEST_F(CInputTest, ReleasesAndTheRightButtonGoToTheActiveWindow) {
    CGUIWnd3* a = Add(u"A", 0);
    CGUIWnd3* b = Add(u"B", 200);
    m_pManager->ActivateWnd(a);
    CTestHandler ha, hb;
    ha.Attach(a);
    hb.Attach(b);
    a->ModifyMsgEventFlags(0, GUI_MSGEV_NEED_MOUSE_CLICK);
    b->ModifyMsgEventFlags(0, GUI_MSGEV_NEED_MOUSE_CLICK);
    EXPECT_FALSE(m_pManager->OnMouseRBtnDown(CGVec2(250, 10), 0));
    EXPECT_FALSE(m_pManager->OnMouseRBtnUp(CGVec2(250, 10), 0));
    EXPECT_FALSE(m_pManager->OnMouseLBtnUp(CGVec2(250, 10), 0));
    EXPECT_EQ(m_pManager->PeekActiveWnd(), a);
    EXPECT_EQ(ha.m_arrMessages.size(), 2u); // the right and left clicks, outside every child
    EXPECT_TRUE(hb.m_arrMessages.empty());
    ha.Detach();
    hb.Detach();
}

TEST_F(CInputTest, KeysGoToTheKeyboardWindowWithWindowInput) {
    CGUIWnd3* a = Add(u"A", 0);
    CTestHandler h;
    h.Attach(a);
    EXPECT_FALSE(m_pManager->OnKeyDown(65, 0, 0));
    m_pManager->OnMouseLBtnDown(CGVec2(10, 10), 1);
    ASSERT_EQ(m_pManager->PeekKeyboardWnd(), a);
    EXPECT_TRUE(m_pManager->OnKeyDown(65, 0, 0));
    EXPECT_EQ(LeafOf(a)->m_arrKeys, (std::vector<uint32_t>{65}));
    m_pManager->OnKeyDown(27, 0, 0);
    ASSERT_EQ(h.m_arrMessages.size(), 1u);
    EXPECT_EQ(h.m_arrMessages[0].msg, c_nGUIMsg3_KeyEsc);
    m_pManager->EnableWindowInput(false);
    EXPECT_FALSE(m_pManager->OnKeyDown(66, 0, 0));
    EXPECT_FALSE(m_pManager->OnChar(u'x', 0, 0));
    EXPECT_EQ(LeafOf(a)->m_arrKeys.size(), 2u);
    h.Detach();
}
