// Switching between windowed and full screen at run time, and a switch whose reset fails.
#include "tests/engine/render/test_render_host.h"

#include "platform/win/win_user.h"
#include "tests/engine/render/render_test_util.h"

#include <algorithm>

namespace rendertest {
namespace {

using DI20::CGERenderer;

using RendererModes = CRenderTest;

// Index of the first timeline entry that starts with `prefix` at or after `from`; -1 when none.
int FindEntry(const std::vector<std::string>& timeline, const std::string& prefix, int from = 0) {
    // A negative `from` converts to a huge size_t, so the loop never runs and -1 comes back; a -1
    // from an earlier search passed on as `from` therefore yields -1 again.
    for (size_t i = static_cast<size_t>(from); i < timeline.size(); ++i) {
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        if (timeline[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Going full screen must free resource kind 16 before 17, evict the managed resources, unbind the
// declarations, reset at the mode's size and recreate 17 before 16.
TEST_P(RendererModes, SwitchingReleasesBothKindsResetsAndRecreatesThem) {
    ASSERT_NE(Create(), nullptr);
    CGERenderer& r = *m_pRenderer;
    const size_t callsBefore = plat::GetGfxCalls().size();
    const size_t hostBefore = m_host.m_arrCalls.size();
    RestartLog();

    EXPECT_EQ(r.SwitchToFullscreen(), D3D_OK);
    EXPECT_FALSE(r.GetDisplaySettings().m_blWindowed);
    // Only the host calls made after the snapshot are compared.
    const std::vector<std::string> host = m_host.CallTexts(hostBefore);
    ASSERT_GE(host.size(), 4u);
    EXPECT_EQ(host[0], "OnFreeResources(16)");
    EXPECT_EQ(host[1], "OnFreeResources(17)");
    EXPECT_EQ(host[host.size() - 2], "OnRecreateResources(17)");
    EXPECT_EQ(host[host.size() - 1], "OnRecreateResources(16)");

    const std::vector<std::string> timeline = Timeline(callsBefore);
    const int free17 = FindEntry(timeline, "host:OnFreeResources(17)");
    // Each search starts at the step found before it, so the chain checks order as well as
    // presence; a missing step makes every later one -1.
    const int evict = FindEntry(timeline, "EvictManagedResources(", free17);
    const int declarationsUnbound = FindEntry(timeline, "SetVertexDeclaration(0)", evict);
    const int reset = FindEntry(timeline, "Reset(1920, 1080, 22, 0)", declarationsUnbound);
    EXPECT_LT(FindEntry(timeline, "host:OnFreeResources(16)"), free17);
    EXPECT_GE(evict, 0);
    EXPECT_GE(declarationsUnbound, 0);
    EXPECT_GE(reset, 0) << "no full-screen reset of the mode's size";

    EXPECT_EQ(r.GetWindowSize().cx, 1920);
    // Window and viewport take the 1920 mode, but the client width stays 1365, derived from the
    // screen.
    EXPECT_EQ(r.GetClientSize().cx, 1365);
    EXPECT_EQ(r.GetViewport().Width, 1920u);
    EXPECT_EQ(r.GetVertexDeclCount(), 5u);
    DI20::CGERDynamicVB* vb = r.GetDynamicVB();
    EXPECT_NE(vb, nullptr);
    // The test releases the buffer pointer it was given.
    if (vb != nullptr) vb->Release();
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "CGERenderer::SwitchToFullscreen() ->> started...");
    EXPECT_EQ(lines.back(), "CGERenderer::SwitchToFullscreen() ->> ended...\n");
    EXPECT_TRUE(LogHas("CGERenderer::CleanBeforeModeSwitching() started..."));

    // Asking for the mode in force does nothing, without a line.
    const size_t lineCount = LogLines().size();
    // Asking for full screen again fails with E_FAIL and leaves the log unchanged.
    EXPECT_EQ(r.SwitchToFullscreen(), E_FAIL);
    EXPECT_EQ(LogLines().size(), lineCount);

    // And back: the client area again, with the window's frame style.
    EXPECT_EQ(r.SwitchToWindowed(), D3D_OK);
    EXPECT_TRUE(r.GetDisplaySettings().m_blWindowed);
    EXPECT_EQ(r.GetViewport().Width, 1366u);
    EXPECT_EQ(r.GetViewport().Height, 768u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(r.GetVertexDeclCount(), 5u);
    // Asking for windowed mode again is refused the same way.
    EXPECT_EQ(r.SwitchToWindowed(), E_FAIL);
    EXPECT_EQ(LogHas("CGERenderer::SwitchToWindowed() ->> started..."), true);
}

TEST_P(RendererModes, AFailedSwitchGoesBackToTheModeThatWorked) {
    ASSERT_NE(Create(), nullptr);
    CGERenderer& r = *m_pRenderer;
    const size_t hostBefore = m_host.m_arrCalls.size();
    // Only the next reset fails, with device lost; the reset back to the windowed mode then
    // succeeds.
    plat::FailNextReset(1, D3DERR_DEVICELOST);
    // The switch reports failure, yet windowed settings, resources, the five declarations and the
    // 1366 viewport are all restored.
    EXPECT_EQ(r.SwitchToFullscreen(), E_FAIL);
    EXPECT_TRUE(r.GetDisplaySettings().m_blWindowed);
    EXPECT_TRUE(r.GetPresentParameters().Windowed);
    EXPECT_TRUE(LogHas("CGERenderer::ResetDevice() ->> failed...\n"));
    const std::vector<std::string> host = m_host.CallTexts(hostBefore);
    ASSERT_GE(host.size(), 2u);
    EXPECT_EQ(host[host.size() - 2], "OnRecreateResources(17)");
    EXPECT_EQ(host[host.size() - 1], "OnRecreateResources(16)");
    EXPECT_EQ(r.GetVertexDeclCount(), 5u);
    EXPECT_EQ(r.GetViewport().Width, 1366u);

    // The device draws again.
    ASSERT_EQ(r.Clear(1.0f), D3D_OK);
    ASSERT_NO_FATAL_FAILURE(DrawWhiteQuad(r, 100.0f, 100.0f, 300.0f, 200.0f));
    ASSERT_EQ(r.Present(false), D3D_OK);
    // Pixels can be read back only with the GL backend; a point inside the drawn quad must be
    // white and one outside it black, with alpha masked off.
    if (IsGl()) {
        std::vector<uint32_t> pixels;
        const RECT inside = {200, 150, 201, 151};
        ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&inside, &pixels), D3D_OK);
        EXPECT_EQ(pixels[0] & 0x00FFFFFFu, 0x00FFFFFFu);
        const RECT outside = {50, 50, 51, 51};
        ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&outside, &pixels), D3D_OK);
        EXPECT_EQ(pixels[0] & 0x00FFFFFFu, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererModes, testing::Values(GfxBackendKind::Null, GfxBackendKind::GL),
                         BackendName);

} // namespace
} // namespace rendertest
