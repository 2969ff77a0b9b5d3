// A window file with a labelled button loaded by the manager and driven by client points turned
// into GUI points as the host does: one command per click, also when the handler closes the
// window from that command.
#include "engine/core/disk_file.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_static_text.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

// Each test instance rebuilds the window file "wnd_ok.wnd" before its body runs, then loads it
// from disk with LoadWnd rather than using the in-memory window.
class CButtonWndFileTest : public guitest::CGuiDeviceTest {
protected:
    void SetUpWithRenderer() override {
        m_pManager = new CGUIManager3;
        m_pManager->EnableAutoAlignment(true);
        // The root is widened one char at a time, so each byte becomes one UTF-16 code unit; this
        // holds for ASCII roots.
        const std::u16string folder(m_strRoot.begin(), m_strRoot.end());
        ASSERT_TRUE(m_pManager->Bind(m_pRenderer, nullptr, folder.c_str()));
        // The window "w" with the button "ok" (a square of 80 at 500, 300) labelled "OK".
        TOwned<CGUIWnd3> wnd(new CGUIWnd3);
        wnd->SetID(u"w");
        auto* button = new CGUIButton3;
        button->SetID(u"ok");
        button->SetPos(CGVec3{500, 300, 0});
        // Every state gets its own square, so the button draws whatever state the move, press and
        // release put it in. With 40 as the half-side, the square covers x 460..540 and y
        // 260..340.
        for (int32_t state :
             {GUI_STATE_NORMAL, GUI_STATE_MOUSE_OVER, GUI_STATE_MOUSE_PRESSED, GUI_STATE_DISABLED}) {
            CGExpSimpleGeometryR* g = guitest::MakeSquareGeometry(m_pRenderer, 40.0f);
            button->SetStateGeometry(state, g);
            // Only the local reference is dropped here; the button keeps the geometry it was
            // given.
            g->Release();
        }
        button->EnableText(true);
        // EnableText must have created the static text before it is configured; the assert stops
        // the test rather than dereference null.
        ASSERT_NE(button->PeekStaticText(), nullptr);
        button->PeekStaticText()->SetTextArea(CGRect{-30, -10, 30, 10, 0});
        button->PeekStaticText()->SetText(u"OK");
        wnd->AddChild(button);
        // From here the window owns the button, so `button` is only usable while `wnd` lives.
        button->Release();
        const std::vector<uint8_t> bytes = guitest::SaveControlBytes(wnd.get());
        CGDiskFile out(0);
        ASSERT_TRUE(out.Create(u"wnd_ok.wnd", GENERIC_WRITE));
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // The manager was bound to the renderer, so it is cleaned up and released before
    // CRenderTest::TearDown removes the renderer.
    void TearDown() override {
        m_pManager->CleanUp();
        m_pManager->Release();
        CRenderTest::TearDown();
    }
    // The client point in GUI space: client to back buffer through the viewport, then through the
    // inverse of the manager's view matrix.
    CGVec2 ScreenToGUI(float x, float y) {
        // Since w equals vp.Width and h equals vp.Height, the scaling cancels. Client (x, y)
        // becomes (x - vp.X, y - vp.Y) before the inverse view matrix is applied.
        const D3DVIEWPORT9& vp = m_pRenderer->ReadViewport();
        const float w = static_cast<float>(vp.Width);
        const float h = static_cast<float>(vp.Height);
        CGVec3 p{(x - static_cast<float>(vp.X)) * w / static_cast<float>(vp.Width),
                 (y - static_cast<float>(vp.Y)) * h / static_cast<float>(vp.Height), 0.0f};
        // A copy is taken, because Invert works in place and must not touch the manager's matrix.
        CGMatrix inverse = m_pManager->GetViewMatrix();
        inverse.Invert();
        p.TransformCoord(inverse);
        return CGVec2{p.x, p.y};
    }
    // The client point over the GUI point.
    CGVec2 ClientOf(float x, float y) {
        // This is the reverse of ScreenToGUI: view matrix first, then the viewport offset added.
        // The first test checks the round trip to within 0.01.
        CGVec3 p{x, y, 0.0f};
        p.TransformCoord(m_pManager->GetViewMatrix());
        const D3DVIEWPORT9& vp = m_pRenderer->ReadViewport();
        return CGVec2{p.x + static_cast<float>(vp.X), p.y + static_cast<float>(vp.Y)};
    }
    // The move comes first so the button is under the pointer. Then a press with button flag 0x1
    // and a release follow, all at the same GUI point.
    void Click(float cx, float cy) {
        const CGVec2 g = ScreenToGUI(cx, cy);
        m_pManager->OnMouseMove(CGVec2(g.x, g.y), 0);
        m_pManager->OnLButtonDown(CGVec2(g.x, g.y), 0x1);
        m_pManager->OnLButtonUp(CGVec2(g.x, g.y), 0);
    }
    int Commands(const CTestHandler& handler) const {
        int n = 0;
        for (const guitest::SReceived& r : handler.m_arrMessages)
            n += r.msg == c_nGUIMsg3_Command && r.ctrl == "ok";
        return n;
    }
    CGUIManager3* m_pManager = nullptr;
};

} // namespace

TEST_P(CButtonWndFileTest, AClickOnTheLoadedButtonGivesOneCommand) {
    CTestHandler handler;
    ASSERT_TRUE(m_pManager->LoadWnd(0, u"wnd_ok.wnd", &handler));
    // (510, 290) lies inside the square 460..540 by 260..340.
    const CGVec2 over = ClientOf(510, 290);
    const CGVec2 back = ScreenToGUI(over.x, over.y);
    EXPECT_NEAR(back.x, 510.0f, 0.01f);
    EXPECT_NEAR(back.y, 290.0f, 0.01f);
    Click(over.x, over.y);
    EXPECT_EQ(Commands(handler), 1);
    // (600, 300) is 100 right of centre, past the 540 edge, so the count must stay at 1.
    const CGVec2 off = ClientOf(600, 300);
    Click(off.x, off.y);
    EXPECT_EQ(Commands(handler), 1);
    // The handler is a local that dies before TearDown, so it is detached while the manager still
    // holds the window.
    handler.Detach();
}

TEST_P(CButtonWndFileTest, TheHandlerMayCloseTheWindowFromTheCommand) {
    CTestHandler handler;
    ASSERT_TRUE(m_pManager->LoadWnd(0, u"wnd_ok.wnd", &handler));
    handler.m_fnOnMessage = [&](const CGUIMessageRecord& message) {
        if (message.m_nMsgID != c_nGUIMsg3_Command) return;
        // Adopt takes over the reference FindWnd returns without adding another, so the window can
        // be closed while this TRefPtr still holds it.
        TRefPtr<CGUIWnd3> wnd = TRefPtr<CGUIWnd3>::Adopt(m_pManager->FindWnd(u"w"));
        if (wnd) m_pManager->CloseWnd(wnd.Get());
    };
    const CGVec2 over = ClientOf(500, 300);
    Click(over.x, over.y);
    EXPECT_EQ(Commands(handler), 1);
    // After CloseWnd from inside the command, FindWnd yields nothing.
    TRefPtr<CGUIWnd3> gone = TRefPtr<CGUIWnd3>::Adopt(m_pManager->FindWnd(u"w"));
    EXPECT_FALSE(gone);
    // Input after the close reaches nothing and faults nothing.
    Click(over.x, over.y);
    EXPECT_EQ(Commands(handler), 1);
    handler.Detach();
}

// Only the Null backend is instantiated; BackendName names the instance.
INSTANTIATE_TEST_SUITE_P(Null, CButtonWndFileTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
