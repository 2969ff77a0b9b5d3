// The GUI manager on the GL device: the veil a ShadeOther window draws over the screen behind it;
// controls drawn in their order whatever depths they carry and whatever the device's depth test.
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_progress_bar.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_wnd.h"
#include "platform/files/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace DI20;

namespace {

class CGuiManagerPixels : public rendertest::CRenderTest {};

TEST_P(CGuiManagerPixels, ShadeOtherWindowVeilsTheScreenByItsAlpha) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    RegisterGUIControlClasses();
    auto* gui = new CGUIManager3;
    gui->EnableAutoAlignment(true);
    ASSERT_TRUE(gui->Bind(renderer, nullptr, nullptr));
    auto* wnd = new CGUIWnd3;
    wnd->SetID(u"wnd_box");
    CGUIWnd3* box = guitest::ReadWndThrough(gui, wnd, GUI_WND_SHADE_OTHER);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(gui->FocusWnd(box));

    // White behind the window; the veil is black at alpha 176 x the window's alpha.
    for (const auto& [alpha, expected] : {std::pair{1.0f, 255 - 176}, std::pair{0.5f, 255 - 88}}) {
        SCOPED_TRACE(alpha);
        box->SetAlpha(alpha);
        ASSERT_EQ(renderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(renderer->BeginScene(), D3D_OK);
        renderer->SetWorldMatrix(kIdentityMatrix);
        renderer->SetViewMatrix(kIdentityMatrix);
        renderer->ApplyFixedFunctionTransforms();
        CGRect screen;
        gui->GetScreenRect(screen);
        screen.z = 0.0f;
        renderer->DrawTexturedRect(nullptr, screen, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(gui->Render());
        ASSERT_EQ(renderer->EndScene(), D3D_OK);
        std::vector<uint32_t> pixels;
        const RECT all = {0, 0, 1366, 768};
        ASSERT_EQ(renderer->PeekDevice()->ReadBackBuffer(&all, &pixels), D3D_OK);
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{683, 384}, std::pair{1350, 750}}) {
            const uint32_t p = pixels[static_cast<size_t>(y) * 1366 + static_cast<size_t>(x)];
            EXPECT_LE(std::abs(static_cast<int>(p & 0xFFu) - expected), 2) << x << "," << y;
            EXPECT_EQ((p >> 16) & 0xFFu, p & 0xFFu);
        }
    }
    box->Release();
    gui->CleanUp();
    gui->Release();
}

// A device that tests depths (its defaults, as after every reset) and a green picture over the screen
// drawn nearer than the control: a filled rectangle drawn by itself, and a progress bar in a window
// the manager draws, each lying deeper, still show in their colour over it.
TEST_P(CGuiManagerPixels, ADeeperControlDrawnLaterShowsOverANearerPicture) {
    CGERenderer* renderer = Create();
    ASSERT_NE(renderer, nullptr);
    RegisterGUIControlClasses();
    auto* gui = new CGUIManager3;
    ASSERT_TRUE(gui->Bind(renderer, nullptr, nullptr));
    CGUIWnd3* wnd = guitest::ListNewWnd(gui, u"wnd_bar");
    ASSERT_NE(wnd, nullptr);
    auto* bar = new CGUIProgressBar3;
    bar->m_rcBarRect = CGRect{-100, -50, 100, 50, 0};
    bar->m_nFillMode = GUI_PROGRESS_LEFT_TO_RIGHT;
    bar->m_dwColor = 0xFF0000FFu;
    bar->m_blShowBorder = false;
    bar->SetPos(CGVec3{400, 300, 11});
    bar->SetCurFillPercent(1.0f);
    wnd->AddChild(bar);
    bar->Release();
    auto* rect = new CGUIRect3;
    rect->SetPos(CGVec3{0, 0, 11});
    rect->m_rcArea = CGRect{300, 200, 500, 400, 0};
    rect->m_dwColor = 0xFFFF0000u;
    rect->m_blFillRect = true;

    const struct {
        const char* name;
        std::function<void()> draw;
        uint32_t colour;
    } cases[] = {{"a rectangle by itself", [&] { EXPECT_TRUE(rect->Render(renderer)); }, 0xFF0000u},
                 {"a window's progress bar", [&] { EXPECT_TRUE(gui->Render()); }, 0x0000FFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD depthTest = FALSE;
        renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &depthTest);
        ASSERT_EQ(depthTest, static_cast<DWORD>(TRUE));
        ASSERT_EQ(renderer->Clear(1.0f), D3D_OK);
        ASSERT_EQ(renderer->BeginScene(), D3D_OK);
        renderer->SetWorldMatrix(kIdentityMatrix);
        renderer->SetViewMatrix(kIdentityMatrix);
        renderer->ApplyFixedFunctionTransforms();
        renderer->DrawTexturedRect(nullptr, CGRect{0, 0, 1366, 768, -5}, 0xFF00FF00u, 0.0f, 0.0f, 1.0f, 1.0f);
        c.draw();
        ASSERT_EQ(renderer->EndScene(), D3D_OK);
        EXPECT_EQ(guitest::ScreenPixel(renderer, 400.0f, 300.0f), c.colour);
        EXPECT_EQ(guitest::ScreenPixel(renderer, 50.0f, 50.0f), 0x00FF00u);
        // The depth test is given back as it was found.
        renderer->PeekDevice()->GetRenderState(D3DRS_ZENABLE, &depthTest);
        EXPECT_EQ(depthTest, static_cast<DWORD>(TRUE));
    }
    rect->Release();
    gui->CleanUp();
    gui->Release();
}

INSTANTIATE_TEST_SUITE_P(Gl, CGuiManagerPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
