// The wide-screen correction (letter- and pillar-boxing in full screen) and the mapping from client
// coordinates to viewport pixels.
#include "tests/engine/render/test_render_host.h"
#include "tests/fixtures/render/renderer_probe.h"

#include <cmath>

namespace rendertest {
namespace {

using DI20::CGVec2;

using RendererViewport = CRenderTest;

struct WideScreenCase {
    const char* name;
    int displayWidth;
    int displayHeight;
    bool windowed;
    bool correction;
    D3DVIEWPORT9 expected;
    const char* sysAspect; // null: no aspect lines
    const char* curAspect;
};

bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
           a.MaxZ == b.MaxZ;
}

std::string Text(const D3DVIEWPORT9& v) {
    return "{" + std::to_string(v.X) + ", " + std::to_string(v.Y) + ", " + std::to_string(v.Width) + ", " +
           std::to_string(v.Height) + "}";
}

TEST_P(RendererViewport, FullScreenViewportsAreBoxedToTheClientAspect) {
    const WideScreenCase cases[] = {
        {"16:9 corrected", 1920, 1080, false, true, {0, 0, 1919, 1080, 0, 1}, "1.777778", "1.777344"},
        {"16:9 uncorrected", 1920, 1080, false, false, {0, 0, 1920, 1080, 0, 1}, nullptr, nullptr},
        // The letter-box height stays a float division: 1280 / 1.3333334f is 960, not 959.
        {"5:4 corrected", 1280, 1024, false, true, {0, 32, 1280, 960, 0, 1}, "1.250000", "1.333333"},
        {"windowed", 1920, 1080, true, true, {0, 0, 1366, 768, 0, 1}, nullptr, nullptr},
    };
    for (const WideScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplay(c.displayWidth, c.displayHeight);
        m_host.m_blWindowedSetting = c.windowed;
        m_host.m_fnAdjustSettings = [&](DI20::CGERDisplaySettings& s) {
            s.m_blWideScreenCorrection = c.correction;
        };
        RestartLog();
        ASSERT_NE(Create(), nullptr);
        const D3DVIEWPORT9& cached = m_pRenderer->GetViewport();
        EXPECT_TRUE(SameViewport(cached, c.expected)) << Text(cached);
        D3DVIEWPORT9 device = {};
        m_pRenderer->PeekDevice()->GetViewport(&device);
        EXPECT_TRUE(SameViewport(device, c.expected)) << Text(device);
        const std::string mode = "CGERenderer::SetWideScreenCorrection() d3d_system_display_mode = {" +
                                 std::to_string(c.displayWidth) + ", " + std::to_string(c.displayHeight) +
                                 "}";
        EXPECT_EQ(LogHas(mode), !c.windowed);
        if (c.sysAspect != nullptr) {
            EXPECT_TRUE(
                LogHas(std::string("CGERenderer::SetWideScreenCorrection() f_sys_aspect = ") + c.sysAspect));
            EXPECT_TRUE(
                LogHas(std::string("CGERenderer::SetWideScreenCorrection() f_cur_aspect = ") + c.curAspect));
        } else {
            EXPECT_EQ(LogFind("CGERenderer::SetWideScreenCorrection() f_sys_aspect = 1.777778"), -1);
        }
    }
}

TEST_P(RendererViewport, TheCorrectionCanBeSwitchedWhileRunning) {
    m_host.m_blWindowedSetting = false;
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(SameViewport(m_pRenderer->GetViewport(), {0, 0, 1920, 1080, 0, 1}));
    const int framesBefore = m_pRenderer->GetFrameCounter();
    EXPECT_TRUE(SameViewport(m_pRenderer->SetWideScreenCorrection(true), {0, 0, 1919, 1080, 0, 1}));
    EXPECT_TRUE(m_pRenderer->GetDisplaySettings().m_blWideScreenCorrection);
    // The screen is flushed with three cleared frames, the cursor hidden meanwhile.
    EXPECT_EQ(m_pRenderer->GetFrameCounter(), framesBefore + 3);
    EXPECT_FALSE(m_pRenderer->IsCursorHidden());
    EXPECT_TRUE(SameViewport(m_pRenderer->SetWideScreenCorrection(false), {0, 0, 1920, 1080, 0, 1}));
}

TEST(RendererMapping, ClientPointsMapOntoTheViewport) {
    struct Case {
        SIZE client;
        D3DVIEWPORT9 viewport;
        CGVec2 point;
        CGVec2 expected;
    } cases[] = {
        {{1365, 768}, {0, 0, 1919, 1080, 0, 1}, {1365, 768}, {1919, 1080}},
        {{1365, 768}, {0, 0, 1919, 1080, 0, 1}, {0, 0}, {0, 0}},
        {{1024, 768}, {0, 32, 1280, 960, 0, 1}, {0, 0}, {0, 32}},
        {{1024, 768}, {0, 32, 1280, 960, 0, 1}, {1024, 768}, {1280, 992}},
        {{1366, 768}, {0, 0, 1366, 768, 0, 1}, {683, 384}, {683, 384}},
    };
    DI20::CGERenderer* renderer = new DI20::CGERenderer;
    for (const Case& c : cases) {
        DI20::SGERRendererProbe::ClientSize(*renderer) = c.client;
        DI20::SGERRendererProbe::Viewport(*renderer) = c.viewport;
        CGVec2 out;
        renderer->ClientToViewport(out, c.point);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
        CGVec2 same;
        renderer->MapToDevice(same, c.point);
        EXPECT_EQ(same.x, out.x);
        EXPECT_EQ(same.y, out.y);
    }
    // No client size: float results, no fault.
    DI20::SGERRendererProbe::ClientSize(*renderer) = SIZE{0, 0};
    CGVec2 out;
    renderer->ClientToViewport(out, CGVec2{10, 0});
    EXPECT_TRUE(std::isinf(out.x));
    EXPECT_TRUE(std::isnan(out.y));
    renderer->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererViewport,
                         testing::Values(GfxBackendKind::Null, GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
