// A whole frame on the GL device in full screen on a wide display: the quad lands where the
// client-to-viewport mapping says, reaching the viewport's last pixels, and pillar-box bars stay black.
#include "tests/engine/render/test_render_host.h"

#include "tests/engine/render/render_test_util.h"

#include <algorithm>
#include <cmath>

namespace rendertest {
namespace {

using DI20::CGVec2;

using RendererFrame = CRenderTest;

TEST_P(RendererFrame, AQuadLandsWhereTheViewportMappingSays) {
    const struct {
        const char* name;
        SIZE client; // {0, 0}: the client the screen fits
        D3DVIEWPORT9 viewport;
    } cases[] = {
        // 1365 x 768, the 16:9 screen's shape in whole client pixels: every pixel of the screen.
        {"fitted client", {0, 0}, {0, 0, 1920, 1080, 0, 1}},
        {"4:3 client", {1024, 768}, {240, 0, 1440, 1080, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_blWindowedSetting = false;
        m_host.m_blOverrideClientSize = c.client.cx != 0;
        m_host.m_nOverrideWidth = c.client.cx;
        m_host.m_nOverrideHeight = c.client.cy;
        m_host.m_fnAdjustSettings = [](DI20::CGERDisplaySettings& s) { s.m_blWideScreenCorrection = true; };
        ASSERT_NE(Create(), nullptr);
        DI20::CGERenderer& r = *m_pRenderer;
        const D3DVIEWPORT9& v = r.GetViewport();
        ASSERT_EQ(v.X, c.viewport.X);
        ASSERT_EQ(v.Width, c.viewport.Width);
        ASSERT_EQ(v.Height, c.viewport.Height);

        // A white quad from client (300, 200) to the client's bottom-right corner, in the client's
        // own coordinates (without the host's centring of a narrower client on the layout).
        DI20::CGMatrix view;
        view.SetIdentity();
        r.SetViewMatrix(view);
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
        EXPECT_FLOAT_EQ(bottomRight.x, static_cast<float>(v.X + v.Width));
        EXPECT_FLOAT_EQ(bottomRight.y, 1080.0f);

        // The quad's first white column and row lie within a pixel of the mapped corner.
        const int lastColumn = static_cast<int>(v.X + v.Width) - 1;
        int firstColumn = -1;
        for (int x = 0; x < 1920 && firstColumn < 0; ++x) {
            if (white(x, 600)) firstColumn = x;
        }
        int firstRow = -1;
        for (int y = 0; y < 1080 && firstRow < 0; ++y) {
            if (white(lastColumn - 100, y)) firstRow = y;
        }
        EXPECT_LE(std::fabs(static_cast<float>(firstColumn) - topLeft.x), 1.0f)
            << firstColumn << " vs " << topLeft.x;
        EXPECT_LE(std::fabs(static_cast<float>(firstRow) - topLeft.y), 1.0f)
            << firstRow << " vs " << topLeft.y;
        // It reaches the viewport's last column and row; the bars either side stay black.
        for (int y : {600, 1079})
            EXPECT_TRUE(white(lastColumn, y)) << "last column at row " << y;
        EXPECT_TRUE(white(lastColumn - 100, 1079));
        for (int y : {0, 540, 1079}) {
            if (lastColumn < 1919) {
                EXPECT_TRUE(black(lastColumn + 1, y)) << "right bar at row " << y;
            }
            if (v.X > 0) {
                EXPECT_TRUE(black(static_cast<int>(v.X) - 1, y)) << "left bar at row " << y;
            }
        }
        EXPECT_TRUE(black(static_cast<int>(v.X) + 10, 10));
    }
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
