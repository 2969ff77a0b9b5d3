// The wide-screen correction (letter- and pillar-boxing in full screen), the mapping from client
// coordinates to viewport pixels, a viewport the device refuses, and the fitting of a rectangle that
// leaves the back buffer.
#include "engine/render/viewport_fit.h"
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
    SIZE client; // {0, 0}: the client the screen fits; else the host's own client size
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

// A client fitted to the screen is the screen's shape in whole client pixels (1365 x 768 on 16:9,
// 1820 x 768 on 21:9, 1228 x 768 on 16:10): its aspect falls short of the screen's by less than a
// client pixel, and the viewport keeps every pixel of the screen. Bars come with a client of
// another shape.
TEST_P(RendererViewport, FullScreenViewportsAreBoxedToTheClientAspect) {
    const WideScreenCase cases[] = {
        {"16:9 corrected", 1920, 1080, false, true, {}, {0, 0, 1920, 1080, 0, 1}, "1.777778", "1.777344"},
        {"21:9 corrected", 2560, 1080, false, true, {}, {0, 0, 2560, 1080, 0, 1}, "2.370370", "2.369792"},
        {"16:10 corrected", 1280, 800, false, true, {}, {0, 0, 1280, 800, 0, 1}, "1.600000", "1.598958"},
        {"4:3 corrected", 1024, 768, false, true, {}, {0, 0, 1024, 768, 0, 1}, "1.333333", "1.333333"},
        {"16:9 uncorrected", 1920, 1080, false, false, {}, {0, 0, 1920, 1080, 0, 1}, nullptr, nullptr},
        // The letter-box height stays a float division: 1280 / 1.3333334f is 960, not 959.
        {"5:4 corrected", 1280, 1024, false, true, {}, {0, 32, 1280, 960, 0, 1}, "1.250000", "1.333333"},
        {"4:3 client on 16:9", 1920, 1080, false, true, {1024, 768}, {240, 0, 1440, 1080, 0, 1}, "1.777778",
         "1.333333"},
        // Half a screen row short of 1080 (1079.47): a row less than a client pixel.
        {"1366 x 768 client on 16:9", 1920, 1080, false, true, {1366, 768}, {0, 0, 1920, 1080, 0, 1},
         "1.777778", "1.778646"},
        {"windowed", 1920, 1080, true, true, {}, {0, 0, 1366, 768, 0, 1}, nullptr, nullptr},
    };
    for (const WideScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplay(c.displayWidth, c.displayHeight);
        m_host.m_blWindowedSetting = c.windowed;
        m_host.m_blOverrideClientSize = c.client.cx != 0;
        m_host.m_nOverrideWidth = c.client.cx;
        m_host.m_nOverrideHeight = c.client.cy;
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
    SetDisplay(1280, 1024);
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(SameViewport(m_pRenderer->GetViewport(), {0, 0, 1280, 1024, 0, 1}));
    const int framesBefore = m_pRenderer->GetFrameCounter();
    EXPECT_TRUE(SameViewport(m_pRenderer->SetWideScreenCorrection(true), {0, 32, 1280, 960, 0, 1}));
    EXPECT_TRUE(m_pRenderer->GetDisplaySettings().m_blWideScreenCorrection);
    // The screen is flushed with three cleared frames, the cursor hidden meanwhile.
    EXPECT_EQ(m_pRenderer->GetFrameCounter(), framesBefore + 3);
    EXPECT_FALSE(m_pRenderer->IsCursorHidden());
    EXPECT_TRUE(SameViewport(m_pRenderer->SetWideScreenCorrection(false), {0, 0, 1280, 1024, 0, 1}));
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

TEST_P(RendererViewport, OnlyAViewportTheDeviceTookIsCached) {
    m_host.m_blWindowedSetting = false;
    SetDisplay(1280, 1024);
    m_host.m_fnAdjustSettings = [](DI20::CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
    ASSERT_NE(Create(), nullptr);
    const D3DVIEWPORT9 boxed = {0, 32, 1280, 960, 0, 1};
    ASSERT_TRUE(SameViewport(m_pRenderer->GetViewport(), boxed)) << Text(m_pRenderer->GetViewport());
    CGVec2 before;
    m_pRenderer->MapToDevice(before, CGVec2{1024, 768});

    // Wider than the back buffer: refused, and everything still follows the device's viewport.
    m_arrGfxLog.clear();
    EXPECT_FALSE(m_pRenderer->SetViewport(0, 0, 1422, 1024, 0.0f, 1.0f));
    ASSERT_EQ(m_arrGfxLog.size(), 1u);
    EXPECT_NE(m_arrGfxLog[0].find("does not fit the back buffer 1280 x 1024"), std::string::npos);
    EXPECT_TRUE(SameViewport(m_pRenderer->GetViewport(), boxed)) << Text(m_pRenderer->GetViewport());
    D3DVIEWPORT9 device = {};
    m_pRenderer->PeekDevice()->GetViewport(&device);
    EXPECT_TRUE(SameViewport(device, boxed)) << Text(device);
    CGVec2 after;
    m_pRenderer->MapToDevice(after, CGVec2{1024, 768});
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);

    // The whole back buffer, the bars the correction leaves out included, is taken and cached.
    const D3DVIEWPORT9 whole = {0, 0, 1280, 1024, 0, 1};
    EXPECT_TRUE(m_pRenderer->SetViewport(whole));
    EXPECT_TRUE(SameViewport(m_pRenderer->GetViewport(), whole));
    m_pRenderer->PeekDevice()->GetViewport(&device);
    EXPECT_TRUE(SameViewport(device, whole));
    EXPECT_TRUE(m_arrGfxLog.size() == 1u);
    const SIZE backBuffer = DI20::GetBackBufferSize(m_pRenderer->PeekDevice());
    EXPECT_EQ(backBuffer.cx, 1280);
    EXPECT_EQ(backBuffer.cy, 1024);
}

TEST(ViewportFit, ARectangleLeavingTheBackBufferIsFittedWithItsAspect) {
    struct Case {
        const char* name;
        CGVec2 topLeft;
        CGVec2 bottomRight;
        SIZE backBuffer;
        bool drawn;
        D3DVIEWPORT9 expected;
    } cases[] = {
        // Inside: the rectangle as it stands, each value truncated.
        {"inside", {100.7f, 50.2f}, {500.9f, 350.5f}, {1366, 768}, true, {100, 50, 400, 300, 0, 1}},
        {"the whole buffer", {0, 0}, {1920.4f, 1080}, {1920, 1080}, true, {0, 0, 1920, 1080, 0, 1}},
        {"the corrected width", {0, 0}, {1919, 1080}, {1920, 1080}, true, {0, 0, 1919, 1080, 0, 1}},
        // A 1366 x 768 layout centred on a 4:3 screen: letter-boxed over the whole width.
        {"4:3", {-170.67f, 0}, {1195.33f, 768}, {1024, 768}, true, {0, 96, 1024, 576, 0, 1}},
        // The same on 16:10 through a 1279-wide viewport: fitted against the 1280 of the buffer.
        {"16:10 centred", {-71.87f, 0}, {1350.87f, 800}, {1280, 800}, true, {0, 40, 1280, 720, 0, 1}},
        {"16:10 at the left", {0, 0}, {1422.7f, 800}, {1280, 800}, true, {0, 40, 1280, 720, 0, 1}},
        // Past the right edge: into the covered part, centred there.
        {"past an edge", {1000, 100}, {1400, 400}, {1366, 768}, true, {1000, 112, 366, 275, 0, 1}},
        // Taller than the buffer: pillar-boxed.
        {"tall", {0, -100}, {400, 900}, {1366, 768}, true, {46, 0, 307, 768, 0, 1}},
        {"outside", {1400, 0}, {1500, 100}, {1366, 768}, false, {}},
        {"no area", {100, 100}, {100, 300}, {1366, 768}, false, {}},
        {"not finite", {NAN, 0}, {100, 100}, {1366, 768}, false, {}},
        {"no back buffer", {-1, 0}, {100, 100}, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DVIEWPORT9 out = {7, 7, 7, 7, 0, 0};
        ASSERT_EQ(DI20::FitViewportToBackBuffer(out, c.topLeft, c.bottomRight, c.backBuffer), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(SameViewport(out, {7, 7, 7, 7, 0, 0}));
            continue;
        }
        EXPECT_TRUE(SameViewport(out, c.expected)) << Text(out);
        EXPECT_LE(out.X + out.Width, static_cast<DWORD>(c.backBuffer.cx));
        EXPECT_LE(out.Y + out.Height, static_cast<DWORD>(c.backBuffer.cy));
        // The aspect stays within a pixel's rounding.
        const double aspect = (static_cast<double>(c.bottomRight.x) - c.topLeft.x) /
                              (static_cast<double>(c.bottomRight.y) - c.topLeft.y);
        EXPECT_NEAR(out.Width / aspect, out.Height, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RendererViewport,
                         testing::Values(GfxBackendKind::Null, GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
