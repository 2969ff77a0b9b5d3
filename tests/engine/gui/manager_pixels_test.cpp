// The GUI manager on the GL device: the veil a ShadeOther window draws over the screen behind it.
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "platform/win/win_constants.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

INSTANTIATE_TEST_SUITE_P(Gl, CGuiManagerPixels, testing::Values(rendertest::GfxBackendKind::GL),
                         rendertest::BackendName);

} // namespace
