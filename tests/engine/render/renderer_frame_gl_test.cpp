// A whole frame on the GL device in full screen on a wide display: the quad lands where the
// client-to-viewport mapping says, and the pillar-box bar stays black.
#include "tests/engine/render/test_render_host.h"

#include "tests/engine/render/render_test_util.h"

#include <algorithm>
#include <cmath>

namespace rendertest {
namespace {

using DI20::CGVec2;

using RendererFrame = CRenderTest;

TEST_P(RendererFrame, AQuadLandsWhereTheViewportMappingSays) {
    m_host.m_blWindowedSetting = false;
    m_host.m_fnAdjustSettings = [](DI20::CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
    ASSERT_NE(Create(), nullptr);
    DI20::CGERenderer& r = *m_pRenderer;
    ASSERT_EQ(r.GetViewport().Width, 1919u);

    // A white quad from client (300, 200) to the client's bottom-right corner.
    const float left = 300.0f;
    const float top = 200.0f;
    const float right = static_cast<float>(r.GetClientSize().cx);
    const float bottom = static_cast<float>(r.GetClientSize().cy);
    ASSERT_EQ(r.Clear(1.0f), D3D_OK);
    ASSERT_NO_FATAL_FAILURE(DrawWhiteQuad(r, left, top, right, bottom));
    ASSERT_EQ(r.Present(false), D3D_OK);

    std::vector<uint32_t> pixels;
    const RECT all = {0, 0, 1920, 1080};
    ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&all, &pixels), D3D_OK);
    auto white = [&](int x, int y) {
        return (pixels[static_cast<size_t>(y) * 1920 + x] & 0x00FFFFFFu) == 0x00FFFFFFu;
    };
    auto black = [&](int x, int y) {
        return (pixels[static_cast<size_t>(y) * 1920 + x] & 0x00FFFFFFu) == 0u;
    };

    CGVec2 topLeft;
    r.ClientToViewport(topLeft, CGVec2{left, top});
    CGVec2 bottomRight;
    r.ClientToViewport(bottomRight, CGVec2{right, bottom});
    EXPECT_FLOAT_EQ(bottomRight.x, 1919.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 1080.0f);

    // The quad's first white column and row lie within a pixel of the mapped corner.
    int firstColumn = -1;
    for (int x = 0; x < 1920 && firstColumn < 0; ++x) {
        if (white(x, 600)) firstColumn = x;
    }
    int firstRow = -1;
    for (int y = 0; y < 1080 && firstRow < 0; ++y) {
        if (white(1000, y)) firstRow = y;
    }
    EXPECT_LE(std::fabs(static_cast<float>(firstColumn) - topLeft.x), 1.0f)
        << firstColumn << " vs " << topLeft.x;
    EXPECT_LE(std::fabs(static_cast<float>(firstRow) - topLeft.y), 1.0f) << firstRow << " vs " << topLeft.y;
    // It reaches the viewport's last column and row; the bar beyond stays black.
    EXPECT_TRUE(white(1918, 600));
    EXPECT_TRUE(white(1000, 1079));
    for (int y : {0, 540, 1079})
        EXPECT_TRUE(black(1919, y)) << "bar pixel at row " << y;
    EXPECT_TRUE(black(10, 10));
}

// The fade's full-screen colour covers the whole viewport in full screen on common displays,
// whatever view shift the host set for the picture's pillar box.
TEST_P(RendererFrame, TheFullScreenColourCoversEveryPixelOfEveryDisplay) {
    const struct {
        int width, height;
    } displays[] = {{1920, 1080}, {1366, 768}, {1280, 800}, {1024, 768}, {1280, 1024}};
    for (const auto& d : displays) {
        SCOPED_TRACE(testing::Message() << d.width << " x " << d.height);
        SetDisplay(d.width, d.height);
        m_host.m_blWindowedSetting = false;
        ASSERT_NE(Create(), nullptr);
        DI20::CGERenderer& r = *m_pRenderer;
        ASSERT_EQ(r.Clear(1.0f), D3D_OK);
        ASSERT_EQ(r.BeginScene(), D3D_OK);
        ASSERT_EQ(r.DrawFullScreenColour(0xFFFFFFFFu), D3D_OK);
        ASSERT_EQ(r.EndScene(), D3D_OK);
        const D3DVIEWPORT9& v = r.GetViewport();
        const RECT area = {static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                           static_cast<LONG>(v.Y + v.Height)};
        std::vector<uint32_t> pixels;
        ASSERT_EQ(r.PeekDevice()->ReadBackBuffer(&area, &pixels), D3D_OK);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(v.Width) * v.Height);
        size_t uncovered = 0;
        size_t first = pixels.size();
        for (size_t i = 0; i < pixels.size(); ++i) {
            if ((pixels[i] & 0x00FFFFFFu) != 0x00FFFFFFu) {
                ++uncovered;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(uncovered, 0u) << "first at column " << first % v.Width << ", row " << first / v.Width;
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, RendererFrame, testing::Values(GfxBackendKind::GL), BackendName);

} // namespace
} // namespace rendertest
